/*
 * Answers the receivables and payables portfolio's open due items for a period, with their pending
 * amounts read from the portfolio movements. GetCobrosPendientes uses one statement whose columns
 * and closing clauses depend on the ID key: with the default "0" it returns one summed row per
 * customer, and with any other ID it returns the item rows of that customer. That statement is
 * also counted. GetCartera runs two statements, receivables (types T and C) and payables (type P),
 * over the same period and sort key. Both lists are answered through one shared list of fields, so
 * their rows carry the same keys.
 */
#include "service/methods/cash/PendingPayments.h"

#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "service/frame/ConvertedValues.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// "ID" "0", exactly, asks for one row per customer; any other text names one customer.
const OptionTest kPerCustomer = TextIs("ID", "0");
// Only one of the two tests holds at a time, so only one set of columns and closing clauses goes
// into the statement. For example, ID "17" gives item rows filtered by customer 17 and ordered by
// date, while ID "0" gives grouped rows ordered by amount.
const OptionTest kOneCustomer = Not(kPerCustomer);

// The pending amount of an item is what was charged less what was settled; a side without
// movements counts as 0, so an item charged but never settled is pending in full.
const Query kOpenReceivables =
    Select({Line("SELECT "),
            Line("NULL AS DOCUMENTO, NULL AS FECHA, NULL AS CONCEPTO, ").When(kPerCustomer),
            Line("SUM(VV.IMPORTE) AS IMPORTE, VV.TERCERO_ AS CLIENTE, VV.NOMTERCERO AS NOMBRE, "
                 "C.NOMCOMERCIAL AS COMERCIAL, ")
                .When(kPerCustomer),
            Line("SUM(VMC.PENDIENTE) AS PENDIENTE ").When(kPerCustomer),
            Line("VV.DOCUMENTO AS DOCUMENTO, VV.FECHA AS FECHA, VV.CONCEPTO AS CONCEPTO, ")
                .When(kOneCustomer),
            Line("VV.IMPORTE AS IMPORTE, VV.TERCERO_ AS CLIENTE, VV.NOMTERCERO AS NOMBRE, "
                 "C.NOMCOMERCIAL AS COMERCIAL, ")
                .When(kOneCustomer),
            Line("VMC.PENDIENTE AS PENDIENTE ").When(kOneCustomer),
            Line("FROM VIEW_VENCIMIENTOS VV "),
            Line("LEFT JOIN (SELECT VENCIMIENTO_, COALESCE(SUM(DEBE), 0)-COALESCE(SUM(HABER), 0) "
                 "AS PENDIENTE FROM VIEW_MOVIMIENTOS_CARTERA GROUP BY VENCIMIENTO_) AS VMC ON "
                 "VMC.VENCIMIENTO_=VV.VENCIMIENTO_"),
            Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=VV.TERCERO_ "),
            Line("WHERE (TIPO='T' OR TIPO = 'C') "), Line("AND COBRO_PAGO = 'N' "),
            FromFirstDay("AND ( CAST(VV.FECHA AS DATE) >= :FECHA_DESDE ) "),
            UpToLastDay("AND ( CAST(VV.FECHA AS DATE) <= :FECHA_HASTA ) "),
            Line("GROUP BY CLIENTE, NOMBRE, COMERCIAL ").When(kPerCustomer),
            Line("ORDER BY IMPORTE ", Opt("O")).When(kPerCustomer),
            Line("AND VV.TERCERO_=:ID ").When(kOneCustomer).Bind("ID", IntegerOf("ID_CLIENTE")),
            Line("ORDER BY FECHA ", Opt("O")).When(kOneCustomer)})
        .Counted()
        .Dump("query_get_cobrospendientes.sql");

// The portfolio's two lists share their columns; receivables add the customer's trade name.
const Query kPortfolioReceivables = Select(
    {Line("SELECT "),
     Line("VV.CAJA_ AS CAJA, VV.SERIE_ AS SERIE, VV.FACTURA_ AS FACTURA, VV.TICKET_ AS TICKET, "),
     Line("VV.DOCUMENTO AS DOCUMENTO, VV.FECHA AS FECHA, VV.CONCEPTO AS CONCEPTO, "),
     Line("VV.IMPORTE AS IMPORTE, VV.TERCERO_ AS TERCERO, VV.NOMTERCERO AS NOMBRE, "
          "C.NOMCOMERCIAL AS NOMCOMERCIAL, "),
     Line("(SELECT COALESCE(SUM(DEBE), 0)-COALESCE(SUM(HABER), 0) FROM VIEW_MOVIMIENTOS_CARTERA "
          "VMC WHERE VMC.VENCIMIENTO_=VV.VENCIMIENTO_) AS PENDIENTE "),
     Line("FROM VIEW_VENCIMIENTOS VV "), Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=VV.TERCERO_ "),
     Line("WHERE (TIPO='T' OR TIPO = 'C') "), Line("AND COBRO_PAGO = 'N' "),
     FromFirstDay("AND ( CAST(VV.FECHA AS DATE) >= :FECHA_DESDE ) "),
     UpToLastDay("AND ( CAST(VV.FECHA AS DATE) <= :FECHA_HASTA ) "),
     Line("ORDER BY FECHA ", Opt("O"))});

// Pending is credits less debits here, the reverse sign of receivables. There is no join to
// CLIENTE, so no trade name is selected, and the payables fields take NOMBRE for nom_comercial
// instead.
const Query kPortfolioPayables = Select(
    {Line("SELECT "),
     Line("VV.CAJA_ AS CAJA, VV.SERIE_ AS SERIE, VV.FACTURA_ AS FACTURA, VV.TICKET_ AS TICKET, "),
     Line("DOCUMENTO AS DOCUMENTO, FECHA AS FECHA, CONCEPTO AS CONCEPTO, "),
     Line("IMPORTE AS IMPORTE, TERCERO_ AS TERCERO, NOMTERCERO AS NOMBRE, "),
     Line("(SELECT COALESCE(SUM(HABER), 0)-COALESCE(SUM(DEBE), 0) FROM VIEW_MOVIMIENTOS_CARTERA "
          "VMC WHERE VMC.VENCIMIENTO_=VV.VENCIMIENTO_) as PENDIENTE "),
     Line("FROM VIEW_VENCIMIENTOS VV "), Line("WHERE (TIPO='P') "), Line("AND COBRO_PAGO = 'N' "),
     FromFirstDay("AND ( CAST(FECHA AS DATE) >= :FECHA_DESDE ) "),
     UpToLastDay("AND ( CAST(FECHA AS DATE) <= :FECHA_HASTA ) "),
     Line("ORDER BY FECHA ", Opt("O"))});

// The due date by day; one that cannot be read as a date reads "-".
AnswerField DueDay() {
  return FromRow("fecha", {"FECHA"}, [](const fb::Statement& row, const Options&) {
    // Any std::exception raised while reading or formatting the field is caught, so one bad date
    // turns into "-" for that row and does not fail the whole answer.
    try {
      return Answer(rtl::FormatDateTime("dd/mm/yyyy", FieldDateTime(row.Field("FECHA")),
                                        rtl::ServiceFormatSettings()));
    } catch (const std::exception&) {
      return Answer("-");
    }
  });
}

// Both portfolio lists answer these 13 keys in the same order. partyKey names the counterparty key
// ("cliente" or "proveedor"), tradeNameColumn chooses the column behind nom_comercial, and kind is
// stamped as the constant "tipo".
std::vector<AnswerField> PortfolioFields(const char* partyKey, const char* tradeNameColumn,
                                         const char* kind) {
  return {AsInteger("caja", "CAJA"),
          AsInteger("serie", "SERIE"),
          AsInteger("factura", "FACTURA"),
          AsInteger("ticket", "TICKET"),
          AsString("documento", "DOCUMENTO"),
          DueDay(),
          AsString("concepto", "CONCEPTO"),
          AsFloat("importe", "IMPORTE"),
          AsFloat("pendiente", "PENDIENTE"),
          AsString(partyKey, "TERCERO"),
          AsString("nombre", "NOMBRE"),
          AsString("nom_comercial", tradeNameColumn),
          Constant("tipo", kind)};
}

}  // namespace

// The first day is required, and a request without it fails with kMissingFirstDay. The When step
// turns the ID text into the integer ID_CLIENTE before Rows runs, because the customer filter
// binds that integer. It runs only in one-customer mode, so the per-customer statement never needs
// it. The success record names the ID asked for.
const DataMethod kGetCobrosPendientes =
    DataMethod("GetCobrosPendientes")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), IntegerKey("CT", 0),
               PageKey(), TextKey("ID", "0"), SortKey("O", "ASC")})
        .Answer({When(kOneCustomer, {IntegerFromText("ID_CLIENTE", "ID")}),
                 Rows("DATA", kOpenReceivables,
                      {AsString("documento", "DOCUMENTO"),
                       AsDateText("fecha", "FECHA", "dd/mm/yyyy").Guarded(),
                       AsString("concepto", "CONCEPTO"), AsFloat("importe", "IMPORTE"),
                       AsFloat("pendiente", "PENDIENTE"), AsString("cliente", "CLIENTE"),
                       AsString("nombre", "NOMBRE"), AsString("nom_comercial", "COMERCIAL")})})
        .SuccessLog("GetCobrosPendientes ", Opt("ID"))
        .ErrorLog(ErrorRecord::WriteLogBD);

// Takes no customer or page key: both lists cover every open item of the period, each in date
// order set by O. They are answered under DATA_COBROS and DATA_PAGOS.
const DataMethod kGetCartera =
    DataMethod("GetCartera")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), SortKey("O", "ASC")})
        .Answer(
            {Rows("DATA_COBROS", kPortfolioReceivables,
                  PortfolioFields("cliente", "NOMCOMERCIAL", "C")),
             Rows("DATA_PAGOS", kPortfolioPayables, PortfolioFields("proveedor", "NOMBRE", "P"))})
        .SuccessLog("GetCartera ")
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
