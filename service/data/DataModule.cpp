#include "service/data/DataModule.h"

#include <system_error>

#include "shared/SpecialFolders.h"

namespace ovisto {

namespace {

constexpr const char* kProductCode = "OVST";
constexpr const char* kUpperProductWord = "OVISTO";
constexpr const char* kProductWord = "Ovisto";

std::filesystem::path RunningProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path() / "";  // with its trailing '/'
}

}  // namespace

struct TOvistoData::Folders {
  std::filesystem::path programFolder;
  std::filesystem::path dataRoot;
  std::filesystem::path certificateFolder;
  std::filesystem::path logFolder;
};

TOvistoData::TOvistoData(StartupSteps steps, TVistaPaths* paths)
    : TOvistoData(
          [paths] {
            TVistaPaths& vista = paths != nullptr ? *paths : TVistaPaths::GetInstance();
            const std::string subPath = std::string("/Corvane/") + kProductWord;
            vista.SetSubPath(subPath);
            Folders folders;
            folders.programFolder = RunningProgramFolder();
            folders.dataRoot = vista.GetCommonAppDataPath() + subPath;
            folders.certificateFolder = folders.dataRoot / "CertFiles";
            folders.logFolder = folders.dataRoot / "Log";
            std::error_code ignored;
            std::filesystem::create_directories(folders.certificateFolder, ignored);
            return folders;
          }(),
          std::move(steps)) {}

TOvistoData::TOvistoData(const Folders& folders, StartupSteps steps)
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
      log_(folders.logFolder, std::string(kProductCode) + ".log", kUpperProductWord) {
  if (steps.getVersionInfo) steps.getVersionInfo(*this);
  if (steps.openSystemDatabase) steps.openSystemDatabase(*this);
}

TOvistoData::~TOvistoData() = default;

void TOvistoData::WriteLog(LogLevel level, std::string_view user, std::string_view origin,
                           std::string_view text) noexcept {
  log_.WriteLog(level, user, origin, text);
}

}  // namespace ovisto
