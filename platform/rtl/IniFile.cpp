#include "platform/rtl/IniFile.h"

#include "platform/rtl/FileIo.h"
#include "platform/rtl/IniDocument.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto::rtl {
namespace {

bool HasLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; a view built from the bare literal would end
  // at that NUL and hold only CR and LF.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void CheckSection(std::string_view section) {
  // A ']' would end the header early when the text is read back; an empty section name passes.
  if (HasLineBreakOrNul(section) || section.find(']') != std::string_view::npos) {
    throw IniNameError("Invalid ini section name '" + std::string(section) +
                       "': it may not contain ']' or a line break");
  }
}

void CheckKey(std::string_view key) {
  const std::string_view trimmed = TrimBlanks(key);
  // A blank-only key or one with '=' would not read back as the same entry, and a leading '[' or
  // ';' would read as a header or comment.
  if (trimmed.empty() || HasLineBreakOrNul(key) || key.find('=') != std::string_view::npos ||
      trimmed.starts_with('[') || trimmed.starts_with(';')) {
    throw IniNameError("Invalid ini key name '" + std::string(key) +
                       "': it must not be empty, contain '=' or a line break, or begin "
                       "with '[' or ';'");
  }
}

void CheckValue(std::string_view key, std::string_view value) {
  if (HasLineBreakOrNul(value)) {
    throw IniNameError("Invalid ini value for key '" + std::string(key) +
                       "': it may not contain a line break");
  }
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  lockPath_ = path_;
  lockPath_ += ".lock";
}

IniDocument IniFile::Load() const {
  return IniDocument::Parse(ReadFileOrEmpty(path_));
}

void IniFile::Modify(const std::function<bool(IniDocument&)>& change) {
  // The lock is taken before Load so no other writer can replace the file between this read and
  // the write below; an edit that reports no change leaves the file untouched.
  const ExclusiveFileLock lock(lockPath_);
  IniDocument document = Load();
  if (change(document)) ReplaceFileContent(path_, document.ToText());
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  return Load().Value(section, key).value_or(std::string(fallback));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
  const auto text = Load().Value(section, key);
  return text ? StrToIntDef(*text, fallback) : fallback;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // The fallback goes in as 1 or 0, so a missing or non-integer value returns it unchanged; "5" or
  // "-1" read as true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::SectionExists(std::string_view section) const {
  return Load().HasSection(section);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Load().Value(section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  return Load().Keys(section);
}

std::vector<std::string> IniFile::ReadSections() const {
  return Load().Sections();
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // All checks run before Modify, so a bad name or value throws without taking the lock or
  // touching the file.
  CheckSection(section);
  CheckKey(key);
  CheckValue(key, value);
  Modify([&](IniDocument& document) { return document.SetValue(section, key, value); });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  CheckSection(section);
  CheckKey(key);
  Modify([&](IniDocument& document) { return document.DeleteKey(section, key); });
}

void IniFile::EraseSection(std::string_view section) {
  CheckSection(section);
  Modify([&](IniDocument& document) { return document.EraseSection(section); });
}

}  // namespace ovisto::rtl
