// The No-IP update against a loopback HTTPS fake: the request it sends, the answer table, and
// the automatic update with its log records.
#include <string>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "console/NoIpUpdate.h"
#include "console/ServiceSettings.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/HttpsGet.h"
#include "tests/support/LogReader.h"
#include "tests/support/LoopbackHttpsHost.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

TEST(NoIpUpdateUrlTest, EveryValueIsEncodedAndAnUnknownAddressIsLeftOut) {
  EXPECT_EQ(NoIpUpdateUrl("https://dyn.example", "casa.ddns.net", "203.0.113.7"),
            "https://dyn.example/nic/update?hostname=casa.ddns.net&myip=203.0.113.7");
  EXPECT_EQ(
      NoIpUpdateUrl("https://dyn.example", "a b&myip=1.2.3.4#", "2001:db8::1"),
      "https://dyn.example/nic/update?hostname=a%20b%26myip%3D1.2.3.4%23&myip=2001%3Adb8%3A%3A1");
  EXPECT_EQ(NoIpUpdateUrl("https://dyn.example", "casa.ddns.net", ""),
            "https://dyn.example/nic/update?hostname=casa.ddns.net");
}

class NoIpUpdateTest : public ::testing::Test {
 protected:
  NoIpUpdateTest() {
    OutsideServices services;
    services.publicAddressUrl = host_.Url();
    services.noIpUrl = host_.Url();
    services.caFile = host_.CaFile().string();
    ovisto::testing::CreateTestDatabase(
        dbFolder_, "OVISTO.SISTEMA.FDB",
        "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
        "OPTIONVALUE VARCHAR(500));");
    data_ = testing::MakeDataModule(folders_, nullptr, dbFolder_.Path(), services);
    data_->OpenConfig();
  }

  // The account in CONFIG, its password sealed as the configuration dialog stores it.
  void StoreAccount(const std::string& storedPassword) {
    data_->OvistoConfig().WriteAll({{std::string(kConfigNoIpHost), "casa.ddns.net"},
                                    {std::string(kConfigNoIpUser), "usuario@correo.es"},
                                    {std::string(kConfigNoIpPass), storedPassword}});
  }
  std::vector<std::string> Records() {
    return ovisto::testing::ReadLogRecords(data_->LogFilePath());
  }

  testing::TestFolders folders_;
  ovisto::testing::LoopbackHttpsHost host_{folders_.Temp()};
  ovisto::testing::TempDbFolder dbFolder_;
  std::unique_ptr<TOvistoData> data_;
  const NoIpAccount account_{"casa.ddns.net", "usuario@correo.es", "p@ss/word:1"};
};

TEST_F(NoIpUpdateTest, TheRequestCarriesTheCredentialsInItsHeaderOnly) {
  host_.Serve("/nic/update", 200, "good 198.51.100.4");
  data_->SetExternalIP("203.0.113.7");
  data_->SendNoIpUpdate(account_);
  const std::string request = host_.LastRequest();
  EXPECT_TRUE(
      request.starts_with("GET /nic/update?hostname=casa.ddns.net&myip=203.0.113.7 HTTP/1.1\r\n"))
      << request;
  EXPECT_NE(request.find("\r\nAuthorization: Basic dXN1YXJpb0Bjb3JyZW8uZXM6cEBzcy93b3JkOjE=\r\n"),
            std::string::npos)
      << request;
  EXPECT_NE(request.find("\r\nUser-Agent: OvistoGUI/3.0.0.4\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("p@ss"), std::string::npos) << "no credentials in the address";
}

TEST_F(NoIpUpdateTest, EachAnswerIsJudgedAndTheReportedAddressKept) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    NoIpOutcome outcome;
    std::string message;
    std::string addressAfter;
  };
  const Case cases[] = {
      {"good", 200, "good 198.51.100.4", NoIpOutcome::Changed,
       "Servidor No-ip actualizado: La IP ha cambiado a 198.51.100.4", "198.51.100.4"},
      {"nochg", 200, "nochg 203.0.113.7\r\n", NoIpOutcome::Unchanged,
       "Servidor No-ip actualizado: La IP no ha cambiado.", "203.0.113.7"},
      {"good without an address", 200, "good", NoIpOutcome::Changed,
       "Servidor No-ip actualizado: La IP ha cambiado a 203.0.113.7", "203.0.113.7"},
      {"badauth with status 200", 200, "badauth", NoIpOutcome::NotUpdated,
       "Servidor No-ip no actualizado.  Error badauth", "203.0.113.7"},
      {"badauth with status 401", 401, "badauth", NoIpOutcome::Failed,
       "Error actualizando ip: HTTP 401: badauth", "203.0.113.7"},
      {"server error", 500, "", NoIpOutcome::Failed, "Error actualizando ip: HTTP 500",
       "203.0.113.7"},
      {"no content", 204, "", NoIpOutcome::OtherStatus,
       "No se ha podido actualizar la IP. Error: ", "203.0.113.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->SetExternalIP("203.0.113.7");
    host_.Serve("/nic/update", c.status, c.body);
    const NoIpResult result = data_->SendNoIpUpdate(account_);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(NoIpMessage(result, data_->ExternalIP()), c.message);
    EXPECT_EQ(data_->ExternalIP(), c.addressAfter);
  }
}

TEST_F(NoIpUpdateTest, ARefusedConnectionIsAFailure) {
  OutsideServices refused;
  refused.noIpUrl = "https://127.0.0.1:" + std::to_string(ovisto::testing::FreeLoopbackPort());
  const NoIpResult result = SendNoIpUpdate(refused, account_, "203.0.113.7", "OvistoGUI/test");
  EXPECT_EQ(result.outcome, NoIpOutcome::Failed);
  const std::string message = NoIpMessage(result, "203.0.113.7");
  EXPECT_TRUE(message.starts_with("Error actualizando ip: ")) << message;
  EXPECT_GT(message.size(), std::string("Error actualizando ip: ").size()) << "says why";

  OutsideServices plain;
  plain.noIpUrl = "http://127.0.0.1:9";
  EXPECT_EQ(SendNoIpUpdate(plain, account_, "", "OvistoGUI/test").outcome, NoIpOutcome::Failed)
      << "never over plain HTTP";
}

TEST_F(NoIpUpdateTest, TheAutomaticUpdateLogsAndAsksOncePerAddress) {
  StoreAccount(data_->NoIpPassword().Protect("p@ss/word:1"));
  data_->SetExternalIP("203.0.113.7");
  host_.Serve("/nic/update", 200, "good 198.51.100.4");
  data_->UpdateNoIp();
  EXPECT_EQ(host_.Requests(), 1);
  EXPECT_NE(host_.LastRequest().find("Basic dXN1YXJpb0Bjb3JyZW8uZXM6cEBzcy93b3JkOjE="),
            std::string::npos);
  EXPECT_EQ(data_->LastUpdatedIP(), "198.51.100.4");
  data_->UpdateNoIp();
  EXPECT_EQ(host_.Requests(), 1) << "the same address is not sent twice";

  data_->SetExternalIP("203.0.113.9");
  host_.Serve("/nic/update", 500, "");
  data_->UpdateNoIp();
  data_->UpdateNoIp();
  EXPECT_EQ(host_.Requests(), 2) << "a failed update waits for another address";
  EXPECT_EQ(data_->LastUpdatedIP(), "203.0.113.9");

  data_->SetExternalIP("203.0.113.10");
  host_.Serve("/nic/update", 200, "nochg 203.0.113.10");
  data_->UpdateNoIp();
  data_->SetExternalIP("203.0.113.11");
  host_.Serve("/nic/update", 200, "abuse");
  data_->UpdateNoIp();
  data_->SetExternalIP("203.0.113.12");
  StoreAccount("enc1:AAAA");  // not this account's key
  data_->UpdateNoIp();
  EXPECT_EQ(host_.Requests(), 4);

  EXPECT_EQ(Records(),
            (std::vector<std::string>{
                "2|Sistema|-|Servidor No-ip actualizado: La IP ha cambiado a 198.51.100.4",
                "1|Sistema|-|Error actualizando ip: HTTP 500",
                "1|Sistema|-|Servidor No-ip no actualizado.  Error abuse",
                "1|Sistema|-|Error actualizando ip: no se puede leer la contraseña guardada"}));
}

}  // namespace
}  // namespace ovisto::console
