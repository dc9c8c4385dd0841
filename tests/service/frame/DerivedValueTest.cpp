/*
 * Runs the GetBusqueda data method against a small test database. It shows that values derived by
 * lambdas from declared keys can be bound in later statements and written in the success log text.
 * The database is built once per suite, while each test gets its own recording log, dump folder
 * and session, and Call joins them through RunDataMethod. The tests cover a derivation failure
 * that is recovered and logged, a thrown FrameError that ends the call with an ERROR answer, and
 * the declaration checks. They also cover the runtime check that a derived value keeps its
 * declared kind.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dsrest/JsonWriter.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/IntConvert.h"
#include "service/frame/DataMethodFrame.h"
#include "service/frame/DerivedValue.h"
#include "service/frame/MethodCheck.h"
#include "tests/service/frame/MapSession.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

using ::testing::ElementsAre;
using testing::LogRecord;

// With three rows and a limit of 2, the text "a" becomes "A", which all three names contain, so
// only ids 1 and 2 come back.
constexpr std::string_view kScript = R"sql(
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40));
COMMIT;
INSERT INTO ITEMS VALUES (1, 'CAFE SOLO');
INSERT INTO ITEMS VALUES (2, 'CAFE CON LECHE');
INSERT INTO ITEMS VALUES (3, 'AGUA');
)sql";

// The search text in upper case, bound and written in the log text; a limit that falls back to
// 2 with a record when it is no number, and refuses a negative one.
const DataMethod kGetBusqueda =
    DataMethod("GetBusqueda")
        .Keys({TextKey("TX"), TextKey("MAX", "2")})
        .Answer({Derived("TEXTO", ValueKind::String, {"TX"},
                         [](const Options& values, const FailureLog&) -> OptionValue {
                           // "cafe" becomes "CAFE", which is both the bound search text and the
                           // word in the log text "GetBusqueda CAFE".
                           return rtl::ToUpperAscii(values.Text("TX"));
                         }),
                 Derived("LIMITE", ValueKind::Integer, {"MAX"},
                         [](const Options& values, const FailureLog& log) -> OptionValue {
                           // Starting at 2 means an unconvertible MAX leaves the limit at 2 once
                           // the failure is recorded through log.
                           std::int32_t limit = 2;
                           try {
                             limit = rtl::StrToInt(values.Text("MAX"));
                           } catch (const std::exception& error) {
                             log("Error convirtiendo el limite: " + std::string(error.what()));
                           }
                           // The check comes after the fallback, so only a number that converts
                           // can be refused: "-1" throws here, and the throw ends the call.
                           if (limit < 0) throw FrameError("Limite negativo");
                           return limit;
                         }),
                 Rows("DATA",
                      Select({Line("SELECT ID, NOMBRE FROM ITEMS "),
                              Line("WHERE NOMBRE CONTAINING :TEXTO AND ID <= :LIMITE ORDER BY ID")
                                  .Bind("TEXTO", TextOf("TEXTO"))
                                  .Bind("LIMITE", IntegerOf("LIMITE"))}),
                      {AsInteger("id", "ID")})})
        .SuccessLog("GetBusqueda ", Opt("TEXTO"));

class DerivedValueTest : public ::testing::Test {
 protected:
  // The tests only read the data, so one database serves the whole suite.
  static void SetUpTestSuite() {
    dbFolder_ = std::make_unique<testing::TempDbFolder>();
    path_ = testing::CreateTestDatabase(*dbFolder_, "erp.fdb", kScript);
  }
  static void TearDownTestSuite() { dbFolder_.reset(); }

  Answer Call(std::string_view request) {
    return RunDataMethod(kGetBusqueda, session_, request, services_);
  }

  // These are static so the suite setup and teardown own them; path_ reaches each session as
  // PARAM_DATABASE.
  inline static std::unique_ptr<testing::TempDbFolder> dbFolder_;
  inline static std::string path_;

  testing::TempDbFolder dumpRoot_;
  testing::RecordingLog log_;
  // Besides the log and the server settings, the services get a callback that returns a version
  // string and a folder under dumpRoot_.
  FrameServices services_{log_, [] { return std::string("9.0.6.0"); },
                          std::filesystem::path(dumpRoot_.Path()) / "sql",
                          testing::LocalServerSettings()};
  // The expected records show the user taken from LOGIN and the origin "7-Tienda" built from BD_ID
  // and PARAM_DESCRIPCION.
  testing::MapSession session_{
      {"LOGIN", "ana"}, {"BD_ID", "7"}, {"PARAM_DATABASE", path_}, {"PARAM_DESCRIPCION", "Tienda"}};
};

TEST_F(DerivedValueTest, LaterStatementsAndTheLogTextReadTheDerivedValue) {
  struct Case {
    std::string request;
    std::string data;
    std::vector<LogRecord> records;
  };
  // Success records come at level 2, and recovered failures at level 0.
  const std::vector<Case> cases = {
      {R"({"TX":"cafe"})",
       R"([{"id":1},{"id":2}])",
       {LogRecord{2, "ana", "7-Tienda", "GetBusqueda CAFE", true}}},
      {R"({"TX":"cafe","MAX":"1"})",
       R"([{"id":1}])",
       {LogRecord{2, "ana", "7-Tienda", "GetBusqueda CAFE", true}}},
      // A failure the derivation recovers from is recorded, and the call goes on.
      {R"({"TX":"a","MAX":"x"})",
       R"([{"id":1},{"id":2}])",
       {LogRecord{0, "ana", "7-Tienda",
                  "Error convirtiendo el limite: 'x' is not a valid integer value", true},
        LogRecord{2, "ana", "7-Tienda", "GetBusqueda A", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Answer answer = Call(c.request);
    ASSERT_TRUE(answer.contains("DATA")) << answer.dump();
    EXPECT_EQ(dsrest::WriteJson(answer["DATA"]), c.data);
    // Take empties the log, so each case compares only the records of its own call.
    EXPECT_EQ(log_.Take(), c.records);
  }
}

TEST_F(DerivedValueTest, AFailureTheDerivationThrowsEndsTheCall) {
  // A limit of -1 converts, so it passes the fallback and reaches the negative check.
  const Answer answer = Call(R"({"MAX":"-1"})");
  EXPECT_FALSE(answer.contains("DATA"));
  EXPECT_EQ(answer["ERROR"], "Limite negativo");
  // The failure is logged with the method name and "error: " before the thrown text.
  EXPECT_THAT(log_.Take(), ElementsAre(LogRecord{0, "ana", "7-Tienda",
                                                 "GetBusqueda error: Limite negativo", true}));
}

TEST(DerivedValueCheck, ADerivedValueIsDeclaredForTheChecksAndMustKeepItsKind) {
  EXPECT_NO_THROW(CheckDataMethod(kGetBusqueda));
  // Returns the string "X", whatever kind the derived value declares.
  const auto upper = [](const Options&, const FailureLog&) -> OptionValue { return "X"; };
  // A derived value may not take the name of a key.
  EXPECT_THROW(CheckDataMethod(DataMethod("GetMal")
                                   .Keys({TextKey("TX")})
                                   .Answer({Derived("TX", ValueKind::String, {}, upper)})),
               std::logic_error);
  // What it reads must be declared.
  EXPECT_THROW(CheckDataMethod(
                   DataMethod("GetMal").Answer({Derived("Y", ValueKind::String, {"TX"}, upper)})),
               std::logic_error);

  // A value of another kind than declared is a fault of the declaration: the call fails.
  testing::RecordingLog log;
  testing::TempDbFolder root;
  const FrameServices services{log, [] { return std::string("9.0.6.0"); },
                               std::filesystem::path(root.Path()) / "sql",
                               testing::LocalServerSettings()};
  const testing::MapSession session{{"LOGIN", "ana"}, {"BD_ID", "7"}};
  // Only these three steps run, with a session that names no database.
  const DataMethod wrongKind =
      DataMethod("GetMal")
          .Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::Statements})
          .Answer({Derived("Y", ValueKind::Integer, {}, upper)});
  const Answer answer = RunDataMethod(wrongKind, session, "{}", services);
  // upper returns a string, but Y is declared Integer.
  EXPECT_EQ(answer["ERROR"], "derived value Y is not of its declared kind");
}

}  // namespace
}  // namespace ovisto
