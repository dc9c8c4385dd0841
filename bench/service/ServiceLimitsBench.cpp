// The service under load and abuse, as one run: the service (the real method registration, the
// service's default limits, a real log file with group commit, an ERP database of 100,000 rows)
// runs in a process of its own, whose memory and connections are read from /proc; clients are
// threads of this process over TLS on 127.0.0.1.
//
//   bench_service_limits [seconds per load phase, default 3]
//
// Prints, side by side with their goals: Conectado (one log record) against OnLine at 16
// clients and against 16 threads writing through the log directly; OnLine p99 while 8 data calls
// run a slow statement; the service's RSS before and after 100,000 anonymous requests and after
// 10,000 logins; connections held and OnLine p99 with 2,000 slow clients; guesses per second
// answered and OnLine p99 during a 64-client guessing flood.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/common/ClosedLoop.h"
#include "platform/svcmgr/SystemdUnit.h"
#include "shared/log/LogFile.h"
#include "shared/security/PasswordHash.h"
#include "tests/support/ClientSession.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PasswordScramble.h"
#include "tests/support/ServiceUnderTest.h"
#include "tests/support/TestClient.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ovisto;
using namespace ovisto::testing;
using bench::Measure;
using bench::Sample;
namespace net = boost::asio;

constexpr int kErpRows = 100000;
constexpr const char* kGuessLogin = "GUESS";  // a user with the production work factor
constexpr int kSlowCalls = 8;
constexpr int kSlowPairs = 2000;  // GetParesPrueba's N: 4 million pairs per call

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int SocketsOf(pid_t pid) {
  int sockets = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0)
      ++sockets;
  }
  return sockets;
}

// The service in a child process; its port comes back through a pipe.
pid_t StartService(std::uint16_t& port) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // The priority its unit gives the service (raising it needs root; else it stays at 0).
    ::setpriority(PRIO_PROCESS, 0, svcmgr::kServiceNice);
    std::filesystem::create_directories("bench-log");
    LogFile log("bench-log", "OVST.log", "OVISTO");
    const ServiceLimits limits;  // the service's defaults
    ServiceUnderTest service(kErpRows, std::max(2u, std::thread::hardware_concurrency()), log,
                             &limits);
    service.ExecuteOnSystemDb(
        "INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, PERFIL_) "
        "VALUES ('G1', 'Guess', '" +
        std::string(kGuessLogin) + "', " +
        SqlLiteral(HashPassword("Secreta", kPasswordHashIterations)) + ", 'E2E');\nCOMMIT;\n");
    const std::uint16_t bound = service.Port();
    if (::write(fds[1], &bound, sizeof bound) != 2) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(fds[1]);
  if (::read(fds[0], &port, sizeof port) != 2)
    throw std::runtime_error("the service did not start");
  ::close(fds[0]);
  return child;
}

std::function<std::function<bool()>()> KeepAliveCalls(std::uint16_t port, std::string method) {
  return [port, method] {
    auto session = std::make_shared<ClientSession>(port);
    session->Call("OnLine");
    return std::function<bool()>([session, method] { return session->Call(method).status == 200; });
  };
}

// OnLine p99 (ms) over `length` by 4 keep-alive clients while `load` runs on other threads.
Sample OnLineDuring(std::uint16_t port, std::chrono::duration<double> length) {
  Sample sample;
  Measure(4, length, KeepAliveCalls(port, "OnLine"), sample);
  return sample;
}

// Clients that open a connection, finish the handshake and send a byte every 5 s, never ending
// their request; closed, they come back after a second.
class SlowClients {
 public:
  SlowClients(std::uint16_t port, int count) : port_(port), tls_(net::ssl::context::tls_client) {
    tls_.set_verify_mode(net::ssl::verify_none);
    for (int i = 0; i < count; ++i) Start(std::make_shared<Client>(io_, tls_));
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SlowClients() {
    io_.stop();
    thread_.join();
  }

 private:
  struct Client {
    Client(net::io_context& io, net::ssl::context& tls) : stream(io, tls), timer(io) {}
    net::ssl::stream<net::ip::tcp::socket> stream;
    net::steady_timer timer;
    char byte = 0;
  };
  void Start(const std::shared_ptr<Client>& client) {
    client->stream.lowest_layer().async_connect(
        {net::ip::make_address("127.0.0.1"), port_}, [this, client](boost::system::error_code ec) {
          if (ec) return Again(client);
          client->stream.async_handshake(net::ssl::stream_base::client,
                                         [this, client](boost::system::error_code failed) {
                                           if (failed) return Again(client);
                                           Trickle(client);
                                           Watch(client);
                                         });
        });
  }
  void Trickle(const std::shared_ptr<Client>& client) {
    net::async_write(client->stream, net::buffer("G", 1),
                     [this, client](boost::system::error_code ec, std::size_t) {
                       if (ec) return;
                       client->timer.expires_after(std::chrono::seconds(5));
                       client->timer.async_wait([this, client](boost::system::error_code waited) {
                         if (!waited) Trickle(client);
                       });
                     });
  }
  void Watch(const std::shared_ptr<Client>& client) {
    client->stream.async_read_some(net::buffer(&client->byte, 1),
                                   [this, client](boost::system::error_code, std::size_t) {
                                     client->timer.cancel();
                                     Again(client);
                                   });
  }
  void Again(const std::shared_ptr<Client>& /*ended*/) {
    auto timer = std::make_shared<net::steady_timer>(io_, std::chrono::seconds(1));
    timer->async_wait([this, timer](boost::system::error_code ec) {
      if (!ec) Start(std::make_shared<Client>(io_, tls_));
    });
  }

  std::uint16_t port_;
  net::io_context io_;
  net::ssl::context tls_;
  std::thread thread_;
};

// The log without the service: records per second that 16 threads write straight through a
// LogFile of their own in `folder` (each waiting until its record is on disk, sharing flushes
// as the service's callers do) for `length`: the limit beside a logged method at 16 clients.
double DirectLogRecordsPerSecond(const std::filesystem::path& folder,
                                 std::chrono::duration<double> length) {
  std::atomic<long> records{0};
  {
    LogFile log(folder, "OVST.log", "OVISTO");
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < 16; ++c) {
      threads.emplace_back([&] {
        while (!stop) {
          log.WriteLog(LogLevel::Information, "", "", "Conectado OK");
          ++records;
        }
      });
    }
    std::this_thread::sleep_for(length);
    stop = true;
    for (auto& thread : threads) thread.join();
  }
  std::filesystem::remove_all(folder);
  return static_cast<double>(records) / length.count();
}

// A phase is over (stderr, so that a long run shows where it is).
void Progress(const char* phase) {
  static const auto kFirstCall = std::chrono::steady_clock::now();
  std::fprintf(stderr, "  %5.0f s: %s done\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - kFirstCall).count(),
               phase);
}

void Row(const char* figure, const std::string& service, const char* goal) {
  std::printf("| %-58s | %-22s | %-34s |\n", figure, service.c_str(), goal);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::duration<double> length(argc > 1 ? std::stod(argv[1]) : 3.0);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;  // clients and service both need more than 1,024
  ::setrlimit(RLIMIT_NOFILE, &limit);
  std::uint16_t port = 0;
  const pid_t service = StartService(port);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{service};
  try {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(service));
    std::printf(
        "bench_service_limits: service pid %d on port %u at nice %d (its unit's: %d), clients at "
        "%d, %.1f s per phase\n",
        service, port, errno == 0 ? nice : 0, svcmgr::kServiceNice, ::getpriority(PRIO_PROCESS, 0),
        length.count());

    // Memory: a warm-up that fills the anonymous sessions' room, then 100,000 more requests.
    auto anonymous = [port](int requests) {
      std::vector<std::thread> threads;
      for (int c = 0; c < 16; ++c) {
        threads.emplace_back([port, requests, c] {
          TestClient client(port);
          for (int i = c; i < requests; i += 16) client.Get(RestTarget("OnLine"));
        });
      }
      for (auto& thread : threads) thread.join();
    };
    anonymous(10000);
    const long rssBefore = ResidentKiB(service);
    anonymous(100000);
    const long rssAfter = ResidentKiB(service);
    Progress("anonymous requests");

    Sample online, conectado;
    Measure(16, length, KeepAliveCalls(port, "OnLine"), online);
    Measure(16, length, KeepAliveCalls(port, "Conectado"), conectado);
    Progress("Conectado against OnLine");
    const double directLog = DirectLogRecordsPerSecond("bench-log-direct", length);

    // Eight slow data calls in flight: slow by their statement (GetParesPrueba counts N x N pairs
    // of rows), their answer one row.
    Sample busyOnLine, slowCalls;
    {
      std::thread load([&] {
        Measure(
            kSlowCalls, length + std::chrono::seconds(2),
            [port] {
              auto session = std::make_shared<ClientSession>(port);
              session->LogInAndSelect();
              const std::string request = R"({"N":)" + std::to_string(kSlowPairs) + "}";
              return std::function<bool()>([session, request] {
                const Reply reply = session->Call(kGetParesPrueba.name, {request});
                return reply.status == 200 && reply.body.find("\"pares\"") != std::string::npos;
              });
            },
            slowCalls);
      });
      std::this_thread::sleep_for(std::chrono::seconds(1));
      busyOnLine = OnLineDuring(port, length);
      load.join();
    }
    Progress("slow data calls");

    // 10,000 logged-in sessions, before the guessing flood: the failures it makes from
    // 127.0.0.1 slow down every later login from that address.
    const long rssBeforeLogins = ResidentKiB(service);
    std::atomic<long> loginErrors{0};
    {
      std::vector<std::thread> threads;
      for (int c = 0; c < 16; ++c) {
        threads.emplace_back([port, c, &loginErrors] {
          for (int i = c; i < 10000; i += 16) {
            const Reply reply =
                ClientSession(port).Call("LoginJSON", {ServiceUnderTest::LoginRequest()});
            if (reply.status != 200 || reply.body.find("SESSIONID") == std::string::npos)
              ++loginErrors;
          }
        });
      }
      for (auto& thread : threads) thread.join();
    }
    const long rssAfterLogins = ResidentKiB(service);
    Progress("10,000 logins");

    // 64 clients guessing the password of one user with the production work factor.
    Sample guesses, floodOnLine;
    std::atomic<long> refused{0};
    {
      std::thread flood([&] {
        Measure(
            64, length * 3,
            [port, &refused] {
              auto client = std::make_shared<TestClient>(port);
              const nlohmann::json request = {
                  {"LOGIN", kGuessLogin},
                  {"PASSWORD", Scramble("mala", SessionMethodsSettings{}.scramble)}};
              const std::string target = RestTarget("LoginJSON", {request.dump()});
              return std::function<bool()>([client, target, &refused] {
                const auto response = client->Get(target);
                if (response.result_int() == 503) {
                  ++refused;
                  std::this_thread::sleep_for(std::chrono::seconds(1));  // as Retry-After says
                  return true;
                }
                return response.body().find("Contrase") != std::string::npos;
              });
            },
            guesses);
      });
      std::this_thread::sleep_for(length);
      floodOnLine = OnLineDuring(port, length);
      flood.join();
    }
    Progress("guessing flood");
    const double guessesPerSecond =
        static_cast<double>(static_cast<long>(guesses.ms.size()) - refused) / guesses.seconds;

    // 2,000 slow clients.
    const int socketsBefore = SocketsOf(service);
    Sample slowOnLine;
    int held = 0;
    {
      SlowClients slow(port, 2000);
      std::this_thread::sleep_for(std::chrono::seconds(8));
      held = SocketsOf(service) - socketsBefore;
      slowOnLine = OnLineDuring(port, length);
    }

    Progress("slow clients");
    std::printf("\n| %-58s | %-22s | %-34s |\n", "figure", "service", "goal / limit");
    std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(24, '-').c_str(),
                std::string(36, '-').c_str());
    Row("OnLine, 16 keep-alive clients (answers/s)", Format("%.0f", online.PerSecond()), "");
    Row("Conectado (one log record), 16 clients (answers/s)", Format("%.0f", conectado.PerSecond()),
        "");
    Row("Conectado / OnLine", Format("%.2f", conectado.PerSecond() / online.PerSecond()), ">= 0.5");
    Row("  the log alone, 16 threads, same disk (records/s)", Format("%.0f", directLog), "");
    Row("  Conectado / the log alone", Format("%.2f", conectado.PerSecond() / directLog), "");
    Row("OnLine p99, 16 clients (ms)", Format("%.2f", online.Percentile(99)), "");
    Row("OnLine p99, 8 slow data calls in flight (ms)", Format("%.2f", busyOnLine.Percentile(99)),
        "< 5 ms");
    Row("  the slow calls: p50 (ms), calls/s",
        Format("%.0f", slowCalls.Percentile(50)) + Format(", %.1f", slowCalls.PerSecond()), "");
    Row("RSS before 100,000 anonymous requests (MiB)", Format("%.1f", rssBefore / 1024.0), "");
    Row("RSS after 100,000 anonymous requests (MiB)", Format("%.1f", rssAfter / 1024.0),
        "within 5 % of before");
    Row("  growth", Format("%+.1f %%", 100.0 * (rssAfter - rssBefore) / rssBefore), "<= 5 %");
    Row("connections held, 2,000 slow clients", std::to_string(held),
        "cap 1000 (OVISTO_MAX_CONNECTIONS)");
    Row("OnLine p99 with 2,000 slow clients (ms)", Format("%.2f", slowOnLine.Percentile(99)),
        Format("errors %.0f", static_cast<double>(slowOnLine.errors)).c_str());
    Row("guesses answered per second, 64 guessing clients", Format("%.2f", guessesPerSecond),
        Format("busy answers (503): %.0f", static_cast<double>(refused)).c_str());
    Row("OnLine p99 during the guessing flood (ms)", Format("%.2f", floodOnLine.Percentile(99)),
        "");
    std::printf("\nerrors: online %ld, conectado %ld, busy %ld/%ld, flood %ld/%ld, slow %ld\n",
                online.errors, conectado.errors, busyOnLine.errors, slowCalls.errors,
                floodOnLine.errors, guesses.errors, slowOnLine.errors);
    Row("RSS growth for 10,000 logged-in sessions (MiB)",
        Format("%.1f", (rssAfterLogins - rssBeforeLogins) / 1024.0),
        Format("< 50 MB; failed logins %.0f", static_cast<double>(loginErrors)).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_service_limits: %s\n", error.what());
    return 1;
  }
  return 0;
}
