// What the service adds around a data method: the test data method answering 100 rows over
// HTTPS (TLS keep-alive, logged-in session with its database selected, the service's default
// limits and its pool of ERP attachments) against the same SQL run directly through platform/fb
// on attachments kept open (one per client), and with an attachment of its own per run (what
// every call cost before the pool), at 1, 16 and 64 clients at once; p50 and p99 of each, the
// service's calls/s against the open attachments' runs/s and the p50 difference.
//
//   bench_service [seconds per run, default 3]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/ClosedLoop.h"
#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/ClientSession.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/ServiceUnderTest.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ovisto;
using namespace ovisto::testing;
using bench::Measure;
using bench::Sample;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100;
constexpr const char* kMethod = "GetArticulosPrueba";
constexpr const char* kAllRows = R"({"CT":0})";
constexpr int kRounds = 3;

// The statement of one call on `attachment`: prepared, run, every row read, rolled back.
bool RunStatement(fb::Database& attachment) {
  fb::Transaction transaction(attachment);
  fb::Statement select(transaction, kArticulosStatement);
  select.Execute();
  int rows = 0;
  std::size_t bytes = 0;
  while (select.Fetch()) {
    bytes += select["NOMBRE"].AsString().size() + select["FECHA"].AsString().size();
    bytes += static_cast<std::size_t>(select["ID"].AsInt64() + select["CANTIDAD"].AsInt64());
    bytes +=
        select["PRECIO"].IsNull() ? 0 : static_cast<std::size_t>(select["PRECIO"].AsDouble() > 0);
    ++rows;
  }
  select.Close();
  transaction.Rollback();
  return rows == kRows && bytes > 0;
}

// The frame's database work of one call: attach, the statement, detach.
bool RunWithOwnAttachment(const std::string& database) {
  auto attachment = fb::Database::Attach(database, LocalServerSettings());
  return RunStatement(attachment);
}

}  // namespace

int main(int argc, char** argv) {
  const double secondsPerRun = argc > 1 ? std::stod(argv[1]) : 3.0;
  const std::chrono::duration<double> length(secondsPerRun);
  try {
    testing::DiscardingLog log;
    const std::size_t threads = std::max(2u, std::thread::hardware_concurrency());
    const ServiceLimits limits;  // the service's defaults: 16 workers, 8 per database
    ServiceUnderTest service(kRows, threads, log, &limits);

    // The answer's length is fixed (the time has a fixed width): a cheap check of every answer.
    std::size_t answerLength = 0;
    {
      ClientSession probe(service.Port());
      probe.LogInAndSelect();
      const Reply reply = probe.Call(kMethod, {kAllRows});
      const auto rows = std::count(reply.body.begin(), reply.body.end(), '{') - 2;
      if (reply.status != 200 || rows != kRows)
        throw std::runtime_error("unexpected answer: " + reply.body);
      answerLength = reply.body.size();
    }

    std::printf(
        "bench_service: %s with CT 0 (%d rows, %zu-byte answer), %zu server threads, %.1f s per kind "
        "and client count in %d alternating rounds\n",
        kMethod, kRows, answerLength, threads, secondsPerRun, kRounds);
    std::printf(
        "  server: the method over HTTPS (pooled attachments); open: the same SQL through platform/fb\n"
        "  on an attachment kept open per client; own: the same SQL with an attachment of its own per\n"
        "  run (the frame before the pool)\n");
    std::printf("%7s | %-19s %7s | %-19s %7s | %-7s | %-13s | %-19s %7s | %s\n", "clients",
                "server p50/p99 ms", "calls/s", "open p50/p99 ms", "runs/s", "srv/open",
                "srv-open p50", "own p50/p99 ms", "runs/s", "errors");
    for (const int clients : {1, 16, 64}) {
      Sample server, direct, open;
      const auto slice = length / kRounds;
      for (int round = 0; round < kRounds; ++round) {
        Measure(
            clients, slice,
            [&] {
              auto session = std::make_shared<ClientSession>(service.Port());
              session->LogInAndSelect();
              return std::function<bool()>([session, answerLength] {
                const Reply reply = session->Call(kMethod, {kAllRows});
                return reply.status == 200 && reply.body.size() == answerLength;
              });
            },
            server);
        Measure(
            clients, slice,
            [&] {
              return std::function<bool()>(
                  [&service] { return RunWithOwnAttachment(service.ErpDatabase()); });
            },
            direct);
        Measure(
            clients, slice,
            [&] {
              auto attachment = std::make_shared<fb::Database>(
                  fb::Database::Attach(service.ErpDatabase(), LocalServerSettings()));
              return std::function<bool()>([attachment] { return RunStatement(*attachment); });
            },
            open);
      }
      const double serverP50 = server.Percentile(50), serverP99 = server.Percentile(99);
      const double openP50 = open.Percentile(50), openP99 = open.Percentile(99);
      std::printf(
          "%7d | %7.2f / %8.2f %7.0f | %7.2f / %8.2f %7.0f | %7.2f | %+10.2f ms | %7.2f / %8.2f "
          "%7.0f | %ld\n",
          clients, serverP50, serverP99, server.PerSecond(), openP50, openP99, open.PerSecond(),
          server.PerSecond() / open.PerSecond(), serverP50 - openP50, direct.Percentile(50),
          direct.Percentile(99), direct.PerSecond(), server.errors + direct.errors + open.errors);
      std::fflush(stdout);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_service: %s\n", error.what());
    return 1;
  }
  return 0;
}
