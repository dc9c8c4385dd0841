#include "platform/svcmgr/ServiceController.h"

#include <cstdlib>
#include <system_error>

#include "platform/svcmgr/ProcessController.h"
#include "platform/svcmgr/SystemdController.h"

namespace ovisto::svcmgr {

namespace {

std::string EnvironmentOr(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// systemd's own test whether it runs the machine (sd_booted).
bool BootedWithSystemd() {
  std::error_code ignored;
  return std::filesystem::is_directory("/run/systemd/system", ignored);
}

}  // namespace

ServiceControllerSettings ServiceControllerSettingsFromEnvironment(
    const std::filesystem::path& defaultProgram, const std::filesystem::path& defaultPidFile) {
  ServiceControllerSettings settings;
  settings.backend = EnvironmentOr("OVISTO_SERVICE_CONTROL", "");
  settings.program = EnvironmentOr("OVISTO_SVC_PROGRAM", defaultProgram.string());
  settings.pidFile = EnvironmentOr("OVISTO_SVC_PIDFILE", defaultPidFile.string());
  return settings;
}

std::unique_ptr<ServiceController> MakeServiceController(
    const ServiceControllerSettings& settings) {
  const bool systemd =
      settings.backend == "systemd" || (settings.backend != "process" && BootedWithSystemd());
  if (systemd) return std::make_unique<SystemdController>();
  return std::make_unique<ProcessController>(settings.program, settings.pidFile);
}

}  // namespace ovisto::svcmgr
