#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ovisto {

// Writes the lines of a statement, each ended by CR LF, in WIN1252, to `folder`/`fileName`:
// first to a temporary file in that folder, then renamed over any earlier file, so a reader
// never sees half a file. Creates the folder when missing. `fileName` must be a bare file name.
// Throws std::runtime_error naming the file when it cannot be written.
void WriteSqlDump(const std::filesystem::path& folder, const std::string& fileName,
                  const std::vector<std::string>& lines);

}  // namespace ovisto
