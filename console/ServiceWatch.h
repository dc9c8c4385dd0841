#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/svcmgr/RestartSequence.h"
#include "platform/svcmgr/ServiceController.h"
#include "shared/log/LogWriter.h"

namespace ovisto::console {

// What the main window lends the service commands and the watch.
struct ServiceWatchHooks {
  std::function<void(const std::string& text)> showState;  // status-bar panel 1 (UTF-8)
  std::function<void(int milliseconds)> setInterval;       // the watch's timer
  std::function<void()> clearConnections;                  // LimpiarConexiones
  std::function<void()> fillConnections;                   // MostrarConexiones
  std::function<void()> processEvents;                     // let pending events run once
  std::function<int()> configuredPort;                     // "Server\Puerto", default 8086
};

// The service part of the main window: the commands start, stop and restart (each runs in a
// worker thread of its own and is only asked for: the next polls show its effect) and the
// watch, a timer tick that reads the service's state, shows it, enables the commands and
// starts the service again when it is found stopped while the restart-if-stopped flag is set.
//
// Poll rhythm: every 10 s until the service is first seen running, every 2 s from then on,
// back to 10 s after each automatic start attempt. The flag is set at construction and by a
// poll that sees the service running, and cleared by the stop command.
//
// Records (user "Sistema", origin "-"): level 2 "Iniciando servicio...", "Deteniendo
// servicio...", "Reiniciando servicio...", "El servicio Ovisto Server está detenido.
// Intentando iniciarlo..."; level 0 "Se requieren privilegios de Administrador." (a worker
// refused) and "TFOvistoInterface::TimerLogTimer Error: <message>" (a failed poll).
//
// Everything but the workers runs on the window thread. The workers share only the controller
// and the log (both thread-safe, and both must outlive the watch); the destructor cuts their
// waits short and joins them.
class TServiceWatch {
 public:
  static constexpr int kSlowInterval = 10000;  // ms
  static constexpr int kFastInterval = 2000;   // ms

  TServiceWatch(svcmgr::ServiceController& controller, LogWriter& log, ServiceWatchHooks hooks,
                svcmgr::RestartTiming restartTiming = {});
  ~TServiceWatch();
  TServiceWatch(const TServiceWatch&) = delete;
  TServiceWatch& operator=(const TServiceWatch&) = delete;

  void acIniciarServerExecute();
  void acDetenerServerExecute();
  void acReIniciarServerExecute();
  // Whether each command is enabled: start while stopped, stop and restart while running.
  bool acIniciarServerUpdate() const;
  bool acDetenerServerUpdate() const;
  bool acReIniciarServerUpdate() const;

  void TimerStatusControlTimer();

  int LastState() const { return lastState_; }  // -1 before the first poll
  bool RestartIfStopped() const { return restartIfStopped_; }
  int Interval() const { return interval_; }
  // Waits for the workers started so far to end.
  void WaitForCommands();

 private:
  class Workers;

  void RunCommand(std::string_view record, std::function<void()> routine);
  void SetInterval(int milliseconds);
  void ProcessEvents();

  svcmgr::ServiceController& controller_;
  LogWriter& log_;
  ServiceWatchHooks hooks_;
  svcmgr::RestartTiming restartTiming_;
  int lastState_ = -1;
  bool restartIfStopped_ = true;
  int interval_ = kSlowInterval;
  std::unique_ptr<Workers> workers_;
};

// The worker routines: each asks the service once (the restart runs the whole sequence) and
// writes "Se requieren privilegios de Administrador." when this user may not control it.
void IniciarServicio(svcmgr::ServiceController& controller, LogWriter& log);
void DetenerServicio(svcmgr::ServiceController& controller, LogWriter& log);
void ReiniciarServicio(svcmgr::ServiceController& controller, LogWriter& log,
                       const svcmgr::Waiter& wait, const svcmgr::RestartTiming& timing);

}  // namespace ovisto::console
