/*
 * Turns SIGTERM, SIGHUP, SIGINT and the session manager's save request into a single call of the
 * end action on the window thread. The signal handler only writes one byte into a non-blocking
 * pipe. A socket notifier on the read end drains it on the window thread and calls Ended, which
 * runs the action at most once.
 */
#include "console/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace ovisto::console {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe the handler tells the window thread through (-1: none).
std::atomic<int> signalPipe{-1};

// The handler does only an atomic load and a write(). When the pipe is full, the non-blocking
// write fails and the byte is dropped, while earlier bytes still wake the notifier.
void OnSignal(int number) {
  const int fd = signalPipe.load();
  if (fd < 0) return;
  const auto byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace

TSessionEnd::TSessionEnd(std::function<void()> end) : end_(std::move(end)) {
  // If the pipe cannot be made, no handlers, notifier or session hook are installed, and the
  // earlier handlers stay in place.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalPipe = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls interrupted by these signals resume instead of failing.
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) ::sigaction(number, &action, nullptr);
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Every pending byte is drained, so one notification covers several signals, and Ended runs
    // once regardless.
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    Ended();
  });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { Ended(); });
  }
}

TSessionEnd::~TSessionEnd() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int number : kSignals) ::sigaction(number, &action, nullptr);
  // The handler's pipe is cleared only after the default handlers are restored, before the
  // descriptors close.
  signalPipe = -1;
  delete notifier_;
  for (const int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void TSessionEnd::Ended() {
  if (ended_) return;
  ended_ = true;
  if (end_) end_();
}

}  // namespace ovisto::console
