/*
 * Adapts TLogFileReader to a Qt table model. The row count is the file's whole-record count,
 * capped at INT_MAX, and rows are parsed lazily in aligned blocks of kBlock records held in a
 * mutable cache. Refresh compares the file's identity and record count with rows_ to choose
 * between reopening, a full reset and appending rows. Every path that can change rows already
 * shown clears the cache.
 */
#include "console/LogListModel.h"

#include <algorithm>
#include <climits>

#include "console/ConsoleIcons.h"
#include "shared/log/LogRecord.h"

namespace ovisto::console {

namespace {

enum Column { kLevel, kTime, kUser, kOrigin, kMessage, kColumns };

int RowsOf(std::uint64_t records) {
  // Qt rows are int, so a count above INT_MAX is capped and the later records are not shown.
  return static_cast<int>(std::min<std::uint64_t>(records, INT_MAX));
}

}  // namespace

TLogListModel::TLogListModel(std::filesystem::path file, QObject* parent)
    : QAbstractTableModel(parent), reader_(std::move(file)) {
  for (std::size_t level = 0; level < levelIcons_.size(); ++level)
    levelIcons_[level] = LevelIcon(static_cast<int>(level));
}

bool TLogListModel::Open() {
  beginResetModel();
  const bool opened = reader_.Open();
  rows_ = RowsOf(reader_.RecordCount());
  cache_.clear();
  endResetModel();
  return opened;
}

void TLogListModel::Reset() {
  beginResetModel();
  rows_ = RowsOf(reader_.RecordCount());
  cache_.clear();
  endResetModel();
}

bool TLogListModel::Refresh() {
  // A closed reader, or a path that now names another file or none, is reopened, and Open resets
  // the whole model.
  if (!reader_.IsOpen() || reader_.Replaced()) {
    Open();
    return true;
  }
  const int records = RowsOf(reader_.RecordCount());
  if (records == rows_) return false;
  // Fewer records mean the file was emptied, so the rows already shown no longer match and the
  // model resets.
  if (records < rows_) {
    Reset();
    return true;
  }
  // Example: 10 rows shown and 12 records now insert rows 10 and 11. A cached block shorter than
  // the new count is reread on the next miss.
  beginInsertRows(QModelIndex(), rows_, records - 1);
  rows_ = records;
  endInsertRows();
  return true;
}

const LogRow* TLogListModel::CachedRow(int row) const {
  if (row < 0 || row >= rows_) return nullptr;
  // For a row below cacheFirst_ the difference is negative and wraps to a huge value, so the row
  // >= cacheFirst_ test is what rejects it.
  const auto cached = static_cast<std::size_t>(row - cacheFirst_);
  if (row >= cacheFirst_ && cached < cache_.size()) return &cache_[cached];
  // Blocks are aligned to kBlock: asking for row 700 loads rows 512 to 767.
  cacheFirst_ = row - row % kBlock;
  cache_.clear();
  const std::string bytes = reader_.ReadRecords(static_cast<std::uint64_t>(cacheFirst_),
                                                static_cast<std::size_t>(kBlock));
  for (std::size_t at = 0; at + kLogRecordSize <= bytes.size(); at += kLogRecordSize)
    cache_.push_back(ParseLogRecord(std::string_view(bytes).substr(at, kLogRecordSize)));
  const auto index = static_cast<std::size_t>(row - cacheFirst_);
  // The block can be shorter than kBlock at the end of the file or after a short read, so the row
  // may still be missing.
  return index < cache_.size() ? &cache_[index] : nullptr;
}

LogRow TLogListModel::Row(int row) const {
  const LogRow* found = CachedRow(row);
  return found != nullptr ? *found : LogRow();
}

int TLogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TLogListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TLogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const LogRow* row = CachedRow(index.row());
  if (row == nullptr) return {};
  if (role == Qt::DecorationRole && index.column() == kLevel) {
    const bool known = row->level >= 0 &&
                       static_cast<std::size_t>(row->level) < levelIcons_.size() &&
                       !levelIcons_[static_cast<std::size_t>(row->level)].isNull();
    // Levels outside 0 to 5 (-1 included), or levels whose icon is null, show no picture.
    return known ? QVariant(levelIcons_[static_cast<std::size_t>(row->level)]) : QVariant();
  }
  // The tooltip shows the same text as the cell, so a message cut off in its column can still be
  // read in full.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case kTime: return QString::fromStdString(row->time);
    case kUser: return QString::fromStdString(row->user);
    case kOrigin: return QString::fromStdString(row->origin);
    case kMessage: return QString::fromStdString(row->message);
    default: return {};
  }
}

QVariant TLogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kTime: return QStringLiteral("Hora");
    case kUser: return QStringLiteral("Usuario");
    case kOrigin: return QStringLiteral("BD");
    case kMessage: return QStringLiteral("Mensaje");
    default: return QString();
  }
}

}  // namespace ovisto::console
