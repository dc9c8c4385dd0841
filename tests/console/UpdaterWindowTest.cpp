// The update check in the updater window against the loopback update service: the steps it
// lists, the question, the download with its progress, cancel and failures, the usage record,
// the silent pre-check, and a screenshot of the window in the middle of a download.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "console/HostInfo.h"
#include "console/ReleaseNotesDialog.h"
#include "console/UpdateCheck.h"
#include "console/UpdateServiceClient.h"
#include "console/UpdaterWindow.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/console/UpdateServiceDouble.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

TEST(SpeedTextTest, RateInBytesKilobytesOrMegabytesWithTwoDecimals) {
  struct Case {
    std::int64_t bytes;
    std::int64_t seconds;
    const char* text;
  };
  // Rates are bytes divided by seconds. Below 1024 B/s the rate is shown in bytes, up to 1048576
  // B/s in KB, and above that in MB: 1500 / 1024 = 1.46 KB, 3000 bytes in 2 s is the same 1.46
  // KB/s, 2000000 / 1048576 = 1.91 MB, and 1048576 still reads 1024.00 KB/s. Zero seconds gives
  // empty text, and the unit always follows two blanks.
  const Case cases[] = {
      {900, 1, "900.00  bytes/s"},   {1500, 1, "1.46  KB/s"},
      {2000000, 1, "1.91  MB/s"},    {3000, 2, "1.46  KB/s"},
      {1023, 1, "1023.00  bytes/s"}, {1024, 1, "1.00  KB/s"},
      {1048576, 1, "1024.00  KB/s"}, {5000, 0, ""},
      {0, 3, "0.00  bytes/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes in " + std::to_string(c.seconds) + " s");
    EXPECT_EQ(SpeedText(c.bytes, c.seconds).toStdString(), c.text);
  }
}

// Drives the updater's modal windows on a timer: answers each release-notes question with the
// next answer (6 update, 7 cancel, 0 the close button), and while the updater window is the
// active one hands it to `watch` until that answers true.
class UpdaterDriver {
 public:
  UpdaterDriver(std::vector<int> answers, std::function<bool(TFActualizar&)> watch)
      : answers_(std::move(answers)), watch_(std::move(watch)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    // Ticks every 10 ms for as long as the driver lives.
    timer_.start(10);
  }
  int Questions() const { return questions_; }
  int UpdaterShown() const { return updaterShown_; }

 private:
  void Tick() {
    QWidget* window = QApplication::activeModalWidget();
    if (auto* question = dynamic_cast<TFYesNoDialog*>(window)) {
      // The same question, or one that is not visible, is skipped, so each question gets one
      // answer although ticks repeat.
      if (question == lastQuestion_ || !question->isVisible()) return;
      lastQuestion_ = question;
      // Questions beyond the given answers are cancelled with 7.
      const int answer = questions_ < static_cast<int>(answers_.size()) ? answers_[questions_] : 7;
      ++questions_;
      // The click runs from a zero-delay single shot bound to the question, which Qt drops if the
      // question is destroyed first.
      QTimer::singleShot(0, question, [question, answer] {
        if (answer == TFYesNoDialog::kUpdate) question->OKBtn->click();
        if (answer == TFYesNoDialog::kCancel) question->CancelBtn->click();
        if (answer == 0) question->close();
      });
    } else if (auto* updater = dynamic_cast<TFActualizar*>(window)) {
      // Distinct updater windows are counted by pointer, not per tick.
      if (updater != lastUpdater_) {
        lastUpdater_ = updater;
        ++updaterShown_;
      }
      // The watch is cleared once it answers true, so later ticks and windows no longer call it.
      if (watch_ && updater->isVisible() && watch_(*updater)) watch_ = {};
    }
  }

  std::vector<int> answers_;
  std::function<bool(TFActualizar&)> watch_;
  QTimer timer_;
  QWidget* lastQuestion_ = nullptr;
  QWidget* lastUpdater_ = nullptr;
  int questions_ = 0;
  int updaterShown_ = 0;
};

Texts StatusTexts(const TFActualizar& window) {
  Texts texts;
  for (int row = 0; row < window.lvStatus->topLevelItemCount(); ++row) {
    // Column 2 holds the status text; rows that are empty there are skipped.
    const QString text = window.lvStatus->topLevelItem(row)->text(2);
    if (!text.isEmpty()) texts.push_back(text.toStdString());
  }
  return texts;
}

std::string Sha256Hex(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // The 32-byte digest becomes 64 uppercase hex characters, high nibble first.
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}

std::string Content(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

class UpdaterWindowTest : public ::testing::Test {
 protected:
  UpdaterWindowTest() {
    service_.WriteToluIni(folder_.Path());
    service_.Answer("GetDatosAPP", "codigo=7,nombre=Ovisto,\"descripcion=Consola de Ovisto\"");
    OfferVersion(3, 0, 0, 11);
    service_.Files().Serve("/descargas/setup.exe", 200, installer_);
  }

  std::string InstallerUrl(const std::string& path = "/descargas/setup.exe") const {
    return service_.Files().Url() + path;
  }

  // The update both GetActualizaciones and GetActualizaciones2 offer.
  void OfferVersion(int major, int minor, int release, int build, const std::string& url = "",
                    const std::string& sha256 = "") {
    // Every key is always sent, even empty ones; sha256 is added only when one is given.
    std::vector<std::pair<std::string, std::string>> items = {
        {"fecha", "13/12/2026 10:20:30"},
        {"urlActualizacion", ""},
        {"urlInstruccionesActualizacion", ""},
        {"urlInstalacion", url.empty() ? InstallerUrl() : url},
        {"urlInstruccionesInstalacion", ""},
        {"major", std::to_string(major)},
        {"minor", std::to_string(minor)},
        {"release", std::to_string(release)},
        {"build", std::to_string(build)},
    };
    if (!sha256.empty()) items.emplace_back("sha256", sha256);
    const std::string text = testing::CommaTextOf(items);
    service_.Answer("GetActualizaciones", text);
    service_.Answer("GetActualizaciones2", text);
  }

  // Runs the updater; `watch` sees the window while it is shown (it should close it).
  std::string RunUpdater(bool silent, std::vector<int> answers,
                         std::function<bool(TFActualizar&)> watch) {
    // A new driver per run; the old one's timer goes with it.
    driver_ = std::make_unique<UpdaterDriver>(std::move(answers), std::move(watch));
    // ShowUpdater answers the saved installer's path, or "0" when nothing was saved.
    return ShowUpdater(client_, entry_, silent);
  }

  // Closes the window once its check has ended, keeping its status lines.
  std::function<bool(TFActualizar&)> CloseWhenIdle() {
    return [this](TFActualizar& window) {
      // Waits until the check has ended and listed at least one status row, copies the rows, then
      // closes.
      if (window.Busy() || window.lvStatus->topLevelItemCount() == 0) return false;
      statuses_ = StatusTexts(window);
      window.close();
      return true;
    };
  }

  ovisto::testing::TempFolder folder_;
  testing::UpdateServiceDouble service_{folder_.Path()};
  TdmTOLUClient client_{UpdateServiceSettings{folder_.Path(), service_.CaFile().string()}};
  const ProgramEntry entry_{"OVST", TVersion(3, 0, 0, 10), 0};
  // 300 KB of 'I' plus "fin": 307203 bytes, large enough for the download to show progress.
  const std::string installer_ = std::string(300 * 1024, 'I') + "fin";
  std::unique_ptr<UpdaterDriver> driver_;
  Texts statuses_;
};

const Texts kFirstSteps = {"Comprobando conexión a Internet ...",
                           "Conectando con el servicio web T.O.L.U. Cloud ...",
                           "Buscando actualizaciones disponibles para Ovisto ..."};

Texts FirstStepsAnd(const Texts& more) {
  Texts texts = kFirstSteps;
  texts.insert(texts.end(), more.begin(), more.end());
  return texts;
}

TEST_F(UpdaterWindowTest, ShownCheckListsEveryStepWhenNothingNewerIsOffered) {
  struct Case {
    const char* name;
    std::function<void()> offer;
    Texts statuses;
  };
  const Case cases[] = {
      {"nothing offered", [this] { service_.Answer("GetActualizaciones", ""); },
       FirstStepsAnd({"No hay actualizaciones disponibles"})},
      {"the installed version", [this] { OfferVersion(3, 0, 0, 10); },
       FirstStepsAnd({"La aplicación está al día:", "No hay actualizaciones más recientes"})},
      // Four numbers compared in order: build 999 is older than build 1000 of the same release.
      {"an older version", [this] { OfferVersion(3, 0, 0, 9); },
       FirstStepsAnd({"La aplicación está al día:", "No hay actualizaciones más recientes"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.offer();
    // No questions: nothing newer is offered, and the window is closed by the watch.
    EXPECT_EQ(RunUpdater(false, {}, CloseWhenIdle()), "0");
    EXPECT_EQ(statuses_, c.statuses);
    EXPECT_EQ(driver_->Questions(), 0);
  }
  // Across all three cases the file host was never asked for an installer.
  EXPECT_EQ(service_.Files().Requests(), 0);
}

TEST_F(UpdaterWindowTest, NewerVersionRefusedDownloadsNothing) {
  // Cancelling and closing the question both count as a refusal.
  for (const int answer : {TFYesNoDialog::kCancel, 0}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(RunUpdater(false, {answer}, CloseWhenIdle()), "0");
    // Even when refused, the offered version is listed after the first steps.
    EXPECT_EQ(statuses_, FirstStepsAnd({"Última versión disponible:", "Ovisto 3.0.0.11"}));
    EXPECT_EQ(driver_->Questions(), 1);
  }
  EXPECT_EQ(service_.Files().Requests(), 0);
  EXPECT_TRUE(service_.UsageRecords().empty());
}

TEST_F(UpdaterWindowTest, AcceptedDownloadIsSavedReportedAndClosesTheWindow) {
  // Build 1000 is newer than the installed build 10 and than 999 alike.
  OfferVersion(3, 0, 0, 1000, "", Sha256Hex(installer_));
  // No watch is given: the accepted download has to end the run by itself with a path.
  const std::string path = RunUpdater(false, {TFYesNoDialog::kUpdate}, {});
  ASSERT_NE(path, "0");
  EXPECT_EQ(fs::path(path).filename(), "setup 3.0.0.1000.exe");
  EXPECT_EQ(Content(path), installer_);
  EXPECT_EQ(driver_->Questions(), 1);

  const auto usage = service_.UsageRecords();
  ASSERT_EQ(usage.size(), 1u);
  // The usage record is "sendUpdate::" followed by the installer's URL, sent from this host and
  // system.
  EXPECT_EQ(usage[0].text, "sendUpdate::" + InstallerUrl());
  EXPECT_EQ(usage[0].hostName, LocalHostName());
  EXPECT_EQ(usage[0].system, SystemDescription());
  EXPECT_EQ(usage[0].number, 0);
}

TEST_F(UpdaterWindowTest, DownloadFailuresAreListedAndSaveNothing) {
  // The host announces 5000 bytes but sends only the 5 bytes of "medio", so the download ends
  // short.
  service_.Files().Serve("/corto.exe", ovisto::testing::HostAnswer{200, "medio", 5000});
  struct Case {
    const char* name;
    std::string url;
    std::string sha256;
    const char* fragment;
  };
  // Keeps the colon and the port of the file host, to build http and other-host URLs on the same
  // port.
  const std::string port = service_.Files().Url().substr(service_.Files().Url().rfind(':'));
  const Case cases[] = {
      {"missing installer", InstallerUrl("/descargas/no-existe.exe"), "", "404"},
      {"body shorter than announced", InstallerUrl("/corto.exe"), "", "corto.exe"},
      {"digest that does not match", InstallerUrl(), std::string(64, 'a'), "SHA-256"},
      {"plain http", "http://127.0.0.1" + port + "/descargas/setup.exe", "", "not an https"},
      {"another host", "https://localhost" + port + "/descargas/setup.exe", "",
       "not on the host 127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferVersion(3, 1, 0, 0, c.url, c.sha256);
    EXPECT_EQ(RunUpdater(false, {TFYesNoDialog::kUpdate}, CloseWhenIdle()), "0");
    ASSERT_GE(statuses_.size(), 2u);
    // Each failure ends with a heading line followed by its reason, which holds the case's
    // fragment.
    EXPECT_EQ(statuses_[statuses_.size() - 2], "Error descargando actualización:");
    EXPECT_NE(statuses_.back().find(c.fragment), std::string::npos) << statuses_.back();
  }
  EXPECT_TRUE(service_.UsageRecords().empty());
  const fs::path updates =
      fs::path(TVistaPaths::GetInstance().GetAppDataPath()) / "Corvane/CSupdates/OVST";
  // Failed downloads leave no installer in the program's update folder.
  EXPECT_FALSE(fs::exists(updates / "setup 3.1.0.0.exe"));
  EXPECT_FALSE(fs::exists(updates / "corto 3.1.0.0.exe"));
}

TEST_F(UpdaterWindowTest, DownloadShowsProgressRefusesToCloseAndCanBeCancelled) {
  const std::string big(2 * 1024 * 1024, 'B');
  service_.Files().Serve("/descargas/grande.exe",
                         ovisto::testing::HostAnswer{200, big, -1, 256 * 1024});
  OfferVersion(3, 1, 0, 0, InstallerUrl("/descargas/grande.exe"));
  bool cancelled = false;
  bool closeRefused = false;
  int progressValue = 0;
  int progressMaximum = 0;
  const std::string path = RunUpdater(false, {TFYesNoDialog::kUpdate}, [&](TFActualizar& window) {
    if (!cancelled) {
      QProgressBar* bar = window.ProgressBar();
      // Waits for a progress bar with some progress while the host is holding the transfer, so the
      // download is partly done.
      if (bar == nullptr || bar->value() <= 0 || !service_.Files().Holding()) return false;
      progressValue = bar->value();
      progressMaximum = bar->maximum();
      fs::create_directories(OVISTO_SCREENSHOT_DIR);
      window.grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/updater-window.png");
      // The close is refused while downloading, which the visibility right after shows.
      window.close();
      closeRefused = window.isVisible();
      EXPECT_TRUE(window.acCancelar->isEnabled());
      // Cancel is enabled during the download; the watch returns false so it sees the window again
      // once the cancel has ended.
      window.CancelButton()->click();
      cancelled = true;
      return false;
    }
    if (window.Busy()) return false;
    statuses_ = StatusTexts(window);
    EXPECT_FALSE(window.acCancelar->isEnabled());
    EXPECT_EQ(window.ProgressBar(), nullptr);  // the progress row went with the transfer
    window.close();
    return true;
  });
  // Frees the held transfer once ShowUpdater has returned.
  service_.Files().Release();
  EXPECT_EQ(path, "0");
  EXPECT_TRUE(closeRefused);
  // The maximum equals the full body size, and the value stayed strictly between 0 and it.
  EXPECT_EQ(progressMaximum, static_cast<int>(big.size()));
  EXPECT_GE(progressValue, 1);
  EXPECT_LT(progressValue, progressMaximum);
  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.back(), "Descarga cancelada");
  // The download line with its URL precedes the cancel line.
  EXPECT_EQ(statuses_[statuses_.size() - 2],
            "Descargando actualización: " + InstallerUrl("/descargas/grande.exe"));
  EXPECT_TRUE(service_.UsageRecords().empty());
}

TEST_F(UpdaterWindowTest, ServiceFailuresAreStatusLinesAndBadValuesAMessage) {
  service_.SetAlive(false);
  // A dead probe ends the check after the first step with the service error.
  EXPECT_EQ(RunUpdater(false, {}, CloseWhenIdle()), "0");
  EXPECT_EQ(statuses_,
            Texts({"Comprobando conexión a Internet ...",
                   "¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!"}));

  // A new client: the failed probe above is remembered for 14 minutes.
  TdmTOLUClient fresh(UpdateServiceSettings{folder_.Path(), service_.CaFile().string()});
  service_.SetAlive(true);
  // The service's failure message becomes the last status line.
  service_.Fail("GetActualizaciones", "Programa no registrado");
  driver_ = std::make_unique<UpdaterDriver>(std::vector<int>{}, CloseWhenIdle());
  EXPECT_EQ(ShowUpdater(fresh, entry_, false), "0");
  EXPECT_EQ(statuses_, FirstStepsAnd({"Programa no registrado"}));

  service_.Answer("GetActualizaciones",
                  testing::CommaTextOf({{"fecha", "13/12/2026 10:20:30"}, {"major", "tres"}}));
  testing::MessageBoxAnswers boxes;
  driver_ = std::make_unique<UpdaterDriver>(std::vector<int>{}, CloseWhenIdle());
  EXPECT_EQ(ShowUpdater(fresh, entry_, false), "0");
  // Exactly one message box, holding the conversion error.
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0].toStdString(), "'tres' is not a valid integer value");
}

TEST_F(UpdaterWindowTest, SilentCheckAsksOnceAndShowsTheWindowOnlyToDownload) {
  // A silent check that finds nothing newer shows no window and asks nothing.
  OfferVersion(3, 0, 0, 10);  // the installed version: nothing shown, nothing asked
  EXPECT_EQ(RunUpdater(true, {}, CloseWhenIdle()), "0");
  EXPECT_EQ(driver_->UpdaterShown(), 0);
  EXPECT_EQ(driver_->Questions(), 0);

  OfferVersion(3, 2, 0, 0);
  // A refused silent offer asks once and never shows the updater.
  EXPECT_EQ(RunUpdater(true, {TFYesNoDialog::kCancel}, CloseWhenIdle()), "0");
  EXPECT_EQ(driver_->UpdaterShown(), 0);
  EXPECT_EQ(driver_->Questions(), 1);

  // Calls of GetActualizaciones so far, to see that only the shown window asks it again.
  const int shownChecks = service_.Calls("GetActualizaciones");
  const std::string path = RunUpdater(true, {TFYesNoDialog::kUpdate}, {});
  EXPECT_EQ(fs::path(path).filename(), "setup 3.2.0.0.exe");
  EXPECT_EQ(driver_->UpdaterShown(), 1);
  EXPECT_EQ(driver_->Questions(), 1);  // the shown check downloads without asking again
  // Only the shown window called GetActualizaciones, once.
  EXPECT_EQ(service_.Calls("GetActualizaciones"), shownChecks + 1);
  // Each of the three silent checks called GetActualizaciones2 once, always with customer number
  // 0.
  EXPECT_EQ(service_.CustomerNumbers(), std::vector<std::int64_t>(3, 0));
  EXPECT_EQ(service_.UsageRecords().size(), 1u);
}

}  // namespace
}  // namespace ovisto::console
