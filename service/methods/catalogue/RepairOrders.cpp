/*
 * Defines the repair-order methods: a period's summary by stage, the list of states, and a
 * period's orders, either plain or one row per job. SummaryLines chains a total over all orders
 * with four stage queries by UNION. Each part is a count and a sum of VENTATOTAL, and each is
 * bound to the period through WithinPeriod. The orders list is built from fixed lines switched by
 * the "GR", "ES", "FN" and "FR" tests, and JobOrOrder uses the same "GR" test for each row. Both
 * period methods put the current year under "ANO" ahead of their other keys.
 */
#include "service/methods/catalogue/RepairOrders.h"

#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// Each stage already has a WHERE with its own condition, so the period joins it with AND. The
// "TODAS" total has no condition of its own, so it writes its own WHERE instead.
constexpr const char* kOrderPeriod =
    " AND CAST(FECHA AS DATE)>=:FECHA_DESDE AND CAST(FECHA AS DATE)<=:FECHA_HASTA";

// One stage of the summary: its orders of the period, counted and summed. `filter` is the
// stage's own condition; the period follows it on a line of its own.
std::vector<StatementLine> Stage(const std::string& name, const std::string& filter) {
  // Both name and filter are pasted into the statement text, so only the fixed stage names and
  // conditions built below are passed.
  return {Line("    SELECT '" + name +
               "' AS TIPO, COUNT(*) AS NUMERO, SUM(VENTATOTAL) AS IMPORTE_TOTAL"),
          Line("    FROM ORDEN_REPARACION"), Line("    WHERE " + filter),
          WithinPeriod(std::string("\t") + kOrderPeriod)};
}

// COUNT over no rows gives 0 while SUM gives NULL, so a stage with no orders in the period answers
// a count of 0 and a null amount.
std::vector<StatementLine> SummaryLines() {
  std::vector<StatementLine> lines = {
      Line("    SELECT 'TODAS' AS TIPO, COUNT(*) AS NUMERO, SUM(VENTATOTAL) AS IMPORTE_TOTAL"),
      Line("    FROM ORDEN_REPARACION"),
      WithinPeriod(
          "\t WHERE CAST(FECHA AS DATE)>=:FECHA_DESDE AND CAST(FECHA AS DATE)<=:FECHA_HASTA"),
  };
  // An order with all three delivery-note fields empty is still in progress; FINALIZADA 'N' or 'S'
  // splits these into the first two stages.
  const std::string open = "TIPO_ALB_ IS NULL AND SERIE_ALB_ IS NULL AND NUMERO_ALB_ IS NULL";
  // An order with all three delivery-note fields set has been delivered; FACTURADA 'N' or 'S'
  // splits these into delivered and invoiced.
  const std::string delivered =
      "TIPO_ALB_ IS NOT NULL AND SERIE_ALB_ IS NOT NULL AND NUMERO_ALB_ IS NOT NULL";
  for (const auto& stage : {Stage("EN CURSO", open + " AND FINALIZADA='N'"),
                            Stage("FINALIZADAS", open + " AND FINALIZADA='S'"),
                            Stage("ALBARANADAS", delivered + " AND FACTURADA='N'"),
                            Stage("FACTURADAS", delivered + " AND FACTURADA='S'")}) {
    // Each stage is preceded by UNION, so the total and the four stages form one statement; their
    // rows never merge because each has its own TIPO.
    lines.push_back(Line("UNION"));
    lines.insert(lines.end(), stage.begin(), stage.end());
  }
  return lines;
}

// "GR" "TRABAJO" adds the job columns and joins, and makes JobOrOrder read the job's figures
// instead of the order's.
const OptionTest kByJob = TextIs("GR", "TRABAJO");
// "GR" "ESTADO" changes only the sort order, not the columns.
const OptionTest kByState = TextIs("GR", "ESTADO");
const OptionTest kOneState = Not(TextIs("ES", "TODOS"));
// Only "S" adds the filter; "FN" has no preset here, so leaving it out keeps every order.
const OptionTest kFinishedOnly = TextIs("FN", "S");
// Only "S" adds the filter; "FR" has no preset here, so leaving it out keeps every order.
const OptionTest kInvoicedOnly = TextIs("FR", "S");

// The job's figures with the grouping by job, the order's otherwise.
AnswerField JobOrOrder(std::string key, const char* jobColumn, const char* orderColumn) {
  // The field names both columns it may read and "GR" as the option it depends on.
  return FromRow(std::move(key), {jobColumn, orderColumn},
                 [jobColumn, orderColumn](const fb::Statement& row, const Options& values) {
                   // The grouping test runs on each row with the request's values. The plain
                   // list's job columns are constant zeros, so without grouping by job the order's
                   // own totals are answered.
                   const fb::Field field = row.Field(kByJob(values) ? jobColumn : orderColumn);
                   // A null column answers 0.0 rather than null. For example, an order without
                   // jobs has a null OT.VENTATOTAL from the LEFT JOIN, so its job total is null
                   // and becomes 0.0 here.
                   return Answer(field.IsNull() ? 0.0 : field.AsDouble());
                 },
                 {"GR"});
}

// "ANO": the current year of the service's clock, four digits, before the session check.
AnswerParts CurrentYear() {
  // Takes no options, so the value is the year of the service clock at the moment of the call,
  // formatted with the service's own settings.
  return {Computed("ANO", {}, [](const Options&) {
    return Answer(rtl::FormatDateTime("yyyy", rtl::Now(), rtl::ServiceFormatSettings()));
  })};
}

}  // namespace

// Only days are compared: both ends of the period are whole days. An order that fits none of
// the four stages counts in "TODAS" alone.
const DataMethod kGetSituacionOrdReparacion =
    DataMethod("GetSituacionOrdReparacion")
        .LeadingKeys(CurrentYear())
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey()})
        .Statement(SummaryLines())
        .Dump("query_ordenes_1.sql")
        .Rows({AsString("tipo", "TIPO"), AsInteger("num_docs", "NUMERO"),
               AsFloat("importe", "IMPORTE_TOTAL")})
        .SuccessLog("GetSituacionOrdReparacion")
        .ErrorLog(ErrorRecord::WriteLog);

// Reads nothing of the request.
const DataMethod kGetEstadosOrdenesReparacion =
    DataMethod("GetEstadosOrdenesReparacion")
        .Statement({Line("SELECT ESTADO_, DESCRIPCION "), Line("FROM ORDEN_REPARACION_ESTADO "),
                    Line("ORDER BY ESTADO_ ASC ")})
        .Rows({AsString("estado", "ESTADO_"), AsString("nombre", "DESCRIPCION")})
        .SuccessLog("GetEstadosOrdenesReparacion ")
        .ErrorLog(ErrorRecord::WriteLog);

// "GR" "TRABAJO" answers one row per job of each order (an order without jobs still has one
// row), with the job's totals and its lines' fees; "ESTADO" sorts by state; any other word
// lists plain orders by date. The words only choose fixed lines.
const DataMethod kGetOrdenesReparacion =
    DataMethod("GetOrdenesReparacion")
        .LeadingKeys(CurrentYear())
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("ES", "TODOS"),
               TextKey("GR", "GRUPO_NO"), TextKey("FN"), TextKey("FR")})
        .Statement({
            Line("SELECT 'OR' AS TIPO, OREP.SERIE_ AS SERIE_, OREP.NUMERO_ AS NUMERO_, OREP.FECHA "
                 "AS FECHA, OREP.ESTADO_ AS ESTADO_, "),
            Line("OREP.FINALIZADA AS FINALIZADA, OREP.FACTURADA AS FACTURADA, OREP.SERIE_ALB_ AS "
                 "SERIE_ALB_, OREP.NUMERO_ALB_ AS NUMERO_ALB_, "),
            Line("OREP.VENTATOTAL AS VENTATOTAL, OREP.COSTETOTAL AS COSTETOTAL,"),
            Line("ORE.DESCRIPCION AS DESCRIPCION_ESTADO, ORE.COLOR AS COLOR_ESTADO, "),
            Line("OT.TRABAJO_ AS TRABAJO_, ").When(kByJob),
            Line("OT.VENTATOTAL + ( ").When(kByJob),
            Line("    SELECT COALESCE(SUM(IMPORTETASAS+IMPIVA_TASAS+IMPRECARGO_TASAS), 0) FROM "
                 "LINEASALIDA ")
                .When(kByJob),
            Line("    WHERE TIPO_=24 AND SERIE_=OREP.SERIE_ AND NUMERO_=OREP.NUMERO_ AND "
                 "NUM_LIN/1000=OT.TRABAJO_ ")
                .When(kByJob),
            Line(") AS VENTATOTAL_TRABAJO, ").When(kByJob),
            Line("OT.COSTETOTAL AS COSTETOTAL_TRABAJO, ").When(kByJob),
            Line("TR.DESCRIPCION AS DESCRIPCION_TRABAJO ").When(kByJob),
            Line("0 AS TRABAJO_, 0 AS VENTATOTAL_TRABAJO, 0 AS COSTETOTAL_TRABAJO, ")
                .When(Not(kByJob)),
            Line("'' AS DESCRIPCION_TRABAJO ").When(Not(kByJob)),
            Line("FROM ORDEN_REPARACION OREP "),
            Line("LEFT JOIN ORDEN_REPARACION_ESTADO ORE ON ORE.ESTADO_=OREP.ESTADO_ "),
            Line("LEFT JOIN ORDEN_TRABAJO OT ON OT.SERIE_=OREP.SERIE_ AND OT.NUMERO_=OREP.NUMERO_")
                .When(kByJob),
            Line("LEFT JOIN TRABAJO_REPARACION TR ON OT.TRABAJO_=TR.TRABAJO_").When(kByJob),
            WithinPeriod(
                "WHERE CAST(FECHA AS DATE)>=:FECHA_DESDE AND CAST(FECHA AS DATE)<=:FECHA_HASTA"),
            Line("AND OREP.ESTADO_=:ESTADO_").When(kOneState).Bind("ESTADO_", TextOf("ES")),
            Line("AND FINALIZADA='S'").When(kFinishedOnly),
            Line("AND FACTURADA='S'").When(kInvoicedOnly),
            Line("ORDER BY OREP.ESTADO_, OREP.FECHA ASC").When(kByState),
            Line("ORDER BY OT.TRABAJO_, OREP.FECHA ASC").When(kByJob),
            Line("ORDER BY OREP.FECHA ASC").When(AllOf(Not(kByState), Not(kByJob))),
        })
        .Dump("query_ordenes_rep.sql")
        .Rows({AsString("tipo", "TIPO"), AsInteger("serie", "SERIE_"),
               AsInteger("numero", "NUMERO_"), AsDateText("fecha", "FECHA").Guarded(),
               AsString("estado", "ESTADO_"), AsString("estado_desc", "DESCRIPCION_ESTADO"),
               AsInteger("estado_color", "COLOR_ESTADO"), AsInteger("trabajo", "TRABAJO_"),
               AsString("trabajo_desc", "DESCRIPCION_TRABAJO"),
               AsString("finalizada", "FINALIZADA"), AsString("facturada", "FACTURADA"),
               AsInteger("serie_alb", "SERIE_ALB_"), AsInteger("numero_alb", "NUMERO_ALB_"),
               JobOrOrder("total", "VENTATOTAL_TRABAJO", "VENTATOTAL"),
               JobOrOrder("coste_total", "COSTETOTAL_TRABAJO", "COSTETOTAL")})
        .SuccessLog("GetOrdenesReparacion")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
