/*
 * Builds the profile search dialog and turns its search text into a parameterized query on PERFIL.
 * SplitSearchTerms breaks the text into terms, and Search binds each as a case-insensitive
 * substring match and fills the grid. The order lives in sortField_ and ascending_: typing resets
 * it to code ascending, and TitleClick switches or reverses it. showEvent runs the search and
 * selects the preset profile, and done records the chosen code and empties the grid.
 */
#include "console/ProfileSearchDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/DataModule.h"
#include "console/RecordGrid.h"
#include "console/WindowParts.h"
#include "platform/fb/Statement.h"

namespace ovisto::console {

namespace {

constexpr const char* kBaseQuery = "SELECT PERFIL_, NOMBRE FROM PERFIL";
constexpr const char* kCodeField = "PERFIL_";

// Control characters and the space separate items; the zero byte does not.
bool IsBlank(char c) {
  return c > 0 && c <= ' ';
}

}  // namespace

// Trace: `a, "b ""c""",` gives "a", `b "c"` and an empty item for the trailing comma; blank text
// gives no items, and an unclosed quote takes the rest of the text.
std::vector<std::string> SplitSearchTerms(const std::string& text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !IsBlank(text[i]) && text[i] != ',') item += text[i++];
    }
    items.push_back(std::move(item));
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      // A comma with nothing after it adds the empty last item, since the loop will not run again.
      if (i + 1 == n) items.emplace_back();
      ++i;
      while (i < n && IsBlank(text[i])) ++i;
    }
  }
  return items;
}

TFBuscarPerfil::TFBuscarPerfil(TOvistoData& dataModule, QWidget* parent)
    : QDialog(parent), data_(dataModule) {
  setObjectName("FBuscarPerfil");
  setWindowTitle("Buscar Perfil...");
  resize(480, 420);

  auto* searchLabel = new QLabel(QString::fromUtf8("Criterio de búsqueda:"), this);
  EBusqueda = new QLineEdit(this);
  EBusqueda->setObjectName("EBusqueda");
  searchLabel->setBuddy(EBusqueda);
  auto* resultsLabel = new QLabel(QString::fromUtf8("Resultados de la búsqueda:"), this);
  // Column 0 is the code and column 1 the name; ShowSortMarker and TitleClick depend on that
  // order.
  dbgPerfiles = new TRecordGrid({{kCodeField, "Perfil", 80}, {"NOMBRE", "Nombre", 300}}, this);
  dbgPerfiles->setObjectName("dbgPerfiles");
  dbgPerfiles->installEventFilter(this);
  connect(dbgPerfiles, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  connect(dbgPerfiles->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { TitleClick(column); });
  // Typing goes back to code order, ascending, before searching.
  connect(EBusqueda, &QLineEdit::textChanged, this, [this] {
    ResetSort();
    Search(kCodeField);
  });

  QVBoxLayout* body = LayOutUnderHeader(this, "Perfiles");
  body->addWidget(searchLabel);
  body->addWidget(EBusqueda);
  body->addWidget(resultsLabel);
  body->addWidget(dbgPerfiles, 1);
  body->addLayout(AcceptCancelRow(this, bbAceptar, bbCancelar));

  ResetSort();
}

void TFBuscarPerfil::ResetSort() {
  sortField_ = kCodeField;
  ascending_ = true;
  ShowSortMarker();
}

void TFBuscarPerfil::ShowSortMarker() {
  QHeaderView* header = dbgPerfiles->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(sortField_ == kCodeField ? 0 : 1,
                           ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFBuscarPerfil::Search(const std::string& field) {
  const std::vector<std::string> terms = SplitSearchTerms(EBusqueda->text().toStdString());
  std::string condition;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    // Two terms give "where ( UPPER(NOMBRE) like UPPER(:T0) and UPPER(NOMBRE) like UPPER(:T1))";
    // no terms give no where clause, so every profile is listed.
    condition += (i == 0 ? " (" : " and");
    condition += " UPPER(NOMBRE) like UPPER(:T" + std::to_string(i) + ")";
  }
  if (!condition.empty()) condition = "where" + condition + ")";
  // The order column is always one of the grid's own.
  const std::string order = field == "NOMBRE" ? "NOMBRE" : kCodeField;
  const std::string sql = std::string(kBaseQuery) + " " + condition + " ORDER BY " + order +
                          (ascending_ ? " ASC" : " DESC");
  // Repaints are held while the grid fills and are resumed even after a failed query.
  dbgPerfiles->setUpdatesEnabled(false);
  try {
    // Each term is wrapped in '%' so it matches anywhere in the name; an empty term becomes "%%"
    // and matches every name.
    dbgPerfiles->Fill(data_.BDOvistoSIS(), sql, [&terms](fb::Statement& query) {
      for (std::size_t i = 0; i < terms.size(); ++i)
        query.SetText(std::string("T").append(std::to_string(i)),
                      std::string("%").append(terms[i]).append("%"));
    });
  } catch (const std::exception&) {
    // The grid stays empty.
  }
  dbgPerfiles->setUpdatesEnabled(true);
}

void TFBuscarPerfil::TitleClick(int column) {
  const std::string field = column == 1 ? "NOMBRE" : kCodeField;
  // A click on the current column reverses it; a click on the other column starts it ascending,
  // e.g. code ascending, then name ascending, then name descending.
  ascending_ = field == sortField_ ? !ascending_ : true;
  sortField_ = field;
  ShowSortMarker();
  Search(field);
}

void TFBuscarPerfil::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Keeps the current order; the preset code's row is selected only when that code is listed.
  Search(sortField_);
  if (!perfil_.isEmpty()) {
    const int row = dbgPerfiles->FindRow(kCodeField, perfil_);
    if (row >= 0) dbgPerfiles->setCurrentCell(row, 0);
  }
  // Signals are blocked so that the clear neither resets the sort nor searches again.
  EBusqueda->blockSignals(true);
  EBusqueda->clear();
  EBusqueda->blockSignals(false);
  EBusqueda->setFocus(Qt::OtherFocusReason);
}

void TFBuscarPerfil::done(int result) {
  // Only OK keeps the current row's code; the grid is emptied, so the next show refills it.
  perfil_ = result == QDialog::Accepted ? dbgPerfiles->CurrentValue(kCodeField) : QString();
  dbgPerfiles->Empty();
  QDialog::done(result);
}

bool TFBuscarPerfil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dbgPerfiles && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter on the grid presses OK and is consumed, so the grid does not handle it as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      bbAceptar->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ovisto::console
