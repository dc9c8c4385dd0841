/*
 * Builds the console's data module on a system database that an ini file names, empties that
 * database's user, profile and connection tables for each test, and gives the window tests key
 * typing, window activation, screenshots and row queries. The module comes up in the constructor
 * before the tables are emptied, and data_ is built last, after the folders and databases it uses.
 */
#include "tests/console/SystemDbFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "tests/support/TestDatabase.h"

namespace ovisto::console::testing {

std::unique_ptr<TOvistoData> DataModuleOn(TestFolders& folders, const std::string& databaseFolder) {
  std::filesystem::create_directories(folders.Root());
  // The ini file is written before the module is made, so RutaBDSistema under [Sistema] names the
  // folder the module opens.
  std::ofstream(folders.Root() / "OVST.ini")
      << "[Sistema]\nRutaBDSistema=" << databaseFolder << "\n";
  TOvistoData::Options options;
  options.paths = &folders.Paths();
  // A FakeService stands in for the service controller, so the tests never touch a real service.
  options.serviceController = std::make_unique<FakeService>();
  options.admin = ovisto::testing::LocalServerSettings();
  auto data = std::make_unique<TOvistoData>(std::move(options));
  // ADD_FAILURE rather than an assertion, since the function must still return the module.
  if (!data->BDOvistoSIS().IsConnected()) ADD_FAILURE() << "the system database did not open";
  return data;
}

void TypeKeys(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // Key code 0 with the character as the event's text: the widget takes the character from the
    // text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  // Waits for activation so key events sent later reach this window.
  ProcessEventsUntil([&] { return window.isActiveWindow(); });
}

void SaveScreenshot(QWidget& window, const QString& name) {
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  EXPECT_TRUE(window.grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// The members are declared before data_, so they exist when this initialiser uses them.
SystemDbFixture::SystemDbFixture() : data_(DataModuleOn(folders_, dbFolder_.File("data"))) {
  // The tables start empty: each test adds the rows it shows.
  Execute(
      "DELETE FROM PERF_CONEX;\nDELETE FROM USUARIO;\nDELETE FROM PERFIL;\nDELETE FROM CONEXION;\n"
      "COMMIT;\n");
}

std::vector<std::vector<std::string>> SystemDbFixture::Rows(const std::string& sql) {
  return ovisto::testing::QueryRows(data_->SystemDatabaseName(), sql);
}

std::vector<std::string> SystemDbFixture::Column(const std::string& sql) {
  std::vector<std::string> values;
  // at(0) throws on a row with no columns, rather than reading past the row.
  for (const auto& row : Rows(sql)) values.push_back(row.at(0));
  return values;
}

}  // namespace ovisto::console::testing
