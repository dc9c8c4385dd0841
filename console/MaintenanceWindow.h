#pragma once

// The pattern both maintenance windows of the console follow (users, profiles): a code field
// above two pages, "Datos" (the record, in the group box gbDatosGenerales) and "Buscar" (a list
// of all records), the tool bar "Guardar" (F2), "Añadir" (Ctrl+Insert), "Eliminar" (Ctrl+Delete),
// "Cancelar" (Ctrl+F5) and the button "Cerrar". One business object is the record shown; its
// flags (Empty, Modified, Loaded) decide what the tool bar allows.
//
// Leaving the code field with another code looks that record up (and offers to add it when it
// does not exist). Unsaved edits are never written into another record's row: a save writes the
// record shown, under its own code, and typing another code (or taking another row of the list)
// while edits are unsaved first asks whether to save them, discard them or stay, as closing the
// window does.
//
// Every write is a short transaction on the system database of the data module, committed at
// once; a database error is shown with its own message and rolls the write back. The data module
// must outlive the window. A modal window of the window thread.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/RecordGrid.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace ovisto {
class TObjetoGestion;
}

namespace ovisto::console {

class TOvistoData;

class TMaintenanceWindow : public QDialog {
 public:
  // What tells one window from the other.
  struct Texts {
    QString caption;              // of the window and of its questions
    QString subject;              // the header's second line
    QString notFound;             // question when a typed code is not in the table
    QString emptyCodeOnAdd;       // "Añadir" with an empty code field
    QString alreadyExists;        // "Añadir" for a code that exists
    QString deleteQuestionStart;  // followed by the code and " ?\n\n"
    std::string listQuery;        // the list of the page "Buscar"
    std::string keyField;         // the key column of that list
    std::vector<GridColumn> listColumns;
  };

  ~TMaintenanceWindow() override;

  QLineEdit* edCodigo;
  QTabWidget* pcPaginas;
  QWidget* tsDatos;
  QWidget* tsBuscar;
  QGroupBox* gbDatosGenerales;
  QToolBar* tbAcciones;
  QAction* acSave;
  QAction* acAdd;
  QAction* acDelete;
  QAction* acCancel;
  QPushButton* bbCancelar;

  // Leaving the code field: looks the typed code up.
  void edCodigoExit();
  void acSaveExecute();
  void acAddExecute();
  void acDeleteExecute();
  void acCancelExecute();
  // The enabling rules of the four actions (run after every change of the record's state).
  void UpdateActions();
  // A double click on a row of the list: that record is shown on "Datos".
  void ListDoubleClick(int row);
  // The closing question: true when the window may close.
  bool FormCloseQuery();

  void done(int result) override;

 protected:
  TMaintenanceWindow(TOvistoData& dataModule, std::unique_ptr<TObjetoGestion> record, Texts texts,
                     QWidget* parent);

  // Opens on "Buscar" with no record shown; the derived constructor calls it last.
  void Start();

  // The record's own code and how it is set.
  virtual std::string RecordCode() const = 0;
  virtual void SetRecordCode(const std::string& code) = 0;
  // The record's fields into the data controls (the code field is the base's) / all emptied.
  virtual void FillControls() = 0;
  virtual void EmptyControls() = 0;
  // The data controls into the record, before a save; never the code.
  virtual void TakeFormIntoRecord() = 0;
  // The control that takes the focus when a new record was added.
  virtual QWidget* FirstDataControl() = 0;
  // A new row for `code`, just before it is inserted.
  virtual void PrepareInsert(const std::string& code) = 0;
  // A record found on leaving the code field is shown on "Datos" (else the page stays).
  virtual bool FoundGoesToData() const { return true; }
  // The lookup empties the list until its page is shown again.
  virtual bool LookupEmptiesList() const { return false; }
  // "Eliminar" after the operator confirmed: deletes the record and resets the window.
  virtual void DeleteConfirmed();
  // Extra steps of a reset.
  virtual void OnReset() {}

  // Every data control calls it when it changes.
  void MarkModified();
  // Shows the record (none when it is Empty); the Modified flag stays as it was.
  void ShowRecord();
  // No record: controls emptied, group box disabled.
  void ShowNone();
  // After a delete, a cancel, and the close question: the record cleared and shown as none,
  // the page "Datos" active and the code field focused.
  void Reset();
  // The record updated from the form in its own transaction; false (after the message) when
  // that failed.
  bool SaveRecord();
  // Shows a failure of a write: database errors with the error icon, others with information.
  void ShowWriteFailure(const std::exception& error);

  TOvistoData& Data() { return data_; }
  TObjetoGestion& Record() { return *record_; }
  const TObjetoGestion& Record() const { return *record_; }
  TRecordGrid* ListGrid() { return list_; }
  const Texts& WindowTexts() const { return texts_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Looks `code` up: found, it is shown; not found, the operator may add it.
  void LookUp(const std::string& code);
  // Loads the record by `code` into the record (which takes the code); false after showing a
  // database failure.
  bool LoadByCode(const std::string& code, std::int32_t& found);
  // Asks whether to add `code`; on Yes inserts it and shows it. False when the operator declined.
  bool OfferToAdd(const std::string& code);
  // Before another record replaces one with unsaved edits: save, discard or stay. True when
  // the window may go on.
  bool SettleUnsavedEdits();
  void FillList();

  TOvistoData& data_;
  std::unique_ptr<TObjetoGestion> record_;
  const Texts texts_;
  TRecordGrid* list_;
  bool inCodeExit_ = false;
};

}  // namespace ovisto::console
