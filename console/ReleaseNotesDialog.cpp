/*
 * Asks whether to install an offered update and returns which way the dialog was closed, showing
 * the new version's release notes fetched in the background. Preguntar fills the labels and starts
 * LoadNotes when the update names a notes address, then runs the modal loop. The buttons, Esc and
 * the title-bar close each leave a value in answer_. LoadNotes runs FetchNotes on a pool thread,
 * and a future watcher brings the page back to the window thread. Every link, from the address
 * label or from the notes, goes through OpenLink, which passes only http and https addresses to
 * openUrl_.
 */
#include "console/ReleaseNotesDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <optional>

#include <QtConcurrent/QtConcurrentRun>

#include "console/ConsoleIcons.h"
#include "console/HttpsRequest.h"
#include "console/WindowParts.h"
#include "shared/update/AvailableUpdate.h"

namespace ovisto::console {
namespace {

constexpr std::chrono::seconds kNotesTimeout{10};

bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

// Shows rich text and loads nothing it refers to (no local files, no network).
class NotesBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // Answering an empty variant for every resource keeps images, style sheets and other references
  // in the notes from being loaded.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The page's text when it came with a 2xx answer; nothing otherwise.
std::optional<std::string> FetchNotes(HttpsRequest request) {
  // Any std::exception from the request is swallowed, so a failed fetch ends like a non-2xx
  // answer: nullopt, and the notes area stays blank.
  try {
    HttpsResponse response = HttpsGet(request);
    if (response.status >= 200 && response.status <= 299) return std::move(response.body);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

TFYesNoDialog::TFYesNoDialog(QWidget* parent, std::string caFile)
    : QDialog(parent),
      caFile_(std::move(caFile)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setWindowTitle("Dialog");
  setFixedSize(1018, 671);
  SetBackground(this, Qt::white);

  pnMain = new QFrame(this);
  pnMain->setObjectName("pnMain");
  pnMain->setFixedHeight(128);
  lbMensaje = new QLabel(pnMain);
  lbMensaje->setObjectName("lbMensaje");
  QFont messageFont("Arial");
  messageFont.setPixelSize(11);
  messageFont.setBold(true);
  lbMensaje->setFont(messageFont);
  lbMensaje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbNovedades = new QLabel("Novedades de la versión:", pnMain);
  lbNovedades->setObjectName("lbNovedades");
  lbURLDocumento = new QLabel(pnMain);
  lbURLDocumento->setObjectName("lbURLDocumento");
  lbURLDocumento->setFixedWidth(725);
  lbURLDocumento->setTextFormat(Qt::PlainText);
  lbURLDocumento->setCursor(Qt::PointingHandCursor);
  QFont linkFont = lbURLDocumento->font();
  linkFont.setUnderline(true);
  lbURLDocumento->setFont(linkFont);
  QPalette linkPalette = lbURLDocumento->palette();
  linkPalette.setColor(QPalette::WindowText, Qt::blue);
  lbURLDocumento->setPalette(linkPalette);
  // The dialog filters this label's events. A left-button release on it becomes
  // lbURLDocumentoClick; see eventFilter.
  lbURLDocumento->installEventFilter(this);
  Image1 = new QLabel(pnMain);
  Image1->setObjectName("Image1");
  Image1->setPixmap(LogoPixmap(48));

  auto* top = new QVBoxLayout(pnMain);
  top->setContentsMargins(15, 10, 15, 6);
  auto* messageRow = new QHBoxLayout;
  messageRow->addWidget(lbMensaje, 1);
  messageRow->addWidget(Image1, 0, Qt::AlignTop);
  top->addLayout(messageRow, 1);
  auto* linkRow = new QHBoxLayout;
  linkRow->addWidget(lbNovedades);
  linkRow->addWidget(lbURLDocumento);
  linkRow->addStretch(1);
  top->addLayout(linkRow);

  auto* browser = new NotesBrowser(this);
  WebBrowser1 = browser;
  WebBrowser1->setObjectName("WebBrowser1");
  // With both options off, the browser follows no link itself. anchorClicked hands each link to
  // OpenLink, which ignores anything but http and https.
  WebBrowser1->setOpenLinks(false);
  WebBrowser1->setOpenExternalLinks(false);
  connect(WebBrowser1, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { OpenLink(url.toString()); });

  pnBottom = new QFrame(this);
  pnBottom->setObjectName("pnBottom");
  pnBottom->setFixedHeight(41);
  pnBottom->setFrameShape(QFrame::Panel);
  pnBottom->setFrameShadow(QFrame::Sunken);
  SetBackground(pnBottom, AccentColour());
  CancelBtn =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancelar", pnBottom);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setFixedSize(90, 25);
  OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), "&Actualizar", pnBottom);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setFixedSize(115, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  auto* bottom = new QHBoxLayout(pnBottom);
  bottom->setContentsMargins(8, 8, 8, 8);
  bottom->addWidget(CancelBtn);
  bottom->addStretch(1);
  bottom->addWidget(OKBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnMain);
  layout->addWidget(WebBrowser1, 1);
  layout->addWidget(pnBottom);
}

int TFYesNoDialog::Preguntar(const TActualizacion& update, const QString& message,
                             const QString& caption) {
  setWindowTitle(caption);
  lbMensaje->setText(message);
  const QString notes = QString::fromStdString(update.urlInstruccionesInstalacion);
  // An empty address hides the caption and the link and skips the fetch altogether.
  const bool withNotes = !notes.isEmpty();
  lbURLDocumento->setText(notes);
  lbURLDocumento->setVisible(withNotes);
  lbNovedades->setVisible(withNotes);
  // Clearing first keeps an earlier call's page from showing while the new one loads or when its
  // fetch fails.
  WebBrowser1->clear();
  if (withNotes) LoadNotes(notes);
  // The reset makes a close through the title-bar button, which sets nothing, answer 0.
  answer_ = 0;
  exec();
  return answer_;
}

void TFYesNoDialog::LoadNotes(const QString& address) {
  HttpsRequest request;
  request.url = address.toStdString();
  request.caFile = caFile_;
  request.timeout = kNotesTimeout;
  // The watcher is a child of the dialog. Its finished handler runs on the window thread, shows
  // the page only when one arrived, and schedules the watcher's own deletion.
  auto* watcher = new QFutureWatcher<std::optional<std::string>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    const std::optional<std::string> page = watcher->result();
    if (page) WebBrowser1->setHtml(QString::fromUtf8(page->data(), page->size()));
    watcher->deleteLater();
  });
  // QtConcurrent::run stores its own copy of the request for FetchNotes on a pool thread, so
  // nothing refers to this function's locals after it returns.
  watcher->setFuture(QtConcurrent::run(FetchNotes, request));
}

void TFYesNoDialog::SetUrlOpener(std::function<void(const QUrl&)> open) {
  openUrl_ = std::move(open);
}

bool TFYesNoDialog::OpenLink(const QString& address) {
  // Strict parsing turns malformed text into an invalid URL, which IsWebAddress then rejects.
  const QUrl url(address, QUrl::StrictMode);
  if (!IsWebAddress(url)) return false;
  openUrl_(url);
  return true;
}

void TFYesNoDialog::OKBtnClick() {
  answer_ = kUpdate;
  close();
}

void TFYesNoDialog::CancelBtnClick() {
  answer_ = kCancel;
  close();
}

// Esc sets kCancel (7) and closes here, instead of QDialog's own handling of the key.
void TFYesNoDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    answer_ = kCancel;
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFYesNoDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbURLDocumento && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lbURLDocumentoClick();
    // Returning true consumes the release, so the label sees no click of its own.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFYesNoDialog::lbURLDocumentoClick() {
  // The wait cursor covers the opener's call. restoreOverrideCursor pops it once OpenLink returns,
  // whether or not anything was opened.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  OpenLink(lbURLDocumento->text());
  QApplication::restoreOverrideCursor();
}

}  // namespace ovisto::console
