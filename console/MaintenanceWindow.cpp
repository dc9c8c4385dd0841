/*
 * Implements the shared maintenance dialog: the constructor builds the tool bar, the code field
 * and the pages "Datos" and "Buscar", and the derived window calls Start to show no record and
 * open on the list. The business object's flags drive UpdateActions, which runs after every change
 * of the record's state. A focus-out of the code field, caught in eventFilter, runs edCodigoExit,
 * then LookUp, LoadByCode and, when the code is not found, OfferToAdd; SettleUnsavedEdits guards
 * every switch to another record. Each read or write is its own transaction on BDOvistoSIS,
 * failures go through ShowWriteFailure, and done closes only after FormCloseQuery agrees.
 */
#include "console/MaintenanceWindow.h"

#include <QAction>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "console/DataModule.h"
#include "console/SystemDbWork.h"
#include "console/WindowParts.h"
#include "platform/fb/DbError.h"
#include "shared/business/BusinessObject.h"

namespace ovisto::console {

namespace {

constexpr const char* kSaveQuestion = "¿Desea guardar las modificaciones?\n\n";
// Caps what the code field accepts at 8 characters.
constexpr int kCodeLength = 8;

std::string Trimmed(const QString& text) {
  return text.trimmed().toStdString();
}

// The action is added to the owner with a window shortcut context, so its key works while any
// control of the dialog has the focus.
QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const QKeySequence& key) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  owner->addAction(action);
  return action;
}

}  // namespace

TMaintenanceWindow::TMaintenanceWindow(TOvistoData& dataModule,
                                       std::unique_ptr<TObjetoGestion> record, Texts texts,
                                       QWidget* parent)
    : QDialog(parent), data_(dataModule), record_(std::move(record)), texts_(std::move(texts)) {
  setWindowTitle(texts_.caption);

  tbAcciones = new QToolBar(this);
  tbAcciones->setObjectName("tbAcciones");
  tbAcciones->setToolButtonStyle(Qt::ToolButtonTextOnly);
  acSave = MakeAction(this, "acSave", "Guardar", "Guardar", QKeySequence(Qt::Key_F2));
  acAdd = MakeAction(this, "acAdd", QString::fromUtf8("Añadir"),
                     QString::fromUtf8("Añadir Registro Nuevo"),
                     QKeySequence(Qt::CTRL | Qt::Key_Insert));
  acDelete = MakeAction(this, "acDelete", "Eliminar", "Eliminar Registro",
                        QKeySequence(Qt::CTRL | Qt::Key_Delete));
  acCancel = MakeAction(this, "acCancel", "Cancelar", QString::fromUtf8("Cancelar Edición"),
                        QKeySequence(Qt::CTRL | Qt::Key_F5));
  for (QAction* action : {acSave, acAdd, acDelete, acCancel}) tbAcciones->addAction(action);
  connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
  connect(acAdd, &QAction::triggered, this, [this] { acAddExecute(); });
  connect(acDelete, &QAction::triggered, this, [this] { acDeleteExecute(); });
  connect(acCancel, &QAction::triggered, this, [this] { acCancelExecute(); });

  auto* codeLabel = new QLabel(QString::fromUtf8("Código:"), this);
  edCodigo = new QLineEdit(this);
  edCodigo->setObjectName("edCodigo");
  edCodigo->setMaxLength(kCodeLength);
  edCodigo->setMaximumWidth(120);
  codeLabel->setBuddy(edCodigo);
  // setText moves the cursor to the end, so the position is kept and put back: typing "a" into
  // "AB" at position 1 gives "AaB", which becomes "AAB" with the cursor still at 2. textEdited is
  // not emitted by setText, so this never loops.
  connect(edCodigo, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int cursor = edCodigo->cursorPosition();
    edCodigo->setText(upper);
    edCodigo->setCursorPosition(cursor);
  });
  // The filter turns Enter into a move to the next control and makes leaving the field run the
  // lookup.
  edCodigo->installEventFilter(this);

  pcPaginas = new QTabWidget(this);
  pcPaginas->setObjectName("pcPaginas");
  tsDatos = new QWidget;
  tsDatos->setObjectName("tsDatos");
  tsBuscar = new QWidget;
  tsBuscar->setObjectName("tsBuscar");
  gbDatosGenerales = new QGroupBox("  Datos Generales  ", tsDatos);
  gbDatosGenerales->setObjectName("gbDatosGenerales");
  auto* dataLayout = new QVBoxLayout(tsDatos);
  dataLayout->addWidget(gbDatosGenerales);
  list_ = new TRecordGrid(texts_.listColumns, tsBuscar);
  auto* listLayout = new QVBoxLayout(tsBuscar);
  listLayout->addWidget(list_);
  pcPaginas->addTab(tsDatos, "Datos");
  pcPaginas->addTab(tsBuscar, "Buscar");
  connect(list_, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { ListDoubleClick(row); });

  bbCancelar = new QPushButton("Cerrar", this);
  bbCancelar->setObjectName("bbCancelar");
  bbCancelar->setToolTip("Cerrar sin guardar...");
  bbCancelar->setAutoDefault(false);
  // Goes through done, and so through the closing question.
  connect(bbCancelar, &QPushButton::clicked, this, &QDialog::reject);

  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(codeLabel);
  codeRow->addWidget(edCodigo);
  codeRow->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(bbCancelar);
  QVBoxLayout* body = LayOutUnderHeader(this, texts_.subject);
  body->addWidget(tbAcciones);
  body->addLayout(codeRow);
  body->addWidget(pcPaginas, 1);
  body->addLayout(bottom);
}

TMaintenanceWindow::~TMaintenanceWindow() = default;

void TMaintenanceWindow::Start() {
  ShowNone();
  // Connected before the switch to "Buscar" below, so that first switch already fills the list;
  // every later return to the page reloads it, and leaving the page empties it.
  connect(pcPaginas, &QTabWidget::currentChanged, this, [this](int index) {
    if (pcPaginas->widget(index) == tsBuscar) {
      FillList();
    } else {
      list_->Empty();
    }
  });
  pcPaginas->setCurrentWidget(tsBuscar);
  UpdateActions();
}

void TMaintenanceWindow::FillList() {
  try {
    list_->Fill(data_.BDOvistoSIS(), texts_.listQuery);
  } catch (const std::exception& error) {
    ShowMessage(this, ApplicationTitle(), QString::fromStdString(fb::MessageOf(error)),
                QMessageBox::Critical);
  }
}

void TMaintenanceWindow::UpdateActions() {
  const TObjetoGestion& record = Record();
  // Saving needs unsaved edits and a code that is not blank; adding is refused while edits are
  // unsaved; deleting and cancelling need a loaded record.
  acSave->setEnabled(record.IsModified() &&
                     !QString::fromStdString(RecordCode()).trimmed().isEmpty());
  acAdd->setEnabled(!record.IsModified());
  acDelete->setEnabled(record.IsLoaded());
  acCancel->setEnabled(record.IsLoaded());
}

void TMaintenanceWindow::MarkModified() {
  Record().SetModified(true);
  UpdateActions();
}

void TMaintenanceWindow::ShowNone() {
  gbDatosGenerales->setEnabled(false);
  edCodigo->clear();
  EmptyControls();
  // Emptying the controls can call MarkModified through their change signals, so the flag is
  // cleared afterwards.
  Record().SetModified(false);
  UpdateActions();
}

void TMaintenanceWindow::ShowRecord() {
  if (Record().IsEmpty()) {
    ShowNone();
    return;
  }
  gbDatosGenerales->setEnabled(true);
  // Filling the controls can set the flag in the same way, so its earlier value is taken here and
  // put back once they are filled.
  const bool modified = Record().IsModified();
  edCodigo->setText(QString::fromStdString(RecordCode()));
  FillControls();
  Record().SetModified(modified);
  UpdateActions();
}

void TMaintenanceWindow::Reset() {
  OnReset();
  edCodigo->clear();
  Record().Clear();
  ShowNone();
  pcPaginas->setCurrentWidget(tsDatos);
  edCodigo->setFocus(Qt::OtherFocusReason);
}

void TMaintenanceWindow::ShowWriteFailure(const std::exception& error) {
  // Only a database error is shown as critical; any other failure is shown as information.
  const bool database = dynamic_cast<const fb::DbError*>(&error) != nullptr;
  ShowMessage(this, ApplicationTitle(), QString::fromStdString(fb::MessageOf(error)),
              database ? QMessageBox::Critical : QMessageBox::Information);
}

bool TMaintenanceWindow::SaveRecord() {
  TakeFormIntoRecord();
  try {
    WriteInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) { Record().Update(t); });
    UpdateActions();
    return true;
  } catch (const std::exception& error) {
    ShowWriteFailure(error);
    UpdateActions();
    return false;
  }
}

bool TMaintenanceWindow::SettleUnsavedEdits() {
  if (!Record().IsModified()) return true;
  switch (Ask(this, texts_.caption, kSaveQuestion,
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    // A Yes counts only when the save worked and left no edits pending.
    case QMessageBox::Yes: return SaveRecord() && !Record().IsModified();
    case QMessageBox::No:
      // The edits are dropped: the controls show the record as it is again.
      Record().SetModified(false);
      ShowRecord();
      return true;
    // Cancel, or closing the question box, keeps the current record and its edits.
    default: return false;
  }
}

void TMaintenanceWindow::edCodigoExit() {
  const std::string code = Trimmed(edCodigo->text());
  // A blank code field looks nothing up and leaves the record as it is.
  if (code.empty()) return;
  if (Record().IsModified()) {
    // Leaving with the edited record's own code is no switch, so the edits stay and nothing is
    // loaded.
    if (code == RecordCode()) return;
    if (!SettleUnsavedEdits()) {
      // The operator chose to stay: the field shows the edited record's code again and takes the
      // focus back.
      edCodigo->setText(QString::fromStdString(RecordCode()));
      edCodigo->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  LookUp(code);
}

bool TMaintenanceWindow::LoadByCode(const std::string& code, std::int32_t& found) {
  // The record takes the code before the load; callers put the previous code back when the load
  // fails or finds nothing.
  SetRecordCode(code);
  try {
    ReadInTransaction(data_.BDOvistoSIS(), [&](fb::Transaction& t) { found = Record().Load(t); });
    return true;
  } catch (const std::exception& error) {
    ShowWriteFailure(error);
    return false;
  }
}

void TMaintenanceWindow::LookUp(const std::string& code) {
  const std::string previous = RecordCode();
  std::int32_t found = 0;
  if (!LoadByCode(code, found)) {
    SetRecordCode(previous);
    return;
  }
  // The list is emptied only when the derived window asks for it; it is filled again when "Buscar"
  // is shown.
  if (LookupEmptiesList()) list_->Empty();
  if (found > 0) {
    ShowRecord();
    if (FoundGoesToData()) pcPaginas->setCurrentWidget(tsDatos);
    return;
  }
  // Declining to add leaves the record under the code it had before.
  if (!OfferToAdd(code)) SetRecordCode(previous);
}

bool TMaintenanceWindow::OfferToAdd(const std::string& code) {
  if (Ask(this, texts_.caption, texts_.notFound, QMessageBox::Yes | QMessageBox::No,
          QMessageBox::Yes) != QMessageBox::Yes) {
    // Checked before clearing, so the focus only moves on when the code field had it.
    const bool focused = edCodigo->hasFocus();
    edCodigo->clear();
    if (focused) focusNextChild();
    UpdateActions();
    return false;
  }
  // The new row takes what the record holds besides its code (see PrepareInsert).
  SetRecordCode(code);
  // An insert failure is shown, but the record is still shown below with whatever it holds.
  PrepareInsert(code);
  try {
    WriteInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) { Record().Insert(t); });
  } catch (const std::exception& error) {
    ShowWriteFailure(error);
  }
  ShowRecord();
  pcPaginas->setCurrentWidget(tsDatos);
  if (gbDatosGenerales->isEnabled()) {
    // Moving there leaves the code field: that is not another lookup.
    const bool inExit = inCodeExit_;
    inCodeExit_ = true;
    FirstDataControl()->setFocus(Qt::OtherFocusReason);
    inCodeExit_ = inExit;
  }
  return true;
}

void TMaintenanceWindow::acAddExecute() {
  const std::string code = Trimmed(edCodigo->text());
  if (code.empty()) {
    ShowMessage(this, ApplicationTitle(), texts_.emptyCodeOnAdd, QMessageBox::Information);
    return;
  }
  // The new record starts from a cleared one (a user keeps the profile code it holds).
  Record().Clear();
  std::int32_t found = 0;
  if (!LoadByCode(code, found)) {
    // A failed load resets the whole window, because the record was already cleared.
    Reset();
    return;
  }
  if (found > 0) {
    ShowMessage(this, ApplicationTitle(), texts_.alreadyExists, QMessageBox::Information);
    ShowRecord();
    pcPaginas->setCurrentWidget(tsDatos);
    return;
  }
  if (LookupEmptiesList()) list_->Empty();
  // Not added: the cleared record is no longer what the controls show.
  if (!OfferToAdd(code)) Reset();
}

void TMaintenanceWindow::acSaveExecute() {
  // These public entry points check the action's state, so a direct call follows the same rules as
  // the tool bar.
  if (!acSave->isEnabled()) return;
  SaveRecord();
}

void TMaintenanceWindow::acDeleteExecute() {
  if (!acDelete->isEnabled()) return;
  // For a code "ABC" the question ends "ABC ?" and two line breaks; No is the default button.
  const QString question =
      texts_.deleteQuestionStart + QString::fromStdString(RecordCode()) + " ?\n\n";
  if (Ask(this, texts_.caption, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  DeleteConfirmed();
}

void TMaintenanceWindow::DeleteConfirmed() {
  try {
    WriteInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) { Record().Delete(t); });
  } catch (const std::exception& error) {
    // The window is reset even when the delete failed.
    ShowWriteFailure(error);
  }
  Reset();
}

void TMaintenanceWindow::acCancelExecute() {
  if (!acCancel->isEnabled()) return;
  Record().Clear();
  Reset();
}

void TMaintenanceWindow::ListDoubleClick(int row) {
  const std::string code = list_->Value(row, texts_.keyField).toStdString();
  if (code.empty()) return;
  // Asks about unsaved edits only when the row holds another code; staying cancels the double
  // click.
  if (Record().IsModified() && code != RecordCode() && !SettleUnsavedEdits()) return;
  const std::string previous = RecordCode();
  SetRecordCode(code);
  try {
    std::int32_t found = 0;
    ReadInTransaction(data_.BDOvistoSIS(), [&](fb::Transaction& t) { found = Record().Load(t); });
    if (found == 0) {
      SetRecordCode(previous);
      return;
    }
  } catch (const std::exception&) {
    SetRecordCode(previous);
    return;  // the row stays where it was
  }
  ShowRecord();
  pcPaginas->setCurrentWidget(tsDatos);
}

bool TMaintenanceWindow::FormCloseQuery() {
  if (!Record().IsModified()) return true;
  switch (Ask(this, texts_.caption, kSaveQuestion,
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      TakeFormIntoRecord();
      try {
        WriteInTransaction(data_.BDOvistoSIS(), [this](fb::Transaction& t) { Record().Update(t); });
        // Only a save that worked resets the window.
        Reset();
      } catch (const fb::DbError& error) {
        // A database error is shown and the window still closes, since the case then returns true.
        ShowWriteFailure(error);
      } catch (const std::exception& error) {
        // Refused before any SQL (a user without a profile): the edits stay for the operator.
        ShowWriteFailure(error);
        return false;
      }
      return true;
    case QMessageBox::No:
      // Discarding the edits of an Empty record also deletes its row, in its own transaction,
      // before the reset.
      if (Record().IsEmpty()) {
        try {
          WriteInTransaction(data_.BDOvistoSIS(),
                             [this](fb::Transaction& t) { Record().Delete(t); });
        } catch (const std::exception& error) {
          ShowWriteFailure(error);
        }
        Reset();
      }
      return true;
    default: return false;
  }
}

void TMaintenanceWindow::done(int result) {
  // Both Cerrar and any other way of closing pass through the question; Cancel keeps the dialog
  // open.
  if (!FormCloseQuery()) return;
  QDialog::done(result);
}

bool TMaintenanceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edCodigo) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Consumed so the dialog does not also see Enter as its default key.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return true;
      }
      // The arrow keys are swallowed, so the field ignores them.
      if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
    } else if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Only a move to another control of the window leaves the field; a message box or
      // another window taking the focus does not.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !inCodeExit_ &&
          isVisible()) {
        inCodeExit_ = true;
        edCodigoExit();
        inCodeExit_ = false;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ovisto::console
