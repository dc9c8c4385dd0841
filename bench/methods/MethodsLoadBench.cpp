// Load driver of the data methods (not a test): GetVentasFechas by day over the last year and
// GetAlbaranesDetalle over the last month on a large ERP database, timed through the service's
// HTTPS interface (its pool of ERP attachments) and as the same statement run directly through
// platform/fb (every column of every row read, as the service does) on an attachment kept open
// per client, and with an attachment of its own per call (what every call cost before the pool),
// at 1 and 16 clients at once.
//
//   bench_methods [connection string, default 127.0.0.1:/var/tmp/ovisto-bench/erp.fdb] [seconds per
//   run, default 5]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/common/ClosedLoop.h"
#include "platform/dsrest/Server.h"
#include "platform/fb/AttachmentPool.h"
#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFile.h"
#include "service/frame/DataMethod.h"
#include "service/frame/FrameServices.h"
#include "service/frame/Options.h"
#include "service/frame/StatementText.h"
#include "service/host/ServerMethods.h"
#include "service/methods/sales/PeriodSales.h"
#include "service/session/SessionMethods.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestClient.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ovisto;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Records are dropped: the bench times the methods, not the log file.
// Bytes of column text the direct runs read, so that reading them is not optimised away.
std::atomic<std::size_t> gTextRead{0};

// A day relative to today as requests write it: dd-mm-yyyy.
std::string DayText(int daysFromToday) {
  return rtl::FormatDateTime("dd/mm/yyyy", rtl::Date() + daysFromToday,
                             rtl::ServiceFormatSettings());
}

struct Scenario {
  const char* title;
  const DataMethod* method;
  Json request;
};

struct RunResult {
  long calls = 0;
  long errors = 0;
  double meanMs = 0;
  double p50Ms = 0;
  double callsPerSecond = 0;
  std::size_t rows = 0;
};

// Runs `call` from `clients` threads for `length`; each thread gets its own state from `makeState`.
template <typename State>
RunResult Run(int clients, std::chrono::duration<double> length,
              const std::function<State()>& makeState,
              const std::function<std::size_t(State&)>& call) {
  std::atomic<std::size_t> rows{0};
  bench::Sample sample;
  bench::Measure(
      clients, length,
      [&]() -> std::function<bool()> {
        auto state = std::make_shared<State>(makeState());
        return [state, &rows, &call] {
          rows = call(*state);
          return true;
        };
      },
      sample);
  RunResult result;
  result.calls = static_cast<long>(sample.ms.size());
  result.errors = sample.errors;
  result.rows = rows;
  result.meanMs = sample.Mean();
  result.p50Ms = sample.Percentile(50);
  result.callsPerSecond = sample.PerSecond();
  return result;
}

// The statement one call of the method runs, built by the method's own declaration.
StatementText StatementOf(const Scenario& scenario) {
  const Options options = ReadOptions(scenario.method->keys, scenario.request);
  return scenario.method->statement.Text(options);
}

std::size_t RunOn(fb::Database& connection, const StatementText& text) {
  fb::Transaction transaction(connection);
  fb::Statement statement(transaction, text.Sql());
  BindParameters(statement, text);
  statement.Execute();
  std::size_t rows = 0;
  while (statement.Fetch()) {
    ++rows;
    for (std::size_t i = 0; i < statement.ColumnCount(); ++i)
      gTextRead += statement.Field(i).AsString().size();
  }
  return rows;
}

std::size_t RunWithOwnAttachment(const std::string& database, const StatementText& text) {
  auto connection = fb::Database::Attach(database, testing::LocalServerSettings());
  return RunOn(connection, text);
}

void Print(const char* title, int clients, const RunResult& https, const RunResult& open,
           const RunResult& own) {
  std::printf(
      "%-40s %2d | HTTPS p50 %7.1f ms %7.2f calls/s | open p50 %7.1f ms %7.2f runs/s | "
      "HTTPS/open %.2f, p50 %+.1f ms | own attachment p50 %7.1f ms %7.2f runs/s | %zu rows, "
      "%ld errors\n",
      title, clients, https.p50Ms, https.callsPerSecond, open.p50Ms, open.callsPerSecond,
      open.callsPerSecond > 0 ? https.callsPerSecond / open.callsPerSecond : 0.0,
      https.p50Ms - open.p50Ms, own.p50Ms, own.callsPerSecond, https.rows,
      https.errors + open.errors + own.errors);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string database = argc > 1 ? argv[1] : "127.0.0.1:/var/tmp/ovisto-bench/erp.fdb";
  const std::chrono::duration<double> length(argc > 2 ? std::stod(argv[2]) : 5.0);

  testing::DiscardingLog log;
  const MinVersionProvider minVersion = [] { return std::string("9.0.6.0"); };
  rtl::IniFile ini("/dev/null");
  // Only the data methods are called: no system database behind the session methods.
  const SessionMethodsSettings sessionSettings;
  SessionMethodsContext context{log,
                                [](const std::function<void(fb::Database&)>&) {
                                  throw std::runtime_error("sin base de datos de sistema");
                                },
                                ini,
                                std::nullopt,
                                minVersion,
                                testing::LocalServerSettings(),
                                sessionSettings};
  TSessionMethods sessionMethods{std::move(context)};
  fb::AttachmentPool attachments;
  const FrameServices frame{log, minVersion, "/tmp/ovisto-bench-sql",
                            testing::LocalServerSettings(), &attachments};

  // A session is logged on with the database selected, as after LoginJSON and SeleccionarBD, by
  // one call of a method of the bench's own.
  dsrest::MethodRegistry registry = OvistoServerMethodRegistry(sessionMethods, frame);
  registry.Add({"BenchEntrar", {}, dsrest::ReturnKind::Boolean},
               [&database](dsrest::CallContext& call) -> dsrest::MethodResult {
                 call.Session().Set("LOGIN", "BENCH");
                 call.Session().Set("BD_ID", "1");
                 call.Session().Set("PARAM_DATABASE", database);
                 call.Session().Set("PARAM_DESCRIPCION", "Banco de pruebas");
                 return true;
               });
  const std::unique_ptr<dsrest::Server> server =
      testing::StartLoopbackServer(std::move(registry), 16);

  const std::vector<Scenario> scenarios = {
      {"GetVentasFechas GR DAY, last 365 days",
       &kGetVentasFechas,
       {{"GR", "DAY"}, {"CT", 0}, {"FI", DayText(-365)}, {"FF", DayText(-1)}}},
      {"GetAlbaranesDetalle, last 30 days",
       &kGetAlbaranesDetalle,
       {{"CT", 0}, {"FI", DayText(-30)}, {"FF", DayText(-1)}}},
  };
  std::printf("database %s, %.0f s per run\n", database.c_str(), length.count());
  for (const Scenario& scenario : scenarios) {
    const StatementText text = StatementOf(scenario);
    const std::string target =
        testing::RestTarget(scenario.method->name, {scenario.request.dump()});
    {
      // Untimed: the first runs read the pages into the server's cache, which would otherwise
      // weigh on whichever kind runs first.
      fb::Database warm = fb::Database::Attach(database, testing::LocalServerSettings());
      for (int i = 0; i < 2; ++i) RunOn(warm, text);
    }
    for (const int clients : {1, 16}) {
      struct HttpsClient {
        std::unique_ptr<testing::TestClient> client;
        std::string sid;
      };
      const RunResult https = Run<HttpsClient>(
          clients, length,
          [&] {
            HttpsClient state{std::make_unique<testing::TestClient>(server->Port()), {}};
            state.sid = testing::SessionIdOf(state.client->Get(testing::RestTarget("BenchEntrar")));
            return state;
          },
          [&](HttpsClient& state) -> std::size_t {
            const auto response = state.client->Get(target + "?sid=" + state.sid);
            const Json answer = Json::parse(response.body())["result"][0];
            if (answer.contains("ERROR"))
              throw std::runtime_error(answer["ERROR"].get<std::string>());
            return answer["DATA"].size();
          });
      const RunResult open = Run<fb::Database>(
          clients, length,
          [&] { return fb::Database::Attach(database, testing::LocalServerSettings()); },
          [&](fb::Database& connection) { return RunOn(connection, text); });
      const RunResult own = Run<int>(
          clients, length, [] { return 0; },
          [&](int&) { return RunWithOwnAttachment(database, text); });
      Print(scenario.title, clients, https, open, own);
    }
  }
  server->Stop();
  return 0;
}
