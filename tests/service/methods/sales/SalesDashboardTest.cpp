#include <chrono>
#include <filesystem>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/sales/SalesAnswers.h"
#include "tests/support/LoopbackServer.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::string CurrentYear() {
  const auto today = std::chrono::year_month_day(
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return std::to_string(static_cast<int>(today.year()));
}

// The figures of a dashboard answer, numbers to the cent; a text expected as "0" must be that text.
void ExpectFigures(const Json& answer, const Json& expected) {
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    SCOPED_TRACE(it.key());
    ASSERT_TRUE(answer.contains(it.key())) << answer.dump();
    if (it.value().is_string()) {
      EXPECT_EQ(answer[it.key()], it.value());
    } else {
      ASSERT_TRUE(answer[it.key()].is_number()) << answer[it.key()];
      EXPECT_NEAR(answer[it.key()].get<double>(), it.value().get<double>(), 0.005);
    }
  }
}

const std::vector<std::string> kGlobalKeys = {"TIMEST", "ANO", "ITV", "IFV", "NTV", "NFV", "IFC",
                                              "NFC",    "IAV", "NAV", "IAC", "NAC", "IPV", "NPV",
                                              "IPC",    "NPC", "IRV", "NRV", "IRC", "NRC"};

// Purchases, delivery notes, orders and quotes of the current year in the data set.
const Json kYearFigures = {{"IFC", 1000}, {"NFC", 1},   {"IAV", 121}, {"NAV", 1},   {"IAC", 363},
                           {"NAC", 1},    {"IPV", 100}, {"NPV", 1},   {"IPC", 200}, {"NPC", 1},
                           {"IRV", 80},   {"NRV", 1},   {"IRC", 40},  {"NRC", 1}};

class SalesDashboardTest : public MethodsFixture {
 protected:
  // A method that takes no parameter, in the logged-on session or in a new one.
  Json CallWithoutParameters(const std::string& method, bool loggedOn = true) {
    std::string target = RestTarget(method);
    if (loggedOn) target += "?sid=" + sid_;
    const auto response = client_->Get(target);
    EXPECT_EQ(response.result_int(), 200u) << target << " " << response.body();
    return Json::parse(response.body())["result"][0];
  }
};

TEST_F(SalesDashboardTest, LastDayWithClosedSales) {
  const Json answer = CallWithoutParameters("GetUltimoDiaVentas");
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "fecha", "imp_tickets", "imp_facturas",
                                        "num_tickets", "num_facturas", "num_comens"))
      << answer.dump();
  // the bare day, at midnight
  EXPECT_EQ(answer["fecha"], "03-03-2024 00:00:00");
  ExpectFigures(answer, {{"imp_tickets", 66},
                         {"imp_facturas", 44},
                         {"num_tickets", 2},
                         {"num_facturas", 1},
                         {"num_comens", 3}});
  EXPECT_TRUE(answer["num_tickets"].is_number_integer());

  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].text, "GetUltimoDiaVentas OK");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(SalesDashboardTest, LastDayIgnoresSalesClosedLaterThanNow) {
  // A ticket closed in the future does not make its day the last one.
  ChangeErp(
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, "
      "IMPORTETOTAL) VALUES (9, 1, 1, DATEADD(2 DAY TO CURRENT_DATE), "
      "DATEADD(2 DAY TO CURRENT_TIMESTAMP), 3, 10);\n");
  EXPECT_EQ(CallWithoutParameters("GetUltimoDiaVentas")["fecha"], "03-03-2024 00:00:00");

  // Every sale in the future: no row, the time alone, and the call still succeeds.
  ChangeErp(
      "UPDATE TICKET SET FECHACIERRE = DATEADD(100 YEAR TO FECHACIERRE);\n"
      "UPDATE FACTURA SET FECHACIERRE = DATEADD(100 YEAR TO FECHACIERRE);\n");
  const Json none = CallWithoutParameters("GetUltimoDiaVentas");
  EXPECT_THAT(Keys(none), ElementsAre("TIMEST")) << none.dump();
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].text, "GetUltimoDiaVentas OK");
}

TEST_F(SalesDashboardTest, SituationOfAPeriodAndOfTheCurrentYear) {
  const Json answer = Call("GetSituacionGlobal", {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}});
  ASSERT_THAT(Keys(answer), ElementsAreArray(kGlobalKeys)) << answer.dump();
  EXPECT_EQ(answer["ANO"], CurrentYear());
  ExpectFigures(answer, {{"ITV", 565.40}, {"IFV", 467.50}, {"NTV", 9}, {"NFV", 3}});
  ExpectFigures(answer, kYearFigures);

  // Each statement is written to its own file before it runs.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder /
                                        ("query_situacion_global_" + std::to_string(n) + ".sql")));
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].text, "GetSituacionGlobal");
  EXPECT_EQ(records[0].origin, "1-Tienda");
}

TEST_F(SalesDashboardTest, StatementsWithoutARowAnswerTheTextZero) {
  struct Case {
    const char* what;
    Json request;
    std::string script;
    Json expected;
  };
  const Json noSales = {{"ITV", "0"}, {"IFV", "0"}, {"NTV", "0"}, {"NFV", "0"}};
  const std::vector<Case> cases = {
      // FI and FF bound the sales alone: the year's other figures stay
      {"a period without sales", {{"FI", "01-01-2021"}, {"FF", "31-12-2021"}}, "", noSales},
      {"an earlier year", {{"FI", "01-01-2021"}, {"FF", "31-12-2021"}}, "", kYearFigures},
      // no purchase invoice this year: its two keys are texts, the aggregates stay numbers
      {"no purchase invoice",
       {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}},
       "DELETE FROM FACTURACOMPRA WHERE FECHA >= CAST(EXTRACT(YEAR FROM CURRENT_DATE) || '-01-01' "
       "AS DATE);\n",
       {{"IFC", "0"}, {"NFC", "0"}, {"IAV", 121}, {"NRC", 1}}},
      // nothing of the year at all: the aggregates of notes, orders and quotes answer 0
      {"nothing this year",
       {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}},
       "UPDATE SALIDAALMACEN SET FECHA = '2000-01-01';\n"
       "UPDATE ENTRADAALMACEN SET FECHA = '2000-01-01';\n",
       {{"IAV", 0},
        {"NAV", 0},
        {"IAC", 0},
        {"NAC", 0},
        {"IPV", 0},
        {"NPC", 0},
        {"IRV", 0},
        {"NRC", 0}}},
      // FI no date: from 1 January 2020; FF absent: up to today
      {"presets", {{"FI", "ayer"}}, "", {{"ITV", 565.40}, {"NFV", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.script.empty()) ChangeErp(c.script);
    const Json answer = Call("GetSituacionGlobal", c.request);
    ASSERT_THAT(Keys(answer), ElementsAreArray(kGlobalKeys)) << answer.dump();
    ExpectFigures(answer, c.expected);
  }
}

TEST_F(SalesDashboardTest, SituationWithoutFirstDayOrLogin) {
  const Json missing = Call("GetSituacionGlobal", {{"FF", "03-03-2024"}});
  EXPECT_THAT(Keys(missing), ElementsAre("TIMEST", "ANO", "ERROR"));
  EXPECT_EQ(missing["ERROR"], "Debe indicarse fecha inicial");
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 0);
  EXPECT_FALSE(records[0].throughWriteLogBD);
  EXPECT_EQ(records[0].text, "GetSituacionGlobal error: Debe indicarse fecha inicial");

  const Json global = CallWithoutLogin("GetSituacionGlobal", {{"FI", "01-03-2024"}});
  EXPECT_THAT(Keys(global), ElementsAre("TIMEST", "ANO"));
  EXPECT_EQ(global["ANO"], CurrentYear());
  EXPECT_THAT(Keys(CallWithoutParameters("GetUltimoDiaVentas", false)), ElementsAre("TIMEST"));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SalesDashboardTest, AFailingStatementKeepsTheFiguresBeforeIt) {
  // The ERP lacks the table of purchase invoices: statement 2 fails, statement 1's keys stay.
  ChangeErp("DROP TABLE FACTURACOMPRA;\n");
  const Json answer = Call("GetSituacionGlobal", {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}});
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "ITV", "IFV", "NTV", "NFV", "ERROR"));
  EXPECT_THAT(answer.value("ERROR", ""), ::testing::HasSubstr("FACTURACOMPRA"));
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_situacion_global_2.sql"));
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder / "query_situacion_global_3.sql"));
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "GetSituacionGlobal error: " + answer["ERROR"].get<std::string>());
}

}  // namespace
}  // namespace ovisto::testing
