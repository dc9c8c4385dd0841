/*
 * Builds and runs the service configuration dialog: a header band, an option tree whose current
 * node chooses which of two pages is shown, the pages' fields, and the Refresh, Cancel and Accept
 * actions with their buttons. Every edit and check box reports to edHttpPortChange, which sets the
 * changed flag that enables Accept and Refresh. CargarConfig fills the controls from the data
 * module's stored settings, and GuardarConfig checks the fields before writing them back; two
 * password flags decide whether the stored No-IP password is replaced. The manual No-IP update
 * runs on the pool through a future watcher whose finished signal brings the outcome back to the
 * window thread.
 */
#include "console/ConfigDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>

#include <QtConcurrent/QtConcurrentRun>

#include "console/ConsoleIcons.h"
#include "console/DataModule.h"
#include "console/ServiceSettings.h"
#include "platform/fb/DbError.h"

namespace ovisto::console {

namespace {

// tvOpcionesChange reads this role to pick the page, so a new node needs a matching case there.
constexpr int kPageIndexRole = Qt::UserRole;  // the node's page: 0 service, 1 dynamic IP

QLabel* PageTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  QFont font = title->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 2);
  title->setFont(font);
  QPalette palette = title->palette();
  // The title takes the accent colour, darkened so it stands out on the page's plain background.
  palette.setColor(QPalette::WindowText, AccentColour().darker(130));
  title->setPalette(palette);
  return title;
}

QLineEdit* DigitsEdit(int maxDigits, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // With maxDigits 5 the pattern becomes "\d{0,5}", so only up to five digits can be typed. An
  // empty text is still accepted here, so NumberIn does the range check.
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QString("\\d{0,%1}").arg(maxDigits)), edit));
  edit->setMaxLength(maxDigits);
  edit->setMaximumWidth(120);
  return edit;
}

// The edit's text as an integer from `lowest` to `highest`; nothing otherwise.
std::optional<std::int32_t> NumberIn(const QLineEdit* edit, std::int64_t lowest,
                                     std::int64_t highest) {
  bool ok = false;
  // An empty or non-numeric text makes toLongLong fail, so ok stays false and nothing is returned.
  // For example, " 8080 " is trimmed and gives 8080, while "70000" parses but fails against a
  // highest of 65535.
  const qlonglong value = edit->text().trimmed().toLongLong(&ok);
  if (!ok || value < lowest || value > highest) return std::nullopt;
  // The cast cannot lose digits, because every caller's highest is at most the largest int32.
  return static_cast<std::int32_t>(value);
}

}  // namespace

TFOvistoConfig::TFOvistoConfig(TOvistoData& dataModule, QWidget* parent)
    : QDialog(parent), data_(dataModule), noIpUpdate_(new QFutureWatcher<NoIpResult>(this)) {
  setObjectName("FOvistoConfig");
  setWindowTitle(QString::fromUtf8("Ovisto - Configuración"));
  setFixedSize(600, 450);

  // Header.
  auto* header = new QWidget(this);
  header->setObjectName("pnCabecera");
  header->setAutoFillBackground(true);
  QPalette band = header->palette();
  band.setColor(QPalette::Window, AccentColour());
  band.setColor(QPalette::WindowText, Qt::white);
  header->setPalette(band);
  header->setFixedHeight(64);
  auto* logo = new QLabel(header);
  logo->setPixmap(LogoPixmap(44));
  auto* product = new QLabel("Ovisto Server", header);
  QFont big = product->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 5);
  product->setFont(big);
  auto* purpose = new QLabel(QString::fromUtf8("Configuración del Servicio"), header);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(product);
  titles->addWidget(purpose);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(12, 6, 12, 6);
  headerLayout->addWidget(logo);
  headerLayout->addSpacing(8);
  headerLayout->addLayout(titles, 1);

  // Option tree.
  auto* options = new QWidget(this);
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  optionsLayout->addWidget(new QLabel(QString::fromUtf8("Selecciona opción:"), options));
  tvOpciones = new QTreeWidget(options);
  tvOpciones->setObjectName("tvOpciones");
  tvOpciones->setHeaderHidden(true);
  tvOpciones->setRootIsDecorated(false);
  tvOpciones->setFixedWidth(160);
  auto* general = new QTreeWidgetItem(tvOpciones, {"General"});
  general->setData(0, kPageIndexRole, 0);
  general->setIcon(0, IconOf(CommandIcon::Settings));
  auto* dynamicIp = new QTreeWidgetItem(tvOpciones, {QString::fromUtf8("IP dinámica")});
  dynamicIp->setData(0, kPageIndexRole, 1);
  dynamicIp->setIcon(0, IconOf(CommandIcon::Update));
  optionsLayout->addWidget(tvOpciones, 1);
  // Picking a node only switches the visible page; it never marks the settings as changed.
  connect(tvOpciones, &QTreeWidget::currentItemChanged, this, &TFOvistoConfig::tvOpcionesChange);

  // Service page.
  pnGeneral = new QWidget(this);
  pnGeneral->setObjectName("pnGeneral");
  edHttpPort = DigitsEdit(5, pnGeneral);
  edHttpPort->setObjectName("edHttpPort");
  cbhttps =
      new QCheckBox(QString::fromUtf8("Habilitar el uso de conexión segura (HTTPS)"), pnGeneral);
  cbhttps->setObjectName("cbhttps");
  cbhttps->setChecked(true);
  // The box stays hidden and checked. Its value is still loaded and saved, so whatever the store
  // holds is written back unchanged.
  cbhttps->setVisible(false);
  edMaxMem = DigitsEdit(10, pnGeneral);
  edMaxMem->setObjectName("edMaxMem");
  auto* generalLayout = new QVBoxLayout(pnGeneral);
  generalLayout->addWidget(PageTitle("Servicio Ovisto", pnGeneral));
  auto* generalFields = new QFormLayout;
  generalFields->addRow("Puerto servidor:   ", edHttpPort);
  generalFields->addRow(QString::fromUtf8("Máxima memoria a utilizar (GB):   "), edMaxMem);
  generalLayout->addLayout(generalFields);
  generalLayout->addWidget(cbhttps);
  generalLayout->addStretch();

  // Dynamic-IP page.
  pnNoIp = new QWidget(this);
  pnNoIp->setObjectName("pnNoIp");
  cbnoip = new QCheckBox(QString::fromUtf8("Habilitar IP dinámica"), pnNoIp);
  cbnoip->setObjectName("cbnoip");
  ednoipHost = new QLineEdit(pnNoIp);
  ednoipHost->setObjectName("ednoipHost");
  ednoipHost->setMaxLength(253);
  ednoipUsuario = new QLineEdit(pnNoIp);
  ednoipUsuario->setObjectName("ednoipUsuario");
  ednoipUsuario->setMaxLength(100);
  ednoipPassword = new QLineEdit(pnNoIp);
  ednoipPassword->setObjectName("ednoipPassword");
  ednoipPassword->setEchoMode(QLineEdit::Password);
  ednoipPassword->setMaxLength(100);
  btnoip = new QPushButton("Actualizar ahora", pnNoIp);
  btnoip->setObjectName("btnoip");
  btnoip->setIcon(IconOf(CommandIcon::Update));
  auto* noIpLayout = new QVBoxLayout(pnNoIp);
  noIpLayout->addWidget(PageTitle(QString::fromUtf8("Mantenimiento IP dinámica (no-ip)"), pnNoIp));
  noIpLayout->addWidget(cbnoip);
  auto* noIpFields = new QFormLayout;
  noIpFields->addRow("Host:", ednoipHost);
  noIpFields->addRow("Usuario:", ednoipUsuario);
  noIpFields->addRow("Password:", ednoipPassword);
  noIpLayout->addLayout(noIpFields);
  noIpLayout->addWidget(btnoip, 0, Qt::AlignRight);
  noIpLayout->addStretch();
  connect(btnoip, &QPushButton::clicked, this, &TFOvistoConfig::btnoipClick);
  // finished is delivered to this window-thread object, so NoIpUpdateEnded may touch widgets even
  // though the work ran on the pool.
  connect(noIpUpdate_, &QFutureWatcher<NoIpResult>::finished, this,
          &TFOvistoConfig::NoIpUpdateEnded);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(12, 12, 12, 0);
  body->addWidget(options);
  body->addWidget(pnGeneral, 1);
  body->addWidget(pnNoIp, 1);

  // Actions and their buttons.
  acAccept = new QAction("&Aceptar", this);
  acAccept->setObjectName("acAccept");
  acCancel = new QAction("&Cancelar", this);
  acCancel->setObjectName("acCancel");
  acRefresh = new QAction("&Recargar", this);
  acRefresh->setObjectName("acRefresh");
  connect(acAccept, &QAction::triggered, this, &TFOvistoConfig::acAcceptExecute);
  connect(acCancel, &QAction::triggered, this, &TFOvistoConfig::acCancelExecute);
  connect(acRefresh, &QAction::triggered, this, &TFOvistoConfig::acRefreshExecute);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 8, 12, 12);
  for (QAction* action : {acRefresh, acCancel, acAccept}) {
    auto* button = new QPushButton(action->text(), this);
    // "acAccept" gives "btAccept": the two-letter prefix is dropped and "bt" is put in its place.
    button->setObjectName("bt" + action->objectName().mid(2));
    // Without auto-default, Enter in an edit does not press whichever button happens to be first.
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Each button follows its action's enabled state, so UpdateActions only has to switch the
    // actions.
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
    // The stretch after Refresh pushes Cancel and Accept to the right edge.
    if (action == acRefresh) {
      buttons->addWidget(button);
      buttons->addStretch();
    } else {
      buttons->addWidget(button);
    }
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(header);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);

  // These connections are made before CargarConfig. Its setText calls therefore set changed_,
  // which CargarConfig clears again at its end.
  for (QLineEdit* edit : {edHttpPort, edMaxMem, ednoipHost, ednoipUsuario, ednoipPassword})
    connect(edit, &QLineEdit::textChanged, this, &TFOvistoConfig::edHttpPortChange);
  for (QCheckBox* box : {cbhttps, cbnoip})
    connect(box, &QCheckBox::clicked, this, &TFOvistoConfig::edHttpPortChange);
  // textEdited fires only on typing, never on setText. So loading the password does not count as
  // an edit, which GuardarConfig relies on.
  connect(ednoipPassword, &QLineEdit::textEdited, this, [this] { passwordEdited_ = true; });

  CargarConfig();
  tvOpciones->expandAll();
  tvOpciones->setCurrentItem(general);
  // The explicit call makes the shown page match the current node even if setCurrentItem emitted
  // no change signal. It is harmless when it did, because both pages are hidden first.
  tvOpcionesChange();
}

TFOvistoConfig::~TFOvistoConfig() {
  // An update still running ends on the pool; its answer is no longer shown.
  if (noIpUpdate_->isRunning()) {
    // Disconnecting stops finished from calling NoIpUpdateEnded on a dialog being destroyed. The
    // busy cursor pushed in btnoipClick is popped here, because NoIpUpdateEnded will not run to do
    // it.
    noIpUpdate_->disconnect(this);
    QApplication::restoreOverrideCursor();
  }
}

void TFOvistoConfig::UpdateActions() {
  acAccept->setEnabled(changed_);
  acRefresh->setEnabled(changed_);
}

void TFOvistoConfig::edHttpPortChange() {
  changed_ = true;
  UpdateActions();
}

// OpenConfig comes first so that the store read on the next line is ready.
void TFOvistoConfig::CargarConfig() {
  data_.OpenConfig();
  const ServiceSettings settings = ReadServiceSettings(data_.OvistoConfig(), data_.NoIpPassword());
  edHttpPort->setText(QString::number(settings.puerto));
  cbhttps->setChecked(settings.https);
  edMaxMem->setText(QString::number(settings.maxMem));
  cbnoip->setChecked(settings.noIpHabilitado);
  ednoipHost->setText(QString::fromStdString(settings.noIpHost));
  ednoipUsuario->setText(QString::fromStdString(settings.noIpUser));
  // Only when the stored password cannot be opened does the edit keep its old text; GuardarConfig
  // then keeps the stored one unless the operator types over it.
  passwordUnreadable_ = !settings.noIpPass.has_value();
  if (settings.noIpPass) ednoipPassword->setText(QString::fromStdString(*settings.noIpPass));
  passwordEdited_ = false;
  // Debug has no control; it is remembered so that GuardarConfig writes it back as read.
  debug_ = settings.debug;
  data_.StartExternalIPTask(1);
  // The flag is cleared only after every setText, since each of them set it through
  // edHttpPortChange.
  changed_ = false;
  UpdateActions();
}

bool TFOvistoConfig::GuardarConfig() {
  const QString title = QApplication::applicationName();
  // refuse switches the tree to the field's page (0 for the port and memory, 1 for the No-IP
  // fields), focuses and selects the field, and returns false so each check can return it
  // directly.
  auto refuse = [this, &title](QLineEdit* field, const QString& text) {
    QMessageBox::warning(this, title, text);
    tvOpciones->setCurrentItem(
        tvOpciones->topLevelItem(field == edHttpPort || field == edMaxMem ? 0 : 1));
    field->setFocus();
    field->selectAll();
    return false;
  };
  ServiceSettings settings;
  // Both numbers are checked before anything is written. A wrong field therefore leaves the store
  // untouched and the dialog open.
  const auto puerto = NumberIn(edHttpPort, 1, 65535);
  if (!puerto)
    return refuse(edHttpPort,
                  QString::fromUtf8("El puerto del servidor debe ser un número entre 1 y 65535."));
  const auto maxMem = NumberIn(edMaxMem, 0, std::numeric_limits<std::int32_t>::max());
  if (!maxMem)
    return refuse(edMaxMem,
                  QString::fromUtf8("La memoria máxima debe ser un número entre 0 y 2147483647."));
  settings.puerto = *puerto;
  settings.https = cbhttps->isChecked();
  settings.maxMem = *maxMem;
  settings.noIpHabilitado = cbnoip->isChecked();
  settings.noIpHost = ednoipHost->text().trimmed().toStdString();
  settings.noIpUser = ednoipUsuario->text().trimmed().toStdString();
  if (passwordUnreadable_ && !passwordEdited_) {
    settings.noIpPass.reset();  // keep what is stored
  } else {
    settings.noIpPass = ednoipPassword->text().toStdString();
  }
  settings.debug = debug_;
  try {
    WriteServiceSettings(data_.OvistoConfig(), data_.NoIpPassword(), settings);
  } catch (const std::invalid_argument& error) {
    QMessageBox::warning(this, title, QString::fromStdString(error.what()));
    return false;
  } catch (const std::exception& error) {
    QMessageBox::critical(this, title, QString::fromStdString(fb::MessageOf(error)));
    return false;
  }
  // Once a new password has been stored it is readable again, so later saves write the edit's
  // text.
  if (settings.noIpPass) passwordUnreadable_ = false;
  passwordEdited_ = false;
  changed_ = false;
  UpdateActions();
  return true;
}

void TFOvistoConfig::acAcceptExecute() {
  // The dialog closes only when the save succeeded; otherwise refuse or the error box has already
  // explained why.
  if (GuardarConfig()) accept();
}

void TFOvistoConfig::acCancelExecute() {
  reject();
}

void TFOvistoConfig::acRefreshExecute() {
  CargarConfig();
}

void TFOvistoConfig::tvOpcionesChange() {
  pnGeneral->hide();
  pnNoIp->hide();
  const QTreeWidgetItem* node = tvOpciones->currentItem();
  if (node == nullptr) return;
  // A node with any other index leaves both pages hidden.
  switch (node->data(0, kPageIndexRole).toInt()) {
    case 0: pnGeneral->show(); break;
    case 1: pnNoIp->show(); break;
    default: break;
  }
}

bool TFOvistoConfig::NoIpUpdateRunning() const {
  return noIpUpdate_->isRunning();
}

void TFOvistoConfig::btnoipClick() {
  // Only one update runs at a time; the button is also disabled while it runs.
  if (noIpUpdate_->isRunning()) return;
  NoIpAccount account;
  account.host = ednoipHost->text().trimmed().toStdString();
  account.user = ednoipUsuario->text().trimmed().toStdString();
  // The host and user are trimmed but the password is sent as typed. The current texts are used
  // even if they have not been saved.
  account.password = ednoipPassword->text().toStdString();
  btnoip->setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  TOvistoData* dataModule = &data_;
  // The account is captured by value and the data module by pointer, so the worker reads no
  // widget. The dialog's destructor does not wait for it.
  noIpUpdate_->setFuture(QtConcurrent::run(
      &data_.Pool(), [dataModule, account] { return dataModule->SendNoIpUpdate(account); }));
}

void TFOvistoConfig::NoIpUpdateEnded() {
  QApplication::restoreOverrideCursor();
  btnoip->setEnabled(true);
  // result() is safe here because finished means the future holds its value.
  const NoIpResult result = noIpUpdate_->result();
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                  QString::fromStdString(NoIpMessage(result, data_.ExternalIP())), QMessageBox::Ok,
                  this);
  box.exec();
}

}  // namespace ovisto::console
