#pragma once
// The service as clients reach it, for end-to-end tests and the service benchmark: a system
// database made by the service's own code, an ERP database at 9.0.6.0 with a small ARTICULOS
// table, the real method registration plus one test-only data method on the frame, and the
// HTTPS server on 127.0.0.1 (any free port).
//
//   profile E2E, user JDOE (password "Secreto1"), connection 1 "Tienda" = the ERP database

#include <cstdint>
#include <memory>
#include <string>

#include "service/frame/DataMethod.h"
#include "service/frame/FrameServices.h"
#include "service/host/ServiceLimits.h"
#include "tests/support/TempDbFolder.h"

namespace ovisto::dsrest {
class Server;
}

namespace ovisto::testing {

// Test-only data method: the rows of ARTICULOS by ID, paged by CT and PG, counted from CT 20.
//   id integer, nombre string, precio float, cantidad integer, fecha date text
extern const DataMethod kGetArticulosPrueba;
// Its statement when CT is 0 (no paging line), as the frame sends it to the server.
inline constexpr const char* kArticulosStatement =
    "SELECT \nID, NOMBRE, PRECIO, CANTIDAD, FECHA \nFROM ARTICULOS \nORDER BY ID";

inline constexpr const char* kTestLogin = "JDOE";
inline constexpr const char* kTestPassword = "Secreto1";
inline constexpr int kTestConnectionId = 1;

// Test-only data method for load benches, slow by its statement and not by its answer: one row
// counting the pairs of ARTICULOS rows whose IDs are both at most N (time grows with N squared).
//   pares integer
extern const DataMethod kGetParesPrueba;

// Five fixed rows, then rows 6..`rows` named "Relleno" with price 1.5:
//   1 'Piña' 2.5 3 05-03-2024 17:04:09 | 2 'Doce' 12 -4 25-12-2024 00:00:00 | 3 all NULL |
//   4 'Suma' 0.1e0+0.2e0 2147483647 31-01-1999 23:59:59 | 5 'Grande' 1e20 0 29-02-2000 12:00:00
std::string CreateErpDatabase(const TempDbFolder& folder, int rows);

class ServiceUnderTest {
 public:
  // `log` receives every record of the service; it must outlive this object. With `limits` the
  // server runs with the service's limits (workers, lanes, connections, sessions) instead of the
  // loopback defaults.
  ServiceUnderTest(int erpRows, std::size_t serverThreads, LogWriter& log,
                   const ServiceLimits* limits = nullptr);
  ~ServiceUnderTest();
  ServiceUnderTest(const ServiceUnderTest&) = delete;
  ServiceUnderTest& operator=(const ServiceUnderTest&) = delete;

  std::uint16_t Port() const;
  // Connection string of the ERP database.
  const std::string& ErpDatabase() const;
  dsrest::Server& Server();
  // The folder of the system database, as a data root's ini file names it.
  std::string SystemDatabaseFolder() const;
  // Runs a script on the system database (more users, for instance).
  void ExecuteOnSystemDb(const std::string& script);
  // The login request of JDOE with the password scrambled as clients send it.
  static std::string LoginRequest();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ovisto::testing
