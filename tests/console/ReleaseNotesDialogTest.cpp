// The release-notes question: its answers, the notes fetched from a loopback HTTPS host, and
// the links it opens.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/ReleaseNotesDialog.h"
#include "shared/update/AvailableUpdate.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/console/UpdateServiceDouble.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

class ReleaseNotesDialogTest : public ::testing::Test {
 protected:
  // The notes address points at the fake's file host. The page served there also carries an img
  // with a file: source, while the tests check only its text.
  ReleaseNotesDialogTest() {
    update_.urlInstruccionesInstalacion = service_.Files().Url() + "/notas.html";
    service_.Files().Serve("/notas.html", 200,
                           "<html><body><h1>Novedades 9.0</h1><p>Informe de ventas nuevo</p>"
                           "<img src=\"file:///etc/hostname\"></body></html>");
  }

  // Shows the dialog and acts on it once its notes arrived (or at once without notes).
  int Ask(const std::function<void(TFYesNoDialog&)>& act) {
    TFYesNoDialog dialog(nullptr, service_.CaFile().string());
    // Preguntar runs the dialog's own event loop. A zero-delay single shot queues the checks and
    // the action so they run inside that loop, once the dialog is showing.
    QTimer::singleShot(0, &dialog, [&] {
      const bool withNotes = !update_.urlInstruccionesInstalacion.empty();
      // Waits for the notes text when an address is set. Without an address the condition is true
      // at once.
      testing::ProcessEventsUntil([&] {
        return !withNotes || dialog.WebBrowser1->toPlainText().contains("Novedades 9.0");
      });
      // The notes and the link's visibility are captured before act, because act ends the dialog.
      notesShown_ = dialog.WebBrowser1->toPlainText().toStdString();
      linkShown_ = dialog.lbURLDocumento->isVisible();
      act(dialog);
    });
    return dialog.Preguntar(update_, "¿Desea descargar la actualización?", "Actualizaciones");
  }

  ovisto::testing::TempFolder folder_;
  testing::UpdateServiceDouble service_{folder_.Path()};
  TActualizacion update_;
  std::string notesShown_;
  bool linkShown_ = false;
};

TEST_F(ReleaseNotesDialogTest, AnswersAreUpdateCancelOrClosed) {
  struct Case {
    const char* name;
    std::function<void(TFYesNoDialog&)> act;
    int answer;
  };
  // OK answers 6. Cancel and Escape both answer 7. Closing the window answers 0.
  const Case cases[] = {
      {"Actualizar", [](TFYesNoDialog& d) { d.OKBtn->click(); }, 6},
      {"Cancelar", [](TFYesNoDialog& d) { d.CancelBtn->click(); }, 7},
      {"Esc",
       [](TFYesNoDialog& d) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &escape);
       },
       7},
      {"close button", [](TFYesNoDialog& d) { d.close(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask(c.act), c.answer);
    // Every way of answering sees the same notes and link, since they are captured before acting.
    EXPECT_TRUE(linkShown_);
    EXPECT_NE(notesShown_.find("Informe de ventas nuevo"), std::string::npos) << notesShown_;
  }
}

TEST_F(ReleaseNotesDialogTest, WithoutNotesAddressNoCaptionLinkOrPage) {
  // With the address cleared, withNotes is false and Ask acts without waiting for any page.
  update_.urlInstruccionesInstalacion.clear();
  bool captionShown = true;
  EXPECT_EQ(Ask([&](TFYesNoDialog& d) {
              captionShown = d.lbNovedades->isVisible();
              d.OKBtn->click();
            }),
            6);
  EXPECT_FALSE(captionShown);
  EXPECT_FALSE(linkShown_);
  EXPECT_EQ(notesShown_, "");
  // No request reached the file host, so nothing was fetched.
  EXPECT_EQ(service_.Files().Requests(), 0);
}

TEST_F(ReleaseNotesDialogTest, OnlyWebAddressesAreOpened) {
  TFYesNoDialog dialog;
  std::vector<std::string> opened;
  // The opener is replaced, so OpenLink only records the URL instead of launching anything.
  dialog.SetUrlOpener([&](const QUrl& url) { opened.push_back(url.toString().toStdString()); });
  struct Case {
    const char* address;
    bool opens;
  };
  // Only http and https addresses open. File URLs, bare paths, javascript:, smb: and the empty
  // text are refused.
  const Case cases[] = {
      {"https://127.0.0.1/notas.html", true},
      {"http://127.0.0.1/notas", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"smb://127.0.0.1/c$", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    opened.clear();
    EXPECT_EQ(dialog.OpenLink(c.address), c.opens);
    // The return value and the opener calls must agree: one call when opened, none when refused.
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ovisto::console
