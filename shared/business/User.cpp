/*
 * Maps TUsuario onto USUARIO, keeping the profile as an embedded TPerfil whose code fills PERFIL_.
 * Insert and Update turn the password into its stored form with PasswordToStore before binding,
 * then keep that form in pass_. Loading reads every text column and allows the profile column to
 * be NULL, missing or unreadable.
 */
#include "shared/business/User.h"

#include <stdexcept>
#include <utility>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "shared/security/PasswordHash.h"

namespace ovisto {
namespace {

constexpr const char* kSelect =
    "SELECT USUARIO_, NOMBRE, LOGIN, PASS, NOMBRE_COMPLETO, EMAIL, EMAILCC, PERFIL_ \n"
    "FROM USUARIO\n"
    "WHERE USUARIO_ = :USUARIO_";
constexpr const char* kInsert =
    "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, NOMBRE_COMPLETO, EMAIL, EMAILCC, PERFIL_) "
    "VALUES (:USUARIO_, :NOMBRE, :LOGIN, :PASS, :NOMBRE_COMPLETO, :EMAIL, :EMAILCC, :PERFIL_)";
constexpr const char* kUpdate =
    "UPDATE USUARIO SET NOMBRE=:NOMBRE, LOGIN=:LOGIN, PASS=:PASS, NOMBRE_COMPLETO=:NOMBRE_COMPLETO, "
    "EMAIL=:EMAIL, EMAILCC=:EMAILCC, PERFIL_=:PERFIL_ \n"
    "WHERE USUARIO_=:USUARIO_";
constexpr const char* kDelete = "DELETE FROM USUARIO WHERE USUARIO_ = :USUARIO_";

}  // namespace

void TUsuario::Clear() {
  codigo_.clear();
  nombre_.clear();
  login_.clear();
  pass_.clear();
  nombreCompleto_.clear();
  email_.clear();
  emailCC_.clear();
}

void TUsuario::LoadFromDataSet(const fb::Statement& row) {
  codigo_ = row["USUARIO_"].AsString();
  nombre_ = row["NOMBRE"].AsString();
  login_ = row["LOGIN"].AsString();
  pass_ = row["PASS"].AsString();
  nombreCompleto_ = row["NOMBRE_COMPLETO"].AsString();
  email_ = row["EMAIL"].AsString();
  emailCC_ = row["EMAILCC"].AsString();
  // Cleared first, so an earlier code cannot survive a row whose PERFIL_ is NULL or absent.
  perfil_.Clear();
  // A row without a readable profile code leaves the user with a cleared profile.
  try {
    // FindColumn, unlike operator[], lets a row without PERFIL_ still load.
    if (const auto column = row.FindColumn("PERFIL_")) {
      const fb::Field perfil = row.Field(*column);
      if (!perfil.IsNull()) perfil_.SetCodigo(perfil.AsString());
    }
  } catch (const fb::DbError&) {
    // A DbError while reading the field drops any half-set code, and the load still finishes.
    perfil_.Clear();
  }
  MarkLoaded();
}

std::int32_t TUsuario::Load(fb::Transaction& transaction) {
  return LoadFirstRow(transaction, kSelect,
                      [this](fb::Statement& query) { query.SetText("USUARIO_", codigo_); });
}

void TUsuario::BindValues(fb::Statement& statement, const std::string& storedPass) const {
  statement.SetText("USUARIO_", codigo_);
  statement.SetText("NOMBRE", nombre_);
  statement.SetText("LOGIN", login_);
  statement.SetText("PASS", storedPass);
  statement.SetText("NOMBRE_COMPLETO", nombreCompleto_);
  statement.SetText("EMAIL", email_);
  statement.SetText("EMAILCC", emailCC_);
  // An empty code is stored as NULL, not as an empty text.
  if (perfil_.GetCodigo().empty()) {
    statement.SetNull("PERFIL_");
  } else {
    statement.SetText("PERFIL_", perfil_.GetCodigo());
  }
}

std::int32_t TUsuario::Insert(fb::Transaction& transaction) {
  // Hashing runs before the statement, so a hashing failure leaves both the row and pass_
  // unchanged.
  std::string storedPass = PasswordToStore(pass_);
  const std::int32_t rows =
      Execute(transaction, kInsert, [&](fb::Statement& s) { BindValues(s, storedPass); });
  // pass_ takes the stored form only after Execute returns; a DbError leaves the earlier value.
  pass_ = std::move(storedPass);
  ResetFlags();
  return rows;
}

std::int32_t TUsuario::Update(fb::Transaction& transaction) {
  // Update requires a profile, while Insert accepts a user without one.
  if (perfil_.GetCodigo().empty()) throw std::runtime_error("Debe seleccionar un perfil");
  std::string storedPass = PasswordToStore(pass_);
  const std::int32_t rows =
      Execute(transaction, kUpdate, [&](fb::Statement& s) { BindValues(s, storedPass); });
  pass_ = std::move(storedPass);
  if (rows > 0) MarkLoaded();
  return rows;
}

std::int32_t TUsuario::Delete(fb::Transaction& transaction) {
  const std::int32_t rows =
      Execute(transaction, kDelete, [this](fb::Statement& s) { s.SetText("USUARIO_", codigo_); });
  if (rows > 0) ResetFlags();
  return rows;
}

}  // namespace ovisto
