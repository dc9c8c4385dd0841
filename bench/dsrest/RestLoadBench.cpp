// Load driver of the HTTPS REST server: a trivial method called over TLS
// keep-alive by 1, 16 and 64 clients at once (requests/s, p50 and p99 latency),
// then the resident memory and the heap in use after 10,000 sessions (each with
// its session object).
//
//   bench_dsrest [seconds per run, default 3]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

#include "bench/common/ClosedLoop.h"
#include "platform/dsrest/Server.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestClient.h"

namespace {

using namespace ovisto::dsrest;
using Clock = std::chrono::steady_clock;

constexpr const char* kPing = "/datasnap/rest/TOvistoServerMethods/OnLine/";

class BenchMethods : public SessionObject {
 public:
  std::string OnLine() const { return "Servicio Ovisto activo"; }
};

// Takes the number after "VmRSS:" in this process's /proc status, in KiB; stol skips the leading
// spaces and stops at the unit. Returns -1 when no such line is found.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct RunResult {
  double requestsPerSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  long errors = 0;
};

RunResult Run(std::uint16_t port, int clients, std::chrono::duration<double> length) {
  ovisto::bench::Sample sample;
  ovisto::bench::Measure(
      clients, length,
      [port]() -> std::function<bool()> {
        auto client = std::make_shared<ovisto::testing::TestClient>(port);
        const auto sid = std::string(client->Get(kPing)[boost::beast::http::field::pragma]);
        const ovisto::testing::Headers session{{"Pragma", sid.substr(0, sid.find(','))}};
        // A call is counted as right only when the status is 200; the body is not checked.
        return [client, session] { return client->Get(kPing, session).result_int() == 200; };
      },
      sample);
  RunResult result;
  result.errors = sample.errors;
  result.requestsPerSecond = sample.PerSecond();
  // Percentile sorts the sample, so p50 and p99 are both read from the same sorted latencies.
  result.p50Ms = sample.Percentile(50);
  result.p99Ms = sample.Percentile(99);
  return result;
}

void CreateSessions(std::uint16_t port, int sessions, int clients) {
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      ovisto::testing::TestClient client(port);
      // Client c sends requests c, c+clients, and so on. With 10,000 sessions and 16 clients, each
      // client sends 625.
      for (int i = c; i < sessions; i += clients)
        client.Get(kPing);  // no id: a new session each time
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace

int main(int argc, char** argv) {
  const double secondsPerRun = argc > 1 ? std::stod(argv[1]) : 3.0;
  const auto& files = ovisto::testing::TestCertificates::Shared();

  ServerSettings settings;
  settings.address = "127.0.0.1";
  // Port 0 lets the system pick a free port, which the runs read back through server.Port().
  settings.port = 0;
  // Uses at least two worker threads, even when hardware_concurrency reports 0 or 1.
  settings.threads = std::max(2u, std::thread::hardware_concurrency());
  settings.tls = {files.certificate, files.pkcs12Key, files.passKey};
  MethodRegistry methods;
  methods.Add("OnLine", &BenchMethods::OnLine);
  // Each session gets its own BenchMethods object from this factory, so the per-session memory
  // figure includes it.
  Server server(settings, std::move(methods),
                [](Session&) { return std::make_unique<BenchMethods>(); });
  server.Start();

  std::printf("bench_dsrest: %zu worker threads, %.1f s per run, TLS keep-alive, GET %s\n",
              settings.threads, secondsPerRun, kPing);
  std::printf("%8s %12s %10s %10s %8s\n", "clients", "requests/s", "p50 ms", "p99 ms", "errors");
  for (int clients : {1, 16, 64}) {
    const auto r = Run(server.Port(), clients, std::chrono::duration<double>(secondsPerRun));
    std::printf("%8d %12.0f %10.3f %10.3f %8ld\n", clients, r.requestsPerSecond, r.p50Ms, r.p99Ms,
                r.errors);
  }

  // Closes the sessions left by the timed runs, so they are not counted as part of the 10,000.
  server.Sessions().CloseAll();
  constexpr int kSessions = 10000;
  const long before = ResidentKiB();
  // uordblks is the heap in use in bytes. If it grows by 5,120,000 bytes over 10,000 sessions, the
  // line reports 5,000 KiB and 512 bytes per session.
  const auto heapBefore = mallinfo2().uordblks;
  const std::size_t sessionsBefore = server.Sessions().Size();
  CreateSessions(server.Port(), kSessions, 16);
  const long after = ResidentKiB();
  const auto heapAfter = mallinfo2().uordblks;
  std::printf(
      "sessions: %zu -> %zu, RSS %ld KiB -> %ld KiB, heap in use +%zu KiB (about %zu bytes per session)\n",
      sessionsBefore, server.Sessions().Size(), before, after, (heapAfter - heapBefore) / 1024,
      (heapAfter - heapBefore) / kSessions);
  server.Stop();
  return 0;
}
