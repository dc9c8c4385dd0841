// The small pieces a dashboard and the period methods add to the frame: keys from a first row,
// a check of the call's values before the statements, and times of day whose unreadable values
// are reported and narrow nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/rtl/IntConvert.h"
#include "service/frame/CheckPart.h"
#include "service/frame/DataMethodFrame.h"
#include "service/frame/FirstRowKeys.h"
#include "service/frame/TimeOfDayKeys.h"
#include "tests/service/frame/MapSession.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

using ::testing::ElementsAre;
using testing::LogRecord;
using ::testing::StartsWith;

// Three sales whose amounts sum to 16.5 (10 + 2.5 + 4). DIA_TXT holds one readable date text, one
// text that is no date and one NULL. The CERRADA times 09:00, 21:00 and 13:00 are what the
// time-of-day cases filter on.
constexpr std::string_view kScript = R"sql(
CREATE TABLE VENTAS (ID INTEGER NOT NULL PRIMARY KEY, IMPORTE DOUBLE PRECISION,
  CERRADA TIMESTAMP, DIA_TXT VARCHAR(20));
COMMIT;
INSERT INTO VENTAS VALUES (1, 10, '2024-03-01 09:00:00', '01-03-2024');
INSERT INTO VENTAS VALUES (2, 2.5, '2024-03-01 21:00:00', 'no es fecha');
INSERT INTO VENTAS VALUES (3, 4, '2024-03-02 13:00:00', NULL);
)sql";

// Gives a parameter that reads the option as text and converts it with StrToInt when the statement
// is bound. This lets ID stay a TextKey, compared with "0", while binding as an integer. The
// lambda captures the option name by value, so it outlives the argument.
ParamSource IntegerFromText(std::string option) {
  return {{option},
          [option](const Options& o) -> ParamValue { return rtl::StrToInt(o.Text(option)); }};
}

// Figures of the rows of one ID, or of all; then the last sale above a minimum.
const DataMethod kGetCifras =
    DataMethod("GetCifrasPrueba")
        .Keys({TextKey("ID", "0"), IntegerKey("MIN", 0)})
        .Answer({Check({"ID"}, [](const Options& v) { rtl::StrToInt(v.Text("ID")); }),
                 FirstRowKeys(Select({Line("SELECT SUM(IMPORTE) AS TOTAL, COUNT(*) AS NUM, "
                                           "MAX(DIA_TXT) AS DIA FROM VENTAS "),
                                      Line("WHERE ID = :ID ")
                                          .When(Not(TextIs("ID", "0")))
                                          .Bind("ID", IntegerFromText("ID")),
                                      Line("GROUP BY ID ").When(Not(TextIs("ID", "0")))})
                                  .Dump("cifras.sql"),
                              {AsFloat("total", "TOTAL"), AsInteger("num", "NUM"),
                               AsDateText("dia", "DIA").Guarded()})
                     .OrWithoutRow("0"),
                 FirstRowKeys(Select({Line("SELECT FIRST 1 ID FROM VENTAS WHERE IMPORTE > :MIN "
                                           "ORDER BY ID DESC")
                                          .Bind("MIN", IntegerOf("MIN"))}),
                              {AsInteger("ultima", "ID")})})
        .SuccessLog("GetCifrasPrueba");

// Sales closed from HI on each day, when HI holds a time.
const DataMethod kGetDesdeHora =
    DataMethod("GetDesdeHoraPrueba")
        .Keys({DateKey("FI", "01-03-2024 00:00:00"),
               TimeOfDayKey("HI").ReportedWhenInvalid("Error convirtiendo hora inicial: ")})
        .Statement({Line("SELECT ID FROM VENTAS WHERE 1=1 "),
                    Line("AND CAST(CERRADA AS TIME) >= CAST(:HORA AS TIME) ")
                        .When(TimeOfDayGiven("HI"))
                        .Bind("HORA", DayAtTimeOf("FI", "HI")),
                    Line("ORDER BY ID")})
        .Rows({AsInteger("id", "ID")})
        .SuccessLog("GetDesdeHoraPrueba");

// Collects the answer's keys in iteration order, so tests can check their order as well as their
// set, for example that TIMEST comes first.
std::vector<std::string> Keys(const Answer& answer) {
  std::vector<std::string> keys;
  for (auto it = answer.begin(); it != answer.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The database is created once per suite from kScript. Each test gets a fresh session, dump folder
// and log.
class FirstRowKeysTest : public ::testing::Test {
 protected:
  // path_ is filled before any fixture object exists, so session_'s initializer reads the created
  // path into PARAM_DATABASE.
  static void SetUpTestSuite() {
    dbFolder_ = std::make_unique<testing::TempDbFolder>();
    path_ = testing::CreateTestDatabase(*dbFolder_, "erp.fdb", kScript);
  }
  static void TearDownTestSuite() { dbFolder_.reset(); }

  // Runs the method on the fixture's session and services, with the request as JSON text.
  Answer Call(const DataMethod& method, std::string_view request) {
    return RunDataMethod(method, session_, request, services_);
  }

  inline static std::unique_ptr<testing::TempDbFolder> dbFolder_;
  inline static std::string path_;

  testing::MapSession session_{
      {"LOGIN", "ana"}, {"BD_ID", "7"}, {"PARAM_DATABASE", path_}, {"PARAM_DESCRIPCION", "Tienda"}};
  // A new temporary folder per test, so the dump file checked in ACheckFails… can only come from
  // that test's own calls.
  testing::TempDbFolder dumpRoot_;
  testing::RecordingLog log_;
  FrameServices services_{log_, [] { return std::string("9.0.6.0"); },
                          std::filesystem::path(dumpRoot_.Path()) / "sql",
                          testing::LocalServerSettings()};
};

TEST_F(FirstRowKeysTest, KeysOfTheFirstRowOnTheAnswerItself) {
  struct Case {
    std::string request;
    std::string answer;  // without "TIMEST"
  };
  // With ID "0" the WHERE and GROUP BY lines are left out, so one row sums all three sales: 16.5
  // from 3 rows. MAX(DIA_TXT) is 'no es fecha', since 'n' sorts after '0', and the guarded date of
  // it is dropped. "ultima" is 3, the highest ID with an amount above MIN 0. ID 9 finds no row, so
  // OrWithoutRow("0") fills every key with the text "0". No sale exceeds 100, so "ultima" is
  // absent.
  const std::vector<Case> cases = {
      // every row summed: the guarded date of a text that is no date is left out
      {R"({"ID":"0"})", R"({"total":16.5,"num":3,"ultima":3})"},
      {R"({"ID":"1"})", R"({"total":10,"num":1,"dia":"01-03-2024 00:00:00","ultima":3})"},
      // no row: each key the fixed text; a part without that text adds nothing
      {R"({"ID":"9","MIN":100})", R"({"total":"0","num":"0","dia":"0"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Answer answer = Call(kGetCifras, c.request);
    // TIMEST changes from call to call, so only its position is checked before it is removed.
    ASSERT_EQ(Keys(answer).front(), "TIMEST");
    answer.erase("TIMEST");
    EXPECT_EQ(answer, Answer::parse(c.answer));
  }
}

// "uno" fails the Check's StrToInt, and the error comes right after TIMEST. The dump file missing
// after that call, and present after a valid one, shows the Select never ran for the failed call.
TEST_F(FirstRowKeysTest, ACheckFailsTheCallBeforeAnyStatement) {
  const Answer answer = Call(kGetCifras, R"({"ID":"uno"})");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "'uno' is not a valid integer value");
  EXPECT_FALSE(std::filesystem::exists(services_.dumpFolder / "cifras.sql"));
  EXPECT_TRUE(Call(kGetCifras, R"({"ID":"1"})").contains("total"));
  EXPECT_TRUE(std::filesystem::exists(services_.dumpFolder / "cifras.sql"));
}

// HI is cut to its time of day, so its date is ignored. At 12:00 the sales closed at 13:00 and
// 21:00 pass (ids 2 and 3). At 21:00 only id 2 passes, by >=. Without HI, or when HI cannot be
// read, the line is left out and every row returns.
TEST_F(FirstRowKeysTest, ATimeOfDayNarrowsOnlyWhenItConverts) {
  struct Case {
    std::string request;
    std::vector<int> ids;
    bool reported;
  };
  const std::vector<Case> cases = {
      {R"({})", {1, 2, 3}, false},
      {R"({"HI":"05-05-2020 12:00:00"})", {2, 3}, false},
      {R"({"HI":"01-03-2024 21:00:00"})", {2}, false},
      {R"({"HI":"mediodia"})", {1, 2, 3}, true},
      {R"({"HI":""})", {1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Empties the log, so records from earlier cases are not counted.
    log_.Take();
    const Answer answer = Call(kGetDesdeHora, c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    std::vector<int> ids;
    for (const auto& row : answer["DATA"]) ids.push_back(row["id"]);
    EXPECT_EQ(ids, c.ids);
    const auto records = log_.Take();
    // Every call leaves its success record; an unreadable HI adds one report before it.
    ASSERT_EQ(records.size(), c.reported ? 2u : 1u);
    if (c.reported) {
      // at level 0 through WriteLog, with the log values of the call so far
      EXPECT_EQ(records[0].level, 0);
      EXPECT_THAT(records[0].text, StartsWith("Error convirtiendo hora inicial: "));
      EXPECT_EQ(records[0].user, "");
      EXPECT_EQ(records[0].origin, "-");
      EXPECT_FALSE(records[0].throughWriteLogBD);
    }
    // The success record is written last, after any report.
    EXPECT_EQ(records.back().text, "GetDesdeHoraPrueba");
  }
}

}  // namespace
}  // namespace ovisto
