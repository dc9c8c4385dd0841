/*
 * Builds four report methods over a period: sales, invoiced purchases and outgoing delivery notes
 * summed per calendar unit, and those same notes listed one by one. Each method is one chained
 * declaration of keys, a statement assembled from lines, row mappings and logs. A line with When
 * enters the statement only when its test holds on the request's options. The three grouped
 * methods are paged and counted, and they sort their groups by the unit's number in the direction
 * O gives. The note list sorts by date instead.
 */
#include "service/methods/sales/PeriodSales.h"

#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// The group of a row: the calendar unit of a date column, and the unit's name beside it.
StatementLine GroupingLine(const char* column) {
  // GR's text goes into the SQL twice: once as the EXTRACT unit and once as a quoted literal. With
  // GR of MONTH, every row groups by the month number 1 to 12 and carries NOMBRE 'MONTH'. EXTRACT
  // keeps no year, so the same month of two years falls in one group. The trailing comma and space
  // let the next select column follow directly.
  return Line("EXTRACT(", Opt("GR"), " FROM ", column, ") as AGRUPAR, '", Opt("GR"),
              "' AS NOMBRE, ");
}

// Guards the two pairs of period conditions in kGetVentasFechas: one pair takes this test and the
// other its negation, so exactly one pair is ever in the statement.
const OptionTest kClosingDate = TextIs("TF", "FT");

}  // namespace

// The period bounds the closing date when TF is "FT", otherwise the opening date; the groups
// follow the closing date either way. The opening date is compared by its day, as the closing
// date is, so that documents opened during the last day count.
const DataMethod kGetVentasFechas =
    DataMethod("GetVentasFechas")
        .Keys({GroupingUnitKey().Required(kMissingGrouping),
               PageSizeKey().Required(kMissingPageSize), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("TF", "FT")})
        .Statement(
            {Line("SELECT "), GroupingLine("FECHACIERRE"), Line("SUM(IMPORTETOTAL) AS IMPORTE, "),
             Line("SUM(CASE TIPO WHEN 'T' THEN IMPORTETOTAL ELSE null END) AS IMP_TICK, "),
             Line("SUM(CASE TIPO WHEN 'F' THEN IMPORTETOTAL ELSE null END) AS IMP_FACT, "),
             Line("COUNT(CASE TIPO WHEN 'T' THEN 1 ELSE NULL END) AS NUM_TICK, "),
             Line("COUNT(CASE TIPO WHEN 'F' THEN 1 ELSE NULL END) AS NUM_FACT, "),
             Line("SUM(NCOMENSALES) AS NUM_COMENSALES "), Line("FROM VIEW_DOCS_VENTA "),
             Line("WHERE 1=1 "),
             FromFirstDay("AND ( CAST(FECHACIERRE AS DATE) >= :FECHA_DESDE ) ").When(kClosingDate),
             UpToLastDay("AND ( CAST(FECHACIERRE AS DATE) <= :FECHA_HASTA ) ").When(kClosingDate),
             FromFirstDay("AND ( FECHA_APERTURA >= :FECHA_DESDE ) ").When(Not(kClosingDate)),
             UpToLastDay("AND ( CAST(FECHA_APERTURA AS DATE) <= :FECHA_HASTA ) ")
                 .When(Not(kClosingDate)),
             Line("GROUP BY AGRUPAR"), Line("ORDER BY AGRUPAR ", Opt("O"))})
        .Paged()
        .Counted()
        .Rows({AsString("etiqueta", "AGRUPAR"), AsString("nombre", "NOMBRE"),
               AsFloat("imp_tickets", "IMP_TICK"), AsFloat("imp_facturas", "IMP_FACT"),
               AsInteger("num_tickets", "NUM_TICK"), AsInteger("num_facturas", "NUM_FACT"),
               AsInteger("num_comens", "NUM_COMENSALES")})
        .SuccessLog("GetVentasFechas ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLog);

// Takes only rows with ES 'E', TIPO 10 and FACTURADO 'S'. The period bounds the invoice date
// FECHAFAC, while the groups follow FECHACIERRE, and no TF choice applies here. Only the sum of
// TOTAL is answered, under importe.
const DataMethod kGetComprasFechas =
    DataMethod("GetComprasFechas")
        .Keys({GroupingUnitKey().Required(kMissingGrouping),
               PageSizeKey().Required(kMissingPageSize), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey()})
        .Statement({Line("SELECT "), GroupingLine("FECHACIERRE"), Line("SUM(TOTAL) AS IMPORTE "),
                    Line("FROM VIEW_DOCS_ES "), Line("WHERE ES='E' AND TIPO=10 AND FACTURADO='S' "),
                    FromFirstDay("AND ( CAST(FECHAFAC AS DATE) >= :FECHA_DESDE ) "),
                    UpToLastDay("AND ( CAST(FECHAFAC AS DATE) <= :FECHA_HASTA ) "),
                    Line("GROUP BY AGRUPAR"), Line("ORDER BY AGRUPAR ", Opt("O"))})
        .Paged()
        .Counted()
        .Rows({AsString("etiqueta", "AGRUPAR"), AsString("nombre", "NOMBRE"),
               AsFloat("importe", "IMPORTE")})
        .SuccessLog("GetComprasFechas ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLog);

// Sums and counts, per unit of FECHA, the rows with ES 'S', TIPO_ 10 and FACTURADO 'N'. FECHA both
// bounds the period and forms the groups, and the answer's IAV and NAV hold the total and the
// count.
const DataMethod kGetAlbaranesAgrupados =
    DataMethod("GetAlbaranesAgrupados")
        .Keys({GroupingUnitKey().Required(kMissingGrouping),
               PageSizeKey().Required(kMissingPageSize), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey()})
        .Statement({Line("SELECT "), GroupingLine("FECHA"), Line("SUM(TOTAL) AS IMP_ALB_VEN, "),
                    Line("COUNT(*) AS NUM_ALB_VEN "), Line("FROM VIEW_DOCS_ES "),
                    Line("WHERE TIPO_=10 AND FACTURADO='N' AND ES='S' "),
                    FromFirstDay("AND ( CAST(FECHA AS DATE) >= :FECHA_DESDE ) "),
                    UpToLastDay("AND ( CAST(FECHA AS DATE) <= :FECHA_HASTA ) "),
                    Line("GROUP BY AGRUPAR"), Line("ORDER BY AGRUPAR ", Opt("O"))})
        .Paged()
        .Counted()
        .Rows({AsString("etiqueta", "AGRUPAR"), AsString("nombre", "NOMBRE"),
               AsFloat("IAV", "IMP_ALB_VEN"), AsInteger("NAV", "NUM_ALB_VEN")})
        .SuccessLog("GetAlbaranesAgrupados ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLog);

// CT is required although every note is answered.
const DataMethod kGetAlbaranesDetalle =
    DataMethod("GetAlbaranesDetalle")
        .Keys({PageSizeKey().Required(kMissingPageSize), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey()})
        .Statement({Line("SELECT "), Line("* "), Line("FROM VIEW_DOCS_ES "),
                    Line("WHERE TIPO_=10 AND FACTURADO='N' AND ES='S' "),
                    FromFirstDay("AND ( CAST(FECHA AS DATE) >= :FECHA_DESDE ) "),
                    UpToLastDay("AND ( CAST(FECHA AS DATE) <= :FECHA_HASTA ) "),
                    Line("ORDER BY FECHA ", Opt("O"))})
        .Rows({Constant("tipo", "A"), AsInteger("caja", "CAJA_"), AsInteger("serie", "SERIE_"),
               AsInteger("numero", "NUM_ES"), AsString("vendedor", "VENDEDOR_"),
               AsDateText("fecha", "FECHA").Guarded(), AsString("cliente", "TERCERO"),
               AsString("nombre", "NOMTERCERO"), AsFloat("base", "TOTALBASE"),
               AsFloat("iva", "TOTALIVA"), AsFloat("rec", "TOTALRECARGO"),
               AsFloat("dto", "IMPORTEDTO"), AsFloat("total", "TOTAL")})
        .SuccessLog("GetAlbaranesDetalle ")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
