/*
 * Drives the GetVentasAgrupadas and GetDocumentosVenta methods through the methods fixture and
 * checks their answers against per-group sums and document lists for 1 to 3 March 2024. Each test
 * builds a request, usually through InMarch so the period keys are filled without overriding those
 * given, calls the method by name, and compares the DATA rows, the optional NI count and the log
 * records taken with TakeLog. Some tests first change the ERP data with ChangeErp or delete its
 * database file, so that refusals can be shown to come before any statement runs.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/sales/SalesAnswers.h"
#include "tests/service/methods/sales/SalesErpChanges.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Expected figures of one GetVentasAgrupadas row; ExpectGroups pairs label with etiqueta, name
// with nombre, tickets and invoices with the two amounts, and the three int fields with the three
// counts.
struct Group {
  std::string label;
  std::string name;
  double tickets;
  double invoices;
  int numTickets;
  int numInvoices;
  int diners;
};

// Group rows compared with the figures worked out by hand from the data set; amounts to the cent.
void ExpectGroups(const Json& answer, const std::vector<Group>& expected) {
  // A missing DATA key reads as an empty array, so an error answer fails the size check below with
  // the whole answer dumped instead of throwing.
  const Json data = answer.value("DATA", Json::array());
  ASSERT_EQ(data.size(), expected.size()) << answer.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(data[i].dump());
    // Keys must come in exactly this order; a row with an extra or renamed key fails here even
    // when its values match.
    EXPECT_THAT(Keys(data[i]), ElementsAre("etiqueta", "nombre", "imp_tickets", "imp_facturas",
                                           "num_tickets", "num_facturas", "num_comens"));
    EXPECT_EQ(data[i]["etiqueta"], expected[i].label);
    EXPECT_EQ(data[i]["nombre"], expected[i].name);
    // Tolerance of half a cent: 105.6000001 passes for 105.60, while 105.61 fails.
    EXPECT_NEAR(data[i]["imp_tickets"].get<double>(), expected[i].tickets, 0.005);
    EXPECT_NEAR(data[i]["imp_facturas"].get<double>(), expected[i].invoices, 0.005);
    EXPECT_EQ(data[i]["num_tickets"], expected[i].numTickets);
    EXPECT_EQ(data[i]["num_facturas"], expected[i].numInvoices);
    EXPECT_EQ(data[i]["num_comens"], expected[i].diners);
  }
}

// Fills FI and FF with 1 and 3 March 2024 only where the request lacks them, so a test may pass
// its own FI, such as the unreadable "ayer", and keep it.
Json InMarch(Json options) {
  for (const auto& [key, value] : {std::pair{"FI", "01-03-2024"}, std::pair{"FF", "03-03-2024"}}) {
    if (!options.contains(key)) options[key] = value;
  }
  return options;
}

// Per-till rows for the whole period, adding up to the period totals: 105.60 + 459.80 = 565.40 in
// tickets, 44 + 423.50 = 467.50 in invoices, 5 + 4 tickets, 1 + 2 invoices and 14 diners. It is
// reused wherever a filter is expected to narrow nothing.
const std::vector<Group> kByTill = {{"2", "Caja restaurante", 105.60, 44, 5, 1, 14},
                                    {"1", "Caja tienda", 459.80, 423.50, 4, 2, 0}};

using GroupedSalesTest = MethodsFixture;

TEST_F(GroupedSalesTest, SalesPerGroup) {
  struct Case {
    std::string group;
    std::vector<Group> groups;
  };
  // Each case lists its rows in the order the method answers them. In EMPLEADO the group totals
  // are 580.80, 330, 117.70 and 4.40, hence V1 first and the unnamed group last. The two TURNO
  // shifts come in descending label order, even though shift 2 has the smaller total.
  const std::vector<Case> cases = {
      {"CAJA", kByTill},
      {"SERIE",
       {{"3", "Serie facturas", 0, 467.50, 0, 3, 2},
        {"2", "Serie restaurante", 105.60, 0, 5, 0, 12},
        {"1", "Serie tienda", 459.80, 0, 4, 0, 0}}},
      {"TURNO", {{"2", "", 31.90, 44, 3, 1, 7}, {"1", "", 533.50, 423.50, 6, 2, 7}}},
      // by the total of the group, which the answer does not carry
      {"EMPLEADO",
       {{"V1", "Ana Núñez", 338.80, 242, 3, 1, 0},
        {"V2", "José Pérez", 148.50, 181.50, 3, 1, 3},
        {"V3", "María Gómez", 73.70, 44, 2, 1, 9},
        {"", "SIN VENDEDOR", 4.40, 0, 1, 0, 2}}},
      {"LOCALIZADOR",
       {{"M2", "Mesa 2", 29.70, 44, 1, 1, 5},
        {"M1", "Mesa 1", 66, 0, 2, 0, 6},
        {"BAR", "Barra", 5.50, 0, 1, 0, 1},
        {"T1", "Terraza 1", 4.40, 0, 1, 0, 2}}},
      {"SALON",
       {{"1", "Salón comedor", 95.70, 44, 3, 1, 11},
        {"", "", 5.50, 0, 1, 0, 1},
        {"2", "Terraza", 4.40, 0, 1, 0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // CT 0 asks for every group and no NI count.
    const Json answer = Call("GetVentasAgrupadas", InMarch({{"GR", c.group}, {"CT", 0}}));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    ExpectGroups(answer, c.groups);
  }
  // One log record per call, each naming the group kind; origin carries the session value
  // "1-Tienda" on success.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, "GetVentasAgrupadasJSON: CAJA");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  // A successful call writes its statement to the dump folder; the refusal tests check that this
  // folder is never created.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_ventras_agrupadas.sql"));
}

TEST_F(GroupedSalesTest, GroupsPagesAndShiftZero) {
  // A document of shift 0 is no shift's.
  ChangeErp(
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, CLIENTE_, FECHA_APERTURA, FECHACIERRE, "
      "NCOMENSALES, IMPORTETOTAL) VALUES (9, 1, 1, 0, 0, '2024-03-02', '2024-03-02 12:00:00', 1, "
      "7);\n");
  // The inserted shift-0 ticket adds to neither shift: both rows equal the first test's TURNO
  // rows, only in ascending label order because of O "ASC".
  ExpectGroups(Call("GetVentasAgrupadas", InMarch({{"GR", "TURNO"}, {"CT", 0}, {"O", "ASC"}})),
               {{"1", "", 533.50, 423.50, 6, 2, 7}, {"2", "", 31.90, 44, 3, 1, 7}});

  // Without CT one group, no count; CT 20 counts every group.
  const Json first = Call("GetVentasAgrupadas", InMarch({{"GR", "EMPLEADO"}}));
  EXPECT_THAT(Keys(first), ElementsAre("TIMEST", "DATA"));
  // With no CT there is a single row, the first group in the default order.
  ASSERT_EQ(first["DATA"].size(), 1u);
  EXPECT_EQ(first["DATA"][0]["etiqueta"], "V1");
  const Json counted = Call("GetVentasAgrupadas", InMarch({{"GR", "EMPLEADO"}, {"CT", 20}}));
  // At CT 20 the answer gains NI, the number of groups before paging: here, the four employees.
  EXPECT_THAT(Keys(counted), ElementsAre("TIMEST", "DATA", "NI"));
  EXPECT_EQ(counted["DATA"].size(), 4u);
  EXPECT_EQ(counted["NI"], 4);
  const Json page2 =
      Call("GetVentasAgrupadas", InMarch({{"GR", "LOCALIZADOR"}, {"CT", 3}, {"PG", 2}}));
  ASSERT_EQ(page2["DATA"].size(), 1u);
  EXPECT_EQ(page2["DATA"][0]["etiqueta"], "T1");
}

TEST_F(GroupedSalesTest, TimesOfDayAndUnreadableDates) {
  // Closed between 20:00 and 23:59:59 on any day: tickets 2/2 and 2/4, invoice 3/3, all of till 2.
  const Json evening = Call("GetVentasAgrupadas", InMarch({{"GR", "CAJA"},
                                                           {"CT", 0},
                                                           {"HI", "01-01-2000 20:00:00"},
                                                           {"HF", "01-01-2000 23:59:59"}}));
  // Only the time part of HI and HF filters: the date 01-01-2000 lies outside the period, yet the
  // three evening documents remain while till 1 drops out.
  ExpectGroups(evening, {{"2", "Caja restaurante", 26.40, 44, 2, 1, 6}});
  // the opening date takes no time of day
  ExpectGroups(
      Call("GetVentasAgrupadas",
           InMarch({{"GR", "CAJA"}, {"CT", 0}, {"HI", "01-01-2000 20:00:00"}, {"TF", "AP"}})),
      kByTill);
  // Two successful calls give one record each; nothing is logged for the HI under TF AP.
  EXPECT_EQ(TakeLog().size(), 2u);

  // Dates and times that do not convert are logged and keep their presets; a time of day then
  // narrows nothing.
  struct Case {
    Json options;
    std::string record;
  };
  // Each unconvertible value yields two records: a level-0 conversion error with the value
  // appended, then the method's own level-2 record. The rows still equal kByTill because the
  // presets stand.
  const std::vector<Case> cases = {
      {{{"FI", "ayer"}}, "Error convirtiendo fecha inicial: "},
      {{{"FF", "manana"}}, "Error convirtiendo fecha final: "},
      {{{"HI", "noche"}}, "Error convirtiendo hora inicial: "},
      {{{"HF", "25:00:00"}}, "Error convirtiendo hora final: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Json options = c.options;
    options["GR"] = "CAJA";
    options["CT"] = 0;
    ExpectGroups(Call("GetVentasAgrupadas", InMarch(options)), kByTill);
    const auto records = TakeLog();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 0);
    EXPECT_THAT(records[0].text, StartsWith(c.record));
    EXPECT_GT(records[0].text.size(), c.record.size());
    // The conversion error is written before the session values are set, so user is empty, origin
    // is "-", and it does not go through WriteLogBD.
    EXPECT_EQ(records[0].user, "");
    EXPECT_EQ(records[0].origin, "-");
    EXPECT_FALSE(records[0].throughWriteLogBD);
    EXPECT_EQ(records[1].level, 2);
  }
  // The documents log times only.
  const Json documents =
      Call("GetDocumentosVenta",
           InMarch({{"GR", "CAJA"}, {"ID", "2"}, {"CT", 0}, {"FI", "ayer"}, {"HI", "noche"}}));
  // FI "ayer" is not logged here, only HI, and the six documents of till 2 still come back.
  EXPECT_EQ(documents["DATA"].size(), 6u);
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_THAT(records[0].text, StartsWith("Error convirtiendo hora inicial: "));
}

TEST_F(GroupedSalesTest, DocumentsOfAGroup) {
  struct Case {
    Json options;
    std::vector<std::string> documents;
  };
  // The default order is logged as FECHA; CO IMPORTE and DESCUENTO reorder, and O asc reverses. An
  // ID of "" matches the documents with no seller or no known salon, and an ID with no documents
  // gives an empty list.
  const std::vector<Case> cases = {
      {{{"GR", "CAJA"}, {"ID", "2"}}, {"F 3/3", "T 2/5", "T 2/4", "T 2/3", "T 2/2", "T 2/1"}},
      {{{"GR", "SERIE"}, {"ID", "3"}, {"CO", "IMPORTE"}}, {"F 3/2", "F 3/1", "F 3/3"}},
      {{{"GR", "TURNO"}, {"ID", 2}, {"O", "asc"}}, {"T 2/2", "T 2/4", "T 2/5", "F 3/3"}},
      {{{"GR", "EMPLEADO"}, {"ID", ""}}, {"T 2/2"}},
      {{{"GR", "EMPLEADO"}, {"ID", "V2"}, {"O", "ASC"}}, {"T 1/2", "F 3/1", "T 2/4", "T 2/5"}},
      // the documents' own discount, largest first
      {{{"GR", "EMPLEADO"}, {"ID", "V3"}, {"CO", "DESCUENTO"}}, {"F 3/3", "T 2/3"}},
      {{{"GR", "CAJA"}, {"ID", "1"}, {"CO", "DESCUENTO"}}, {}},
      {{{"GR", "LOCALIZADOR"}, {"ID", "M1"}}, {"T 2/4", "T 2/1"}},
      // the documents at the tables of a salon; "" the tables without a known salon
      {{{"GR", "SALON"}, {"ID", "1"}}, {"F 3/3", "T 2/4", "T 2/3", "T 2/1"}},
      {{{"GR", "SALON"}, {"ID", "2"}}, {"T 2/2"}},
      {{{"GR", "SALON"}, {"ID", ""}}, {"T 2/5"}},
      {{{"GR", "SALON"}, {"ID", "3"}}, {}},
      // closed between 20:00 and 23:59:59 on any day
      {{{"GR", "CAJA"}, {"ID", "2"}, {"HI", "01-01-2000 20:00:00"}, {"HF", "01-01-2000 23:59:59"}},
       {"F 3/3", "T 2/4", "T 2/2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    Json options = c.options;
    // CT 0 returns every document of the group.
    options["CT"] = 0;
    const Json answer = Call("GetDocumentosVenta", InMarch(options));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Documents(answer), c.documents);
  }
  // Any other CO has no order; any other GR no condition.
  EXPECT_THAT(
      Documents(Call("GetDocumentosVenta",
                     InMarch({{"GR", "CAJA"}, {"ID", "1"}, {"CO", "fecha"}, {"CT", 0}}))),
      ::testing::UnorderedElementsAre("T 1/1", "T 1/2", "F 3/1", "T 1/3", "F 3/2", "T 1/4"));
  // Lower-case "caja" matches no group kind, so no condition is added and all 12 documents of the
  // period come back, whereas GetVentasAgrupadas answers an error for the same value.
  EXPECT_EQ(
      Call("GetDocumentosVenta", InMarch({{"GR", "caja"}, {"ID", "1"}, {"CT", 0}}))["DATA"].size(),
      12u);

  // With no CT a single document comes back; its full row shows the fields and their formats, with
  // fecha as day-month-year plus time and cliente as a number.
  const Json bar = Call("GetDocumentosVenta", InMarch({{"GR", "LOCALIZADOR"}, {"ID", "BAR"}}));
  EXPECT_EQ(bar["DATA"], Json::parse(R"([{"tipo":"T","caja":2,"serie":2,"numero":5,"vendedor":"V2",
    "fecha":"03-03-2024 09:00:00","cliente":0,"nombre":"CLIENTES VARIOS","base":5,"iva":0.5,
    "rec":0,"dto":0,"total":5.5}])"));

  const auto records = TakeLog();
  // Records name the group kind and the order column; FECHA stands when no CO is given.
  EXPECT_EQ(records[0].text, "GetDocumentosVenta CAJA FECHA");
  EXPECT_EQ(records[1].text, "GetDocumentosVenta SERIE IMPORTE");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_get_documentos_venta.sql"));
}

TEST_F(GroupedSalesTest, DocumentPagesAndDates) {
  const Json page2 =
      Call("GetDocumentosVenta", InMarch({{"GR", "CAJA"}, {"ID", "2"}, {"CT", 2}, {"PG", 2}}));
  // CT 2 with PG 2 skips the first two of the six till-2 documents, and a page size below 20
  // brings no NI.
  EXPECT_THAT(Documents(page2), ElementsAre("T 2/4", "T 2/3"));
  EXPECT_FALSE(page2.contains("NI"));
  const Json counted =
      Call("GetDocumentosVenta", InMarch({{"GR", "CAJA"}, {"ID", "2"}, {"CT", 20}}));
  EXPECT_THAT(Keys(counted), ElementsAre("TIMEST", "DATA", "NI"));
  // CT 20 adds NI, counting the six documents before paging.
  EXPECT_EQ(counted["NI"], 6);
  // Without CT one document.
  EXPECT_THAT(Documents(Call("GetDocumentosVenta", InMarch({{"GR", "CAJA"}, {"ID", "2"}}))),
              ElementsAre("F 3/3"));

  // A document of shift 0 closed at midnight: the group "0" answers its date as every other.
  ChangeErp(
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, CLIENTE_, FECHA_APERTURA, FECHACIERRE, "
      "NCOMENSALES, IMPORTETOTAL) VALUES (9, 1, 1, 0, 0, '2024-03-02', '2024-03-02 00:00:00', 1, "
      "7);\n");
  // The midnight close of a shift-0 ticket is still returned under ID "0", with its full
  // timestamp.
  const Json shift0 = Call("GetDocumentosVenta", InMarch({{"GR", "TURNO"}, {"ID", "0"}}));
  ASSERT_EQ(shift0["DATA"].size(), 1u) << shift0.dump();
  EXPECT_EQ(shift0["DATA"][0]["fecha"], "02-03-2024 00:00:00");
}

TEST_F(GroupedSalesTest, RequiredKeysAndGroupsTheDatabaseRefuses) {
  struct Case {
    std::string method;
    Json request;
    std::string message;
  };
  // Checks run in a fixed order: for GetVentasAgrupadas GR comes before FI, and for
  // GetDocumentosVenta FI, then GR, then ID. SERIE and SALON IDs reach the database as integers,
  // and the database reports the non-numeric ones.
  const std::vector<Case> cases = {
      {"GetVentasAgrupadas", {{"FI", "01-03-2024"}}, "Debe indicarse un tipo de agrupación"},
      {"GetVentasAgrupadas", {{"GR", "CAJA"}}, "Debe indicarse fecha inicial"},
      {"GetDocumentosVenta", {{"GR", "CAJA"}, {"ID", "1"}}, "Debe indicarse fecha inicial"},
      {"GetDocumentosVenta", {{"FI", "01-03-2024"}, {"ID", "1"}}, "Debe enviar un grupo de datos"},
      {"GetDocumentosVenta",
       {{"FI", "01-03-2024"}, {"GR", "CAJA"}},
       "Debe enviar un identificador"},
      {"GetDocumentosVenta",
       {{"FI", "01-03-2024"}, {"GR", "SERIE"}, {"ID", "dos"}},
       "'dos' is not a valid integer value"},
      {"GetDocumentosVenta",
       {{"FI", "01-03-2024"}, {"GR", "SALON"}, {"ID", "Terraza"}},
       "'Terraza' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    const Json answer = Call(c.method, c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer.value("ERROR", ""), c.message);
  }
  auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  // GetVentasAgrupadas errors are not written through WriteLogBD while GetDocumentosVenta errors
  // are; both are logged before any session user is set.
  EXPECT_EQ(records[0].text, "GetVentasAgrupadasJSON error: Debe indicarse un tipo de agrupación");
  EXPECT_FALSE(records[0].throughWriteLogBD);
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_EQ(records[2].text, "GetDocumentosVenta error: Debe indicarse fecha inicial");
  EXPECT_TRUE(records[2].throughWriteLogBD);
  EXPECT_EQ(records[2].user, "");

  // A group kind outside the six (also in lower case) leaves the statement without its groups.
  for (const char* group : {"caja", "MESA"}) {
    SCOPED_TRACE(group);
    const Json answer = Call("GetVentasAgrupadas", InMarch({{"GR", group}, {"CT", 0}}));
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    records = TakeLog();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              "GetVentasAgrupadasJSON error: " + answer.value("ERROR", std::string()));
    EXPECT_EQ(records[0].origin, "Tienda");
  }
}

TEST_F(GroupedSalesTest, SortWordsOutsideTheirListAreRefusedBeforeAnySql) {
  // With the database file deleted, any statement would fail to connect, so getting the
  // format-check message proves the refusal came first.
  std::filesystem::remove(erp_.Path());
  for (const char* method : {"GetVentasAgrupadas", "GetDocumentosVenta"}) {
    // Only the plain sort words pass; anything added after them, such as a column, a null ordering
    // or a statement break, is refused.
    for (const char* sort : {"DESC, 1", "DESC NULLS LAST", "ASC; --"}) {
      SCOPED_TRACE(std::string(method) + " " + sort);
      const Json answer =
          Call(method, InMarch({{"GR", "CAJA"}, {"ID", "1"}, {"CT", 0}, {"O", sort}}));
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
      EXPECT_THAT(answer.value("ERROR", ""), HasSubstr("Valor no permitido en la clave \"O\""));
    }
  }
  // No dump folder means no statement was ever written to file.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(GroupedSalesTest, DocumentsOpenedDuringTheLastDayCountWithTheOpeningDate) {
  // Each case adds CT 0 and TF AP to its own keys; the closing call shows that the per-till sums
  // stay equal to kByTill with this data.
  ChangeErp(kOpeningDateWithTime);
  struct Case {
    std::string method;
    Json options;
    std::size_t rows;
  };
  // Every method with TF: the last day (3 March) counts up to its end.
  const std::vector<Case> cases = {
      {"GetVentasAgrupadas", {{"GR", "CAJA"}}, 2},
      {"GetDocumentosVenta", {{"GR", "CAJA"}, {"ID", "2"}}, 6},
      {"GetVentasClientes", {{"ID", "3"}}, 2},
      {"GetDescuentosCabeceraClientes", {{"ID", "3"}}, 2},
      {"GetDocumentosLineasDto", {{"ID", "3"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Json options = c.options;
    options["CT"] = 0;
    options["TF"] = "AP";
    const Json answer = Call(c.method, InMarch(options));
    EXPECT_EQ(answer.value("DATA", Json::array()).size(), c.rows) << answer.dump();
  }
  ExpectGroups(Call("GetVentasAgrupadas", InMarch({{"GR", "CAJA"}, {"CT", 0}, {"TF", "AP"}})),
               kByTill);
}

}  // namespace
}  // namespace ovisto::testing
