#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "service/data/DataModule.h"
#include "shared/SpecialFolders.h"
#include "shared/log/LogRecord.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class OvistoDataTest : public ::testing::Test {
 protected:
  testing::TempFolder temp_;
  TVistaPaths paths_{[this](const std::string& name) -> std::optional<std::string> {
    if (name == "OVISTO_COMMON_DATA_DIR") return (temp_.Path() / "common").string();
    if (name == "OVISTO_USER_DATA_DIR") return (temp_.Path() / "user").string();
    return std::nullopt;
  }};
};

TEST_F(OvistoDataTest, FoldersAndNamesLieBelowTheDataRoot) {
  TOvistoData data({}, &paths_);
  const auto root = temp_.Path() / "common" / "Corvane" / "Ovisto";
  EXPECT_EQ(data.DataRoot(), root);
  EXPECT_EQ(data.Ini().Path(), root / "OVST.ini");
  EXPECT_EQ(data.SystemDatabaseFileName(), "OVISTO.SISTEMA.FDB");
  EXPECT_EQ(data.DefaultSystemDatabaseFolder(), root / "data");
  EXPECT_EQ(data.CertificateFolder(), root / "CertFiles");
  EXPECT_EQ(data.LogFilePath(), root / "Log" / "OVST.log");
  EXPECT_TRUE(std::filesystem::is_directory(data.CertificateFolder()));
  EXPECT_TRUE(std::filesystem::is_directory(data.LogFolder()));
  EXPECT_EQ(data.ProgramFolder().string().back(), '/');
  EXPECT_TRUE(std::filesystem::exists(data.ProgramFolder() / "ovisto_data_module_tests"));
}

TEST_F(OvistoDataTest, StartupStepsRunInOrderAndMayLog) {
  std::vector<std::string> calls;
  TOvistoData::StartupSteps steps;
  steps.getVersionInfo = [&](TOvistoData& data) {
    calls.push_back("versions");
    data.productVersion = TVersion(3, 0, 0, 4);
    data.WriteLog(LogLevel::Information, "Sistema", "Sistema",
                  "La versión de la bbdd de sistema Ovisto es: 1.0.1.0");
  };
  steps.openSystemDatabase = [&](TOvistoData&) {
    calls.push_back("database");
    return false;
  };
  TOvistoData data(steps, &paths_);
  EXPECT_EQ(calls, (std::vector<std::string>{"versions", "database"}));
  EXPECT_EQ(data.productVersion.ToString(), "3.0.0.4");
  EXPECT_EQ(std::filesystem::file_size(data.LogFilePath()), kLogRecordSize);
}

TEST_F(OvistoDataTest, WriteLogBDNamesTheConnectionInTheOrigin) {
  TOvistoData data({}, &paths_);
  data.WriteLogBD(LogLevel::Information, "ANA", 3, "Tienda", "Base de datos seleccionada");
  data.UseServiceDateSeparator();
  data.WriteLog(LogLevel::Debug, "-", "-", "sin depuración");
  data.SetDebugGate([] { return true; });
  data.WriteLog(LogLevel::Debug, "-", "-", "con depuración");
  const std::string content = ReadAll(data.LogFilePath());
  ASSERT_EQ(content.size(), 2 * kLogRecordSize);
  EXPECT_EQ(content.substr(2, 1), "/");
  EXPECT_NE(content.find(", 2, ANA, 3-Tienda, Base de datos seleccionada"), std::string::npos);
  EXPECT_EQ(content.substr(kLogRecordSize + 2, 1), "-");
  EXPECT_NE(content.find(", 5, -, -, con depuraci\xF3n"), std::string::npos);
}

}  // namespace
}  // namespace ovisto
