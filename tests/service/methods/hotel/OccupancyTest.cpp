/*
 * Tests the hotel occupancy methods: room types or rooms from GetIdsTipoHabitacion, room-day
 * counts from GetDatosOcupacionHospex, and reservation rows from GetDetalleOcupacionHospex. Each
 * case merges its own keys over a period with WithDefaults, so the case's values win, then
 * compares flattened rows in the answer's order. Log records and SQL dump files under
 * frame_->dumpFolder are checked after the calls that produce them. Missing required keys are
 * refused in a fixed order, date first, then page size.
 */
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
using ::testing::ElementsAreArray;

// "tipo|nombre|bloqueada/ocupada/reservada/total" of each row, in the answer's order.
std::vector<std::string> Counts(const Json& answer) {
  // Counts are dumped as JSON, so a missing count reads "null" and a wrong type shows up as such.
  std::vector<std::string> rows;
  for (const Json& row : answer.value("DATA", Json::array())) {
    rows.push_back(row.value("tipo", "?") + "|" + row.value("nombre", "?") + "|" +
                   row.value("bloqueada", Json()).dump() + "/" +
                   row.value("ocupada", Json()).dump() + "/" +
                   row.value("reservada", Json()).dump() + "/" + row.value("total", Json()).dump());
  }
  return rows;
}

using OccupancyTest = MethodsFixture;

TEST_F(OccupancyTest, RoomTypesOrRooms) {
  struct Case {
    Json options;
    std::vector<std::string> codes;
    std::vector<std::string> names;
  };
  // Only the exact "TIP" lists room types; lower-case "tip" falls back to the rooms.
  const std::vector<Case> cases = {
      {{{"GR", "TIP"}}, {"DOB", "IND", "SUI"}, {"Doble", "Individual", "Suite"}},
      // Anything else lists the rooms, the withdrawn one included.
      {Json::object(),
       {"101", "102", "103", "201", "202"},
       {"Habitación 101", "Habitación 102", "Habitación 103", "Suite Jardín", "Habitación 202"}},
      {{{"GR", "tip"}}, {"101", "102", "103", "201", "202"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json answer = Call("GetIdsTipoHabitacion", c.options);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_THAT(Column(answer, "etiqueta"), ElementsAreArray(c.codes));
    // The "tip" case leaves names empty and only its codes are compared.
    if (!c.names.empty()) {
      EXPECT_THAT(Column(answer, "nombre"), ElementsAreArray(c.names));
    }
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, "GetIdsTipoHabitacion ");
  // This method writes no dump file.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(OccupancyTest, RoomDaysBlockedOccupiedReservedAndInService) {
  const Json march = {{"FI", "10-03-2024"}, {"FF", "12-03-2024"}};
  // 27 February to 2 March 2024: five days over the month end and 29 February.
  const Json monthEnd = {{"FI", "27-02-2024"}, {"FF", "02-03-2024"}};
  struct Case {
    Json period;
    Json options;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      // A block of room 102 on the 10th and 11th; room 202 withdrawn on the 12th is in service
      // on two of the three days; the cancelled reservation 4 counts nowhere.
      {march, Json::object(), {"DOB|Doble|2/3/0/6", "IND|Individual|0/0/1/5", "SUI|Suite|0/1/0/3"}},
      {march, {{"GR", "TODOS"}, {"ID", "DOB"}}, {"TODOS|TODOS|2/4/1/14"}},
      {monthEnd,
       {{"GR", "TIP"}},
       {"DOB|Doble|0/9/0/10", "IND|Individual|3/1/0/10", "SUI|Suite|0/0/1/5"}},
      {monthEnd, {{"GR", "TIP"}, {"ID", "IND"}}, {"IND|Individual|3/1/0/10"}},
      {monthEnd, {{"GR", "TODOS"}}, {"TODOS|TODOS|3/10/1/25"}},
      // Room 103 has two blocks on the 28th: three (day, block) pairs.
      {monthEnd,
       {{"GR", "HAB"}, {"ID", "TODOS"}},
       {"101|Habitación 101|0/4/0/5", "102|Habitación 102|0/5/0/5", "103|Habitación 103|3/0/0/5",
        "201|Suite Jardín|0/0/1/5", "202|Habitación 202|0/1/0/5"}},
      {monthEnd, {{"GR", "HAB"}, {"ID", "103"}}, {"103|Habitación 103|3/0/0/5"}},
      // 29 February and 1 March.
      {{{"FI", "29-02-2024"}, {"FF", "01-03-2024"}},
       Json::object(),
       {"DOB|Doble|0/4/0/4", "IND|Individual|0/0/0/4", "SUI|Suite|0/0/1/2"}},
      // A stay of the 11th to the 12th occupies the 11th only.
      {{{"FI", "11-03-2024"}, {"FF", "12-03-2024"}},
       {{"GR", "HAB"}, {"ID", "201"}},
       {"201|Suite Jardín|0/1/0/2"}},
      {{{"FI", "12-03-2024"}, {"FF", "12-03-2024"}},
       {{"GR", "HAB"}, {"ID", "201"}},
       {"201|Suite Jardín|0/0/0/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period.dump() + c.options.dump());
    const Json answer = Call("GetDatosOcupacionHospex", WithDefaults(c.options, c.period));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    // ElementsAreArray makes the row order part of the expectation.
    EXPECT_THAT(Counts(answer), ElementsAreArray(c.rows));
  }
  const auto records = TakeLog();
  // The log text is the method name followed by a blank.
  EXPECT_EQ(records[0].text, "GetDatosOcupacionHospex ");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_ocupacion_hospex.sql"));

  // A grouping outside TIP, HAB and TODOS would leave the statement without a FROM: refused.
  const Json refused = Call("GetDatosOcupacionHospex", WithDefaults({{"GR", "tip"}}, march));
  ExpectRefused(refused, "Valor no permitido en la clave \"GR\" (se admite: TIP, HAB, TODOS)");
}

TEST_F(OccupancyTest, ReservationsOccupyingARoomOncePerRoomByBookingDate) {
  const Json march =
      Call("GetDetalleOcupacionHospex", {{"FI", "10-03-2024"}, {"FF", "12-03-2024"}, {"CT", 20}});
  // CT 20 is large enough to bring NI.
  ASSERT_THAT(Keys(march), ElementsAre("TIMEST", "DATA", "NI")) << march.dump();
  EXPECT_THAT(Column(march, "reserva"), ElementsAre("1", "2", "3"));
  EXPECT_EQ(march["NI"], 3);
  // Dates read dd-mm-yyyy, and adults and children come back as text.
  EXPECT_EQ(march["DATA"][0], Json::parse(R"({"reserva":"1","titular":"Familia García Núñez",
      "fecha_reserva":"01-02-2024","fecha_entrada":"10-03-2024","fecha_salida":"13-03-2024",
      "num_adultos":"2","num_ninos":"1","habitacion":"101","nombre_habitacion":"Habitación 101",
      "checkin":"S","checkout":"N"})"));
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_detalle_ocupacion.sql"));

  const Json monthEnd = {{"FI", "27-02-2024"}, {"FF", "02-03-2024"}, {"CT", 0}};
  struct Case {
    Json options;
    std::vector<std::string> reservations;
  };
  // The full order is 5, 8, 6, 9, 10, so CT 2 with PG 2 returns its third and fourth rows, 6 and
  // 9. CT 0 brings no NI.
  const std::vector<Case> cases = {
      // The cancelled reservation 7 never appears.
      {Json::object(), {"5", "8", "6", "9", "10"}},
      {{{"ID", "DOB"}}, {"5", "8", "9"}},
      {{{"GR", "HAB"}, {"ID", "102"}}, {"8", "9"}},
      // Without "GR" a room's code is read as a room type, which no type has.
      {{{"ID", "102"}}, {}},
      {{{"CT", 2}, {"PG", 2}}, {"6", "9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    const Json answer = Call("GetDetalleOcupacionHospex", WithDefaults(c.options, monthEnd));
    EXPECT_THAT(Column(answer, "reserva"), ElementsAreArray(c.reservations)) << answer.dump();
    EXPECT_FALSE(answer.contains("NI"));
  }
  // A pending stay without a number of children answers it empty.
  const Json pending =
      Call("GetDetalleOcupacionHospex",
           {{"FI", "29-02-2024"}, {"FF", "29-02-2024"}, {"CT", 20}, {"ID", "SUI"}});
  // A stay with no number of children answers "num_ninos" as an empty string.
  EXPECT_EQ(pending["DATA"], Json::parse(R"([{"reserva":"6","titular":"Pierre Dubois",
      "fecha_reserva":"10-02-2024","fecha_entrada":"29-02-2024","fecha_salida":"01-03-2024",
      "num_adultos":"1","num_ninos":"","habitacion":"201","nombre_habitacion":"Suite Jardín",
      "checkin":"N","checkout":"N"}])"));
  EXPECT_EQ(pending["NI"], 1);
}

TEST_F(OccupancyTest, MissingRequiredKeysAreRefusedInTheirOrder) {
  const std::vector<Refusal> cases = {
      {"GetDatosOcupacionHospex", {{"GR", "TIP"}}, "Debe indicarse fecha inicial"},
      {"GetDetalleOcupacionHospex", {{"CT", 20}}, "Debe indicarse fecha inicial"},
      {"GetDetalleOcupacionHospex", Json::object(), "Debe indicarse fecha inicial"},
      {"GetDetalleOcupacionHospex",
       {{"FI", "10-03-2024"}},
       "Debe indicarse la cantidad de datos a devolver"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    ExpectRefused(Call(c.method, c.request), c.message);
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  // Index 3 is the fourth call, the one with a date but no CT.
  EXPECT_EQ(records[3].text,
            "GetDetalleOcupacionHospex error: Debe indicarse la cantidad de datos a devolver");
}

}  // namespace
}  // namespace ovisto::testing
