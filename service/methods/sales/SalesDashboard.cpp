/*
 * Defines two dashboard methods, each answering keys taken from the first row of SQL statements.
 * kGetUltimoDiaVentas reads no request and sums the documents of VIEW_DOCS_VENTA per closing day.
 * kGetSituacionGlobal first computes ANO and requires FI. It then runs five statements in order:
 * sales from FI to FF, then purchase invoices, unbilled delivery notes, open orders and open
 * quotes, the last four each from January 1 of the database's current year. DayOrNull turns a date
 * option into the day that the first statement binds, and kFromFirstOfYear is the condition that
 * the last three statements share.
 */
#include "service/methods/sales/SalesDashboard.h"

#include "platform/fb/DateTime.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "service/frame/FirstRowKeys.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// The day of a date value, or NULL (no row then matches) when it is day 0.
ParamSource DayOrNull(std::string option) {
  // The lambda copies `option`, so the source stays valid after this function returns. It reads
  // the date on each call rather than once, so every request binds its own value.
  return {{option}, [option](const Options& o) -> ParamValue {
            // Returning std::monostate binds NULL, and a comparison with NULL is unknown in SQL,
            // so CAST(FECHACIERRE AS DATE)>=NULL keeps no row. With FI or FF at 0 the first
            // statement groups nothing and returns no row, and OrWithoutRow answers ITV, IFV, NTV
            // and NFV as "0".
            if (o.Date(option) == 0) return std::monostate();
            // Only the date member of the time stamp is bound, so the parameter is a pure day and
            // compares like CAST(FECHACIERRE AS DATE); an FF that carries a time of day still
            // includes its whole day.
            return fb::ToTimestamp(o.Date(option)).date;
          }};
}

// Starts with AND and ends with a space, so it follows a WHERE that already has its own
// conditions. The text '1.1.' joined to the year reads as January 1 whichever order the server
// takes for day and month, since both are 1. The three statements that use it aggregate without
// GROUP BY, so each always returns one row, with COALESCE turning empty sums into 0 and COUNT
// giving 0. The first two statements group by ANO_ACTUAL, so they return no row when nothing
// matches.
const char* const kFromFirstOfYear =
    "AND FECHA>=CAST('1.1.'||EXTRACT(YEAR FROM CURRENT_DATE) AS DATE) ";

}  // namespace

// Sums every document closed up to the current moment per closing day. ORDER BY that day
// descending with FIRST 1 keeps only the latest day with a closed document, so a day without sales
// is skipped, not answered as zero. Within that day, SUM over no rows of a type gives NULL while
// COUNT gives 0; for example, a day with tickets only has IMP_FACT NULL and NUM_FACT 0.
const DataMethod kGetUltimoDiaVentas =
    DataMethod("GetUltimoDiaVentas")
        .WithoutRequest()
        .Answer({FirstRowKeys(
            Select({Line("SELECT FIRST 1 "), Line("SUM(IMPORTETOTAL) AS IMPORTE, "),
                    Line("SUM(CASE TIPO WHEN 'T' THEN IMPORTETOTAL ELSE null END) AS IMP_TICK, "),
                    Line("SUM(CASE TIPO WHEN 'F' THEN IMPORTETOTAL ELSE null END) AS IMP_FACT, "),
                    Line("COUNT(CASE TIPO WHEN 'T' THEN 1 ELSE NULL END) AS NUM_TICK, "),
                    Line("COUNT(CASE TIPO WHEN 'F' THEN 1 ELSE NULL END) AS NUM_FACT, "),
                    Line("SUM(NCOMENSALES) AS NUM_COMENSALES, "),
                    Line("CAST(FECHACIERRE AS DATE) AS FECHA "), Line("FROM VIEW_DOCS_VENTA "),
                    Line("WHERE FECHACIERRE <= cast('NOW' AS TIMESTAMP)"),
                    Line("GROUP BY CAST(FECHACIERRE AS DATE)"),
                    Line("ORDER BY CAST(FECHACIERRE AS DATE) DESC")}),
            {AsDateText("fecha", "FECHA").Guarded(), AsFloat("imp_tickets", "IMP_TICK"),
             AsFloat("imp_facturas", "IMP_FACT"), AsInteger("num_tickets", "NUM_TICK"),
             AsInteger("num_facturas", "NUM_FACT"), AsInteger("num_comens", "NUM_COMENSALES")})})
        .SuccessLog("GetUltimoDiaVentas OK")
        .ErrorLog(ErrorRecord::WriteLog);

// FI and FF bound the sales alone; the other four statements cover the current year. A statement
// without a row answers each of its keys as the text "0".
const DataMethod kGetSituacionGlobal =
    DataMethod("GetSituacionGlobal")
        .LeadingKeys({Computed("ANO", {},
                               [](const Options&) {
                                 // ANO is the year of the service's own clock, formatted with its
                                 // format settings and answered before the other keys. The
                                 // statements take their year from the database's CURRENT_DATE, so
                                 // the two agree only when both clocks stand in the same year.
                                 return Answer(rtl::FormatDateTime("yyyy", rtl::Now(),
                                                                   rtl::ServiceFormatSettings()));
                               })})
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey()})
        .Answer({
            FirstRowKeys(
                Select(
                    {Line("SELECT "), Line("SUM(IMPORTETOTAL) AS IMPORTE, "),
                     Line("SUM(CASE TIPO WHEN 'T' THEN IMPORTETOTAL ELSE null END) AS IMP_TICK, "),
                     Line("SUM(CASE TIPO WHEN 'F' THEN IMPORTETOTAL ELSE null END) AS IMP_FACT, "),
                     Line("COUNT(CASE TIPO WHEN 'T' THEN 1 ELSE NULL END) AS NUM_TICK, "),
                     Line("COUNT(CASE TIPO WHEN 'F' THEN 1 ELSE NULL END) AS NUM_FACT, "),
                     Line("EXTRACT(YEAR FROM CURRENT_DATE) AS ANO_ACTUAL "),
                     Line("FROM VIEW_DOCS_VENTA "),
                     Line("WHERE CAST(FECHACIERRE AS DATE)>=:FECHA_DESDE AND "
                          "CAST(FECHACIERRE AS DATE)<=:FECHA_HASTA ")
                         .Bind("FECHA_DESDE", DayOrNull("FI"))
                         .Bind("FECHA_HASTA", DayOrNull("FF")),
                     Line("GROUP BY ANO_ACTUAL ")})
                    .Dump("query_situacion_global_1.sql"),
                {AsFloat("ITV", "IMP_TICK"), AsFloat("IFV", "IMP_FACT"),
                 AsInteger("NTV", "NUM_TICK"), AsInteger("NFV", "NUM_FACT")})
                .OrWithoutRow("0"),
            FirstRowKeys(
                Select({Line("SELECT "), Line("SUM(TOTAL) AS IMPORTE, "), Line("COUNT(*) AS NUM, "),
                        Line("EXTRACT(YEAR FROM CURRENT_DATE) AS ANO_ACTUAL "),
                        Line("FROM FACTURACOMPRA "),
                        Line("WHERE FECHA>=CAST('1.1.'||EXTRACT(YEAR FROM CURRENT_DATE) "
                             "AS DATE) "),
                        Line("GROUP BY ANO_ACTUAL ")})
                    .Dump("query_situacion_global_2.sql"),
                {AsFloat("IFC", "IMPORTE"), AsInteger("NFC", "NUM")})
                .OrWithoutRow("0"),
            FirstRowKeys(
                Select({Line("SELECT "),
                        Line("COALESCE(SUM(CASE ES WHEN 'S' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_ALB_VEN, "),
                        Line("COALESCE(SUM(CASE ES WHEN 'E' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_ALB_COM, "),
                        Line("COUNT(CASE ES WHEN 'S' THEN 1 ELSE NULL END) AS NUM_ALB_VEN, "),
                        Line("COUNT(CASE ES WHEN 'E' THEN 1 ELSE NULL END) AS NUM_ALB_COM "),
                        Line("FROM VIEW_DOCS_ES "), Line("WHERE TIPO_=10 AND FACTURADO='N' "),
                        Line(kFromFirstOfYear)})
                    .Dump("query_situacion_global_3.sql"),
                {AsFloat("IAV", "IMP_ALB_VEN"), AsInteger("NAV", "NUM_ALB_VEN"),
                 AsFloat("IAC", "IMP_ALB_COM"), AsInteger("NAC", "NUM_ALB_COM")})
                .OrWithoutRow("0"),
            FirstRowKeys(
                Select({Line("SELECT "),
                        Line("COALESCE(SUM(CASE ES WHEN 'S' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_PED_VEN, "),
                        Line("COALESCE(SUM(CASE ES WHEN 'E' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_PED_COM, "),
                        Line("COUNT(CASE ES WHEN 'S' THEN 1 ELSE NULL END) AS NUM_PED_VEN, "),
                        Line("COUNT(CASE ES WHEN 'E' THEN 1 ELSE NULL END) AS NUM_PED_COM "),
                        Line("FROM ( "),
                        Line("\tSELECT 'E' as ES, TIPO_, FECHA, TOTAL, SERVIDO, FINALIZADO, "
                             "ESTADOPEDIDO "),
                        Line("\tFROM ENTRADAALMACEN "), Line("\tUNION ALL "),
                        Line("\tSELECT 'S' as ES, TIPO_, FECHA, TOTAL, SERVIDO, FINALIZADO, "
                             "ESTADOPEDIDO "),
                        Line("\tFROM SALIDAALMACEN "), Line(") "),
                        Line("WHERE TIPO_=9 AND SERVIDO!=1 AND FINALIZADO='N' AND ESTADOPEDIDO!=2"),
                        Line(kFromFirstOfYear)})
                    .Dump("query_situacion_global_4.sql"),
                {AsFloat("IPV", "IMP_PED_VEN"), AsInteger("NPV", "NUM_PED_VEN"),
                 AsFloat("IPC", "IMP_PED_COM"), AsInteger("NPC", "NUM_PED_COM")})
                .OrWithoutRow("0"),
            FirstRowKeys(
                Select({Line("SELECT "),
                        Line("COALESCE(SUM(CASE ES WHEN 'S' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_PRE_VEN, "),
                        Line("COALESCE(SUM(CASE ES WHEN 'E' THEN TOTAL ELSE NULL END),0) AS "
                             "IMP_PRE_COM, "),
                        Line("COUNT(CASE ES WHEN 'S' THEN 1 ELSE NULL END) AS NUM_PRE_VEN, "),
                        Line("COUNT(CASE ES WHEN 'E' THEN 1 ELSE NULL END) AS NUM_PRE_COM "),
                        Line("FROM ( "),
                        Line("\tSELECT 'E' as ES, TIPO_, FECHA, TOTAL, PEDIDO, 0 AS "
                             "ESTADOPRESUPUESTO, FINALIZADO "),
                        Line("\tFROM ENTRADAALMACEN "), Line("\tUNION ALL "),
                        Line("\tSELECT 'S' as ES, TIPO_, FECHA, TOTAL, PEDIDO, ESTADOPRESUPUESTO, "
                             "FINALIZADO "),
                        Line("\tFROM SALIDAALMACEN "), Line(") "),
                        Line("WHERE TIPO_=8 AND PEDIDO!=1 "),
                        Line("AND ESTADOPRESUPUESTO!=2 AND FINALIZADO='N' "),
                        Line(kFromFirstOfYear)})
                    .Dump("query_situacion_global_5.sql"),
                {AsFloat("IRV", "IMP_PRE_VEN"), AsInteger("NRV", "NUM_PRE_VEN"),
                 AsFloat("IRC", "IMP_PRE_COM"), AsInteger("NRC", "NUM_PRE_COM")})
                .OrWithoutRow("0"),
        })
        .SuccessLog("GetSituacionGlobal")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
