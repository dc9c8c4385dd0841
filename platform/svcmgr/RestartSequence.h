#pragma once

// Restart of the service as one request: stop, wait until it reports stopped, then start and
// wait until it runs, each phase bounded. Runs on the calling thread (a worker: it takes
// seconds) and waits only through the given waiter, which may cut the sequence short.

#include <chrono>
#include <functional>

#include "platform/svcmgr/ServiceController.h"

namespace ovisto::svcmgr {

struct RestartTiming {
  std::chrono::milliseconds pause{2000};  // between rounds, and between the two phases
  int stopRounds = 10;
  int startAttempts = 10;
};

// Waits for the given time; false when the wait was cancelled (the sequence then ends).
using Waiter = std::function<bool(std::chrono::milliseconds)>;

// 1. Asks the service to stop.
// 2. Stop phase, at most stopRounds rounds: asks again and reads the state; stopped ends the
//    phase, otherwise waits one pause.
// 3. Waits one pause.
// 4. Only when the service was seen stopped, at most startAttempts attempts: asks it to start,
//    waits one pause and reads the state; running ends the phase, otherwise waits one more
//    pause. A service that never reported stopped is not started.
// Returns the outcome of the first stop request (AccessDenied and NotInstalled end the
// sequence at once); the outcomes of the later requests are not looked at.
ControlOutcome RestartService(ServiceController& controller, const Waiter& wait,
                              const RestartTiming& timing = {});

}  // namespace ovisto::svcmgr
