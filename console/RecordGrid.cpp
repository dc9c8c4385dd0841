/*
 * Fills a read-only table widget with rows copied out of a database query and lets callers read
 * cells back by field name. Fill runs the query inside ReadInTransaction and collects every row as
 * text in a local buffer. Only after that call returns does it create the table items. Value,
 * CurrentValue and FindRow map a field name to its column through the column list given at
 * construction.
 */
#include "console/RecordGrid.h"

#include <QHeaderView>
#include <optional>

#include "console/SystemDbWork.h"
#include "platform/fb/Statement.h"

namespace ovisto::console {

TRecordGrid::TRecordGrid(std::vector<GridColumn> columns, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent), columns_(std::move(columns)) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setHighlightSections(false);
  for (int i = 0; i < columnCount(); ++i) {
    setHorizontalHeaderItem(i, new QTableWidgetItem(columns_[i].title));
    setColumnWidth(i, columns_[i].width);
  }
}

void TRecordGrid::Empty() {
  clearSelection();
  setRowCount(0);
}

void TRecordGrid::Fill(fb::Database& database, std::string_view sql, const Binder& bind) {
  // Emptying first means that when the query throws, the buffer is never applied and the grid
  // stays empty.
  Empty();
  std::vector<std::vector<QString>> rows;
  ReadInTransaction(database, [&](fb::Transaction& transaction) {
    fb::Statement query(transaction, sql);
    if (bind) bind(query);
    query.Execute();
    std::vector<std::optional<std::size_t>> sources;
    // Each grid column is matched once to its query column. A field the query lacks maps to
    // nothing, and that column's cells become empty text.
    for (const GridColumn& column : columns_) sources.push_back(query.FindColumn(column.field));
    while (query.Fetch()) {
      std::vector<QString> row;
      for (const auto& source : sources) {
        row.push_back(source ? QString::fromStdString(query.Field(*source).AsString()) : QString());
      }
      rows.push_back(std::move(row));
    }
  });
  // The items are created only after the transaction has ended, so no query stays open while the
  // widget is built.
  setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) setItem(r, c, new QTableWidgetItem(rows[r][c]));
  }
  // Selecting the first row gives CurrentValue a row. With no rows, currentRow() is -1 and Value
  // answers empty text.
  if (rowCount() > 0) setCurrentCell(0, 0);
}

int TRecordGrid::ColumnOf(std::string_view field) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].field == field) return static_cast<int>(i);
  }
  return -1;
}

QString TRecordGrid::Value(int row, std::string_view field) const {
  const int column = ColumnOf(field);
  // A -1 row from currentRow() or a -1 column from ColumnOf both end here with empty text.
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const QTableWidgetItem* cell = item(row, column);
  return cell == nullptr ? QString() : cell->text();
}

int TRecordGrid::FindRow(std::string_view field, const QString& value) const {
  for (int row = 0; row < rowCount(); ++row) {
    // This is a linear scan from the top, so with duplicate values the lowest matching row wins.
    if (Value(row, field) == value) return row;
  }
  return -1;
}

}  // namespace ovisto::console
