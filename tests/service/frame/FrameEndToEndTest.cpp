// A data method on the frame as clients reach it: over HTTPS on 127.0.0.1, in a session that
// logged in and selected its ERP database, with the service's own registration; the JSON text
// on the wire is what is compared.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "tests/support/ClientSession.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/ServiceUnderTest.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
namespace {

using Json = nlohmann::ordered_json;

// The number of rows the service's ERP database is built with. NI equals it, and page 2 of 20
// holds 25 − 20 = 5 rows.
constexpr int kErpRows = 25;
constexpr const char* kMethod = "GetArticulosPrueba";

// The first five rows on the wire: floats as FloatToStr prints them, NULLs as "", 0 and day 0,
// 'ñ' from the WIN1252 database as \u00f1.
const std::string kFirstFiveRows =
    R"({"result":[{"TIMEST":"<t>","DATA":[)"
    R"({"id":1,"nombre":"Pi\u00f1a","precio":2.5,"cantidad":3,"fecha":"05-03-2024 17:04:09"},)"
    R"({"id":2,"nombre":"Doce","precio":12,"cantidad":-4,"fecha":"25-12-2024 00:00:00"},)"
    R"({"id":3,"nombre":"","precio":0,"cantidad":0,"fecha":"30-12-1899 00:00:00"},)"
    R"({"id":4,"nombre":"Suma","precio":0.3,"cantidad":2147483647,"fecha":"31-01-1999 23:59:59"},)"
    R"({"id":5,"nombre":"Grande","precio":1E20,"cantidad":0,"fecha":"29-02-2000 12:00:00"}]}]})";

// One service runs for the whole suite. If it cannot be built, the error is kept, so each test
// fails in SetUp with a message instead of the suite crashing.
class FrameEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      service_ = new ServiceUnderTest(kErpRows, 8, *log_);
    } catch (const std::exception& error) {
      setUpError_ = error.what();
    }
  }
  // service_ stays null if construction threw, and deleting null does nothing.
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(setUpError_, "") << "The service could not be set up"; }

  // A new client logged in with its database selected, for tests that do not walk the login
  // themselves.
  std::unique_ptr<ClientSession> SelectedSession() {
    auto client = std::make_unique<ClientSession>(service_->Port());
    client->LogInAndSelect();
    return client;
  }

  // Created at static initialization, so it exists before SetUpTestSuite hands *log_ to the
  // service. It is shared by all tests, so Has may match records left by earlier tests unless Take
  // runs first.
  inline static std::unique_ptr<RecordingLog> log_ = std::make_unique<RecordingLog>();
  inline static ServiceUnderTest* service_ = nullptr;
  inline static std::string setUpError_;
};

TEST_F(FrameEndToEnd, LoginListSelectionAndRowsInOneSession) {
  ClientSession client(service_->Port());
  const Reply login = client.Call("LoginJSON", {ServiceUnderTest::LoginRequest()});
  ASSERT_FALSE(client.Sid().empty());
  EXPECT_EQ(WithoutTime(login.body), R"({"result":[{"TIMEST":"<t>","SESSIONID":")" + client.Sid() +
                                         R"(","PERFIL":"E2E"}]})");
  EXPECT_EQ(client.Call("GetListaBD").body, R"({"result":[[{"id":1,"descripcion":"Tienda"}]]})");
  EXPECT_TRUE(client.Call("SeleccionarBD", {"1", "{}"})
                  .body.starts_with(R"({"result":[{"OK":"true","PREFS":{)"));

  const Reply rows = client.Call(kMethod, {R"({"CT":5})"});
  EXPECT_EQ(rows.status, 200u);
  EXPECT_EQ(WithoutTime(rows.body), kFirstFiveRows);
  // The level-2 success record names the method and the CT value.
  EXPECT_TRUE(log_->Has(2, "GetArticulosPrueba 5"));
}

// CT "20" as text counts as 20. Page 2 skips 20 and leaves 5 rows; page 3 skips 40 and leaves
// none, but NI still reports 25. "veinte" keeps the preset 0, so no paging is applied and every
// row returns without NI.
TEST_F(FrameEndToEnd, CountOnlyForPagesOfTwentyOrMore) {
  struct Case {
    std::string request;
    std::size_t rows;
    std::optional<int> ni;
  };
  const std::vector<Case> cases = {
      {R"({"CT":19})", 19, std::nullopt},
      {R"({"CT":20})", 20, kErpRows},
      {R"({"CT":"20","PG":2})", 5, kErpRows},
      {R"({"CT":20,"PG":3})", 0, kErpRows},
      {R"({"CT":"veinte"})", kErpRows, std::nullopt},  // not a number: the preset 0, every row
  };
  const auto client = SelectedSession();
  for (const Case& c : cases) {
    const Reply reply = client->Call(kMethod, {c.request});
    const Json answer = Json::parse(reply.body)["result"][0];
    std::vector<std::string> keys;
    for (auto it = answer.begin(); it != answer.end(); ++it) keys.push_back(it.key());
    // The expected keys are compared as an ordered list, so NI must come after DATA.
    const std::vector<std::string> expected = c.ni
                                                  ? std::vector<std::string>{"TIMEST", "DATA", "NI"}
                                                  : std::vector<std::string>{"TIMEST", "DATA"};
    EXPECT_EQ(keys, expected) << c.request << " -> " << reply.body;
    EXPECT_EQ(answer["DATA"].size(), c.rows) << c.request;
    if (c.ni) {
      // value() gives -1 when NI is missing, so a missing NI fails the comparison.
      EXPECT_EQ(answer.value("NI", -1), *c.ni) << c.request;
    }
  }
}

TEST_F(FrameEndToEnd, WithoutLoginTheAnswerIsTheTimeAlone) {
  ClientSession stranger(service_->Port());
  EXPECT_EQ(WithoutTime(stranger.Call(kMethod, {R"({"CT":5})"}).body),
            R"({"result":[{"TIMEST":"<t>"}]})");

  // Logged in, no database selected: the frame's error for the missing connection id.
  ClientSession unselected(service_->Port());
  ASSERT_EQ(unselected.Call("LoginJSON", {ServiceUnderTest::LoginRequest()}).status, 200u);
  // No database selected leaves the connection id empty, and its integer conversion fails with
  // this text.
  EXPECT_EQ(WithoutTime(unselected.Call(kMethod, {R"({"CT":5})"}).body),
            R"({"result":[{"TIMEST":"<t>","ERROR":"'' is not a valid integer value"}]})");
}

// Each thread has its own session and makes three calls. Failures are counted atomically, and only
// the first failure text is kept, under the mutex.
TEST_F(FrameEndToEnd, SixtyFourSessionsAtOnce) {
  constexpr int kClients = 64;
  constexpr int kCallsEach = 3;
  std::atomic<int> failures{0};
  std::mutex firstFailureMutex;
  std::string firstFailure;
  auto fail = [&](const std::string& what) {
    ++failures;
    std::lock_guard lock(firstFailureMutex);
    if (firstFailure.empty()) firstFailure = what;
  };
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      try {
        const auto client = SelectedSession();
        for (int call = 0; call < kCallsEach; ++call) {
          const Reply reply = client->Call(kMethod, {R"({"CT":5})"});
          if (reply.status != 200 || WithoutTime(reply.body) != kFirstFiveRows) fail(reply.body);
        }
      } catch (const std::exception& error) {
        fail(error.what());
      }
    });
  }
  // The threads capture locals by reference, so all are joined before those locals go out of
  // scope.
  for (auto& client : clients) client.join();
  EXPECT_EQ(failures, 0) << "first failure: " << firstFailure;
}

// User attachments to the ERP database other than `observer`'s own.
std::int64_t OtherAttachments(fb::Database& observer) {
  // Firebird's MON$ tables are a snapshot taken once per transaction, so each count opens a new
  // transaction to see the current attachments.
  fb::Transaction snapshot(observer, {.readOnly = true});
  fb::Statement count(snapshot,
                      "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  count.Execute();
  count.Fetch();
  return count[0].AsInt64();
}

// The observer's own attachment is left out of every count. After 100 calls the count must not
// grow, so calls reuse kept attachments. Deleting rows from MON$ATTACHMENTS ends those
// attachments, and the next call must work through exactly one new attachment.
TEST_F(FrameEndToEnd, CallsShareKeptAttachmentsAndAKilledOneIsReplaced) {
  auto observer = fb::Database::Attach(service_->ErpDatabase(), LocalServerSettings());
  const auto client = SelectedSession();
  const auto callAnswers = [&] {
    const Reply reply = client->Call(kMethod, {R"({"CT":5})"});
    return reply.status == 200 && WithoutTime(reply.body) == kFirstFiveRows;
  };
  ASSERT_TRUE(callAnswers());
  // Taken after a first call, so the service's kept attachment already exists and is part of the
  // baseline.
  const std::int64_t before = OtherAttachments(observer);
  for (int call = 0; call < 100; ++call) ASSERT_TRUE(callAnswers()) << "call " << call;
  EXPECT_EQ(OtherAttachments(observer), before) << "calls made attachments of their own";

  {
    fb::Transaction transaction(observer);
    transaction.ExecuteImmediate(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND MON$SYSTEM_FLAG = 0");
    transaction.Commit();
  }
  // Clears earlier records, so the level-0 check sees only the call after the kill. The empty text
  // matches any level-0 record.
  log_->Take();
  EXPECT_TRUE(callAnswers()) << "the call after the kill";
  EXPECT_FALSE(log_->Has(0, "")) << "a killed idle attachment reached a call";
  EXPECT_EQ(OtherAttachments(observer), 1);
}

}  // namespace
}  // namespace ovisto::testing
