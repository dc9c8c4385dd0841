/*
 * Runs the start, stop and restart commands on worker threads and polls the service's state from a
 * timer tick on the window thread. Each command logs its record, hands its routine to Workers and
 * lets pending events run. The routines themselves only log a refusal for lack of rights.
 * TimerStatusControlTimer stores the polled state in lastState_, which the Update methods read,
 * and drives the poll interval and the automatic start through restartIfStopped_. Workers owns the
 * threads, reaps finished ones before each new run and, when destroyed, wakes any restart wait and
 * joins them all.
 */
#include "console/ServiceWatch.h"

#include <cstdlib>
#include <exception>
#include <system_error>

namespace ovisto::console {

namespace {

using svcmgr::ControlOutcome;
using svcmgr::ServiceState;

constexpr std::string_view kAccessDenied = "Se requieren privilegios de Administrador.";

// Only AccessDenied is logged. Every other outcome passes silently, and the next polls show its
// effect.
void ReportRefusal(ControlOutcome outcome, LogWriter& log) {
  if (outcome == ControlOutcome::AccessDenied)
    log.WriteLog(LogLevel::Error, kLogSystem, kLogNone, kAccessDenied);
}

}  // namespace

void IniciarServicio(svcmgr::ServiceController& controller, LogWriter& log) {
  ReportRefusal(controller.Start(), log);
}

void DetenerServicio(svcmgr::ServiceController& controller, LogWriter& log) {
  ReportRefusal(controller.Stop(), log);
}

void ReiniciarServicio(svcmgr::ServiceController& controller, LogWriter& log,
                       const svcmgr::Waiter& wait, const svcmgr::RestartTiming& timing) {
  ReportRefusal(svcmgr::RestartService(controller, wait, timing), log);
}

// The worker threads of the commands; a wait inside a worker ends early once the owner goes.
class TServiceWatch::Workers {
 public:
  // finishing_ is set under the lock before the notify. A Wait that starts after the notify still
  // sees it and returns at once.
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    woken_.notify_all();
    JoinAll();
  }

  // Throws std::system_error when no thread can be made.
  void Run(std::function<void()> routine) {
    // Threads whose routine has returned are joined and dropped before a new one starts, so the
    // list never grows with finished workers. The done flag is set only after the routine ends, so
    // these joins return promptly.
    std::erase_if(threads_, [](Worker& worker) {
      if (!*worker.done) return false;
      worker.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([routine = std::move(routine), done] {
      routine();
      *done = true;
    });
    threads_.push_back({std::move(thread), std::move(done)});
  }

  bool Wait(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    // The predicate form returns true as soon as finishing_ is set. The negation answers true when
    // the full time passed and false when destruction cut the wait short.
    return !woken_.wait_for(lock, time, [this] { return finishing_; });
  }

  void JoinAll() {
    // This blocks the calling thread until every routine started so far has returned.
    for (Worker& worker : threads_) worker.thread.join();
    threads_.clear();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> threads_;  // used on the owner's thread only
  std::mutex mutex_;
  std::condition_variable woken_;
  bool finishing_ = false;
};

TServiceWatch::TServiceWatch(svcmgr::ServiceController& controller, LogWriter& log,
                             ServiceWatchHooks hooks, svcmgr::RestartTiming restartTiming)
    : controller_(controller),
      log_(log),
      hooks_(std::move(hooks)),
      restartTiming_(restartTiming),
      workers_(std::make_unique<Workers>()) {}

TServiceWatch::~TServiceWatch() = default;

void TServiceWatch::WaitForCommands() {
  workers_->JoinAll();
}

void TServiceWatch::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  if (hooks_.setInterval) hooks_.setInterval(milliseconds);
}

void TServiceWatch::ProcessEvents() {
  if (hooks_.processEvents) hooks_.processEvents();
}

void TServiceWatch::RunCommand(std::string_view record, std::function<void()> routine) {
  log_.WriteLog(LogLevel::Information, kLogSystem, kLogNone, record);
  try {
    workers_->Run(std::move(routine));
  } catch (const std::system_error&) {
    // std::_Exit ends the process at once, running no destructors or atexit handlers.
    std::_Exit(1);  // no thread can be made: the program cannot go on
  }
  ProcessEvents();
}

void TServiceWatch::acIniciarServerExecute() {
  RunCommand("Iniciando servicio...", [this] { IniciarServicio(controller_, log_); });
}

void TServiceWatch::acDetenerServerExecute() {
  // Clearing the flag before the stop keeps the poll that next sees Stopped from starting the
  // service again.
  restartIfStopped_ = false;
  RunCommand("Deteniendo servicio...", [this] { DetenerServicio(controller_, log_); });
}

void TServiceWatch::acReIniciarServerExecute() {
  // The restart's waits go through Workers::Wait, which answers false once the watch's destruction
  // begins.
  Workers* workers = workers_.get();
  RunCommand("Reiniciando servicio...", [this, workers] {
    ReiniciarServicio(
        controller_, log_,
        [workers](std::chrono::milliseconds time) { return workers->Wait(time); }, restartTiming_);
  });
}

bool TServiceWatch::acIniciarServerUpdate() const {
  // lastState_ is -1 before the first poll, so every command starts out disabled.
  return lastState_ == static_cast<int>(ServiceState::Stopped);
}

bool TServiceWatch::acDetenerServerUpdate() const {
  return lastState_ == static_cast<int>(ServiceState::Running);
}

bool TServiceWatch::acReIniciarServerUpdate() const {
  return lastState_ == static_cast<int>(ServiceState::Running);
}

void TServiceWatch::TimerStatusControlTimer() {
  try {
    const int previous = lastState_;
    // If Status throws, lastState_ keeps its previous value and the catch below logs the message.
    lastState_ = static_cast<int>(controller_.Status());
    auto show = [this](const std::string& text) {
      if (hooks_.showState) hooks_.showState(text);
    };
    switch (static_cast<ServiceState>(lastState_)) {
      case ServiceState::Unknown: show("El servicio Ovisto no está instalado."); break;
      case ServiceState::Stopped:
        show("Estado del servicio: Detenido");
        if (hooks_.clearConnections) hooks_.clearConnections();
        // The flag stays set until the stop command clears it. Each poll that finds the service
        // stopped therefore tries again, at the slow interval.
        if (restartIfStopped_) {
          log_.WriteLog(LogLevel::Information, kLogSystem, kLogNone,
                        "El servicio Ovisto Server está detenido. Intentando iniciarlo...");
          SetInterval(kSlowInterval);
          acIniciarServerExecute();
        }
        ProcessEvents();
        break;
      case ServiceState::StartPending:
      case ServiceState::ContinuePending: show("Estado del servicio: Iniciando..."); break;
      case ServiceState::StopPending:
      case ServiceState::PausePending: show("Estado del servicio: Deteniendo..."); break;
      case ServiceState::Running:
        show("Estado del servicio: Activo en el puerto " +
             std::to_string(hooks_.configuredPort ? hooks_.configuredPort() : 8086));
        restartIfStopped_ = true;
        SetInterval(kFastInterval);
        // The connection list is refilled only when the state changes into Running, for example
        // from Stopped. It is not refilled on every 2-second poll.
        if (previous != lastState_ && hooks_.fillConnections) hooks_.fillConnections();
        ProcessEvents();
        break;
      case ServiceState::Paused: show("Estado del servicio: En pausa"); break;
      // States outside the listed ones blank the text and refill the connection list on every
      // poll.
      default:
        show("");
        if (hooks_.fillConnections) hooks_.fillConnections();
        ProcessEvents();
        break;
    }
  } catch (const std::exception& error) {
    log_.WriteLog(LogLevel::Error, kLogSystem, kLogNone,
                  std::string("TFOvistoInterface::TimerLogTimer Error: ") + error.what());
  }
}

}  // namespace ovisto::console
