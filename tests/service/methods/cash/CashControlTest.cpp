#include <map>

#include <gmock/gmock.h>

#include "tests/service/methods/cash/CashFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::vector<std::string> kFigures = {"cam",  "tsi",  "tsf",  "tvt",  "tvf", "tv",  "ti",
                                           "tr",   "tco",  "tta",  "tct",  "tva", "tho", "fco",
                                           "fta",  "fcu",  "fva",  "ico",  "ita", "rco", "ttco",
                                           "ttta", "ttcu", "ttva", "ttho", "tca", "tcb"};

// The 27 figures: "cam" empty, the keys named in `values` with their text, every other "0".
Json Figures(const std::map<std::string, std::string>& values) {
  Json figures = Json::object();
  for (const auto& key : kFigures) {
    const auto it = values.find(key);
    figures[key] = key == "cam" ? "" : (it == values.end() ? "0" : it->second);
  }
  return figures;
}

Json WithoutTime(Json answer) {
  answer.erase("TIMEST");
  return answer;
}

using CashControlTest = CashFixture;

TEST_F(CashControlTest, TillsAreListedWithTheirNumberAsText) {
  const Json answer = CallText("GetCajas", "no es json");
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  EXPECT_EQ(answer["DATA"], Json::parse(R"([{"caja":"1","nombre":"Caja tienda"},
                                            {"caja":"2","nombre":"Caja restaurante"}])"));
  ChangeErp("DELETE FROM CAJA;\n");
  EXPECT_EQ(Call("GetCajas", Json::object())["DATA"], Json::array());
  EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{2, "JDOE", "1-Tienda", "GetCajas ", true},
                                     LogRecord{2, "JDOE", "1-Tienda", "GetCajas ", true}));
}

// Figures worked out from the rows of the data set (tickets, invoices, shift balances and
// movements of tills 1 and 2, 1 to 3 March 2024); amounts as the general float form writes them.
TEST_F(CashControlTest, TheTwentySevenFiguresOfATillDayAndShift) {
  struct Case {
    Json request;
    std::map<std::string, std::string> values;
  };
  const std::map<std::string, std::string> tillOneFirstDay = {
      {"tsi", "100"},    {"tsf", "230.5"}, {"tvt", "181.5"},  {"tvf", "181.5"},
      {"tv", "363"},     {"ti", "100"},    {"tr", "30"},      {"tco", "60.5"},
      {"tta", "121"},    {"fcu", "181.5"}, {"ico", "100"},    {"rco", "30"},
      {"ttco", "130.5"}, {"ttta", "121"},  {"ttcu", "181.5"}, {"tca", "-302.5"}};
  const std::vector<Case> cases = {
      // change given on ticket 1/1: 70 tendered, 9.50 back
      {{{"FI", "01-03-2024"}, {"CJ", 1}, {"TR", 0}}, tillOneFirstDay},
      // TR absent is TR 0; a time of day still selects the whole day
      {{{"FI", "01-03-2024 15:30:00"}, {"CJ", "1"}}, tillOneFirstDay},
      // shift 2 of till 2: a card ticket and a cash-out to the bank
      {{{"FI", "01-03-2024"}, {"CJ", 2}, {"TR", 2}},
       {{"tvt", "4.4"},
        {"tv", "4.4"},
        {"tr", "50"},
        {"tta", "4.4"},
        {"rco", "50"},
        {"ttco", "-50"},
        {"ttta", "4.4"},
        {"tca", "45.6"},
        {"tcb", "50"}}},
      // the whole day of till 2: both shifts' balances
      {{{"FI", "01-03-2024"}, {"CJ", 2}},
       {{"tsi", "50"},
        {"tsf", "94"},
        {"tvt", "48.4"},
        {"tv", "48.4"},
        {"tr", "50"},
        {"tco", "44"},
        {"tta", "4.4"},
        {"rco", "50"},
        {"ttco", "-6"},
        {"ttta", "4.4"},
        {"tca", "45.6"},
        {"tcb", "50"}}},
      // movement 4's concept is missing: its cash counts, but it is neither in nor out
      {{{"FI", "02-03-2024"}, {"CJ", 2}},
       {{"tvt", "51.7"},
        {"tv", "51.7"},
        {"tco", "29.7"},
        {"tct", "22"},
        {"ico", "10"},
        {"ttco", "39.7"},
        {"ttcu", "22"},
        {"tca", "-51.7"},
        {"tcb", "-39.7"}}},
      // charged to the hotel: out of the tickets total; an invoice paid by card
      {{{"FI", "03-03-2024"}, {"CJ", 2}},
       {{"tvt", "0"},
        {"tvf", "44"},
        {"tv", "44"},
        {"tho", "5.5"},
        {"fta", "44"},
        {"ttta", "44"},
        {"ttho", "5.5"},
        {"tca", "-44"}}},
      // a voucher ticket of till 1
      {{{"FI", "03-03-2024"}, {"CJ", 1}, {"TR", 1}},
       {{"tvt", "60.5"}, {"tv", "60.5"}, {"tva", "60.5"}, {"ttva", "60.5"}, {"tca", "-60.5"}}},
      // a negative shift is a shift: there is none
      {{{"FI", "01-03-2024"}, {"CJ", 1}, {"TR", -1}}, {}},
      // keys that do not convert keep till 0, today and the whole day
      {{{"FI", "ayer"}, {"CJ", "uno"}, {"TR", "dos"}}, {}},
      {Json::object(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetControlCaja", c.request);
    std::vector<std::string> keys = {"TIMEST"};
    keys.insert(keys.end(), kFigures.begin(), kFigures.end());
    ASSERT_THAT(Keys(answer), ElementsAreArray(keys)) << answer.dump();
    EXPECT_EQ(WithoutTime(answer), Figures(c.values));
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetControlCaja ", true}));
}

TEST_F(CashControlTest, CashIsCountedWhenNoChangeWasEverRecorded) {
  // Till 2 on 1 March: ticket 2/1 paid 44 in cash, no change column filled in any ticket or
  // invoice of the till. Cash is 44, not the null of 44 minus nothing.
  ChangeErp(
      "UPDATE TICKET SET CAMBIO = NULL WHERE CAJA_ = 2;\n"
      "UPDATE FACTURA SET CAMBIO = NULL, CONTADO = 44 WHERE CAJA_ = 2;\n");
  const Json tickets = Call("GetControlCaja", {{"FI", "01-03-2024"}, {"CJ", 2}});
  EXPECT_EQ(tickets["tco"], "44");
  EXPECT_EQ(tickets["ttco"], "-6");
  EXPECT_EQ(tickets["tcb"], "50");
  const Json invoices = Call("GetControlCaja", {{"FI", "03-03-2024"}, {"CJ", 2}});
  EXPECT_EQ(invoices["fco"], "44");
  EXPECT_EQ(invoices["ttco"], "44");
  // and change alone, without cash, is cash given back
  ChangeErp("UPDATE TICKET SET CONTADO = NULL, CAMBIO = 1.50 WHERE CAJA_ = 2 AND TICKET_ = 5;\n");
  EXPECT_EQ(Call("GetControlCaja", {{"FI", "03-03-2024"}, {"CJ", 2}})["tco"], "-1.5");
}

TEST_F(CashControlTest, AFailedStatementAnswersNoFigure) {
  ChangeErp("DROP TABLE CAJATURNO;\n");
  const Json answer = Call("GetControlCaja", {{"FI", "01-03-2024"}, {"CJ", 1}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
  EXPECT_THAT(answer["ERROR"].get<std::string>(), ::testing::HasSubstr("CAJATURNO"));
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0],
            (LogRecord{0, "JDOE", "Tienda",
                       "GetControlCaja error: " + answer["ERROR"].get<std::string>(), false}));
}

}  // namespace
}  // namespace ovisto::testing
