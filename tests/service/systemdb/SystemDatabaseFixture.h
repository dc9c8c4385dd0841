#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/IniFile.h"
#include "service/systemdb/SystemDatabase.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempDbFolder.h"

namespace ovisto::testing {

// A data root in a folder the server may write, with its ini file and a log that keeps every
// record; makes SystemDatabase objects on them as the data module would.
class SystemDatabaseFixture : public ::testing::Test {
 protected:
  SystemDatabaseFixture();

  // Options for the data root: default folder <root>/data, local server, test login.
  SystemDatabaseOptions Options();
  std::unique_ptr<SystemDatabase> Make(SystemDatabaseOptions options);
  std::unique_ptr<SystemDatabase> Make() { return Make(Options()); }

  // Rows of `sql` on the database file `file`, every column as text ("<null>" for NULL).
  std::vector<std::vector<std::string>> Query(const std::filesystem::path& file,
                                              const std::string& sql);
  // Runs statements on the database file `file` and commits.
  void Execute(const std::filesystem::path& file, const std::string& script);

  std::filesystem::path DefaultFile() const { return defaultFolder_ / "OVISTO.SISTEMA.FDB"; }
  // Texts of the records written so far, at any level; then forgets them.
  std::vector<LogRecord> TakeRecords() { return log_.Take(); }
  bool Logged(const std::string& textStart) const { return log_.Logged(textStart); }

  TempDbFolder folder_;
  std::filesystem::path dataRoot_;
  std::filesystem::path defaultFolder_;
  rtl::IniFile ini_;
  RecordingLog log_;
};

// A 127.0.0.1 port nothing listens on.
int ClosedLoopbackPort();

}  // namespace ovisto::testing
