#pragma once

// Reader of the version-info block that the build embeds in each program file (see
// cmake/OvistoVersionInfo.cmake): "ProductVersion", "FileVersion", "BDSistemaVersion",
// "BDMinVersion" and the other values, read from any program file without running it.
//
// Changes (enabling, naming a file, clearing) belong to the thread that owns the reader; once
// it is set up, any number of threads may query it at the same time.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto {

class TAppVersionInfo;

// A user-interface element that shows values of a reader and wants to hear of its changes.
class TVersionInfoUi {
 public:
  virtual ~TVersionInfoUi() = default;
  virtual void VersionInfoChanged(TAppVersionInfo& sender) = 0;
};

// Message numbers an element sends to the reader (the reader tells elements of a change through
// TVersionInfoUi::VersionInfoChanged).
inline constexpr std::uint32_t CM_VERSIONINFOUI_ATTACH = 0xF001;  // element to reader
inline constexpr std::uint32_t CM_VERSIONINFOUI_DETACH = 0xF002;  // element to reader

// A message an element sends to the reader: its number, then the sending element.
struct TCMVersionInfoUi {
  std::uint32_t Msg = 0;
  TVersionInfoUi* Sender = nullptr;
};

class TAppVersionInfo {
 public:
  using ChangeHandler = std::function<void(TAppVersionInfo& sender)>;

  TAppVersionInfo() = default;
  TAppVersionInfo(const TAppVersionInfo&) = delete;
  TAppVersionInfo& operator=(const TAppVersionInfo&) = delete;

  // True reads the file's block (nothing happens when the value does not change), false clears
  // the values; then DoChanged. Throws std::system_error when the file exists but cannot be read.
  void SetEnabled(bool enabled);
  bool GetEnabled() const { return enabled_; }

  // The file to read, stored without surrounding blanks and control characters; empty means
  // the running program. Reads it again when enabled, then DoChanged in every case.
  void SetFileName(const std::string& fileName);
  const std::string& GetFileName() const { return fileName_; }

  // Reads the block of FileName (or of the running program). A missing file, a file that is
  // no program, or a program without a block leaves HasVersionInfo false without an error.
  void ReadVersionInfoFromFile();
  void ClearVersionInfoData();
  bool HasVersionInfo() const { return hasVersionInfo_; }

  // The named value; empty when disabled, without a block, or when the value is missing.
  std::string QueryStringValue(const std::string& name) const;

  std::string GetComments() const { return QueryStringValue("Comments"); }
  std::string GetCompanyName() const { return QueryStringValue("CompanyName"); }
  std::string GetFileDescription() const { return QueryStringValue("FileDescription"); }
  std::string GetFileVersion() const { return QueryStringValue("FileVersion"); }
  std::string GetInternalName() const { return QueryStringValue("InternalName"); }
  std::string GetLegalCopyright() const { return QueryStringValue("LegalCopyright"); }
  std::string GetLegalTrademarks() const { return QueryStringValue("LegalTrademarks"); }
  std::string GetOriginalFileName() const { return QueryStringValue("OriginalFileName"); }
  std::string GetProductName() const { return QueryStringValue("ProductName"); }
  std::string GetProductVersion() const { return QueryStringValue("ProductVersion"); }

  // The four numbers of "FileVersion" and "ProductVersion" ("3.0.0.4"); 0 for a missing or
  // non-numeric part and while nothing is read.
  std::uint32_t GetFileVersionMajor() const { return fileVersion_[0]; }
  std::uint32_t GetFileVersionMinor() const { return fileVersion_[1]; }
  std::uint32_t GetFileVersionRelease() const { return fileVersion_[2]; }
  std::uint32_t GetFileVersionBuild() const { return fileVersion_[3]; }
  std::uint32_t GetProductVersionMajor() const { return productVersion_[0]; }
  std::uint32_t GetProductVersionMinor() const { return productVersion_[1]; }
  std::uint32_t GetProductVersionRelease() const { return productVersion_[2]; }
  std::uint32_t GetProductVersionBuild() const { return productVersion_[3]; }

  // Product name, then "\nVersion: " and the file version, "\n\n" and the copyright, ", " and
  // the trademarks, "\n\n" and the company, "\n\n" and the description, "\n" and the comments;
  // each part only when its value is not empty.
  std::string GetAboutBoxString() const;

  // The running program's file (/proc/self/exe resolved).
  static std::string GetCurrentModuleFileName();

  // Attached elements hear of every change, in the order they attached; each attaches once.
  // An element must detach itself before it is destroyed.
  void CMVersionInfoUiAttach(TVersionInfoUi* element);
  void CMVersionInfoUiDetach(TVersionInfoUi* element);
  // CM_VERSIONINFOUI_ATTACH attaches the sender, CM_VERSIONINFOUI_DETACH detaches it; other
  // messages are not the reader's and are ignored.
  void Dispatch(const TCMVersionInfoUi& message);
  void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

  // Tells the attached elements, then the change handler.
  void DoChanged();

 private:
  std::string QueryValue(std::string_view name) const;

  bool enabled_ = false;
  bool hasVersionInfo_ = false;
  std::string fileName_;
  std::map<std::string, std::string, std::less<>> values_;
  std::uint32_t fileVersion_[4] = {};
  std::uint32_t productVersion_[4] = {};
  std::vector<TVersionInfoUi*> attached_;
  ChangeHandler onChange_;
};

}  // namespace ovisto
