#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace ovisto::fb {
class Database;
}

namespace ovisto::console {

// One published connection as the main window's list shows it.
struct ConnectionRow {
  std::int32_t id = 0;
  std::string descripcion;
  std::string ip;  // an empty IP reads as "127.0.0.1"
  std::string bdPath;
  bool activa = false;  // ACTIVA is "S"
};

// Hands every CONEXION row, in ascending ID_CONEX_, to `add` as it is read, in one short
// read-only transaction on the system database. Throws fb::DbError (the rows handed so far
// stay with the caller).
void ReadConnectionRows(fb::Database& database,
                        const std::function<void(const ConnectionRow&)>& add);

// Whether a failure to open a connection's database means the database cannot be reached at
// all, so the operator may delete the connection without the administrator's login: the
// server cannot open its file (missing, or not readable), cannot find its host, or does not
// read its on-disk structure. Judged by the database's status codes.
bool IsUnreachableDatabase(const std::exception& error);

}  // namespace ovisto::console
