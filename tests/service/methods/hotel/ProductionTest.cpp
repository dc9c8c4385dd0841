/*
 * Checks two hotel production methods against a fixture ERP: GetDatosProduccionHospex answers one
 * line per day and charge, and GetResumenProduccionHospex answers one object of summed figures.
 * Detail answers are put in order by Sorted and then compared, row by row, with lines built by
 * Charge. The expected lists must therefore be kept in that same order. Summary answers go through
 * ExpectSummary or ExpectOtherLines, which read a missing key as -1 so that it fails instead of
 * passing as zero. Several tests first alter the ERP with ChangeErp, then check the dump folder
 * and the records taken from the log.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/hotel/HotelTestSupport.h"

namespace ovisto::testing {
namespace {

using hotel::ExpectRow;
using hotel::Keys;
using hotel::WithDefaults;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// 27 February to 1 March 2024: reservation 5 (room 101, invoiced, stay discount 10 %,
// supplement discount 20 %) with a stay price each day, breakfast on the 28th and 29th and, on
// the 29th, parking and two expenses; reservation 6 (room 201, not invoiced) one night; the
// cancelled reservation 7 one night.
const Json kMonthEnd = {{"FI", "27-02-2024"}, {"FF", "01-03-2024"}};

// The lines sorted by kind, day and code (the statement has no order of its own).
Json Sorted(const Json& data) {
  // Copies the array into a vector so std::sort can reorder it; a row missing a key sorts as if
  // that key held an empty string or reservation 0.
  std::vector<Json> rows(data.begin(), data.end());
  std::sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    const auto key = [](const Json& row) {
      // Dates are compared as dd-mm-yyyy text, so 01-03-2024 sorts before 27-02-2024; the
      // reservation breaks ties such as the two stays of 29-02-2024, 5 before 6.
      return std::make_tuple(row.value("tipo", ""), row.value("fecha", ""), row.value("codigo", ""),
                             row.value("reserva", 0));
    };
    return key(a) < key(b);
  });
  return Json(rows);
}

// One line of reservation 5 or 6 of February; base, VAT and discount percentages and quantity.
Json Charge(const std::string& kind, const std::string& day, int reservation,
            const std::string& code, const std::string& description, const std::string& invoiced,
            double base, double vat, double discount, int quantity) {
  // Reservation 5 gets the four-night stay in room 101, type DOB, for two adults; any other number
  // gets reservation 6's one night in room 201, type SUI, so the helper fits only 5 and 6.
  const bool five = reservation == 5;
  // VAT comes before the discount: base 90 at 10 % gives 99, and a 10 % discount then leaves a
  // total of 89.1.
  const double withVat = base * (1 + vat / 100);
  return {{"tipo", kind},
          {"fecha", day},
          {"reserva", reservation},
          {"fecha_entrada", five ? "27-02-2024" : "29-02-2024"},
          {"fecha_salida", five ? "02-03-2024" : "01-03-2024"},
          {"numero_detalle", 1},
          {"habitacion", five ? "101" : "201"},
          {"tipo_habitacion", five ? "DOB" : "SUI"},
          {"dias", five ? 4 : 1},
          {"facturada", invoiced},
          {"num_ninos", 0},
          {"num_adultos", five ? 2 : 1},
          {"codigo", code},
          {"concepto", description},
          {"base", base + 0.0},
          {"iva", vat + 0.0},
          {"base_iva", withVat + 0.0},
          {"dto", discount + 0.0},
          {"total", withVat * (100 - discount) / 100 + 0.0},
          {"cantidad", quantity}};
}

// Listed in Sorted's order (kind, date text, code, reservation), so 1 March comes first; the tests
// pick lines by index, index 4 being reservation 6's stay, and would pick the wrong ones if this
// order changed.
std::vector<Json> FebruaryLines() {
  return {
      Charge("E", "01-03-2024", 5, "E", "Estancia", "S", 90, 10, 10, 1),
      Charge("E", "27-02-2024", 5, "E", "Estancia", "S", 90, 10, 10, 1),
      Charge("E", "28-02-2024", 5, "E", "Estancia", "S", 90, 10, 10, 1),
      Charge("E", "29-02-2024", 5, "E", "Estancia", "S", 90, 10, 10, 1),
      Charge("E", "29-02-2024", 6, "E", "Estancia", "N", 150, 10, 0, 1),
      // An expense answers its unit price; its quantity is units times factor.
      Charge("G", "29-02-2024", 5, "AGUA", "Agua mineral 50 cl", "S", 2, 10, 0, 2),
      Charge("G", "29-02-2024", 5, "CAFE", "Café solo", "N", 1.5, 10, 50, 6),
      Charge("S", "28-02-2024", 5, "DES", "Desayuno", "S", 10, 10, 20, 2),
      Charge("S", "29-02-2024", 5, "DES", "Desayuno", "S", 10, 10, 20, 2),
      Charge("S", "29-02-2024", 5, "PAR", "Parking", "S", 5, 10, 20, 1),
  };
}

// Requires exactly the keys TIMEST and DATA and sorts DATA so the engine's row order does not
// matter; the count is asserted before the loop so that indexing stays in range.
void ExpectLines(const Json& answer, const std::vector<Json>& expected) {
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  const Json rows = Sorted(answer["DATA"]);
  ASSERT_EQ(rows.size(), expected.size()) << rows.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) ExpectRow(rows[i], expected[i]);
}

using ProductionTest = MethodsFixture;

TEST_F(ProductionTest, OneLinePerDayAndChargeOfReservationsNotCancelled) {
  const std::vector<Json> february = FebruaryLines();
  struct Case {
    Json options;
    std::vector<Json> lines;
  };
  const std::vector<Case> cases = {
      {Json::object(), february},
      {{{"GR", "TIP"}, {"ID", "TODOS"}}, february},
      {{{"GR", "TIP"}, {"ID", "SUI"}}, {february[4]}},
      {{{"GR", "HAB"}, {"ID", "101"}},
       {february[0], february[1], february[2], february[3], february[5], february[6], february[7],
        february[8], february[9]}},
      // Any other grouping filters nothing.
      {{{"GR", "hab"}, {"ID", "101"}}, february},
      {{{"FI", "01-01-2030"}, {"FF", "31-12-2030"}}, {}},
  };
  for (const Case& c : cases) {
    // The trace carries the options so a failing case can be told apart from the others.
    SCOPED_TRACE(c.options.dump());
    ExpectLines(Call("GetDatosProduccionHospex", WithDefaults(c.options, kMonthEnd)), c.lines);
  }
  // The detail method writes its statement to query_produccion.sql in the dump folder.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_produccion.sql"));

  // March: three nights of reservation 1 with breakfast each day and water on the 11th.
  const Json march = Call("GetDatosProduccionHospex", {{"FI", "10-03-2024"}, {"FF", "12-03-2024"}});
  // Reduces each row to kind, day, reservation, total and quantity, so the nine lines can be
  // checked in one expression.
  const Json rows = Sorted(march["DATA"]);
  ASSERT_EQ(rows.size(), 9u) << march.dump();
  std::vector<std::string> lines;
  for (const Json& row : rows) {
    lines.push_back(row["tipo"].get<std::string>() + " " + row["fecha"].get<std::string>() + " " +
                    row["reserva"].dump() + " " + row["total"].dump() + " x" +
                    row["cantidad"].dump());
  }
  // As in February, an expense's total is its unit price with VAT (2 plus 10 % gives 2.2), and its
  // count goes in cantidad.
  EXPECT_THAT(lines,
              ElementsAre("E 10-03-2024 1 110 x1", "E 11-03-2024 1 110 x1", "E 11-03-2024 2 198 x1",
                          "E 12-03-2024 1 110 x1", "E 12-03-2024 3 88 x1", "G 11-03-2024 1 2.2 x2",
                          "S 10-03-2024 1 11 x3", "S 11-03-2024 1 11 x3", "S 12-03-2024 1 11 x3"));
}

TEST_F(ProductionTest, IdenticalExpenseLinesOfOneDayAreAnsweredOnce) {
  // Adds a second water line of 2.00 for reservation 5 on the 29th, next to the existing one.
  ChangeErp(
      "INSERT INTO DETALLERESERVA_GASTO VALUES (4, 1, 5, 1, '2024-02-29 13:00:00', 'AGUA', 2, 1, "
      "2.00, 10, 0, 'S');\n");
  // The detail still answers the ten February lines: the duplicate does not appear as a line of
  // its own.
  ExpectLines(Call("GetDatosProduccionHospex", kMonthEnd), FebruaryLines());
  // The summary counts each of them.
  const Json summary = Call("GetResumenProduccionHospex", kMonthEnd)["DATA"][0];
  // Without the duplicate these figures are 2 and 4.4; 4 and 8.8 show that both lines are added,
  // the base summing unit prices and the total 2 units x 2.00 x 1.1 for each line.
  EXPECT_NEAR(summary.value("base_fact_gasto", -1.0), 4, 0.005);
  EXPECT_NEAR(summary.value("total_fact_gasto", -1.0), 8.8, 0.005);
}

// Order matters: ExpectSummary compares the answer's keys with this list element by element.
const std::vector<std::string> kSummaryKeys = {
    "base_fact_estancia",     "base_fact_suplemento",     "base_fact_gasto",
    "total_fact_estancia",    "total_fact_suplemento",    "total_fact_gasto",
    "dto_fact_estancia",      "dto_fact_suplemento",      "dto_fact_gasto",
    "base_no_fact_estancia",  "base_no_fact_suplemento",  "base_no_fact_gasto",
    "total_no_fact_estancia", "total_no_fact_suplemento", "total_no_fact_gasto",
    "dto_no_fact_estancia",   "dto_no_fact_suplemento",   "dto_no_fact_gasto",
    "base_fact_otro",         "total_fact_otro"};

// The summary's one object: its 20 keys in order, the given figures, every other one 0.
void ExpectSummary(const Json& answer, const std::map<std::string, double>& figures) {
  // Only one summary object is allowed; a key missing from it reads -1 and fails instead of
  // passing as 0.
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  ASSERT_EQ(answer["DATA"].size(), 1u);
  const Json& sums = answer["DATA"][0];
  EXPECT_THAT(Keys(sums), ElementsAreArray(kSummaryKeys));
  for (const std::string& key : kSummaryKeys) {
    const auto figure = figures.find(key);
    EXPECT_NEAR(sums.value(key, -1.0), figure == figures.end() ? 0.0 : figure->second, 0.0005)
        << key;
  }
}

// The figures follow one rule: total is the base with VAT before any discount, and dto is the
// discount percentage of that total; stays give 360 x 1.1 = 396 and 10 % of that, 39.6, and coffee
// gives 3 x 1.50 x 1.1 = 4.95 and half of that, 2.475, while an expense's base stays its unit
// price.
TEST_F(ProductionTest, SummaryCountsEachChargeOnceHoweverManyTheDayHolds) {
  // On the 29th reservation 5 holds one stay price, two supplements and two expenses: each is
  // counted once. Stay 4 x 90 invoiced (VAT 10 %, discount 10 %); supplements 10 + 10 + 5
  // invoiced (discount 20 %); water 2 units x 2.00 invoiced; coffee 3 units x 1.50 not invoiced,
  // discount 50 % (the units count, the factor does not); reservation 6: 150 not invoiced.
  ExpectSummary(Call("GetResumenProduccionHospex", kMonthEnd), {{"base_fact_estancia", 360},
                                                                {"total_fact_estancia", 396},
                                                                {"dto_fact_estancia", 39.6},
                                                                {"base_fact_suplemento", 25},
                                                                {"total_fact_suplemento", 27.5},
                                                                {"dto_fact_suplemento", 5.5},
                                                                {"base_fact_gasto", 2},
                                                                {"total_fact_gasto", 4.4},
                                                                {"base_no_fact_estancia", 150},
                                                                {"total_no_fact_estancia", 165},
                                                                {"base_no_fact_gasto", 1.5},
                                                                {"total_no_fact_gasto", 4.95},
                                                                {"dto_no_fact_gasto", 2.475}});
  // March: the invoiced delivery line 10/2/1/2 (30 + 3) belongs to no reservation; 10/2/1/1 does.
  ExpectSummary(Call("GetResumenProduccionHospex", {{"FI", "10-03-2024"}, {"FF", "12-03-2024"}}),
                {{"base_fact_estancia", 200},
                 {"total_fact_estancia", 220},
                 {"dto_fact_estancia", 22},
                 {"base_no_fact_estancia", 380},
                 {"total_no_fact_estancia", 418},
                 {"base_no_fact_suplemento", 30},
                 {"total_no_fact_suplemento", 33},
                 {"base_no_fact_gasto", 2},
                 {"total_no_fact_gasto", 4.4},
                 {"base_fact_otro", 30},
                 {"total_fact_otro", 33}});
  // Nothing produced: 20 zeros.
  ExpectSummary(Call("GetResumenProduccionHospex", {{"FI", "01-01-2030"}, {"FF", "31-12-2030"}}),
                {});
  // The summary calls leave both statement dumps in the dump folder.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_resument_prod.sql"));
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_resument_prod_2.sql"));
  // The three calls leave three log records; the first is the method name followed by a space and
  // nothing after it.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "GetResumenProduccionHospex ");
}

// Two lines of 28 February outside any reservation so far (40 + 4 and 7 + 0.70).
constexpr const char* kTwoLines =
    "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, HORA, BASE, IMPORTEIVA) VALUES "
    "(10, 1, 12, 3, '2024-02-28 10:00:00', 7.00, 0.70);\n"
    "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, HORA, BASE, IMPORTEIVA) VALUES "
    "(10, 11, 2, 3, '2024-02-28 11:00:00', 40.00, 4.00);\n";

// An answer without DATA, or with DATA empty, yields an empty object whose keys read -1, so an
// error answer fails with its dump shown.
void ExpectOtherLines(const Json& answer, double base, double total) {
  const Json data = answer.value("DATA", Json::array());
  const Json sums = data.empty() ? Json::object() : data[0];
  EXPECT_NEAR(sums.value("base_fact_otro", -1.0), base, 0.005) << answer.dump();
  EXPECT_NEAR(sums.value("total_fact_otro", -1.0), total, 0.005) << answer.dump();
}

TEST_F(ProductionTest, LinesOfAReservationAreToldApartByTheirKeyColumns) {
  // The two lines add 7 + 40 = 47 of base and 7.70 + 44 = 51.7 of total to the lines that belong
  // to no reservation.
  ChangeErp(kTwoLines);
  ExpectOtherLines(Call("GetResumenProduccionHospex", kMonthEnd), 47, 51.7);
  // 10/1/12/3 now belongs to a reservation; 10/11/2/3, whose key columns written one after
  // the other read the same (101123), does not.
  ChangeErp("INSERT INTO REFERENCIAS_RH VALUES (10, 1, 12, 3, 1, 5);\n");
  ExpectOtherLines(Call("GetResumenProduccionHospex", kMonthEnd), 40, 44);
}

// Neither reference row points at one of the two new lines, and one has a NULL line number, so the
// figures must stay at 47 and 51.7, as with no references at all.
TEST_F(ProductionTest, AReferenceWithAnEmptyColumnExcludesNothingElse) {
  // An ERP whose reference table lets a column be empty.
  ChangeErp(
      std::string(kTwoLines) +
      "DROP TABLE REFERENCIAS_RH;\n"
      "CREATE TABLE REFERENCIAS_RH (TIPO_REF SMALLINT, SERIE_REF INTEGER, NUMERO_REF INTEGER, "
      "NUM_LIN_REF INTEGER, SERIE_RESERVA INTEGER, RESERVAHOTEL_REF INTEGER);\n"
      "INSERT INTO REFERENCIAS_RH VALUES (10, 2, 1, 1, 1, 1);\n"
      "INSERT INTO REFERENCIAS_RH VALUES (10, 1, 99, NULL, 1, 9);\n");
  ExpectOtherLines(Call("GetResumenProduccionHospex", kMonthEnd), 47, 51.7);
}

TEST_F(ProductionTest, AFailureOfTheSecondStatementLeavesNoFigures) {
  // Without the reference table the summary cannot be built; the answer must carry only the error,
  // with no partial figures.
  ChangeErp("DROP TABLE REFERENCIAS_RH;\n");
  const Json answer = Call("GetResumenProduccionHospex", kMonthEnd);
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_THAT(answer.value("ERROR", ""), ::testing::HasSubstr("REFERENCIAS_RH"));
  // The failure is logged once, at level 0 and with origin Tienda, with the same text the answer
  // carries in ERROR.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].origin, "Tienda");
  EXPECT_EQ(records[0].text, "GetResumenProduccionHospex error: " + answer.value("ERROR", ""));
}

TEST_F(ProductionTest, TheFirstDayIsRequired) {
  // Both methods refuse a request without FI, even when FF and a grouping are given.
  for (const char* method : {"GetDatosProduccionHospex", "GetResumenProduccionHospex"}) {
    SCOPED_TRACE(method);
    hotel::ExpectRefused(Call(method, {{"FF", "01-03-2024"}, {"GR", "TIP"}}),
                         "Debe indicarse fecha inicial");
  }
  // No dump folder exists afterwards, so the refusal comes before any statement is written.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

}  // namespace
}  // namespace ovisto::testing
