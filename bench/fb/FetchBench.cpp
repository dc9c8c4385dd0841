// Fetch speed of the Firebird client layer against isql-fb, on the local server.
// Builds a table of 100,000 rows x 10 mixed columns in a temporary database, fetches it all
// (rows only, then reading every column as text) and times isql-fb on the same SELECT.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ovisto;

constexpr int kRows = 100000;
constexpr const char* kSelect = "SELECT * FROM BENCH";

// Creates the table and fills it in one EXECUTE BLOCK on the server, so the rows need no client
// round trips. SET TERM switches the terminator to ^ so the block's inner semicolons do not end
// it, and kRows is spliced in as the loop bound.
const std::string kSchema = R"sql(
CREATE TABLE BENCH (
  ID INTEGER NOT NULL PRIMARY KEY, C_SMALL SMALLINT, C_BIG BIGINT, C_NUM NUMERIC(15,2),
  C_DBL DOUBLE PRECISION, C_DATE DATE, C_TS TIMESTAMP, C_CHAR CHAR(10), C_VC VARCHAR(60),
  C_BOOL BOOLEAN);
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < )sql" + std::to_string(kRows) +
                            R"sql() DO
  BEGIN
    INSERT INTO BENCH VALUES (:I, MOD(:I, 30000), :I * 1000003, :I / 7.0, :I * 0.5,
      DATEADD(MOD(:I, 3650) DAY TO DATE '2015-01-01'), DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00'),
      'Año ' || MOD(:I, 100), 'Descripción del artículo número ' || :I, MOD(:I, 2) = 0);
    I = I + 1;
  END
END^
SET TERM ; ^
)sql";

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fetches every row of kSelect in a read-only transaction and returns the row count. With
// readColumns, it also converts each column to text and sums the lengths.
long FetchAll(fb::Database& database, bool readColumns) {
  fb::Transaction transaction(database, {.readOnly = true});
  fb::Statement statement(transaction, kSelect);
  statement.Execute();
  long rows = 0;
  std::size_t bytes = 0;
  while (statement.Fetch()) {
    ++rows;
    if (!readColumns) continue;
    for (std::size_t i = 0; i < statement.ColumnCount(); ++i)
      bytes += statement.Field(i).AsString().size();
  }
  // Uses the summed length so the conversions have an observable effect, and reports when every
  // column read back empty.
  if (readColumns && bytes == 0) std::puts("no data read");
  return rows;
}

void Report(const char* label, long rows, double seconds) {
  // Prints the rate as rows over seconds: 100,000 rows in 0.250 s prints 400000 rows/s.
  std::printf("%-34s %8ld rows in %7.3f s = %10.0f rows/s\n", label, rows, seconds, rows / seconds);
}

}  // namespace

int main() {
  try {
    testing::TempDbFolder folder;
    const auto settings = testing::LocalServerSettings();
    const auto path = testing::LocalServerPath(folder, "bench.fdb");
    auto database = fb::Database::Create(path, settings);
    std::printf("building %d rows...\n", kRows);
    fb::RunScript(database, kSchema);

    // This untimed pass makes both timed runs read pages already in the server's cache, so neither
    // pays for the first read.
    FetchAll(database, false);  // warm the server's cache
    long rows = 0;
    const double fetchOnly = Seconds([&] { rows = FetchAll(database, false); });
    Report("ovisto::fb fetch", rows, fetchOnly);
    const double fetchRead = Seconds([&] { rows = FetchAll(database, true); });
    Report("ovisto::fb fetch + asString()", rows, fetchRead);

    // isql-fb reads the login from the environment, not from its command line.
    const auto script = folder.File("select.sql");
    // isql-fb reads the statement from this file through -i; the semicolon ends it.
    std::ofstream(script) << kSelect << ";\n";
    setenv("ISC_USER", settings.user.c_str(), 1);
    setenv("ISC_PASSWORD", settings.password.c_str(), 1);
    // Sending the output to /dev/null times fetching and formatting, not terminal output. The
    // single quotes keep the shell from splitting the paths.
    const auto command = "isql-fb -q -ch WIN1252 -i '" + script + "' '" + path + "' > /dev/null";
    int status = 0;
    const double isql = Seconds([&] { status = std::system(command.c_str()); });
    // Only the password is removed from the environment once isql-fb has run; ISC_USER stays set.
    unsetenv("ISC_PASSWORD");
    if (status != 0) {
      std::fprintf(stderr, "isql-fb failed (status %d)\n", status);
      return 1;
    }
    // isql-fb's row count is not read, so kRows stands as its count.
    Report("isql-fb > /dev/null", kRows, isql);
    // A ratio above 1 means the fetch-and-read run was quicker: isql-fb at 2.0 s against 0.5 s
    // prints 4.00x.
    std::printf("ratio (ours fetch + asString / isql-fb): %.2fx faster\n", isql / fetchRead);
    database.Drop();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_fb_fetch: %s\n", error.what());
    return 1;
  }
}
