/*
 * Maps TPerfil onto PERFIL, keyed by its text code, through the base helpers. Load binds the code
 * to a SELECT, and Insert and Update bind code and name. The base receives the table PERFIL, the
 * key field PERFIL_ and a key length of 8.
 */
#include "shared/business/Profile.h"

#include "platform/fb/Statement.h"

namespace ovisto {
namespace {

constexpr const char* kSelect =
    "SELECT PERFIL_, NOMBRE\n"
    "FROM PERFIL PF\n"
    "WHERE PF.PERFIL_ = :PERFIL_";
constexpr const char* kInsert = "INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES (:PERFIL_, :NOMBRE)";
// The name parameter is called NOMBRE_, matching the SetText in Update. PERFIL_ is set to the same
// code the WHERE matches, so the key does not change.
constexpr const char* kUpdate =
    "UPDATE PERFIL SET PERFIL_=:PERFIL_, NOMBRE=:NOMBRE_\n"
    "WHERE PERFIL_=:PERFIL_";
constexpr const char* kDelete = "DELETE FROM PERFIL WHERE PERFIL_ = :PERFIL_";

}  // namespace

TPerfil::TPerfil() : TObjetoGestion("PERFIL", "PERFIL_", 8) {}

void TPerfil::Clear() {
  codigo_.clear();
  nombre_.clear();
  // The permission set's Clear has an empty body.
  permisos_.Clear();
  MarkCleared();
}

void TPerfil::LoadFromDataSet(const fb::Statement& row) {
  codigo_ = row["PERFIL_"].AsString();
  nombre_ = row["NOMBRE"].AsString();
  MarkLoaded();
}

std::int32_t TPerfil::Load(fb::Transaction& transaction) {
  return LoadFirstRow(transaction, kSelect,
                      [this](fb::Statement& query) { query.SetText("PERFIL_", codigo_); });
}

std::int32_t TPerfil::Insert(fb::Transaction& transaction) {
  const std::int32_t rows = Execute(transaction, kInsert, [this](fb::Statement& s) {
    s.SetText("PERFIL_", codigo_);
    s.SetText("NOMBRE", nombre_);
  });
  // Flags are reset whatever the row count.
  ResetFlags();
  return rows;
}

std::int32_t TPerfil::Update(fb::Transaction& transaction) {
  const std::int32_t rows = Execute(transaction, kUpdate, [this](fb::Statement& s) {
    s.SetText("PERFIL_", codigo_);
    s.SetText("NOMBRE_", nombre_);
  });
  if (rows > 0) MarkLoaded();
  return rows;
}

std::int32_t TPerfil::Delete(fb::Transaction& transaction) {
  const std::int32_t rows =
      Execute(transaction, kDelete, [this](fb::Statement& s) { s.SetText("PERFIL_", codigo_); });
  if (rows > 0) ResetFlags();
  return rows;
}

}  // namespace ovisto
