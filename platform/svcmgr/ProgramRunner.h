#pragma once

// Runs other programs with an argument list, never through a shell: the words reach the
// program as they are. The program is looked up on PATH when its name holds no '/'.
// Safe from any thread; the child gets /dev/null as standard input and the default signal
// mask and dispositions.

#include <string>
#include <vector>

#include <sys/types.h>

namespace ovisto::svcmgr {

struct ProgramResult {
  bool started = false;  // false: the program could not be run at all
  int exitCode = -1;     // -1 when it ended by a signal
  std::string output;    // standard output
  std::string errors;    // standard error
};

// Runs `program` with `arguments` and waits for it to end, collecting both outputs.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// Starts `program` with `arguments` in a session of its own, its outputs on /dev/null, and
// does not wait for it. Returns its pid, or -1 with errno set when it could not be started.
// The caller reaps
// it (ReapIfEnded) or leaves it to init once the caller ends.
pid_t StartDetached(const std::string& program, const std::vector<std::string>& arguments);

// True when the child `pid` has ended (it is then reaped); false while it runs.
bool ReapIfEnded(pid_t pid);

}  // namespace ovisto::svcmgr
