// The update search of the console: its log records and the hand-over to the installer.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "console/ReleaseNotesDialog.h"
#include "console/UpdateCheck.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/console/UpdateServiceDouble.h"
#include "tests/support/LogReader.h"

namespace ovisto::console {
namespace {

namespace fs = std::filesystem;

// The last `count` log records as "<level>|<user>|<origin>|<text>".
std::vector<std::string> LastRecords(TOvistoData& data, std::size_t count) {
  // ReadLogRecords yields every record of the log file; only the tail is kept.
  const std::vector<std::string> records = ovisto::testing::ReadLogRecords(data.LogFilePath());
  // The start is clamped with min, so asking for more records than the log holds returns all of
  // them instead of an iterator before begin(): count 2 on a one-record log yields that single
  // record.
  return {records.end() - static_cast<std::ptrdiff_t>(std::min(count, records.size())),
          records.end()};
}

// The pair of records a search leaves when it starts no installer; the first test expects exactly
// these after a silent search with nothing offered and after a refused offer alike.
const std::vector<std::string> kSearchWithoutInstaller = {
    "2|Sistema|-|Buscando actualizaciones...",
    "2|Sistema|-|Búsqueda de actualizaciones finalizada."};

class UpdateSearchTest : public ::testing::Test {
 protected:
  UpdateSearchTest() {
    service_.WriteToluIni(folders_.Temp());
    service_.Answer("GetDatosAPP", "codigo=7,nombre=Ovisto");
    const std::string offer = testing::CommaTextOf({
        {"fecha", "13/12/2026 10:20:30"},
        {"urlInstalacion", service_.Files().Url() + "/setup.exe"},
        {"major", "9"},
        {"minor", "0"},
        {"release", "0"},
        {"build", "0"},
    });
    service_.Answer("GetActualizaciones", offer);
    service_.Answer("GetActualizaciones2", offer);
    service_.Files().Serve("/setup.exe", 200, "instalador");
    data_ = testing::MakeDataModule(folders_);
  }

  TUpdateSearch MakeSearch() {
    UpdateHandOver handOver;
    // Records every installer path and reports startWorks_; the failure text is filled on each
    // call, and the second test expects it in the error record once startWorks_ is false.
    handOver.start = [this](const fs::path& installer, std::string& failure) {
      started_.push_back(installer);
      failure = "no se pudo iniciar";
      return startWorks_;
    };
    // Counts how often the search asked the program to end.
    handOver.quit = [this] { ++quits_; };
    return TUpdateSearch(*data_, {folders_.Temp(), service_.CaFile().string()}, handOver);
  }

  // Closes the updater or the question at once.
  void AnswerEveryWindowWith(int answer) {
    // Every 10 ms the active modal window is inspected, so whichever dialog the search has open at
    // that moment gets answered.
    QObject::connect(&timer_, &QTimer::timeout, [answer] {
      QWidget* window = QApplication::activeModalWidget();
      if (auto* question = dynamic_cast<TFYesNoDialog*>(window)) {
        if (answer == TFYesNoDialog::kUpdate)
          question->OKBtn->click();
        else
          question->CancelBtn->click();
      } else if (auto* updater = dynamic_cast<TFActualizar*>(window)) {
        // The updater is closed only once its check has ended and it lists at least one status
        // line.
        if (!updater->Busy() && updater->lvStatus->topLevelItemCount() > 0) updater->close();
      }
    });
    timer_.start(10);
  }

  testing::TestFolders folders_;
  testing::UpdateServiceDouble service_{folders_.Temp()};
  std::unique_ptr<TOvistoData> data_;
  std::vector<fs::path> started_;
  bool startWorks_ = true;
  int quits_ = 0;
  QTimer timer_;
};

TEST_F(UpdateSearchTest, SearchWithoutADownloadEndsWithItsLogRecord) {
  service_.Answer("GetActualizaciones2", "");
  AnswerEveryWindowWith(TFYesNoDialog::kCancel);
  TUpdateSearch search = MakeSearch();
  search.CheckForUpdates(true);  // silent, nothing offered: nothing shows
  EXPECT_EQ(LastRecords(*data_, 2), kSearchWithoutInstaller);
  search.CheckForUpdates(false);  // offered, refused
  EXPECT_EQ(LastRecords(*data_, 2), kSearchWithoutInstaller);
  // Neither search started an installer or asked the program to quit.
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(quits_, 0);
}

TEST_F(UpdateSearchTest, DownloadedInstallerIsStartedAndTheProgramAskedToEnd) {
  AnswerEveryWindowWith(TFYesNoDialog::kUpdate);
  TUpdateSearch search = MakeSearch();
  search.CheckForUpdates(true);
  ASSERT_EQ(started_.size(), 1u);
  // The saved installer is named after setup.exe and the offered version 9.0.0.0.
  EXPECT_EQ(started_[0].filename(), "setup 9.0.0.0.exe");
  EXPECT_EQ(quits_, 1);
  // After a successful hand-over the newest record is still the search's start: no ending record
  // is written.
  EXPECT_EQ(LastRecords(*data_, 1),
            std::vector<std::string>({"2|Sistema|-|Buscando actualizaciones..."}));

  startWorks_ = false;  // an installer that does not start does not end the program
  search.CheckForUpdates(false);
  // The installer is tried again, but the failed start leaves quits_ at 1 and puts the start's
  // failure text into the error record.
  EXPECT_EQ(started_.size(), 2u);
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(
      LastRecords(*data_, 1),
      std::vector<std::string>({"2|Sistema|-|Error buscando actualización: no se pudo iniciar"}));
}

}  // namespace
}  // namespace ovisto::console
