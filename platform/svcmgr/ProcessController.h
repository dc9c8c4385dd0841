#pragma once

#include <filesystem>
#include <mutex>

#include <sys/types.h>

#include "platform/svcmgr/ServiceController.h"

namespace ovisto::svcmgr {

// The service on a machine without systemd: its program run as "<program> --pidfile <file>"
// and watched through that pid file, which the running service keeps locked and fills with its
// pid once it serves (PidFile). Stop sends SIGTERM to that pid. State mapping:
//   program file missing or not executable               Unknown (not installed)
//   pid file locked and naming a pid                     Running, StopPending after a stop
//   pid file locked without a pid yet, or a start of     StartPending
//   ours still running before it took the lock
//   anything else                                        Stopped
class ProcessController : public ServiceController {
 public:
  ProcessController(std::filesystem::path program, std::filesystem::path pidFile);

  ServiceState Status() override;
  ControlOutcome Start() override;
  ControlOutcome Stop() override;
  std::filesystem::path ProgramPath() override;

 private:
  bool Installed() const;
  // True while a program we started has not ended (reaps it once it has).
  bool LaunchStillRunning();

  const std::filesystem::path program_;
  const std::filesystem::path pidFile_;
  std::mutex mutex_;
  pid_t launched_ = -1;       // the last program we started, until it has been reaped
  pid_t stopRequested_ = -1;  // the pid we last sent SIGTERM to
};

}  // namespace ovisto::svcmgr
