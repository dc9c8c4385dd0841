/*
 * Builds the host name and the operating-system description from gethostname, uname and the
 * PRETTY_NAME line of an os-release file. GetSystemVersion joins the distribution, the kernel name
 * and release, and a word size derived from the machine name. SystemDescription falls back to a
 * fixed text when uname fails.
 */
#include "console/HostInfo.h"

#include <array>
#include <fstream>
#include <string_view>

#include <sys/utsname.h>
#include <unistd.h>

namespace ovisto::console {
namespace {

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" -> Debian GNU/Linux 12 (bookworm)
std::string PrettyName(const std::string& osRelease) {
  constexpr std::string_view kKey = "PRETTY_NAME=";
  std::ifstream file(osRelease);
  std::string line;
  while (std::getline(file, line)) {
    // Only lines that start with the key count, and the first one found is used, so a later
    // duplicate is ignored.
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    // Strips one pair of matching quotes, single or double: 'x' becomes x, while a lone or
    // mismatched quote is kept as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

std::string WordSize(const std::string& machine) {
  if (machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" || machine == "s390x" ||
      machine == "riscv64") {
    return "64-bit";
  }
  // 'i', any one character and "86" (i386 to i686) give 32-bit; any other name, such as armv7l, is
  // returned unchanged.
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "32-bit";
  return machine;
}

}  // namespace

std::string LocalHostName() {
  std::array<char, 80> buffer{};
  // Passing one byte less than the buffer keeps its last zero, so the text stays terminated even
  // when a long name is cut to 79 bytes.
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return {};
  return buffer.data();
}

bool GetSystemVersion(std::string& text, const std::string& osRelease) {
  utsname names{};
  if (uname(&names) != 0) return false;
  const std::string distribution = PrettyName(osRelease);
  // A missing or key-less os-release file only drops the leading distribution; the kernel part is
  // still written.
  std::string description = distribution.empty() ? "" : distribution + " ";
  description.append("(").append(names.sysname).append(" ").append(names.release).append(")");
  const std::string size = WordSize(names.machine);
  if (!size.empty()) description += ", " + size;
  text = description;
  return true;
}

std::string SystemDescription() {
  std::string text;
  return GetSystemVersion(text) ? text : "Unknown OS";
}

}  // namespace ovisto::console
