// The log list's rows read from the 500-byte records of a log file.
#include <QSignalSpy>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "console/LogFileReader.h"
#include "console/LogListModel.h"
#include "shared/log/LogRecord.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

std::string Record(std::string_view user, std::string_view origin, std::string_view text,
                   LogLevel level = LogLevel::Information) {
  // The time is fixed so that parse expectations can quote it. FormatLogRecord produces one full
  // fixed-size record.
  return FormatLogRecord("01/02/2024 10:11:12", level, user, origin, text);
}

void Append(const std::filesystem::path& file, const std::string& bytes) {
  // Opened in binary append mode, so each call adds bytes at the end exactly as the writers do.
  // Partial records can be built this way.
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

TEST(LogRecordParseTest, FieldsAreSplitAtEveryCommaAndTheOriginShownAsTheListDoes) {
  struct Case {
    const char* name;
    std::string record;
    LogRow row;
  };
  // Only the user keeps the space that follows its comma; origin and message are shown without it.
  // An empty origin, "(null)" or "0" is shown as "-". A level that is not a number becomes -1.
  // Fields that are missing come back as "" for user and message, and "-" for origin.
  const Case cases[] = {
      {"a record",
       Record("Sistema", "3-Tienda", "Iniciando servicio..."),
       {"01/02/2024 10:11:12", " Sistema", "3-Tienda", "Iniciando servicio...", 2}},
      {"empty origin",
       Record("Sistema", "", "x"),
       {"01/02/2024 10:11:12", " Sistema", "-", "x", 2}},
      {"origin (null)",
       Record("ana", "(null)", "x", LogLevel::Error),
       {"01/02/2024 10:11:12", " ana", "-", "x", 0}},
      {"origin 0",
       Record("ana", "0", "x", LogLevel::Debug),
       {"01/02/2024 10:11:12", " ana", "-", "x", 5}},
      {"a comma in the user shifts the fields",
       Record("Pérez, Ana", "1-Bar", "x"),
       {"01/02/2024 10:11:12", " Pérez", "Ana", "1-Bar", 2}},
      {"a level that is no number",
       "01/02/2024 10:11:12, x, ana, -, texto",
       {"01/02/2024 10:11:12", " ana", "-", "texto", -1}},
      {"fewer fields", "01/02/2024 10:11:12, 1", {"01/02/2024 10:11:12", "", "-", "", 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogRow row = ParseLogRecord(c.record);
    EXPECT_EQ(row.time, c.row.time);
    EXPECT_EQ(row.user, c.row.user);
    EXPECT_EQ(row.origin, c.row.origin);
    EXPECT_EQ(row.message, c.row.message);
    EXPECT_EQ(row.level, c.row.level);
  }
}

class LogListModelTest : public ::testing::Test {
 protected:
  ovisto::testing::TempFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "OVST.log";
};

TEST_F(LogListModelTest, WholeRecordsOnlyAndAnAppendedRecordIsOneNewRow) {
  // 1,250 bytes make two 500-byte records plus 250 bytes left over. Only whole records become
  // rows, so the count is 2.
  Append(file_, Record("Sistema", "-", "uno") + Record("Sistema", "-", "dos") +
                    std::string(250, ' '));  // 1,250 bytes: the third record is not whole
  TLogListModel model(file_);
  ASSERT_TRUE(model.Open());
  EXPECT_EQ(model.rowCount(), 2);
  // Column 4 holds the message. Column 0 carries the level picture as its decoration.
  EXPECT_EQ(model.data(model.index(1, 4)).toString(), "dos");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Hora");
  EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), "Mensaje");
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isNull()) << "level picture";

  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  // Refresh returns false while no new whole record has appeared.
  EXPECT_FALSE(model.Refresh()) << "nothing new";
  // These 250 blanks complete the earlier half record, and a further record follows. Refresh
  // therefore adds two rows in a single rowsInserted signal and no reset.
  Append(file_, std::string(250, ' ') + Record("Interface", "Sistema", "tres", LogLevel::Error));
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(reset.count(), 0) << "no reload for new records";
  EXPECT_EQ(model.Row(2).message, "");  // the two blank halves make one record
  EXPECT_EQ(model.Row(3).message, "tres");
  EXPECT_EQ(model.Row(3).level, 0);
  EXPECT_EQ(model.Row(1).message, "dos");
}

TEST_F(LogListModelTest, AnEmptiedOrReplacedFileIsReadAfresh) {
  for (int i = 0; i < 5; ++i) Append(file_, Record("Sistema", "-", "antes " + std::to_string(i)));
  TLogListModel model(file_);
  ASSERT_TRUE(model.Open());
  ASSERT_EQ(model.rowCount(), 5);
  // Row(4) is read so that cached rows exist. A reload that kept stale cache entries would then
  // show the old messages.
  model.Row(4);  // fills the cache

  // The service rotates its log by copying it away and emptying it.
  std::filesystem::resize_file(file_, 0);
  Append(file_, Record("Sistema", "Sistema", "Copia"));
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.Row(0).message, "Copia");

  // A file replaced under the same name.
  std::filesystem::rename(file_, folder_.Path() / "old.log");
  Append(file_, Record("Sistema", "-", "nuevo") + Record("Sistema", "-", "segundo"));
  // Row(1) must come from the second record of the file now under the name.
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.Row(1).message, "segundo");

  std::filesystem::remove(file_);
  // The return value of Refresh is not checked here. Only the empty list afterwards is tested.
  model.Refresh();
  EXPECT_EQ(model.rowCount(), 0) << "no file, no rows";
}

TEST_F(LogListModelTest, ALargeLogOpensWithoutReadingItsRows) {
  // 100,000 records of 500 bytes make a file of about 50 MB. Open must count rows from the size,
  // and Row must read records only when they are asked for.
  constexpr int kRecords = 100'000;
  {
    std::ofstream out(file_, std::ios::binary);
    for (int i = 0; i < kRecords; ++i)
      out << Record("Sistema", std::to_string(i % 7), "registro " + std::to_string(i));
  }
  TLogListModel model(file_);
  ASSERT_TRUE(model.Open());
  EXPECT_EQ(model.rowCount(), kRecords);
  EXPECT_EQ(model.Row(kRecords - 1).message, "registro 99999");
  EXPECT_EQ(model.Row(kRecords - 1).origin, "4");  // 99999 % 7
  // Since 7 % 7 is 0, the origin "0" is shown as "-".
  EXPECT_EQ(model.Row(7).origin, "-");
  EXPECT_EQ(model.Row(12345).message, "registro 12345");
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  Append(file_, Record("Sistema", "-", "el último"));
  EXPECT_TRUE(model.Refresh());
  ASSERT_EQ(inserted.count(), 1);
  // Argument 1 of rowsInserted is the first new row. Here it is kRecords, the index just past the
  // old rows.
  EXPECT_EQ(inserted.front().at(1).toInt(), kRecords);
  EXPECT_EQ(model.Row(kRecords).message, "el último");
}

}  // namespace
}  // namespace ovisto::console
