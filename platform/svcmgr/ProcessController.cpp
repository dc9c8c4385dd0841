/*
 * Controls a service program without systemd by starting it detached with "--pidfile" and reading
 * its state from whether that pid file is locked and which pid it names. The mutex serializes
 * Status, Start and Stop, which share launched_ and stopRequested_.
 */
#include "platform/svcmgr/ProcessController.h"

#include <cerrno>
#include <csignal>
#include <fstream>

#include <unistd.h>

#include "platform/svcmgr/PidFile.h"
#include "platform/svcmgr/ProgramRunner.h"

namespace ovisto::svcmgr {

namespace {

// The pid the file names; 0 when it names none (yet).
pid_t PublishedPid(const std::filesystem::path& pidFile) {
  std::ifstream in(pidFile);
  long pid = 0;
  // An empty, unreadable or non-numeric file, or a pid of 0 or 1, counts as no pid.
  if (!(in >> pid) || pid <= 1) return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

ProcessController::ProcessController(std::filesystem::path program, std::filesystem::path pidFile)
    : program_(std::move(program)), pidFile_(std::move(pidFile)) {}

bool ProcessController::Installed() const {
  // A directory can pass the X_OK test, so it is excluded.
  return !program_.empty() && ::access(program_.c_str(), X_OK) == 0 &&
         !std::filesystem::is_directory(program_);
}

bool ProcessController::LaunchStillRunning() {
  if (launched_ <= 0) return false;
  if (!ReapIfEnded(launched_)) return true;
  launched_ = -1;
  return false;
}

ServiceState ProcessController::Status() {
  const std::lock_guard lock(mutex_);
  if (!Installed()) return ServiceState::Unknown;
  if (IsPidFileLocked(pidFile_)) {
    const pid_t pid = PublishedPid(pidFile_);
    if (pid == 0) return ServiceState::StartPending;
    return pid == stopRequested_ ? ServiceState::StopPending : ServiceState::Running;
  }
  if (LaunchStillRunning()) return ServiceState::StartPending;
  // Once stopped, the stop request is forgotten, so a later process with the same pid is not shown
  // as StopPending.
  stopRequested_ = -1;
  return ServiceState::Stopped;
}

ControlOutcome ProcessController::Start() {
  const std::lock_guard lock(mutex_);
  if (!Installed()) return ControlOutcome::NotInstalled;
  // A start is refused while the pid file is locked or a program started here has not yet taken
  // the lock, so a second start does not race the first.
  if (IsPidFileLocked(pidFile_) || LaunchStillRunning()) return ControlOutcome::Failed;
  const pid_t pid = StartDetached(program_.string(), {"--pidfile", pidFile_.string()});
  if (pid < 0) return errno == EACCES ? ControlOutcome::AccessDenied : ControlOutcome::Failed;
  launched_ = pid;
  return ControlOutcome::Sent;
}

ControlOutcome ProcessController::Stop() {
  const std::lock_guard lock(mutex_);
  if (!Installed()) return ControlOutcome::NotInstalled;
  if (!IsPidFileLocked(pidFile_)) return ControlOutcome::Failed;
  const pid_t pid = PublishedPid(pidFile_);
  // A service that holds the lock but has not published its pid cannot be stopped yet.
  if (pid == 0) return ControlOutcome::Failed;
  if (::kill(pid, SIGTERM) != 0)
    return errno == EPERM ? ControlOutcome::AccessDenied : ControlOutcome::Failed;
  stopRequested_ = pid;
  return ControlOutcome::Sent;
}

std::filesystem::path ProcessController::ProgramPath() {
  return Installed() ? program_ : std::filesystem::path();
}

}  // namespace ovisto::svcmgr
