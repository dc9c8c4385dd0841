#include "platform/svcmgr/SystemdUnit.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace ovisto::svcmgr {

namespace {

// Quotes one ExecStart word the way systemd reads it: double quotes with '\' and '"'
// escaped, '%' doubled (specifier) and '$' doubled (variable expansion).
std::string QuoteExecWord(const std::string& word) {
  std::string quoted = "\"";
  for (const char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw std::invalid_argument("program path holds a control character: " + word);
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%' || c == '$') quoted += c;
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::filesystem::path SystemdUnitFolder() {
  const char* folder = std::getenv("OVISTO_SYSTEMD_UNIT_DIR");
  return (folder != nullptr && *folder != '\0') ? std::filesystem::path(folder)
                                                : std::filesystem::path("/etc/systemd/system");
}

std::string SystemdUnitText(const std::filesystem::path& binaryPath) {
  return "[Unit]\n"
         "Description=Ovisto\n"
         "Wants=network-online.target\n"
         "After=network-online.target firebird3.0.service\n"
         "\n"
         "[Service]\n"
         "Type=notify\n"
         "ExecStart=" +
         QuoteExecWord(std::filesystem::absolute(binaryPath).string()) +
         "\n"
         "Group=" +
         std::string(kServiceGroupName) +
         "\n"
         "UMask=0002\n"
         "Restart=on-failure\n"
         "RestartSec=2\n"
         // The service caps its connections below this limit (OVISTO_MAX_CONNECTIONS).
         "LimitNOFILE=65536\n"
         "Nice=" +
         std::to_string(kServiceNice) +
         "\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

std::filesystem::path WriteSystemdUnit(const std::filesystem::path& binaryPath) {
  const std::string text = SystemdUnitText(binaryPath);
  const std::filesystem::path target = SystemdUnitFolder() / kServiceUnitName;
  std::filesystem::path temp = target;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw std::system_error(std::make_error_code(std::errc::io_error),
                              "cannot write unit file " + temp.string());
    }
  }
  std::filesystem::permissions(temp, std::filesystem::perms(0644));
  std::filesystem::rename(temp, target);
  return target;
}

bool RemoveSystemdUnit() {
  return std::filesystem::remove(SystemdUnitFolder() / kServiceUnitName);
}

}  // namespace ovisto::svcmgr
