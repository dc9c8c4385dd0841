#pragma once

#include <string>
#include <vector>

#include "platform/svcmgr/ServiceController.h"

namespace ovisto::svcmgr {

// The service as systemd runs it (unit ovisto.service), asked through the program
// "systemctl" (found on PATH) with an argument list. Start and stop do not wait for the job
// (--no-block) and never ask for a password (--no-ask-password): a user without the right
// gets AccessDenied. State mapping:
//   unit not found (or systemctl fails)      Unknown
//   active, reloading                        Running
//   activating                               StartPending
//   deactivating                             StopPending
//   inactive, failed, anything else          Stopped
class SystemdController : public ServiceController {
 public:
  ServiceState Status() override;
  ControlOutcome Start() override;
  ControlOutcome Stop() override;
  std::filesystem::path ProgramPath() override;

 private:
  ControlOutcome Control(const char* verb);
  // The values of `systemctl show` for the given property names, in their order (empty texts
  // for missing ones); nothing when systemctl fails.
  std::vector<std::string> Show(const std::vector<std::string>& properties, bool& ok);
};

// The program path of an ExecStart value as `systemctl show` prints it
// ("{ path=/usr/bin/OvistoSVC ; argv[]=... }"); empty when it names none.
std::string ExecStartProgram(const std::string& execStart);

}  // namespace ovisto::svcmgr
