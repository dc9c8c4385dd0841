/*
 * Tests three repair-order methods: a per-stage summary of the period's orders, the list of order
 * states, and the list of the period's orders, optionally grouped by state or by job. The summary
 * and the order list answer ANO beside DATA and keep it on errors and without a login, so
 * CurrentYear reads the local clock to compare. Stages, NoOrders and Orders turn answers into maps
 * and strings that the cases compare directly. Requests start from kMarch and change keys through
 * WithChanges. ChangeErp adds fees and lines, sets an unknown state or drops a table.
 */
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/catalogue/CatalogueTestSupport.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// tm_year counts from 1900, so 124 becomes "2024". The expectation follows the clock at run time,
// not the year of the data.
std::string CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

const Json kMarch = {{"FI", "01-03-2024"}, {"FF", "31-03-2024"}};

Json Request(const Json& changes) {
  return WithChanges(kMarch, changes);
}

// "count/amount" per stage, whatever order the database answers them in.
std::map<std::string, std::string> Stages(const Json& answer) {
  // Keyed by stage name, so the comparison ignores row order. Each value prints count and amount,
  // and the stream drops trailing zeros, so 200.0 prints as "200" and a missing field as -1.
  std::map<std::string, std::string> stages;
  for (const Json& row : answer.value("DATA", Json::array())) {
    EXPECT_THAT(Keys(row), ElementsAre("tipo", "num_docs", "importe")) << row.dump();
    std::ostringstream text;
    text << row.value("num_docs", -1) << "/" << row.value("importe", -1.0);
    stages[row.value("tipo", "?")] = text.str();
  }
  return stages;
}

// Every stage answers a row even when no order matches, each with 0 documents and amount 0.
std::map<std::string, std::string> NoOrders() {
  return {{"TODAS", "0/0"},
          {"EN CURSO", "0/0"},
          {"FINALIZADAS", "0/0"},
          {"ALBARANADAS", "0/0"},
          {"FACTURADAS", "0/0"}};
}

// "number" per order, or "number/job" when grouped by job.
std::vector<std::string> Orders(const Json& answer, bool byJob = false) {
  // With byJob the job number is appended; an order without jobs shows 0 there.
  std::vector<std::string> orders;
  for (const Json& row : answer.value("DATA", Json::array())) {
    std::string text = std::to_string(row.value("numero", -1));
    if (byJob) text += "/" + std::to_string(row.value("trabajo", -1));
    orders.push_back(text);
  }
  return orders;
}

using RepairOrdersTest = MethodsFixture;

TEST_F(RepairOrdersTest, TheSummaryCountsAndSumsEveryStageOfThePeriod) {
  struct Case {
    std::string name;
    Json request;
    std::map<std::string, std::string> expected;
  };
  // March holds four orders, one in each stage, so TODAS sums them: 127.05 + 60.5 + 200 + 300 =
  // 687.55.
  const std::vector<Case> cases = {
      {"March",
       kMarch,
       {{"TODAS", "4/687.55"},
        {"EN CURSO", "1/127.05"},
        {"FINALIZADAS", "1/60.5"},
        {"ALBARANADAS", "1/200"},
        {"FACTURADAS", "1/300"}}},
      // only days count: 17:45 to 08:00 of one day covers the whole day
      {"one day",
       {{"FI", "06-03-2024 17:45:00"}, {"FF", "06-03-2024 08:00:00"}},
       {{"TODAS", "1/200"},
        {"EN CURSO", "0/0"},
        {"FINALIZADAS", "0/0"},
        {"ALBARANADAS", "1/200"},
        {"FACTURADAS", "0/0"}}},
      {"no orders", {{"FI", "01-01-2030"}, {"FF", "31-01-2030"}}, NoOrders()},
      // day 0 binds NULL: the statement runs and matches nothing
      {"first day zero", {{"FI", "30-12-1899"}, {"FF", "31-03-2024"}}, NoOrders()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = Call("GetSituacionOrdReparacion", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "DATA")) << answer.dump();
    // ANO is the current year as text, whatever period is asked for.
    EXPECT_EQ(answer["ANO"], CurrentYear());
    // the stage names come without the padding of the statement's literals
    EXPECT_EQ(Stages(answer), c.expected);
  }
  const auto records = TakeLog();
  // Each of the four calls leaves one record.
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetSituacionOrdReparacion");
  // The summary's statement is written to the dump folder as query_ordenes_1.sql.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_ordenes_1.sql"));
}

TEST_F(RepairOrdersTest, StatesAscendingByCodeWhateverTheRequestHolds) {
  // The method reads nothing from the request, so an empty object, non-JSON text and an empty
  // string all answer the same list.
  for (const char* request : {"{}", "no es json", ""}) {
    SCOPED_TRACE(request);
    const Json answer = CallText("GetEstadosOrdenesReparacion", request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(answer["DATA"], Json::parse(R"([{"estado":"EC","nombre":"En curso"},
        {"estado":"EN","nombre":"Entregada"},{"estado":"FA","nombre":"Facturada"},
        {"estado":"FI","nombre":"Finalizada"}])"));
  }
  // Only the first record is checked. Unlike the other two methods here, its text ends with a
  // space.
  EXPECT_EQ(TakeLog().front().text, "GetEstadosOrdenesReparacion ");
  ChangeErp("DELETE FROM ORDEN_REPARACION_ESTADO;\n");
  // An empty state table answers an empty DATA array.
  EXPECT_EQ(Call("GetEstadosOrdenesReparacion", Json::object())["DATA"], Json::array());
}

TEST_F(RepairOrdersTest, OrdersOfThePeriodWithTheirStateAndTotals) {
  const Json answer = Call("GetOrdenesReparacion", kMarch);
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "DATA")) << answer.dump();
  EXPECT_EQ(answer["ANO"], CurrentYear());
  EXPECT_THAT(Orders(answer), ElementsAre("1", "2", "3", "4"));
  // Order 1 has no delivery note, so serie_alb and numero_alb are 0. Without grouping, trabajo is
  // 0 and trabajo_desc is empty.
  EXPECT_EQ(answer["DATA"][0], Json::parse(R"({"tipo":"OR","serie":1,"numero":1,
      "fecha":"04-03-2024 09:00:00","estado":"EC","estado_desc":"En curso",
      "estado_color":16776960,"trabajo":0,"trabajo_desc":"","finalizada":"N","facturada":"N",
      "serie_alb":0,"numero_alb":0,"total":127.05,"coste_total":55})"));
  // Order 3 is finished and delivered, carrying delivery note 1/9.
  EXPECT_EQ(answer["DATA"][2], Json::parse(R"({"tipo":"OR","serie":1,"numero":3,
      "fecha":"06-03-2024 11:00:00","estado":"EN","estado_desc":"Entregada",
      "estado_color":16711680,"trabajo":0,"trabajo_desc":"","finalizada":"S","facturada":"N",
      "serie_alb":1,"numero_alb":9,"total":200,"coste_total":100})"));
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "GetOrdenesReparacion");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_ordenes_rep.sql"));
}

TEST_F(RepairOrdersTest, StateFlagsPeriodAndGroupingChooseTheOrders) {
  struct Case {
    std::string name;
    Json changes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"every state", {{"ES", "TODOS"}}, {"1", "2", "3", "4"}},
      {"one state", {{"ES", "FI"}}, {"2"}},
      {"states are compared exactly", {{"ES", "fi"}}, {}},
      {"a state no order has", {{"ES", "XX"}}, {}},
      {"the state is bound", {{"ES", "FI'OR'1"}}, {}},
      {"finished", {{"FN", "S"}}, {"2", "3", "4"}},
      {"finished needs the exact S", {{"FN", "s"}}, {"1", "2", "3", "4"}},
      {"invoiced", {{"FR", "S"}}, {"4"}},
      {"finished and invoiced", {{"FN", "S"}, {"FR", "S"}}, {"4"}},
      {"by state, then date", {{"GR", "ESTADO"}}, {"1", "3", "4", "2"}},
      {"any other grouping is none", {{"GR", "GASTO"}}, {"1", "2", "3", "4"}},
      {"groupings are compared exactly", {{"GR", "estado"}}, {"1", "2", "3", "4"}},
      // only days count: the order of 12:00 on the last day is in
      {"last day", {{"FF", "07-03-2024 00:00:00"}}, {"1", "2", "3", "4"}},
      {"up to the day before", {{"FF", "06-03-2024"}}, {"1", "2", "3"}},
      {"first day zero", {{"FI", "30-12-1899"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = Call("GetOrdenesReparacion", Request(c.changes));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "DATA")) << answer.dump();
    EXPECT_EQ(Orders(answer), c.expected);
    // Without job grouping, every row's job columns stay empty.
    for (const Json& row : answer["DATA"]) {
      EXPECT_EQ(row["trabajo"], 0);
      EXPECT_EQ(row["trabajo_desc"], "");
    }
  }
}

TEST_F(RepairOrdersTest, GroupedByJobEachJobIsARowWithItsTotalsAndFees) {
  // Fees of the second line of order 1's job 1 (NUM_LIN / 1000 = 1) add to the job's total;
  // a line of job 2, which order 1 does not have, adds to nothing.
  ChangeErp(
      "UPDATE LINEASALIDA SET IMPORTETASAS = 1, IMPIVA_TASAS = 0.21, IMPRECARGO_TASAS = 0.05 "
      "WHERE TIPO_ = 24 AND SERIE_ = 1 AND NUMERO_ = 1 AND NUM_LIN = 1002;\n"
      "INSERT INTO LINEASALIDA VALUES (24, 1, 1, 2001, 2, 'FILTRO', 'Filtro de aceite', 1, "
      "'2024-03-04 10:10:00', '2024-03-04', 20, 20, 20.00, 4.20, 0, 0, 0, 21, 5, 1.05, 0, 12.00, "
      "'V1', 'UD');\n");
  const Json answer = Call("GetOrdenesReparacion", Request({{"GR", "TRABAJO"}}));
  // an order without jobs comes first with its job columns null
  EXPECT_THAT(Orders(answer, true), ElementsAre("4/0", "1/1", "3/1", "2/2"));
  struct Expected {
    std::string jobName;
    double total;
    double cost;
  };
  // Order 1's cost stays 55: the fees raise only the total, and the inserted line, with its cost
  // of 12, adds to no row.
  const std::vector<Expected> expected = {{"", 0, 0},
                                          {"Cambio de aceite y filtro", 128.31, 55},
                                          {"Cambio de aceite y filtro", 200, 100},
                                          {"Revisión general", 60.5, 20}};
  ASSERT_EQ(answer["DATA"].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Json& row = answer["DATA"][i];
    SCOPED_TRACE(row.dump());
    EXPECT_EQ(row["trabajo_desc"], expected[i].jobName);
    EXPECT_NEAR(row["total"].get<double>(), expected[i].total, 0.001);
    EXPECT_NEAR(row["coste_total"].get<double>(), expected[i].cost, 0.001);
  }
  // the order's own state and delivery note stay on the job's row
  EXPECT_EQ(answer["DATA"][2]["numero_alb"], 9);
  EXPECT_EQ(answer["DATA"][2]["estado_desc"], "Entregada");
}

TEST_F(RepairOrdersTest, AnOrderWhoseStateIsUnknownIsStillAnswered) {
  ChangeErp("UPDATE ORDEN_REPARACION SET ESTADO_ = 'ZZ' WHERE SERIE_ = 1 AND NUMERO_ = 1;\n");
  // The order whose state is ZZ is order 1, which still comes first.
  const Json row = Call("GetOrdenesReparacion", kMarch)["DATA"][0];
  EXPECT_EQ(row["estado"], "ZZ");
  // An unknown state code keeps the row, with an empty description and color 0.
  EXPECT_EQ(row["estado_desc"], "");
  EXPECT_EQ(row["estado_color"], 0);
}

TEST_F(RepairOrdersTest, FailuresAndCallsWithoutLoginKeepTheYear) {
  for (const char* method : {"GetSituacionOrdReparacion", "GetOrdenesReparacion"}) {
    SCOPED_TRACE(method);
    const Json missing = Call(method, {{"FF", "31-03-2024"}});
    ASSERT_THAT(Keys(missing), ElementsAre("TIMEST", "ANO", "ERROR"));
    EXPECT_EQ(missing["ERROR"], "Debe indicarse fecha inicial");
    // Both period methods answer ANO even with a missing FI or without a login.
    EXPECT_THAT(Keys(CallWithoutLogin(method, kMarch)), ElementsAre("TIMEST", "ANO"));
  }
  // The state list answers no ANO, even without a login.
  EXPECT_THAT(Keys(CallWithoutLogin("GetEstadosOrdenesReparacion", Json::object())),
              ElementsAre("TIMEST"));
  ChangeErp("DROP TABLE ORDEN_REPARACION_ESTADO;\n");
  const Json noTable = Call("GetEstadosOrdenesReparacion", Json::object());
  ASSERT_THAT(Keys(noTable), ElementsAre("TIMEST", "ERROR"));

  const auto records = TakeLog();
  // Three records: the two missing-FI errors and the dropped table. The calls without a login add
  // none.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].user, "");
  // The missing-FI records carry an empty user and origin "-". The database failure carries the
  // session user and "Tienda".
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_EQ(records[0].text, "GetSituacionOrdReparacion error: Debe indicarse fecha inicial");
  EXPECT_EQ(records[1].text, "GetOrdenesReparacion error: Debe indicarse fecha inicial");
  EXPECT_EQ(records[2].user, "JDOE");
  EXPECT_EQ(records[2].origin, "Tienda");
  EXPECT_EQ(records[2].text,
            "GetEstadosOrdenesReparacion error: " + noTable["ERROR"].get<std::string>());
}

}  // namespace
}  // namespace ovisto::testing
