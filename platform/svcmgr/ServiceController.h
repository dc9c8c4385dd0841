#pragma once

// Client side of service control: what the console asks of the installed service "Ovisto"
// (start, stop, its state and its program file), whatever runs it: systemd, or, on machines
// without systemd, the program itself watched through its pid file (see MakeServiceController).
//
// A controller is safe to use from several threads at once; each call is short (start and stop
// only ask, they never wait for the service to get there). Calls never throw.

#include <filesystem>
#include <memory>
#include <string>

namespace ovisto::svcmgr {

// The state of the service as the console shows it; the numbers are the ones the console's
// status codes have always carried.
enum class ServiceState : int {
  Unknown = 0,  // not installed, or the state cannot be read
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

// What became of a start or stop request.
enum class ControlOutcome {
  Sent,          // asked; the service gets there in its own time
  NotInstalled,  // there is no such service
  AccessDenied,  // this user may not control the service
  Failed,        // any other failure (already running, nothing to stop...)
};

class ServiceController {
 public:
  virtual ~ServiceController() = default;

  virtual ServiceState Status() = 0;
  virtual ControlOutcome Start() = 0;
  virtual ControlOutcome Stop() = 0;
  // The service's program file; empty when it is not installed or cannot be told.
  virtual std::filesystem::path ProgramPath() = 0;
};

// How MakeServiceController chooses and sets up the controller.
struct ServiceControllerSettings {
  // "systemd", "process", or empty: systemd when the machine was booted with it.
  std::string backend;
  // Process backend: the service's program and the pid file it is started with (--pidfile).
  std::filesystem::path program;
  std::filesystem::path pidFile;
};

// The settings from the environment: OVISTO_SERVICE_CONTROL (backend), OVISTO_SVC_PROGRAM and
// OVISTO_SVC_PIDFILE, each with the given default when unset or empty.
ServiceControllerSettings ServiceControllerSettingsFromEnvironment(
    const std::filesystem::path& defaultProgram, const std::filesystem::path& defaultPidFile);

std::unique_ptr<ServiceController> MakeServiceController(const ServiceControllerSettings& settings);

}  // namespace ovisto::svcmgr
