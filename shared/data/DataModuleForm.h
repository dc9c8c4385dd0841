#pragma once

#include <filesystem>
#include <string>

#include "platform/rtl/IniFile.h"
#include "shared/log/LogWriter.h"
#include "shared/version/Version.h"

namespace ovisto {

class TVistaPaths;

// What the data modules of both programs share: the fixed names, the folder tree below the
// common application-data folder (the data root), the ini file and the three version values.
// Each program's TOvistoData derives from it, opens its own log writer in LogFolder() and then
// runs its own FGetVersionInfo and FOpenBDOvisto. One instance per process, created first at
// start-up; the accessors may be used from any thread once it is built.
class TOvistoDataForm : public LogWriter {
 public:
  TOvistoDataForm(const TOvistoDataForm&) = delete;
  TOvistoDataForm& operator=(const TOvistoDataForm&) = delete;
  ~TOvistoDataForm() override;

  const std::string& ProductCode() const { return productCode_; }            // "OVST"
  const std::string& UpperProductWord() const { return upperProductWord_; }  // "OVISTO"
  const std::string& ProductWord() const { return productWord_; }            // "Ovisto"
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  const std::filesystem::path& DataRoot() const { return dataRoot_; }
  rtl::IniFile& Ini() { return ini_; }  // data root/OVST.ini; safe from any thread
  const std::string& SystemDatabaseFileName() const { return systemDatabaseFileName_; }
  const std::filesystem::path& DefaultSystemDatabaseFolder() const {
    return defaultSystemDatabaseFolder_;
  }
  const std::filesystem::path& CertificateFolder() const { return certificateFolder_; }
  const std::filesystem::path& LogFolder() const { return logFolder_; }
  const std::string& LogFileName() const { return logFileName_; }  // "OVST.log"

  // Set by the version reader at start-up, read-only afterwards.
  TVersion productVersion;
  TVersion systemDatabaseVersion;
  TVersion minimumErpDatabaseVersion;

 protected:
  // Resolves the folders through `paths` (the process-wide instance by default), creates the
  // product folder and the certificate folder and names the ini file. Raises nothing of its
  // own; a folder that cannot be created is left missing.
  explicit TOvistoDataForm(TVistaPaths* paths);

 private:
  struct Folders;
  explicit TOvistoDataForm(const Folders& folders);

  const std::string productCode_;
  const std::string upperProductWord_;
  const std::string productWord_;
  std::filesystem::path programFolder_;
  std::filesystem::path dataRoot_;
  rtl::IniFile ini_;
  std::string systemDatabaseFileName_;
  std::filesystem::path defaultSystemDatabaseFolder_;
  std::filesystem::path certificateFolder_;
  std::filesystem::path logFolder_;
  std::string logFileName_;
};

}  // namespace ovisto
