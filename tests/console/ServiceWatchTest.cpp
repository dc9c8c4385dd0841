// The service commands and the watch: the state table against a scripted service, then the
// whole round against the real OvistoSVC program through the pid-file backend.
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "console/ServiceWatch.h"
#include "platform/svcmgr/ProcessController.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/ServiceDataRoot.h"

namespace ovisto::console {
namespace {

using svcmgr::ControlOutcome;
using svcmgr::ServiceState;
using testing::FakeService;

// Records as RecordingLog returns them, pipe-separated. A stopped service found with the flag set
// logs kFoundStopped, then kStarting.
constexpr const char* kStarting = "2|Sistema|-|Iniciando servicio...";
constexpr const char* kFoundStopped =
    "2|Sistema|-|El servicio Ovisto Server está detenido. Intentando iniciarlo...";

// What the watch did to the window.
struct Window {
  // The panel starts with non-empty text, so a case that expects "" proves the watch wrote an
  // empty text.
  std::string panel = "Comprobando estado del servicio...";
  // Each setInterval call is appended, so the order of rhythm changes can be compared.
  std::vector<int> intervals;
  int clears = 0;
  int fills = 0;

  // The hooks capture this, so the Window must outlive any watch built from them.
  ServiceWatchHooks Hooks() {
    ServiceWatchHooks hooks;
    hooks.showState = [this](const std::string& text) { panel = text; };
    hooks.setInterval = [this](int milliseconds) { intervals.push_back(milliseconds); };
    hooks.clearConnections = [this] { ++clears; };
    hooks.fillConnections = [this] { ++fills; };
    hooks.configuredPort = [] { return 8123; };
    return hooks;
  }
};

TEST(ServiceWatchTest, EachStateShowsItsTextAndDoesItsPart) {
  struct Case {
    ServiceState state;
    bool flag;  // restart-if-stopped before the tick
    std::string panel;
    std::vector<std::string> records;
    int starts;
    std::vector<int> intervals;
    int clears;
    int fills;
  };
  // Only Stopped with the flag set starts the service: two records, one Start and a 10000 ms
  // interval. Stopped clears connections either way. Running sets 2000 ms and fills once. Value 9
  // is outside the named states: it shows "" and still fills.
  const Case cases[] = {
      {ServiceState::Unknown, true, "El servicio Ovisto no está instalado.", {}, 0, {}, 0, 0},
      {ServiceState::Stopped,
       true,
       "Estado del servicio: Detenido",
       {kFoundStopped, kStarting},
       1,
       {10000},
       1,
       0},
      {ServiceState::Stopped, false, "Estado del servicio: Detenido", {}, 0, {}, 1, 0},
      {ServiceState::StartPending, true, "Estado del servicio: Iniciando...", {}, 0, {}, 0, 0},
      {ServiceState::StopPending, true, "Estado del servicio: Deteniendo...", {}, 0, {}, 0, 0},
      {ServiceState::Running,
       false,
       "Estado del servicio: Activo en el puerto 8123",
       {},
       0,
       {2000},
       0,
       1},
      {ServiceState::ContinuePending, true, "Estado del servicio: Iniciando...", {}, 0, {}, 0, 0},
      {ServiceState::PausePending, true, "Estado del servicio: Deteniendo...", {}, 0, {}, 0, 0},
      {ServiceState::Paused, true, "Estado del servicio: En pausa", {}, 0, {}, 0, 0},
      {static_cast<ServiceState>(9), true, "", {}, 0, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel + (c.flag ? " (flag set)" : " (flag clear)"));
    FakeService service;
    ovisto::testing::RecordingLog log;
    Window window;
    TServiceWatch watch(service, log, window.Hooks());
    // A stop command clears the flag even when the service answers Failed. Take drops the records
    // it logged, so only the tick's records are compared.
    if (!c.flag) {
      service.Answer(ControlOutcome::Failed);
      watch.acDetenerServerExecute();
      watch.WaitForCommands();
      log.Take();
    }
    service.Set(c.state);
    watch.TimerStatusControlTimer();
    watch.WaitForCommands();
    // LastState holds the polled state as its integer value.
    EXPECT_EQ(watch.LastState(), static_cast<int>(c.state));
    EXPECT_EQ(window.panel, c.panel);
    EXPECT_EQ(log.Lines(), c.records);
    EXPECT_EQ(service.Starts(), c.starts);
    EXPECT_EQ(window.intervals, c.intervals);
    EXPECT_EQ(window.clears, c.clears);
    EXPECT_EQ(window.fills, c.fills);
    // A Running poll sets the flag again. With the flag clear and Running polled, it reads true.
    EXPECT_EQ(watch.RestartIfStopped(), c.flag || c.state == ServiceState::Running);
    // Start is enabled only when Stopped. Stop and restart are enabled only when Running.
    EXPECT_EQ(watch.acIniciarServerUpdate(), c.state == ServiceState::Stopped);
    EXPECT_EQ(watch.acDetenerServerUpdate(), c.state == ServiceState::Running);
    EXPECT_EQ(watch.acReIniciarServerUpdate(), c.state == ServiceState::Running);
  }
}

TEST(ServiceWatchTest, CommandsLogFirstAndTellARefusal) {
  FakeService service;
  ovisto::testing::RecordingLog log;
  Window window;
  TServiceWatch watch(service, log, window.Hooks(), {std::chrono::milliseconds(1), 2, 2});
  // Before any poll no state is known, so every action is disabled.
  EXPECT_FALSE(watch.acIniciarServerUpdate()) << "all disabled before the first poll";
  EXPECT_FALSE(watch.acDetenerServerUpdate());

  // Every command gets AccessDenied. Each logs its own line first and then the privilege message,
  // and only the stop clears the flag.
  service.Answer(ControlOutcome::AccessDenied);
  watch.acIniciarServerExecute();
  watch.WaitForCommands();
  watch.acReIniciarServerExecute();
  watch.WaitForCommands();
  EXPECT_TRUE(watch.RestartIfStopped()) << "start and restart leave the flag alone";
  watch.acDetenerServerExecute();
  watch.WaitForCommands();
  EXPECT_FALSE(watch.RestartIfStopped());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             kStarting, "0|Sistema|-|Se requieren privilegios de Administrador.",
                             "2|Sistema|-|Reiniciando servicio...",
                             "0|Sistema|-|Se requieren privilegios de Administrador.",
                             "2|Sistema|-|Deteniendo servicio...",
                             "0|Sistema|-|Se requieren privilegios de Administrador."}));
}

TEST(ServiceWatchTest, AFailedPollIsLoggedAndTheWatchGoesOn) {
  FakeService service;
  ovisto::testing::RecordingLog log;
  Window window;
  ServiceWatchHooks hooks = window.Hooks();
  // configuredPort is asked only for the Running panel. Its exception is logged under the
  // TimerLogTimer name.
  hooks.configuredPort = []() -> int { throw std::runtime_error("sin configuración"); };
  TServiceWatch watch(service, log, std::move(hooks));
  service.Set(ServiceState::Running);
  watch.TimerStatusControlTimer();
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{
                "0|Sistema|-|TFOvistoInterface::TimerLogTimer Error: sin configuración"});
  // The state is still recorded as 4 (Running) although the panel text failed. The tick here runs
  // without any WaitForCommands.
  EXPECT_EQ(watch.LastState(), 4);
}

TEST(ServiceWatchTest, DestroyingTheWatchCutsARestartShort) {
  FakeService service;
  service.Set(ServiceState::Running);  // never reports stopped: ten rounds of 2 s
  ovisto::testing::RecordingLog log;
  Window window;
  const auto begin = std::chrono::steady_clock::now();
  {
    // The restart begins and the scope ends at once. Destroying the watch must end its waits, so
    // the block finishes in well under the ten 2 s rounds (20 s).
    TServiceWatch watch(service, log, window.Hooks());
    watch.acReIniciarServerExecute();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

// The real OvistoSVC, started, watched, stopped and restarted through its pid file.
class RealServiceWatchTest : public ::testing::Test {
 protected:
  // Points the service's data and pid file at the temporary root before each test.
  void SetUp() override { root_.SetEnvironment(); }
  void TearDown() override {
    // Whatever a failed test left: a service still starting is stopped once it runs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 50 ms for at most 60 s. A stop is sent only once the state is Running, and it is
    // sent again on every poll until Stopped.
    for (ServiceState state; (state = controller_.Status()) != ServiceState::Stopped &&
                             std::chrono::steady_clock::now() < until;) {
      if (state == ServiceState::Running) controller_.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Reads the first whitespace-separated token of the pid file, or "" when the file cannot be
  // read.
  std::string PublishedPid() const {
    std::ifstream in(root_.PidFile());
    std::string pid;
    in >> pid;
    return pid;
  }
  // Polls every 50 ms and gives up with false after 60 s.
  bool WaitFor(ServiceState state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (controller_.Status() != state) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // The watch's timer: one tick, then the commands it ran end.
  void Tick(TServiceWatch& watch) {
    watch.TimerStatusControlTimer();
    watch.WaitForCommands();
  }

  ovisto::testing::ServiceDataRoot root_;
  // The controller drives the real program found at OVISTOSVC_PATH through the root's pid file.
  svcmgr::ProcessController controller_{OVISTOSVC_PATH, root_.PidFile()};
  ovisto::testing::RecordingLog log_;
  Window window_;
};

TEST_F(RealServiceWatchTest, KeepsTheServiceRunningUntilTheOperatorStopsIt) {
  TServiceWatch watch(controller_, log_, window_.Hooks(), {std::chrono::milliseconds(200), 10, 10});
  // Start-up: the service is stopped and the flag set: the first tick starts it.
  Tick(watch);
  EXPECT_EQ(window_.panel, "Estado del servicio: Detenido");
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{kFoundStopped, kStarting}));
  ASSERT_TRUE(WaitFor(ServiceState::Running)) << "the watch did not start the service";
  Tick(watch);
  EXPECT_EQ(window_.panel, "Estado del servicio: Activo en el puerto 8123");
  EXPECT_EQ(window_.fills, 1);

  // Stopped by another tool: the next tick starts it again and slows down until it runs.
  log_.Take();
  ASSERT_EQ(controller_.Stop(), ControlOutcome::Sent);
  ASSERT_TRUE(WaitFor(ServiceState::Stopped));
  Tick(watch);
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{kFoundStopped, kStarting}));
  ASSERT_TRUE(WaitFor(ServiceState::Running));
  Tick(watch);
  // Each start sets 10000 ms and each Running poll afterwards sets 2000 ms, so two cycles give
  // 10000, 2000, 10000, 2000.
  EXPECT_EQ(window_.intervals, (std::vector<int>{10000, 2000, 10000, 2000}));
  EXPECT_EQ(window_.fills, 2) << "refilled once the service is seen running again";

  // Restart: a new process, running at the end.
  const std::string before = PublishedPid();
  watch.acReIniciarServerExecute();
  watch.WaitForCommands();
  // After WaitForCommands the restart has finished, so the service is already Running with a new
  // pid.
  EXPECT_EQ(controller_.Status(), ServiceState::Running);
  EXPECT_NE(PublishedPid(), before) << "not restarted";
  Tick(watch);
  // A fill happens only when Running follows another state, and the restart was seen as Running on
  // both sides.
  EXPECT_EQ(window_.fills, 2) << "running before and after: no refill";

  // The operator's stop: the service stays stopped and the rhythm is left alone.
  log_.Take();
  // The operator's stop clears the flag, so the two ticks that follow leave the service stopped
  // and add no 10000 interval.
  watch.acDetenerServerExecute();
  watch.WaitForCommands();
  ASSERT_TRUE(WaitFor(ServiceState::Stopped));
  Tick(watch);
  Tick(watch);
  EXPECT_EQ(window_.panel, "Estado del servicio: Detenido");
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"2|Sistema|-|Deteniendo servicio..."});
  EXPECT_EQ(window_.intervals.back(), 2000);
  EXPECT_EQ(controller_.Status(), ServiceState::Stopped);
  EXPECT_TRUE(watch.acIniciarServerUpdate());
  EXPECT_FALSE(watch.acDetenerServerUpdate());
}

TEST_F(RealServiceWatchTest, StatesOfThePidFileBackend) {
  // A program path that does not exist reports Unknown, refuses Start as NotInstalled and gives an
  // empty ProgramPath.
  svcmgr::ProcessController missing("/nonexistent/OvistoSVC", root_.PidFile());
  EXPECT_EQ(missing.Status(), ServiceState::Unknown);
  EXPECT_EQ(missing.Start(), ControlOutcome::NotInstalled);
  EXPECT_EQ(missing.ProgramPath(), "");

  EXPECT_EQ(controller_.Status(), ServiceState::Stopped);
  // Stop fails when no process is running.
  EXPECT_EQ(controller_.Stop(), ControlOutcome::Failed) << "nothing to stop";
  EXPECT_EQ(controller_.ProgramPath(), OVISTOSVC_PATH);
  ASSERT_EQ(controller_.Start(), ControlOutcome::Sent);
  const ServiceState starting = controller_.Status();
  // Right after Start the status may already be Running, so both states pass.
  EXPECT_TRUE(starting == ServiceState::StartPending || starting == ServiceState::Running);
  // A second Start while one is pending or running fails.
  EXPECT_EQ(controller_.Start(), ControlOutcome::Failed) << "already starting";
  ASSERT_TRUE(WaitFor(ServiceState::Running));
  ASSERT_EQ(controller_.Stop(), ControlOutcome::Sent);
  const ServiceState stopping = controller_.Status();
  EXPECT_TRUE(stopping == ServiceState::StopPending || stopping == ServiceState::Stopped);
  EXPECT_TRUE(WaitFor(ServiceState::Stopped));
}

}  // namespace
}  // namespace ovisto::console
