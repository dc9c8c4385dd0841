#pragma once

#include <filesystem>
#include <string>

namespace ovisto::svcmgr {

// The unit of the service: ovisto.service, Type=notify, started at boot.
inline constexpr const char* kServiceUnitName = "ovisto.service";
// The group the service runs with. The console's users belong to it too, so that both
// programs may append to the log (see shared/log/SharedLogFile.h).
inline constexpr const char* kServiceGroupName = "ovisto";

// The scheduling priority the unit gives the service (systemd's Nice=). Above the default, so
// that handshakes, logins and OnLine keep their turn on the CPUs while a database server on the
// same machine runs long statements at the default priority; the service's own CPU work is small.
inline constexpr int kServiceNice = -5;

// Folder of the unit file: OVISTO_SYSTEMD_UNIT_DIR when set, else /etc/systemd/system.
std::filesystem::path SystemdUnitFolder();

// The unit file's text for a service whose program is `binaryPath`.
// Throws std::invalid_argument when the path holds a control character.
std::string SystemdUnitText(const std::filesystem::path& binaryPath);

// Writes the unit file (temp file and rename) and returns its path. Throws
// std::system_error / std::filesystem::filesystem_error naming the file on failure.
std::filesystem::path WriteSystemdUnit(const std::filesystem::path& binaryPath);

// Removes the unit file; true when it existed. Throws on a failed removal.
bool RemoveSystemdUnit();

}  // namespace ovisto::svcmgr
