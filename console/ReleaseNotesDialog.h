#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace ovisto {
class TActualizacion;
}

namespace ovisto::console {

// The updater's question when a newer version is offered (1018 x 671, white): the message, the
// release notes of the new version in a text browser under "Novedades de la versión:", their
// address as a link, and the answers "&Actualizar" (6) and "Cancelar" (7); Esc answers 7, the
// window's close button 0.
//
// The notes are fetched once the dialog shows, over https only, with the certificate verified
// (the system's CAs and `caFile`) and a 10-second limit; they are shown as rich text without
// loading anything they refer to. A page that cannot be fetched leaves the area blank. The
// link and the links in the notes open only http and https addresses, in the desktop's
// browser (or through SetUrlOpener).
//
// Window thread only.
class TFYesNoDialog : public QDialog {
 public:
  static constexpr int kUpdate = 6;
  static constexpr int kCancel = 7;

  explicit TFYesNoDialog(QWidget* parent = nullptr, std::string caFile = {});

  // Shows the dialog modally with `caption` and `message` and the notes at the update's
  // urlInstruccionesInstalacion (no notes caption, link or page when that is empty); answers
  // 6, 7 or 0.
  int Preguntar(const TActualizacion& update, const QString& message, const QString& caption);
  int Answer() const { return answer_; }

  // How a link is opened (the desktop's default handler unless set).
  void SetUrlOpener(std::function<void(const QUrl&)> open);
  // Opens `address` when it is an http or https address; false (nothing opened) otherwise.
  bool OpenLink(const QString& address);

  QFrame* pnMain;
  QLabel* lbMensaje;
  QLabel* lbNovedades;
  QLabel* lbURLDocumento;
  QLabel* Image1;
  QTextBrowser* WebBrowser1;
  QFrame* pnBottom;
  QPushButton* CancelBtn;
  QPushButton* OKBtn;

 protected:
  void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadNotes(const QString& address);
  void OKBtnClick();
  void CancelBtnClick();
  void lbURLDocumentoClick();

  const std::string caFile_;
  int answer_ = 0;
  std::function<void(const QUrl&)> openUrl_;
};

}  // namespace ovisto::console
