/*
 * Implements TAppVersionInfo: it takes the named ELF section from a program file, checks its
 * header line, parses the KEY=value lines into values_ and splits the two version values into four
 * numbers each. Enabling or renaming the file leads through ReadVersionInfoFromFile, which always
 * clears first, so a failed read leaves an empty state rather than stale values; disabling clears.
 * Each change made through SetEnabled or SetFileName ends in DoChanged, which notifies attached
 * elements and then the handler.
 */
#include "shared/version/VersionInfoReader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "shared/version/ElfSection.h"

namespace ovisto {
namespace {

constexpr std::string_view kSectionName = ".ovisto_verinfo";
constexpr std::string_view kHeaderLine = "OVISTO-VERINFO 1\n";

std::string TrimmedFileName(const std::string& text) {
  // Bytes are compared unsigned, so spaces and control characters are cut but UTF-8 bytes above
  // 0x7F are kept; a name made only of blanks becomes empty.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
  return first < last ? std::string(first, last) : std::string();
}

// "KEY=value" lines after the header line, up to the closing NUL byte.
std::optional<std::map<std::string, std::string, std::less<>>> ParseBlock(std::string_view block) {
  if (block.substr(0, kHeaderLine.size()) != kHeaderLine) return std::nullopt;
  block.remove_prefix(kHeaderLine.size());
  // Text after the first NUL is ignored; without a NUL the whole rest is parsed.
  block = block.substr(0, block.find('\0'));
  std::map<std::string, std::string, std::less<>> values;
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    const std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    const std::size_t equals = line.find('=');
    // Lines with no '=' or an empty key are skipped; the value runs to the line end and may hold
    // '=' itself ("A=b=c" gives A -> "b=c"), and emplace keeps the first of duplicate keys.
    if (equals == std::string_view::npos || equals == 0) continue;
    values.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  return values;
}

void SplitVersion(std::string_view text, std::uint32_t (&parts)[4]) {
  for (std::uint32_t& part : parts) {
    const std::string_view piece = text.substr(0, text.find('.'));
    part = 0;
    // A part from_chars cannot read stays 0 and only leading digits count ("4a" gives 4); missing
    // parts read as empty, so "3.1" gives 3, 1, 0, 0, and parts past the fourth are ignored.
    std::from_chars(piece.data(), piece.data() + piece.size(), part);
    text.remove_prefix(std::min(text.size(), piece.size() + 1));
  }
}

}  // namespace

void TAppVersionInfo::SetEnabled(bool enabled) {
  // An unchanged value neither rereads nor notifies.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    ReadVersionInfoFromFile();
  } else {
    ClearVersionInfoData();
  }
  DoChanged();
}

void TAppVersionInfo::SetFileName(const std::string& fileName) {
  fileName_ = TrimmedFileName(fileName);
  if (enabled_) ReadVersionInfoFromFile();
  // Notifies even when the trimmed name is the same as before.
  DoChanged();
}

void TAppVersionInfo::ReadVersionInfoFromFile() {
  ClearVersionInfoData();
  const std::string path = fileName_.empty() ? GetCurrentModuleFileName() : fileName_;
  if (path.empty()) return;
  const std::optional<std::string> block = ReadElfSection(path, kSectionName);
  if (!block) return;
  auto values = ParseBlock(*block);
  if (!values) return;
  values_ = std::move(*values);
  // QueryValue rather than QueryStringValue: hasVersionInfo_ is still false here, so
  // QueryStringValue would return empty text for every name.
  SplitVersion(QueryValue("FileVersion"), fileVersion_);
  SplitVersion(QueryValue("ProductVersion"), productVersion_);
  hasVersionInfo_ = true;
}

void TAppVersionInfo::ClearVersionInfoData() {
  hasVersionInfo_ = false;
  values_.clear();
  std::fill(std::begin(fileVersion_), std::end(fileVersion_), 0u);
  std::fill(std::begin(productVersion_), std::end(productVersion_), 0u);
}

std::string TAppVersionInfo::QueryStringValue(const std::string& name) const {
  if (!enabled_ || !hasVersionInfo_) return {};
  return QueryValue(name);
}

std::string TAppVersionInfo::QueryValue(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::string() : found->second;
}

std::string TAppVersionInfo::GetAboutBoxString() const {
  std::string text = GetProductName();
  const auto append = [&text](std::string_view separator, const std::string& value) {
    if (!value.empty()) text.append(separator).append(value);
  };
  append("\nVersion: ", GetFileVersion());
  append("\n\n", GetLegalCopyright());
  append(", ", GetLegalTrademarks());
  append("\n\n", GetCompanyName());
  append("\n\n", GetFileDescription());
  append("\n", GetComments());
  return text;
}

std::string TAppVersionInfo::GetCurrentModuleFileName() {
  std::error_code error;
  // The error_code overload does not throw; a failure gives an empty name, which
  // ReadVersionInfoFromFile treats as nothing to read.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

void TAppVersionInfo::CMVersionInfoUiAttach(TVersionInfoUi* element) {
  if (element == nullptr) return;
  if (std::find(attached_.begin(), attached_.end(), element) == attached_.end()) {
    attached_.push_back(element);
  }
}

void TAppVersionInfo::CMVersionInfoUiDetach(TVersionInfoUi* element) {
  std::erase(attached_, element);
}

void TAppVersionInfo::Dispatch(const TCMVersionInfoUi& message) {
  switch (message.Msg) {
    case CM_VERSIONINFOUI_ATTACH: CMVersionInfoUiAttach(message.Sender); break;
    case CM_VERSIONINFOUI_DETACH: CMVersionInfoUiDetach(message.Sender); break;
    default: break;
  }
}

void TAppVersionInfo::DoChanged() {
  // Iterates over a copy, so an element may attach or detach during its notification without
  // disturbing the loop; an element attached meanwhile hears only later changes.
  for (TVersionInfoUi* element : std::vector<TVersionInfoUi*>(attached_)) {
    element->VersionInfoChanged(*this);
  }
  if (onChange_) onChange_(*this);
}

}  // namespace ovisto
