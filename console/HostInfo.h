#pragma once

// What the updater tells the update service about this computer in its usage records: the
// network host name and a description of the operating system. Any thread; never throws.

#include <string>

namespace ovisto::console {

// The computer's host name, read into an 80-byte buffer; empty when it cannot be read.
std::string LocalHostName();

// "<distribution> (<kernel name> <release>), <64-bit|32-bit|machine>", for instance
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-13-amd64), 64-bit"; the distribution is the
// PRETTY_NAME of `osRelease` (left out when that file has none). False, text unchanged, when
// the system's name cannot be read.
bool GetSystemVersion(std::string& text, const std::string& osRelease = "/etc/os-release");

// GetSystemVersion, or "Unknown OS".
std::string SystemDescription();

}  // namespace ovisto::console
