// The about window: its texts from the version blocks, the support link, the "gi" switch and
// the update button.
#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/AboutWindow.h"
#include "console/DataModule.h"
#include "tests/console/ConsoleTestSupport.h"

namespace ovisto::console {
namespace {

// Builds a left-button mouse event at a widget-local point and delivers it synchronously. A press
// carries the left button in its button state; a release carries none.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class AboutWindowTest : public ::testing::Test {
 protected:
  // MakeDataModule hands the fake service back through service_. service_ is declared before
  // data_, so its null initialiser runs first and does not overwrite the value written during
  // data_'s construction.
  AboutWindowTest() : data_(testing::MakeDataModule(folders_, &service_)) {}

  testing::TestFolders folders_;
  testing::FakeService* service_ = nullptr;
  std::unique_ptr<TOvistoData> data_;
};

TEST_F(AboutWindowTest, ShowsBothVersionsAndTheServicesAsItIsNow) {
  TFSplash about(*data_);
  EXPECT_EQ(about.windowTitle(), "Corvane - Ovisto -> Acerca");
  EXPECT_EQ(about.size(), QSize(502, 425));
  EXPECT_EQ(about.lbGUIVersion->text(), "Interface ver.: 3.0.0.4");
  EXPECT_EQ(about.lbSVCVersion->text(), "Servicio ver.: ") << "no service installed";
  EXPECT_EQ(about.LabelLegalCopyright->text(), "Copyright © Corvane");
  EXPECT_EQ(about.LabelTelefono->text(), "Tel. 900 000 000");
  EXPECT_EQ(about.SupportAddress(), "https://www.corvane.es/soporte");
  // The close button starts hidden.
  EXPECT_FALSE(about.btnCerrar->isVisible());

  // The new program path is only picked up when the window is shown again and reads the service
  // version afresh.
  service_->SetProgramPath(OVISTOSVC_PATH);
  about.SetArguments({"OvistoGUI"});
  about.btnCerrar->setVisible(true);
  about.show();
  EXPECT_EQ(about.lbSVCVersion->text(), "Servicio ver.: 3.0.0.4") << "read again when shown";
  EXPECT_TRUE(about.lbEstadoApertura->isHidden());
  EXPECT_TRUE(about.img->isVisible());
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  about.grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/about-window.png");
  about.btnCerrar->click();
  // The close button hides the window.
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutWindowTest, TheSupportLinkOpensOnlyWhenReleasedOnIt) {
  TFSplash about(*data_);
  std::vector<QUrl> opened;
  about.SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
  about.show();
  QLabel* link = about.LabelWWW;
  EXPECT_EQ(link->text(), "Página Soporte");
  EXPECT_EQ(link->toolTip(), "Visitar la página web...");

  // A press colours the link red, and any release turns it blue again.
  Mouse(link, QEvent::MouseButtonPress, QPoint(2, 2));
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::red));
  // width() + 5 lies outside the label, so this release opens nothing.
  Mouse(link, QEvent::MouseButtonRelease, QPoint(link->width() + 5, 2));
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_TRUE(opened.empty()) << "released outside the label";

  Mouse(link, QEvent::MouseButtonPress, QPoint(2, 2));
  // The bottom-right pixel is still inside the label, so this release opens the support address
  // once.
  Mouse(link, QEvent::MouseButtonRelease, QPoint(link->width() - 1, link->height() - 1));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), QUrl("https://www.corvane.es/soporte"));
}

TEST_F(AboutWindowTest, TheGiSwitchSavesThePictureAtEachShowing) {
  struct Case {
    QStringList arguments;
    bool has;
  };
  // The switch matches with a - or / prefix in any letter case, but not without a prefix or with
  // extra letters. The first argument is never examined.
  const Case cases[] = {
      {{"OvistoGUI", "-gi"}, true},
      {{"OvistoGUI", "/GI"}, true},
      {{"OvistoGUI", "-Gi"}, true},
      {{"OvistoGUI", "gi"}, false},
      {{"OvistoGUI", "-gix"}, false},
      {{"OvistoGUI"}, false},
      {{"-gi"}, false},  // the program's own name
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFSplash::HasSwitch(c.arguments, "gi"), c.has) << c.arguments.join(' ').toStdString();

  const auto previous = std::filesystem::current_path();
  // Splash.bmp is written to the working directory, so the test moves into the temporary folder
  // and back afterwards.
  std::filesystem::current_path(folders_.Temp());
  TFSplash about(*data_);
  about.SetArguments({"OvistoGUI"});
  about.show();
  about.hide();
  // Without the switch, showing the window saves nothing.
  EXPECT_FALSE(std::filesystem::exists("Splash.bmp"));
  about.SetArguments({"OvistoGUI", "/gi"});
  about.show();
  EXPECT_TRUE(std::filesystem::exists("Splash.bmp"));
  // Larger than 502x425 pixels at 3 bytes each, so the whole window was saved.
  EXPECT_GT(std::filesystem::file_size("Splash.bmp"), 502u * 425u * 3u);
  about.hide();
  std::filesystem::current_path(previous);
}

TEST_F(AboutWindowTest, TheUpdateButtonSearchesAndKeepsTheWindowOnTop) {
  TFSplash about(*data_);
  EXPECT_FALSE(about.btActualizar->isEnabled()) << "no update search installed";
  std::vector<bool> searches;
  // The search throws, to show that the error reaches the caller of btActualizarClick while the
  // window stays visible and on top.
  data_->SetUpdateSearch([&](bool silent) {
    searches.push_back(silent);
    throw std::runtime_error("sin conexión");
  });
  about.SetArguments({"OvistoGUI"});
  about.show();
  ASSERT_TRUE(about.btActualizar->isEnabled());
  EXPECT_THROW(about.btActualizarClick(), std::runtime_error);
  // A button click asks for a non-silent search.
  EXPECT_EQ(searches, std::vector<bool>{false});
  EXPECT_TRUE(about.isVisible());
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace ovisto::console
