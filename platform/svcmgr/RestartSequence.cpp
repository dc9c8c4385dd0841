#include "platform/svcmgr/RestartSequence.h"

namespace ovisto::svcmgr {

ControlOutcome RestartService(ServiceController& controller, const Waiter& wait,
                              const RestartTiming& timing) {
  const ControlOutcome first = controller.Stop();
  if (first == ControlOutcome::AccessDenied || first == ControlOutcome::NotInstalled) return first;

  bool stopped = false;
  for (int round = 0; round < timing.stopRounds; ++round) {
    controller.Stop();
    if (controller.Status() == ServiceState::Stopped) {
      stopped = true;
      break;
    }
    if (!wait(timing.pause)) return first;
  }
  if (!wait(timing.pause)) return first;
  if (!stopped) return first;

  for (int attempt = 0; attempt < timing.startAttempts; ++attempt) {
    controller.Start();
    if (!wait(timing.pause)) return first;
    if (controller.Status() == ServiceState::Running) break;
    if (!wait(timing.pause)) return first;
  }
  return first;
}

}  // namespace ovisto::svcmgr
