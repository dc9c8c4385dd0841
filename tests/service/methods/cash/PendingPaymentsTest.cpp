/*
 * Tests the GetCobrosPendientes and GetCartera service methods against the data set that
 * CashFixture loads, with the receivables and payables listed below. Each test calls a method
 * through Call, checks the answer's keys in order and its data, then empties the log with TakeLog
 * and compares each record. Changes made with ChangeErp stay in force for the rest of a test. That
 * is why each loop that runs twice makes its one-sided change only on the second pass. The error
 * test also checks that refused requests never leave the statement file that Dumped looks for.
 */
#include <gmock/gmock.h>

#include "tests/service/methods/cash/CashFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Open receivables of the data set (due date relative to today; movements charged / settled):
//   1 invoice 3/1, customer 1, -10, 181.50; charged 181.50, settled 81.50 -> 100 pending
//   4 ticket 2/4,  customer 1, -1,  22;     charged 22                    -> 22
//   2 invoice 3/3, customer 3, today, 44;   charged 44                    -> 44
//   5 ticket 1/9,  customer 2, +5,  15;     no movement                   -> 0
// open payables:
//   6 FC 1/1, supplier 1, -5, 1000; settled 1000, charged 400 -> 600
//   7 FC 1/2, supplier 2, +30, 605; settled 605                -> 605
Json Period(Json more = Json::object()) {
  // FI is always overwritten with Day(-30), so callers cannot move the start of the period. FF is
  // set to Day(30) only when the caller gave none, so a case can still end the period earlier, as
  // the up-to-today case does. Both bounds frame every due date of the data set, which run from
  // -10 to +30 days.
  more["FI"] = Day(-30);
  if (!more.contains("FF")) more["FF"] = Day(30);
  return more;
}

// Builds a summary row of one customer. The row has no document, no concept and the date
// "30-12-1899", and carries the sums of that customer's items.
Json Customer(const std::string& number, const std::string& name, const std::string& tradeName,
              double amount, double pending) {
  return {{"documento", ""},   {"fecha", "30-12-1899"},     {"concepto", ""},
          {"importe", amount}, {"pendiente", pending},      {"cliente", number},
          {"nombre", name},    {"nom_comercial", tradeName}};
}

// Builds a detail row of customer 1, the only customer whose items any case asks for.
Json Item(const std::string& document, int days, const std::string& description, double amount,
          double pending) {
  return {{"documento", document},          {"fecha", Day(days)},
          {"concepto", description},        {"importe", amount},
          {"pendiente", pending},           {"cliente", "1"},
          {"nombre", "José Martín Ibáñez"}, {"nom_comercial", "Cafetería Martín"}};
}

const Json kCustomer2 = Customer("2", "Peña Ibáñez, S.L.", "Bodega La Peña", 15, 0);
const Json kCustomer3 = Customer("3", "Lucía Fernández Núñez", "Boutique Lucía", 44, 44);
// Customer 1 adds up the invoice and the ticket: amount 181.50 + 22 = 203.5 and pending 100 + 22 =
// 122. Customer 2's only item has no movement, so its pending is 0.
const Json kCustomer1 = Customer("1", "José Martín Ibáñez", "Cafetería Martín", 203.5, 122);

// Movements whose other side is left empty instead of 0: the figures stay the same.
constexpr const char* kOneSidedMovements =
    "UPDATE MOVIMIENTOCARTERA SET HABER = NULL WHERE HABER = 0;\n"
    "UPDATE MOVIMIENTOCARTERA SET DEBE = NULL WHERE DEBE = 0;\n";

using PendingPaymentsTest = CashFixture;

TEST_F(PendingPaymentsTest, PendingCollectionsPerCustomerAndOfOneCustomer) {
  for (const bool oneSided : {false, true}) {
    SCOPED_TRACE(oneSided ? "movements on one side only" : "movements with 0 on the other side");
    // The change is made once and is never undone, so every case of the second pass runs on NULL
    // sides.
    if (oneSided) ChangeErp(kOneSidedMovements);
    struct Case {
      Json request;
      Json expected;
      std::string log;
    };
    const Json invoice = Item("F 3/1", -10, "Factura 3/1", 181.5, 100);
    const Json ticket = Item("T 2/4", -1, "Ticket a cuenta 2/4", 22, 22);
    // The ID picks the shape of the answer. A missing ID or ID 0 gives the per-customer summary,
    // and a customer number, as text or as a number, gives that customer's items. The log text
    // carries the ID as the request gave it, or 0 when there is none.
    const std::vector<Case> cases = {
        {Period(), {kCustomer2, kCustomer3, kCustomer1}, "GetCobrosPendientes 0"},
        {Period({{"ID", 0}, {"O", "desc"}}),
         {kCustomer1, kCustomer3, kCustomer2},
         "GetCobrosPendientes 0"},
        // an empty direction leaves the database's own, ascending order
        {Period({{"O", ""}}), {kCustomer2, kCustomer3, kCustomer1}, "GetCobrosPendientes 0"},
        {Period({{"ID", "1"}}), {invoice, ticket}, "GetCobrosPendientes 1"},
        {Period({{"ID", 1}, {"O", "DESC"}}), {ticket, invoice}, "GetCobrosPendientes 1"},
        // up to today only: item 5 (+5) drops, customer 2 with it
        {Period({{"FF", Day(0)}}), {kCustomer3, kCustomer1}, "GetCobrosPendientes 0"},
        // "00" is not the summary: it names customer 0, who owes nothing
        {Period({{"ID", "00"}}), Json::array(), "GetCobrosPendientes 00"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.request.dump());
      const Json answer = Call("GetCobrosPendientes", c.request);
      // No CT key is sent, so the answer has no NI count.
      ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
      EXPECT_EQ(answer["DATA"], c.expected);
      const auto records = TakeLog();
      ASSERT_EQ(records.size(), 1u);
      // Each successful call writes exactly one level-2 record with the session's user "JDOE" and
      // origin "1-Tienda".
      EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", c.log, true}));
    }
  }
  // The statement file is expected only after successful calls have run. The error test below
  // expects it to be absent.
  EXPECT_TRUE(Dumped("query_get_cobrospendientes.sql"));
}

TEST_F(PendingPaymentsTest, PagesOfCustomersAndTheirCount) {
  // With 2 rows per page and 3 customers, page 2 holds only the third row of the ascending order,
  // customer 1.
  const Json page2 = Call("GetCobrosPendientes", Period({{"CT", 2}, {"PG", 2}}));
  ASSERT_THAT(Keys(page2), ElementsAre("TIMEST", "DATA")) << page2.dump();
  EXPECT_EQ(page2["DATA"], Json::array({kCustomer1}));
  const Json counted = Call("GetCobrosPendientes", Period({{"CT", 20}}));
  // With CT 20 and no PG, NI follows DATA, and both count all 3 customers.
  ASSERT_THAT(Keys(counted), ElementsAre("TIMEST", "DATA", "NI")) << counted.dump();
  EXPECT_EQ(counted["DATA"].size(), 3u);
  EXPECT_EQ(counted["NI"], 3);
  // Customer 1 has 2 items, so page 2 of 20 rows is empty. NI still reports 2, which shows that it
  // counts all matching rows and not the rows of the page.
  const Json items = Call("GetCobrosPendientes", Period({{"CT", 20}, {"PG", 2}, {"ID", "1"}}));
  EXPECT_EQ(items["DATA"], Json::array());
  EXPECT_EQ(items["NI"], 2);
}

TEST_F(PendingPaymentsTest, RequestValuesNeverReachTheStatementText) {
  struct Case {
    Json request;
    std::string error;
  };
  // The expected messages show the rejected value as the answer gives it. For the ID "1 OR 1=1",
  // the '=' appears as a blank.
  const std::vector<Case> cases = {
      {{{"FF", Day(30)}}, "Debe indicarse fecha inicial"},
      {Period({{"ID", "1 OR 1=1"}}), "'1 OR 1 1' is not a valid integer value"},
      {Period({{"ID", "uno"}}), "'uno' is not a valid integer value"},
      {Period({{"O", "ASC, CLIENTE"}}),
       "Valor no permitido en la clave \"O\": \"ASC, CLIENTE\" (se admite: ASC, DESC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetCobrosPendientes", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
    EXPECT_EQ(answer["ERROR"], c.error);
    const auto records = TakeLog();
    ASSERT_EQ(records.size(), 1u);
    // Keys are read before the session's user and connection: a missing or refused key is
    // logged without them.
    const bool beforeSession =
        c.error.rfind("Debe ", 0) == 0 || c.error.rfind("Valor no permitido", 0) == 0;
    // A refused key is logged at level 0. Before the session is read it has user "" and origin
    // "0--". A value that fails later, as an integer, carries the session's user and origin.
    EXPECT_EQ(records[0],
              (LogRecord{0, beforeSession ? "" : "JDOE", beforeSession ? "0--" : "1-Tienda",
                         "GetCobrosPendientes error: " + c.error, true}));
  }
  // none of them got as far as the statement
  EXPECT_FALSE(Dumped("query_get_cobrospendientes.sql"));
}

// The party's key depends on kind: "cliente" for "C" and "proveedor" for anything else. This lets
// one helper build both receivables and payables.
Json PortfolioItem(int caja, int serie, int factura, int ticket, const std::string& document,
                   int days, const std::string& description, double amount, double pending,
                   const std::string& party, const std::string& name, const std::string& tradeName,
                   const std::string& kind) {
  return {{"caja", caja},
          {"serie", serie},
          {"factura", factura},
          {"ticket", ticket},
          {"documento", document},
          {"fecha", Day(days)},
          {"concepto", description},
          {"importe", amount},
          {"pendiente", pending},
          {kind == "C" ? "cliente" : "proveedor", party},
          {"nombre", name},
          {"nom_comercial", tradeName},
          {"tipo", kind}};
}

TEST_F(PendingPaymentsTest, ThePortfolioOfReceivablesAndPayables) {
  // The receivables come in the order of their due dates here: -10, -1, 0 and +5 days. Item 5
  // keeps pending 0 because it has no movement.
  const Json receivables = {PortfolioItem(1, 3, 1, 0, "F 3/1", -10, "Factura 3/1", 181.5, 100, "1",
                                          "José Martín Ibáñez", "Cafetería Martín", "C"),
                            PortfolioItem(2, 2, 0, 4, "T 2/4", -1, "Ticket a cuenta 2/4", 22, 22,
                                          "1", "José Martín Ibáñez", "Cafetería Martín", "C"),
                            PortfolioItem(2, 3, 3, 0, "F 3/3", 0, "Factura 3/3", 44, 44, "3",
                                          "Lucía Fernández Núñez", "Boutique Lucía", "C"),
                            PortfolioItem(1, 1, 0, 9, "T 1/9", 5, "Vale pendiente", 15, 0, "2",
                                          "Peña Ibáñez, S.L.", "Bodega La Peña", "C")};
  const Json payables = {
      PortfolioItem(0, 1, 1, 0, "FC 1/1", -5, "Compra de aceite", 1000, 600, "1",
                    "Distribuciones Cañada, S.A.", "Distribuciones Cañada, S.A.", "P"),
      PortfolioItem(0, 1, 2, 0, "FC 1/2", 30, "Compra de ropa", 605, 605, "2",
                    "Lácteos del Norte, S.L.", "Lácteos del Norte, S.L.", "P")};
  for (const bool oneSided : {false, true}) {
    SCOPED_TRACE(oneSided ? "movements on one side only" : "movements with 0 on the other side");
    if (oneSided) ChangeErp(kOneSidedMovements);
    // The portfolio is checked on both passes, so the pending figures must not change when a
    // movement's other side is NULL instead of 0.
    const Json answer = Call("GetCartera", Period());
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA_COBROS", "DATA_PAGOS")) << answer.dump();
    EXPECT_EQ(answer["DATA_COBROS"], receivables);
    EXPECT_EQ(answer["DATA_PAGOS"], payables);
  }
  Json reversed = receivables;
  std::reverse(reversed.begin(), reversed.end());
  // With "O" set to "DESC", the receivables come back in exactly reversed order.
  EXPECT_EQ(Call("GetCartera", Period({{"O", "DESC"}}))["DATA_COBROS"], reversed);

  // a receivable of a customer the customer table lacks is still listed
  ChangeErp(
      "INSERT INTO VENCIMIENTO VALUES (9, CURRENT_DATE + 6, 5.00, 'N', NULL, 'T 1/10', 'Sin "
      "ficha');\n"
      "INSERT INTO VENCIMIENTOTPV VALUES (9, 77, 1, 1, 10);\n");
  // The added item belongs to customer 77, who has no row in the customer table. It is still
  // listed, with empty name and trade name, and it comes fifth because it is due in +6 days, after
  // every other receivable.
  const Json withStranger = Call("GetCartera", Period());
  ASSERT_EQ(withStranger["DATA_COBROS"].size(), 5u);
  EXPECT_EQ(withStranger["DATA_COBROS"][4],
            PortfolioItem(1, 1, 0, 10, "T 1/10", 6, "Sin ficha", 5, 0, "77", "", "", "C"));

  const auto records = TakeLog();
  // Four calls are logged: the two passes of the loop, the DESC call and the call after the
  // insert. The first record's text ends in a blank.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetCartera ", true}));
  // GetCartera never writes the file of the pending-collections statement.
  EXPECT_FALSE(Dumped("query_get_cobrospendientes.sql"));

  // Without FI, GetCartera fails before reading the session, just as GetCobrosPendientes does.
  const Json missing = Call("GetCartera", {{"FF", Day(30)}});
  ASSERT_THAT(Keys(missing), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(missing["ERROR"], "Debe indicarse fecha inicial");
  EXPECT_THAT(
      TakeLog(),
      ElementsAre(LogRecord{0, "", "0--", "GetCartera error: Debe indicarse fecha inicial", true}));
}

}  // namespace
}  // namespace ovisto::testing
