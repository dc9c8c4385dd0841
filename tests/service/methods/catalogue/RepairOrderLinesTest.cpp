/*
 * Tests GetLineasOrdenesReparacion, which answers the lines of repair orders in a period with
 * their amounts, job and line kind. Requests start from kMarch and change keys through
 * WithChanges. TF chooses whether the period applies to consumption dates or to order dates, ES
 * filters by state, and FN and FR by the finished and invoiced flags. Lines reduces each row to
 * "order/line kind" so that cases compare as short strings, while the first test checks whole
 * rows. ChangeErp edits the fixture database to move dates, set flags and discounts, null values
 * or drop a table.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/catalogue/CatalogueTestSupport.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// The whole of March 2024, given as dates without a time.
const Json kMarch = {{"FI", "01-03-2024"}, {"FF", "31-03-2024"}};

Json Request(const Json& changes) {
  return WithChanges(kMarch, changes);
}

// "order/line kind" per row.
std::vector<std::string> Lines(const Json& answer) {
  // -1 and "?" stand in for missing keys, so a malformed row shows up plainly in a failure
  // message.
  std::vector<std::string> lines;
  for (const Json& row : answer.value("DATA", Json::array())) {
    lines.push_back(std::to_string(row.value("numero", -1)) + "/" +
                    std::to_string(row.value("linea", -1)) + " " + row.value("tipo_trabajo", "?"));
  }
  return lines;
}

const std::vector<std::string> kOrder1 = {"1/3 2-MO", "1/4 3-MAQ", "1/5 4-OT", "1/1001 1-MAT",
                                          "1/1002 1-MAT"};

using RepairOrderLinesTest = MethodsFixture;

// Order 1 has one line of each kind, order 2 a labour line, order 3 a job without lines; the
// exits of type 10 of March have no job of a repair order and never come.
TEST_F(RepairOrderLinesTest, LinesOfEveryKindByOrderAndLineNumber) {
  const Json answer = Call("GetLineasOrdenesReparacion", kMarch);
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // Sorted by order, then by line number within the order.
  EXPECT_THAT(Lines(answer), ElementsAre("1/3 2-MO", "1/4 3-MAQ", "1/5 4-OT", "1/1001 1-MAT",
                                         "1/1002 1-MAT", "2/1 2-MO"));
  // Whole rows of order 1's first four lines. Each total is base plus VAT plus surcharge: the
  // labour line is 1.5 × 20 = 30, plus 6.3, giving 36.3.
  const Json expected = Json::parse(R"([
    {"articulo":"V1","concepto":"Ana Núñez","cantidad":1.5,"fecha":"04-03-2024 09:00:00",
     "fecha_consumo":"04-03-2024 00:00:00","precio":20,"base":30,"iva":6.3,"rec":0,"dto":0,
     "total":36.3,"vendedor":"V1","serie":1,"numero":1,"tipo_trabajo":"2-MO",
     "trabajo_desc":"Cambio de aceite y filtro","linea":3,"coste":18,"sexagesimal":"S"},
    {"articulo":"ELEV","concepto":"Elevador hidráulico","cantidad":1,
     "fecha":"04-03-2024 09:00:00","fecha_consumo":"04-03-2024 00:00:00","precio":10,"base":10,
     "iva":2.1,"rec":0,"dto":0,"total":12.1,"vendedor":"V1","serie":1,"numero":1,
     "tipo_trabajo":"3-MAQ","trabajo_desc":"Cambio de aceite y filtro","linea":4,"coste":0,
     "sexagesimal":"S"},
    {"articulo":"RESID","concepto":"Gestión de residuos","cantidad":1,
     "fecha":"04-03-2024 09:00:00","fecha_consumo":"04-03-2024 00:00:00","precio":5,"base":5,
     "iva":1.05,"rec":0,"dto":0,"total":6.05,"vendedor":"V1","serie":1,"numero":1,
     "tipo_trabajo":"4-OT","trabajo_desc":"Cambio de aceite y filtro","linea":5,"coste":1,
     "sexagesimal":"N"},
    {"articulo":"ACEITE","concepto":"Aceite de motor 5W30","cantidad":4,
     "fecha":"04-03-2024 09:00:00","fecha_consumo":"04-03-2024 00:00:00","precio":10,"base":40,
     "iva":8.4,"rec":0,"dto":0,"total":48.4,"vendedor":"V1","serie":1,"numero":1,
     "tipo_trabajo":"1-MAT","trabajo_desc":"Cambio de aceite y filtro","linea":1001,"coste":24,
     "sexagesimal":"N"}])");
  // Keys must match exactly. Numbers compare within 0.0001 because amounts arrive as floating
  // point; other values compare exactly.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Json& row = answer["DATA"][i];
    ASSERT_EQ(Keys(row), Keys(expected[i]));
    for (auto it = expected[i].begin(); it != expected[i].end(); ++it) {
      if (it.value().is_number()) {
        EXPECT_NEAR(row[it.key()].get<double>(), it.value().get<double>(), 0.0001) << it.key();
      } else {
        EXPECT_EQ(row[it.key()], it.value()) << it.key();
      }
    }
  }
  // Order 2's labour line, checked only in the fields where it differs from order 1's.
  const Json& labour2 = answer["DATA"][5];
  EXPECT_EQ(labour2["concepto"], "José Pérez");
  EXPECT_EQ(labour2["trabajo_desc"], "Revisión general");
  EXPECT_EQ(labour2["vendedor"], "V2");
  // a labour line with MAG_OPERARIO 2 takes the employee's second unit (UD)
  EXPECT_EQ(labour2["sexagesimal"], "N");

  // One record on success. Its text is the bare method name, with no trailing space.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 2);
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[0].text, "GetLineasOrdenesReparacion");
  // The statement the method ran is written to the dump folder as query_lineas_ordenes.sql.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_lineas_ordenes.sql"));
}

TEST_F(RepairOrderLinesTest, StateFlagsAndWhichDateThePeriodAppliesTo) {
  // Order 2's labour line was consumed in April, after the order's date.
  ChangeErp("UPDATE ORDEN_TRABAJO_MO SET FECHA_CONSUMO = '2024-04-02' WHERE NUMERO_ = 2;\n");
  struct Case {
    std::string name;
    Json changes;
    std::vector<std::string> expected;
  };
  // With order dates, order 2's March date brings back its labour line, which was consumed in
  // April.
  std::vector<std::string> withOrder2 = kOrder1;
  withOrder2.push_back("2/1 2-MO");
  // No TF and "FC" filter by consumption date; any other word, even "fc", filters by order date.
  // So April holds order 2's line by consumption, but nothing by order date. Order 2 is the
  // finished order, and none is invoiced.
  const std::vector<Case> cases = {
      {"consumption dates by default", {}, kOrder1},
      {"consumption dates", {{"TF", "FC"}}, kOrder1},
      {"any other word takes the orders' dates", {{"TF", "OR"}}, withOrder2},
      {"words are compared exactly", {{"TF", "fc"}}, withOrder2},
      {"April by consumption", {{"FI", "01-04-2024"}, {"FF", "30-04-2024"}}, {"2/1 2-MO"}},
      {"April by order date", {{"FI", "01-04-2024"}, {"FF", "30-04-2024"}, {"TF", "X"}}, {}},
      {"one state", {{"ES", "EC"}}, kOrder1},
      {"a state compared exactly", {{"ES", "ec"}}, {}},
      {"finished orders", {{"FN", "S"}, {"TF", "X"}}, {"2/1 2-MO"}},
      {"invoiced orders", {{"FR", "S"}}, {}},
      {"first day zero", {{"FI", "30-12-1899"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json answer = Call("GetLineasOrdenesReparacion", Request(c.changes));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Lines(answer), c.expected);
  }
}

TEST_F(RepairOrderLinesTest, FinishedAndInvoicedTogether) {
  // Marks orders 1 and 2 invoiced: FR alone keeps all six lines, and FN with FR keeps only the
  // finished order 2, so both flags must hold.
  ChangeErp("UPDATE ORDEN_REPARACION SET FACTURADA = 'S' WHERE NUMERO_ IN (1, 2);\n");
  EXPECT_EQ(Lines(Call("GetLineasOrdenesReparacion", Request({{"FR", "S"}}))).size(), 6u);
  EXPECT_THAT(Lines(Call("GetLineasOrdenesReparacion", Request({{"FN", "S"}, {"FR", "S"}}))),
              ElementsAre("2/1 2-MO"));
}

TEST_F(RepairOrderLinesTest, DiscountsUnitsAndTextsAtTheirEdges) {
  ChangeErp(
      "UPDATE LINEASALIDA SET DTO = 10 WHERE TIPO_ = 24 AND NUM_LIN = 1001;\n"
      "UPDATE ORDEN_TRABAJO_MO SET MAG_OPERARIO = NULL WHERE NUMERO_ = 1;\n"
      "UPDATE TRABAJO_REPARACION SET DESCRIPCION = '  Revisión general ' || ASCII_CHAR(9) "
      "WHERE TRABAJO_ = 2;\n");
  const Json data = Call("GetLineasOrdenesReparacion", kMarch)["DATA"];
  // The edits change values only, so all six rows remain.
  ASSERT_EQ(data.size(), 6u) << data.dump();
  // base, VAT and surcharge each less 10 %: 36 + 7.56; the cost stays the line's total
  EXPECT_NEAR(data[3]["total"].get<double>(), 43.56, 0.0001);
  EXPECT_EQ(data[3]["dto"], 10);
  EXPECT_EQ(data[3]["coste"], 24);
  // MAG_OPERARIO null: the employee's second unit
  EXPECT_EQ(data[0]["sexagesimal"], "N");
  // Leading and trailing spaces and the tab are trimmed from the job's description.
  EXPECT_EQ(data[5]["trabajo_desc"], "Revisión general");
}

TEST_F(RepairOrderLinesTest, AMissingFirstDayFailsBeforeTheSessionValues) {
  const Json answer = Call("GetLineasOrdenesReparacion", {{"FF", "31-03-2024"}});
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "Debe indicarse fecha inicial");
  // Dropping ORDEN_TRABAJO_OT makes the statement fail in the database, after the session is read.
  ChangeErp("DROP TABLE ORDEN_TRABAJO_OT;\n");
  const Json noTable = Call("GetLineasOrdenesReparacion", kMarch);
  ASSERT_THAT(Keys(noTable), ElementsAre("TIMEST", "ERROR"));

  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  // The missing-FI record has an empty user and origin "0--". The database failure carries the
  // session user and "1-Tienda".
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "0--");
  EXPECT_EQ(records[0].text, "GetLineasOrdenesReparacion error: Debe indicarse fecha inicial");
  EXPECT_EQ(records[1].user, "JDOE");
  EXPECT_EQ(records[1].origin, "1-Tienda");
  EXPECT_EQ(records[1].text,
            "GetLineasOrdenesReparacion error: " + noTable["ERROR"].get<std::string>());
  // Without a login the answer is only TIMEST.
  EXPECT_THAT(Keys(CallWithoutLogin("GetLineasOrdenesReparacion", kMarch)), ElementsAre("TIMEST"));
}

}  // namespace
}  // namespace ovisto::testing
