#pragma once

// One user who may log on: a row of USUARIO with the code of its profile. The key comes from
// the caller (no NextId). PASS always receives a hash (shared/security/PasswordHash.h): Insert
// and Update store the hash of the password set with SetPass, or the value itself when it
// already is a hash (a user loaded and written back); the object then carries that hash. The
// password is never logged or shown here.

#include <cstdint>
#include <string>

#include "shared/business/BusinessObject.h"
#include "shared/business/Profile.h"

namespace ovisto {

class TUsuario : public TObjetoGestion {
 public:
  TUsuario() = default;

  // The seven texts empty; the flags and the profile stay.
  void Clear() override;
  // The seven texts of the row (NULL reads as empty; a missing column throws fb::DbError),
  // then the profile is cleared and takes the row's PERFIL_ unless it is NULL or missing.
  void LoadFromDataSet(const fb::Statement& row) override;
  // Writes PERFIL_ as NULL when the profile code is empty. Hashing failures throw
  // std::runtime_error before any SQL.
  std::int32_t Insert(fb::Transaction& transaction) override;
  std::int32_t Load(fb::Transaction& transaction) override;
  std::int32_t Delete(fb::Transaction& transaction) override;
  // Throws std::runtime_error "Debe seleccionar un perfil" before any SQL when the profile
  // code is empty.
  std::int32_t Update(fb::Transaction& transaction) override;

  void SetCodigo(const std::string& value) { codigo_ = value; }
  void SetNombre(const std::string& value) { nombre_ = value; }
  void SetLogin(const std::string& value) { login_ = value; }
  void SetPass(const std::string& value) { pass_ = value; }
  void SetNombreCompleto(const std::string& value) { nombreCompleto_ = value; }
  void SetEmail(const std::string& value) { email_ = value; }
  void SetEmailCC(const std::string& value) { emailCC_ = value; }

  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  const std::string& GetLogin() const { return login_; }
  const std::string& GetPass() const { return pass_; }
  const std::string& GetNombreCompleto() const { return nombreCompleto_; }
  const std::string& GetEmail() const { return email_; }
  const std::string& GetEmailCC() const { return emailCC_; }
  // The user's profile; only its code belongs to the user's row.
  TPerfil& GetPerfil() { return perfil_; }
  const TPerfil& GetPerfil() const { return perfil_; }

 private:
  // Binds the row's values, PASS as `storedPass`.
  void BindValues(fb::Statement& statement, const std::string& storedPass) const;

  std::string codigo_;
  std::string nombre_;
  std::string login_;
  std::string pass_;
  std::string nombreCompleto_;
  std::string email_;
  std::string emailCC_;
  TPerfil perfil_;
};

}  // namespace ovisto
