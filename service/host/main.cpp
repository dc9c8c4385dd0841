// OvistoSVC: the service program. Runs in the foreground (under systemd, Type=notify, or by
// hand) until SIGTERM or SIGINT; SIGUSR1 pauses and SIGUSR2 continues it.
//
//   OvistoSVC [--pidfile PATH]   run
//   OvistoSVC INSTALL            write the systemd unit ovisto.service
//   OvistoSVC UNINSTALL          remove it
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/UnicodeCase.h"
#include "platform/svcmgr/ControlSignals.h"
#include "platform/svcmgr/PidFile.h"
#include "platform/svcmgr/SystemdUnit.h"
#include "service/host/HttpsService.h"
#include "service/host/ServiceProgram.h"

namespace {

struct Arguments {
  bool install = false;
  bool uninstall = false;
  std::optional<std::string> pidFile;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!word.empty() && (word[0] == '/' || word[0] == '-') && !word.starts_with("--"))
      word.remove_prefix(1);
    if (ovisto::rtl::EqualsIgnoringUnicodeCase(word, "INSTALL")) {
      arguments.install = true;
    } else if (ovisto::rtl::EqualsIgnoringUnicodeCase(word, "UNINSTALL")) {
      arguments.uninstall = true;
    } else if (ovisto::rtl::EqualsIgnoringUnicodeCase(word, "SILENT")) {
    } else if (word == "--pidfile" && i + 1 < argc) {
      arguments.pidFile = argv[++i];
    } else {
      std::cerr << "OvistoSVC: unknown argument " << argv[i] << "\n"
                << "usage: OvistoSVC [--pidfile PATH] | INSTALL | UNINSTALL\n";
      return std::nullopt;
    }
  }
  return arguments;
}

int InstallOrUninstall(const Arguments& arguments) {
  try {
    if (arguments.install) {
      const auto unit =
          ovisto::svcmgr::WriteSystemdUnit(std::filesystem::read_symlink("/proc/self/exe"));
      std::cout << "OvistoSVC: wrote " << unit.string() << "\n";
    } else if (ovisto::svcmgr::RemoveSystemdUnit()) {
      std::cout << "OvistoSVC: removed "
                << (ovisto::svcmgr::SystemdUnitFolder() / ovisto::svcmgr::kServiceUnitName).string()
                << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "OvistoSVC: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists, so only the signal watcher ever receives the control signals.
  ovisto::svcmgr::BlockControlSignals();
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return 2;
  if (arguments->install || arguments->uninstall) return InstallOrUninstall(*arguments);

  std::optional<ovisto::svcmgr::PidFile> pidFile;
  try {
    if (arguments->pidFile) pidFile.emplace(*arguments->pidFile);
  } catch (const std::exception& e) {
    std::cerr << "OvistoSVC: " << e.what() << "\n";
    return 1;
  }

  std::optional<ovisto::OvistoService> service;
  try {
    service.emplace();  // a setting that cannot be read ends the program here
  } catch (const std::exception& e) {
    std::cerr << "OvistoSVC: " << e.what() << "\n";
    return 1;
  }
  try {
    service->Run(pidFile ? &*pidFile : nullptr);
  } catch (const ovisto::StartupError& e) {
    std::cerr << "OvistoSVC: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    service->Data().WriteLog(ovisto::LogLevel::Error, ovisto::kLogSystem, ovisto::kLogSystem,
                             std::string("Error iniciando el servicio: ") + e.what());
    std::cerr << "OvistoSVC: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
