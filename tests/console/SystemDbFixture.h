#pragma once

// What the tests of the console's maintenance windows share: the console's data module on a
// system database made by the service's own code (its user, profile and connection tables
// emptied), and a fresh copy of the ERP test database
// for the administrator's login (user admin, password kErpAdminPassword).

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestSystemDb.h"
#include "tests/support/erp/ErpFixture.h"

class QWidget;

namespace ovisto::console::testing {

inline const QString kErpAdminPassword = "Cl'ave-1";

// A data module of `folders` whose ini file names `databaseFolder` as the system database's.
std::unique_ptr<TOvistoData> DataModuleOn(TestFolders& folders, const std::string& databaseFolder);

// Types `text` into `widget` key by key, as the operator would.
void TypeKeys(QWidget* widget, const QString& text);
// Shows `window` and waits until it is the active window.
void ShowActive(QWidget& window);
// Saves a picture of `window` as <build tree>/tests/console/screenshots/<name>.png.
void SaveScreenshot(QWidget& window, const QString& name);

class SystemDbFixture : public ::testing::Test {
 protected:
  SystemDbFixture();

  // Runs statements on the system database and commits.
  void Execute(const std::string& script) { system_.Execute(script); }
  // Rows of `sql` on the system database, every column as text ("<null>" for NULL).
  std::vector<std::vector<std::string>> Rows(const std::string& sql);
  // The first column of every row of `sql`.
  std::vector<std::string> Column(const std::string& sql);

  TestFolders folders_;
  ovisto::testing::TempDbFolder dbFolder_;
  ovisto::testing::TestSystemDb system_{dbFolder_};
  ovisto::testing::ErpFixture erp_;
  std::unique_ptr<TOvistoData> data_;
};

}  // namespace ovisto::console::testing
