/*
 * Exercises GetLog against the fixture's audit entries of 1 to 3 March 2024. Each test builds a
 * request from kPeriod, changing some keys through WithChanges, and calls the method through the
 * fixture. It then checks the answer's keys, the moments listed in DATA and the records returned
 * by TakeLog. The moment constants are listed oldest first, so a newest-first answer reads as that
 * list reversed. TakeLog empties what it returns: a second TakeLog after a first one comes back
 * empty, so each check sees only the records written since the last call.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/catalogue/CatalogueTestSupport.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gathers each DATA row's "fecha" in answer order, with "?" for a row lacking it. An answer
// without DATA, such as an ERROR answer, gives an empty list.
std::vector<std::string> Moments(const Json& answer) {
  std::vector<std::string> moments;
  for (const Json& row : answer.value("DATA", Json::array()))
    moments.push_back(row.value("fecha", "?"));
  return moments;
}

// The fixture's entries of March 2024 by their moment; 21:30 of the 3rd is a LOGIN, no kind.
constexpr const char* kIns1 = "01-03-2024 08:05:00";
constexpr const char* kUpd2 = "01-03-2024 09:30:00";
constexpr const char* kDel3 = "01-03-2024 19:45:00";
constexpr const char* kPrint4 = "02-03-2024 07:55:00";
constexpr const char* kCancel5 = "02-03-2024 12:00:00";
constexpr const char* kIns6 = "03-03-2024 10:00:00";

// CT 0 passes the required-count check and still returns all six entries, while counts of 20 or
// more add NI. TD names all five kinds, so only the LOGIN entry is left out.
const Json kPeriod = {{"FI", "01-03-2024 00:00:00"},
                      {"FF", "03-03-2024 23:59:59"},
                      {"TD", "CANCEL INS UPD DEL PRINT"},
                      {"CT", 0}};

// Copies kPeriod and overwrites or adds the given keys, so each case states only how it differs
// from the full period.
Json Request(const Json& changes) {
  return WithChanges(kPeriod, changes);
}

using AuditLogTest = MethodsFixture;

TEST_F(AuditLogTest, EntriesOfThePeriodNewestFirstWithAdminForMissingUsers) {
  const Json answer = Call("GetLog", kPeriod);
  // ASSERT stops the test if the answer carries ERROR instead of DATA, and prints the whole
  // answer.
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // Newest first: the 3rd's 10:00 entry leads and the 1st's 08:05 entry closes. The 21:30 LOGIN of
  // the 3rd is absent because TD names no such kind.
  EXPECT_THAT(Moments(answer), ElementsAre(kIns6, kCancel5, kPrint4, kDel3, kUpd2, kIns1));
  EXPECT_EQ(answer["DATA"][0], Json::parse(R"({"fecha":"03-03-2024 10:00:00","usuario":"MARIA",
      "nombre":"María Gómez","descripcion":"Alta de la reserva 3","aplicacion":"HOTEL"})"));
  // The 19:45 deletion has no matching user, so both usuario and nombre come back as ADMIN.
  EXPECT_EQ(answer["DATA"][3], Json::parse(R"({"fecha":"01-03-2024 19:45:00","usuario":"ADMIN",
      "nombre":"ADMIN","descripcion":"Borrado de un ticket aparcado","aplicacion":"TPV"})"));

  // A successful call leaves exactly one record: level 2, origin "1-Tienda", and the method name
  // followed by a space.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetLog ");
  // The statement the method ran is written to the dump folder under this file name.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_resument_log.sql"));
}

TEST_F(AuditLogTest, KindsTimesOfDayAndPages) {
  struct Case {
    std::string name;
    Json changes;
    std::vector<std::string> expected;
  };
  // Worked paging case: newest first the list is kIns6, kCancel5, kPrint4, kDel3, so CT 2 with PG
  // 2 skips two and returns kPrint4 and kDel3. Worked day-window case: HF 12:00 with FF on the 2nd
  // keeps kCancel5 at exactly 12:00 and drops kDel3 at 19:45. Kinds are found in TD whatever
  // separates them, but only in upper case.
  const std::vector<Case> cases = {
      {"only INS", {{"TD", "INS"}}, {kIns6, kIns1}},
      {"INS and DEL with any separator", {{"TD", "DEL;INS"}}, {kIns6, kDel3, kIns1}},
      {"without separators", {{"TD", "PRINTCANCEL"}}, {kCancel5, kPrint4}},
      {"kinds in lower case select nothing", {{"TD", "ins del"}}, {}},
      {"no kind named", {{"TD", "LOGIN"}}, {}},
      {"times of day",
       {{"HI", "08:00:00"}, {"HF", "20:00:00"}},
       {kIns6, kCancel5, kDel3, kUpd2, kIns1}},
      {"times of day and one kind",
       {{"HI", "08:00:00"}, {"HF", "20:00:00"}, {"TD", "INS"}},
       {kIns6, kIns1}},
      // HI replaces the time of FI: the period starts at 09:00 of the 1st, and every day keeps
      // only entries from 09:00 on
      {"the first moment takes the time of day",
       {{"HI", "09:00:00"}},
       {kIns6, kCancel5, kDel3, kUpd2}},
      {"the last moment takes the time of day",
       {{"HF", "12:00:00"}, {"FF", "02-03-2024"}},
       {kCancel5, kPrint4, kUpd2, kIns1}},
      {"second page of two", {{"CT", 2}, {"PG", 2}}, {kPrint4, kDel3}},
      {"a page size that is no integer is one entry", {{"CT", "abc"}}, {kIns6}},
      {"period of one day",
       {{"FI", "02-03-2024 00:00:00"}, {"FF", "02-03-2024 23:59:59"}},
       {kCancel5, kPrint4}},
      // day 0 leaves the first bound out: every entry up to FF
      {"first moment zero",
       {{"FI", "30-12-1899 00:00:00"}, {"FF", "01-03-2024 12:00:00"}},
       {kUpd2, kIns1}},
      // '/' is cleaned away, so this FI does not convert and the preset 01-01-2020 stays
      {"a date that does not convert",
       {{"FI", "02/03/2024"}, {"FF", "01-03-2024 12:00:00"}},
       {kUpd2, kIns1}},
  };
  // SCOPED_TRACE tags each failure with its case name. The ASSERT inside the loop stops at the
  // first case that answers ERROR.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = Call("GetLog", Request(c.changes));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Moments(answer), c.expected);
  }
}

// NI appears only from CT 20 upward: 19 answers without it, while 20 adds NI with the number of
// matching entries, here all six on one page.
TEST_F(AuditLogTest, PagesOfTwentyOrMoreAreCounted) {
  const Json ct19 = Call("GetLog", Request({{"CT", 19}}));
  EXPECT_THAT(Keys(ct19), ElementsAre("TIMEST", "DATA"));
  const Json ct20 = Call("GetLog", Request({{"CT", 20}}));
  ASSERT_THAT(Keys(ct20), ElementsAre("TIMEST", "DATA", "NI"));
  EXPECT_EQ(ct20["DATA"].size(), 6u);
  EXPECT_EQ(ct20["NI"], 6);
  // A TD naming no known kind matches nothing, and NI then counts 0.
  const Json none = Call("GetLog", Request({{"CT", 20}, {"TD", "--noID--"}}));
  EXPECT_EQ(none["DATA"], Json::array());
  EXPECT_EQ(none["NI"], 0);
  // A request with no TD selects no kind, so DATA is empty even though FI and CT are valid.
  const Json withoutKinds = Call("GetLog", {{"FI", "01-03-2024"}, {"CT", 20}});
  EXPECT_EQ(withoutKinds["DATA"], Json::array());
  EXPECT_EQ(withoutKinds["NI"], 0);
}

TEST_F(AuditLogTest, ATimeOfDayThatDoesNotConvertIsLoggedAndItsLineStillRuns) {
  // HI keeps FI's own time (00:00): the line holds every entry
  const Json answer = Call("GetLog", Request({{"HI", "ocho"}, {"TD", "INS"}}));
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  EXPECT_THAT(Moments(answer), ElementsAre(kIns6, kIns1));
  // 25:99:00 fails conversion for HF just as "ocho" does for HI. Only this call's records are
  // checked, not its answer.
  Call("GetLog", Request({{"HF", "25:99:00"}, {"TD", "INS"}}));
  const auto records = TakeLog();
  // Each of the two calls logs its level-0 conversion error first and then its usual method
  // record, giving four records in call order.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].level, 0);
  EXPECT_THAT(records[0].text, HasSubstr("Error convirtiendo hora inicial: "));
  EXPECT_EQ(records[1].text, "GetLog ");
  EXPECT_THAT(records[2].text, HasSubstr("Error convirtiendo hora final: "));
  EXPECT_EQ(records[3].text, "GetLog ");
}

TEST_F(AuditLogTest, RequiredKeysAndDatabaseFailures) {
  struct Case {
    Json request;
    std::string error;
  };
  // FI is checked before CT: a request holding only CT fails on FI, and one holding only FI fails
  // on CT.
  const std::vector<Case> cases = {
      {{{"CT", 0}}, "Debe indicarse fecha inicial"},
      {{{"FI", "01-03-2024"}}, "Debe indicarse la cantidad de datos a devolver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Json answer = Call("GetLog", c.request);
    // An error answer holds TIMEST and ERROR only, with no DATA.
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.error);
  }
  // a page below 1 is a negative SKIP
  const Json refused = Call("GetLog", Request({{"CT", 5}, {"PG", 0}}));
  ASSERT_THAT(Keys(refused), ElementsAre("TIMEST", "ERROR"));

  const auto records = TakeLog();
  // Records follow call order: the two missing-key errors come first, then the refused page.
  ASSERT_EQ(records.size(), 3u);
  // The missing-key records carry an empty user and origin "-", unlike the session values on the
  // database failure below.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(records[i].level, 0);
    EXPECT_EQ(records[i].user, "");
    EXPECT_EQ(records[i].origin, "-");
    EXPECT_EQ(records[i].text, "GetLog error: " + cases[i].error);
  }
  // The refused page's record carries the session user and the description alone as origin,
  // without the "1-" seen on success.
  EXPECT_EQ(records[2].user, "JDOE");
  EXPECT_EQ(records[2].origin, "Tienda");
  EXPECT_EQ(records[2].text, "GetLog error: " + refused["ERROR"].get<std::string>());

  // Without a login the answer holds only TIMEST, and nothing is logged.
  EXPECT_THAT(Keys(CallWithoutLogin("GetLog", kPeriod)), ElementsAre("TIMEST"));
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace ovisto::testing
