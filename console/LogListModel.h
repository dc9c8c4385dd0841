#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "console/LogFileReader.h"

namespace ovisto::console {

// The rows of the main window's log list (lvLog): one row per whole 500-byte record of the log
// file, read on demand (a block of rows around the one asked for is kept), so a log of
// 100,000 records opens at once and a new record costs one inserted row, not a reload.
// Columns: the level's picture, "Hora", "Usuario", "BD", "Mensaje".
//
// Window thread only.
class TLogListModel : public QAbstractTableModel {
 public:
  explicit TLogListModel(std::filesystem::path file, QObject* parent = nullptr);

  // Opens the file; false when it cannot be opened.
  bool Open();
  // Reads the record count again: records appended since are added as rows; a file that was
  // emptied or replaced (rotated by the service) is read afresh. True when rows changed.
  bool Refresh();
  // The row as the list shows it.
  LogRow Row(int row) const;
  const std::filesystem::path& Path() const { return reader_.Path(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  static constexpr int kBlock = 256;  // rows read at once

  const LogRow* CachedRow(int row) const;
  void Reset();

  TLogFileReader reader_;
  std::array<QIcon, 6> levelIcons_;  // by level, 0 to 5
  int rows_ = 0;
  mutable int cacheFirst_ = 0;
  mutable std::vector<LogRow> cache_;
};

}  // namespace ovisto::console
