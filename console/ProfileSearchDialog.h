#pragma once

// The profile search of the user window ("Buscar Perfil..."): the profiles whose name holds
// every term of the search text (in any letter case), in a grid ordered by code or, after a
// click on its title, by name. The terms are bound as parameters; the order column comes from
// the grid's fixed columns. The caller sets the profile code before the modal show (the grid
// starts on that row) and reads it after: the chosen code on OK, empty otherwise.
//
// Keys: Enter on the grid and a double click accept; Esc cancels. The data module must outlive
// the dialog. A modal dialog of the window thread.

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace ovisto::console {

class TOvistoData;
class TRecordGrid;

// The search text split as the system's lists are typed: items separated by commas or blanks,
// a double-quoted item may hold blanks and commas ("" in it is one quote), two commas in a row
// give an empty item, and so does a comma at the end.
std::vector<std::string> SplitSearchTerms(const std::string& text);

class TFBuscarPerfil : public QDialog {
 public:
  explicit TFBuscarPerfil(TOvistoData& dataModule, QWidget* parent = nullptr);

  QLineEdit* EBusqueda;
  TRecordGrid* dbgPerfiles;
  QPushButton* bbAceptar;
  QPushButton* bbCancelar;

  void SetPerfil(const QString& code) { perfil_ = code; }
  const QString& Perfil() const { return perfil_; }
  // The column the grid is ordered by ("PERFIL_" or "NOMBRE") and its direction.
  const std::string& SortField() const { return sortField_; }
  bool SortAscending() const { return ascending_; }

  // Runs the search ordered by `field`, a column of the grid.
  void Search(const std::string& field);
  // A click on the title of column `column`: that column orders the grid, reversed when it
  // already did.
  void TitleClick(int column);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ResetSort();
  void ShowSortMarker();

  TOvistoData& data_;
  QString perfil_;
  std::string sortField_;
  bool ascending_ = true;
};

}  // namespace ovisto::console
