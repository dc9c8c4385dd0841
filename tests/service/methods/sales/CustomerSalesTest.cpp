/*
 * Checks three sales methods against a fixture ERP. GetVentasClientes and
 * GetDescuentosCabeceraClientes answer one row per customer or, given an ID other than the text
 * "0", that customer's documents; GetDocumentosLineasDto answers one customer's documents that
 * hold a discounted line. Requests go through InMarch, which supplies the 1 to 3 March 2024 period
 * unless a test sets its own, and answers are read with Customers, Documents or ExpectRows. The
 * tests also cover paging through CT, PG and NI, the sort word O, refusals and their messages, log
 * records and what reaches the dump folder.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "tests/service/methods/MethodsFixture.h"
#include "tests/service/methods/sales/SalesAnswers.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Collects the customer number of each DATA row in answer order; an answer without DATA, such as
// an error, gives an empty list.
std::vector<int> Customers(const Json& answer) {
  std::vector<int> customers;
  for (const Json& row : answer.value("DATA", Json::array())) customers.push_back(row["cliente"]);
  return customers;
}

// Rows with the keys of `expected` in its order; amounts to the cent.
void ExpectRows(const Json& data, const std::vector<Json>& expected) {
  // The count is asserted first so the indexing below stays in range; the key lists must match in
  // order, not only as sets.
  ASSERT_EQ(data.size(), expected.size()) << data.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(data[i].dump());
    EXPECT_EQ(Keys(data[i]), Keys(expected[i]));
    for (auto it = expected[i].begin(); it != expected[i].end(); ++it) {
      // Floats must agree to within 0.005 and default to -1, so a missing amount fails; everything
      // else must match exactly, and a missing key reads as null.
      if (it.value().is_number_float()) {
        EXPECT_NEAR(data[i].value(it.key(), -1.0), it.value().get<double>(), 0.005) << it.key();
      } else {
        EXPECT_EQ(data[i].value(it.key(), Json()), it.value()) << it.key();
      }
    }
  }
}

Json CustomerRow(int customer, const std::string& name, const std::string& tradeName, double base,
                 double vat, double discount, double total) {
  return {{"tipo", ""},          {"caja", 0},      {"serie", 0},
          {"numero", 0},         {"vendedor", ""}, {"fecha", ""},
          {"cliente", customer}, {"nombre", name}, {"nom_comercial", tradeName},
          {"base", base},        {"iva", vat},     {"rec", 0.0},
          {"dto", discount},     {"total", total}};
}

// By total, descending, the customers come 2 (459.80), 1 (324.50), 0 (144.10) and 3 (104.50); only
// 3 and 0 have a discount.
const Json kCustomer0 =
    CustomerRow(0, "CLIENTES VARIOS", "Clientes varios", 126, 18.10, 3.30, 144.10);
const Json kCustomer1 =
    CustomerRow(1, "José Martín Ibáñez", "Cafetería Martín", 270, 54.50, 0.0, 324.50);
const Json kCustomer2 =
    CustomerRow(2, "Peña Ibáñez, S.L.", "Bodega La Peña", 380, 79.80, 0.0, 459.80);
const Json kCustomer3 =
    CustomerRow(3, "Lucía Fernández Núñez", "Boutique Lucía", 90, 14.50, 11.0, 104.50);

// Sets FI and FF only when they are absent, so a test's own period wins over 1 to 3 March.
Json InMarch(Json options) {
  for (const auto& [key, value] : {std::pair{"FI", "01-03-2024"}, std::pair{"FF", "03-03-2024"}}) {
    if (!options.contains(key)) options[key] = value;
  }
  return options;
}

// Invoice 3/3 of customer 3 with its "dto" (a percentage or an amount, by method).
Json Invoice33(double discount) {
  // Base 40 with VAT 4 gives the total of 44; only dto differs between the methods that answer
  // this invoice.
  return {{"tipo", "F"},
          {"caja", 2},
          {"serie", 3},
          {"numero", 3},
          {"vendedor", "V3"},
          {"fecha", "03-03-2024 20:00:00"},
          {"cliente", 3},
          {"nombre", "Lucía Fernández Núñez"},
          {"nom_comercial", "Boutique Lucía"},
          {"base", 40.0},
          {"iva", 4.0},
          {"rec", 0.0},
          {"dto", discount},
          {"total", 44.0}};
}

// A ticket of customer 0 closed at midnight with a discounted line (series 9, till 1, shift 1).
const char* const kMidnightTicket =
    "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, CLIENTE_, FECHA_APERTURA, FECHACIERRE, "
    "NCOMENSALES, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO, PORDTO, IMPORTETOTAL) "
    "VALUES (9, 1, 1, 1, 0, '2024-03-02', '2024-03-02 00:00:00', 0, 2, 0.20, 0, 0, 0, 2.20);\n"
    "INSERT INTO LINEAVENTA VALUES (9, 1, 1, 1, 'CAFE', 'Cafe', 1, 2, 2.00, 0.20, 0, 10, 0.20, "
    "NULL, 10, NULL, '2024-03-02 00:00:00', 'N', 0, 0);\n";

using CustomerSalesTest = MethodsFixture;

TEST_F(CustomerSalesTest, SalesPerCustomer) {
  // CT 0 with no CO uses the preset, by amount and descending.
  const Json byAmount = Call("GetVentasClientes", InMarch({{"CT", 0}}));
  ASSERT_THAT(Keys(byAmount), ElementsAre("TIMEST", "DATA")) << byAmount.dump();
  ExpectRows(byAmount["DATA"], {kCustomer2, kCustomer1, kCustomer0, kCustomer3});
  // Only customers with a discount amount, by the rebuilt discount.
  ExpectRows(Call("GetVentasClientes", InMarch({{"CT", 0}, {"CO", "DESCUENTO"}}))["DATA"],
             {kCustomer3, kCustomer0});
  // From the header percentage alone the figures are the same on this data.
  ExpectRows(Call("GetDescuentosCabeceraClientes", InMarch({{"CT", 0}, {"O", "ASC"}}))["DATA"],
             {kCustomer3, kCustomer0, kCustomer1, kCustomer2});
  // The larger discount, 11 against 3.30, comes first in both methods.
  ExpectRows(
      Call("GetDescuentosCabeceraClientes", InMarch({{"CT", 0}, {"CO", "DESCUENTO"}}))["DATA"],
      {kCustomer3, kCustomer0});

  // One log record per call, each the method name and the CO in force, IMPORTE when none was
  // given; records[2] is not checked.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].text, "GetVentasClientes IMPORTE");
  EXPECT_EQ(records[0].origin, "1-Tienda");
  EXPECT_EQ(records[1].text, "GetVentasClientes DESCUENTO");
  EXPECT_EQ(records[3].text, "GetDescuentosCabeceraClientes DESCUENTO");
  // Only GetVentasClientes writes its statement.
  EXPECT_TRUE(std::filesystem::exists(frame_->dumpFolder / "GetVentasClientes.sql"));
  // The dump folder must hold exactly that one file, so GetDescuentosCabeceraClientes writes
  // nothing there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frame_->dumpFolder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(CustomerSalesTest, CustomerOptionsChooseFilterAndOrder) {
  // A customer whose documents sum to 0 (a sale and its return).
  ChangeErp(
      "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NOMCOMERCIAL) VALUES (4, 'Cliente devuelto', NULL);\n"
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, CLIENTE_, FECHA_APERTURA, FECHACIERRE, "
      "BASE, CUANTIAIVA, IMPORTEDTO, PORDTO, IMPORTETOTAL) VALUES "
      "(9, 1, 1, 1, 4, '2024-03-02', '2024-03-02 12:00:00', 10, 0, 0, 0, 10);\n"
      "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, CLIENTE_, FECHA_APERTURA, FECHACIERRE, "
      "BASE, CUANTIAIVA, IMPORTEDTO, PORDTO, IMPORTETOTAL) VALUES "
      "(9, 2, 1, 1, 4, '2024-03-02', '2024-03-02 13:00:00', -10, 0, 0, 0, -10);\n");
  // Customer 4's sale of 10 and return of -10 sum to 0, which sets the zero-total filter apart
  // from the other options.
  struct Case {
    std::string method;
    Json options;
    std::vector<int> customers;
  };
  // Lower-case "importe" is not the preset word and so keeps customer 4, while lower-case "asc" is
  // accepted and puts 4, with total 0, first; the quoted injection text must simply match nothing
  // and raise no error.
  const std::vector<Case> cases = {
      // IMPORTE (the preset) leaves out totals of 0; any other CO keeps them
      {"GetVentasClientes", {{"CT", 0}}, {2, 1, 0, 3}},
      {"GetVentasClientes", {{"CT", 0}, {"CO", "TOTAL"}}, {2, 1, 0, 3, 4}},
      {"GetVentasClientes", {{"CT", 0}, {"CO", "importe"}, {"O", "asc"}}, {4, 3, 0, 1, 2}},
      {"GetDescuentosCabeceraClientes", {{"CT", 0}}, {2, 1, 0, 3}},
      {"GetDescuentosCabeceraClientes", {{"CT", 0}, {"CO", ""}}, {2, 1, 0, 3, 4}},
      // the search text: code, name or trade name, any letter case; ID other than "0" ignores it
      {"GetVentasClientes", {{"CT", 0}, {"TX", "mart"}}, {1}},
      {"GetVentasClientes", {{"CT", 0}, {"TX", "BOUTIQUE"}}, {3}},
      {"GetVentasClientes", {{"CT", 0}, {"TX", "3"}}, {3}},
      {"GetVentasClientes", {{"CT", 0}, {"TX", "bodega la pe"}}, {2}},
      {"GetVentasClientes", {{"CT", 0}, {"TX", "Ibanez"}}, {}},  // the cleaning drops accents
      {"GetVentasClientes", {{"CT", 0}, {"TX", "x' OR 1=1 --"}}, {}},
      {"GetVentasClientes", {{"CT", 0}, {"TX", "mart"}, {"ID", "3"}}, {3, 3}},
      // an ID that is not exactly "0" lists that customer's documents
      {"GetVentasClientes", {{"CT", 0}, {"ID", "00"}}, {0, 0, 0, 0, 0}},
      {"GetDescuentosCabeceraClientes", {{"CT", 0}, {"ID", " 0"}}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.options.dump());
    // Each answer must be data, not an error, before its customers are compared.
    const Json answer = Call(c.method, InMarch(c.options));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Customers(answer), c.customers);
  }
}

TEST_F(CustomerSalesTest, DocumentsOfOneCustomer) {
  // Here dto is the invoice's percentage, 20; in the preset order the invoice, closed at 20:00,
  // comes before the ticket closed at 18:00, and O ASC reverses them.
  const Json invoice = Invoice33(20);
  const Json ticket = {{"tipo", "T"},
                       {"caja", 1},
                       {"serie", 1},
                       {"numero", 4},
                       {"vendedor", "V1"},
                       {"fecha", "03-03-2024 18:00:00"},
                       {"cliente", 3},
                       {"nombre", "Lucía Fernández Núñez"},
                       {"nom_comercial", "Boutique Lucía"},
                       {"base", 50.0},
                       {"iva", 10.50},
                       {"rec", 0.0},
                       {"dto", 0.0},
                       {"total", 60.50}};
  // "dto" is a percentage: the header's, else the invoice's.
  ExpectRows(Call("GetVentasClientes", InMarch({{"CT", 0}, {"ID", "3"}}))["DATA"],
             {invoice, ticket});
  // An ID given as a JSON number works like the text "3".
  ExpectRows(
      Call("GetDescuentosCabeceraClientes", InMarch({{"CT", 0}, {"ID", 3}, {"O", "ASC"}}))["DATA"],
      {ticket, invoice});
  // CO DESCUENTO: only documents with a discount amount
  for (const char* method : {"GetVentasClientes", "GetDescuentosCabeceraClientes"}) {
    SCOPED_TRACE(method);
    // Of customer 3's documents, only invoice 3/3 carries a discount amount.
    EXPECT_THAT(Documents(Call(method, InMarch({{"CT", 0}, {"ID", "3"}, {"CO", "DESCUENTO"}}))),
                ElementsAre("F 3/3"));
    // ID "0" goes back to one row per customer; with TF AP all four customers are still listed.
    EXPECT_EQ(Customers(Call(method, InMarch({{"CT", 0}, {"ID", "0"}, {"TF", "AP"}}))).size(),
              4u);  // per customer
  }

  // An invoice discount given as an amount becomes a percentage of its base.
  ChangeErp("UPDATE FACTURA SET PORDTO = 0, IMPORTEDTO = 50 WHERE SERIE_ = 3 AND FACTURA_ = 2;\n");
  // Invoice 3/2 now has percentage 0 and an amount of 50; over its base of 200 that becomes 50 x
  // 100 / 200 = 25 %.
  const Json amount = Call("GetVentasClientes", InMarch({{"CT", 0}, {"ID", "2"}}));
  EXPECT_THAT(Documents(amount), ElementsAre("F 3/2", "T 1/3"));
  EXPECT_NEAR(amount["DATA"][0]["dto"].get<double>(), 25, 0.005);  // 50 of 200
  // ... and per customer (242 + 50 + 42) x 50 / 200
  const Json perCustomer = Call("GetVentasClientes", InMarch({{"CT", 0}, {"CO", "DESCUENTO"}}));
  // Customer 2 now leads the discount list with 334 x 50 / 200 = 83.50, ahead of 3 and 0.
  EXPECT_EQ(Customers(perCustomer), (std::vector<int>{2, 3, 0}));
  EXPECT_NEAR(perCustomer["DATA"][0]["dto"].get<double>(), 83.50, 0.005);
}

// The new invoice 3/9 has base 0 and a discount amount of 5; the per-customer rows must still
// equal kCustomer2 and the others, so a zero base adds nothing to the discount.
TEST_F(CustomerSalesTest, AnInvoiceWithBaseZeroAddsNoDiscount) {
  // An invoice of customer 2 whose base is 0 and that carries a discount amount.
  ChangeErp(
      "INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, TURNO, TIPO_FACTURA, CLIENTE_, FECHA_APERTURA, "
      "FECHACIERRE, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO, PORDTO, IMPORTETOTAL) VALUES "
      "(3, 9, 1, 1, 1, 2, '2024-03-02', '2024-03-02 19:00:00', 0, 0, 0, 5, 0, 0);\n");
  const Json perCustomer = Call("GetVentasClientes", InMarch({{"CT", 0}}));
  ASSERT_THAT(Keys(perCustomer), ElementsAre("TIMEST", "DATA")) << perCustomer.dump();
  ExpectRows(perCustomer["DATA"], {kCustomer2, kCustomer1, kCustomer0, kCustomer3});

  const Json documents = Call("GetVentasClientes", InMarch({{"CT", 0}, {"ID", "2"}}));
  ASSERT_THAT(Keys(documents), ElementsAre("TIMEST", "DATA")) << documents.dump();
  // The base-0 invoice is listed first among customer 2's documents, and its dto reads 0.
  EXPECT_THAT(Documents(documents), ElementsAre("F 3/9", "F 3/2", "T 1/3"));
  EXPECT_EQ(documents["DATA"][0]["dto"], 0);
}

TEST_F(CustomerSalesTest, DocumentsWithADiscountedLine) {
  struct Case {
    std::string id;
    std::vector<std::string> documents;
  };
  // Each ID answers the one document with a discounted line that it holds in March; ID 4 answers
  // none.
  const std::vector<Case> cases = {
      {"1", {"T 2/4"}}, {"2", {"T 1/3"}}, {"0", {"T 2/2"}}, {"3", {"F 3/3"}}, {"4", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Json answer = Call("GetDocumentosLineasDto", InMarch({{"ID", c.id}}));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Documents(answer), c.documents);
  }
  // "dto" is the document's discount amount; no paging, no count.
  const Json invoice = Call("GetDocumentosLineasDto", InMarch({{"ID", "3"}, {"CT", 20}}));
  EXPECT_THAT(Keys(invoice), ElementsAre("TIMEST", "DATA"));
  ExpectRows(invoice["DATA"], {Invoice33(11)});
  // One record per call, six in all, the first the method name with a trailing space; this method
  // creates no dump folder.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size() + 1);
  EXPECT_EQ(records[0].text, "GetDocumentosLineasDto ");
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

TEST_F(CustomerSalesTest, ADocumentDateHasOneFormatWhateverTheId) {
  // The series 9 ticket closed at exactly midnight on 2 March must show its time as 00:00:00
  // wherever documents are listed.
  ChangeErp(kMidnightTicket);
  struct Case {
    std::string method;
    Json options;
  };
  // GetDocumentosLineasDto takes "0" as customer 0, while the other two methods need an ID that is
  // not exactly "0" to list documents.
  const std::vector<Case> cases = {
      {"GetDocumentosLineasDto", {{"ID", "0"}}},
      {"GetVentasClientes", {{"CT", 0}, {"ID", "00"}}},
      {"GetDescuentosCabeceraClientes", {{"CT", 0}, {"ID", "000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const Json answer = Call(c.method, InMarch(c.options));
    // found keeps a case from passing with no checks when the ticket is missing from the answer.
    bool found = false;
    for (const Json& row : answer.value("DATA", Json::array())) {
      if (row["serie"] != 9) continue;
      found = true;
      EXPECT_EQ(row["fecha"], "02-03-2024 00:00:00");
    }
    EXPECT_TRUE(found) << answer.dump();
  }
}

TEST_F(CustomerSalesTest, TimesOfDayNarrowEveryDayOfThePeriod) {
  // Only the time of day in HI and HF counts: the 2000 and 2030 dates still select the 11:00,
  // 12:30 and 14:00 closings, 14:00 included; from 20:00 only 3, 1 and 0 remain, and with TF AP
  // the window narrows nothing.
  struct Case {
    const char* what;
    Json options;
    std::vector<int> customers;
  };
  // Closed between 10:30 and 14:00: 12:30 (customer 1, 121), 14:00 (0, 44), 11:00 (2, 217.80).
  const std::vector<Case> cases = {
      {"both times", {{"HI", "01-01-2000 10:30:00"}, {"HF", "31-12-2030 14:00:00"}}, {2, 1, 0}},
      {"only from", {{"HI", "05-05-2024 20:00:00"}}, {3, 1, 0}},
      {"opening date",
       {{"HI", "01-01-2000 10:30:00"}, {"HF", "01-01-2000 14:00:00"}, {"TF", "AP"}},
       {2, 1, 0, 3}},
      // a time that does not convert narrows nothing (it is logged)
      {"bad HF", {{"HF", "tarde"}}, {2, 1, 0, 3}},
      {"bad HF with HI", {{"HI", "01-01-2000 10:30:00"}, {"HF", "99:99"}}, {2, 1, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json options = c.options;
    options["CT"] = 0;
    options["CO"] = "TODO";
    const Json answer = Call("GetVentasClientes", InMarch(options));
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(Customers(answer), c.customers);
  }
  // On 2 March alone, with the same window, customer 0 comes third with the single 14:00 sale of
  // 40 + 4 and no discount.
  const Json both =
      Call("GetVentasClientes",
           InMarch({{"CT", 0}, {"HI", "02-03-2024 10:30:00"}, {"HF", "02-03-2024 14:00:00"}}));
  ExpectRows(Json::array({both["DATA"][2]}),
             {CustomerRow(0, "CLIENTES VARIOS", "Clientes varios", 40, 4, 0.0, 44)});

  // Only the two HF values that fail to convert log at level 0; the per-call records are filtered
  // out.
  std::vector<LogRecord> failures;
  for (const auto& record : TakeLog()) {
    if (record.level == 0) failures.push_back(record);
  }
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_THAT(failures[0].text, ::testing::StartsWith("Error convirtiendo hora final: "));
  EXPECT_THAT(failures[0].text, HasSubstr("tarde"));
  // The record has no user and origin "-", and throughWriteLogBD is false.
  EXPECT_EQ(failures[0].user, "");
  EXPECT_EQ(failures[0].origin, "-");
  EXPECT_FALSE(failures[0].throughWriteLogBD);
  EXPECT_THAT(failures[1].text, ::testing::StartsWith("Error convirtiendo hora final: "));
}

TEST_F(CustomerSalesTest, PagesAndTheirCount) {
  // CT 2 is the page size: page 2 of the descending list holds the third and fourth customers, 0
  // and 3, and carries no NI.
  const Json page2 = Call("GetVentasClientes", InMarch({{"CT", 2}, {"PG", 2}}));
  EXPECT_EQ(Customers(page2), (std::vector<int>{0, 3}));
  EXPECT_FALSE(page2.contains("NI"));
  // CT 20 counts the customers, or the documents of one customer
  const Json customers = Call("GetDescuentosCabeceraClientes", InMarch({{"CT", 20}}));
  EXPECT_THAT(Keys(customers), ElementsAre("TIMEST", "DATA", "NI"));
  EXPECT_EQ(customers["NI"], 4);
  const Json documents = Call("GetVentasClientes", InMarch({{"CT", "20"}, {"ID", "00"}}));
  EXPECT_EQ(documents["DATA"].size(), 5u);
  EXPECT_EQ(documents["NI"], 5);
  // A CT that is no number: every row, no count.
  const Json all = Call("GetVentasClientes", InMarch({{"CT", "todos"}}));
  EXPECT_THAT(Keys(all), ElementsAre("TIMEST", "DATA"));
  EXPECT_EQ(all["DATA"].size(), 4u);
  // A page below 1 is a negative SKIP, which the database refuses.
  EXPECT_THAT(Keys(Call("GetDescuentosCabeceraClientes", InMarch({{"CT", 5}, {"PG", 0}}))),
              ElementsAre("TIMEST", "ERROR"));
}

TEST_F(CustomerSalesTest, RequiredKeysAndIdentifiersThatAreNoNumbers) {
  struct Case {
    std::string method;
    Json request;
    std::string message;
  };
  const char* const kNoCount = "Debe indicarse la catidad de datos a devolver";
  // Checks run in a fixed order: CT before FI for the two per-customer methods, even with no FI;
  // GetDocumentosLineasDto needs no CT but wants FI, then ID, and an ID that is no integer gets
  // the conversion message.
  const std::vector<Case> cases = {
      {"GetVentasClientes", Json::object(), kNoCount},
      {"GetDescuentosCabeceraClientes", {{"ID", "0"}}, kNoCount},
      {"GetVentasClientes", {{"CT", 0}}, "Debe indicarse fecha inicial"},
      {"GetDescuentosCabeceraClientes",
       {{"CT", 0}, {"FF", "03-03-2024"}},
       "Debe indicarse fecha inicial"},
      {"GetDocumentosLineasDto", Json::object(), "Debe indicarse fecha inicial"},
      {"GetDocumentosLineasDto", {{"FI", "01-03-2024"}}, "Debe indicarse un identificador"},
      {"GetDocumentosLineasDto",
       {{"FI", "01-03-2024"}, {"ID", "uno"}},
       "'uno' is not a valid integer value"},
      {"GetVentasClientes",
       {{"CT", 0}, {"FI", "01-03-2024"}, {"ID", "C1"}},
       "'C1' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.request.dump());
    const Json answer = Call(c.method, c.request);
    EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
    EXPECT_EQ(answer.value("ERROR", ""), c.message);
  }
  // Each refusal is logged once, as the method name, " error: " and the message, with no user,
  // origin "-" and throughWriteLogBD false.
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), cases.size());
  EXPECT_EQ(records[0].text, std::string("GetVentasClientes error: ") + kNoCount);
  EXPECT_EQ(records[0].user, "");
  EXPECT_EQ(records[0].origin, "-");
  EXPECT_FALSE(records[0].throughWriteLogBD);
  EXPECT_EQ(records[6].text, "GetDocumentosLineasDto error: 'uno' is not a valid integer value");
}

TEST_F(CustomerSalesTest, SortWordsOutsideTheirListAreRefusedBeforeAnySql) {
  // With the ERP database file deleted, any statement would fail with another error, so the
  // expected refusal shows that O is checked first.
  std::filesystem::remove(erp_.Path());
  for (const char* method :
       {"GetVentasClientes", "GetDescuentosCabeceraClientes", "GetDocumentosLineasDto"}) {
    // A second sort term, a NULLS clause and a comment marker are each refused.
    for (const char* sort : {"DESC, 1", "ASC NULLS FIRST", "--"}) {
      SCOPED_TRACE(std::string(method) + " " + sort);
      const Json answer = Call(method, InMarch({{"CT", 0}, {"ID", "1"}, {"O", sort}}));
      EXPECT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR"));
      EXPECT_THAT(answer.value("ERROR", ""), HasSubstr("Valor no permitido en la clave \"O\""));
    }
  }
  // No dump folder appears, so none of the nine calls wrote a statement.
  EXPECT_FALSE(std::filesystem::exists(frame_->dumpFolder));
}

}  // namespace
}  // namespace ovisto::testing
