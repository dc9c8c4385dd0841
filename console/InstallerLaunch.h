#pragma once

// The hand-over to a downloaded installer. Window thread (it starts a QProcess).

#include <filesystem>
#include <string>

namespace ovisto::console {

// Makes `installer` executable by its owner and starts it as a program of its own, detached,
// with no arguments and its folder as working folder: never through a shell. False, with the
// reason in `failure`, when the file is missing or cannot be made executable or started.
bool StartInstaller(const std::filesystem::path& installer, std::string& failure);

}  // namespace ovisto::console
