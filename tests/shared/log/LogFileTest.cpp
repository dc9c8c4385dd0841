/*
 * Tests drive LogFile in a temporary folder with a fixed clock, so every timestamp and copy name
 * is known in advance. They check the record layout and the date separator, and they check that
 * debug records are gated. They also cover rotation once the file passes its size, the numbering
 * of same-day copies and the pruning of old copies. A last test checks that records stay whole
 * while threads and a forked process write at once. Records cuts file contents into fixed-size
 * records, and the assertions compare against FormatLogRecord.
 */
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shared/log/LogFile.h"
#include "shared/log/LogRecord.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

rtl::TDateTime LocalTime(int year, int month, int day, int hour, int minute, int second) {
  return rtl::EncodeDateTime({year, month, day, hour, minute, second, 0});
}

std::vector<std::string> Records(const std::string& content) {
  std::vector<std::string> records;
  // A trailing partial record is dropped, so a torn write shows up as a wrong size or count rather
  // than as an extra record.
  for (size_t at = 0; at + kLogRecordSize <= content.size(); at += kLogRecordSize)
    records.push_back(content.substr(at, kLogRecordSize));
  return records;
}

class LogFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return temp_.Path() / "Log"; }
  std::filesystem::path LogPath() const { return Folder() / "OVST.log"; }
  LogFile MakeLog() {
    // The clock always answers the same local time, so expected records and the copy name can be
    // built with FormatLogRecord.
    return LogFile(Folder(), "OVST.log", "OVISTO",
                   [] { return LocalTime(2026, 3, 7, 10, 15, 30); });
  }
  void FillLog(std::uintmax_t bytes) {
    std::filesystem::create_directories(Folder());
    // Pre-sizes the live log so that the next write meets the rotation check with a known size.
    std::ofstream(LogPath(), std::ios::binary) << std::string(bytes, 'z');
  }
  testing::TempFolder temp_;
};

TEST_F(LogFileTest, CreatesTheMissingFolderAndWritesDatedRecords) {
  LogFile log = MakeLog();
  // The first record uses the default '/' separator. The separator set next applies only to later
  // records.
  log.WriteLog(LogLevel::Success, "Sistema", "Sistema", "Habilitada conexión segura");
  log.SetDateSeparator('-');
  log.WriteLog(LogLevel::Error, "-", "-", "otro");
  const std::vector<std::string> records = Records(ReadAll(LogPath()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], FormatLogRecord("07/03/2026 10:15:30", LogLevel::Success, "Sistema",
                                        "Sistema", "Habilitada conexión segura"));
  EXPECT_EQ(records[1], FormatLogRecord("07-03-2026 10:15:30", LogLevel::Error, "-", "-", "otro"));
}

TEST_F(LogFileTest, DebugRecordsPassOnlyThroughAnOpenGate) {
  LogFile log = MakeLog();
  // With no gate set, debug records are dropped.
  log.WriteLog(LogLevel::Debug, "-", "-", "sin puerta");
  log.SetDebugGate([] { return false; });
  log.WriteLog(LogLevel::Debug, "-", "-", "cerrada");
  // A gate that throws counts as closed, and the exception does not leave WriteLog.
  log.SetDebugGate([] {
    throw std::runtime_error("no config");
    // This unreachable return only gives the lambda a bool return type; with only a throw it would
    // deduce void.
    return true;
  });
  log.WriteLog(LogLevel::Debug, "-", "-", "rota");
  log.SetDebugGate([&log] {
    log.WriteLog(LogLevel::Information, "Sistema", "Sistema",
                 "leyendo Server\\Debug");  // a gate that logs must not deadlock
    return true;
  });
  // The gate runs before the debug record is written, so the gate's own Information record comes
  // first in the file.
  log.WriteLog(LogLevel::Debug, "-", "-", "abierta");
  const std::string content = ReadAll(LogPath());
  const std::vector<std::string> records = Records(content);
  ASSERT_EQ(records.size(), 2u) << content;
  EXPECT_NE(records[0].find(", 2, Sistema, Sistema, leyendo Server\\Debug"), std::string::npos);
  // Level numbers are decimal: Information is 2 and Debug is 5.
  EXPECT_NE(records[1].find(", 5, -, -, abierta"), std::string::npos);
}

TEST_F(LogFileTest, RotatesOnlyAboveTwoMillionBytes) {
  const std::string trigger =
      FormatLogRecord("07/03/2026 10:15:30", LogLevel::Information, "u", "o", "trigger");
  const std::string copyRecord =
      FormatLogRecord("07/03/2026 10:15:30", LogLevel::Information, "Sistema",
                      "Se ha realizado una copia del fichero de log",
                      "Se ha realizado una copia del fichero de log");
  // The copy name is built from the prefix given to the constructor and the clock's day.
  const auto copyPath = Folder() / "OVISTO_07032026.log";
  {
    // Exactly 2,000,000 bytes does not rotate. The write just appends one 500-byte record, giving
    // 2,000,500.
    FillLog(2'000'000);
    LogFile log = MakeLog();
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 2'000'500u);
  }
  {
    // A new LogFile sees 2,000,500 bytes, which is above the limit. It moves the whole file to the
    // day's copy and starts a fresh log with the copy notice and then the trigger.
    LogFile log = MakeLog();
    const std::string before = ReadAll(LogPath());
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    EXPECT_EQ(ReadAll(copyPath), before);
    EXPECT_EQ(ReadAll(LogPath()), copyRecord + trigger);
  }
}

// A flood of records rotates the file again and again on one day: every rotation keeps its own
// copy, numbered, and none overwrites an earlier one.
TEST_F(LogFileTest, RotationsOfOneDayNumberTheirCopiesAndOverwriteNone) {
  std::filesystem::create_directories(Folder());
  std::ofstream(Folder() / "OVISTO_07032026.log") << "primera copia del día";
  std::ofstream(Folder() / "OVISTO_07032026_2.log") << "segunda copia del día";
  // The base copy and _2 already exist, so the two rotations must take _3 and then _4.
  for (int rotation = 3; rotation <= 4; ++rotation) {
    SCOPED_TRACE(rotation);
    FillLog(2'000'001);
    LogFile log = MakeLog();
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    // Each copy holds the whole pre-filled file, 2,000,001 bytes. It is not the new record.
    EXPECT_EQ(std::filesystem::file_size(Folder() /
                                         ("OVISTO_07032026_" + std::to_string(rotation) + ".log")),
              2'000'001u);
  }
  EXPECT_EQ(ReadAll(Folder() / "OVISTO_07032026.log"), "primera copia del día");
  EXPECT_EQ(ReadAll(Folder() / "OVISTO_07032026_2.log"), "segunda copia del día");
}

struct CopyCase {
  const char* name;
  std::uintmax_t limit;
  // Files expected in the folder besides the live log.
  std::set<std::string> kept;  // copies left after the rotation on 07-03-2026
};

// After a rotation the oldest copies go while the copies take more than the limit; the copies
// of the rotation's day always stay, and files of other names are never touched.
TEST_F(LogFileTest, OldCopiesGoOldestFirstWhileTheCopiesExceedTheirLimit) {
  // Five copies of 1000 bytes plus a foreign file. The copies' age comes from the day in their
  // names: the copy dated in the previous year is oldest even though its name sorts last.
  const std::vector<std::pair<std::string, std::uintmax_t>> existing = {
      {"OVISTO_28022026.log", 1000}, {"OVISTO_01032026.log", 1000}, {"OVISTO_01032026_2.log", 1000},
      {"OVISTO_06032026.log", 1000}, {"OVISTO_31122025.log", 1000}, {"otro.log", 5000},
  };
  const std::vector<CopyCase> cases = {
      {"room for all",
       100'000'000,
       {"OVISTO_31122025.log", "OVISTO_28022026.log", "OVISTO_01032026.log",
        "OVISTO_01032026_2.log", "OVISTO_06032026.log", "OVISTO_07032026.log", "otro.log"}},
      {"room for two older copies",
       2'002'001,
       {"OVISTO_01032026_2.log", "OVISTO_06032026.log", "OVISTO_07032026.log", "otro.log"}},
      {"no room: the day's copy stays", 10, {"OVISTO_07032026.log", "otro.log"}},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so the cases do not affect one another.
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    for (const auto& [name, size] : existing)
      std::ofstream(Folder() / name) << std::string(size, 'c');
    FillLog(2'000'001);
    LogFile log = MakeLog();
    log.SetCopyLimit(c.limit);
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      if (entry.path().filename() != "OVST.log") kept.insert(entry.path().filename().string());
    EXPECT_EQ(kept, c.kept);
  }
}

// 8 threads of this process and one other process append at once: every record stays
// 500 bytes and whole, and no record of either process is lost, rotations included.
TEST_F(LogFileTest, ConcurrentWritersAndAnotherProcessKeepRecordsWhole) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 1000;
  constexpr int kOtherProcessRecords = 1000;
  std::filesystem::create_directories(Folder());
  int calls = 0;
  // The day moves on every 3000 records, so each rotation gets its own copy.
  LogFile log(Folder(), "OVST.log", "OVISTO",
              [&calls] { return LocalTime(2026, 3, 7 + calls++ / 3000, 10, 0, 0); });

  // The fork comes before any thread starts, so the child copies a process with one thread.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another program appending through a LogFile of its own, as the console does.
    LogFile other(Folder(), "OVST.log", "OVISTO", [] { return LocalTime(2026, 3, 7, 10, 0, 0); });
    for (int i = 0; i < kOtherProcessRecords; ++i)
      other.WriteLog(LogLevel::Information, "consola", "otro",
                     std::string("c").append(std::to_string(i)));
    ::_exit(0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string user = std::string("hilo").append(std::to_string(t));
        const std::string text =
            std::string("r").append(std::to_string(t)).append("-").append(std::to_string(i));
        log.WriteLog(LogLevel::Information, user, "prueba", text);
      }
    });
  for (auto& thread : threads) thread.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::set<std::string> ownTexts;
  int otherRecords = 0;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
    ++files;
    const std::string content = ReadAll(entry.path());
    ASSERT_EQ(content.size() % kLogRecordSize, 0u) << entry.path();
    for (const std::string& record : Records(content)) {
      // Every record ends in CR LF at bytes 498 and 499.
      ASSERT_EQ(record.substr(498), "\r\n") << entry.path();
      // The body is the first 498 bytes without the blank padding. A line break inside it would
      // mean two writes interleaved.
      const std::string body = record.substr(0, record.find_last_not_of(' ', 497) + 1);
      ASSERT_EQ(body.find_first_of("\r\n"), std::string::npos);
      if (body.find(", consola, otro, c") != std::string::npos) {
        ++otherRecords;
      } else if (const size_t at = body.find(", prueba, r"); at != std::string::npos) {
        // Skipping the 10 characters of ", prueba, " leaves the thread and index text, and a
        // repeated text reports a duplicate record.
        EXPECT_TRUE(ownTexts.insert(body.substr(at + 10)).second) << "duplicate " << body;
      } else {
        // The only other records allowed are the rotation notices.
        EXPECT_NE(body.find("Se ha realizado una copia del fichero de log"), std::string::npos)
            << body;
      }
    }
  }
  EXPECT_EQ(ownTexts.size(), static_cast<size_t>(kThreads * kPerThread));
  EXPECT_GT(otherRecords, 0);
  EXPECT_EQ(otherRecords, kOtherProcessRecords) << "no rotation loses the other program's records";
  // The file must have rotated at least once: 9000 records of 500 bytes make 4,500,000 bytes, more
  // than twice the rotation size.
  EXPECT_GE(files, 2);  // at least one rotation happened
}

}  // namespace
}  // namespace ovisto
