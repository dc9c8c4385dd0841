/*
 * Tests the GetBuscar and GetCliente methods through MethodsFixture, whose Call runs a method on a
 * JSON request and whose TakeLog hands back the log records written so far. Each answer holds
 * TIMEST and then either DATA or ERROR. The tests check which codes a search finds, the exact rows
 * of each kind of search, the key order and values of a customer record, and the message, origin
 * and text that each refused request logs.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The codes found, sorted: the search has no order of its own.
std::vector<std::string> Found(const Json& answer, const char* key) {
  // Codes are collected as text so that numeric and string codes compare alike; an answer without
  // DATA yields an empty list.
  std::vector<std::string> codes;
  for (const Json& row : answer.value("DATA", Json::array())) {
    // A search returns "cliente" as a number, so dump turns 1 into "1"; string codes such as CAFE
    // are taken as they are, without the quotes dump would add.
    codes.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
  }
  // Sorting makes the result comparable with the expected lists, which are written in ascending
  // order.
  std::sort(codes.begin(), codes.end());
  return codes;
}

using SearchTest = MethodsFixture;

// Each case lists the kind (GR), the search text (CA), the key whose values are compared and the
// codes expected.
TEST_F(SearchTest, CustomersAndArticlesByAPieceOfTheirCodeOrNames) {
  struct Case {
    Json request;
    const char* key;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      // Lower case finds what upper case finds.
      {{{"GR", "CLIENTE"}, {"CA", "mart"}}, "cliente", {"1"}},
      {{{"GR", "CLIENTE"}, {"CA", "MART"}}, "cliente", {"1"}},
      // No text: every customer.
      {{{"GR", "CLIENTE"}}, "cliente", {"0", "1", "2", "3"}},
      // A piece of the numeric code.
      {{{"GR", "CLIENTE"}, {"CA", "3"}}, "cliente", {"3"}},
      {{{"GR", "CLIENTE"}, {"CA", "bodega"}}, "cliente", {"2"}},
      // The cleaning turns the apostrophe into a blank and drops the accent before the search:
      // " algod" is in "Camisa de algodón"; "Cafe" only in the code CAFE (the names hold "Café");
      // "Pena s" nowhere.
      {{{"GR", "ARTICULO"}, {"CA", "'algod"}}, "codigo", {"CAMISA"}},
      {{{"GR", "ARTICULO"}, {"CA", "Café"}}, "codigo", {"CAFE"}},
      {{{"GR", "CLIENTE"}, {"CA", "Peña's"}}, "cliente", {}},
      {{{"GR", "ARTICULO"}, {"CA", "llav"}}, "codigo", {"LLAVERO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetBuscar", c.request);
    // ASSERT rather than EXPECT: an ERROR answer has no DATA to compare.
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_THAT(Found(answer, c.key), ElementsAreArray(c.found));
  }
  // Each call writes exactly one record, in case order, so records[5] belongs to the "'algod" case
  // and records[7] to "Peña's".
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  // The logged text shows the search text upper-cased: "mart" is logged as MART.
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetBuscar CLIENTE MART", true}));
  // With no CA the text still ends in the blank that follows the kind.
  EXPECT_EQ(records[2].text, "GetBuscar CLIENTE ");
  // Two blanks: the separator, then the blank the apostrophe became, before ALGOD.
  EXPECT_EQ(records[5].text, "GetBuscar ARTICULO  ALGOD");
  // "Peña's" is logged as "PENA S": accent dropped, apostrophe turned into a blank, all
  // upper-cased.
  EXPECT_EQ(records[7].text, "GetBuscar CLIENTE PENA S");
}

TEST_F(SearchTest, TheRowsOfEachKindOfSearch) {
  // A customer row holds cliente, nombre, nom_comercial, vendedor and ruta, with cliente as a
  // number.
  EXPECT_EQ(Call("GetBuscar", {{"GR", "CLIENTE"}, {"CA", "mart"}})["DATA"],
            Json::parse(R"([{"cliente":1,"nombre":"José Martín Ibáñez",
                             "nom_comercial":"Cafetería Martín","vendedor":"V2","ruta":"R1"}])"));
  const Json article = Json::parse(R"({"codigo":"CAFE","nombre":"Café solo","familia":"01",
                                       "subfamilia":"0101","tarifa":2})");
  // An article row holds codigo, nombre, familia, subfamilia and tarifa.
  EXPECT_EQ(Call("GetBuscar", {{"GR", "ARTICULO"}, {"CA", "cafe"}})["DATA"],
            Json::array({article}));
  // Only "true" names the article by its alias.
  Json alias = article;
  // The alias row differs from the plain one only in nombre.
  alias["nombre"] = "Café";
  EXPECT_EQ(Call("GetBuscar", {{"GR", "ARTICULO"}, {"CA", "cafe"}, {"AI", "true"}})["DATA"],
            Json::array({alias}));
  // "TRUE" in upper case is not taken as true, so the name stays the article's own.
  EXPECT_EQ(Call("GetBuscar", {{"GR", "ARTICULO"}, {"CA", "cafe"}, {"AI", "TRUE"}})["DATA"],
            Json::array({article}));
}

TEST_F(SearchTest, TheCustomerRecord) {
  const Json answer = Call("GetCliente", {{"ID", "1"}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // An existing id gives exactly one row.
  ASSERT_EQ(answer["DATA"].size(), 1u);
  const Json& customer = answer["DATA"][0];
  EXPECT_THAT(
      Keys(customer),
      ElementsAre("cliente", "fecha_alta", "nombre", "apellido1", "apellido2", "nif", "direccion",
                  "poblacion", "provincia", "cpostal", "pais", "dto", "saldo", "email",
                  "nom_comercial", "tlffijo", "tlfmovil", "observaciones", "formapago", "vendedor",
                  "ruta", "imp_riesgo", "tarifa", "incremento", "rec_financiero", "por_retencion",
                  "exento_iva", "con_recargo", "orden_ruta"));
  EXPECT_EQ(customer, Json::parse(R"({
    "cliente":"1","fecha_alta":"15-03-2021 00:00:00","nombre":"José Martín Ibáñez",
    "apellido1":"Martín","apellido2":"Ibáñez","nif":"12345678Z","direccion":"Calle Mayor 1",
    "poblacion":"Madrid","provincia":"Madrid","cpostal":"28013","pais":"España","dto":5,
    "saldo":122,"email":"jose@cafeteriamartin.es","nom_comercial":"Cafetería Martín",
    "tlffijo":"910000001","tlfmovil":"600000001","observaciones":"Paga a 30 días","formapago":2,
    "vendedor":"V2","ruta":"R1","imp_riesgo":1000,"tarifa":"1","incremento":0,
    "rec_financiero":0,"por_retencion":0,"exento_iva":"N","con_recargo":"N","orden_ruta":"2"})"));
  // The same code is a string here and a number in the search.
  EXPECT_TRUE(customer["cliente"].is_string());

  // The id is given here as a JSON number, and an unknown id answers an empty DATA rather than an
  // ERROR.
  const Json none = Call("GetCliente", {{"ID", 99}});
  EXPECT_THAT(Keys(none), ElementsAre("TIMEST", "DATA"));
  EXPECT_EQ(none["DATA"], Json::array());

  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  // The record text is "GetCliente: " followed by the id as sent.
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetCliente: 1", true}));
  EXPECT_EQ(records[1].text, "GetCliente: 99");
}

// Each case is a method, its request, the ERROR answer expected, the log origin and the text that
// precedes the message in the record.
TEST_F(SearchTest, RefusedRequests) {
  struct Case {
    const char* method;
    Json request;
    std::string message;
    std::string origin;  // the keys are read before the session values
    std::string record;
  };
  const std::vector<Case> cases = {
      {"GetBuscar",
       {{"CA", "x"}},
       "Debe especificar tipo de objeto a buscar",
       "0--",
       "GetBuscar error: "},
      // Only the exact words choose what to search.
      {"GetBuscar",
       {{"GR", "cliente"}},
       "Tipo de objeto a buscar no válido (se admite: CLIENTE, ARTICULO)",
       "1-Tienda",
       "GetBuscar error: "},
      {"GetCliente", Json::object(), "Debe especificar un id", "0--", "GetCliente: error: "},
      {"GetCliente",
       {{"ID", "uno"}},
       "'uno' is not a valid integer value",
       "1-Tienda",
       "GetCliente: error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Json answer = Call(c.method, c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.message);
    // Taking the log within the loop leaves each case with only its own record.
    const auto records = TakeLog();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(records[0].origin, c.origin);
    // The record repeats the answer's message after the method's prefix.
    EXPECT_EQ(records[0].text, c.record + c.message);
    EXPECT_TRUE(records[0].throughWriteLogBD);
  }
}

}  // namespace
}  // namespace ovisto::testing
