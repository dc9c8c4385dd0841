#pragma once

#include "platform/svcmgr/PidFile.h"

namespace ovisto::svcmgr {

// What the host asks of the service. Start throws when the service cannot start;
// Pause and Continue report their own failures (they run on the signal thread).
class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Continue() = 0;
};

// Runs the service in the foreground: Start(), then readiness (pid written when a pid
// file is given, READY=1 to the service manager), then control signals until a stop
// request; then Stop(). Call BlockControlSignals() first thing in main(). Exceptions of
// Start() and Stop() reach the caller.
void RunService(ServiceControl& service, PidFile* pidFile);

}  // namespace ovisto::svcmgr
