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
  for (size_t at = 0; at + kLogRecordSize <= content.size(); at += kLogRecordSize)
    records.push_back(content.substr(at, kLogRecordSize));
  return records;
}

class LogFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() const { return temp_.Path() / "Log"; }
  std::filesystem::path LogPath() const { return Folder() / "OVST.log"; }
  LogFile MakeLog() {
    return LogFile(Folder(), "OVST.log", "OVISTO",
                   [] { return LocalTime(2026, 3, 7, 10, 15, 30); });
  }
  void FillLog(std::uintmax_t bytes) {
    std::filesystem::create_directories(Folder());
    std::ofstream(LogPath(), std::ios::binary) << std::string(bytes, 'z');
  }
  testing::TempFolder temp_;
};

TEST_F(LogFileTest, CreatesTheMissingFolderAndWritesDatedRecords) {
  LogFile log = MakeLog();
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
  log.WriteLog(LogLevel::Debug, "-", "-", "sin puerta");
  log.SetDebugGate([] { return false; });
  log.WriteLog(LogLevel::Debug, "-", "-", "cerrada");
  log.SetDebugGate([] {
    throw std::runtime_error("no config");
    return true;
  });
  log.WriteLog(LogLevel::Debug, "-", "-", "rota");
  log.SetDebugGate([&log] {
    log.WriteLog(LogLevel::Information, "Sistema", "Sistema",
                 "leyendo Server\\Debug");  // a gate that logs must not deadlock
    return true;
  });
  log.WriteLog(LogLevel::Debug, "-", "-", "abierta");
  const std::string content = ReadAll(LogPath());
  const std::vector<std::string> records = Records(content);
  ASSERT_EQ(records.size(), 2u) << content;
  EXPECT_NE(records[0].find(", 2, Sistema, Sistema, leyendo Server\\Debug"), std::string::npos);
  EXPECT_NE(records[1].find(", 5, -, -, abierta"), std::string::npos);
}

TEST_F(LogFileTest, RotatesOnlyAboveTwoMillionBytes) {
  const std::string trigger =
      FormatLogRecord("07/03/2026 10:15:30", LogLevel::Information, "u", "o", "trigger");
  const std::string copyRecord =
      FormatLogRecord("07/03/2026 10:15:30", LogLevel::Information, "Sistema",
                      "Se ha realizado una copia del fichero de log",
                      "Se ha realizado una copia del fichero de log");
  const auto copyPath = Folder() / "OVISTO_07032026.log";
  {
    FillLog(2'000'000);
    LogFile log = MakeLog();
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 2'000'500u);
  }
  {
    LogFile log = MakeLog();
    std::ofstream(copyPath) << "copia anterior del mismo día";
    const std::string before = ReadAll(LogPath());
    log.WriteLog(LogLevel::Information, "u", "o", "trigger");
    EXPECT_EQ(ReadAll(copyPath), before);
    EXPECT_EQ(ReadAll(LogPath()), copyRecord + trigger);
  }
}

// 8 threads of this process and one other process append at once: every record stays
// 500 bytes and whole, and none of this process's records is lost, rotation included.
TEST_F(LogFileTest, ConcurrentWritersAndAnotherProcessKeepRecordsWhole) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 1000;
  constexpr int kOtherProcessRecords = 1000;
  std::filesystem::create_directories(Folder());
  int calls = 0;
  // The day moves on every 3000 records, so each rotation gets its own copy.
  LogFile log(Folder(), "OVST.log", "OVISTO",
              [&calls] { return LocalTime(2026, 3, 7 + calls++ / 3000, 10, 0, 0); });

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another program appending through its own handle, as the console does; it never rotates.
    const int fd = ::open(LogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    for (int i = 0; i < kOtherProcessRecords; ++i) {
      const std::string record =
          FormatLogRecord("07/03/2026 10:00:00", LogLevel::Information, "consola", "otro",
                          std::string("c").append(std::to_string(i)));
      if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
        ::_exit(1);
    }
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
      ASSERT_EQ(record.substr(498), "\r\n") << entry.path();
      const std::string body = record.substr(0, record.find_last_not_of(' ', 497) + 1);
      ASSERT_EQ(body.find_first_of("\r\n"), std::string::npos);
      if (body.find(", consola, otro, c") != std::string::npos) {
        ++otherRecords;
      } else if (const size_t at = body.find(", prueba, r"); at != std::string::npos) {
        EXPECT_TRUE(ownTexts.insert(body.substr(at + 10)).second) << "duplicate " << body;
      } else {
        EXPECT_NE(body.find("Se ha realizado una copia del fichero de log"), std::string::npos)
            << body;
      }
    }
  }
  EXPECT_EQ(ownTexts.size(), static_cast<size_t>(kThreads * kPerThread));
  EXPECT_GT(otherRecords, 0);
  EXPECT_LE(otherRecords, kOtherProcessRecords);
  EXPECT_GE(files, 2);  // at least one rotation happened
}

}  // namespace
}  // namespace ovisto
