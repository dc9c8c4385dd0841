/*
 * Defines the till list and the till close-out. The close-out reads day FI, till CJ and shift TR
 * and runs seven fixed statements, whose WHERE part DayTillShift picks by TR. It stores their sums
 * as named float values, then derives text totals from those values through Total. StatementOf
 * joins a statement's head to its condition lines. Each Total names the values it reads and
 * formats its number with FloatToStr.
 */
#include "service/methods/cash/CashControl.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/FloatToStr.h"

namespace ovisto {
namespace {

// "TR" 0 is the whole day; any other number, negative ones too, is one shift.
const OptionTest kWholeDay = IntegerIs("TR", 0);

// The day, till and shift conditions of one statement: `wholeDay` binds the day and the till,
// `oneShift` the shift too.
std::vector<StatementLine> DayTillShift(std::string wholeDay, std::string oneShift,
                                        const char* dayParameter = "fecha",
                                        const char* shiftParameter = "TURNO") {
  // The two lines carry complementary conditions, so exactly one applies. TR 0 gives the first,
  // binding the day of FI and CJ as the till. TR 3 gives the second, which also binds 3 as the
  // shift.
  return {Line(std::move(wholeDay))
              .When(kWholeDay)
              .Bind(dayParameter, DayOf("FI"))
              .Bind("CAJA_", IntegerOf("CJ")),
          Line(std::move(oneShift))
              .When(Not(kWholeDay))
              .Bind(dayParameter, DayOf("FI"))
              .Bind("CAJA_", IntegerOf("CJ"))
              .Bind(shiftParameter, IntegerOf("TR"))};
}

// The condition lines go after the head lines, in their own order, to form one statement.
Query StatementOf(std::vector<StatementLine> head, std::vector<StatementLine> conditions) {
  head.insert(head.end(), conditions.begin(), conditions.end());
  return Select(std::move(head));
}

std::vector<StatementLine> TicketDays() {
  return DayTillShift("WHERE (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_)",
                      "WHERE (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_ AND TURNO = :TURNO)");
}
// Invoices count only when TIPO_FACTURA is 1, in both the whole-day and the one-shift case.
std::vector<StatementLine> InvoiceDays() {
  return DayTillShift(
      "WHERE (TIPO_FACTURA=1) AND (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_)",
      "WHERE (TIPO_FACTURA=1) AND (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_ AND TURNO = :TURNO)");
}

// Cash is what was tendered less the change given; a side without any value counts as 0, so
// sales where no change was ever given still show their cash.
const Query kTicketsByPayment =
    StatementOf({Line("SELECT COALESCE(SUM(CONTADO), 0) - COALESCE(SUM(CAMBIO), 0) AS DECONTADO, "
                      "SUM(CUENTA) AS DECUENTA, SUM(TARJETA) AS DETARJETA, SUM(VALE) AS DEVALE, "
                      "SUM(HOSPEX) AS DEHOSPEX"),
                 Line("FROM TICKET")},
                TicketDays());
const Query kInvoicesByPayment =
    StatementOf({Line("SELECT COALESCE(SUM(CONTADO), 0) - COALESCE(SUM(CAMBIO), 0) AS DECONTADO, "
                      "SUM(CUENTA) AS DECUENTA, SUM(TARJETA) AS DETARJETA, SUM(VALE) AS DEVALE"),
                 Line("FROM FACTURA")},
                InvoiceDays());
// For the whole day, the balances of every shift of that till on that day are summed.
const Query kShiftBalances = StatementOf(
    {Line("SELECT SUM(SALDO_APERTURA) AS SALDOSAPERTURA, SUM(SALDO_CIERRE) AS SALDOSCIERRE"),
     Line("FROM CAJATURNO")},
    DayTillShift("WHERE (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_ )",
                 "WHERE (FECHA_APERTURA = :fecha) AND (CAJA_ = :CAJA_ AND TURNO = :TURNO)"));
// Movements carry their day and shift in FECHA_APERTURA_ and TURNO_, unlike tickets and invoices.
const Query kMovementsByPayment = StatementOf(
    {Line("SELECT SUM(CONTADO) AS DECONTADO, SUM(TARJETA) AS DETARJETA"),
     Line("FROM MOVIMIENTOCAJA")},
    DayTillShift("WHERE (FECHA_APERTURA_ = :fecha) AND (CAJA_ = :CAJA_)",
                 "WHERE (FECHA_APERTURA_ = :fecha) AND (CAJA_ = :CAJA_) AND TURNO_=:TURNO"));
// The ticket total leaves out the HOSPEX part of each ticket, which TICKETS_HOTEL reports on its
// own.
const Query kTicketsTotal = StatementOf(
    {Line("SELECT SUM(IMPORTETOTAL-HOSPEX) AS IMPORTETOTAL"), Line("FROM TICKET")}, TicketDays());
const Query kInvoicesTotal = StatementOf(
    {Line("SELECT SUM(IMPORTETOTAL) AS IMPORTETOTAL"), Line("FROM FACTURA")}, InvoiceDays());
// A movement whose concept is missing drops out of the join: it is neither a cash-in nor a
// cash-out.
const Query kMovements = StatementOf(
    {Line("SELECT CM.TIPOMOVIMIENTO AS TIPO, M.IMPORTE AS IMPORTE FROM MOVIMIENTOCAJA M "),
     Line("JOIN CONCEPTOMOVIMIENTOCAJA CM ON (M.CONCEPTO_=CM.CONCEPTO_)")},
    DayTillShift("WHERE FECHA_APERTURA_=:FECHA_APERTURA_ AND CAJA_=:CAJA_ ",
                 "WHERE FECHA_APERTURA_=:FECHA_APERTURA_ AND CAJA_=:CAJA_ AND TURNO_=:TURNO_ ",
                 "FECHA_APERTURA_", "TURNO_"));

// A key whose value is a total written as text in the general float form.
AnswerPart Total(std::string key, std::vector<std::string> uses,
                 std::function<double(const Options&)> total) {
  // The function is moved into the closure, and the key's answer is its result passed through
  // FloatToStr. uses lists the values the function reads.
  return Computed(std::move(key), std::move(uses), [total = std::move(total)](const Options& v) {
    return Answer(rtl::FloatToStr(total(v)));
  });
}
// Shorthand for a total that is one stored value unchanged, the way tsi is OPENING.
AnswerPart Total(std::string key, const std::string& value) {
  return Total(std::move(key), {value}, [value](const Options& v) { return v.Float(value); });
}

}  // namespace

// Takes no keys and answers one row per till, with its number and name as text.
const DataMethod kGetCajas =
    DataMethod("GetCajas")
        .Statement({Line("SELECT CAJA_, NOMBRE "), Line("FROM CAJA "), Line("ORDER BY CAJA_ ASC ")})
        .Rows({AsString("caja", "CAJA_"), AsString("nombre", "NOMBRE")})
        .SuccessLog("GetCajas ")
        .ErrorLog(ErrorRecord::WriteLog);

// The figures are added once the seven statements have run, so a failed call carries none.
const DataMethod kGetControlCaja =
    DataMethod("GetControlCaja")
        .Keys({DateKey("FI", kNow), IntegerKey("CJ", 0), IntegerKey("TR", 0)})
        .Answer({
            Values(
                kTicketsByPayment,
                {FloatValue("TICKETS_CASH", "DECONTADO"), FloatValue("TICKETS_ACCOUNT", "DECUENTA"),
                 FloatValue("TICKETS_CARD", "DETARJETA"), FloatValue("TICKETS_VOUCHER", "DEVALE"),
                 FloatValue("TICKETS_HOTEL", "DEHOSPEX")}),
            Values(kInvoicesByPayment, {FloatValue("INVOICES_CASH", "DECONTADO"),
                                        FloatValue("INVOICES_ACCOUNT", "DECUENTA"),
                                        FloatValue("INVOICES_CARD", "DETARJETA"),
                                        FloatValue("INVOICES_VOUCHER", "DEVALE")}),
            Values(kShiftBalances, {FloatValue("OPENING", "SALDOSAPERTURA"),
                                    FloatValue("CLOSING", "SALDOSCIERRE")}),
            Values(kMovementsByPayment, {FloatValue("MOVEMENTS_CASH", "DECONTADO"),
                                         FloatValue("MOVEMENTS_CARD", "DETARJETA")}),
            Values(kTicketsTotal, {FloatValue("TICKETS_TOTAL", "IMPORTETOTAL")}),
            Values(kInvoicesTotal, {FloatValue("INVOICES_TOTAL", "IMPORTETOTAL")}),
            Values(kMovements, {FloatValue("CASH_INS", "IMPORTE").OnlyRowsWhere("TIPO", 0),
                                FloatValue("CASH_OUTS", "IMPORTE").OnlyRowsWhere("TIPO", 1)})
                .SummedOverRows(),
            Computed("cam", {}, [](const Options&) { return Answer(""); }),
            Total("tsi", "OPENING"),
            Total("tsf", "CLOSING"),
            Total("tvt", "TICKETS_TOTAL"),
            Total("tvf", "INVOICES_TOTAL"),
            Total("tv", {"TICKETS_TOTAL", "INVOICES_TOTAL"},
                  [](const Options& v) {
                    // TICKETS_TOTAL is already net of the HOSPEX part, so tv leaves the hotel
                    // amount out too.
                    return v.Float("TICKETS_TOTAL") + v.Float("INVOICES_TOTAL");
                  }),
            Total("ti", "CASH_INS"),
            Total("tr", "CASH_OUTS"),
            Total("tco", "TICKETS_CASH"),
            Total("tta", "TICKETS_CARD"),
            Total("tct", "TICKETS_ACCOUNT"),
            Total("tva", "TICKETS_VOUCHER"),
            Total("tho", "TICKETS_HOTEL"),
            Total("fco", "INVOICES_CASH"),
            Total("fta", "INVOICES_CARD"),
            Total("fcu", "INVOICES_ACCOUNT"),
            Total("fva", "INVOICES_VOUCHER"),
            Total("ico", "MOVEMENTS_CASH"),
            Total("ita", "MOVEMENTS_CARD"),
            Total("rco", "CASH_OUTS"),
            Total("ttco", {"TICKETS_CASH", "INVOICES_CASH", "MOVEMENTS_CASH", "CASH_OUTS"},
                  [](const Options& v) {
                    // Cash total is cash from tickets, invoices and movements, less cash-outs: 100
                    // + 50 + 20 - 30 gives 140. CASH_INS is not added.
                    return v.Float("TICKETS_CASH") + v.Float("INVOICES_CASH") +
                           v.Float("MOVEMENTS_CASH") - v.Float("CASH_OUTS");
                  }),
            Total("ttta", {"TICKETS_CARD", "INVOICES_CARD", "MOVEMENTS_CARD"},
                  [](const Options& v) {
                    // The card total takes no cash-out deduction; it adds the three card sums.
                    return v.Float("TICKETS_CARD") + v.Float("INVOICES_CARD") +
                           v.Float("MOVEMENTS_CARD");
                  }),
            Total("ttcu", {"TICKETS_ACCOUNT", "INVOICES_ACCOUNT"},
                  [](const Options& v) {
                    return v.Float("TICKETS_ACCOUNT") + v.Float("INVOICES_ACCOUNT");
                  }),
            Total("ttva", {"TICKETS_VOUCHER", "INVOICES_VOUCHER"},
                  [](const Options& v) {
                    return v.Float("TICKETS_VOUCHER") + v.Float("INVOICES_VOUCHER");
                  }),
            Total("ttho", "TICKETS_HOTEL"),
            // closing balances against what should be in the till: everything, then cash only
            Total(
                "tca",
                {"CLOSING", "OPENING", "CASH_INS", "CASH_OUTS", "TICKETS_TOTAL", "INVOICES_TOTAL"},
                [](const Options& v) {
                  // sales is every ticket and invoice amount whatever the payment, without the
                  // HOSPEX part.
                  const double sales = v.Float("TICKETS_TOTAL") + v.Float("INVOICES_TOTAL");
                  // Closing 500, opening 100, cash-ins 20, cash-outs 30 and sales 400 give 500 -
                  // (100 + 20 - 30 + 400) = 10. So a positive tca means the closing balance
                  // exceeds the expected one.
                  return v.Float("CLOSING") -
                         (v.Float("OPENING") + v.Float("CASH_INS") - v.Float("CASH_OUTS") + sales);
                }),
            Total("tcb",
                  {"CLOSING", "OPENING", "TICKETS_CASH", "INVOICES_CASH", "MOVEMENTS_CASH",
                   "CASH_OUTS"},
                  [](const Options& v) {
                    // Closing 500, opening 100, cash from tickets 250, invoices 80, movements 20
                    // and cash-outs 30 give 500 - (100 + 250 + 80 + 20 - 30) = 500 - 420 = 80.
                    return v.Float("CLOSING") - (v.Float("OPENING") + v.Float("TICKETS_CASH") +
                                                 v.Float("INVOICES_CASH") +
                                                 v.Float("MOVEMENTS_CASH") - v.Float("CASH_OUTS"));
                  }),
        })
        .SuccessLog("GetControlCaja ")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
