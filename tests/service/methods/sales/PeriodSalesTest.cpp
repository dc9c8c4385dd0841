/*
 * Checks the period methods GetVentasFechas, GetComprasFechas, GetAlbaranesAgrupados and
 * GetAlbaranesDetalle through the methods fixture. Requests are built with Request, which adds any
 * period keys the test did not give. Sales rows are compared with SalesRow-built expectations
 * through ExpectSales, which matches keys exactly and amounts to the cent. Several tests first add
 * tickets with ChangeErp to show how calendar units merge across years, how pages and the NI count
 * behave, and which date bounds the period. The last tests delete the database so that refusals of
 * unlisted words are shown to come before any statement runs.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/sales/SalesErpChanges.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Collects each row's etiqueta in answer order; a row without one gives "?", and an error answer
// gives an empty list.
std::vector<std::string> Labels(const Json& answer) {
  std::vector<std::string> labels;
  for (const Json& row : answer.value("DATA", Json::array()))
    labels.push_back(row.value("etiqueta", "?"));
  return labels;
}

// Builds one expected row with the seven keys GetVentasFechas answers; unit is the GR value as
// sent, which the method echoes in nombre.
Json SalesRow(const std::string& label, const std::string& unit, double tickets, double invoices,
              int numTickets, int numInvoices, int diners) {
  return {{"etiqueta", label},         {"nombre", unit},
          {"imp_tickets", tickets},    {"imp_facturas", invoices},
          {"num_tickets", numTickets}, {"num_facturas", numInvoices},
          {"num_comens", diners}};
}

// Sales rows compared with the figures worked out by hand from the data set; amounts to the cent.
void ExpectSales(const Json& data, const std::vector<Json>& expected) {
  ASSERT_EQ(data.size(), expected.size()) << data.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(data[i].dump());
    // The key lists must match, so a missing or extra key in the answer fails even when the
    // compared values agree.
    EXPECT_EQ(Keys(data[i]), Keys(expected[i]));
    for (const char* key : {"etiqueta", "nombre", "num_tickets", "num_facturas", "num_comens"}) {
      EXPECT_EQ(data[i][key], expected[i][key]) << key;
    }
    for (const char* key : {"imp_tickets", "imp_facturas"}) {
      EXPECT_NEAR(data[i][key].get<double>(), expected[i][key].get<double>(), 0.005) << key;
    }
  }
}

// Default period, 1 to 3 March 2024, used when a test passes no other.
const Json kFirstDays = {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}};

// Copies each key of more that options lacks, and keys already in options win. For example,
// Request({{"FI", "01-01-2030"}}, period) keeps the 2030 start while taking GR and O from period.
Json Request(Json options, const Json& more = kFirstDays) {
  for (auto it = more.begin(); it != more.end(); ++it) {
    if (!options.contains(it.key())) options[it.key()] = it.value();
  }
  return options;
}

// One ticket per day of April 2024, day d worth d, closed at noon.
std::string AprilTickets() {
  std::string script;
  // The loop stops at 25, so there are 25 day groups even with March's days 1 to 3 merged in.
  // Dates are zero-padded to two digits, so day 7 gives 2024-04-07.
  for (int day = 1; day <= 25; ++day) {
    const std::string date = "2024-04-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    script +=
        "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, IMPORTETOTAL) "
        "VALUES (9, " +
        std::to_string(day) + ", 1, '" + date + "', '" + date + " 12:00:00', 1, " +
        std::to_string(day) + ");\n";
  }
  return script;
}

using PeriodSalesTest = MethodsFixture;

TEST_F(PeriodSalesTest, SalesPerDayMonthYearAndHour) {
  const Json byDay = Call("GetVentasFechas", Request({{"GR", "DAY"}, {"CT", 0}}));
  ASSERT_THAT(Keys(byDay), ElementsAre("TIMEST", "DATA")) << byDay.dump();
  // DAY groups in the default order, highest label first. The three days sum to the MONTH row: 66
  // + 269.50 + 229.90 = 565.40 in tickets, 9 tickets and 14 diners.
  ExpectSales(byDay["DATA"],
              {SalesRow("3", "DAY", 66, 44, 2, 1, 3), SalesRow("2", "DAY", 269.50, 242, 3, 1, 5),
               SalesRow("1", "DAY", 229.90, 181.50, 4, 1, 6)});

  ExpectSales(Call("GetVentasFechas", Request({{"GR", "MONTH"}, {"CT", 0}}))["DATA"],
              {SalesRow("3", "MONTH", 565.40, 467.50, 9, 3, 14)});
  // CT given as the string "0" is read as the number 0.
  ExpectSales(Call("GetVentasFechas", Request({{"GR", "YEAR"}, {"CT", "0"}, {"O", "ASC"}}))["DATA"],
              {SalesRow("2024", "YEAR", 565.40, 467.50, 9, 3, 14)});
  // Hours 17 and 20 hold invoices alone: their ticket sums of nothing read 0.
  const Json byHour = Call("GetVentasFechas", Request({{"GR", "HOUR"}, {"CT", 0}, {"O", "ASC"}}));
  EXPECT_THAT(Labels(byHour),
              ElementsAre("9", "10", "11", "12", "14", "17", "18", "20", "21", "22"));
  // Index 5 is hour 17 in the ascending list above; its ticket sum over no tickets reads 0, not
  // null.
  ExpectSales(Json::array({byHour["DATA"][5]}), {SalesRow("17", "HOUR", 0, 181.50, 0, 1, 0)});
  ExpectSales(Json::array({byHour["DATA"][7]}), {SalesRow("20", "HOUR", 0, 44, 0, 1, 2)});

  // Four records, one per call with the unit appended; origin shows the session value.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].text, "GetVentasFechas DAY");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[3].text, "GetVentasFechas HOUR");
  // None of these methods dumps its statement.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(PeriodSalesTest, UnitsAndSortWordsInAnyCaseRunAndAreAnsweredAsSent) {
  // A lower-case unit and sort word both run; nombre and the log carry "month" as sent, not
  // upper-cased.
  const Json byMonth = Call("GetVentasFechas", Request({{"GR", "month"}, {"CT", 0}, {"O", "asc"}}));
  ASSERT_THAT(Keys(byMonth), ElementsAre("TIMEST", "DATA")) << byMonth.dump();
  ExpectSales(byMonth["DATA"], {SalesRow("3", "month", 565.40, 467.50, 9, 3, 14)});
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "GetVentasFechas month");
}

TEST_F(PeriodSalesTest, AUnitOfTheCalendarMergesTheSameUnitOfDifferentYearsAndMonths) {
  ChangeErp(
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, IMPORTETOTAL) "
      "VALUES (9, 1, 1, '2023-03-02', '2023-03-02 10:00:00', 2, 10);\n"
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, IMPORTETOTAL) "
      "VALUES (9, 2, 1, '2023-07-02', '2023-07-02 10:00:00', 1, 7);\n");
  // With the two 2023 tickets (10 on 2 March and 7 on 2 July), March becomes 565.40 + 10 = 575.40
  // with 10 tickets and 16 diners, while July holds the 7 alone.
  const Json twoYears = {{"FI", "01-01-2023"}, {"FF", "31-12-2024"}};
  // March of 2023 and March of 2024 make one group labelled with the bare month.
  ExpectSales(
      Call("GetVentasFechas", Request({{"GR", "MONTH"}, {"CT", 0}}, twoYears))["DATA"],
      {SalesRow("7", "MONTH", 7, 0, 1, 0, 1), SalesRow("3", "MONTH", 575.40, 467.50, 10, 3, 16)});
  ExpectSales(Call("GetVentasFechas", Request({{"GR", "YEAR"}, {"CT", 0}}, twoYears))["DATA"],
              {SalesRow("2024", "YEAR", 565.40, 467.50, 9, 3, 14),
               SalesRow("2023", "YEAR", 17, 0, 2, 0, 3)});
  // Day 2 of three months in one group.
  ExpectSales(Json::array({Call("GetVentasFechas",
                                Request({{"GR", "DAY"}, {"CT", 0}}, twoYears))["DATA"][1]}),
              {SalesRow("2", "DAY", 286.50, 242, 5, 1, 8)});
}

TEST_F(PeriodSalesTest, PagesOfGroupsAndTheirCount) {
  ChangeErp(AprilTickets());
  // days 1 to 25 of April, days 1 to 3 merged with March
  const Json period = {{"FI", "01-03-2024"}, {"FF", "30-04-2024"}, {"GR", "DAY"}, {"O", "ASC"}};
  // CT 0 gives all 25 groups and no NI. Day 1 is March's 229.90 plus April's 1, so 230.90, with 4
  // + 1 tickets and 6 + 1 diners.
  const Json all = Call("GetVentasFechas", Request({{"CT", 0}}, period));
  ASSERT_EQ(all["DATA"].size(), 25u);
  EXPECT_FALSE(all.contains("NI"));
  ExpectSales(Json::array({all["DATA"][0]}), {SalesRow("1", "DAY", 230.90, 181.50, 5, 1, 7)});

  // CT 19 limits the rows but stays below the size that adds NI.
  const Json ct19 = Call("GetVentasFechas", Request({{"CT", 19}}, period));
  EXPECT_EQ(ct19["DATA"].size(), 19u);
  EXPECT_FALSE(ct19.contains("NI"));

  // At CT 20 NI appears, counting all 25 groups although only 20 come back.
  const Json ct20 = Call("GetVentasFechas", Request({{"CT", "20"}}, period));
  EXPECT_THAT(Keys(ct20), ElementsAre("TIMEST", "DATA", "NI"));
  EXPECT_EQ(ct20["DATA"].size(), 20u);
  EXPECT_EQ(ct20["NI"], 25);

  // Page 2 at 20 per page holds groups 21 to 25 in ascending order, and NI still counts all 25.
  const Json page2 = Call("GetVentasFechas", Request({{"CT", 20}, {"PG", 2}}, period));
  EXPECT_THAT(Labels(page2), ElementsAre("21", "22", "23", "24", "25"));
  EXPECT_EQ(page2["NI"], 25);

  // CT 20 over a period without sales: no group, NI 0
  const Json empty = Call(
      "GetVentasFechas", Request({{"CT", 20}, {"FI", "01-01-2030"}, {"FF", "31-12-2030"}}, period));
  EXPECT_EQ(empty["DATA"], Json::array());
  EXPECT_EQ(empty["NI"], 0);

  // A page below 1 is a negative SKIP, which the database refuses.
  const Json page0 = Call("GetVentasFechas", Request({{"CT", 20}, {"PG", 0}}, period));
  EXPECT_THAT(Keys(page0), ElementsAre("TIMEST", "ERROR"));

  // The database error is logged at level 0 with origin "Tienda"; its text is the method name, "
  // error: " and the answered ERROR.
  const auto records = TakeLog();
  EXPECT_EQ(records.back().level, 0);
  EXPECT_EQ(records.back().origin, "Tienda");
  EXPECT_EQ(records.back().text, "GetVentasFechas error: " + page0["ERROR"].get<std::string>());
}

TEST_F(PeriodSalesTest, TheClosingOrTheOpeningDateBoundsThePeriod) {
  // Opened on the evening of the 3rd, closed after midnight.
  ChangeErp(
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA, FECHACIERRE, NCOMENSALES, IMPORTETOTAL) "
      "VALUES (9, 1, 1, '2024-03-03', '2024-03-04 00:30:00', 2, 10);\n");
  // TF FT bounds by the closing date, so the ticket closed on the 4th falls outside FF 03-03-2024
  // and only days 3 to 1 remain.
  const Json closing = Call("GetVentasFechas", Request({{"GR", "DAY"}, {"CT", 0}, {"TF", "FT"}}));
  EXPECT_THAT(Labels(closing), ElementsAre("3", "2", "1"));
  // Any other TF, also "ft", takes the opening date; the groups still follow the closing date.
  for (const char* tf : {"ft", "AP", ""}) {
    // Its opening date of 3 March puts the ticket inside the period; its row is labelled 4 from
    // the closing date and holds only its 10 and 2 diners.
    const Json opening = Call("GetVentasFechas", Request({{"GR", "DAY"}, {"CT", 0}, {"TF", tf}}));
    EXPECT_THAT(Labels(opening), ElementsAre("4", "3", "2", "1")) << tf;
    ExpectSales(Json::array({opening["DATA"][0]}), {SalesRow("4", "DAY", 10, 0, 1, 0, 2)});
  }
}

TEST_F(PeriodSalesTest, DocumentsOpenedDuringTheLastDayCountWithTheOpeningDate) {
  ChangeErp(kOpeningDateWithTime);
  // With kOpeningDateWithTime added and TF AP, the DAY rows equal those of the first test.
  const Json opening = Call("GetVentasFechas", Request({{"GR", "DAY"}, {"CT", 0}, {"TF", "AP"}}));
  ExpectSales(opening["DATA"],
              {SalesRow("3", "DAY", 66, 44, 2, 1, 3), SalesRow("2", "DAY", 269.50, 242, 3, 1, 5),
               SalesRow("1", "DAY", 229.90, 181.50, 4, 1, 6)});
}

TEST_F(PeriodSalesTest, PurchasesAndDeliveryNotes) {
  // Purchase rows carry only etiqueta, nombre and importe, here in descending month order: March,
  // then February.
  const Json purchases = Call(
      "GetComprasFechas", {{"GR", "MONTH"}, {"CT", 0}, {"FI", "01-01-2024"}, {"FF", "31-12-2024"}});
  ASSERT_THAT(Keys(purchases), ElementsAre("TIMEST", "DATA")) << purchases.dump();
  EXPECT_EQ(purchases["DATA"], Json::parse(R"([{"etiqueta":"3","nombre":"MONTH","importe":99.9},
                                               {"etiqueta":"2","nombre":"MONTH","importe":605}])"));

  const Json march = {{"FI", "01-03-2024"}, {"FF", "31-03-2024"}};
  // Delivery notes grouped by day give the amount IAV and the count NAV per group, 11 March before
  // 3 March.
  EXPECT_EQ(Call("GetAlbaranesAgrupados", Request({{"GR", "DAY"}, {"CT", 0}}, march))["DATA"],
            Json::parse(R"([{"etiqueta":"11","nombre":"DAY","IAV":55,"NAV":1},
                            {"etiqueta":"3","nombre":"DAY","IAV":121,"NAV":1}])"));
  const Json grouped20 =
      Call("GetAlbaranesAgrupados", Request({{"GR", "MONTH"}, {"CT", 20}}, march));
  // Both notes fall in March, so the single MONTH group gives NI 1.
  EXPECT_EQ(grouped20["NI"], 1);

  // CT is required but limits nothing: both notes, no "NI".
  const Json detail = Call("GetAlbaranesDetalle", Request({{"CT", 1}}, march));
  ASSERT_THAT(Keys(detail), ElementsAre("TIMEST", "DATA")) << detail.dump();
  // The default order puts the 11 March note first; cliente comes back as a string here, unlike
  // the number in GetDocumentosVenta.
  EXPECT_EQ(detail["DATA"], Json::parse(R"([
    {"tipo":"A","caja":2,"serie":2,"numero":1,"vendedor":"V2","fecha":"11-03-2024 12:00:00","cliente":"0",
     "nombre":"CLIENTES VARIOS","base":50,"iva":5,"rec":0,"dto":0,"total":55},
    {"tipo":"A","caja":1,"serie":1,"numero":2,"vendedor":"V1","fecha":"03-03-2024 10:00:00","cliente":"1",
     "nombre":"José Martín Ibáñez","base":100,"iva":21,"rec":0,"dto":0,"total":121}])"));
  // O ASC reverses the order, putting note number 2, of 3 March, first.
  EXPECT_EQ(
      Call("GetAlbaranesDetalle", Request({{"CT", 1}, {"O", "ASC"}}, march))["DATA"][0]["numero"],
      2);

  const auto records = TakeLog();
  // Five records, one per call; the detail method logs no unit, so its text ends in a blank.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].text, "GetComprasFechas MONTH");
  EXPECT_EQ(records[1].text, "GetAlbaranesAgrupados DAY");
  EXPECT_EQ(records[3].text, "GetAlbaranesDetalle ");
}

TEST_F(PeriodSalesTest, MissingRequiredKeysAreRefusedInTheirOrder) {
  struct Case {
    std::string method;
    Json request;
    std::string message;
  };
  // Each request carries the keys its method checks earlier and lacks the next one:
  // GetVentasFechas checks GR, then CT, and GetAlbaranesDetalle needs both CT and FI.
  const std::vector<Case> cases = {
      {"GetVentasFechas", Json::object(), "Debe indicarse un tipo de agrupación"},
      {"GetVentasFechas",
       {{"GR", "DAY"}, {"FI", "01-03-2024"}},
       "Debe indicarse la cantidad de datos a devolver"},
      {"GetComprasFechas", {{"GR", "DAY"}, {"CT", 0}}, "Debe indicarse fecha inicial"},
      {"GetAlbaranesAgrupados",
       {{"CT", 0}, {"FI", "01-03-2024"}},
       "Debe indicarse un tipo de agrupación"},
      {"GetAlbaranesDetalle",
       {{"FI", "01-03-2024"}},
       "Debe indicarse la cantidad de datos a devolver"},
      {"GetAlbaranesDetalle", {{"CT", 5}}, "Debe indicarse fecha inicial"},
  };
  for (const Case& c : cases) {
    const Json answer = Call(c.method, c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << c.method;
    EXPECT_EQ(answer.value("ERROR", ""), c.message) << c.method << " " << c.request.dump();
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, "GetVentasFechas error: Debe indicarse un tipo de agrupación");
  // the keys are read before the session values: the record still has the call's presets
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "-");
}

TEST_F(PeriodSalesTest, ValuesThatDoNotConvertKeepTheirPresets) {
  // FI not a date: from 1 January 2020; CT not a number: 1 (one group per page, no count).
  const Json answer = Call("GetVentasFechas",
                           {{"GR", "DAY"}, {"CT", "muchos"}, {"FI", "ayer"}, {"FF", "03-03-2024"}});
  // Only label 3 returns: one group per page in the default descending order, with the 2020 start
  // still covering March 2024.
  EXPECT_THAT(Labels(answer), ElementsAre("3"));
  EXPECT_FALSE(answer.contains("NI"));
  // FF absent: up to today, which takes in the notes of the current year
  const Json notes = Call("GetAlbaranesDetalle", {{"CT", 0}, {"FI", "01-03-2024"}});
  // Two more notes than in the March-only detail above come back.
  EXPECT_EQ(notes["DATA"].size(), 4u) << notes.dump();
}

TEST_F(PeriodSalesTest, WordsPastedIntoTheStatementOutsideTheirListAreRefusedBeforeAnySql) {
  // With the database gone, any statement would fail to connect: the refusals below never try.
  std::filesystem::remove(erp_.Path());
  struct Case {
    std::string method;
    Json options;
  };
  // Each case puts one value outside its list: a GR carrying statement text, a sort word followed
  // by a column, the units QUARTER and MILLISECOND, a longer sort word, and a sort word with a row
  // limit.
  const std::vector<Case> cases = {
      {"GetVentasFechas", {{"GR", "DAY FROM FECHACIERRE) AS AGRUPAR FROM RDB$DATABASE --"}}},
      {"GetVentasFechas", {{"GR", "DAY"}, {"O", "DESC, 1"}}},
      {"GetComprasFechas", {{"GR", "QUARTER"}}},
      {"GetVentasFechas", {{"GR", "MILLISECOND"}}},
      {"GetAlbaranesAgrupados", {{"GR", "DAY"}, {"O", "ASCENDING"}}},
      {"GetAlbaranesDetalle", {{"O", "ASC ROWS 1"}}},
  };
  for (const Case& c : cases) {
    // Request adds CT 0 and FI only where a case lacks them.
    const Json answer = Call(c.method, Request(c.options, {{"CT", 0}, {"FI", "01-03-2024"}}));
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << c.options.dump();
    EXPECT_THAT(answer.value("ERROR", ""), HasSubstr("Valor no permitido en la clave"))
        << c.options.dump();
  }
  // Every allowed word passes the check and reaches the (missing) database: in any case, with
  // blanks around it, and an empty sort direction (the database's own order).
  for (const char* unit : {"YEAR", "MONTH", "WEEK", "DAY", "WEEKDAY", "YEARDAY", "HOUR", "MINUTE",
                           "SECOND", "month", " DAY "}) {
    // Unit DAY goes with an empty O and every other unit with " asc", so both an empty and a
    // padded sort word pass. " DAY " with blanks is not equal to "DAY" and takes " asc".
    const Json answer = Call("GetVentasFechas", {{"GR", unit},
                                                 {"O", std::string(unit) == "DAY" ? "" : " asc"},
                                                 {"CT", 0},
                                                 {"FI", "01-03-2024"}});
    EXPECT_THAT(answer.value("ERROR", ""), ::testing::Not(HasSubstr("Valor no permitido"))) << unit;
    // The error names the database file, so the call got past the checks and failed only on
    // connecting.
    EXPECT_THAT(answer.value("ERROR", ""), HasSubstr("erp.fdb")) << unit;
  }
}

}  // namespace
}  // namespace ovisto::testing
