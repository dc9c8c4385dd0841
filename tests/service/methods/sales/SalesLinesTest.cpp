/*
 * Tests "GetVentasLineas", which groups sales lines by article, employee or customer, and
 * "GetInvitaciones", which lists complimentary lines. The June 2019 figures are computed rather
 * than written out: NoteLine and TicketLine turn each line of the data set into a SaleLine using
 * the discount rules of its document, and JuneGroup sums the lines a predicate keeps into a Group.
 * ExpectGroups compares those Groups with the answer's "DATA" rows in order. Requests are built by
 * merging kMarch or kJune2019 under the case's own keys with Request. Further tests cover filters,
 * paging with its "NI" count, refused requests and the dumped statement.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Returns the "etiqueta" of each row in order, "?" for a row without one, and an empty list when
// "DATA" is absent.
std::vector<std::string> Labels(const Json& answer) {
  std::vector<std::string> labels;
  for (const Json& row : answer.value("DATA", Json::array())) {
    labels.push_back(row.value("etiqueta", "?"));
  }
  return labels;
}

// One group of the answer: its label and name, and its figures.
struct Group {
  std::string label;
  std::string name;
  double quantity = 0;
  double base = 0;
  double vat = 0;
  double discount = 0;
  double total = 0;
};

// The row count must match exactly, so an empty expected vector demands an empty "DATA" array.
// Each row needs the eight keys in this order. The 1e-9 tolerance is far tighter than a cent, so
// the computed expectations must reproduce the answer's arithmetic unrounded. "rec" must be
// exactly 0.
void ExpectGroups(const Json& answer, const std::vector<Group>& expected) {
  ASSERT_TRUE(answer.contains("DATA")) << answer.dump();
  const Json& data = answer["DATA"];
  ASSERT_EQ(data.size(), expected.size()) << data.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(data[i].dump());
    EXPECT_THAT(Keys(data[i]), ElementsAre("etiqueta", "nombre", "cantidad", "base", "iva", "rec",
                                           "dto", "total"));
    EXPECT_EQ(data[i]["etiqueta"], expected[i].label);
    EXPECT_EQ(data[i]["nombre"], expected[i].name);
    EXPECT_NEAR(data[i]["cantidad"].get<double>(), expected[i].quantity, 1e-9);
    EXPECT_NEAR(data[i]["base"].get<double>(), expected[i].base, 1e-9);
    EXPECT_NEAR(data[i]["iva"].get<double>(), expected[i].vat, 1e-9);
    EXPECT_EQ(data[i]["rec"], 0);
    EXPECT_NEAR(data[i]["dto"].get<double>(), expected[i].discount, 1e-9);
    EXPECT_NEAR(data[i]["total"].get<double>(), expected[i].total, 1e-9);
  }
}

// Adds only the keys of `more` that `options` lacks, so the case's own values win: Request({{"CT",
// 2}}, kMarch) keeps CT 2 rather than 0.
Json Request(Json options, const Json& more) {
  for (auto it = more.begin(); it != more.end(); ++it) {
    if (!options.contains(it.key())) options[it.key()] = it.value();
  }
  return options;
}

// Both presets set CT 0. A request without CT is refused, and 0 answers every group with no "NI"
// count.
const Json kMarch = {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}, {"CT", 0}};
const Json kJune2019 = {{"FI", "03-06-2019"}, {"FF", "03-06-2019"}, {"CT", 0}};

// The lines of June 2019 (data.sql) as each kind of document counts them: a delivery note's
// line less the note's discount p, with its fees; a ticket's line less the ticket's discount,
// its discount taken back from what the line's percentage took off.
struct SaleLine {
  std::string employee;
  int customer;
  std::string warehouse;
  // The hour each line closed, compared by the time-of-day filter cases. Note lines close at 19
  // and ticket lines at 12.
  int closingHour;
  // discountWithHeader is summed instead of discount only when JuneGroup is asked for it, in the
  // cases ordered by discount.
  double quantity, base, vat, discount, discountWithHeader, total;
};

// Worked example for the first note line, base 40, VAT 8.40, p 12.5: the share is 0.125, giving
// base 35 and VAT 7.35. Its discount is 0 × 1.21 = 0, or 0 + 5 + 1.05 = 6.05 with the header
// share. Its total is 35 + 7.35 + 0.24 = 42.59. A line discount is grossed up by the VAT rate, so
// 2.00 becomes 2.42.
SaleLine NoteLine(std::string employee, std::string warehouse, double quantity, double base,
                  double vat, double lineDiscount, double vatRate, double fees, double p) {
  const double share = p / 100;
  const double discount = lineDiscount * (1 + vatRate / 100);
  return {std::move(employee),
          2,
          std::move(warehouse),
          19,
          quantity,
          base - base * share,
          vat - vat * share,
          discount,
          discount + base * share + vat * share,
          base - base * share + vat - vat * share + fees};
}

SaleLine TicketLine(std::string employee, double quantity, double base, double vat,
                    double percentage) {
  // A fixed 12.5 % off every ticket line. For 8.75 + 1.84 = 10.59 at a line percentage of 12.5,
  // the discount is 10.59 × 12.5 / 87.5 ≈ 1.51; a line at 0 % gives 0. Both discount fields are
  // equal for tickets.
  const double factor = (100 - 12.5) / 100;
  const double discount = (base + vat) * percentage / (100 - percentage);
  return {
      std::move(employee),  1, "A1", 12, quantity, base * factor, vat * factor, discount, discount,
      (base + vat) * factor};
}

// Three delivery-note lines, the first two under a 12.5 % note discount and the third under none,
// then two ticket lines. All are for one article, which is why the article cases expect one
// LLAVERO group.
const std::vector<SaleLine> kJuneLines = {
    NoteLine("V2", "A1", 4, 40.00, 8.40, 0, 21, 0.20 + 0.04, 12.5),
    NoteLine("V2", "A1", 2, 18.00, 3.78, 2.00, 21, 0, 12.5),
    NoteLine("V1", "A3", 1, 10.00, 2.10, 0, 21, 0.30 + 0.06, 0),
    TicketLine("V1", 2, 20.00, 4.20, 0),
    TicketLine("V2", 1, 8.75, 1.84, 12.5),
};

// The June lines that `keep` keeps, summed into one group.
template <typename Keep>
Group JuneGroup(std::string label, std::string name, Keep keep, bool withHeaderDiscount = false) {
  // The figures start at 0, so a predicate that keeps no line gives a group of zeros rather than
  // no group.
  Group group{std::move(label), std::move(name)};
  for (const auto& line : kJuneLines) {
    if (!keep(line)) continue;
    group.quantity += line.quantity;
    group.base += line.base;
    group.vat += line.vat;
    group.discount += withHeaderDiscount ? line.discountWithHeader : line.discount;
    group.total += line.total;
  }
  return group;
}

const auto kAll = [](const SaleLine&) { return true; };

// Binary mode keeps the dumped statement's "\r\n" line ends for the substring checks.
std::string ReadDump(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using SalesLinesTest = MethodsFixture;

// Without CO the rows come in descending total order (580.80 down to 0), and the logged text names
// IMPORTE.
TEST_F(SalesLinesTest, LinesOfMarchPerArticleAndPerEmployee) {
  const Json byArticle = Call("GetVentasLineas", Request({{"GR", "ARTICULO"}}, kMarch));
  ASSERT_THAT(Keys(byArticle), ElementsAre("TIMEST", "DATA")) << byArticle.dump();
  ExpectGroups(byArticle, {{"PANTALON", "Pantalón vaquero", 5, 480, 100.80, 24.20, 580.80},
                           {"CAMISA", "Camisa de algodón", 5, 250, 52.50, 0, 302.50},
                           {"MENU", "Menú del día", 14, 137, 13.70, 0, 150.70},
                           {"CAFE", "Café solo", 5, 6, 0.60, 4.40, 6.60},
                           {"CROISSANT", "Cruasán de mantequilla", 1, 3, 0.30, 0, 3.30},
                           {"AGUA", "Agua mineral 50 cl", 2, 0, 0, 2.20, 0}});

  // Lines without an employee of their own or of their document make one group.
  const Json byEmployee = Call("GetVentasLineas", Request({{"GR", "EMPLEADO"}}, kMarch));
  // The group with an empty label and the name "SIN VENDEDOR" gathers the lines that have neither
  // their own employee nor their document's.
  ExpectGroups(byEmployee, {{"V1", "Ana Núñez", 6, 480, 100.80, 24.20, 580.80},
                            {"V2", "José Pérez", 9, 275, 55, 1.10, 330},
                            {"V3", "María Gómez", 15, 117, 11.70, 5.50, 128.70},
                            {"", "SIN VENDEDOR", 2, 4, 0.40, 0, 4.40}});

  // One record per call, carrying the grouping, the order and ALL.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            (LogRecord{2, "JDOE", "1-Tienda", "GetVentasLineas ARTICULO IMPORTE ALL", true}));
  EXPECT_EQ(records[1].text, "GetVentasLineas EMPLEADO IMPORTE ALL");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_ventas_lineas.sql"));
}

// All June lines belong to one article. With AI "true" the same group answers the name "Llavero".
TEST_F(SalesLinesTest, NotesWithFeesAndHeaderDiscountsInvoicesAndTicketsOfJune2019) {
  ExpectGroups(Call("GetVentasLineas", Request({{"GR", "ARTICULO"}}, kJune2019)),
               {JuneGroup("LLAVERO", "Llavero de cuero", kAll)});
  ExpectGroups(Call("GetVentasLineas", Request({{"GR", "ARTICULO"}, {"AI", "true"}}, kJune2019)),
               {JuneGroup("LLAVERO", "Llavero", kAll)});
  // Ordered by discount, the employee groups answer the discount with the header's share.
  const auto of = [](const char* employee) {
    return [employee](const SaleLine& line) { return line.employee == employee; };
  };
  ExpectGroups(
      Call("GetVentasLineas", Request({{"GR", "EMPLEADO"}, {"CO", "DESCUENTO"}}, kJune2019)),
      {JuneGroup("V2", "José Pérez", of("V2"), true),
       JuneGroup("V1", "Ana Núñez", of("V1"), true)});
  ExpectGroups(
      Call("GetVentasLineas", Request({{"GR", "EMPLEADO"}, {"CO", "CANTIDAD"}}, kJune2019)),
      {JuneGroup("V2", "José Pérez", of("V2")), JuneGroup("V1", "Ana Núñez", of("V1"))});
  const auto customer = [](int code) {
    return [code](const SaleLine& line) { return line.customer == code; };
  };
  // By default customers answer the names "Bodega La Peña" and "Cafetería Martín". With NF "true"
  // they answer "José Martín Ibáñez" and "Peña Ibáñez, S.L.", and O "asc" reverses the order.
  ExpectGroups(
      Call("GetVentasLineas", Request({{"GR", "CLIENTE"}, {"CO", "DESCUENTO"}}, kJune2019)),
      {JuneGroup("2", "Bodega La Peña", customer(2)),
       JuneGroup("1", "Cafetería Martín", customer(1))});
  ExpectGroups(Call("GetVentasLineas",
                    Request({{"GR", "CLIENTE"}, {"NF", "true"}, {"O", "asc"}}, kJune2019)),
               {JuneGroup("1", "José Martín Ibáñez", customer(1)),
                JuneGroup("2", "Peña Ibáñez, S.L.", customer(2))});
}

// The same expected groups as the June test must come back after the percentage columns change
// type.
TEST_F(SalesLinesTest, PercentageColumnsOfWholeNumbersOrDecimalsGiveTheSameFigures) {
  // The header discounts as NUMERIC(5,2) (12.5) and the VAT rates as whole numbers (21).
  ChangeErp(R"sql(
DROP VIEW VIEW_VENTAS;
DROP VIEW VIEW_DOCS_VENTA;
ALTER TABLE TICKET DROP PORDTO;
ALTER TABLE TICKET ADD PORDTO NUMERIC(5,2) DEFAULT 0 NOT NULL;
ALTER TABLE SALIDAALMACEN DROP PORDTO;
ALTER TABLE SALIDAALMACEN ADD PORDTO NUMERIC(5,2) DEFAULT 0 NOT NULL;
ALTER TABLE LINEASALIDA DROP IVA;
ALTER TABLE LINEASALIDA ADD IVA INTEGER DEFAULT 21 NOT NULL;
ALTER TABLE LINEAVENTA DROP IVA;
ALTER TABLE LINEAVENTA ADD IVA INTEGER DEFAULT 21 NOT NULL;
COMMIT;
UPDATE TICKET SET PORDTO = 12.5 WHERE SERIE_ = 1 AND TICKET_ = 90;
UPDATE SALIDAALMACEN SET PORDTO = 12.5 WHERE TIPO_ = 10 AND SERIE_ = 9 AND NUMEROSALIDA_ = 1;
)sql");
  // The replaced columns default to 0, so the two updates put back the 12.5 % discounts on ticket
  // 1/90 and note 9/1. Every line takes the VAT default of 21.
  ExpectGroups(Call("GetVentasLineas", Request({{"GR", "ARTICULO"}}, kJune2019)),
               {JuneGroup("LLAVERO", "Llavero de cuero", kAll)});
  ExpectGroups(
      Call("GetVentasLineas", Request({{"GR", "EMPLEADO"}, {"CO", "DESCUENTO"}}, kJune2019)),
      {JuneGroup(
           "V2", "José Pérez", [](const SaleLine& l) { return l.employee == "V2"; }, true),
       JuneGroup(
           "V1", "Ana Núñez", [](const SaleLine& l) { return l.employee == "V1"; }, true)});
}

TEST_F(SalesLinesTest, FiltersOfEachGrouping) {
  struct Case {
    const char* what;
    Json request;
    std::vector<Group> groups;
  };
  // All June cases answer the single article group, summed over the lines a filter keeps.
  const auto june = [](auto keep) { return JuneGroup("LLAVERO", "Llavero de cuero", keep); };
  // VD "" selects lines without an employee, and employee groups ignore VD. HI may be a time alone
  // while HF carries a day. With TF "AP" the time bounds are not applied. The customer code is
  // matched by TX, and with NF the trade name no longer matches "bodega".
  const std::vector<Case> cases = {
      {"an employee of the article groups",
       Request({{"GR", "ARTICULO"}, {"VD", "V1"}}, kJune2019),
       {june([](const SaleLine& l) { return l.employee == "V1"; })}},
      {"lines without employee",
       Request({{"GR", "ARTICULO"}, {"VD", ""}}, kMarch),
       {{"CAFE", "Café solo", 2, 4, 0.40, 0, 4.40}}},
      {"the employee groups take no VD",
       Request({{"GR", "EMPLEADO"}, {"VD", "V1"}, {"CO", "CANTIDAD"}, {"O", "ASC"}}, kJune2019),
       {JuneGroup("V1", "Ana Núñez", [](const SaleLine& l) { return l.employee == "V1"; }),
        JuneGroup("V2", "José Pérez", [](const SaleLine& l) { return l.employee == "V2"; })}},
      {"a warehouse",
       Request({{"GR", "ARTICULO"}, {"AL", "A3"}}, kJune2019),
       {june([](const SaleLine& l) { return l.warehouse == "A3"; })}},
      {"a text in the article's name, any case",
       Request({{"GR", "ARTICULO"}, {"TX", "CUERO"}}, kJune2019),
       {june(kAll)}},
      {"a text nowhere", Request({{"GR", "ARTICULO"}, {"TX", "madera"}}, kJune2019), {}},
      {"a text in the trade name",
       Request({{"GR", "CLIENTE"}, {"TX", "bodega"}}, kJune2019),
       {JuneGroup("2", "Bodega La Peña", [](const SaleLine& l) { return l.customer == 2; })}},
      {"the name searched with NF",
       Request({{"GR", "CLIENTE"}, {"TX", "bodega"}, {"NF", "true"}}, kJune2019),
       {}},
      {"a customer's code",
       Request({{"GR", "CLIENTE"}, {"TX", "1"}}, kJune2019),
       {JuneGroup("1", "Cafetería Martín", [](const SaleLine& l) { return l.customer == 1; })}},
      {"a family of the employee groups",
       Request({{"GR", "EMPLEADO"}, {"FA", "01"}}, kJune2019),
       {}},
      {"a family and brand of the article groups",
       Request({{"GR", "ARTICULO"}, {"FA", "02"}, {"MC", "M01"}}, kJune2019),
       {june(kAll)}},
      {"closed between 10:00 and 15:00",
       Request({{"GR", "ARTICULO"}, {"HI", "10:00:00"}, {"HF", "03-06-2019 15:00"}}, kJune2019),
       {june([](const SaleLine& l) { return l.closingHour >= 10 && l.closingHour <= 15; })}},
      {"the opening date has no time bounds",
       Request({{"GR", "ARTICULO"}, {"TF", "AP"}, {"HI", "10:00:00"}, {"HF", "15:00:00"}},
               kJune2019),
       {june(kAll)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectGroups(Call("GetVentasLineas", c.request), c.groups);
  }
  // The search text is bound, never written into the statement.
  Call("GetVentasLineas", Request({{"GR", "ARTICULO"}, {"TX", "cuero"}, {"VD", "V1"}}, kJune2019));
  const std::string dump = ReadDump(frame_->dumpFolder / "query_ventas_lineas.sql");
  EXPECT_THAT(dump, HasSubstr("LOWER(A.NOMBRE) LIKE LOWER('%' || :TEXTO || '%') "));
  EXPECT_THAT(dump, HasSubstr(" AND COALESCE(LT.VENDEDOR_, T.VENDEDOR_)=:VENDEDOR "));
  EXPECT_THAT(dump, ::testing::Not(HasSubstr("cuero")));
}

// An unreadable start time is logged at level 0 and the start falls back to 00:00 of the first
// day, so only lines up to 15:00 count. The call still succeeds and logs its own level 2 record
// second.
TEST_F(SalesLinesTest, ATimeOfDayThatCannotBeReadIsRecordedAndTheDayKeepsItsOwn) {
  const Json answer =
      Call("GetVentasLineas",
           Request({{"GR", "ARTICULO"}, {"HI", "tarde"}, {"HF", "15:00"}}, kJune2019));
  // From 00:00 of the first day to 15:00.
  ExpectGroups(answer, {JuneGroup("LLAVERO", "Llavero de cuero",
                                  [](const SaleLine& l) { return l.closingHour <= 15; })});
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, 0);
  EXPECT_EQ(records[0].text,
            "Error convirtiendo hora inicial: 'tarde' is not a valid date and time");
  EXPECT_EQ(records[1].level, 2);
}

TEST_F(SalesLinesTest, PagesOfGroupsAndTheirCount) {
  const Json march = Request({{"GR", "ARTICULO"}}, kMarch);
  // Page 2 of size 2 gives the third and fourth groups in descending total order, so pages count
  // from 1. This answer carries no "NI".
  const Json page2 = Call("GetVentasLineas", Request({{"CT", 2}, {"PG", 2}}, march));
  EXPECT_THAT(Labels(page2), ElementsAre("MENU", "CAFE"));
  EXPECT_FALSE(page2.contains("NI"));
  // A first request with CT 20 adds "NI", the count of all groups, after "DATA".
  const Json counted = Call("GetVentasLineas", Request({{"CT", 20}}, march));
  EXPECT_THAT(Keys(counted), ElementsAre("TIMEST", "DATA", "NI"));
  EXPECT_EQ(counted["DATA"].size(), 6u);
  EXPECT_EQ(counted["NI"], 6);
  // A page size that is no number keeps the preset 0: every group, no count.
  const Json all = Call("GetVentasLineas", Request({{"CT", "abc"}}, march));
  EXPECT_THAT(Keys(all), ElementsAre("TIMEST", "DATA"));
  EXPECT_EQ(all["DATA"].size(), 6u);
  // A period without sales answers an empty array with "NI" 0.
  const Json none = Call("GetVentasLineas",
                         Request({{"CT", 20}, {"FI", "01-01-2030"}, {"FF", "31-12-2030"}}, march));
  EXPECT_EQ(none["DATA"], Json::array());
  EXPECT_EQ(none["NI"], 0);
  // Ascending and no order at all.
  EXPECT_THAT(Labels(Call("GetVentasLineas", Request({{"O", "asc"}}, march))),
              ElementsAre("AGUA", "CROISSANT", "CAFE", "MENU", "CAMISA", "PANTALON"));
  EXPECT_EQ(Call("GetVentasLineas", Request({{"CO", "FECHA"}}, march))["DATA"].size(), 6u);
}

// Required keys are checked as GR, then CT, then FI; an O outside ASC and DESC and a lower-case
// grouping are refused with their own message.
TEST_F(SalesLinesTest, RefusedRequestsAnswerTheirErrorAndRunNoStatement) {
  struct Case {
    Json request;
    std::string message;
    std::string user;  // the keys are read before the session values
  };
  const std::vector<Case> cases = {
      {Json::object(), "Debe indicarse un tipo de agrupación", ""},
      {{{"GR", "ARTICULO"}, {"FI", "01-03-2024"}},
       "Debe indicarse la catidad de datos a devolver",
       ""},
      {{{"GR", "ARTICULO"}, {"CT", 0}}, "Debe indicarse fecha inicial", ""},
      {Request({{"GR", "ARTICULO"}, {"O", "DESC, 1"}}, kMarch),
       "Valor no permitido en la clave \"O\": \"DESC, 1\" (se admite: ASC, DESC)", ""},
      // Letter case counts in the grouping.
      {Request({{"GR", "articulo"}}, kMarch),
       "Tipo de agrupación no válido (se admite: ARTICULO, EMPLEADO, CLIENTE)", "JDOE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetVentasLineas", c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer["ERROR"], c.message);
    // The first four refusals log no user and the origin "-", while the grouping refusal logs JDOE
    // and "Tienda". The last field is false for every one.
    EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{0, c.user, c.user.empty() ? "-" : "Tienda",
                                                 "GetVentasLineas error: " + c.message, false}));
  }
  // No refused request leaves a dumped statement.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder / "query_ventas_lineas.sql"));
}

// ---- complimentary lines ----

// One complimentary line as the line form answers it.
Json Complimentary(const std::string& employee, const std::string& name, const std::string& type,
                   int number, int line, const std::string& article, const std::string& text,
                   const std::string& moment, double quantity) {
  // The series follows the type, 3 for an invoice and 2 for anything else, and the till is always
  // 2.
  return {{"vendedor", employee},
          {"nombre", name},
          {"tipo", type},
          {"serie", type == "F" ? 3 : 2},
          {"caja", 2},
          {"numero", number},
          {"linea", line},
          {"articulo", article},
          {"concepto", text},
          {"fecha_hora", moment},
          {"cantidad", quantity}};
}

// One employee as the per-employee form answers it: the number of lines, nothing of them.
Json PerEmployee(const std::string& employee, const std::string& name, int lines) {
  // Only employee, name and line count carry data; every other key holds an empty string or 0.
  return {{"vendedor", employee}, {"nombre", name},   {"tipo", ""},
          {"serie", 0},           {"caja", 0},        {"numero", 0},
          {"linea", 0},           {"articulo", ""},   {"concepto", ""},
          {"fecha_hora", ""},     {"cantidad", lines}};
}

const Json kInvoiceWater = Complimentary("V3", "María Gómez", "F", 3, 2, "AGUA",
                                         "Agua mineral (invitación)", "03-03-2024 19:35:00", 1);
const Json kTicketWater = Complimentary("V2", "José Pérez", "T", 2, 2, "AGUA",
                                        "Agua mineral (invitación)", "01-03-2024 20:45:00", 1);
const Json kTicketCoffee = Complimentary("V3", "María Gómez", "T", 4, 2, "CAFE",
                                         "Café (invitación)", "02-03-2024 21:50:00", 1);

// The per-employee form orders by line count (V3 with 2, V2 with 1). The line form lists invoices
// first, and FF before FI answers an empty array rather than an error.
TEST_F(SalesLinesTest, ComplimentaryLinesPerEmployeeAndOneByOne) {
  struct Case {
    const char* what;
    Json request;
    Json data;
  };
  const Json march = {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}};
  const std::vector<Case> cases = {
      // The voided line is neither counted nor listed; most lines first.
      {"per employee", march,
       Json::array({PerEmployee("V3", "María Gómez", 2), PerEmployee("V2", "José Pérez", 1)})},
      {"one employee", Request({{"VD", "V3"}}, march),
       Json::array({PerEmployee("V3", "María Gómez", 2)})},
      // Invoice lines first, then by series, till and number; paging keys change nothing.
      {"one by one", Request({{"GR", "LINEAS"}, {"CT", 1}}, march),
       Json::array({kInvoiceWater, kTicketWater, kTicketCoffee})},
      {"one by one of one employee", Request({{"GR", "LINEAS"}, {"VD", "V3"}}, march),
       Json::array({kInvoiceWater, kTicketCoffee})},
      {"the last day before the first",
       {{"FI", "03-03-2024"}, {"FF", "01-03-2024"}},
       Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Json answer = Call("GetInvitaciones", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(answer["DATA"], c.data);
  }
  // One record per case: the per-employee form logs EMPLEADO and the line form logs LINEAS.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetInvitaciones EMPLEADO", true}));
  EXPECT_EQ(records[2].text, "GetInvitaciones LINEAS");
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "query_invitaciones.sql"));
}

// The inserts add two complimentary ticket lines of V2, an extra and an invoice line of an unknown
// article.
TEST_F(SalesLinesTest, ComplimentaryLinesCountedAsLinesWithoutExtrasOrUnknownArticles) {
  // Two ticket lines of V2 (one of three units), an extra, and an invoice line of an article
  // that is gone.
  ChangeErp(R"sql(
INSERT INTO LINEAVENTA VALUES (2, 3, 2, 2, 'AGUA', 'Agua mineral (invitación)', 1, 1, 0, 0, 0, 100,
  1.00, NULL, 10, 'V2', '2024-03-02 13:50:00', 'S', 0, 0);
INSERT INTO LINEAVENTA VALUES (2, 5, 3, 2, 'CAFE', 'Café (invitación)', 3, 2, 0, 0, 0, 100, 6.00,
  NULL, 10, 'V2', '2024-03-03 09:05:00', 'S', 0, 0);
INSERT INTO LINEAVENTA VALUES (2, 5, 4, 2, 'CAFE', 'Café (extra)', 1, 2, 0, 0, 0, 100, 2.00, NULL,
  10, 'V2', '2024-03-03 09:06:00', 'S', 0, 1);
INSERT INTO LINEAFACTURA VALUES (3, 3, 3, 2, 'GONE', 'Artículo dado de baja', 1, 1, 0, 0, 0, 100,
  1.00, NULL, 10, 'V2', '2024-03-03 19:40:00', 'S', 0, 0);
)sql");
  // V2 rises from 1 to 3 lines, so it now leads. The three-unit line counts once, and the extra
  // and the unknown article are not counted.
  const Json answer = Call("GetInvitaciones", {{"FI", "01-03-2024"}, {"FF", "03-03-2024"}});
  EXPECT_EQ(answer["DATA"],
            Json::array({PerEmployee("V2", "José Pérez", 3), PerEmployee("V3", "María Gómez", 2)}))
      << answer.dump();
}

// Unlike GetVentasLineas, this refusal is logged with the origin "0--" and the last field true.
TEST_F(SalesLinesTest, ComplimentaryLinesWithoutFirstDayAreRefused) {
  const Json answer = Call("GetInvitaciones", {{"FF", "03-03-2024"}});
  EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(answer["ERROR"], "Debe indicarse fecha inicial");
  EXPECT_THAT(TakeLog(),
              ElementsAre(LogRecord{0, "", "0--",
                                    "GetInvitaciones error: Debe indicarse fecha inicial", true}));
}

}  // namespace
}  // namespace ovisto::testing
