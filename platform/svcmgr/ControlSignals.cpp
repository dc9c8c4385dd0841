#include "platform/svcmgr/ControlSignals.h"

#include <csignal>
#include <system_error>

#include <pthread.h>

namespace ovisto::svcmgr {

namespace {

sigset_t ControlSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  return set;
}

ControlRequest RequestOf(int signalNumber) {
  switch (signalNumber) {
    case SIGUSR1: return ControlRequest::Pause;
    case SIGUSR2: return ControlRequest::Continue;
    default: return ControlRequest::Stop;
  }
}

}  // namespace

void BlockControlSignals() {
  const sigset_t set = ControlSignalSet();
  if (const int err = pthread_sigmask(SIG_BLOCK, &set, nullptr); err != 0)
    throw std::system_error(err, std::generic_category(), "cannot block the control signals");
}

ControlSignals::ControlSignals(std::function<void(ControlRequest)> handler)
    : handler_(std::move(handler)) {
  BlockControlSignals();
  thread_ = std::thread([this] { Run(); });
}

ControlSignals::~ControlSignals() {
  finishing_ = true;
  // Wake the watcher with a signal aimed at it alone; it sees the flag and returns.
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
}

void ControlSignals::Run() {
  const sigset_t set = ControlSignalSet();
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&set, &signalNumber) != 0) continue;
    if (finishing_) return;
    try {
      handler_(RequestOf(signalNumber));
    } catch (...) {
      // The handler reports its own failures; the watcher keeps watching.
    }
  }
}

}  // namespace ovisto::svcmgr
