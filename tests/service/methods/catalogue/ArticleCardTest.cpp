/*
 * Tests GetArticulo, which answers an article's card, and the BreakdownDescription helper, which
 * builds the text of a stock breakdown. The card tests call the method through MethodsFixture's
 * Call, compare the card with ExpectSame and check the log records. They cover a full card, a card
 * without movements, packs, the stock flag, zero averages, unknown or odd codes, and failures
 * before and during the pack step. The last test calls BreakdownDescription directly with pairs of
 * name and value lists.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "service/methods/catalogue/ArticleCard.h"
#include "tests/service/methods/catalogue/CatalogueTestSupport.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Compares key by key, in order; numbers to a thousandth.
void ExpectSame(const Json& actual, const Json& expected, const std::string& path = "") {
  SCOPED_TRACE(path);
  // Any two numbers are compared as doubles within 0.001. This lets prices such as 41.3223 match,
  // but it means integer and floating kinds are not told apart here.
  if (expected.is_number() && actual.is_number()) {
    EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 0.001);
    return;
  }
  // A fatal assertion in this void helper returns only from the current call, and the test goes on
  // to its later checks.
  ASSERT_EQ(actual.type(), expected.type()) << actual.dump();
  if (expected.is_object()) {
    // The keys must match in order, not only as a set.
    ASSERT_EQ(Keys(actual), Keys(expected)) << actual.dump();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      // Keys were already asserted equal, so each key looked up in actual is present.
      ExpectSame(actual[it.key()], it.value(), path + "." + it.key());
    }
  } else if (expected.is_array()) {
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ExpectSame(actual[i], expected[i], path + "[" + std::to_string(i) + "]");
    }
  } else {
    EXPECT_EQ(actual, expected);
  }
}

Json Card(const std::string& code) {
  return Json{{"ID", code}};
}

using ArticleCardTest = MethodsFixture;

TEST_F(ArticleCardTest, AnArticleWithSalesPurchasesTariffLinesAndBreakdowns) {
  const Json answer = Call("GetArticulo", Card("CAMISA"));
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // An existing code answers a list that holds exactly one card.
  ASSERT_EQ(answer["DATA"].size(), 1u);
  ExpectSame(answer["DATA"][0], Json::parse(R"({
    "codigo": "CAMISA", "nombre": "Camisa de algodón", "familia": "Ropa",
    "subfamilia": "Camisas y complementos", "magnitud": "UD", "factor": 1, "dto_max": 15,
    "coste": 20, "peso": 0.3, "litros": 0, "fecha_alta": "01-02-2021", "fecha_baja": "30-12-1899",
    "marca": "Señorío", "observaciones": "Camisa de manga larga",
    "texto_ampliado": "Camisa de algodón peinado, lavable a 40 ºC",
    "iva": 21, "rec": 5.2, "iva_compra": 21, "rec_compra": 5.2,
    "tasa_nombre": "Ecotasa", "tasa_imp": 0.1, "tasa_por": 0, "tasa_inc": "N",
    "afecta_stock": "S",
    "tarifas": [
      {"tarifa": "Tarifa 1", "precios": [{"desglose": "0", "precio": 50, "base": 41.3223}]},
      {"tarifa": "Tarifa 2", "precios": [{"desglose": "0", "precio": 45}]},
      {"tarifa": "Tarifa 3", "precios": [{"desglose": "0", "precio": 40}]},
      {"tarifa": "Tarifa mayorista", "precios": [{"desglose": "0", "precio": 40}]},
      {"tarifa": "Tarifa socios", "precios": [{"desglose": "0", "precio": 42.5}]}],
    "fecha_ultima_entrada": "20-02-2024", "fecha_ultima_salida": "03-03-2024",
    "precio_ultima_venta": 50, "precio_ultima_compra": 20,
    "precio_medio_venta": 50, "precio_medio_compra": 20,
    "stock": [{"almacen": "A1 - Almacén tienda", "stocks": [
      {"desglose": "0", "stock_actual": 20, "stock_maximo": 50, "stock_minimo": 5},
      {"descripcion": "TALLA M; COLOR ROJO; ", "desglose": 1,
       "stock_actual": 12, "stock_maximo": 30, "stock_minimo": 2},
      {"descripcion": "TALLA L; COLOR AZUL; ", "desglose": 2,
       "stock_actual": 8, "stock_maximo": 20, "stock_minimo": 2}]}]
  })"));
  // The breakdown's "desglose" is a number, the warehouse total's a text.
  EXPECT_TRUE(answer["DATA"][0]["stock"][0]["stocks"][1]["desglose"].is_number_integer());

  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].user, "JDOE");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetArticulo CAMISA");
}

// JERSEY: no tariff lines, no movements, a long text, one warehouse broken down by two
// properties (DISEÑO sorts after COLOR, so it comes first whatever order the list has) with a
// breakdown that has none, and one warehouse without breakdowns.
TEST_F(ArticleCardTest, AnArticleWithoutMovementsOrTariffLinesAndAWarehouseWithoutBreakdowns) {
  std::string longText;
  // The extended text is built by repetition and must come back whole, with no cut.
  for (int i = 0; i < 32; ++i) longText += "Punto inglés, cuello alto y puños de canalé; ";
  const Json answer = Call("GetArticulo", Card("JERSEY"));
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  ASSERT_EQ(answer["DATA"].size(), 1u);
  const Json& card = answer["DATA"][0];
  // An article without movements has no precio_ultima_venta or precio_ultima_compra keys. Its
  // entry and exit dates are "30-12-1899", and its averages are 0.
  Json expected = Json::parse(R"({
    "codigo": "JERSEY", "nombre": "Jersey de punto", "familia": "Ropa",
    "subfamilia": "Camisas y complementos", "magnitud": "UD", "factor": 1, "dto_max": 5,
    "coste": 18.5, "peso": 0.45, "litros": 0, "fecha_alta": "01-10-2022",
    "fecha_baja": "30-06-2023", "marca": "Señorío", "observaciones": "Jersey de cuello alto",
    "texto_ampliado": "", "iva": 21, "rec": 5.2, "iva_compra": 10, "rec_compra": 1.4,
    "tasa_nombre": "", "tasa_imp": 0, "tasa_por": 0, "tasa_inc": "S", "afecta_stock": "S",
    "tarifas": [
      {"tarifa": "Tarifa 1", "precios": [{"desglose": "0", "precio": 60.5, "base": 50}]},
      {"tarifa": "Tarifa 2", "precios": [{"desglose": "0", "precio": 55}]},
      {"tarifa": "Tarifa 3", "precios": [{"desglose": "0", "precio": 48}]}],
    "fecha_ultima_entrada": "30-12-1899", "fecha_ultima_salida": "30-12-1899",
    "precio_medio_venta": 0, "precio_medio_compra": 0,
    "stock": [
      {"almacen": "A1 - Almacén tienda", "stocks": [
        {"desglose": "0", "stock_actual": 6, "stock_maximo": 20, "stock_minimo": 2},
        {"descripcion": "DISEÑO OCHOS; COLOR AZUL; ", "desglose": 1,
         "stock_actual": 4, "stock_maximo": 12, "stock_minimo": 1},
        {"descripcion": "DISEÑO TRENZA; COLOR ROJO; ", "desglose": 2,
         "stock_actual": 2, "stock_maximo": 8, "stock_minimo": 1},
        {"descripcion": "", "desglose": 3,
         "stock_actual": 0, "stock_maximo": 0, "stock_minimo": 0}]},
      {"almacen": "A2 - Almacén restaurante", "stocks": [
        {"desglose": "0", "stock_actual": 3, "stock_maximo": 10, "stock_minimo": 1}]}]
  })");
  expected["texto_ampliado"] = longText;
  ExpectSame(card, expected);
}

TEST_F(ArticleCardTest, APackListsItsComponentsAndAnArticleWithoutStockHasNoStockKey) {
  const Json card = Call("GetArticulo", Card("PACKDES"))["DATA"][0];
  // PACKDES has no stock key, while es_pack and pack are the card's last two keys.
  EXPECT_FALSE(card.contains("stock")) << card.dump();
  EXPECT_EQ(card.value("es_pack", ""), "S");
  ExpectSame(card["pack"], Json::parse(R"([
    {"articulo": "CAFE", "nombre": "Café solo", "factor": 1},
    {"articulo": "CROISSANT", "nombre": "Cruasán de mantequilla", "factor": 2}])"));
  const std::vector<std::string> keys = Keys(card);
  EXPECT_THAT(std::vector<std::string>(keys.end() - 2, keys.end()), ElementsAre("es_pack", "pack"));
  // no pack lines: neither key
  EXPECT_FALSE(Call("GetArticulo", Card("CAMISA"))["DATA"][0].contains("es_pack"));
}

TEST_F(ArticleCardTest, OnlyTheExactTextSKeepsStock) {
  // Only the exact value 'S' makes an article keep stock. A lower-case 's' and NULL both drop the
  // key, and PANTALON, left unchanged, keeps it.
  ChangeErp(
      "UPDATE ARTICULO SET AFECTA_STOCK = 's' WHERE ARTICULO_ = 'CAMISA';\n"
      "UPDATE ARTICULO SET AFECTA_STOCK = NULL WHERE ARTICULO_ = 'JERSEY';\n"
      "UPDATE ARTICULO SET AFECTA_STOCK = 'S' WHERE ARTICULO_ = 'PACKDES';\n");
  struct Case {
    std::string code;
    bool hasStock;
  };
  for (const Case& c : std::vector<Case>{
           {"CAMISA", false}, {"JERSEY", false}, {"PACKDES", true}, {"PANTALON", true}}) {
    SCOPED_TRACE(c.code);
    const Json card = Call("GetArticulo", Card(c.code))["DATA"][0];
    EXPECT_EQ(card.contains("stock"), c.hasStock) << card.dump();
  }
  // "S" without any warehouse row: an empty list
  EXPECT_EQ(Call("GetArticulo", Card("PACKDES"))["DATA"][0]["stock"], Json::array());
}

TEST_F(ArticleCardTest, AveragesAreZeroWhenQuantitiesOrAmountsAddUpToZero) {
  // The sale lines hold 7 units at 50 (exit 2, tickets 1 and 1, invoice 3): a return of 7 at
  // 45, the newest line, brings the quantity to 0; a free purchase line makes the purchase
  // amount 0.
  ChangeErp(
      "INSERT INTO LINEASALIDA VALUES (10, 1, 2, 2, NULL, 'CAMISA', 'Devolución', -7, "
      "'2024-03-04 08:00:00', '2024-03-04', 45, 45, -315.00, -66.15, 0, 0, 0, 21, 0, 0, 0, 0, "
      "'V1', 'UD');\n"
      "UPDATE LINEAENTRADA SET PRECIO = 0 WHERE ARTICULO_ = 'CAMISA';\n");
  const Json card = Call("GetArticulo", Card("CAMISA"))["DATA"][0];
  // The sale quantity adds up to 7 - 7 = 0, and the card answers an average sale price of 0
  // instead of dividing by that zero.
  EXPECT_EQ(card.value("precio_medio_venta", -1.0), 0.0) << card.dump();
  // With every purchase price at 0, the purchase amount is 0, and so are the average and the last
  // purchase price.
  EXPECT_EQ(card.value("precio_medio_compra", -1.0), 0.0);
  EXPECT_EQ(card.value("precio_ultima_compra", -1.0), 0.0);
  // The newest sale line gives the last price.
  EXPECT_EQ(card.value("precio_ultima_venta", -1.0), 45.0);
}

TEST_F(ArticleCardTest, UnknownCodesAnswerAnEmptyListAndCodesAreBound) {
  struct Case {
    std::string request;
    std::string logText;
  };
  const std::vector<Case> cases = {
      {R"({"ID":"NOEXISTE"})", "GetArticulo NOEXISTE"},
      // a number serves as the code's text
      {R"({"ID":12})", "GetArticulo 12"},
      // the code is bound: a quote is only a character of it (the cleaning makes it a blank)
      {R"({"ID":"CAMISA' OR 'X'='X"})", "GetArticulo CAMISA  OR  X   X"},
      // a value that is no text keeps the preset "0"
      {R"({"ID":[1]})", "GetArticulo 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // CallText sends the request as raw text, so a number and an array can be passed as the ID.
    const Json answer = CallText("GetArticulo", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    // None of these codes matches an article, so each answer is an empty list and never an error.
    EXPECT_EQ(answer["DATA"], Json::array());
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  // The log text shows the ID after the cleaning, with quotes and '=' as blanks, or "0" when the
  // ID is not text.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[i].text, cases[i].logText);
}

TEST_F(ArticleCardTest, AMissingCodeFailsBeforeTheSessionValuesAreRead) {
  const Json answer = Call("GetArticulo", Json::object());
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "Debe especificar un id");
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  // A missing ID is refused before the session is read, so the record has level 0, no user and
  // origin "0--".
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "0--");
  EXPECT_EQ(records[0].text, "GetArticulo error: Debe especificar un id");

  // Without a login only TIMEST is answered, and nothing is logged.
  EXPECT_THAT(Keys(CallWithoutLogin("GetArticulo", Card("CAMISA"))), ElementsAre("TIMEST"));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ArticleCardTest, AFailingPackStepIsLoggedAndTheCardIsStillAnswered) {
  ChangeErp("DROP TABLE ARTPACK;\n");
  // With the ARTPACK table gone, the pack step fails on its own. The card is still answered,
  // without es_pack or pack, so it ends at precio_medio_compra.
  const Json answer = Call("GetArticulo", Card("PACKDES"));
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  const Json& card = answer["DATA"][0];
  EXPECT_EQ(card.value("codigo", ""), "PACKDES");
  EXPECT_FALSE(card.contains("es_pack"));
  EXPECT_FALSE(card.contains("pack"));
  EXPECT_EQ(Keys(card).back(), "precio_medio_compra");

  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  // The pack failure is logged first at level 0, as GetPackArticulo, with the session's origin.
  // The successful level-2 record of GetArticulo comes after it.
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_THAT(records[0].text, HasSubstr("GetPackArticulo error: "));
  EXPECT_THAT(records[0].text, HasSubstr("ARTPACK"));
  EXPECT_EQ(records[1].level, 2);
  EXPECT_EQ(records[1].text, "GetArticulo PACKDES");
}

TEST_F(ArticleCardTest, AFailureBeforeThePackStepEndsTheCall) {
  ChangeErp("DROP TABLE TARIFARTLIN;\n");
  // The tariff table is read before the pack step, so its failure ends the call with ERROR and a
  // single error record.
  const Json answer = Call("GetArticulo", Card("CAMISA"));
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetArticulo error: " + answer["ERROR"].get<std::string>());
}

TEST(BreakdownDescriptionTest, PairsNamesAndValuesTheFirstTwoByDescendingName) {
  struct Case {
    std::string names;
    std::string values;
    std::string expected;
  };
  // Only the first two pairs are ordered by descending name, and later pairs keep the list's
  // order. For "A,B,C" this gives B 2, then A 1, then C 3. The comparison works on bytes: "TALLA"
  // is above its prefix "TALL", and 'c' (0x63) is above 'T' (0x54), so "color" goes before
  // "TALLA". Extra values get an empty name, extra names without values are dropped, and an empty
  // value list gives an empty text.
  const std::vector<Case> cases = {
      {"COLOR,TALLA", "ROJO,XL", "TALLA XL; COLOR ROJO; "},
      {"TALLA,COLOR", "XL,ROJO", "TALLA XL; COLOR ROJO; "},
      // equal names keep their order; from the third pair on the list order holds
      {"COLOR,COLOR", "ROJO,AZUL", "COLOR ROJO; COLOR AZUL; "},
      {"A,B,C", "1,2,3", "B 2; A 1; C 3; "},
      // a proper prefix sorts first; the comparison is case-sensitive (upper case first)
      {"TALL,TALLA", "x,y", "TALLA y; TALL x; "},
      {"color,TALLA", "ROJO,XL", "color ROJO; TALLA XL; "},
      {"COLOR", "ROJO", "COLOR ROJO; "},
      // no values: empty, whatever the names
      {"COLOR,TALLA", "", ""},
      {"", "", ""},
      // lists of different lengths never read past either end
      {"COLOR", "ROJO,XL", "COLOR ROJO;  XL; "},
      {"COLOR,TALLA,PESO", "ROJO", "COLOR ROJO; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names + " / " + c.values);
    EXPECT_EQ(BreakdownDescription(c.names, c.values), c.expected);
  }
}

}  // namespace
}  // namespace ovisto::testing
