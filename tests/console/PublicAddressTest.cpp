// The public-address lookup against a loopback HTTPS fake of the what-is-my-IP service.
#include <string>

#include <gtest/gtest.h>

#include "console/DataModule.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/LoopbackHttpsHost.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

class PublicAddressTest : public ::testing::Test {
 protected:
  // Both the public-address URL and the noIpUrl point at the one loopback host, so host_ counts
  // every request a test makes and tells them apart only by path. The host's CA file goes to the
  // module so its HTTPS client can verify the loopback certificate.
  std::unique_ptr<TOvistoData> Make(const std::string& databaseFolder = "") {
    OutsideServices services;
    services.publicAddressUrl = host_.Url();
    services.noIpUrl = host_.Url();
    services.caFile = host_.CaFile().string();
    return testing::MakeDataModule(folders_, nullptr, databaseFolder, services);
  }

  testing::TestFolders folders_;
  // Members initialise in declaration order, so folders_ already exists when host_ asks it for its
  // temporary folder.
  ovisto::testing::LoopbackHttpsHost host_{folders_.Temp()};
};

// Only a 200 answer with a JSON object whose "ip" is text sets the address. A 204 or a 404 blanks
// it to "". A body that is not JSON, an "ip" that is not text, or an array keeps "previous".
TEST_F(PublicAddressTest, TheAnswerSetsTheAddressOrLeavesItAsItWas) {
  const auto data = Make();
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string address;
  };
  const Case cases[] = {
      {"an address", 200, R"({"ip":"198.51.100.4"})", "198.51.100.4"},
      {"no content", 204, "", ""},
      {"no JSON", 200, "198.51.100.5", "previous"},
      {"no text under ip", 200, R"({"ip":5})", "previous"},
      {"no object", 200, R"(["198.51.100.5"])", "previous"},
      {"not found", 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The address is reset to "previous" each round, so a case that keeps the old value can be
    // told apart from one that blanks it.
    data->SetExternalIP("previous");
    host_.Serve("/", c.status, c.body);
    data->StartExternalIPTask(1);
    // The lookup runs as a task, so ExternalIP is read only after WaitForTasks.
    data->WaitForTasks();
    EXPECT_EQ(data->ExternalIP(), c.address);
  }
  // Only the last request is checked; every round asks "/" with format=json.
  EXPECT_TRUE(host_.LastRequest().starts_with("GET /?format=json HTTP/1.1\r\n"))
      << host_.LastRequest();
}

TEST_F(PublicAddressTest, NoAnswerLeavesTheAddress) {
  // With no answer at all the address stays as it was, unlike a 404, which blanks it.
  OutsideServices refused = testing::UnreachableServices();
  const auto data = testing::MakeDataModule(folders_, nullptr, "", refused);
  data->SetExternalIP("198.51.100.4");
  data->StartExternalIPTask(1);
  data->WaitForTasks();
  EXPECT_EQ(data->ExternalIP(), "198.51.100.4");
}

TEST_F(PublicAddressTest, ModeTwoUpdatesNoIpWithTheAddressFound) {
  ovisto::testing::TempDbFolder database;
  ovisto::testing::CreateTestDatabase(
      database, "OVISTO.SISTEMA.FDB",
      "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
      "OPTIONVALUE VARCHAR(500));\n"
      "INSERT INTO CONFIG VALUES ('NoIp', 'Host', 'casa.ddns.net');");
  const auto data = Make(database.Path());
  // OpenConfig has to run before the task so the NoIp host from the CONFIG table is known.
  data->OpenConfig();
  host_.Serve("/", 200, R"({"ip":"198.51.100.4"})");
  host_.Serve("/nic/update", 200, "nochg 198.51.100.4");
  data->StartExternalIPTask(1);
  data->WaitForTasks();
  EXPECT_EQ(host_.Requests(), 1) << "mode 1 has no follow-up";
  data->StartExternalIPTask(2);
  data->WaitForTasks();
  // Mode 2 adds the lookup and the update to the one earlier request: 1 + 2 = 3.
  EXPECT_EQ(host_.Requests(), 3);
  EXPECT_TRUE(host_.LastRequest().starts_with(
      "GET /nic/update?hostname=casa.ddns.net&myip=198.51.100.4 HTTP/1.1"))
      << host_.LastRequest();
  // The update's "nochg" answer still records the address found as the last one sent.
  EXPECT_EQ(data->LastUpdatedIP(), "198.51.100.4");
}

}  // namespace
}  // namespace ovisto::console
