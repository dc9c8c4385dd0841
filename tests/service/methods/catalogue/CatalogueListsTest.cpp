/*
 * Tests the catalogue list methods for warehouses, families, brands and subfamilies. Each answers
 * DATA rows holding a code and a name, ascending by code. The table-driven test sends raw request
 * text through CallText, so non-JSON and empty requests are covered too. Pairs flattens each row
 * after checking its two keys. Other tests use ChangeErp to edit the fixture database before
 * calling, giving empty tables, null names or a missing table. They then check the records drained
 * by TakeLog.
 */
#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// [[code, name], ...] of "DATA" under the row's two keys.
Json Pairs(const Json& data, const std::string& codeKey) {
  // A row must hold exactly the code key and "nombre", in that order. A failing row is reported
  // but still added, with "?" for a missing value, so the comparison below shows it.
  Json pairs = Json::array();
  for (const Json& row : data) {
    EXPECT_THAT(Keys(row), ElementsAre(codeKey, "nombre")) << row.dump();
    pairs.push_back({row.value(codeKey, "?"), row.value("nombre", "?")});
  }
  return pairs;
}

using CatalogueTest = MethodsFixture;

TEST_F(CatalogueTest, ListsAnswerCodeAndNameAscendingByCode) {
  struct Case {
    std::string method;
    std::string request;
    std::string codeKey;
    Json expected;
  };
  // Every subfamily of the fixture, ascending by code across families: the answer whenever FA
  // selects no family.
  const Json allSubfamilies = Json::parse(R"([["0101","Cafés"],["0102","Aguas y lácteos"],
      ["0201","Camisas y complementos"],["0202","Pantalones"],["0301","Menús"],["0302","Bollería"],
      ["0401","Recambios"]])");
  // FA filters GetSubfamilias by family code. An empty FA lists every subfamily, and an unknown
  // code lists none.
  const std::vector<Case> cases = {
      {"GetAlmacenes", "{}", "almacen",
       Json::parse(
           R"([["A1","Almacén tienda"],["A2","Almacén restaurante"],["A3","Almacén taller"]])")},
      {"GetFamilias", "{}", "familia",
       Json::parse(R"([["01","Bebidas"],["02","Ropa"],["03","Comida"],["04","Taller"]])")},
      {"GetMarcas", "{}", "marca",
       Json::parse(R"([["M01","Marca propia"],["M02","Señorío"],["M03","Lubricantes Peñalara"]])")},
      {"GetSubfamilias", R"({"FA":"02"})", "subfamilia",
       Json::parse(R"([["0201","Camisas y complementos"],["0202","Pantalones"]])")},
      {"GetSubfamilias", "{}", "subfamilia", allSubfamilies},
      {"GetSubfamilias", R"({"FA":""})", "subfamilia", allSubfamilies},
      {"GetSubfamilias", R"({"FA":"99"})", "subfamilia", Json::array()},
      // a number serves as the code's text: family "4" is not family "04"
      {"GetSubfamilias", R"({"FA":4})", "subfamilia", Json::array()},
      // the value is bound, never pasted: a quote is only a character of the code
      {"GetSubfamilias", R"({"FA":"0' OR 1=1"})", "subfamilia", Json::array()},
      // a value that is no text keeps the preset
      {"GetSubfamilias", R"({"FA":{"x":1}})", "subfamilia", allSubfamilies},
      // the three lists without keys read nothing of the request
      {"GetAlmacenes", "no es json", "almacen",
       Json::parse(
           R"([["A1","Almacén tienda"],["A2","Almacén restaurante"],["A3","Almacén taller"]])")},
      {"GetFamilias", "", "familia",
       Json::parse(R"([["01","Bebidas"],["02","Ropa"],["03","Comida"],["04","Taller"]])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request);
    // CallText passes the request as raw text, so "no es json" and "" reach the methods unparsed.
    const Json answer = CallText(c.method, c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Pairs(answer["DATA"], c.codeKey), c.expected);
  }
  const auto records = TakeLog();
  // Each call leaves exactly one record, in call order.
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // the family code never reaches the record
    EXPECT_EQ(records[i].text, cases[i].method + " ");
    EXPECT_EQ(records[i].level, 2);
    EXPECT_EQ(records[i].user, "JDOE");
    EXPECT_EQ(records[i].origin, "1-Tienda");
  }
}

TEST_F(CatalogueTest, EmptyTablesAndNullNames) {
  // Empties ALMACEN, sets one brand name and one family name to null, and adds a subfamily with a
  // null name under family 04.
  ChangeErp(
      "DELETE FROM ALMACEN;\n"
      "UPDATE MARCA SET MARCA = NULL WHERE MARCA_ = 'M01';\n"
      "UPDATE FAMILIA SET NOMBRE = NULL WHERE FAMILIA_ = '04';\n"
      "INSERT INTO SUBFAMILIA VALUES ('0402', NULL, '04');\n");
  // An empty table answers an empty DATA array, not an error.
  EXPECT_EQ(Call("GetAlmacenes", Json::object())["DATA"], Json::array());
  // A null name comes back as an empty string, and the row and its code are kept.
  EXPECT_EQ(Call("GetMarcas", Json::object())["DATA"][0],
            Json::parse(R"({"marca":"M01","nombre":""})"));
  EXPECT_EQ(Call("GetFamilias", Json::object())["DATA"][3],
            Json::parse(R"({"familia":"04","nombre":""})"));
  // The new 0402 row sorts after 0401 within family 04.
  EXPECT_EQ(
      Call("GetSubfamilias", {{"FA", "04"}})["DATA"],
      Json::parse(
          R"([{"subfamilia":"0401","nombre":"Recambios"},{"subfamilia":"0402","nombre":""}])"));
}

TEST_F(CatalogueTest, FailuresAnswerErrorAndLogThroughWriteLog) {
  // a request that is no JSON object fails the one member that reads a key
  const Json notObject = CallText("GetSubfamilias", "[1,2]");
  EXPECT_THAT(Keys(notObject), ElementsAre("TIMEST", "ERROR"));
  // a table the database lacks
  ChangeErp("DROP TABLE MARCA;\n");
  const Json noTable = Call("GetMarcas", Json::object());
  ASSERT_THAT(Keys(noTable), ElementsAre("TIMEST", "ERROR"));
  // The database's message reaches ERROR and names the missing table.
  EXPECT_THAT(noTable["ERROR"].get<std::string>(), ::testing::HasSubstr("MARCA"));

  const auto records = TakeLog();
  // Both failures log at level 0, in call order.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].user, "JDOE");
  EXPECT_EQ(records[0].origin, "Tienda");  // the description alone
  // A failure's record text is the method name, " error: " and the ERROR text unchanged.
  EXPECT_EQ(records[0].text, "GetSubfamilias error: " + notObject["ERROR"].get<std::string>());
  EXPECT_EQ(records[1].text, "GetMarcas error: " + noTable["ERROR"].get<std::string>());
}

TEST_F(CatalogueTest, WithoutLoginOnlyTheTimeIsAnswered) {
  // Each method answers only TIMEST without a login, whatever keys the request holds, and writes
  // no record.
  for (const char* method :
       {"GetAlmacenes", "GetSubfamilias", "GetVentasFechas", "GetAlbaranesDetalle"}) {
    EXPECT_THAT(Keys(CallWithoutLogin(method, {{"GR", "DAY"}, {"CT", 0}, {"FI", "01-03-2024"}})),
                ElementsAre("TIMEST"))
        << method;
  }
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace ovisto::testing
