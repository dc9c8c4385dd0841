#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/hotel/HotelTestSupport.h"

namespace ovisto::testing {
namespace {

using hotel::Column;
using hotel::ExpectRefused;
using hotel::Keys;
using hotel::Refusal;
using hotel::WithDefaults;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

const Json kMarch = {{"FI", "10-03-2024"}, {"FF", "12-03-2024"}};

// "etiqueta|nombre|numero" of each group; the counts fall from first to last.
std::vector<std::string> Groups(const Json& answer) {
  std::vector<std::string> groups;
  std::int64_t previous = INT64_MAX;
  for (const Json& row : answer.value("DATA", Json::array())) {
    const std::int64_t count = row.value("numero", std::int64_t{-1});
    EXPECT_LE(count, previous) << answer.dump();
    previous = count;
    groups.push_back(row.value("etiqueta", "?") + "|" + row.value("nombre", "?") + "|" +
                     std::to_string(count));
  }
  return groups;
}

using GuestsTest = MethodsFixture;

TEST_F(GuestsTest, GuestsPerGroupingWithOrWithoutThoseLackingAValue) {
  struct Case {
    Json options;
    std::vector<std::string> groups;
  };
  const std::vector<Case> cases = {
      {Json::object(), {"MAD|Madrid|2", "|SIN PROVINCIA|1", "BCN|Barcelona|1"}},
      {{{"GR", "PRO"}, {"IV", "S"}}, {"MAD|Madrid|2", "|SIN PROVINCIA|1", "BCN|Barcelona|1"}},
      {{{"GR", "PRO"}, {"IV", "N"}}, {"MAD|Madrid|2", "BCN|Barcelona|1"}},
      // Option texts are compared as they are: a lower-case s is not "S".
      {{{"IV", "s"}}, {"MAD|Madrid|2", "BCN|Barcelona|1"}},
      {{{"GR", "AUT"}}, {"MAD|Comunidad de Madrid|2", "CAT|Cataluña|1", "|SIN AUTONOMIA|1"}},
      {{{"GR", "RES"}, {"IV", "N"}}, {"ESP|España|3", "FRA|Francia|1"}},
      {{{"GR", "NAC"}}, {"ESP|España|2", "FRA|Francia|1", "|SIN PAIS NAC.|1"}},
      {{{"GR", "NAC"}, {"IV", "N"}}, {"ESP|España|2", "FRA|Francia|1"}},
      // Nothing overlaps the period.
      {{{"FI", "01-01-2030"}, {"FF", "31-12-2030"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json answer = Call("GetHuespedesHospex", WithDefaults(c.options, kMarch));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_THAT(Groups(answer), UnorderedElementsAreArray(c.groups));
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, "GetHuespedesHospex ");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_huespedes.sql"));
}

TEST_F(GuestsTest, ReservationsPerOriginOrTypeAndTheCancelledOnesWithTheirAmount) {
  struct Case {
    Json options;
    std::vector<std::string> groups;
    std::vector<std::string> totals;  // "total" of each row; "?" where there is none
  };
  const std::vector<Case> cases = {
      {Json::object(), {"WEB|Web propia|1", "BOOK|Booking|1", "|Hospex|1"}, {"?", "?", "?"}},
      {{{"GR", "TIP"}}, {"PAR|Particular|2", "EMP|Empresa|1"}, {"?", "?"}},
      {{{"AN", "S"}}, {"BOOK|Booking|1"}, {"50"}},
      {{{"GR", "TIP"}, {"AN", "S"}}, {"PAR|Particular|1"}, {"50"}},
      {{{"AN", "s"}}, {"WEB|Web propia|1", "BOOK|Booking|1", "|Hospex|1"}, {"?", "?", "?"}},
      // Departure on the first day: reservation 1 drops; arrival on the last day: 3 counts.
      {{{"FI", "13-03-2024"}, {"FF", "13-03-2024"}}, {"BOOK|Booking|1"}, {"?"}},
      // Only the day of the last date counts.
      {{{"FF", "12-03-2024 23:59:59"}},
       {"WEB|Web propia|1", "BOOK|Booking|1", "|Hospex|1"},
       {"?", "?", "?"}},
      {{{"FF", "12-03-2024 00:00:00"}},
       {"WEB|Web propia|1", "BOOK|Booking|1", "|Hospex|1"},
       {"?", "?", "?"}},
      // No date: from 1 January 2020, which takes in February's stays too.
      {{{"FI", "ayer"}}, {"WEB|Web propia|3", "BOOK|Booking|3", "|Hospex|2"}, {"?", "?", "?"}},
      {{{"FI", "01-02-2024"}, {"AN", "S"}}, {"WEB|Web propia|1", "BOOK|Booking|1"}, {"30", "50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json answer = Call("GetReservasHospex", WithDefaults(c.options, kMarch));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_THAT(Groups(answer), UnorderedElementsAreArray(c.groups));
    EXPECT_THAT(Column(answer, "total"), UnorderedElementsAreArray(c.totals));
    if (!answer["DATA"].empty()) {
      std::vector<std::string> keys = {"etiqueta", "nombre", "numero"};
      if (c.totals[0] != "?") keys.push_back("total");
      EXPECT_EQ(Keys(answer["DATA"][0]), keys);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_reservas.sql"));
}

// Twenty-five cancelled reservations of April 2024 without an origin, booked on days 1 to 25;
// the holder of the first has blanks and control characters around the name and no date of
// cancellation.
std::string AprilCancellations() {
  std::string script;
  for (int day = 1; day <= 25; ++day) {
    const std::string date =
        "'2024-04-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "'";
    const std::string holder =
        day == 1 ? "' ' || ASCII_CHAR(9) || 'Eva Mora' || ASCII_CHAR(13) || ' '" : "'Cliente'";
    script += "INSERT INTO RESERVA_HOTEL VALUES (1, 2, " + std::to_string(day) + ", " + date +
              ", '2024-05-01', '2024-05-03', " + holder + ", 'S', " + (day == 1 ? "NULL" : date) +
              ", 'Sin motivo', 0, NULL, NULL, 'N', 'N');\n";
  }
  return script;
}

TEST_F(GuestsTest, CancelledReservationsOfAnOriginOrTypeNewestBookingFirst) {
  const Json answer =
      Call("GetAnulacionesHospex",
           {{"FI", "01-03-2024"}, {"FF", "31-03-2024"}, {"GR", "PRC"}, {"ID", "BOOK"}, {"CT", 20}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA", "NI")) << answer.dump();
  EXPECT_EQ(answer["DATA"], Json::parse(R"([{"reserva":"4","titular":"Peter Smith",
      "fecha_anulacion":"05-03-2024","fecha_entrada":"11-03-2024","motivo":"Enfermedad"}])"));
  EXPECT_EQ(answer["NI"], 1);
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_anulaciones.sql"));

  // February and March hold two cancellations: 4 (booked 20-02, BOOK) and 7 (01-02, WEB), both
  // of type PAR.
  struct Case {
    Json options;
    std::vector<std::string> reservations;
  };
  const std::vector<Case> cases = {
      {{{"GR", "TIP"}, {"ID", "PAR"}}, {"4", "7"}},
      {{{"GR", "TIP"}, {"ID", "PAR"}, {"O", "ASC"}}, {"7", "4"}},
      {{{"GR", "TIP"}, {"ID", "PAR"}, {"O", " asc "}}, {"7", "4"}},
      {{{"GR", "PRC"}, {"ID", "WEB"}}, {"7"}},
      // "GR" preset PRC and "ID" preset empty: the cancellations without an origin.
      {Json::object(), {}},
      {{{"GR", "TIP"}}, {}},
      // Any other "GR": no filter of origin or type, whatever "ID" says.
      {{{"GR", "prc"}, {"ID", "WEB"}}, {"4", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json rows =
        Call("GetAnulacionesHospex",
             WithDefaults(c.options, {{"FI", "01-02-2024"}, {"FF", "31-03-2024"}, {"CT", 0}}));
    EXPECT_THAT(Column(rows, "reserva"), ::testing::ElementsAreArray(c.reservations))
        << rows.dump();
    EXPECT_FALSE(rows.contains("NI"));
  }
  // The empty sort direction leaves the database's order.
  EXPECT_THAT(
      Column(Call("GetAnulacionesHospex",
                  {{"FI", "01-02-2024"}, {"GR", "TIP"}, {"ID", "PAR"}, {"CT", 0}, {"O", ""}}),
             "reserva"),
      UnorderedElementsAreArray({"4", "7"}));
}

TEST_F(GuestsTest, PagesOfCancellationsAndTheirCount) {
  ChangeErp(AprilCancellations());
  const Json april = {{"FI", "01-04-2024"}, {"FF", "31-05-2024"}, {"O", "ASC"}};
  struct Case {
    Json options;
    std::vector<std::string> reservations;  // empty: every one of the 25
    int count;                              // -1: no "NI"
  };
  const std::vector<Case> cases = {
      {{{"CT", 0}}, {}, -1},
      {{{"CT", -3}}, {}, -1},
      // CT that is no number keeps its preset 1.
      {{{"CT", "muchos"}}, {"1"}, -1},
      {{{"CT", 19}, {"PG", 2}}, {"20", "21", "22", "23", "24", "25"}, -1},
      {{{"CT", 20}, {"PG", 2}}, {"21", "22", "23", "24", "25"}, 25},
      {{{"CT", "20"}, {"PG", 3}}, {"-"}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json answer = Call("GetAnulacionesHospex", WithDefaults(c.options, april));
    const std::vector<std::string> reservations = Column(answer, "reserva");
    if (c.reservations.empty()) {
      EXPECT_EQ(reservations.size(), 25u) << answer.dump();
    } else if (c.reservations == std::vector<std::string>{"-"}) {
      EXPECT_TRUE(reservations.empty()) << answer.dump();
    } else {
      EXPECT_EQ(reservations, c.reservations);
    }
    if (c.count < 0) {
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA"));
    } else {
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA", "NI"));
      EXPECT_EQ(answer["NI"], c.count);
    }
  }
  // The holder trimmed of blanks and control characters; no cancellation date reads day 0.
  const Json first = Call("GetAnulacionesHospex", WithDefaults({{"CT", 1}}, april))["DATA"][0];
  EXPECT_EQ(first, Json::parse(R"({"reserva":"1","titular":"Eva Mora",
      "fecha_anulacion":"30-12-1899","fecha_entrada":"01-05-2024","motivo":"Sin motivo"})"));

  // A page below 1 is a negative SKIP, which the database refuses.
  const Json page0 = Call("GetAnulacionesHospex", WithDefaults({{"CT", 20}, {"PG", 0}}, april));
  EXPECT_THAT(Keys(page0), ElementsAre("TIMEST", "ERROR"));
  const auto records = TakeLog();
  EXPECT_EQ(records.back().level, 0);
  EXPECT_EQ(records.back().user, "JDOE");
  EXPECT_EQ(records.back().origin, "Tienda");
  EXPECT_EQ(records.back().text, "GetAnulacionesHospex error: " + page0.value("ERROR", ""));
}

TEST_F(GuestsTest, MissingRequiredKeysAreRefusedInTheirOrder) {
  const std::vector<Refusal> cases = {
      {"GetHuespedesHospex", {{"GR", "PRO"}}, "Debe indicarse fecha inicial"},
      {"GetReservasHospex", {{"FF", "12-03-2024"}}, "Debe indicarse fecha inicial"},
      {"GetAnulacionesHospex", Json::object(), "Debe indicarse fecha inicial"},
      {"GetAnulacionesHospex",
       {{"FI", "01-03-2024"}},
       "Debe indicarse la cantidad de datos a devolver"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    ExpectRefused(Call(c.method, c.request), c.message);
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].text, "GetHuespedesHospex error: Debe indicarse fecha inicial");
  // the keys are read before the session values: the record still has the call's presets
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(GuestsTest, UnknownGroupingsAndSortWordsAreRefusedBeforeAnySql) {
  // A grouping outside its words would leave the statement nothing to group by, and a sort
  // word is written into the statement: both are refused with the key's words, and no statement
  // runs (none is dumped).
  const std::vector<Refusal> cases = {
      {"GetHuespedesHospex",
       {{"GR", "pro"}},
       "Valor no permitido en la clave \"GR\" (se admite: PRO, AUT, RES, NAC)"},
      {"GetHuespedesHospex",
       {{"GR", "PROVINCIA"}},
       "Valor no permitido en la clave \"GR\" (se admite: PRO, AUT, RES, NAC)"},
      {"GetReservasHospex",
       {{"GR", "RES"}, {"AN", "S"}},
       "Valor no permitido en la clave \"GR\" (se admite: PRC, TIP)"},
      {"GetAnulacionesHospex",
       {{"O", "DESC, 1"}},
       "Valor no permitido en la clave \"O\": \"DESC, 1\" (se admite: ASC, DESC)"},
      {"GetAnulacionesHospex",
       {{"O", "ASC ROWS 1"}},
       "Valor no permitido en la clave \"O\": \"ASC ROWS 1\" (se admite: ASC, DESC)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    ExpectRefused(Call(c.method, WithDefaults(c.request, {{"FI", "10-03-2024"}, {"CT", 20}})),
                  c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

}  // namespace
}  // namespace ovisto::testing
