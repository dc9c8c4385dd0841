/*
 * Sets up TOvistoDataForm's fixed names and folders. The public constructor works out the folders
 * in a lambda before delegating. It sets the sub-path "/Corvane/Ovisto" on the given TVistaPaths,
 * or on the process-wide one, and derives the data root under common app data. It also creates the
 * certificate folder; the private constructor then copies every value from that Folders.
 */
#include "shared/data/DataModuleForm.h"

#include <system_error>

#include "shared/SpecialFolders.h"

namespace ovisto {

namespace {

constexpr const char* kProductCode = "OVST";
constexpr const char* kUpperProductWord = "OVISTO";
constexpr const char* kProductWord = "Ovisto";

std::filesystem::path RunningProgramFolder() {
  std::error_code error;
  // Reads the /proc/self/exe link; if that fails, the program folder stays empty.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Appending an empty part leaves a trailing separator, as in "/opt/ovisto/bin/".
  return program.parent_path() / "";  // with its trailing '/'
}

}  // namespace

struct TOvistoDataForm::Folders {
  std::filesystem::path programFolder;
  std::filesystem::path dataRoot;
  std::filesystem::path certificateFolder;
  std::filesystem::path logFolder;
};

TOvistoDataForm::TOvistoDataForm(TVistaPaths* paths)
    : TOvistoDataForm([paths] {
        // A null pointer selects the process-wide instance, whose sub-path is then changed for all
        // of its users.
        TVistaPaths& vista = paths != nullptr ? *paths : TVistaPaths::GetInstance();
        const std::string subPath = std::string("/Corvane/") + kProductWord;
        vista.SetSubPath(subPath);
        Folders folders;
        folders.programFolder = RunningProgramFolder();
        folders.dataRoot = vista.GetCommonAppDataPath() + subPath;
        folders.certificateFolder = folders.dataRoot / "CertFiles";
        folders.logFolder = folders.dataRoot / "Log";
        std::error_code ignored;
        // Also creates the data root on the way. Errors are ignored, so the folders may still be
        // missing. The Log folder is not created here.
        std::filesystem::create_directories(folders.certificateFolder, ignored);
        return folders;
      }()) {}

TOvistoDataForm::TOvistoDataForm(const Folders& folders)
    : productCode_(kProductCode),
      upperProductWord_(kUpperProductWord),
      productWord_(kProductWord),
      programFolder_(folders.programFolder),
      dataRoot_(folders.dataRoot),
      ini_(folders.dataRoot / (std::string(kProductCode) + ".ini")),
      systemDatabaseFileName_(std::string(kUpperProductWord) + ".SISTEMA.FDB"),
      defaultSystemDatabaseFolder_(folders.dataRoot / "data"),
      certificateFolder_(folders.certificateFolder),
      logFolder_(folders.logFolder),
      logFileName_(std::string(kProductCode) + ".log") {}

TOvistoDataForm::~TOvistoDataForm() = default;

}  // namespace ovisto
