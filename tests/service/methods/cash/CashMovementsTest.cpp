/*
 * Tests the grouped sums and the per-group movement lists of the till movements against four
 * movements of the data set, through the logged-on client. Each table of cases runs in order, and
 * the log is then compared record by record, so it must hold exactly one record per call in call
 * order. With overlays extra keys on a base request, and Group builds one expected summary row.
 * Detail rows are sorted by movement, since the database leaves their order open. The error cases
 * check the exact message and the session data the log record holds.
 */
#include <gmock/gmock.h>

#include "tests/service/methods/cash/CashFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// Movements of the data set (1 to 3 March 2024):
//   1 till 1, shift 1, series 1, concept 1 (cash-in)            100, 01-03 08:00
//   2 till 1, shift 1, series 1, concept 2 (cash-out)            30, 01-03 13:00
//   3 till 2, shift 2, series 2, concept 3 (cash-out)            50, 01-03 23:00
//   4 till 2, shift 1, series 2, concept 99 (not in the table)   10, 02-03 10:00
const Json kMarch = {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}};

// Keys of more replace request keys of the same name; request is taken by value, so kMarch is left
// unchanged. For example, With(kMarch, {{"GR", "SERIE"}}) holds FI, FF and GR.
Json With(Json request, const Json& more) {
  for (auto it = more.begin(); it != more.end(); ++it) request[it.key()] = it.value();
  return request;
}

// One summary row as the answer holds it: label, name, cash in and cash out.
Json Group(const Json& label, const std::string& name, double in, double out) {
  return {{"etiqueta", label}, {"nombre", name}, {"ingreso", in}, {"retirada", out}};
}

using CashMovementsTest = CashFixture;

TEST_F(CashMovementsTest, SumsPerTillSeriesShiftAndConcept) {
  struct Case {
    Json request;
    Json expected;
    std::string log;
  };
  // Each case pairs a request with the DATA it should answer and the log text the call writes.
  const std::vector<Case> cases = {
      // no GR: per till; movement 4's concept is missing, so it is neither in nor out
      {kMarch,
       {Group("1", "Caja tienda", 100, 30), Group("2", "Caja restaurante", 0, 50)},
       "GetMovimientosCaja CAJA"},
      {With(kMarch, {{"GR", "SERIE"}}),
       {Group("1", "Serie tienda", 100, 30), Group("2", "Serie restaurante", 0, 50)},
       "GetMovimientosCaja SERIE"},
      {With(kMarch, {{"GR", "TURNO"}}),
       {Group("1", "", 100, 30), Group("2", "", 0, 50)},
       "GetMovimientosCaja TURNO"},
      {With(kMarch, {{"GR", "CONCEPTO"}}),
       {Group("1", "Fondo de caja", 100, 0), Group("2", "Pago a proveedor", 0, 30),
        Group("3", "Retirada a banco", 0, 50), Group("99", "", 0, 0)},
       "GetMovimientosCaja CONCEPTO"},
      // FF absent: up to today; 2 March on holds movement 4 alone
      {{{"FI", "02-03-2024"}}, {Group("2", "Caja restaurante", 0, 0)}, "GetMovimientosCaja CAJA"},
      // an FI that is no date keeps 01-01-2020; CT, PG and O change nothing
      {{{"FI", "hoy"}, {"FF", "03-03-2024"}, {"CT", 1}, {"PG", 2}, {"O", "DESC"}},
       {Group("1", "Caja tienda", 100, 30), Group("2", "Caja restaurante", 0, 50)},
       "GetMovimientosCaja CAJA"},
      {{{"FI", "04-03-2024"}, {"FF", "31-03-2024"}}, Json::array(), "GetMovimientosCaja CAJA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetMovimientosCajaGrupo", c.request);
    // ASSERT stops the test at the first answer that is not a DATA answer.
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(answer["DATA"], c.expected);
  }
  const auto records = TakeLog();
  // One record per case, in case order; the log text names the grouping, CAJA when GR is absent.
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(records[i], (LogRecord{2, "JDOE", "1-Tienda", cases[i].log, true}));
  }
}

TEST_F(CashMovementsTest, ATillMissingFromTheTillsCountsOnlyInTheOtherGroupings) {
  // Movement 5 belongs to till 9, which has no row among the tills, so the per-till sums stay as
  // for kMarch, while series 1 takes in 100 + 20 = 120.
  ChangeErp(
      "INSERT INTO MOVIMIENTOCAJA VALUES (5, 9, 1, 'A1', 1, '2024-03-03', '2024-03-03 09:00:00', 1, "
      "'Fondo de la caja 9', NULL, 20.00, 20.00, 0, NULL);\n");
  EXPECT_EQ(Call("GetMovimientosCajaGrupo", kMarch)["DATA"],
            Json({Group("1", "Caja tienda", 100, 30), Group("2", "Caja restaurante", 0, 50)}));
  EXPECT_EQ(Call("GetMovimientosCajaGrupo", With(kMarch, {{"GR", "SERIE"}}))["DATA"][0],
            Group("1", "Serie tienda", 120, 30));
}

TEST_F(CashMovementsTest, TheMovementsOfOneGroup) {
  // Movement 1 as the detail answers it: dates as dd-mm-yyyy text, amounts as numbers.
  const Json first = Json::parse(R"({"tipo":"I","caja":1,"turno":1,"almacen":"A1","serie":1,
      "fecha_apertura":"01-03-2024","movimiento":1,"fecha_hora":"01-03-2024 08:00:00",
      "concepto":"1","descripcion":"Cambio inicial","referencia":"FC-1","importe":100,
      "contado":100,"tarjeta":0,"cliente":0,"descripcion_concepto":"Fondo de caja"})");
  // Movement 4: concept 99 has no row, so descripcion_concepto is empty.
  const Json unknownConcept = {{"tipo", "I"},      {"caja", 2},
                               {"turno", 1},       {"almacen", "A2"},
                               {"serie", 2},       {"fecha_apertura", "02-03-2024"},
                               {"movimiento", 4},  {"fecha_hora", "02-03-2024 10:00:00"},
                               {"concepto", "99"}, {"descripcion", "Propina (concepto sin alta)"},
                               {"referencia", ""}, {"importe", 10},
                               {"contado", 10},    {"tarjeta", 0},
                               {"cliente", 0},     {"descripcion_concepto", ""}};

  const Json byTill = Call("GetMovimientosCajaDetalle", With(kMarch, {{"GR", "CAJA"}, {"ID", 1}}));
  ASSERT_THAT(Keys(byTill), ElementsAre("TIMEST", "DATA")) << byTill.dump();
  // The rows are sorted because their order is not fixed; till 1 holds movements 1 and 2.
  const Json tillOne = SortedBy(byTill["DATA"], "movimiento");
  ASSERT_EQ(tillOne.size(), 2u);
  EXPECT_EQ(tillOne[0], first);
  EXPECT_EQ(tillOne[1]["tipo"], "R");
  // Movement 2 is the cash-out of 30.
  EXPECT_EQ(tillOne[1]["importe"], 30);
  EXPECT_EQ(
      Call("GetMovimientosCajaDetalle", With(kMarch, {{"GR", "CONCEPTO"}, {"ID", "99"}}))["DATA"],
      Json::array({unknownConcept}));

  struct Case {
    Json request;
    std::vector<int> movements;
  };
  // ID is accepted as text or as a number, and " 2" with a leading space still selects till 2; a
  // group with no movements answers an empty list.
  const std::vector<Case> cases = {
      {{{"FI", "01-03-2024"}, {"FF", "03-03-2024"}, {"ID", "1"}}, {1, 2}},  // GR preset CAJA
      {With(kMarch, {{"GR", "SERIE"}, {"ID", "2"}}), {3, 4}},
      {With(kMarch, {{"GR", "TURNO"}, {"ID", 2}}), {3}},
      {With(kMarch, {{"GR", "CONCEPTO"}, {"ID", "3"}}), {3}},
      {With(kMarch, {{"GR", "CAJA"}, {"ID", " 2"}}), {3, 4}},
      {{{"FI", "02-03-2024"}, {"ID", "2"}}, {4}},
      {With(kMarch, {{"GR", "CAJA"}, {"ID", "7"}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetMovimientosCajaDetalle", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    std::vector<int> movements;
    for (const Json& row : SortedBy(answer["DATA"], "movimiento")) {
      movements.push_back(row["movimiento"]);
    }
    EXPECT_EQ(movements, c.movements);
  }
  const auto records = TakeLog();
  EXPECT_EQ(records.front(),
            (LogRecord{2, "JDOE", "1-Tienda", "GetMovimientosCajaDetalle CAJA", true}));
  // The calls run as byTill, concept 99, then cases 0 and 1, so records[3] belongs to the SERIE
  // case.
  EXPECT_EQ(records[3].text, "GetMovimientosCajaDetalle SERIE");
}

TEST_F(CashMovementsTest, MissingKeysBadNumbersAndUnknownGroupingsAnswerAnError) {
  // The message lists the four groupings allowed.
  const std::string unknownGrouping =
      "Valor no permitido en la clave \"GR\" (se admite: CAJA, SERIE, TURNO, CONCEPTO)";
  struct Case {
    std::string method;
    Json request;
    std::string error;
    std::string logName;
  };
  // Missing keys answer the "Debe" messages, and bad IDs answer the integer conversion message. A
  // GR that is not exactly one of the four words wins over a bad ID, as the last case shows.
  const std::vector<Case> cases = {
      {"GetMovimientosCajaGrupo",
       {{"FF", "03-03-2024"}},
       "Debe indicarse fecha inicial",
       "GetMovimientosCaja"},
      {"GetMovimientosCajaDetalle",
       {{"GR", "CAJA"}},
       "Debe indicarse fecha inicial",
       "GetMovimientosCajaDetalle"},
      {"GetMovimientosCajaDetalle", kMarch, "Debe seleccionar un identificador",
       "GetMovimientosCajaDetalle"},
      {"GetMovimientosCajaDetalle", With(kMarch, {{"ID", "uno"}}),
       "'uno' is not a valid integer value", "GetMovimientosCajaDetalle"},
      {"GetMovimientosCajaDetalle", With(kMarch, {{"ID", ""}}), "'' is not a valid integer value",
       "GetMovimientosCajaDetalle"},
      // The groupings are the four words exactly: the sums would fail at the database, and the
      // list would answer every movement of the period although one group was asked for.
      {"GetMovimientosCajaGrupo", With(kMarch, {{"GR", "caja"}}), unknownGrouping,
       "GetMovimientosCaja"},
      {"GetMovimientosCajaGrupo", With(kMarch, {{"GR", ""}}), unknownGrouping,
       "GetMovimientosCaja"},
      {"GetMovimientosCajaDetalle", With(kMarch, {{"GR", "caja"}, {"ID", 1}}), unknownGrouping,
       "GetMovimientosCajaDetalle"},
      {"GetMovimientosCajaDetalle", With(kMarch, {{"GR", "CAJA "}, {"ID", 1}}), unknownGrouping,
       "GetMovimientosCajaDetalle"},
      {"GetMovimientosCajaDetalle", With(kMarch, {{"GR", "X"}, {"ID", "uno"}}), unknownGrouping,
       "GetMovimientosCajaDetalle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    const Json answer = Call(c.method, c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
    EXPECT_EQ(answer["ERROR"], c.error);
    // TakeLog empties the log on every pass, so each case's single record is checked on its own.
    const auto records = TakeLog();
    ASSERT_EQ(records.size(), 1u);
    // A missing key ends the call before the session's user and connection are read.
    const bool beforeSession = c.error.rfind("Debe ", 0) == 0;
    // These error records carry 0 where successful calls log 2. Before the session is read, the
    // user is empty and the connection reads "0--".
    EXPECT_EQ(records[0],
              (LogRecord{0, beforeSession ? "" : "JDOE", beforeSession ? "0--" : "1-Tienda",
                         c.logName + " error: " + c.error, true}));
  }
}

}  // namespace
}  // namespace ovisto::testing
