/*
 * Maps TConexionBD onto CONEXION through fixed SQL with named parameters. NextId scans the
 * existing ids for a free key. Load, Insert, Update and Delete bind the fields, and the base flags
 * are then set by how many rows were affected.
 */
#include "shared/business/DatabaseConnection.h"

#include <cctype>
#include <limits>
#include <stdexcept>

#include "platform/fb/Statement.h"

namespace ovisto {
namespace {

constexpr const char* kSelectKeys = "SELECT ID_CONEX_ FROM CONEXION ORDER BY ID_CONEX_ ASC;";
constexpr const char* kSelect =
    "SELECT ID_CONEX_, DESCRIPCION, BD_PATH, IP, ACTIVA\n"
    "FROM CONEXION\n"
    "WHERE ID_CONEX_ = :ID_CONEX_";
constexpr const char* kInsert =
    "INSERT INTO CONEXION (ID_CONEX_, DESCRIPCION, BD_PATH, IP, ACTIVA) "
    "VALUES (:ID_CONEX_, :DESCRIPCION, :BD_PATH, :IP, :ACTIVA)";
constexpr const char* kUpdate =
    "UPDATE CONEXION SET DESCRIPCION=:DESCRIPCION, BD_PATH=:BD_PATH, IP=:IP, ACTIVA=:ACTIVA \n"
    "WHERE ID_CONEX_=:ID_CONEX_";
constexpr const char* kDelete = "DELETE FROM CONEXION WHERE ID_CONEX_ = :ID_CONEX_";

// Only the single letter S or s is active; "SI", "N" or a blank read as inactive.
bool IsActiveFlag(const std::string& text) {
  return text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == 'S';
}

}  // namespace

void TConexionBD::Clear() {
  idConexion_ = 0;
  descripcion_.clear();
  bdPath_.clear();
  ip_ = "127.0.0.1";
  activa_ = true;
}

void TConexionBD::NextId(fb::Transaction& transaction) {
  fb::Statement keys(transaction, kSelectKeys);
  keys.Execute();
  // Keys in ascending order: skip those below the candidate (zero and negative ones), take the
  // candidate's successor while the candidate is in use, stop at the first gap.
  std::int64_t candidate = 1;
  while (keys.Fetch()) {
    const std::int64_t key = keys[0].AsInt64();
    // Example: keys 1,2,4 give 3; keys -1,0,2 give 1, since 2 ends the scan; an empty table gives
    // 1.
    if (key > candidate) break;
    if (key == candidate) ++candidate;
  }
  keys.Close();
  // Counting in 64 bits lets the key after 2147483647 be seen and refused instead of wrapping.
  if (candidate > std::numeric_limits<std::int32_t>::max()) {
    throw std::runtime_error("CONEXION has no free key left for a new connection");
  }
  idConexion_ = static_cast<std::int32_t>(candidate);
}

void TConexionBD::LoadFromDataSet(const fb::Statement& row) {
  descripcion_ = row["DESCRIPCION"].AsString();
  bdPath_ = row["BD_PATH"].AsString();
  ip_ = row["IP"].AsString();
  activa_ = IsActiveFlag(row["ACTIVA"].AsString());
  // The id is not overwritten, so after Load the object keeps the key it searched with.
  MarkLoaded();
}

std::int32_t TConexionBD::Load(fb::Transaction& transaction) {
  return LoadFirstRow(transaction, kSelect,
                      [this](fb::Statement& query) { query.SetInt32("ID_CONEX_", idConexion_); });
}

void TConexionBD::BindValues(fb::Statement& statement) const {
  statement.SetInt32("ID_CONEX_", idConexion_);
  statement.SetText("DESCRIPCION", descripcion_);
  statement.SetText("BD_PATH", bdPath_);
  statement.SetText("IP", ip_);
  // Written as S or N, which IsActiveFlag reads back.
  statement.SetText("ACTIVA", activa_ ? "S" : "N");
}

std::int32_t TConexionBD::Insert(fb::Transaction& transaction) {
  const std::int32_t rows =
      Execute(transaction, kInsert, [this](fb::Statement& s) { BindValues(s); });
  // Flags are reset even when the insert reports zero rows.
  ResetFlags();
  return rows;
}

std::int32_t TConexionBD::Update(fb::Transaction& transaction) {
  const std::int32_t rows =
      Execute(transaction, kUpdate, [this](fb::Statement& s) { BindValues(s); });
  // Flags stay as they were when no row has this id.
  if (rows > 0) MarkLoaded();
  return rows;
}

std::int32_t TConexionBD::Delete(fb::Transaction& transaction) {
  const std::int32_t rows = Execute(
      transaction, kDelete, [this](fb::Statement& s) { s.SetInt32("ID_CONEX_", idConexion_); });
  if (rows > 0) ResetFlags();
  return rows;
}

}  // namespace ovisto
