/*
 * The tests cover TActualizacion in three parts: its defaults, and LoadFromStrings, which reads
 * key=value lines and raises EConvertError on bad values. They also cover Download, which fetches
 * urlInstalacion from a loopback HTTP server into a per-user folder named after the program's
 * label. The saved file name gets the version inserted. Status texts and levels arrive through a
 * callback and are collected under a mutex, and each failure or cancel is checked through them. A
 * failed run never touches the output argument or an earlier file.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/ConvertError.h"
#include "shared/SpecialFolders.h"
#include "shared/update/AvailableUpdate.h"
#include "shared/update/UpdateProgram.h"
#include "tests/support/LoopbackHttpServer.h"

namespace ovisto {
namespace {

namespace fs = std::filesystem;
using Status = std::pair<std::string, std::int16_t>;

TEST(Actualizacion, FreshRecordHoldsTheDefaults) {
  const auto before = rtl::Now();
  const TActualizacion update;
  EXPECT_EQ(update.urlActualizacion, "0");
  EXPECT_EQ(update.urlInstruccionesActualizacion, "0");
  EXPECT_EQ(update.urlInstalacion, "0");
  EXPECT_EQ(update.urlInstruccionesInstalacion, "0");
  EXPECT_EQ(std::vector<int>({update.major, update.minor, update.release, update.build}),
            std::vector<int>({1, 0, 0, 0}));
  // The date defaults to the moment of construction, so it lies between the two readings of the
  // clock.
  EXPECT_GE(update.fecha, before);
  EXPECT_LE(update.fecha, rtl::Now());
}

const std::vector<std::string> kCompleteLines = {
    "fecha=15/03/2024 10:20:30",
    "urlActualizacion=http://127.0.0.1/notas",
    "urlInstruccionesActualizacion=http://127.0.0.1/instr-act",
    "urlInstalacion=http://127.0.0.1/setup.exe",
    "urlInstruccionesInstalacion=http://127.0.0.1/instr-inst",
    "major=3",
    "minor=0",
    "release=0",
    "build=5",
};

TEST(Actualizacion, LoadFromStringsFillsEveryValue) {
  TActualizacion update;
  update.LoadFromStrings(kCompleteLines);
  EXPECT_EQ(update.fecha, rtl::EncodeDateTime({2024, 3, 15, 10, 20, 30, 0}));
  EXPECT_EQ(update.urlActualizacion, "http://127.0.0.1/notas");
  EXPECT_EQ(update.urlInstruccionesActualizacion, "http://127.0.0.1/instr-act");
  EXPECT_EQ(update.urlInstalacion, "http://127.0.0.1/setup.exe");
  EXPECT_EQ(update.urlInstruccionesInstalacion, "http://127.0.0.1/instr-inst");
  EXPECT_EQ(std::vector<int>({update.major, update.minor, update.release, update.build}),
            std::vector<int>({3, 0, 0, 5}));

  // The copy carries the parsed values.
  const TActualizacion copy(update);
  EXPECT_EQ(copy.urlInstalacion, update.urlInstalacion);
  EXPECT_EQ(copy.fecha, update.fecha);
  EXPECT_EQ(copy.build, 5);
}

TEST(Actualizacion, LoadFromStringsRaisesOnAValueThatDoesNotConvert) {
  struct Case {
    const char* name;
    const char* replacement;  // nullptr drops the line
    bool addressesStored;
  };
  const Case cases[] = {
      {"build", nullptr, true},       {"minor", "x", true},      {"major", "", true},
      {"fecha", "31/02/2024", false}, {"fecha", nullptr, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& line : kCompleteLines) {
      // rfind with position 0 only tests whether the line starts with the name.
      if (line.rfind(std::string(c.name) + "=", 0) != 0) {
        lines.push_back(line);
      } else if (c.replacement != nullptr) {
        lines.push_back(std::string(c.name) + "=" + c.replacement);
      }
    }
    TActualizacion update;
    EXPECT_THROW(update.LoadFromStrings(lines), rtl::EConvertError) << c.name;
    // Values assigned before the throw stay. The date is converted before the addresses are
    // stored, and the version numbers after them. So a bad version still leaves the addresses,
    // while a bad date leaves the defaults.
    EXPECT_EQ(update.urlInstalacion, c.addressesStored ? "http://127.0.0.1/setup.exe" : "0")
        << c.name;
  }
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name becomes the label, so each test downloads into a folder of its own.
    programa_.etiqueta = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    update_.SetPrograma(&programa_);
    // The mutex is needed because one test runs Download on another thread while the test thread
    // reads the statuses.
    update_.SetStatusCallback([this](const std::string& text, std::int16_t level) {
      std::lock_guard guard(statusLock_);
      statuses_.emplace_back(text, level);
    });
    update_.major = 3;
    update_.minor = 0;
    update_.release = 0;
    update_.build = 5;
  }

  fs::path Folder() const {
    return fs::path(TVistaPaths::GetInstance().GetAppDataPath()) / "Corvane/CSupdates" /
           programa_.etiqueta;
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    if (!fs::exists(Folder())) return names;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static std::string Content(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
  }

  // Returns the statuses gathered so far and clears them, so each check sees only the newest run.
  std::vector<Status> TakeStatuses() {
    std::lock_guard guard(statusLock_);
    return std::exchange(statuses_, {});
  }

  void ExpectFailureMentioning(const std::string& fragment) {
    const std::vector<Status> seen = TakeStatuses();
    // A failure reports exactly two statuses: a heading at level 1, then the detail at level -1.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Status("Error descargando actualización:", 1));
    EXPECT_EQ(seen[1].second, -1);
    EXPECT_NE(seen[1].first.find(fragment), std::string::npos) << seen[1].first;
  }

  testing::LoopbackHttpServer server_;
  TPrograma programa_;
  TActualizacion update_;
  std::mutex statusLock_;
  std::vector<Status> statuses_;
};

TEST_F(DownloadTest, SavesTheInstallerUnderItsNameAndVersion) {
  struct Case {
    const char* servedPath;
    const char* requested;
    const char* fileName;
  };
  const Case cases[] = {
      {"/downloads/setup.exe", "/downloads/setup.exe", "setup 3.0.0.5.exe"},
      {"/downloads/setup", "/downloads/setup", "setup 3.0.0.5"},
      {"/a.exe.exe", "/a.exe.exe", "a.exe 3.0.0.5.exe"},
      {"/dl/tool.run", "/dl/tool.run?token=1.2&x=y", "tool 3.0.0.5.run"},
      {"/dl/mi%20setup.exe", "/dl/mi setup.exe", "mi setup 3.0.0.5.exe"},  // blank sent encoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // Clearing the folder lets FilesInFolder check that this case left exactly one file.
    fs::remove_all(Folder());
    const std::string body = std::string("installer of ") + c.servedPath;
    server_.Serve(c.servedPath, {200, body});
    update_.urlInstalacion = server_.Url(c.requested);

    std::string saved;
    ASSERT_TRUE(update_.Download(saved));
    EXPECT_EQ(TakeStatuses(), std::vector<Status>({{"Descarga completa", 0}}));
    EXPECT_EQ(fs::path(saved), Folder() / c.fileName);
    EXPECT_EQ(Content(saved), body);
    // Nothing but the installer stays behind, so no partial or temporary file remains.
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>({c.fileName}));
  }
  const fs::path commonFolder = fs::path(TVistaPaths::GetInstance().GetCommonAppDataPath()) /
                                "Corvane/CSupdates" / programa_.etiqueta;
  // Download also creates the matching folder under the common application data path.
  EXPECT_TRUE(fs::is_directory(commonFolder));
}

TEST_F(DownloadTest, SecondDownloadReplacesTheFirstAndAnEarlierCancelDoesNotStopIt) {
  update_.urlInstalacion = server_.Url("/setup.exe");
  server_.Serve("/setup.exe", {200, "first"});
  std::string saved;
  ASSERT_TRUE(update_.Download(saved));

  server_.Serve("/setup.exe", {200, "second, longer"});
  update_.CancelDownload();  // before the run: each run starts uncancelled
  std::string savedAgain;
  ASSERT_TRUE(update_.Download(savedAgain));
  // The same address and version give the same name, and the new content replaces the old.
  EXPECT_EQ(savedAgain, saved);
  EXPECT_EQ(Content(saved), "second, longer");
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>({"setup 3.0.0.5.exe"}));
}

TEST_F(DownloadTest, CancelMidTransferKeepsThePreviousFileAndReportsTheCancel) {
  update_.urlInstalacion = server_.Url("/setup.exe");
  server_.Serve("/setup.exe", {200, "previous installer"});
  std::string saved;
  ASSERT_TRUE(update_.Download(saved));
  TakeStatuses();

  server_.Serve("/setup.exe",
                {200, std::string(2'000'000, 'x'), 1024, std::chrono::milliseconds(5)});
  std::string savedByCancelledRun = "untouched";
  bool result = true;
  std::thread download([&] { result = update_.Download(savedByCancelledRun); });
  ASSERT_TRUE(server_.WaitUntilStreaming());
  update_.CancelDownload();
  download.join();

  EXPECT_FALSE(result);
  // A cancelled run leaves the output argument as it was.
  EXPECT_EQ(savedByCancelledRun, "untouched");
  EXPECT_EQ(TakeStatuses(), std::vector<Status>({{"Descarga cancelada", 1}}));
  // The earlier installer under the same name survives the cancelled run, so the file is replaced
  // only when a download completes.
  EXPECT_EQ(Content(saved), "previous installer");
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>({"setup 3.0.0.5.exe"}));
}

TEST_F(DownloadTest, ErrorAnswerIsAFailureAndSavesNothing) {
  // Nothing is served at this path, so the server answers 404 and the status names that code.
  update_.urlInstalacion = server_.Url("/missing.exe");
  std::string saved = "untouched";
  EXPECT_FALSE(update_.Download(saved));
  ExpectFailureMentioning("404");
  EXPECT_EQ(saved, "untouched");
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(DownloadTest, UnreachableServerIsAFailureAndSavesNothing) {
  // No one listens on this port, so the connection fails, and the status quotes the address.
  update_.urlInstalacion =
      "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()) + "/setup.exe";
  std::string saved;
  EXPECT_FALSE(update_.Download(saved));
  ExpectFailureMentioning(update_.urlInstalacion);
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(DownloadTest, AddressWithoutAFileNameIsRefused) {
  // Each of these addresses has an empty last path segment, so no file name can be taken from it.
  for (const char* path : {"/", "/downloads/", ""}) {
    update_.urlInstalacion = server_.Url(path);
    std::string saved;
    EXPECT_FALSE(update_.Download(saved)) << path;
    ExpectFailureMentioning("names no file");
  }
}

TEST_F(DownloadTest, LabelThatCannotNameAFolderIsRefused) {
  server_.Serve("/setup.exe", {200, "installer"});
  update_.urlInstalacion = server_.Url("/setup.exe");
  const fs::path updates = fs::path(TVistaPaths::GetInstance().GetAppDataPath()) / "Corvane";
  // The labels cover a parent step, separators, empty, ".", a blank, a non-ASCII letter and a
  // backslash, and each is refused.
  for (const char* label : {"../escape", "a/b", "", ".", "con espacio", "ñu", "x\\y"}) {
    programa_.etiqueta = label;
    std::string saved;
    EXPECT_FALSE(update_.Download(saved)) << label;
    ExpectFailureMentioning("program label");
  }
  // "../escape" would reach one level above the updates folder, and nothing was created there or
  // under "a".
  EXPECT_FALSE(fs::exists(updates / "escape"));
  EXPECT_FALSE(fs::exists(updates / "CSupdates/a"));
}

}  // namespace
}  // namespace ovisto
