#include "platform/svcmgr/SystemdController.h"

#include <sstream>

#include "platform/svcmgr/ProgramRunner.h"
#include "platform/svcmgr/SystemdUnit.h"

namespace ovisto::svcmgr {

namespace {

constexpr const char* kSystemctl = "systemctl";

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::string ExecStartProgram(const std::string& execStart) {
  const auto start = execStart.find("path=");
  if (start == std::string::npos) return {};
  const auto from = start + 5;
  const auto end = execStart.find(" ;", from);
  return execStart.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::vector<std::string> SystemdController::Show(const std::vector<std::string>& properties,
                                                 bool& ok) {
  std::string list;
  for (const std::string& property : properties) list += (list.empty() ? "" : ",") + property;
  const ProgramResult result =
      RunProgram(kSystemctl, {"show", kServiceUnitName, "--property=" + list});
  ok = result.started && result.exitCode == 0;
  std::vector<std::string> values(properties.size());
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    for (std::size_t i = 0; i < properties.size(); ++i) {
      if (line.compare(0, equals, properties[i]) == 0) values[i] = line.substr(equals + 1);
    }
  }
  return values;
}

ServiceState SystemdController::Status() {
  bool ok = false;
  const auto values = Show({"LoadState", "ActiveState"}, ok);
  if (!ok || values[0] == "not-found" || values[0].empty()) return ServiceState::Unknown;
  const std::string& active = values[1];
  if (active == "active" || active == "reloading") return ServiceState::Running;
  if (active == "activating") return ServiceState::StartPending;
  if (active == "deactivating") return ServiceState::StopPending;
  return ServiceState::Stopped;
}

ControlOutcome SystemdController::Control(const char* verb) {
  const ProgramResult result =
      RunProgram(kSystemctl, {"--no-ask-password", "--no-block", verb, kServiceUnitName});
  if (!result.started) return ControlOutcome::Failed;
  if (result.exitCode == 0) return ControlOutcome::Sent;
  const std::string& errors = result.errors;
  if (Contains(errors, "Access denied") || Contains(errors, "authentication required") ||
      Contains(errors, "Authentication is required"))
    return ControlOutcome::AccessDenied;
  if (Contains(errors, "not found") || Contains(errors, "not loaded"))
    return ControlOutcome::NotInstalled;
  return ControlOutcome::Failed;
}

ControlOutcome SystemdController::Start() {
  return Control("start");
}

ControlOutcome SystemdController::Stop() {
  return Control("stop");
}

std::filesystem::path SystemdController::ProgramPath() {
  bool ok = false;
  const auto values = Show({"LoadState", "ExecStart"}, ok);
  if (!ok || values[0] == "not-found") return {};
  return ExecStartProgram(values[1]);
}

}  // namespace ovisto::svcmgr
