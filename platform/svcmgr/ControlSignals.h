#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ovisto::svcmgr {

// What the service manager (or an operator with kill) asks of the running process:
// SIGTERM and SIGINT stop it, SIGUSR1 pauses it, SIGUSR2 continues it.
enum class ControlRequest { Stop, Pause, Continue };

// Blocks the four control signals in the calling thread. Call it first in main(), before
// any other thread starts, so every thread inherits the mask and only the watcher below
// ever receives them.
void BlockControlSignals();

// A thread that waits for the control signals with sigwait and hands each one to the
// handler, one at a time. Blocks the signals itself too (for the calling thread).
class ControlSignals {
 public:
  explicit ControlSignals(std::function<void(ControlRequest)> handler);
  ~ControlSignals();
  ControlSignals(const ControlSignals&) = delete;
  ControlSignals& operator=(const ControlSignals&) = delete;

 private:
  void Run();

  std::function<void(ControlRequest)> handler_;
  std::atomic<bool> finishing_{false};
  std::thread thread_;
};

}  // namespace ovisto::svcmgr
