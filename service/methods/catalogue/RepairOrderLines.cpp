/*
 * Builds one statement that lists the lines of repair-order jobs in a period: materials from the
 * exit lines, then labour, machines and other process items, each from its own table. Branches
 * writes four SELECTs with the same column aliases, appends the same filter to each, joins them
 * with UNION and wraps the whole in an outer SELECT sorted by column position. Filter decides for
 * each request which state, finished, invoiced and period lines take part. The data method then
 * maps the union's columns to the answer's fields.
 */
#include "service/methods/catalogue/RepairOrderLines.h"

#include <string>
#include <vector>

#include "service/methods/common/OptionKeys.h"
#include "service/methods/common/TrimmedText.h"

namespace ovisto {
namespace {

// "TF" equal to "FC", its preset, puts the period on each line's consumption date; any other value
// puts it on the order's date. The two period lines use this test and its negation, so exactly one
// of them is added.
const OptionTest kConsumptionDates = TextIs("TF", "FC");

// The filter that closes each of the four kinds of line: repair-order jobs, the state and flags
// asked for, the period on the lines' consumption dates ("TF" "FC") or on the orders' dates.
// Its pieces stand on lines of their own, each added when its condition holds.
std::vector<StatementLine> Filter() {
  return {
      Line("WHERE OT.TIPO_=24 "),
      Line("AND OREP.ESTADO_=:ESTADO_ ")
          .When(Not(TextIs("ES", "TODOS")))
          .Bind("ESTADO_", TextOf("ES")),
      Line("AND OREP.FINALIZADA='S' ").When(TextIs("FN", "S")),
      Line("AND OREP.FACTURADA='S' ").When(TextIs("FR", "S")),
      WithinPeriod("AND CAST(FECHA_CONSUMO AS DATE)>=:FECHA_DESDE AND CAST(FECHA_CONSUMO AS "
                   "DATE)<=:FECHA_HASTA ")
          .When(kConsumptionDates),
      WithinPeriod("AND CAST(OREP.FECHA AS DATE)>=:FECHA_DESDE AND CAST(OREP.FECHA AS "
                   "DATE)<=:FECHA_HASTA ")
          .When(Not(kConsumptionDates)),
  };
}

// Every kind must keep the same number and order of columns, because UNION matches them by
// position. The outer ORDER BY 1,2,6,5 refers to them by number: 1 SERIE_, 2 NUMERO_, 6
// NUMERO_LINEA, 5 TRABAJO_LINEA.
std::vector<StatementLine> Branches() {
  // Materials compute TOTAL as base, VAT and surcharge, each less the DTO percentage. For example,
  // base 100, VAT 21, surcharge 0 and DTO 10 give 90 + 18.9 + 0 = 108.9. The other kinds take
  // their stored VENTATOTAL. Labour takes SEXAGESIMAL from the operator's first magnitude when
  // MAG_OPERARIO is 1 and from the second otherwise, and other process items answer 'N'. Only the
  // materials join ORDEN_TRABAJO on TIPO_ as well.
  const std::vector<std::vector<StatementLine>> kinds = {
      {
          Line("SELECT OT.SERIE_ AS SERIE_, OT.NUMERO_ AS NUMERO_, OT.TRABAJO_ AS TRABAJO_, "
               "TREP.DESCRIPCION AS TRABAJO_DESC, OT.NUMLIN AS TRABAJO_LINEA, LS.NUM_LIN AS "
               "NUMERO_LINEA, '1-MAT' AS TIPO_LINEA,"),
          Line("LS.ARTICULO_ AS ARTICULO, LS.CONCEPTO AS CONCEPTO, LS.CANTIDAD AS CANTIDAD, "
               "CAST(LS.FECHA_CONSUMO AS TIMESTAMP) AS FECHA_CONSUMO,"),
          Line("LS.PRECIOVENTA AS PRECIO, LS.BASE AS BASE, LS.IMPORTEIVA AS IVA, "
               "LS.IMPORTERECARGO AS REC, LS.DTO AS DTO,"),
          Line("((LS.BASE-(LS.BASE*LS.DTO/100))+(LS.IMPORTEIVA-(LS.IMPORTEIVA*LS.DTO/100))+(LS."
               "IMPORTERECARGO-(LS.IMPORTERECARGO*LS.DTO/100))) AS TOTAL, "),
          Line("LS.IMPORTETOTAL AS TOTAL_COSTE, OREP.FECHA AS FECHA, "),
          Line("MAG.SEXAGESIMAL AS SEXAGESIMAL, "),
          Line("OREP.VENDEDOR_ AS VENDEDOR "),
          Line("FROM LINEASALIDA LS"),
          Line("LEFT JOIN ORDEN_TRABAJO OT ON OT.TIPO_=LS.TIPO_ AND OT.SERIE_ = LS.SERIE_ AND "
               "OT.NUMERO_=LS.NUMERO_ AND OT.TRABAJO_=LS.TRABAJO_"),
          Line("LEFT JOIN ORDEN_REPARACION OREP ON OT.SERIE_=OREP.SERIE_ AND "
               "OT.NUMERO_=OREP.NUMERO_"),
          Line("LEFT JOIN TRABAJO_REPARACION TREP ON OT.TRABAJO_=TREP.TRABAJO_ "),
          Line("LEFT JOIN MAGNITUD MAG ON MAG.MAGNITUD_=LS.MAGNITUD_ "),
      },
      {
          Line("SELECT OT.SERIE_ AS SERIE_, OT.NUMERO_ AS NUMERO_, OT.TRABAJO_ AS TRABAJO_, "
               "TREP.DESCRIPCION AS TRABAJO_DESC, OT.NUMLIN AS TRABAJO_LINEA, OTMO.NUMLIN AS "
               "NUMERO_LINEA, '2-MO' AS TIPO_LINEA,"),
          Line("OTMO.VENDEDOR_ AS ARTICULO, V.NOMBRE AS CONCEPTO, OTMO.CANTIDAD AS CANTIDAD, "
               "CAST(OTMO.FECHA_CONSUMO AS TIMESTAMP) AS FECHA_CONSUMO,"),
          Line("OTMO.VENTAUD AS PRECIO, OTMO.BASE AS BASE, OTMO.IMPORTEIVA AS IVA, "
               "OTMO.IMPORTERECARGO AS REC, OTMO.PORDTO AS DTO,"),
          Line("OTMO.VENTATOTAL AS TOTAL,"),
          Line("OTMO.COSTETOTAL AS TOTAL_COSTE, OREP.FECHA AS FECHA,"),
          Line("(CASE OTMO.MAG_OPERARIO WHEN 1 THEN MAG1.SEXAGESIMAL ELSE MAG2.SEXAGESIMAL END) "
               "AS SEXAGESIMAL,"),
          Line("OREP.VENDEDOR_ AS VENDEDOR "),
          Line("FROM ORDEN_TRABAJO_MO OTMO"),
          Line("LEFT JOIN ORDEN_TRABAJO OT ON OT.SERIE_ = OTMO.SERIE_ AND "
               "OT.NUMERO_=OTMO.NUMERO_ AND OT.TRABAJO_=OTMO.TRABAJO_"),
          Line("LEFT JOIN ORDEN_REPARACION OREP ON OT.SERIE_=OREP.SERIE_ AND "
               "OT.NUMERO_=OREP.NUMERO_"),
          Line("LEFT JOIN VENDEDOR V ON V.VENDEDOR_=OTMO.VENDEDOR_ "),
          Line("LEFT JOIN TRABAJO_REPARACION TREP ON OT.TRABAJO_=TREP.TRABAJO_ "),
          Line("LEFT JOIN MAGNITUD MAG1 ON MAG1.MAGNITUD_=V.MAGNITUD_ "),
          Line("LEFT JOIN MAGNITUD MAG2 ON MAG2.MAGNITUD_=V.MAGNITUD2_ "),
      },
      {
          Line("SELECT OT.SERIE_ AS SERIE_, OT.NUMERO_ AS NUMERO_, OT.TRABAJO_ AS TRABAJO_, "
               "TREP.DESCRIPCION AS TRABAJO_DESC, OT.NUMLIN AS TRABAJO_LINEA, OTMAQ.NUMLIN AS "
               "NUMERO_LINEA, '3-MAQ' AS TIPO_LINEA,"),
          Line("OTMAQ.MAQUINA_ AS ARTICULO, M.DESCRIPCION AS CONCEPTO, OTMAQ.CANTIDAD AS "
               "CANTIDAD, CAST(OTMAQ.FECHA_CONSUMO AS TIMESTAMP) AS FECHA_CONSUMO,"),
          Line("OTMAQ.VENTAUD AS PRECIO, OTMAQ.BASE AS BASE, OTMAQ.IMPORTEIVA AS IVA, "
               "OTMAQ.IMPORTERECARGO AS REC, OTMAQ.PORDTO AS DTO,"),
          Line("OTMAQ.VENTATOTAL AS TOTAL,"),
          Line("OTMAQ.COSTETOTAL AS TOTAL_COSTE, OREP.FECHA AS FECHA,"),
          Line("MAG.SEXAGESIMAL AS SEXAGESIMAL,"),
          Line("OREP.VENDEDOR_ AS VENDEDOR "),
          Line("FROM ORDEN_TRABAJO_MAQ OTMAQ"),
          Line("LEFT JOIN ORDEN_TRABAJO OT ON OT.SERIE_ = OTMAQ.SERIE_ AND "
               "OT.NUMERO_=OTMAQ.NUMERO_ AND OT.TRABAJO_=OTMAQ.TRABAJO_"),
          Line("LEFT JOIN ORDEN_REPARACION OREP ON OT.SERIE_=OREP.SERIE_ AND "
               "OT.NUMERO_=OREP.NUMERO_"),
          Line("LEFT JOIN MAQUINA M ON M.MAQUINA_=OTMAQ.MAQUINA_ "),
          Line("LEFT JOIN TRABAJO_REPARACION TREP ON OT.TRABAJO_=TREP.TRABAJO_ "),
          Line("LEFT JOIN MAGNITUD MAG ON MAG.MAGNITUD_=M.MAGNITUD_ "),
      },
      {
          Line("SELECT OT.SERIE_ AS SERIE_, OT.NUMERO_ AS NUMERO_, OT.TRABAJO_ AS TRABAJO_, "
               "TREP.DESCRIPCION AS TRABAJO_DESC, OT.NUMLIN AS TRABAJO_LINEA, OTOT.NUMLIN AS "
               "NUMERO_LINEA, '4-OT' AS TIPO_LINEA,"),
          Line("OTOT.ITEMPROCESOVARIOS_ AS ARTICULO, I.DESCRIPCION AS CONCEPTO, OTOT.CANTIDAD AS "
               "CANTIDAD, CAST(OTOT.FECHA_CONSUMO AS TIMESTAMP) AS FECHA_CONSUMO,"),
          Line("OTOT.VENTAUD AS PRECIO, OTOT.BASE AS BASE, OTOT.IMPORTEIVA AS IVA, "
               "OTOT.IMPORTERECARGO AS REC, OTOT.PORDTO AS DTO,"),
          Line("OTOT.VENTATOTAL AS TOTAL,"),
          Line("OTOT.COSTETOTAL AS TOTAL_COSTE, OREP.FECHA AS FECHA,"),
          Line("'N' AS SEXAGESIMAL,"),
          Line("OREP.VENDEDOR_ AS VENDEDOR "),
          Line("FROM ORDEN_TRABAJO_OT OTOT"),
          Line("LEFT JOIN ORDEN_TRABAJO OT ON OT.SERIE_ = OTOT.SERIE_ AND "
               "OT.NUMERO_=OTOT.NUMERO_ AND OT.TRABAJO_=OTOT.TRABAJO_"),
          Line("LEFT JOIN ORDEN_REPARACION OREP ON OT.SERIE_=OREP.SERIE_ AND "
               "OT.NUMERO_=OREP.NUMERO_"),
          Line("LEFT JOIN ITEMPROCESOVARIOS I ON "
               "I.ITEMPROCESOVARIOS_=OTOT.ITEMPROCESOVARIOS_ "),
          Line("LEFT JOIN TRABAJO_REPARACION TREP ON OT.TRABAJO_=TREP.TRABAJO_ "),
      },
  };
  // The outer SELECT * lets one ORDER BY apply to the whole union rather than to its last branch
  // alone.
  std::vector<StatementLine> lines = {Line("SELECT * FROM (")};
  // The filter is built once, and the same lines are inserted after each branch, so all four kinds
  // answer to the same state, flag and period conditions.
  const std::vector<StatementLine> filter = Filter();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // UNION goes between the branches, never before the first. Being plain UNION, it also drops
    // rows that are equal in every column.
    if (i > 0) lines.push_back(Line("UNION"));
    lines.insert(lines.end(), kinds[i].begin(), kinds[i].end());
    // The filter follows each branch's joins, because every SELECT of the union needs its own
    // WHERE.
    lines.insert(lines.end(), filter.begin(), filter.end());
  }
  lines.push_back(Line(")"));
  // Sorts by series, order number, the line's own number and then the job's line, all by position
  // in the shared column list.
  lines.push_back(Line("ORDER BY 1,2,6,5 "));
  return lines;
}

}  // namespace

// The four kinds of line share their columns through a UNION, sorted by order, the line's own
// number and the job's line. Only dates are compared; "TF" other than "FC" applies the period to
// the orders' dates. The codes asked for are bound.
const DataMethod kGetLineasOrdenesReparacion =
    DataMethod("GetLineasOrdenesReparacion")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("ES", "TODOS"),
               TextKey("TF", "FC"), TextKey("FN"), TextKey("FR")})
        .Statement(Branches())
        .Dump("query_lineas_ordenes.sql")
        .Rows({AsString("articulo", "ARTICULO"), AsString("concepto", "CONCEPTO"),
               AsFloat("cantidad", "CANTIDAD"), AsDateText("fecha", "FECHA").Guarded(),
               AsDateText("fecha_consumo", "FECHA_CONSUMO").Guarded(), AsFloat("precio", "PRECIO"),
               AsFloat("base", "BASE"), AsFloat("iva", "IVA"), AsFloat("rec", "REC"),
               AsFloat("dto", "DTO"), AsFloat("total", "TOTAL"), AsString("vendedor", "VENDEDOR"),
               AsInteger("serie", "SERIE_"), AsInteger("numero", "NUMERO_"),
               AsTrimmedString("tipo_trabajo", "TIPO_LINEA"),
               AsTrimmedString("trabajo_desc", "TRABAJO_DESC"), AsInteger("linea", "NUMERO_LINEA"),
               AsFloat("coste", "TOTAL_COSTE"), AsTrimmedString("sexagesimal", "SEXAGESIMAL")})
        .SuccessLog("GetLineasOrdenesReparacion")
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
