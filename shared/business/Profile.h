#pragma once

// One profile: a row of PERFIL. The key comes from the caller (no NextId).

#include <cstdint>
#include <string>

#include "shared/business/BusinessObject.h"
#include "shared/business/PermissionSet.h"

namespace ovisto {

class TPerfil : public TObjetoGestion {
 public:
  TPerfil();

  // Code and name empty, permission set cleared; empty again, neither modified nor loaded.
  void Clear() override;
  // PERFIL_ and NOMBRE of the row; a missing column throws fb::DbError.
  void LoadFromDataSet(const fb::Statement& row) override;
  std::int32_t Insert(fb::Transaction& transaction) override;
  std::int32_t Load(fb::Transaction& transaction) override;
  std::int32_t Delete(fb::Transaction& transaction) override;
  // Writes the name; the code is the key and stays.
  std::int32_t Update(fb::Transaction& transaction) override;

  void SetCodigo(const std::string& value) { codigo_ = value; }
  void SetNombre(const std::string& value) { nombre_ = value; }

  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  TConjuntoPermisos& GetPermisos() { return permisos_; }

 private:
  std::string codigo_;
  std::string nombre_;
  TConjuntoPermisos permisos_{*this};
};

}  // namespace ovisto
