// The update service's client against the loopback double: the probe's cache on an injected
// clock, "tolu.ini" missing or wrong, the four methods and their failures, and a connection the
// service dropped.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/UpdateServiceClient.h"
#include "tests/console/UpdateServiceDouble.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"

namespace ovisto::console {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using Lines = std::vector<std::string>;

class UpdateServiceClientTest : public ::testing::Test {
 protected:
  UpdateServiceClientTest() {
    // The extra URL line follows the HostName and RestPort lines, all pointing at the double's
    // port on 127.0.0.1.
    service_.WriteToluIni(folder_.Path(),
                          "URL=https://127.0.0.1:" + std::to_string(service_.Port()) +
                              "/datasnap/rest/TTOLU/IsAlive\n");
  }

  TdmTOLUClient MakeClient() {
    // The clock returns now_, so a test moves the client's time only by changing now_.
    return TdmTOLUClient(
        UpdateServiceSettings{folder_.Path(), service_.CaFile().string(), [this] { return now_; }});
  }

  // Replaces tolu.ini as a whole; the temporary stream flushes and closes at the end of the
  // statement.
  void WriteIni(const std::string& text) { std::ofstream(folder_.Path() / "tolu.ini") << text; }

  ovisto::testing::TempFolder folder_;
  testing::UpdateServiceDouble service_{folder_.Path()};
  // Starts 24 * 365 * 50 hours after the system_clock epoch, a fixed point that the tests move
  // forward by hand.
  std::chrono::system_clock::time_point now_{std::chrono::hours(24 * 365 * 50)};
};

TEST_F(UpdateServiceClientTest, ProbeResultIsKeptForFourteenMinutesWhateverItWas) {
  // Runs once with the service up and once down, showing that a false probe is cached as long as a
  // true one.
  for (const bool alive : {true, false}) {
    SCOPED_TRACE(alive ? "service up" : "service down");
    service_.SetAlive(alive);
    TdmTOLUClient client = MakeClient();
    const int before = service_.Calls("IsAlive");
    EXPECT_EQ(client.CheckIsAlive(), alive);  // the first probe always asks
    const int asked = service_.Calls("IsAlive") - before;
    // A probe of a service that is up asks once; one of a service that is down asks twice.
    EXPECT_EQ(asked, alive ? 1 : 2);  // a failure is tried a second time

    service_.SetAlive(!alive);  // the service changes, the cache does not
    // 14 min 59 s after the first probe: the cached answer comes back and the service is not
    // asked.
    now_ += minutes(14) + seconds(59);
    EXPECT_EQ(client.CheckIsAlive(), alive);
    EXPECT_EQ(service_.Calls("IsAlive") - before, asked);

    // Exactly 15 minutes after the probe the cache has run out, and the new probe sees the flipped
    // service.
    now_ += seconds(1);  // 15 whole minutes after the last probe
    EXPECT_EQ(client.CheckIsAlive(), !alive);
    EXPECT_GT(service_.Calls("IsAlive") - before, asked);
  }
}

TEST_F(UpdateServiceClientTest, ProbeOfAnUnusableIniOrAnUntrustedServiceAnswersFalse) {
  struct Case {
    const char* name;
    std::string ini;
    std::string caFile;
  };
  const std::string port = std::to_string(service_.Port());
  const std::string url = "URL=https://127.0.0.1:" + port + "/datasnap/rest/TTOLU/IsAlive\n";
  // A RestPort that is no number, an http URL, and an empty CA file that leaves the double's
  // certificate untrusted.
  const Case cases[] = {
      {"port that is no number", "[Server]\nHostName=127.0.0.1\nRestPort=ocho\n" + url,
       service_.CaFile().string()},
      {"plain http address", "[Server]\nURL=http://127.0.0.1:" + port + "/x\n",
       service_.CaFile().string()},
      {"certificate not trusted", "[Server]\n" + url, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    // A fresh client per case, so no earlier probe is cached.
    TdmTOLUClient client(UpdateServiceSettings{folder_.Path(), c.caFile, [this] { return now_; }});
    EXPECT_FALSE(client.CheckIsAlive());
  }
}

TEST_F(UpdateServiceClientTest, IniSettingsAreReadAtEveryConnectWithTheirDefaults) {
  // Without tolu.ini Conectar still succeeds and takes the default host kUpdateServiceHost.
  std::filesystem::remove(folder_.Path() / "tolu.ini");
  TdmTOLUClient client = MakeClient();
  EXPECT_TRUE(client.Conectar());
  EXPECT_EQ(client.HostName(), kUpdateServiceHost);

  WriteIni("[Server]\nHostName=127.0.0.1\n");  // a key that is missing takes its default
  EXPECT_TRUE(client.Conectar());
  EXPECT_EQ(client.HostName(), "127.0.0.1");

  struct Case {
    const char* line;
    const char* reason;
  };
  // Each line is invalid: a port with a letter or above 65535, a host with path, query or user
  // characters, a timeout that is no number or is negative.
  const Case wrong[] = {
      {"RestPort=2112a", "'2112a' is not a port"},
      {"RestPort=70000", "'70000' is not a port"},
      {"HostName=evil.example/x?", "'evil.example/x?' is not a host name"},
      {"HostName=user@127.0.0.1", "'user@127.0.0.1' is not a host name"},
      {"ConnectTimeout=dos", "ConnectTimeout 'dos'"},
      {"CommunicationTimeout=-5", "CommunicationTimeout '-5'"},
  };
  for (const Case& c : wrong) {
    SCOPED_TRACE(c.line);
    // The case's line first: the first of two equal keys counts.
    WriteIni(std::string("[Server]\n") + c.line + "\nHostName=127.0.0.1\n");
    // Conectar has to throw TDBXError whose message starts with the opening text and CRLF and
    // contains the case's reason.
    try {
      client.Conectar();
      ADD_FAILURE() << "connected";
    } catch (const TDBXError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("Error abriendo conexión remota:\r\n", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // The failed Conectar keeps the host name from the last good read.
    EXPECT_EQ(client.HostName(), "127.0.0.1");  // the previous settings stay
  }
}

TEST_F(UpdateServiceClientTest, MethodsAnswerTheServiceTextsAndPassTheirParameters) {
  service_.Answer("GetDatosAPP", "codigo=7,nombre=Ovisto");
  // An item quoted because of its blank comes back unchanged, quotes included.
  service_.Answer("GetActualizaciones", "\"fecha=13/12/2026 10:20:30\",major=3");
  service_.Answer("GetActualizaciones2", "");
  TdmTOLUClient client = MakeClient();
  client.Conectar();
  EXPECT_EQ(client.GetDatosAPP("OVST"), "codigo=7,nombre=Ovisto");
  EXPECT_EQ(client.GetActualizaciones("OVST"), "\"fecha=13/12/2026 10:20:30\",major=3");
  EXPECT_EQ(client.GetActualizaciones2("OVST", 4711), "");
  // The customer number given to GetActualizaciones2 reaches the double as its integer parameter.
  EXPECT_EQ(service_.CustomerNumbers(), std::vector<std::int64_t>{4711});

  // Blanks, a query and a fragment in the text show that text parameters reach the service
  // unchanged.
  const std::string record = "sendUpdate::https://127.0.0.1/a b/setup 3.0.exe?x=1&y=2#z";
  // The double answers InsertLOG with its count of usage records, 1 after the first.
  EXPECT_EQ(client.InsertLOG("equipo-1", "Debian GNU/Linux 12, 64-bit", record, 0), 1);
  const auto usage = service_.UsageRecords();
  ASSERT_EQ(usage.size(), 1u);
  EXPECT_EQ(usage[0].hostName, "equipo-1");
  EXPECT_EQ(usage[0].system, "Debian GNU/Linux 12, 64-bit");
  EXPECT_EQ(usage[0].text, record);
  EXPECT_EQ(usage[0].number, 0);
}

TEST_F(UpdateServiceClientTest, FailuresRaiseWithTheServiceMessageOrTheOpeningText) {
  TdmTOLUClient client = MakeClient();
  // Calling a method before Conectar throws.
  EXPECT_THROW(client.GetDatosAPP("OVST"), TDBXError);  // before Conectar

  client.Conectar();
  // The double raises its MethodError with this message; the client's TDBXError carries the same
  // text and a nonzero code.
  service_.Fail("GetActualizaciones", "Programa desconocido");
  try {
    client.GetActualizaciones("XXXX");
    ADD_FAILURE() << "answered";
  } catch (const TDBXError& error) {
    EXPECT_STREQ(error.what(), "Programa desconocido");
    EXPECT_NE(error.ErrorCode(), 0);
  }

  struct Case {
    const char* name;
    std::string ini;
    std::string caFile;
  };
  // A port where nothing listens, and the double's own port with an empty CA file.
  const Case unreachable[] = {
      {"nothing listens",
       "[Server]\nHostName=127.0.0.1\nRestPort=" +
           std::to_string(ovisto::testing::UnusedLoopbackPort()) + "\n",
       service_.CaFile().string()},
      {"certificate not trusted",
       "[Server]\nHostName=127.0.0.1\nRestPort=" + std::to_string(service_.Port()) + "\n", ""},
  };
  for (const Case& c : unreachable) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    TdmTOLUClient other(UpdateServiceSettings{folder_.Path(), c.caFile, [this] { return now_; }});
    // Conectar is called without expecting a throw; the failure shows at the first method call,
    // with the opening text.
    other.Conectar();
    try {
      other.GetDatosAPP("OVST");
      ADD_FAILURE() << "answered";
    } catch (const TDBXError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Error abriendo conexión remota:\r\n", 0), 0u)
          << error.what();
    }
  }
}

TEST_F(UpdateServiceClientTest, AConnectionTheServiceDroppedIsMadeAgainByTheNextCheck) {
  service_.Answer("GetDatosAPP", "codigo=7");
  TdmTOLUClient client = MakeClient();
  client.Conectar();
  EXPECT_EQ(client.GetDatosAPP("OVST"), "codigo=7");

  // Restart drops every connection and moves the server to a new port; the ini is rewritten for
  // that port before the client connects again.
  service_.Restart();  // every connection dropped; the service answers on a new port
  service_.WriteToluIni(folder_.Path());
  client.Conectar();
  EXPECT_EQ(client.GetDatosAPP("OVST"), "codigo=7");
}

}  // namespace
}  // namespace ovisto::console
