// The real OvistoSVC program, run on a temporary data root whose system database names a free
// port: readiness, pause, continue and stop by signal.
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/IniFile.h"
#include "service/systemdb/SystemDatabase.h"
#include "tests/support/HttpsGet.h"
#include "tests/support/LogReader.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOnLine = "/datasnap/rest/TOvistoServerMethods/OnLine";

class OvistoSvcProcess : public ::testing::Test {
 protected:
  // port_ is already set here, because members are initialised before SetUp runs.
  void SetUp() override {
    std::filesystem::create_directories(CertFolder());
    // The system database the service will find, made by the service's own code, with
    // "Server\Puerto" set so that the test never needs the default port.
    rtl::IniFile ini(Root() / "OVST.ini");
    SystemDatabaseOptions options;
    options.defaultFolder = Root() / "data";
    options.admin = testing::LocalServerSettings();
    options.buildVersion = TVersion(1, 0, 1, 0);
    SystemDatabase database(ini, std::move(options));
    ASSERT_TRUE(database.FOpenBDOvisto());
    database.Config().WriteInteger("Server\\Puerto", port_);
  }
  // A child still running, for example after a failed assertion, is killed and reaped; pid_ is 0
  // once a wait has reaped it.
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::filesystem::path Temp() const { return temp_.Path(); }
  std::filesystem::path Root() const { return Temp() / "common/Corvane/Ovisto"; }
  std::filesystem::path CertFolder() const { return Root() / "CertFiles"; }
  std::filesystem::path PidPath() const { return Temp() / "ovisto.pid"; }

  void InstallCertificate(int daysLeft) {
    const testing::TestCertificate certificate(daysLeft, "127.0.0.1");
    certificate.WriteCertificate(CertFolder() / "ovisto.cer");
    testing::WriteFile(CertFolder() / "ovisto.pfx", certificate.KeyPkcs12("pem.417.cert.box"));
  }

  void Launch() {
    // The child only prepares its environment and execs the service; if exec fails, _exit ends it
    // without running the test process's exit handlers.
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // Both data folders point into the temporary root, so the child finds the system database
      // SetUp made.
      const std::string common = (Temp() / "common").string();
      const std::string user = (Temp() / "user").string();
      ::setenv("OVISTO_COMMON_DATA_DIR", common.c_str(), 1);
      ::setenv("OVISTO_USER_DATA_DIR", user.c_str(), 1);
      ::setenv("OVISTO_CERT_HOST", "https://127.0.0.1:9", 1);  // nothing listens there
      ::unsetenv("NOTIFY_SOCKET");
      ::execl(OVISTOSVC_PATH, "OvistoSVC", "--pidfile", PidPath().c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Waits for the pid file to name the child, or for the child to end.
  bool WaitReady() {
    // Polls every 50 ms for up to 60 s; if the child ends first, its status stays in status_ and
    // pid_ becomes 0, so TearDown sends no signal.
    for (auto until = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < until;) {
      std::ifstream in(PidPath());
      std::string text;
      if (in >> text && text == std::to_string(pid_)) return true;
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // Returns the exit code, -1 if the child ended by a signal, or -2 if it was still running after
  // 60 s.
  int WaitExit() {
    for (auto until = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < until;) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
      }
      std::this_thread::sleep_for(50ms);
    }
    return -2;
  }

  long OnLineStatus() {
    return testing::HttpsGet(port_, kOnLine, CertFolder() / "ovisto.cer").status;
  }

  // Tries up to 100 times at 50 ms intervals and returns the last status seen, so a failed
  // expectation shows what was actually answered.
  long WaitStatus(long wanted) {
    long status = -1;
    for (int i = 0; i < 100 && (status = OnLineStatus()) != wanted; ++i)
      std::this_thread::sleep_for(50ms);
    return status;
  }

  testing::TempDbFolder temp_;  // the database server writes the system database below it
  // Picked while the fixture is built, so SetUp can write it into the database.
  const int port_ = testing::FreeLoopbackPort();
  pid_t pid_ = 0;
  int status_ = 0;
};

TEST_F(OvistoSvcProcess, AnswersUntilPausedAgainAfterContinueAndEndsOnSigterm) {
  InstallCertificate(90);
  Launch();
  ASSERT_TRUE(WaitReady()) << "the service did not come up";
  EXPECT_EQ(OnLineStatus(), 200);

  ::kill(pid_, SIGUSR1);
  // SIGUSR1 is expected to pause the listener and SIGUSR2 to resume it.
  EXPECT_EQ(WaitStatus(0), 0) << "still answering after a pause";
  ::kill(pid_, SIGUSR2);
  EXPECT_EQ(WaitStatus(200), 200) << "not answering after a continue";

  ::kill(pid_, SIGTERM);
  // SIGTERM should end the process with code 0 and remove its pid file.
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(PidPath()));
  const auto records = testing::ReadLogRecords(Root() / "Log/OVST.log");
  EXPECT_NE(std::find(records.begin(), records.end(), "3|-|-|Habilitada conexión segura"),
            records.end());
}

TEST_F(OvistoSvcProcess, ExpiredCertificateThatCannotBeRenewedEndsTheProcessWithAnError) {
  InstallCertificate(-1);
  Launch();
  // The child exits before naming itself in the pid file, so WaitReady returns false and leaves
  // its status in status_.
  EXPECT_FALSE(WaitReady());
  EXPECT_TRUE(WIFEXITED(status_));
  EXPECT_NE(WEXITSTATUS(status_), 0);
  const auto records = testing::ReadLogRecords(Root() / "Log/OVST.log");
  EXPECT_NE(
      std::find(records.begin(), records.end(), "0|-|-|El certificado utilizado está caducado."),
      records.end());
}

}  // namespace
}  // namespace ovisto
