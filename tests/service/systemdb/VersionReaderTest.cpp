/*
 * Tests FGetVersionInfo, which reads three version values from a program's version block and
 * writes what it finds to a log. When the block can't be read, it falls back to fixed values and
 * writes error records. BDMinVersionText gives a callable that reads the minimum version again on
 * each call. ParseDottedVersion accepts exactly four dot-separated numbers. Every test passes its
 * log through Collected, which also checks the user and origin of each record.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/systemdb/VersionReader.h"
#include "tests/support/RecordingLog.h"

namespace ovisto {
namespace {

using testing::LogRecord;
using testing::RecordingLog;

// The records written so far; every one names the system as user and origin.
std::vector<LogRecord> Collected(const RecordingLog& log) {
  const std::vector<LogRecord> records = log.Records();
  for (const LogRecord& record : records) {
    EXPECT_EQ(record.user, "Sistema");
    EXPECT_EQ(record.origin, "Sistema");
  }
  // EXPECT rather than ASSERT, so the records are still returned for the caller's own checks when
  // a user or origin differs.
  return records;
}

TEST(VersionReaderTest, ReadsTheThreeValuesOfTheRunningProgram) {
  TAppVersionInfo info;
  RecordingLog log;
  // A default-constructed TAppVersionInfo describes the running test program, whose block carries
  // the three values checked below.
  const TVersionValues values = FGetVersionInfo(info, log);
  const std::vector<LogRecord> records = Collected(log);
  EXPECT_EQ(values.sistema.ToString(), "1.0.1.0");
  EXPECT_EQ(values.minimaBD.ToString(), "9.0.6.0");
  // producto is optional. It is present only when the block could be read.
  ASSERT_TRUE(values.producto.has_value());
  EXPECT_EQ(values.producto->ToString(), "3.0.0.4");
  // Only the informational line is written, at level 2, with the system version appended to its
  // text.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].text, "La versión de la bbdd de sistema Ovisto es: 1.0.1.0");
}

TEST(VersionReaderTest, UnreadableBlockFallsBackWithTwoErrorRecords) {
  TAppVersionInfo info;
  // A file that does not exist makes the version block unreadable, which selects the fallback
  // path.
  info.SetFileName("/nonexistent/OvistoSVC");
  RecordingLog log;
  const TVersionValues values = FGetVersionInfo(info, log);
  const std::vector<LogRecord> records = Collected(log);
  EXPECT_EQ(values.sistema.ToString(), "1.0.0.0");
  EXPECT_EQ(values.minimaBD.ToString(), "6.4.0.0");
  EXPECT_FALSE(values.producto.has_value());
  // Three records: the informational line is still written, with an empty version, followed by two
  // level-0 errors.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "La versión de la bbdd de sistema Ovisto es: ");
  for (int i : {1, 2}) {
    EXPECT_EQ(records[i].level, 0);
    EXPECT_TRUE(records[i].text.starts_with("TOvistoData::FGetVersionInfo ")) << records[i].text;
  }
  // Both error records carry the same text.
  EXPECT_EQ(records[1].text, records[2].text);
}

TEST(VersionReaderTest, TheMinimumErpVersionIsReadAtEachCheck) {
  TAppVersionInfo info;
  RecordingLog log;
  FGetVersionInfo(info, log);
  // The callable holds on to info, so the change of file name further down is seen by the next
  // call.
  const auto minimum = BDMinVersionText(info);
  EXPECT_EQ(minimum(), "9.0.6.0");
  // A program without the block: no text, which the version check takes as unreadable (it then
  // accepts the database and logs why) instead of a built-in minimum.
  info.SetFileName("/nonexistent/OvistoSVC");
  EXPECT_EQ(minimum(), "");
}

TEST(VersionReaderTest, DottedTextTable) {
  EXPECT_EQ(ParseDottedVersion("1.0.1.0").ToString(), "1.0.1.0");
  EXPECT_EQ(ParseDottedVersion("10.20.30.400").ToString(), "10.20.30.400");
  for (const char* bad : {"", "1.0.1", "1.0.x.0", "1..1.0", "1.0.1.0.5"}) {
    EXPECT_ANY_THROW(ParseDottedVersion(bad)) << bad;
  }
}

}  // namespace
}  // namespace ovisto
