#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dsrest/JsonWriter.h"
#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/frame/DataMethodFrame.h"
#include "tests/service/frame/MapSession.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

using ::testing::ElementsAre;
using testing::LogRecord;

constexpr std::string_view kScript = R"sql(
CREATE TABLE ITEMS (
  ID INTEGER NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(40),
  PRECIO DOUBLE PRECISION,
  CANTIDAD INTEGER,
  FECHA TIMESTAMP,
  FECHA_TXT VARCHAR(20));
COMMIT;
INSERT INTO ITEMS VALUES (1, 'Peña ñ', 2.5, 12, '2024-03-05 17:04:09', '05-03-2024');
INSERT INTO ITEMS VALUES (2, NULL, NULL, NULL, NULL, 'no es fecha');
INSERT INTO ITEMS VALUES (3, 'suma', 0.1e0 + 0.2e0, -4, '2024-12-25 00:00:00', NULL);
CREATE TABLE LINEAS (
  ITEM_ID INTEGER NOT NULL,
  N INTEGER NOT NULL,
  TEXTO VARCHAR(20),
  IMPORTE DOUBLE PRECISION);
COMMIT;
INSERT INTO LINEAS VALUES (1, 2, 'segunda', 1.5);
INSERT INTO LINEAS VALUES (1, 1, 'primera', 2);
INSERT INTO LINEAS VALUES (2, 1, NULL, 4);
)sql";
constexpr int kPaddingRows = 22;  // rows 4..25, so there are 25 in all
constexpr int kAllRows = 25;

// A data method written on the frame the way the service's methods are.
const DataMethod kGetItems =
    DataMethod("GetItemsPrueba")
        .Keys({IntegerKey("CT", 1).Required("Debe indicarse la cantidad de datos a devolver"),
               IntegerKey("PG", 1), SortKey("O", "ASC"), ExtractPartKey("GR", "DAY"), TextKey("TX"),
               DateKey("FI", "01-01-2020 00:00:00").Required("Debe indicarse fecha inicial"),
               DateKey("FF", kNow)})
        .Statement({Line("SELECT "),
                    Line("ID, NOMBRE, PRECIO, CANTIDAD, FECHA, FECHA_TXT, EXTRACT(", Opt("GR"),
                         " FROM FECHA) AS PARTE, '", Opt("GR"), "' AS GRUPO "),
                    Line("FROM ITEMS "), Line("WHERE 1=1 "),
                    Line("AND NOMBRE CONTAINING :TEXTO ")
                        .When(TextNotEmpty("TX"))
                        .Bind("TEXTO", TextOf("TX")),
                    Line("AND (FECHA IS NULL OR CAST(FECHA AS DATE) >= :DESDE) ")
                        .When(DateSet("FI"))
                        .Bind("DESDE", DayOf("FI")),
                    Line("ORDER BY ID ", Opt("O"))})
        .Paged()
        .Counted()
        .Dump("query_items.sql")
        .Rows({AsInteger("id", "ID"), AsString("nombre", "NOMBRE"), AsFloat("precio", "PRECIO"),
               AsInteger("cantidad", "CANTIDAD"), AsDateText("fecha", "FECHA"),
               AsDateText("fecha_txt", "FECHA_TXT").Guarded(), Constant("tipo", "A"),
               AsString("grupo", "GRUPO")})
        .SuccessLog("GetItemsPrueba ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLog);

// Its count fails: a derived table needs names for its expression columns.
const DataMethod kCountFails = DataMethod("GetCuentaFallida")
                                   .Keys({IntegerKey("CT", 1), IntegerKey("PG", 1)})
                                   .Statement({Line("SELECT "), Line("ID, CANTIDAD + 1 "),
                                               Line("FROM ITEMS "), Line("ORDER BY ID")})
                                   .Paged()
                                   .Counted()
                                   .Rows({AsInteger("id", "ID")})
                                   .SuccessLog("GetCuentaFallida ")
                                   .ErrorLog(ErrorRecord::WriteLogBD);

// Reads no option key: any request text will do.
const DataMethod kNoKeys = DataMethod("GetSinClaves")
                               .Statement({Line("SELECT ID FROM ITEMS WHERE ID = 1")})
                               .Rows({AsInteger("id", "ID")})
                               .SuccessLog("GetSinClaves ");

std::vector<std::string> Keys(const Answer& answer) {
  std::vector<std::string> keys;
  for (auto it = answer.begin(); it != answer.end(); ++it) keys.push_back(it.key());
  return keys;
}

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dbFolder_ = std::make_unique<testing::TempDbFolder>();
    path_ = testing::CreateTestDatabase(*dbFolder_, "erp.fdb", kScript);
    auto database = fb::Database::Attach(path_, testing::LocalServerSettings());
    fb::Transaction transaction(database);
    fb::Statement insert(transaction, "INSERT INTO ITEMS (ID, NOMBRE) VALUES (:ID, 'relleno')");
    for (int id = 4; id < 4 + kPaddingRows; ++id) {
      insert.SetInt32("ID", id);
      insert.Execute();
    }
    transaction.Commit();
  }
  static void TearDownTestSuite() { dbFolder_.reset(); }

  void SetUp() override {
    session_ = testing::MapSession{{"LOGIN", "ana"},
                                   {"BD_ID", "7"},
                                   {"PARAM_DATABASE", path_},
                                   {"PARAM_DESCRIPCION", "Tienda"}};
  }

  Answer Call(const DataMethod& method, std::string_view request) {
    return RunDataMethod(method, session_, request, services_);
  }

  std::filesystem::path DumpPath() const { return services_.dumpFolder / "query_items.sql"; }
  std::string DumpText() const {
    std::ifstream in(DumpPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  inline static std::unique_ptr<testing::TempDbFolder> dbFolder_;
  inline static std::string path_;

  testing::TempDbFolder dumpRoot_;
  testing::RecordingLog log_;
  FrameServices services_{log_, [] { return std::string("9.0.6.0"); },
                          std::filesystem::path(dumpRoot_.Path()) / "sql",
                          testing::LocalServerSettings()};
  testing::MapSession session_;
};

TEST_F(FrameTest, WithoutLoginAnswersTheTimeAloneAndLogsNothing) {
  for (const bool emptyLogin : {false, true}) {
    if (emptyLogin)
      session_.Set("LOGIN", "");
    else
      session_.Erase("LOGIN");
    const Answer answer = Call(kGetItems, R"({"CT":20,"FI":"01-01-2020"})");
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST"));
    EXPECT_TRUE(std::regex_match(answer["TIMEST"].get<std::string>(),
                                 std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")))
        << answer["TIMEST"];
  }
  EXPECT_TRUE(log_.Records().empty());
  EXPECT_FALSE(std::filesystem::exists(DumpPath()));
}

TEST_F(FrameTest, FailuresAnswerErrorAfterWhatWasAddedAndLogAtLevelZero) {
  struct Case {
    const char* what;
    std::string request;
    std::function<void(testing::MapSession&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no database selected", R"({"CT":5,"FI":"01-01-2020"})", [](auto& s) { s.Erase("BD_ID"); },
       "'' is not a valid integer value"},
      {"missing CT", R"({"FI":"01-01-2020"})", nullptr,
       "Debe indicarse la cantidad de datos a devolver"},
      {"missing FI", R"({"CT":"abc"})", nullptr, "Debe indicarse fecha inicial"},
      {"not an object", R"(["CT",20])", nullptr, "Los datos de la petición no son un objeto JSON"},
      {"not JSON", "CT=20", nullptr, "Los datos de la petición no son un objeto JSON"},
      {"nested too deep",
       R"({"CT":5,"FI":"01-01-2020","X":)" + std::string(70000, '[') + std::string(70000, ']') +
           "}",
       nullptr, "Los datos de la petición no son un objeto JSON"},
      {"sort injection", R"({"CT":5,"FI":"01-01-2020","O":"ASC; DELETE FROM ITEMS"})", nullptr,
       R"(Valor no permitido en la clave "O": "ASC; DELETE FROM ITEMS" (se admite: ASC, DESC))"},
      {"two sort words", R"({"CT":5,"FI":"01-01-2020","O":"ASC DESC"})", nullptr,
       R"(Valor no permitido en la clave "O": "ASC DESC" (se admite: ASC, DESC))"},
      {"grouping injection",
       R"({"CT":5,"FI":"01-01-2020","GR":"DAY FROM FECHA) AS X FROM RDB$DATABASE --"})", nullptr,
       R"(Valor no permitido en la clave "GR": "DAY FROM FECHA) AS X FROM RDB$DATABASE --" (se admite: YEAR, MONTH, WEEK, DAY, WEEKDAY, YEARDAY, HOUR, MINUTE, SECOND))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    testing::RecordingLog log;
    FrameServices services{log, services_.minVersion, services_.dumpFolder, services_.connection};
    if (c.change) c.change(session_);
    const Answer answer = RunDataMethod(kGetItems, session_, c.request, services);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.message);
    // Through WriteLog with the login as user and the description alone as origin, as far as
    // they were read: option keys come before the session values, BD_ID after LOGIN.
    EXPECT_THAT(log.Records(), ElementsAre(LogRecord{0, c.change ? "ana" : "", "-",
                                                     "GetItemsPrueba error: " + c.message, false}));
    // Nothing ran: the statement was never written.
    EXPECT_FALSE(std::filesystem::exists(DumpPath()));
  }
}

TEST_F(FrameTest, ConvertsEveryValueKind) {
  const Answer answer = Call(kGetItems, R"({"CT":3,"FI":"01-01-2020","O":"ASC"})");
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  EXPECT_EQ(
      dsrest::WriteJson(answer["DATA"]),
      R"([{"id":1,"nombre":"Pe\u00f1a \u00f1","precio":2.5,"cantidad":12,"fecha":"05-03-2024 17:04:09",)"
      R"("fecha_txt":"05-03-2024 00:00:00","tipo":"A","grupo":"DAY"},)"
      // NULLs: "", 0, 0, day zero; a text that is no date leaves the guarded key out
      R"({"id":2,"nombre":"","precio":0,"cantidad":0,"fecha":"30-12-1899 00:00:00","tipo":"A","grupo":"DAY"},)"
      R"({"id":3,"nombre":"suma","precio":0.3,"cantidad":-4,"fecha":"25-12-2024 00:00:00",)"
      R"("fecha_txt":"30-12-1899 00:00:00","tipo":"A","grupo":"DAY"}])");
  EXPECT_THAT(log_.Records(),
              ElementsAre(LogRecord{2, "ana", "7-Tienda", "GetItemsPrueba DAY", true}));
}

TEST_F(FrameTest, PagesAndCountsByPageSize) {
  struct Case {
    std::string request;
    std::size_t rows;
    std::optional<int> ni;
    int firstId;
  };
  const std::string fi = R"("FI":"01-01-2020")";
  for (const auto& c : {
           Case{"{\"CT\":19," + fi + "}", 19, std::nullopt, 1},
           Case{"{\"CT\":20," + fi + "}", 20, kAllRows, 1},
           Case{"{\"CT\":\"20\",\"PG\":2," + fi + "}", 5, kAllRows, 21},
           Case{"{\"CT\":\"abc\"," + fi + "}", 1, std::nullopt, 1},  // CT keeps its preset 1
           Case{"{\"CT\":0," + fi + "}", kAllRows, std::nullopt, 1},
           Case{"{\"CT\":20,\"O\":\"DESC\"," + fi + "}", 20, kAllRows, kAllRows},
           Case{"{\"CT\":20,\"O\":\"desc\"," + fi + "}", 20, kAllRows,
                kAllRows},  // keywords ignore case
           Case{"{\"CT\":20,\"TX\":\"ninguno\"," + fi + "}", 0, 0, 0},
       }) {
    SCOPED_TRACE(c.request);
    const Answer answer = Call(kGetItems, c.request);
    ASSERT_FALSE(answer.contains("ERROR")) << answer["ERROR"];
    EXPECT_EQ(answer["DATA"].size(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(answer["DATA"][0]["id"], c.firstId);
    }
    if (c.ni) {
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA", "NI"));
      EXPECT_EQ(answer["NI"], *c.ni);
    } else {
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA"));
    }
  }
}

TEST_F(FrameTest, DumpsTheStatementWithItsPagingLineAndBoundValuesOnly) {
  // A search text with quotes, wildcards and SQL: cleaned, bound, never part of the statement.
  const Answer answer = Call(kGetItems, R"({"CT":20,"FI":"01-01-2020","TX":"x' OR '1'='1' --%"})");
  ASSERT_FALSE(answer.contains("ERROR")) << answer["ERROR"];
  EXPECT_TRUE(answer["DATA"].empty());
  EXPECT_EQ(answer["NI"], 0);
  EXPECT_EQ(
      DumpText(),
      "SELECT \r\n"
      "FIRST 20 SKIP 0\r\n"
      "ID, NOMBRE, PRECIO, CANTIDAD, FECHA, FECHA_TXT, EXTRACT(DAY FROM FECHA) AS PARTE, 'DAY' AS GRUPO \r\n"
      "FROM ITEMS \r\n"
      "WHERE 1=1 \r\n"
      "AND NOMBRE CONTAINING :TEXTO \r\n"
      "AND (FECHA IS NULL OR CAST(FECHA AS DATE) >= :DESDE) \r\n"
      "ORDER BY ID ASC\r\n");
  EXPECT_EQ(Call(kGetItems, R"({"CT":20,"FI":"01-01-2020","TX":"suma"})")["DATA"][0]["id"], 3);
  // The table is untouched.
  EXPECT_EQ(Call(kGetItems, R"({"CT":20,"FI":"01-01-2020"})")["NI"], kAllRows);
}

TEST_F(FrameTest, KeywordsArePastedTrimmedAndAnEmptySortLeavesTheDatabaseOrder) {
  struct Case {
    std::string sort, grouping, orderLine, groupLine;
  };
  for (const auto& c : {
           Case{" desc ", " month", "ORDER BY ID desc",
                "EXTRACT(month FROM FECHA) AS PARTE, 'month'"},
           Case{"", "DAY", "ORDER BY ID ", "EXTRACT(DAY FROM FECHA) AS PARTE, 'DAY'"},
           Case{"  ", "  YEAR  ", "ORDER BY ID ", "EXTRACT(YEAR FROM FECHA) AS PARTE, 'YEAR'"},
       }) {
    SCOPED_TRACE("O=[" + c.sort + "] GR=[" + c.grouping + "]");
    const Answer request = {{"CT", 0}, {"FI", "01-01-2020"}, {"O", c.sort}, {"GR", c.grouping}};
    const Answer answer = Call(kGetItems, request.dump());
    ASSERT_FALSE(answer.contains("ERROR")) << answer["ERROR"];
    EXPECT_EQ(answer["DATA"].size(), static_cast<std::size_t>(kAllRows));
    EXPECT_EQ(answer["DATA"][0]["id"], c.sort.find("desc") != std::string::npos ? kAllRows : 1);
    EXPECT_THAT(DumpText(), ::testing::HasSubstr("\r\n" + c.orderLine + "\r\n"));
    EXPECT_THAT(DumpText(), ::testing::HasSubstr(c.groupLine));
  }
}

TEST_F(FrameTest, AFailedDumpIsLoggedAndTheCallGoesOn) {
  services_.dumpFolder = "/dev/null/sql";
  const Answer answer = Call(kGetItems, R"({"CT":2,"FI":"01-01-2020"})");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA"));
  const auto records = log_.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 1);
  EXPECT_THAT(records[0].text, ::testing::HasSubstr("/dev/null/sql/query_items.sql"));
  EXPECT_EQ(records[1].level, 2);
}

TEST_F(FrameTest, ACountFailureAnswersTimeDataAndErrorInThatOrder) {
  const Answer answer = Call(kCountFails, R"({"CT":20})");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA", "ERROR"));
  EXPECT_EQ(answer["DATA"].size(), 20u);
  const auto records = log_.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (LogRecord{2, "ana", "7-Tienda", "GetCuentaFallida ", true}));
  EXPECT_EQ(records[1].level, 0);
  EXPECT_EQ(records[1].origin, "7-Tienda");
  EXPECT_EQ(records[1].text, "GetCuentaFallida error: " + answer["ERROR"].get<std::string>());
  EXPECT_TRUE(records[1].throughWriteLogBD);
}

TEST_F(FrameTest, MethodsMayAddKeysOfTheirOwnAndCountBeforeTheSuccessRecord) {
  DataMethod method = kCountFails;
  method
      .Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::SessionValues,
              FrameStep::Connection, FrameStep::Statements, FrameStep::CountQuery,
              FrameStep::SuccessRecord})
      .LeadingKeys({Computed("ANO", {}, [](const Options&) { return Answer("2024"); })})
      .Answer({Value("TOTAL", Select({Line("SELECT COUNT(*) AS N FROM ITEMS")}),
                     AsInteger("total", "N"))});
  // The count fails: with the count first there is no success record.
  Answer answer = Call(method, R"({"CT":20})");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "DATA", "TOTAL", "ERROR"));
  EXPECT_EQ(answer["TOTAL"], kAllRows);
  ASSERT_EQ(log_.Records().size(), 1u);
  EXPECT_EQ(log_.Records()[0].level, 0);

  method.Statement({Line("SELECT "), Line("ID "), Line("FROM ITEMS "), Line("ORDER BY ID")});
  answer = Call(method, R"({"CT":20})");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ANO", "DATA", "TOTAL", "NI"));
  EXPECT_EQ(answer["NI"], kAllRows);

  session_.Erase("LOGIN");
  EXPECT_THAT(Keys(Call(method, "{}")), ElementsAre("TIMEST", "ANO"));
}

TEST_F(FrameTest, ABodyRunsSeveralStatementsOnTheCallsConnection) {
  const DataMethod method =
      DataMethod("GetVarios")
          .Keys({TextKey("ID", "0").Required("Debe especificar un id")})
          .Body([](DataCall& call) {
            const std::vector<AnswerField> fields = {AsString("nombre", "NOMBRE"),
                                                     AsFloat("precio", "PRECIO")};
            auto first = call.Open(BuildStatementText(
                {Line("SELECT NOMBRE, PRECIO FROM ITEMS WHERE ID = :ID").Bind("ID", TextOf("ID"))},
                call.Options()));
            call.Answer()["DATA"] = call.ReadRows(first, fields);
            auto second = call.Open(BuildStatementText(
                {Line("SELECT NOMBRE, PRECIO FROM ITEMS WHERE ID = 3")}, call.Options()));
            call.Answer()["OTRO"] = call.ReadRows(second, fields);
          })
          .SuccessLog("GetVarios ", Opt("ID"));
  const Answer answer = Call(method, R"({"ID":1})");
  EXPECT_EQ(dsrest::WriteJson(answer["DATA"]), R"([{"nombre":"Pe\u00f1a \u00f1","precio":2.5}])");
  EXPECT_EQ(dsrest::WriteJson(answer["OTRO"]), R"([{"nombre":"suma","precio":0.3}])");
  EXPECT_THAT(log_.Records(), ElementsAre(LogRecord{2, "ana", "7-Tienda", "GetVarios 1", true}));
}

TEST_F(FrameTest, DatabaseFailuresAnswerTheDatabasesOwnMessage) {
  const std::string missing = dbFolder_->File("no-such.fdb");
  struct Case {
    const char* what;
    std::function<void(testing::MapSession&)> change;
    const DataMethod* method;
    std::string message;
  };
  const DataMethod unknownTable = DataMethod("GetTablaDesconocida")
                                      .Statement({Line("SELECT X FROM NO_SUCH")})
                                      .ErrorLog(ErrorRecord::WriteLog);
  const std::vector<Case> cases = {
      {"attach", [&](auto& s) { s.Set("PARAM_DATABASE", "127.0.0.1:" + missing); }, &kGetItems,
       "I/O error during \"open\" operation for file \"" + missing +
           "\"; Error while trying to open file; No such file or directory"},
      {"prepare", nullptr, &unknownTable,
       "Dynamic SQL Error; SQL error code = -204; Table unknown; NO_SUCH; At line 1, column 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    log_.Take();
    if (c.change) c.change(session_);
    const Answer answer = Call(*c.method, R"({"CT":5,"FI":"01-01-2020"})");
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.message);
    // The record carries the same text: our context (the statement, the connection string)
    // reaches neither.
    EXPECT_THAT(
        log_.Records(),
        ElementsAre(LogRecord{0, "ana", "Tienda", c.method->name + " error: " + c.message, false}));
  }
}

TEST_F(FrameTest, AMethodWithoutKeysTakesAnyRequestText) {
  for (const char* request : {"", "no es JSON", "[1,2]", R"({"CT":5})"}) {
    const Answer answer = Call(kNoKeys, request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << request;
  }
}

TEST_F(FrameTest, ConcurrentCallsEachUseTheirOwnConnection) {
  constexpr int kCalls = 16;
  std::vector<Answer> answers(kCalls);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kCalls; ++i) {
      threads.emplace_back([&, i] {
        const std::string request =
            R"({"CT":20,"PG":)" + std::to_string(1 + i % 2) + R"(,"FI":"01-01-2020"})";
        answers[i] = Call(kGetItems, request);
      });
    }
  }
  for (int i = 0; i < kCalls; ++i) {
    SCOPED_TRACE(i);
    ASSERT_THAT(Keys(answers[i]), ElementsAre("TIMEST", "DATA", "NI")) << answers[i].dump();
    EXPECT_EQ(answers[i]["DATA"].size(), i % 2 == 0 ? 20u : 5u);
    EXPECT_EQ(answers[i]["NI"], kAllRows);
  }
  EXPECT_EQ(log_.Records().size(), static_cast<std::size_t>(kCalls));
}

// A header and its lines: the header's name is carried into the line statement as a bound value.
const DataMethod kGetDocumento =
    DataMethod("GetDocumento")
        .Keys({IntegerKey("ID", 0).Required("Debe especificar un id")})
        .Answer(
            {Rows("DATA",
                  Select({Line("SELECT ID, NOMBRE FROM ITEMS WHERE ID <= :ID ORDER BY ID DESC")
                              .Bind("ID", IntegerOf("ID"))})
                      .Dump("query_cab.sql"),
                  {AsInteger("id", "ID"), AsString("nombre", "NOMBRE")})
                 .FirstRowOnly()
                 .Carry({IntegerValue("ID_CAB", "ID"), TextValue("NOMBRE_CAB", "NOMBRE")})
                 .Each({Rows("lineas",
                             Select({Line("SELECT N, TEXTO, CAST(:NOMBRE AS VARCHAR(40)) AS CAB "),
                                     Line("FROM LINEAS WHERE ITEM_ID = :ID_CAB ORDER BY N")
                                         .Bind("NOMBRE", TextOf("NOMBRE_CAB"))
                                         .Bind("ID_CAB", IntegerOf("ID_CAB"))})
                                 .Dump("query_lin.sql"),
                             {AsInteger("n", "N"), AsString("texto", "TEXTO"),
                              AsString("cabecera", "CAB")}),
                        Rows("notas", Select({Line("SELECT TEXTO FROM LINEAS WHERE ITEM_ID = -1")}),
                             {AsString("texto", "TEXTO")})})})
        .SuccessLog("GetDocumento ", Opt("ID"));

TEST_F(FrameTest, AHeaderWithItsLinesAndAnEmptyNestedList) {
  struct Case {
    int id;
    std::string data;
    bool linesRun;
  };
  const std::vector<Case> cases = {
      {1,
       R"([{"id":1,"nombre":"Pe\u00f1a \u00f1","lineas":[{"n":1,"texto":"primera","cabecera":"Pe\u00f1a \u00f1"},)"
       R"({"n":2,"texto":"segunda","cabecera":"Pe\u00f1a \u00f1"}],"notas":[]}])",
       true},
      // The first row only: item 3, whose lines are none.
      {3, R"([{"id":3,"nombre":"suma","lineas":[],"notas":[]}])", true},
      // No header: the line statement never runs.
      {0, "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::filesystem::remove_all(services_.dumpFolder);
    log_.Take();
    const Answer answer = Call(kGetDocumento, "{\"ID\":" + std::to_string(c.id) + "}");
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA"));
    EXPECT_EQ(dsrest::WriteJson(answer["DATA"]), c.data);
    EXPECT_TRUE(std::filesystem::exists(services_.dumpFolder / "query_cab.sql"));
    EXPECT_EQ(std::filesystem::exists(services_.dumpFolder / "query_lin.sql"), c.linesRun);
    EXPECT_THAT(
        log_.Records(),
        ElementsAre(LogRecord{2, "ana", "7-Tienda", "GetDocumento " + std::to_string(c.id), true}));
  }
}

// Figures on the answer object from several statements, a grouped list and a guarded part.
const DataMethod kGetResumen =
    DataMethod("GetResumen")
        .Keys({TextKey("TX")})
        .Answer({
            Values(Select({Line("SELECT SUM(PRECIO) AS TOTAL, COUNT(*) AS N FROM ITEMS")}),
                   {FloatValue("TOTAL", "TOTAL"), IntegerValue("N", "N")}),
            Values(Select({Line("SELECT ITEM_ID, IMPORTE FROM LINEAS")}),
                   {FloatValue("IMPORTE_1", "IMPORTE").OnlyRowsWhere("ITEM_ID", 1)})
                .SummedOverRows(),
            Computed("total", {"TOTAL", "N"},
                     [](const Options& v) { return Answer(v.Float("TOTAL") * v.Integer("N")); }),
            Computed("importe_1", {"IMPORTE_1"},
                     [](const Options& v) { return Answer(v.Float("IMPORTE_1")); }),
            Value("sin_fila", Select({Line("SELECT PRECIO FROM ITEMS WHERE ID < 0")}),
                  AsFloat("precio", "PRECIO"))
                .OnlyWithRow(),
            Value("fecha_sin_fila", Select({Line("SELECT FECHA FROM ITEMS WHERE ID < 0")}),
                  AsDateText("fecha", "FECHA", "dd/mm/yyyy")),
            When(TextIs("TX", "S"),
                 {Computed("s", {}, [](const Options&) { return Answer("S"); })}),
            Grouped("grupos",
                    Select({Line("SELECT I.ID, I.NOMBRE, L.N, L.TEXTO FROM ITEMS I "),
                            Line("LEFT JOIN LINEAS L ON L.ITEM_ID = I.ID "),
                            Line("WHERE I.ID <= 3 ORDER BY I.ID, L.N")}),
                    Grouping{"ID",
                             {FromRow("item", {"ID", "NOMBRE"},
                                      [](const fb::Statement& row, const Options&) {
                                        return Answer(row.Field("ID").AsString() + " - " +
                                                      row.Field("NOMBRE").AsString());
                                      })},
                             "lineas",
                             {Constant("n", "0")},
                             {AsInteger("n", "N"), AsString("texto", "TEXTO")},
                             ColumnNotNull("N")}),
            Guarded("GetParteFallida",
                    {Computed("antes", {}, [](const Options&) { return Answer(true); }),
                     Value("nunca", Select({Line("SELECT X FROM NO_SUCH")}), AsString("x", "X"))}),
            Computed("despues", {}, [](const Options&) { return Answer(true); }),
        })
        .SuccessLog("GetResumen");

TEST_F(FrameTest, FiguresGroupsAndAGuardedPartOfOneAnswer) {
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    log_.Take();
    const Answer answer = Call(kGetResumen, flag ? R"({"TX":"S"})" : "{}");
    std::vector<std::string> keys = {"TIMEST", "total", "importe_1", "fecha_sin_fila",
                                     "grupos", "antes", "despues"};
    if (flag) keys.insert(keys.begin() + 4, "s");
    EXPECT_THAT(Keys(answer), ::testing::ElementsAreArray(keys));
    EXPECT_EQ(dsrest::WriteJson(answer["total"]), "70");  // (2.5 + 0.3) * 25
    EXPECT_EQ(answer["importe_1"], 3.5);
    EXPECT_EQ(answer["fecha_sin_fila"], "30-12-1899");
    // Item 1 with its two lines, item 2 with one, item 3 with none: the lead entry alone.
    EXPECT_EQ(
        dsrest::WriteJson(answer["grupos"]),
        R"([{"item":"1 - Pe\u00f1a \u00f1","lineas":[{"n":"0"},{"n":1,"texto":"primera"},)"
        R"({"n":2,"texto":"segunda"}]},{"item":"2 - ","lineas":[{"n":"0"},{"n":1,"texto":""}]},)"
        R"({"item":"3 - suma","lineas":[{"n":"0"}]}])");
    const auto records = log_.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 0);
    EXPECT_EQ(records[0].origin, "7-Tienda");
    EXPECT_THAT(records[0].text, ::testing::StartsWith("GetParteFallida error: Dynamic SQL Error"));
    EXPECT_EQ(records[1], (LogRecord{2, "ana", "7-Tienda", "GetResumen", true}));
  }
}

TEST_F(FrameTest, AnUnavailableMethodAnswersBeforeReadingTheSessionOrConnecting) {
  const DataMethod method = UnavailableMethod("GetFuturo");
  session_.Set("PARAM_DATABASE", "127.0.0.1:" + dbFolder_->File("no-such.fdb"));
  session_.Erase("BD_ID");
  const Answer answer = Call(method, "no es JSON");
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "El método GetFuturo no está disponible en este servicio");
  EXPECT_THAT(log_.Records(),
              ElementsAre(LogRecord{0, "", "0--",
                                    "GetFuturo error: El método GetFuturo no está disponible en "
                                    "este servicio",
                                    true}));
  session_.Erase("LOGIN");
  EXPECT_THAT(Keys(Call(method, "")), ElementsAre("TIMEST"));
}

}  // namespace
}  // namespace ovisto
