#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

class QCommandLinkButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QUrl;

namespace ovisto::console {

class TOvistoData;

// The about window (form "FSplash", borderless, on top, 502 x 425): the versions of the
// console (its own version block) and of the installed service, the copyright and telephone
// lines, the link "Página Soporte" to the support address of the version block (the custom
// value "WWW") and the button "Actualizar" that runs the interactive update search. Made
// hidden at start-up and shown modally by the main window, which shows "Cerrar" meanwhile.
// Started with the switch "-gi" or "/gi" (any case), each showing saves the window's picture
// as "Splash.bmp" in the current folder (a picture that cannot be saved throws).
//
// Window thread only; the data module must outlive the window.
class TFSplash : public QDialog {
 public:
  TFSplash(TOvistoData& dataModule, QWidget* parent = nullptr);

  QLabel* img;
  QLabel* LabelLegalCopyright;
  QLabel* LabelTelefono;
  QLabel* LabelWWW;
  QLabel* lbEstadoApertura;
  QProgressBar* pbEstadoApertura;
  QLabel* lbGUIVersion;
  QLabel* lbSVCVersion;
  QCommandLinkButton* btActualizar;
  QPushButton* btnCerrar;

  const std::string& SupportAddress() const { return supportAddress_; }
  // How the support address is opened (the desktop's default handler unless set).
  void SetUrlOpener(std::function<void(const QUrl&)> open);
  // The program's arguments looked at for "gi" (the application's unless set).
  void SetArguments(QStringList arguments);

  void btActualizarClick();
  // Whether the arguments carry the switch `name` behind '-' or '/', in any case.
  static bool HasSwitch(const QStringList& arguments, const QString& name);

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshServiceVersion();
  void KeepOnTop();

  TOvistoData& data_;
  std::string supportAddress_;
  std::function<void(const QUrl&)> openUrl_;
  QStringList arguments_;
  bool argumentsSet_ = false;
};

}  // namespace ovisto::console
