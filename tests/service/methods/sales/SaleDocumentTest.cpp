/*
 * Tests the "GetDocumentoVenta" method through the methods fixture. Each request names a document
 * by type (TD), optional till (CJ), series (SE) and number (NU), and the answer's single "DATA"
 * row is compared with a header built by Header plus a "lineas" array built from Line or
 * RepairLine. ExpectSame walks the expected JSON recursively: numbers match to half a cent, and
 * keys must match in name and order. Other tests check the records collected by TakeLog, the
 * statement files written to the fixture's dump folder, and answers for documents not found and
 * for refused requests.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reads the whole file in binary mode, so the "\r\n" line ends of a dumped statement survive for
// the substring checks. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Amounts compared to the cent, everything else exactly, keys in their order.
void ExpectSame(const Json& actual, const Json& expected, const std::string& path = "") {
  // The path, such as ".lineas[1].total", is added to every failure reported beneath this call, so
  // a mismatch deep in a row names its place.
  SCOPED_TRACE(path);
  // Both values must be numbers for the tolerance to apply: 181.50 then matches anything within
  // 0.005, and an integer expected matches a double answered. A number against a string falls
  // through to the exact comparison.
  if (expected.is_number() && actual.is_number()) {
    EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 0.005);
  } else if (expected.is_object() && actual.is_object()) {
    // Comparing the key lists catches a missing, extra or reordered key in one message. Only keys
    // present in the answer are then descended into, so a missing key is not reported a second
    // time.
    EXPECT_EQ(Keys(actual), Keys(expected)) << actual.dump();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (actual.contains(it.key()))
        ExpectSame(actual[it.key()], it.value(), path + "." + it.key());
    }
  } else if (expected.is_array() && actual.is_array()) {
    // ASSERT returns from this level of the recursion before the loop could index past the end of
    // a shorter answer array.
    ASSERT_EQ(actual.size(), expected.size()) << actual.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ExpectSame(actual[i], expected[i], path + "[" + std::to_string(i) + "]");
    }
  } else {
    // Strings, booleans, null and any pair of different kinds are compared exactly.
    EXPECT_EQ(actual, expected);
  }
}

// Keys are listed in the order the answer must give them; "rec" is fixed at 0 because no expected
// line here carries a surcharge.
Json Line(const std::string& article, const std::string& text, double quantity,
          const std::string& moment, double price, double base, double vat, double discount,
          double total, const std::string& vendor) {
  return {{"articulo", article}, {"concepto", text}, {"cantidad", quantity}, {"fecha", moment},
          {"precio", price},     {"base", base},     {"iva", vat},           {"rec", 0},
          {"dto", discount},     {"total", total},   {"vendedor", vendor}};
}

// The job type is added after the line's own keys, so "tipo_trabajo" is expected as the last key
// of each repair-order line.
Json RepairLine(Json line, const std::string& kind) {
  line["tipo_trabajo"] = kind;
  return line;
}

// The header keys in their order, from the document's own row.
Json Header(const std::string& type, int till, int series, int number, const std::string& store,
            const std::string& vendor, const std::string& vendorName, const std::string& opened,
            const std::string& closed, int customer, const std::string& customerName,
            const std::string& locator, int diners, std::vector<double> amounts) {
  Json header = {{"tipo", type},
                 {"caja", till},
                 {"serie", series},
                 {"numero", number},
                 {"almacen", store},
                 {"vendedor", vendor},
                 {"nom_vendedor", vendorName},
                 {"fecha_apertura", opened},
                 {"fecha", closed},
                 {"cliente", customer},
                 {"nom_cliente", customerName},
                 {"localizador", locator},
                 {"num_comens", diners}};
  // Amounts fill these keys in order, and only as many as the vector holds; a shorter vector
  // leaves the later keys out, and ExpectSame would then demand that the answer lack them too.
  // Every call here gives all eleven.
  const char* keys[] = {"base",    "iva",    "rec",     "dto",  "tasas", "total",
                        "contado", "cuenta", "tarjeta", "vale", "cambio"};
  for (std::size_t i = 0; i < amounts.size(); ++i) header[keys[i]] = amounts[i];
  return header;
}

// The two coffee lines have a 100 % discount, a zero base and a zero total. The voided one is
// still expected among the document's lines. The constant is shared so the ticket requested with
// and without CJ must answer identically.
const Json kTicket24Lines = Json::array(
    {Line("MENU", "Menú del día", 2, "02-03-2024 21:00:00", 10, 20, 2, 0, 22, "V2"),
     Line("CAFE", "Café (invitación)", 1, "02-03-2024 21:50:00", 2, 0, 0, 100, 0, "V3"),
     Line("CAFE", "Café (invitación anulada)", 1, "02-03-2024 21:55:00", 2, 0, 0, 100, 0, "V3")});

// Ticket 2/4 of till 2 and invoice 3/1, each asked for with and without its till.
const Json kTicket24Header =
    Header("T", 2, 2, 4, "A2", "V2", "José Pérez", "02-03-2024 00:00:00", "02-03-2024 22:00:00", 1,
           "José Martín Ibáñez", "M1", 2, {20, 2, 0, 0, 0, 22, 0, 22, 0, 0, 0});
// Worked figures for the invoice: 3 × 50 gives a base of 150, VAT of 31.50 and a total of 181.50.
// It has no locator and 0 diners.
const Json kInvoice31Header =
    Header("F", 1, 3, 1, "A1", "V2", "José Pérez", "01-03-2024 00:00:00", "01-03-2024 17:00:00", 1,
           "José Martín Ibáñez", "", 0, {150, 31.50, 0, 0, 0, 181.50, 0, 181.50, 0, 0, 0});
const Json kInvoice31Lines = Json::array({Line(
    "CAMISA", "Camisa de algodón", 3, "01-03-2024 17:00:00", 50, 150, 31.50, 0, 181.50, "V2")});

using SaleDocumentTest = MethodsFixture;

// Each case checks one kind of document, or one way of asking for it, against its full expected
// row.
TEST_F(SaleDocumentTest, EachKindOfDocumentWithItsLines) {
  struct Case {
    const char* what;
    Json request;
    Json header;
    Json lines;
  };
  // In the 12.5 % case the header sums both lines and takes the percentage off: base (20 + 8.75) ×
  // 0.875 ≈ 25.16, VAT (4.20 + 1.84) × 0.875 ≈ 5.29, discount 28.75 × 0.125 ≈ 3.59. Only the
  // second line carries 12.5 %, so its total is (8.75 + 1.84) × 0.875 ≈ 9.27. The invoices that
  // cover delivery notes expect an empty "lineas" array.
  const std::vector<Case> cases = {
      {"a delivery note",
       {{"TD", "A"}, {"SE", 1}, {"NU", 2}},
       Header("A", 1, 1, 2, "A1", "V1", "Ana Núñez", "03-03-2024 10:00:00", "03-03-2024 10:00:00",
              1, "José Martín Ibáñez", "", 0, {100, 21, 0, 0, 0, 121, 0, 0, 0, 0, 0}),
       Json::array({Line("CAMISA", "Camisa de algodón", 2, "03-03-2024 10:00:00", 50, 100, 21, 0,
                         121, "V1")})},
      {"a parked ticket: every line answers the header's employee",
       {{"TD", "TA"}, {"SE", 2}, {"NU", 101}},
       Header("TA", 2, 2, 101, "A2", "V3", "María Gómez", "05-03-2024 13:45:10",
              "05-03-2024 13:45:10", 0, "CLIENTES VARIOS", "M1", 2,
              {20, 2, 0, 0, 0, 22, 0, 0, 0, 0, 0}),
       Json::array({Line("MENU", "Menú del día", 2, "05-03-2024 13:45:10", 10, 20, 2, 0, 22, "V3"),
                    Line("AGUA", "Agua del menú", 2, "05-03-2024 13:46:00", 0, 0, 0, 0, 0, "V3"),
                    Line("CAFE", "Café del menú", 2, "05-03-2024 13:47:00", 0, 0, 0, 0, 0, "V3")})},
      {"a ticket on till 2 asked for without its till",
       {{"TD", "T"}, {"SE", 2}, {"NU", 4}},
       kTicket24Header,
       kTicket24Lines},
      {"the same ticket on its till",
       {{"TD", "T"}, {"CJ", 2}, {"SE", 2}, {"NU", 4}},
       kTicket24Header,
       kTicket24Lines},
      {"a ticket with a 12.5 % line discount: base, VAT and surcharge less the percentage",
       {{"TD", "T"}, {"SE", 1}, {"NU", 90}},
       Header("T", 2, 1, 90, "A1", "V1", "Ana Núñez", "03-06-2019 00:00:00", "03-06-2019 12:00:00",
              1, "José Martín Ibáñez", "", 0, {25.16, 5.29, 0, 3.59, 0, 30.45, 30.45, 0, 0, 0, 0}),
       Json::array({Line("LLAVERO", "Llavero de cuero", 2, "03-06-2019 11:50:00", 10, 20, 4.20, 0,
                         24.20, "V1"),
                    Line("LLAVERO", "Llavero de cuero", 1, "03-06-2019 11:55:00", 10, 8.75, 1.84,
                         12.5, (8.75 + 1.84) * (100 - 12.5) / 100, "V2")})},
      {"an invoice that covers no delivery note, without a till",
       {{"TD", "F"}, {"SE", 3}, {"NU", 1}},
       kInvoice31Header,
       kInvoice31Lines},
      {"the same invoice on its till",
       {{"TD", "F"}, {"CJ", 1}, {"SE", 3}, {"NU", 1}},
       kInvoice31Header,
       kInvoice31Lines},
      {"an invoice that covers two delivery notes: their fees summed",
       {{"TD", "F"}, {"SE", 3}, {"NU", 90}},
       Header("F", 1, 3, 90, "A1", "V2", "José Pérez", "03-06-2019 00:00:00", "03-06-2019 19:00:00",
              2, "Peña Ibáñez, S.L.", "", 0,
              {62.50, 13.13, 0, 9.08, 0.20 + 0.30, 76.13, 0, 76.13, 0, 0, 0}),
       Json::array()},
      {"an invoice that covers one delivery note",
       {{"TD", "F"}, {"SE", 3}, {"NU", 2}},
       Header("F", 1, 3, 2, "A1", "V1", "Ana Núñez", "02-03-2024 00:00:00", "02-03-2024 18:00:00",
              2, "Peña Ibáñez, S.L.", "", 0, {200, 42, 0, 0, 0, 242, 0, 242, 0, 0, 0}),
       Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer must hold exactly "TIMEST" then "DATA"; an "ERROR" key or any other extra key
    // stops this case.
    const Json answer = Call("GetDocumentoVenta", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    Json expected = c.header;
    // "lineas" is added after all header keys, so it must be the last key of the answered row.
    expected["lineas"] = c.lines;
    ExpectSame(answer["DATA"], Json::array({expected}));
  }
  // One record per call. The first shows the log text as type/till/series/number, with an absent
  // till logged as 0; the fourth logs the till 2 that the request gave.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetDocumentoVenta A/0/1/2", true}));
  EXPECT_EQ(records[3].text, "GetDocumentoVenta T/2/2/4");
}

// A repair order adds the object's four keys after the header amounts, and its lines carry a job
// type.
TEST_F(SaleDocumentTest, ARepairOrderWithItsObjectJobsAndConsumptions) {
  const Json answer = Call("GetDocumentoVenta", {{"TD", "OR"}, {"SE", 1}, {"NU", 1}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // The employee's name, not the code, under "nom_vendedor".
  Json expected =
      Header("OR", 0, 1, 1, "A3", "V1", "Ana Núñez", "06-03-2024 18:00:00", "04-03-2024 09:00:00",
             2, "Peña Ibáñez, S.L.", "", 0, {105, 22.05, 0, 0, 0, 127.05, 0, 0, 0, 0, 0});
  // These keys come after "cambio" in key order, because they are added after Header has filled
  // the amounts.
  expected["objeto"] = "1234-BCD";
  expected["marca"] = "Seat";
  expected["modelo"] = "Ibiza 1.0 TSI";
  expected["n_serie"] = "VSSZZZ6JZAR000001";
  // The job's own row first, with the zero date; then materials, labour, machine and other
  // items; every one answers the order's employee.
  expected["lineas"] = Json::array(
      {RepairLine(Line("1", "Cambio de aceite y filtro", 0, "30-12-1899 00:00:00", 0, 127.05, 0, 0,
                       0, "V1"),
                  "0-TR"),
       RepairLine(Line("ACEITE", "Aceite de motor 5W30", 4, "04-03-2024 10:00:00", 10, 40, 8.40, 0,
                       48.40, "V1"),
                  "1-MAT"),
       RepairLine(Line("FILTRO", "Filtro de aceite", 1, "04-03-2024 10:05:00", 20, 20, 4.20, 0,
                       24.20, "V1"),
                  "1-MAT"),
       RepairLine(Line("V1", "Ana Núñez", 1.5, "04-03-2024 00:00:00", 20, 30, 6.30, 0, 36.30, "V1"),
                  "2-MO"),
       RepairLine(Line("ELEV", "Elevador hidráulico", 1, "04-03-2024 00:00:00", 10, 10, 2.10, 0,
                       12.10, "V1"),
                  "3-MAQ"),
       RepairLine(Line("RESID", "Gestión de residuos", 1, "04-03-2024 00:00:00", 5, 5, 1.05, 0,
                       6.05, "V1"),
                  "4-OT")});
  ExpectSame(answer["DATA"], Json::array({expected}));

  // An order that names no object answers its keys empty.
  const Json noObject = Call("GetDocumentoVenta", {{"TD", "OR"}, {"SE", 1}, {"NU", 2}});
  // Taken by reference into the first row, with no size check, so the key checks below assume the
  // order was found.
  const Json& header = noObject["DATA"][0];
  EXPECT_EQ(header["nom_vendedor"], "José Pérez");
  for (const char* key : {"objeto", "marca", "modelo", "n_serie"})
    EXPECT_EQ(header[key], "") << key;
}

// Checks that a vendor code reaches the line statement as a bound parameter and is not written
// into its text.
TEST_F(SaleDocumentTest, TheHeadersEmployeeIsBoundIntoTheLineStatement) {
  // A code with a quote reaches the lines as it is stored.
  ChangeErp(
      "UPDATE SALIDAALMACEN SET VENDEDOR_ = 'O''B' WHERE TIPO_ = 10 AND SERIE_ = 1 AND "
      "NUMEROSALIDA_ = 2;");
  // The update targets the row this request reads, as the answered header vendor shows.
  const Json answer = Call("GetDocumentoVenta", {{"TD", "A"}, {"SE", 1}, {"NU", 2}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  EXPECT_EQ(answer["DATA"][0]["vendedor"], "O'B");
  EXPECT_EQ(answer["DATA"][0]["lineas"][0]["vendedor"], "O'B");
  const std::string lines = ReadFile(frame_->dumpFolder / "query_documento_venta_lin.sql");
  // The dumped line statement names the parameter, and the next check shows the stored value never
  // appears in its text.
  EXPECT_THAT(lines, HasSubstr("CAST(:VENDEDOR AS VARCHAR(60)) AS VENDEDOR \r\n"));
  EXPECT_THAT(lines, ::testing::Not(HasSubstr("O'B")));
}

// Each request names no stored document; the answer is still a success, with an empty "DATA" array
// and one successful log record.
TEST_F(SaleDocumentTest, ADocumentNotFoundAnswersNoRowAndRunsNoLineStatement) {
  struct Case {
    Json request;
    std::string record;
  };
  const std::vector<Case> cases = {
      {{{"TD", "A"}, {"SE", 1}, {"NU", 99}}, "GetDocumentoVenta A/0/1/99"},
      // Letter case counts: a lower-case kind is looked up as a type of its own.
      {{{"TD", "t"}, {"SE", 2}, {"NU", 4}}, "GetDocumentoVenta t/0/2/4"},
      // A ticket on another till; a till that is no number stays 0.
      {{{"TD", "T"}, {"CJ", 1}, {"SE", 2}, {"NU", 4}}, "GetDocumentoVenta T/1/2/4"},
      {{{"TD", "F"}, {"CJ", "x"}, {"SE", 3}, {"NU", 9}}, "GetDocumentoVenta F/0/3/9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetDocumentoVenta", c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA"));
    EXPECT_EQ(answer["DATA"], Json::array());
    // TakeLog is drained on every pass, so each case sees only its own single record.
    EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{2, "JDOE", "1-Tienda", c.record, true}));
  }
  // After all four cases the header statement has been dumped, but the line statement never was.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_documento_venta_cab.sql"));
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder / "query_documento_venta_lin.sql"));
}

// The keys are checked in the order type, series, number: the second case has CJ and NU but lacks
// SE, and it is refused for the series.
TEST_F(SaleDocumentTest, MissingKeysAreRefusedInTheirOrder) {
  struct Case {
    Json request;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"SE", 1}, {"NU", 2}}, "Debe especificar tipo del documento"},
      {{{"TD", "A"}, {"CJ", 1}, {"NU", 2}}, "Debe especificar serie del documento"},
      {{{"TD", "A"}, {"SE", 1}}, "Debe especificar numero del documento"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Json answer = Call("GetDocumentoVenta", c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.message);
    // Refusals are logged at level 0 with no user and the origin "0--", with the method name
    // before "error:".
    EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{0, "", "0--",
                                                 "GetDocumentoVenta error: " + c.message, true}));
  }
}

}  // namespace
}  // namespace ovisto::testing
