/*
 * Reads the CONEXION table into plain rows for a caller-supplied sink, and tells apart the
 * database errors that mean a database cannot be reached at all.
 */
#include "console/ConnectionRows.h"

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"

namespace ovisto::console {

namespace {

// Status codes of a database that cannot be reached.
constexpr std::int64_t kUnreachableCodes[] = {
    fb::gds::kIoError,  // the file cannot be opened
    335544704,          // isc_net_lookup_err: failed to locate host machine
    335544706,          // isc_host_unknown
    335544379,          // isc_wrong_ods: unsupported on-disk structure
};

constexpr const char* kQueryConexiones =
    "select * from conexion\n"
    "order by id_conex_ asc";

}  // namespace

void ReadConnectionRows(fb::Database& database,
                        const std::function<void(const ConnectionRow&)>& add) {
  // A read-only transaction is used; committing it only ends it.
  fb::Transaction transaction(database, {.readOnly = true});
  {
    // The inner scope destroys the statement before the transaction commits.
    fb::Statement query(transaction, kQueryConexiones);
    query.Execute();
    while (query.Fetch()) {
      ConnectionRow row;
      row.id = static_cast<std::int32_t>(query["ID_CONEX_"].AsInt64());
      row.descripcion = query["DESCRIPCION"].AsString();
      row.ip = query["IP"].AsString();
      // A connection without an IP is taken as local.
      if (row.ip.empty()) row.ip = "127.0.0.1";
      row.bdPath = query["BD_PATH"].AsString();
      // Only the exact value "S" counts as active; anything else, empty included, is inactive.
      row.activa = query["ACTIVA"].AsString() == "S";
      add(row);
    }
  }
  transaction.Commit();
}

bool IsUnreachableDatabase(const std::exception& error) {
  const auto* database = dynamic_cast<const fb::DbError*>(&error);
  // Errors that do not come from the database layer never count as unreachable.
  if (database == nullptr) return false;
  for (const std::int64_t code : kUnreachableCodes) {
    // Matching any one code in the list is enough.
    if (database->HasGdsCode(code)) return true;
  }
  return false;
}

}  // namespace ovisto::console
