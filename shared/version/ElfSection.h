#pragma once

// Reads one named section of an ELF file (32 or 64 bit, in this machine's byte order).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovisto {

// The section's bytes; nothing when the file is missing, is no ELF file of this machine's
// byte order, is damaged, or has no such section. Throws std::system_error when an existing
// file cannot be opened.
std::optional<std::string> ReadElfSection(const std::filesystem::path& file,
                                          std::string_view sectionName);

}  // namespace ovisto
