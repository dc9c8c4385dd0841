/*
 * Builds the user maintenance window on the maintenance window base. The constructor passes the
 * base a new TUsuario and the user texts, lays out the general-data box, and ties every edit to
 * MarkModified. The base works through the overrides: the user code is the key, FillControls and
 * EmptyControls show or blank a record, and TakeFormIntoRecord copies the controls back. Profile
 * names are read from the system database in a read transaction. A profile is chosen in
 * TFBuscarPerfil and confirmed by loading it. An event filter on the picture unmasks the password
 * only while the mouse button is held on it.
 */
#include "console/UserWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include "console/DataModule.h"
#include "console/ProfileSearchDialog.h"
#include "console/SystemDbWork.h"
#include "console/WindowParts.h"
#include "platform/fb/DbError.h"
#include "shared/business/User.h"

namespace ovisto::console {

namespace {

TMaintenanceWindow::Texts UserTexts() {
  TMaintenanceWindow::Texts texts;
  texts.caption = "Mantenimiento de Usuarios";
  texts.subject = "Usuarios";
  texts.notFound = QString::fromUtf8("El usuario no existe. ¿Desea darlo de alta?\n\n");
  texts.emptyCodeOnAdd = QString::fromUtf8("Debe seleccionar un código de usuario");
  texts.alreadyExists = "El usuario ya existe";
  texts.deleteQuestionStart = QString::fromUtf8("¿Seguro que desea borrar el usuario ");
  texts.listQuery = "SELECT * FROM USUARIO\nORDER BY USUARIO_";
  texts.keyField = "USUARIO_";
  // Each column is a field of the query, its heading and its width. The first column has a blank
  // heading and shows IMAGEN.
  texts.listColumns = {{"IMAGEN", " ", 20},       {"USUARIO_", QString::fromUtf8("Código"), 80},
                       {"NOMBRE", "Nombre", 160}, {"PERFIL_", "Perfil", 70},
                       {"LOGIN", "Login", 90},    {"NOMBRE_COMPLETO", "Nombre completo", 300}};
  return texts;
}

// setMaxLength also cuts text given through setText, not only typed text, so every limit here must
// cover what the record can hold.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  return edit;
}

// Only the look of a link (blue text and a pointing hand). No action is connected here.
void MakeLink(QLineEdit* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, Qt::blue);
  edit->setPalette(palette);
  edit->setCursor(Qt::PointingHandCursor);
}

std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

}  // namespace

TFMantenUsuarios::TFMantenUsuarios(TOvistoData& dataModule, QWidget* parent)
    : TMaintenanceWindow(dataModule, std::make_unique<TUsuario>(), UserTexts(), parent) {
  // The cast holds because the record handed to the base a line earlier is a TUsuario. The base
  // owns it, so the pointer lives as long as the window.
  usuario_ = static_cast<TUsuario*>(&Record());
  setObjectName("FMantenUsuarios");
  setMinimumSize(820, 585);
  dbgUsuarios = ListGrid();
  dbgUsuarios->setObjectName("dbgUsuarios");

  QWidget* box = gbDatosGenerales;
  edNombre = MakeEdit(box, "edNombre", 20);
  edNombreCompleto = MakeEdit(box, "edNombreCompleto", 80);
  edLogin = MakeEdit(box, "edLogin", 8);
  edPassword = MakeEdit(box, "edPassword", 8);
  edPassword->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edPassword->setEchoMode(QLineEdit::Password);
  imgShowPass = new QLabel(box);
  imgShowPass->setObjectName("imgShowPass");
  imgShowPass->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  imgShowPass->setCursor(Qt::PointingHandCursor);
  // Sends the picture's mouse events to eventFilter, which shows the password while the button is
  // held.
  imgShowPass->installEventFilter(this);
  edEmail = MakeEdit(box, "edEmail", 40);
  MakeLink(edEmail);
  // As long as the column: a shorter limit would cut stored addresses when they are shown.
  edEmailCC = MakeEdit(box, "edEmailCC", 255);
  MakeLink(edEmailCC);
  // Read only: its length limit would only cut a chosen code of more than three letters.
  edPerfil = MakeEdit(box, "edPerfil", 8);
  edPerfil->setReadOnly(true);
  edPerfil->setMaximumWidth(90);
  btPerfil = new QToolButton(box);
  btPerfil->setObjectName("btPerfil");
  btPerfil->setText("...");
  lbNombrePerfil = new QLabel(box);
  lbNombrePerfil->setObjectName("lbNombrePerfil");

  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(edPassword);
  passwordRow->addWidget(imgShowPass);
  passwordRow->addStretch();
  auto* profileRow = new QHBoxLayout;
  profileRow->addWidget(edPerfil);
  profileRow->addWidget(btPerfil);
  profileRow->addWidget(lbNombrePerfil, 1);
  auto* form = new QFormLayout(box);
  form->addRow("Nombre :", edNombre);
  form->addRow("Apellidos :", edNombreCompleto);
  form->addRow("Login :", edLogin);
  form->addRow("Password :", passwordRow);
  form->addRow("Email :", edEmail);
  form->addRow("CC :", edEmailCC);
  form->addRow("Perfil :", profileRow);

  for (QLineEdit* edit :
       {edNombre, edNombreCompleto, edLogin, edPassword, edEmail, edEmailCC, edPerfil}) {
    // textChanged also fires when FillControls or EmptyControls set the text, not only on typing.
    connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
  }
  connect(btPerfil, &QToolButton::clicked, this, [this] { btPerfilClick(); });
  lbNombrePerfil->clear();
  // Runs last, once every control the overrides touch exists.
  Start();
}

TFMantenUsuarios::~TFMantenUsuarios() = default;

std::string TFMantenUsuarios::RecordCode() const {
  return usuario_->GetCodigo();
}

void TFMantenUsuarios::SetRecordCode(const std::string& code) {
  usuario_->SetCodigo(code);
}

QWidget* TFMantenUsuarios::FirstDataControl() {
  return edNombre;
}

// An empty code returns at once without reading the database. A failed read leaves the label empty
// instead of reporting an error.
QString TFMantenUsuarios::ProfileName(const std::string& code) {
  if (code.empty()) return {};
  TPerfil perfil;
  perfil.SetCodigo(code);
  try {
    ReadInTransaction(Data().BDOvistoSIS(), [&](fb::Transaction& t) { perfil.Load(t); });
  } catch (const std::exception&) {
    return {};  // the label only helps the operator
  }
  return QString::fromStdString(perfil.GetNombre());
}

void TFMantenUsuarios::FillControls() {
  edNombre->setText(QString::fromStdString(usuario_->GetNombre()));
  edNombreCompleto->setText(QString::fromStdString(usuario_->GetNombreCompleto()));
  edLogin->setText(QString::fromStdString(usuario_->GetLogin()));
  edPassword->clear();  // the stored password is never shown
  edEmail->setText(QString::fromStdString(usuario_->GetEmail()));
  edEmailCC->setText(QString::fromStdString(usuario_->GetEmailCC()));
  const std::string& profile = usuario_->GetPerfil().GetCodigo();
  edPerfil->setText(QString::fromStdString(profile));
  // Costs one read of the system database for each shown record that has a profile.
  lbNombrePerfil->setText(ProfileName(profile));
}

void TFMantenUsuarios::EmptyControls() {
  for (QLineEdit* edit :
       {edNombre, edNombreCompleto, edLogin, edPassword, edEmail, edEmailCC, edPerfil})
    edit->clear();
  lbNombrePerfil->clear();
}

void TFMantenUsuarios::TakeFormIntoRecord() {
  usuario_->SetNombre(Text(edNombre));
  usuario_->SetNombreCompleto(Text(edNombreCompleto));
  usuario_->SetLogin(Text(edLogin));
  // An empty field keeps the stored password.
  if (!edPassword->text().isEmpty()) usuario_->SetPass(Text(edPassword));
  usuario_->SetEmail(Text(edEmail));
  usuario_->SetEmailCC(Text(edEmailCC));
  // edPerfil is read only, so its code comes from FillControls or btPerfilClick.
  usuario_->GetPerfil().SetCodigo(Text(edPerfil));
}

void TFMantenUsuarios::PrepareInsert(const std::string& code) {
  usuario_->SetLogin(code);
  // A user added as "ana" gets "ana" as both login and password.
  usuario_->SetPass(code);
}

void TFMantenUsuarios::OnReset() {
  // Masks the field again, whatever state the picture left it in.
  edPassword->setEchoMode(QLineEdit::Password);
}

void TFMantenUsuarios::btPerfilClick() {
  std::string chosen;
  {
    // The inner scope destroys the search dialog before the database is read. A cancelled search
    // returns with nothing changed.
    TFBuscarPerfil search(Data(), this);
    search.SetPerfil(edPerfil->text());
    if (search.exec() != QDialog::Accepted) return;
    chosen = search.Perfil().toStdString();
  }
  TPerfil perfil;
  perfil.SetCodigo(chosen);
  std::int32_t found = 0;
  try {
    // Load's result is the number of profiles found. If it throws, found stays 0.
    ReadInTransaction(Data().BDOvistoSIS(), [&](fb::Transaction& t) { found = perfil.Load(t); });
  } catch (const std::exception& error) {
    ShowWriteFailure(error);
  }
  // When found is 0 (no such profile, or a failed read), both the code and the name are cleared.
  // The form is marked modified either way.
  edPerfil->setText(found > 0 ? QString::fromStdString(perfil.GetCodigo()) : QString());
  lbNombrePerfil->setText(found > 0 ? QString::fromStdString(perfil.GetNombre()) : QString());
  MarkModified();
}

bool TFMantenUsuarios::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgShowPass) {
    if (event->type() == QEvent::MouseButtonPress) {
      edPassword->setEchoMode(QLineEdit::Normal);
      // Returning true consumes the press and release, so the picture does nothing else with them.
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      edPassword->setEchoMode(QLineEdit::Password);
      return true;
    }
  }
  return TMaintenanceWindow::eventFilter(watched, event);
}

}  // namespace ovisto::console
