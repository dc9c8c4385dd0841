/*
 * Tests the GetStock and GetStockMinimo methods through MethodsFixture: each test sends a JSON
 * request with Call, checks the answer's keys and rows, then drains the log with TakeLog to check
 * level, user, origin and text. Stocks flattens each DATA row into "article stock" text, so whole
 * lists can be compared in order. Table-driven cases run under SCOPED_TRACE, so a failing request
 * is named in the output. Log records pile up across calls until TakeLog empties them, so a count
 * checked after a loop equals the calls made since the last drain.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/catalogue/CatalogueTestSupport.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// "article stock" per row, e.g. "CAFE 498".
std::vector<std::string> Stocks(const Json& answer) {
  // Rows keep the answer's order, so comparing to an expected vector also checks the sort.
  std::vector<std::string> rows;
  for (const Json& row : answer.value("DATA", Json::array())) {
    std::ostringstream text;
    // Missing keys fall back to "?" and 0.0 instead of throwing. The stock streams as a double
    // with default formatting, so 498.0 prints as "498" and -2.0 as "-2".
    text << row.value("articulo", "?") << " " << row.value("stock_actual", 0.0);
    rows.push_back(text.str());
  }
  return rows;
}

// All nine articles totalled over every warehouse, highest first. It is reused by cases whose page
// is large enough to return the whole list.
const std::vector<std::string> kAllTotals = {"CAFE 498",  "AGUA 48",      "ACEITE 40",
                                             "CAMISA 20", "CROISSANT 10", "LECHE 6",
                                             "BUFANDA 4", "PANTALON 3",   "FILTRO 2"};

using StockTest = MethodsFixture;

TEST_F(StockTest, WithoutKeysAllWarehousesAreTotalledPerArticleHighestFirstAndCounted) {
  const Json answer = Call("GetStock", Json::object());
  // No CT means the preset page size of 50. Since the cases below count from 20 upwards, the
  // answer also carries NI.
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA", "NI")) << answer.dump();
  // GORRA and JERSEY are withdrawn, ^TEXTO starts with '^', MENU keeps no stock.
  EXPECT_EQ(Stocks(answer), kAllTotals);
  // NI counts every matching article, here the nine rows of one page.
  EXPECT_EQ(answer["NI"], 9);
  // A row totalled over all warehouses carries an empty "almacen" and zero maximum and minimum.
  EXPECT_EQ(answer["DATA"][0], Json::parse(R"({"articulo":"CAFE","nombre":"Café solo",
      "alias":"Café","almacen":"","stock_actual":498,"stock_maximo":0,"stock_minimo":0,
      "coste":0.3})"));
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetStock TODOS");
}

TEST_F(StockTest, OptionsFilterPageAndOrderTheList) {
  struct Case {
    std::string name;
    Json request;
    std::vector<std::string> expected;
    bool counted;
  };
  // CAFE totals 498 because A1 holds -2 of it; dropping that negative gives 500. Only the exact
  // "S" keeps negatives, and numeric 0 drops them too. CT 0 returns every row, and NI appears only
  // from a page size of 20 up. PG 2 with CT 2 returns the third and fourth totals.
  const std::vector<Case> cases = {
      {"NG other than S drops negatives",
       {{"NG", "N"}, {"CT", 3}},
       {"CAFE 500", "AGUA 48", "ACEITE 40"},
       false},
      {"NG s is not S", {{"NG", "s"}, {"CT", 1}}, {"CAFE 500"}, false},
      {"NG S keeps them", {{"NG", "S"}, {"CT", 1}}, {"CAFE 498"}, false},
      {"one warehouse",
       {{"AL", "A1"}, {"CT", 0}},
       {"CAMISA 20", "BUFANDA 4", "PANTALON 3", "CAFE -2"},
       false},
      {"one warehouse, negatives dropped",
       {{"AL", "A1"}, {"CT", 0}, {"NG", 0}},
       {"CAMISA 20", "BUFANDA 4", "PANTALON 3"},
       false},
      {"ascending in any case",
       {{"AL", "A1"}, {"O", "asc"}, {"CT", "0"}},
       {"CAFE -2", "PANTALON 3", "BUFANDA 4", "CAMISA 20"},
       false},
      {"an empty order is the database's own",
       {{"AL", "A1"}, {"O", ""}, {"CT", 0}},
       {"CAFE -2", "PANTALON 3", "BUFANDA 4", "CAMISA 20"},
       false},
      {"second page of two", {{"CT", 2}, {"PG", 2}}, {"ACEITE 40", "CAMISA 20"}, false},
      {"page size 19 counts nothing", {{"CT", 19}}, kAllTotals, false},
      {"page size 20 counts", {{"CT", 20}}, kAllTotals, true},
      {"a page size that is no integer keeps 50", {{"CT", "diez"}}, kAllTotals, true},
      {"family", {{"FA", "04"}, {"CT", 0}}, {"ACEITE 40", "FILTRO 2"}, false},
      {"subfamily", {{"SF", "0201"}, {"CT", 0}}, {"CAMISA 20", "BUFANDA 4"}, false},
      {"brand", {{"MC", "M02"}, {"CT", 0}}, {"AGUA 48", "CAMISA 20", "PANTALON 3"}, false},
      {"family and search", {{"FA", "01"}, {"TX", "CH"}, {"CT", 0}}, {"LECHE 6"}, false},
      {"search in the alias", {{"TX", "vaquero"}, {"CT", 0}}, {"PANTALON 3"}, false},
      {"search in the code", {{"TX", "iss"}, {"CT", 0}}, {"CROISSANT 10"}, false},
      // the cleaning turns the accent into nothing: "Cafe" is found in the code
      {"search without accents", {{"TX", "Café"}, {"CT", 0}}, {"CAFE 498"}, false},
      // bound, not pasted: a colon is a character of the text, a quote a blank
      {"a colon is no parameter", {{"TX", ":ALMACEN_"}, {"CT", 0}}, {}, false},
      {"a quote searches for a blank",
       {{"TX", "de'a"}, {"CT", 0}},
       {"CAMISA 20", "FILTRO 2"},
       false},
      {"codes are bound", {{"FA", "04'OR'1"}, {"CT", 0}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.request.dump());
    const Json answer = Call("GetStock", c.request);
    // Aborts this case on an error answer, so the row and NI checks below never read a missing
    // DATA.
    ASSERT_FALSE(answer.contains("ERROR")) << answer.dump();
    EXPECT_EQ(Stocks(answer), c.expected);
    EXPECT_EQ(answer.contains("NI"), c.counted);
    if (c.counted) {
      // Every counted case fits on one page, so NI equals the rows returned.
      EXPECT_EQ(answer["NI"], c.expected.size());
    }
  }
}

TEST_F(StockTest, RowsOfOneWarehouseCarryItsFiguresAndTheAliasMayStandForTheName) {
  // With one warehouse, rows carry that warehouse's code, maximum and minimum. AI "true" puts the
  // alias in "nombre".
  const Json answer = Call("GetStock", {{"AL", "A3"}, {"AI", "true"}, {"CT", 0}});
  EXPECT_EQ(answer["DATA"], Json::parse(R"([
      {"articulo":"ACEITE","nombre":"Aceite","alias":"Aceite","almacen":"A3",
       "stock_actual":40,"stock_maximo":100,"stock_minimo":10,"coste":6},
      {"articulo":"FILTRO","nombre":"Filtro","alias":"Filtro","almacen":"A3",
       "stock_actual":2,"stock_maximo":20,"stock_minimo":5,"coste":12}])"));
  // only the exact text "true" does
  EXPECT_EQ(Call("GetStock", {{"AL", "A3"}, {"AI", "TRUE"}, {"CT", 0}})["DATA"][0]["nombre"],
            "Aceite de motor 5W30");
  // front() is the first of the two calls, the one with AI "true"; the log names the warehouse
  // code.
  EXPECT_EQ(TakeLog().front().text, "GetStock A3");
}

TEST_F(StockTest, ASortWordOutsideItsListIsRefusedBeforeAnySql) {
  // Each word has a list, a separator or a statement end added to a valid direction, and each is
  // refused.
  for (const char* order : {"DESC, 1", "DOWN", "ASC;"}) {
    SCOPED_TRACE(order);
    const Json answer = Call("GetStock", {{"O", order}});
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
    EXPECT_THAT(answer["ERROR"].get<std::string>(), HasSubstr("\"O\""));
  }
  const auto records = TakeLog();
  // A refused call is still logged: three calls, three records.
  ASSERT_EQ(records.size(), 3u);
  // read with the options, before the session values
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_THAT(records[0].text, HasSubstr("GetStock error: "));
}

TEST_F(StockTest, DatabaseFailuresAreLoggedWithTheDescriptionAsOrigin) {
  // a page below 1 gives a negative SKIP, which the database refuses
  const Json answer = Call("GetStock", {{"CT", 5}, {"PG", 0}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  // A database failure logs at level 0. By then the session has been read, so user and origin are
  // filled, and origin is "Tienda" rather than the "1-Tienda" of a successful call.
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].user, "JDOE");
  EXPECT_EQ(records[0].origin, "Tienda");
  // The log text is the method's error prefix followed by the exact ERROR the answer returned.
  EXPECT_EQ(records[0].text, "GetStock error: " + answer["ERROR"].get<std::string>());
}

TEST_F(StockTest, MinimumStockListsArticlesBelowTheirMinimumLowestFirst) {
  struct Case {
    Json request;
    std::vector<std::string> expected;
  };
  // GORRA is withdrawn and still listed; LECHE and BUFANDA have no minimum; JERSEY is above it.
  const std::vector<Case> cases = {
      {{{"AL", "TODOS"}}, {"FILTRO 2", "PANTALON 3", "GORRA 7", "CROISSANT 10"}},
      {{{"AL", "A1"}}, {"PANTALON 3", "GORRA 7"}},
      {{{"AL", "A1"}, {"SF", "0201"}}, {"GORRA 7"}},
      {{{"AL", "TODOS"}, {"MC", "M03"}}, {"FILTRO 2"}},
      {{{"AL", "TODOS"}, {"TX", "gorr"}}, {"GORRA 7"}},
      {{{"AL", "A2"}, {"FA", "04"}}, {}},
      {{{"AL", "todos"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetStockMinimo", c.request);
    // GetStockMinimo never answers NI, whatever is requested.
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Stocks(answer), c.expected);
  }
  // Index 1 is GORRA, after PANTALON 3, since rows run from the lowest stock.
  EXPECT_EQ(Call("GetStockMinimo", {{"AL", "A1"}, {"AI", "true"}})["DATA"][1],
            Json::parse(R"({"articulo":"GORRA","nombre":"Gorra","alias":"Gorra",
                "almacen":"A1","stock_actual":7,"stock_maximo":30,"stock_minimo":10,"coste":5})"));
  const auto records = TakeLog();
  // One record per case plus one for the AI call above.
  ASSERT_EQ(records.size(), cases.size() + 1);
  EXPECT_EQ(records[0].text, "GetStockMinimo TODOS");
  EXPECT_EQ(records[1].text, "GetStockMinimo A1");
}

TEST_F(StockTest, MinimumStockDropsNegativesOnlyWhenAskedAndNeedsAWarehouse) {
  // A minimum of 1 puts CAFE's -2 in A1 below it. The next two calls show that negatives are
  // listed unless NG asks to drop them.
  ChangeErp("UPDATE ARTALMACEN SET EXMIN = 1 WHERE ARTICULO_ = 'CAFE' AND ALMACEN_ = 'A1';\n");
  EXPECT_EQ(Stocks(Call("GetStockMinimo", {{"AL", "A1"}})),
            (std::vector<std::string>{"CAFE -2", "PANTALON 3", "GORRA 7"}));
  EXPECT_EQ(Stocks(Call("GetStockMinimo", {{"AL", "A1"}, {"NG", "N"}})),
            (std::vector<std::string>{"PANTALON 3", "GORRA 7"}));
  // Discards the two records above so the refusal's record is checked alone.
  TakeLog();

  const Json answer = Call("GetStockMinimo", Json::object());
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "Debe seleccionar un almacén");
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  // The missing warehouse is refused before the session is read, so the record has no user and
  // origin "-".
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_EQ(records[0].text, "GetStockMinimo error: Debe seleccionar un almacén");
}

TEST_F(StockTest, WithoutLoginOnlyTheTimeIsAnswered) {
  for (const char* method : {"GetStock", "GetStockMinimo"}) {
    // Without a session neither method answers data or errors, and nothing is logged.
    EXPECT_THAT(Keys(CallWithoutLogin(method, {{"AL", "A1"}})), ElementsAre("TIMEST")) << method;
  }
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace ovisto::testing
