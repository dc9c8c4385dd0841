#pragma once

// A read-only grid of rows read from the system database, as the console's maintenance windows
// and dialogs list them: one column per field (a field the rows lack stays empty), cells as text,
// whole rows selected. The rows are a copy: the grid keeps no query open. Window thread only.

#include <QString>
#include <QTableWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovisto::fb {
class Database;
class Statement;
}  // namespace ovisto::fb

namespace ovisto::console {

struct GridColumn {
  std::string field;
  QString title;
  int width = 100;
};

class TRecordGrid : public QTableWidget {
 public:
  using Binder = std::function<void(fb::Statement&)>;

  TRecordGrid(std::vector<GridColumn> columns, QWidget* parent = nullptr);

  // Replaces the rows by those of `sql` (its parameters set by `bind`), read in a read-only
  // transaction of its own. Throws what the database throws; the grid is then empty.
  void Fill(fb::Database& database, std::string_view sql, const Binder& bind = {});
  // Removes every row.
  void Empty();

  // The text of `field` in `row`; empty for a row or field the grid does not have.
  QString Value(int row, std::string_view field) const;
  QString CurrentValue(std::string_view field) const { return Value(currentRow(), field); }
  // The first row whose `field` reads `value`; -1 when none does.
  int FindRow(std::string_view field, const QString& value) const;

 private:
  int ColumnOf(std::string_view field) const;

  std::vector<GridColumn> columns_;
};

}  // namespace ovisto::console
