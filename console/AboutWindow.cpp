#include "console/AboutWindow.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "console/ConsoleIcons.h"
#include "console/DataModule.h"

namespace ovisto::console {

namespace {

constexpr int kWidth = 502;
// The dialog is 425 tall, so the bottom strip gets 425 - 352 = 73 pixels.
constexpr int kPictureHeight = 352;

// fromStdString reads the bytes as UTF-8.
QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

// The background picture: the accent colour fading to white, with the logo and the name.
QPixmap BackgroundPicture() {
  // The gradient fill covers the whole pixmap, so its uninitialised content never shows.
  QPixmap picture(kWidth, kPictureHeight);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // A vertical fade: accent at the top, a lighter accent 55% of the way down, white at the bottom.
  QLinearGradient fade(0, 0, 0, kPictureHeight);
  fade.setColorAt(0, AccentColour());
  fade.setColorAt(0.55, AccentColour().lighter(150));
  fade.setColorAt(1, Qt::white);
  painter.fillRect(picture.rect(), fade);
  painter.drawPixmap(32, 40, LogoPixmap(96));
  QFont name = QApplication::font();
  name.setPointSize(34);
  name.setBold(true);
  painter.setFont(name);
  painter.setPen(Qt::white);
  // The logo is drawn at x 32 and is 96 wide, so it ends at 128. The name starts to its right at
  // 148.
  painter.drawText(QRect(148, 40, kWidth - 160, 60), Qt::AlignLeft | Qt::AlignVCenter, "Ovisto");
  QFont subtitle = QApplication::font();
  subtitle.setPointSize(12);
  painter.setFont(subtitle);
  painter.drawText(QRect(150, 100, kWidth - 160, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("Consola de administración"));
  // Painting ends before the pixmap is returned, while the painter is still in scope.
  painter.end();
  return picture;
}

QFont ArialNine() {
  QFont font("Arial");
  font.setPixelSize(12);
  return font;
}

}  // namespace

TFSplash::TFSplash(TOvistoData& dataModule, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      data_(dataModule),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setObjectName("FSplash");
  setFixedSize(kWidth, 425);

  auto* pnMain = new QWidget(this);
  pnMain->setObjectName("pnMain");
  pnMain->setFixedSize(kWidth, kPictureHeight);
  img = new QLabel(pnMain);
  img->setObjectName("img");
  img->setGeometry(0, 0, kWidth, kPictureHeight);
  img->setPixmap(BackgroundPicture());
  // The picture stays hidden during the build. It is shown and lowered behind the labels once the
  // texts are set.
  img->hide();

  lbGUIVersion = new QLabel(pnMain);
  lbGUIVersion->setObjectName("lbGUIVersion");
  lbGUIVersion->setGeometry(32, 190, 440, 22);
  lbSVCVersion = new QLabel(pnMain);
  lbSVCVersion->setObjectName("lbSVCVersion");
  lbSVCVersion->setGeometry(32, 214, 440, 22);
  lbEstadoApertura = new QLabel("Actualizando Base de Datos ...", pnMain);
  lbEstadoApertura->setObjectName("lbEstadoApertura");
  lbEstadoApertura->setGeometry(32, 246, 440, 20);
  SetTextColour(lbEstadoApertura, Qt::white);
  pbEstadoApertura = new QProgressBar(pnMain);
  pbEstadoApertura->setObjectName("pbEstadoApertura");
  pbEstadoApertura->setGeometry(32, 268, 438, 16);
  LabelLegalCopyright = new QLabel(pnMain);
  LabelLegalCopyright->setObjectName("LabelLegalCopyright");
  LabelLegalCopyright->setGeometry(32, 300, 300, 18);
  LabelLegalCopyright->setFont(ArialNine());
  SetTextColour(LabelLegalCopyright, Qt::black);
  LabelTelefono = new QLabel(pnMain);
  LabelTelefono->setObjectName("LabelTelefono");
  LabelTelefono->setGeometry(32, 320, 300, 18);
  LabelTelefono->setFont(ArialNine());
  SetTextColour(LabelTelefono, Qt::black);
  LabelWWW = new QLabel(QString::fromUtf8("Página Soporte"), pnMain);
  LabelWWW->setObjectName("LabelWWW");
  LabelWWW->setGeometry(kWidth - 200, 320, 170, 18);
  LabelWWW->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelWWW->setCursor(Qt::PointingHandCursor);
  LabelWWW->setToolTip(QString::fromUtf8("Visitar la página web..."));
  QFont link = ArialNine();
  link.setUnderline(true);
  LabelWWW->setFont(link);
  SetTextColour(LabelWWW, Qt::blue);
  // Press and release on this label are handled in eventFilter, which makes it behave like a link.
  LabelWWW->installEventFilter(this);
  for (QLabel* version : {lbGUIVersion, lbSVCVersion}) {
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    SetTextColour(version, QColor(40, 40, 40));
  }

  auto* pnBottom = new QWidget(this);
  pnBottom->setObjectName("pnBottom");
  pnBottom->setAutoFillBackground(true);
  QPalette white = pnBottom->palette();
  white.setColor(QPalette::Window, Qt::white);
  pnBottom->setPalette(white);
  btActualizar = new QCommandLinkButton("Actualizar", pnBottom);
  btActualizar->setObjectName("btActualizar");
  btActualizar->setIcon(IconOf(CommandIcon::Update));
  // The same check runs again on every show.
  btActualizar->setEnabled(data_.HasUpdateSearch());
  connect(btActualizar, &QCommandLinkButton::clicked, this, &TFSplash::btActualizarClick);
  btnCerrar = new QPushButton("Cerrar", pnBottom);
  btnCerrar->setObjectName("btnCerrar");
  btnCerrar->setToolTip("Cerrar esta ventana...");
  btnCerrar->setVisible(false);
  connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout(pnBottom);
  buttons->setContentsMargins(16, 8, 16, 8);
  buttons->addWidget(btActualizar);
  buttons->addStretch();
  buttons->addWidget(btnCerrar, 0, Qt::AlignRight | Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnMain);
  layout->addWidget(pnBottom, 1);

  // The texts, from the console's own version block.
  lbGUIVersion->setText("Interface ver.: Debug");
  // Both "Debug" texts are overwritten below, by the product version and by RefreshServiceVersion.
  lbSVCVersion->setText("Servicio ver.: Debug");
  const TAppVersionInfo& info = data_.VersionInfo();
  // For example, "<company> - <product> -> Acerca".
  setWindowTitle(FromUtf8(info.GetCompanyName() + " - " + info.GetProductName() + " -> Acerca"));
  lbGUIVersion->setText(FromUtf8("Interface ver.: " + info.GetProductVersion()));
  LabelLegalCopyright->setText(FromUtf8(info.GetLegalCopyright()));
  LabelTelefono->setText(FromUtf8(info.QueryStringValue("Telefono")));
  // The address is kept as a std::string and is turned into a QUrl only when the link is clicked.
  supportAddress_ = info.QueryStringValue("WWW");
  RefreshServiceVersion();
  img->show();
  img->lower();
}

void TFSplash::SetUrlOpener(std::function<void(const QUrl&)> open) {
  openUrl_ = std::move(open);
}

void TFSplash::SetArguments(QStringList arguments) {
  arguments_ = std::move(arguments);
  // With this flag set, showEvent uses these arguments instead of the application's, even when the
  // list is empty.
  argumentsSet_ = true;
}

void TFSplash::RefreshServiceVersion() {
  lbSVCVersion->setText(FromUtf8("Servicio ver.: " + data_.GetServiceVersion()));
}

bool TFSplash::HasSwitch(const QStringList& arguments, const QString& name) {
  // Index 0 is skipped because it holds the program name. "-gi" and "/GI" both match "gi". "--gi"
  // does not, because its rest is "-gi". A lone "-" is skipped by the size check.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() > 1 && (argument[0] == '-' || argument[0] == '/') &&
        argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void TFSplash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The status text and progress bar are hidden on every show.
  lbEstadoApertura->hide();
  pbEstadoApertura->hide();
  RefreshServiceVersion();
  btActualizar->setEnabled(data_.HasUpdateSearch());
  const QStringList arguments = argumentsSet_ ? arguments_ : QApplication::arguments();
  // The "gi" switch saves a grab of the dialog as Splash.bmp in the current folder. A failed save
  // throws out of showEvent.
  if (HasSwitch(arguments, "gi")) {
    if (!grab().save("Splash.bmp", "BMP"))
      throw std::runtime_error("No se puede guardar Splash.bmp en la carpeta actual");
  }
  // Lets pending events, such as the first paint, be handled before showEvent returns.
  QApplication::processEvents();
}

bool TFSplash::eventFilter(QObject* watched, QEvent* event) {
  if (watched != LabelWWW) return QDialog::eventFilter(watched, event);
  // A press turns the link red and is consumed.
  if (event->type() == QEvent::MouseButtonPress) {
    SetTextColour(LabelWWW, Qt::red);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    SetTextColour(LabelWWW, Qt::blue);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The address opens only when the button is released over the label, so dragging off cancels.
    // The wait cursor covers the call to the opener.
    if (LabelWWW->rect().contains(at)) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      openUrl_(QUrl(QString::fromStdString(supportAddress_)));
      QApplication::restoreOverrideCursor();
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFSplash::KeepOnTop() {
  // The flag is set only when it is missing, because setting it hides a visible window. The window
  // is shown again only if it was visible before.
  if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides the window
    if (visible) show();
  }
  raise();
}

void TFSplash::btActualizarClick() {
  // The dialog is put back on top whether the update check returns or throws. Any exception is
  // rethrown to the caller.
  try {
    data_.CheckForUpdates(false);
  } catch (...) {
    KeepOnTop();
    throw;
  }
  KeepOnTop();
}

}  // namespace ovisto::console
