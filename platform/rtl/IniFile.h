#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::rtl {

class IniDocument;

// A name or value that the ini text cannot hold; the message names it.
class IniNameError : public std::invalid_argument {
 public:
  explicit IniNameError(const std::string& message) : std::invalid_argument(message) {}
};

// An ini file of "[section]" headers and "key=value" lines, UTF-8 text, shared by several
// programs. Section and key names compare without regard to case (the case of the first
// writer stays in the file). Nothing is cached: every read reads the file again, and every
// write reads, changes and replaces the file while holding an exclusive lock on
// "<file>.lock", so concurrent writers in any process lose nothing; readers see the file
// before or after a write, never half of it. Lines a write does not concern (comments,
// unknown lines) stay as they are. Safe to use from several threads.
// I/O failures raise FileError; names or values that would break the text raise
// IniNameError when written.
class IniFile {
 public:
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // Decimal or hexadecimal ("$1F", "0x1F") text; a missing key or another text gives
  // `fallback`.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;
  // The value read as an integer: 0 is false, any other integer true; a missing key or a
  // text that is no integer gives `fallback`.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Keys of the section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

 private:
  IniDocument Load() const;
  // Runs `change` on the current content under the lock; rewrites the file when it
  // reports a change.
  void Modify(const std::function<bool(IniDocument&)>& change);

  std::filesystem::path path_;
  std::filesystem::path lockPath_;
};

}  // namespace ovisto::rtl
