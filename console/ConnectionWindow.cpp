/*
 * Builds and runs the modal editor of one CONEXION row. The constructor lays out the controls and
 * loads them from the TConexionBD; for a new connection that is an object the dialog owns,
 * numbered by NextId. FillControls copies the object into the controls again each time the dialog
 * is shown. The database path enters only through ChooseDatabase, and its file must first pass the
 * administrator's login. Closing with OK goes through done, where FormCloseQuery copies the
 * controls back into the object and inserts or updates it in one write transaction, or keeps the
 * dialog open when that fails.
 */
#include "console/ConnectionWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/DataModule.h"
#include "console/SystemDbWork.h"
#include "console/WindowParts.h"
#include "platform/fb/DbError.h"
#include "shared/business/DatabaseConnection.h"

namespace ovisto::console {

namespace {

// A Qt name filter: entries are separated by ";;", each with its patterns in parentheses.
constexpr const char* kFilter =
    "Base de datos Firebird (*.fdb);;Base de datos Interbase (*.ib *.gdb);;Todos los Archivos "
    "(*)";

}  // namespace

TFConexion::TFConexion(TOvistoData& dataModule, TConexionBD* conexion, QWidget* parent)
    : QDialog(parent), data_(dataModule), conexion_(conexion), nueva_(conexion == nullptr) {
  if (nueva_) {
    // A new connection lives in own_ for the dialog's lifetime, and conexion_ points at it, so the
    // rest of the code treats new and loaded connections alike.
    own_ = std::make_unique<TConexionBD>();
    conexion_ = own_.get();
    conexion_->Clear();
    // The id is fetched now in its own read transaction, so lbID can show it before anything is
    // saved.
    ReadInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) { conexion_->NextId(t); });
  }
  setObjectName("FConexion");
  setWindowTitle(QString::fromUtf8("Conexión a Base de Datos"));
  // Title bar only: without WindowCloseButtonHint there is no close button, so the dialog closes
  // through its buttons or Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  lbID = new QLabel(this);
  lbID->setObjectName("lbID");
  edDescripcion = new QLineEdit(this);
  edDescripcion->setObjectName("edDescripcion");
  edDescripcion->setMaxLength(150);
  edIPServidor = new QLineEdit(this);
  edIPServidor->setObjectName("edIPServidor");
  // Accepts up to four dot-separated groups of at most three digits, and any group may be empty.
  // So partial input such as "10.0." passes while typing, while "10.0.0.1.5" is refused.
  edIPServidor->setValidator(new QRegularExpressionValidator(
      QRegularExpression(R"(^(\d{1,3})?(\.(\d{1,3})?){0,3}$)"), edIPServidor));
  edIPServidor->setMaximumWidth(140);
  edBaseDatos = new QLineEdit(this);
  edBaseDatos->setObjectName("edBaseDatos");
  // Read-only: the path is set only by FillControls or by edBaseDatosAfterDialog after a
  // successful login.
  edBaseDatos->setReadOnly(true);
  btBaseDatos = new QToolButton(this);
  btBaseDatos->setObjectName("btBaseDatos");
  btBaseDatos->setText("...");
  cbActiva = new QCheckBox(this);
  cbActiva->setObjectName("cbActiva");
  lbActiva = new QLabel(this);
  lbActiva->setObjectName("lbActiva");
  QFont bold = lbActiva->font();
  bold.setBold(true);
  lbActiva->setFont(bold);
  connect(cbActiva, &QCheckBox::clicked, this, [this] { cbActivaClick(); });
  connect(btBaseDatos, &QToolButton::clicked, this, [this] { ChooseDatabase(); });
  connect(edDescripcion, &QLineEdit::textChanged, this, [this] { acAceptarUpdate(); });
  connect(edBaseDatos, &QLineEdit::textChanged, this, [this] { acAceptarUpdate(); });

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(edBaseDatos, 1);
  pathRow->addWidget(btBaseDatos);
  auto* activeRow = new QHBoxLayout;
  activeRow->addWidget(cbActiva);
  activeRow->addWidget(lbActiva);
  activeRow->addStretch();
  auto* form = new QFormLayout;
  form->addRow("ID", lbID);
  form->addRow("Nombre", edDescripcion);
  form->addRow("IP Servidor", edIPServidor);
  form->addRow("Base de datos a publicar", pathRow);
  form->addRow("", activeRow);
  QVBoxLayout* body = LayOutUnderHeader(this, QString::fromUtf8("Conexión de base de datos"));
  body->addLayout(form);
  body->addStretch();
  body->addLayout(AcceptCancelRow(this, bbAceptar, bbCancelar));
  bbAceptar->setObjectName("acAceptar");
  bbCancelar->setObjectName("acCancelar");
  resize(560, 300);

  FillControls();
  lbID->setText(QString::number(conexion_->GetIdConexion()));
}

TFConexion::~TFConexion() = default;

void TFConexion::FillControls() {
  cbActiva->setChecked(conexion_->GetActiva());
  // setChecked does not emit clicked, so the label is brought in line by hand.
  cbActivaClick();
  edDescripcion->setText(QString::fromStdString(conexion_->GetDescripcion()));
  edIPServidor->setText(QString::fromStdString(conexion_->GetIP()));
  edBaseDatos->setText(QString::fromStdString(conexion_->GetBDPath()));
  acAceptarUpdate();
}

void TFConexion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing copies conexion_ into the controls again, so they reflect the object as it is at
  // that moment.
  FillControls();
}

void TFConexion::cbActivaClick() {
  const bool active = cbActiva->isChecked();
  lbActiva->setText(active ? "Activa" : "INACTIVA");
  QPalette palette = lbActiva->palette();
  palette.setColor(QPalette::WindowText, active ? QColor(Qt::darkGreen) : QColor(Qt::red));
  lbActiva->setPalette(palette);
}

void TFConexion::acAceptarUpdate() {
  bbAceptar->setEnabled(!edDescripcion->text().isEmpty() && !edBaseDatos->text().isEmpty());
}

void TFConexion::edBaseDatosBeforeDialog(QFileDialog& dialog) {
  dialog.setWindowTitle("Elige base de datos");
  dialog.setNameFilter(kFilter);
  dialog.setDefaultSuffix("fdb");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog starts in the data root's "data" folder only when there is no current path;
  // otherwise selectFile below opens it at the current file.
  if (edBaseDatos->text().isEmpty()) {
    dialog.setDirectory(QString::fromStdString(data_.DataRoot().string() + "/data"));
  }
  dialog.selectFile(edBaseDatos->text());
}

void TFConexion::ChooseDatabase() {
  QFileDialog dialog(this);
  edBaseDatosBeforeDialog(dialog);
  // Cancel or an empty selection leaves the name and the path as they were.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  edBaseDatosAfterDialog(dialog.selectedFiles().front());
}

void TFConexion::edBaseDatosAfterDialog(const QString& file) {
  const QFileInfo info(file);
  if (edDescripcion->text().isEmpty()) {
    QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    // Example: "empresa.fdb" has its dot at 7, and ".fdb" is removed, giving "empresa";
    // "a.fdb.fdb" becomes "a", because both occurrences go.
    if (dot >= 0) name.replace(name.mid(dot), QString());  // wherever the extension occurs
    edDescripcion->setText(name);
  }
  // A file name that is only an extension, such as ".fdb", leaves the name empty; the warning is
  // shown and the login still goes ahead.
  if (edDescripcion->text().isEmpty()) {
    ShowMessage(this, "Error", QString::fromUtf8("Debe añadir una descripción para esta conexión"),
                QMessageBox::Warning);
  }
  // Every file is taken only after the administrator's login to it, a nameless one too.
  try {
    // LoginAlmacen either returns true or throws, on an attach error or a refused login, so a
    // failure reaches the catch and then the clearing below.
    if (data_.LoginAlmacen(edIPServidor->text().toStdString(), file.toStdString(), this)) {
      edBaseDatos->setText(file);
      return;
    }
  } catch (const std::exception& error) {
    ShowMessage(this, "Error",
                QString::fromUtf8("Error haciendo login en la base de datos seleccionada: \r\n") +
                    QString::fromStdString(fb::MessageOf(error)),
                QMessageBox::Warning);
  }
  // After a failed login both fields are emptied, and the textChanged signals then disable
  // Aceptar.
  edDescripcion->clear();
  edBaseDatos->clear();
}

bool TFConexion::FormCloseQuery(int result) {
  // Cancel, Escape and any other result that is not OK close without writing.
  if (result != QDialog::Accepted) return true;
  // The active flag is copied even when the check below keeps the dialog open.
  conexion_->SetActiva(cbActiva->isChecked());
  if (edBaseDatos->text().isEmpty()) {
    edBaseDatos->setFocus(Qt::OtherFocusReason);
    return false;
  }
  try {
    conexion_->SetDescripcion(edDescripcion->text().toStdString());
    QString path = edBaseDatos->text();
    // Quotes are dropped from the stored path: "\"/data/a.fdb\"" is saved as /data/a.fdb.
    path.remove('"');
    conexion_->SetBDPath(path.toStdString());
    conexion_->SetIP(edIPServidor->text().toStdString());
    // nueva_ is fixed in the constructor, so a new connection stays an insert on every attempt.
    WriteInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) {
      if (nueva_) {
        conexion_->Insert(t);
      } else {
        conexion_->Update(t);
      }
    });
    return true;
  } catch (const std::exception& error) {
    ShowMessage(this, "Error", QString::fromStdString(fb::MessageOf(error)), QMessageBox::NoIcon);
    edDescripcion->setFocus(Qt::OtherFocusReason);
    return false;
  }
}

void TFConexion::done(int result) {
  // accept, reject and the closing paths of exec all end in done, so returning here without
  // calling the base keeps the dialog open.
  if (!FormCloseQuery(result)) return;
  QDialog::done(result);
}

}  // namespace ovisto::console
