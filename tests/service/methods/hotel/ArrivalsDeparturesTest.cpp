#include <filesystem>
#include <map>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/hotel/HotelTestSupport.h"

namespace ovisto::testing {
namespace {

using hotel::Keys;
using ::testing::ElementsAre;

using Sheet = std::map<std::string, std::string>;  // kind -> "guests/rooms"

// The day sheet by kind; every row holds exactly "tipo", "huespedes" and "habitaciones", and no
// kind comes twice.
Sheet SheetOf(const Json& answer) {
  Sheet sheet;
  for (const Json& row : answer.value("DATA", Json::array())) {
    EXPECT_THAT(Keys(row), ElementsAre("tipo", "huespedes", "habitaciones")) << row.dump();
    const bool added =
        sheet
            .emplace(row.value("tipo", "?"), row.value("huespedes", Json()).dump() + "/" +
                                                 row.value("habitaciones", Json()).dump())
            .second;
    EXPECT_TRUE(added) << row.dump();
  }
  return sheet;
}

Sheet Expected(const std::string& arrived, const std::string& arriving, const std::string& departed,
               const std::string& departing, const std::string& overnight, const std::string& rooms,
               const std::string& blocked, const std::string& notReady) {
  return {{"ENTRADAS_REALIZADAS", arrived},          {"ENTRADAS_PENDIENTES", arriving},
          {"SALIDAS_REALIZADAS", departed},          {"SALIDAS_PENDIENTES", departing},
          {"PERNOCTACIONES_CONFIRMADAS", overnight}, {"HABITACIONES_TOTALES", rooms},
          {"HABITACIONES_BLOQUEADAS", blocked},      {"HABITACIONES_NO_LISTAS", notReady}};
}

using ArrivalsDeparturesTest = MethodsFixture;

TEST_F(ArrivalsDeparturesTest, EightKindsOfTheDay) {
  struct Case {
    std::string day;
    Sheet sheet;
  };
  const std::vector<Case> cases = {
      // Room 103 is not ready and its guest has not arrived; 202 is withdrawn on the 12th.
      {"12-03-2024", Expected("0/0", "1/1", "1/1", "0/0", "3/1", "0/4", "0/0", "0/1")},
      // Two blocks of room 103 (not ready) on the 28th.
      {"28-02-2024", Expected("1/1", "0/0", "0/0", "0/0", "4/3", "0/5", "0/2", "0/0")},
      // The pending arrival has one adult and no number of children: one guest. The cancelled
      // arrival of room 202 does not count; its pending departure does.
      {"29-02-2024", Expected("2/1", "1/1", "1/1", "1/1", "4/2", "0/5", "0/0", "0/1")},
      {"01-01-2030", Expected("0/0", "0/0", "0/0", "0/0", "0/0", "0/4", "0/0", "0/1")},
      // No date: 1 January 2020.
      {"ayer", Expected("0/0", "0/0", "0/0", "0/0", "0/0", "0/5", "0/0", "0/1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const Json answer = Call("GetEntradasSalidasHospex", {{"FI", c.day}});
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(answer["DATA"].size(), 8u);
    EXPECT_EQ(SheetOf(answer), c.sheet);
  }
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, "GetEntradasSalidasHospex ");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_diario.sql"));
}

// Room 103 is not ready and free on 29 February; one detail of a stay at a time is added to it.
TEST_F(ArrivalsDeparturesTest, RoomsNotReadyAreThoseNobodyOccupiesOnTheDay) {
  ChangeErp(
      "INSERT INTO RESERVA_HOTEL VALUES (1, 3, 1, '2024-02-01', '2024-02-27', '2024-03-01', "
      "'Grupo Norte', 'N', NULL, NULL, 0, NULL, NULL, 'S', 'N');\n");
  struct Case {
    std::string why;
    std::string room;  // SQL text of the detail's room
    std::string arrival;
    std::string departure;
    std::string checkedOut;
    std::string notReady;
  };
  const std::vector<Case> cases = {
      // With NOT IN over the rooms of the day's stays, this one would leave no room not ready.
      {"a stay without a room", "NULL", "2024-02-28", "2024-03-01", "N", "0/1"},
      {"a guest of room 103 staying the night", "'103'", "2024-02-29", "2024-03-01", "N", "0/0"},
      {"a guest of room 103 leaving that day, not checked out yet", "'103'", "2024-02-27",
       "2024-02-29", "N", "0/0"},
      {"a guest of room 103 who left that day", "'103'", "2024-02-27", "2024-02-29", "S", "0/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ChangeErp("INSERT INTO DETALLERESERVA_HOTEL VALUES (1, 3, 1, 1, '" + c.arrival + "', '" +
              c.departure + "', 1, " + c.room + ", 'IND', 1, 0, 'S', '" + c.checkedOut +
              "', 'N', 10, 0, 0);\n");
    const Json answer = Call("GetEntradasSalidasHospex", {{"FI", "29-02-2024"}});
    EXPECT_EQ(SheetOf(answer)["HABITACIONES_NO_LISTAS"], c.notReady) << answer.dump();
    ChangeErp("DELETE FROM DETALLERESERVA_HOTEL WHERE SERIE_=3;\n");
  }
}

TEST_F(ArrivalsDeparturesTest, TheDayIsRequired) {
  hotel::ExpectRefused(Call("GetEntradasSalidasHospex", {{"FF", "29-02-2024"}}),
                       "Debe indicarse fecha inicial");
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "GetEntradasSalidasHospex error: Debe indicarse fecha inicial");
}

}  // namespace
}  // namespace ovisto::testing
