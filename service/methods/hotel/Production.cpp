/*
 * Builds the production figures of a period from the per-day charges of reservation details: a
 * line per stay price, supplement or expense of each day, or a one-row summary of their sums.
 * GetDatosProduccionHospex puts three selects from ChargesOfOneKind one after another, with UNION
 * between them. Each select walks the days from DIV_DIA_INTERVALO and is narrowed by RoomFilter
 * through "GR" and "ID". GetResumenProduccionHospex runs kChargesOfThePeriod and
 * kLinesOfNoReservation and stores their figures as values named after kSums. SummaryObject then
 * lays all twenty out as one object under "DATA".
 */
#include "service/methods/hotel/Production.h"

#include <array>

#include "platform/rtl/AsciiCase.h"
#include "service/methods/common/OptionKeys.h"
#include "service/methods/hotel/HotelRules.h"

namespace ovisto {
namespace {

using hotel::DayUnlessZero;
using hotel::Joined;

// The days of the period; a date of day 0 binds NULL.
StatementLine EachDay() {
  // The three selects of GetDatosProduccionHospex and kChargesOfThePeriod each call this, so each
  // carries its own binds of FI and FF. kLinesOfNoReservation binds the same names itself, without
  // DIV_DIA_INTERVALO.
  return hotel::PeriodDaysLine("FROM DIV_DIA_INTERVALO (:FECHA_DESDE,:FECHA_HASTA, '1440') DD ",
                               DayUnlessZero);
}

// After each WHERE: the room type or the room that "ID" names, as "GR" says.
std::vector<StatementLine> RoomFilter() {
  const OptionTest oneOnly = Not(TextIs("ID", "TODOS"));
  // Both lines open with AND, so they only work after the WHERE that ChargesOfOneKind writes
  // before them. Each binds its own parameter name from "ID".
  return {Line("AND DR.TIPOHABITACION_=:TIPOHABITACION_ ")
              .When(TextIs("GR", "TIP"))
              .When(oneOnly)
              .Bind("TIPOHABITACION_", TextOf("ID")),
          Line("AND DR.HABITACION_=:HABITACION_ ")
              .When(TextIs("GR", "HAB"))
              .When(oneOnly)
              .Bind("HABITACION_", TextOf("ID"))};
}

// One of the three selects of the production lines: its first line, the detail's columns, its
// invoiced flag and figures, the days of the period, its own joins, then the reservation (not
// cancelled) and the room filter.
std::vector<StatementLine> ChargesOfOneKind(const char* firstLine, const char* invoicedLine,
                                            std::vector<StatementLine> figures,
                                            std::vector<StatementLine> joins) {
  // The SQL comes in this order: select columns, the kind's `figures`, the FROM over the days, the
  // kind's `joins` (which must bring in PD and DR), then RH, the WHERE on cancellation and the
  // room filter. All three kinds must give the same columns in the same order, since UNION pairs
  // them by position and names them after the first select. The answer therefore reads
  // COD_CONCEPTO_, the stays' alias. A price of 100 with IVA 10 and discount 20 gives PRECIO_IVA
  // 110 and PRECIO_IVA_DTO 88.
  return Joined(
      {{Line(firstLine),
        Line(
            "DR.FECHAIN_DETALLE AS FECHAIN_DETALLE, DR.FECHAOUT_DETALLE AS FECHAOUT_DETALLE, DR.NUMERO_DETALLE_ AS NUMERO_DETALLE_, "),
        Line(
            "DR.HABITACION_ AS HABITACION_, DR.TIPOHABITACION_ AS TIPOHABITACION_, DR.NDIAS_DETALLE AS NDIAS_DETALLE, "),
        Line(invoicedLine)},
       std::move(figures),
       {EachDay()},
       std::move(joins),
       {Line(
            "LEFT JOIN RESERVA_HOTEL RH ON DR.TIPO_=RH.TIPO_ AND DR.SERIE_=RH.SERIE_ AND DR.RESERVAHOTEL_=RH.RESERVAHOTEL_ "),
        Line("WHERE (RH.ANULADA='N' OR RH.ANULADA IS NULL) ")},
       RoomFilter()});
}

// The sums of the period, in the order of the answer: bases, totals, discounts; invoiced, then
// not invoiced; the last two from the lines of no reservation.
constexpr std::array<const char*, 20> kSums = {
    "BASE_FACT_ESTANCIA",     "BASE_FACT_SUPLEMENTO",     "BASE_FACT_GASTO",
    "TOTAL_FACT_ESTANCIA",    "TOTAL_FACT_SUPLEMENTO",    "TOTAL_FACT_GASTO",
    "DTO_FACT_ESTANCIA",      "DTO_FACT_SUPLEMENTO",      "DTO_FACT_GASTO",
    "BASE_NO_FACT_ESTANCIA",  "BASE_NO_FACT_SUPLEMENTO",  "BASE_NO_FACT_GASTO",
    "TOTAL_NO_FACT_ESTANCIA", "TOTAL_NO_FACT_SUPLEMENTO", "TOTAL_NO_FACT_GASTO",
    "DTO_NO_FACT_ESTANCIA",   "DTO_NO_FACT_SUPLEMENTO",   "DTO_NO_FACT_GASTO",
    "BASE_FACT_OTRO",         "TOTAL_FACT_OTRO"};

// Takes the first 18 names of kSums, the SUM aliases of kChargesOfThePeriod, and stores each as a
// float value under its own name, read from the column of that name. BASE_FACT_OTRO and
// TOTAL_FACT_OTRO are left to the Values part of kLinesOfNoReservation. The discount sums are
// discount amounts with IVA: an invoiced stay price of 100 with discount 20 and IVA 10 adds
// 100*0.20*1.10 = 22 to DTO_FACT_ESTANCIA.
std::vector<RowValue> ChargeSums() {
  std::vector<RowValue> values;
  // The bound must stay 18, the count of SUM columns in kChargesOfThePeriod; at 20 it would ask
  // that statement for the two OTRO columns, which it does not select. Values are matched by name,
  // so the SELECT may list its sums in another order than kSums, and it does, alternating totals
  // and discounts.
  for (std::size_t i = 0; i < 18; ++i) values.push_back(FloatValue(kSums[i], kSums[i]));
  return values;
}

// The charges of the reservation details that occupy each day of the period. Each detail-day is
// read once per kind of charge (K.CLASE: 1 stay, 2 supplements, 3 expenses) and meets only the
// rows of its kind, so that every stay price, supplement and expense counts once however many
// charges of the other kinds the day holds.
const Query kChargesOfThePeriod =
    Select(
        {Line("SELECT "),
         Line("SUM(CASE WHEN DR.FACTURADA='S' THEN PDE.PRECIO ELSE 0 END) AS BASE_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN DR.FACTURADA='S' THEN PDS.PRECIO ELSE 0 END) AS BASE_FACT_SUPLEMENTO, "),
         Line("SUM(CASE WHEN PDG.FACTURADO='S' THEN PDG.PRECIO ELSE 0 END) AS BASE_FACT_GASTO, "),
         Line(
             "SUM(CASE WHEN DR.FACTURADA='S' THEN PDE.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS TOTAL_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN DR.FACTURADA='S' THEN (PDE.PRECIO*(DR.DTO_ESTANCIA/100))*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS DTO_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN DR.FACTURADA='S' THEN PDS.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS TOTAL_FACT_SUPLEMENTO, "),
         Line(
             "SUM(CASE WHEN DR.FACTURADA='S' THEN (PDS.PRECIO*(DR.DTO_SUPLEMENTOS/100))*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS DTO_FACT_SUPLEMENTO, "),
         Line(
             "SUM(CASE WHEN PDG.FACTURADO='S' THEN (PDG.UNIDADES*PDG.PRECIO)*(1+(PDG.POR_IVA/100)) ELSE 0 END) AS TOTAL_FACT_GASTO, "),
         Line(
             "SUM(CASE WHEN PDG.FACTURADO='S' THEN (PDG.UNIDADES*(PDG.PRECIO*(PDG.DTO/100)))*(1+(PDG.POR_IVA/100)) ELSE 0 END) AS DTO_FACT_GASTO, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN PDE.PRECIO ELSE 0 END) AS BASE_NO_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN PDS.PRECIO ELSE 0 END) AS BASE_NO_FACT_SUPLEMENTO, "),
         Line(
             "SUM(CASE WHEN (PDG.FACTURADO='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN PDG.PRECIO ELSE 0 END) AS BASE_NO_FACT_GASTO, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN PDE.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS TOTAL_NO_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN (PDE.PRECIO*(DR.DTO_ESTANCIA/100))*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS DTO_NO_FACT_ESTANCIA, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN PDS.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS TOTAL_NO_FACT_SUPLEMENTO, "),
         Line(
             "SUM(CASE WHEN (DR.FACTURADA='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN (PDS.PRECIO*(DR.DTO_SUPLEMENTOS/100))*(1+(DR.PORIVA_ESTANCIA/100)) ELSE 0 END) AS DTO_NO_FACT_SUPLEMENTO, "),
         Line(
             "SUM(CASE WHEN (PDG.FACTURADO='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN (PDG.UNIDADES*PDG.PRECIO)*(1+(PDG.POR_IVA/100)) ELSE 0 END) AS TOTAL_NO_FACT_GASTO, "),
         Line(
             "SUM(CASE WHEN (PDG.FACTURADO='N' AND (RH.ANULADA='N' or RH.ANULADA IS NULL)) THEN (PDG.UNIDADES*(PDG.PRECIO*(PDG.DTO/100)))*(1+(PDG.POR_IVA/100)) ELSE 0 END) AS DTO_NO_FACT_GASTO "),
         EachDay(),
         Line(
             "JOIN DETALLERESERVA_HOTEL DR on DR.FECHAIN_DETALLE<=DD.INTERVALO_DIA AND DR.FECHAOUT_DETALLE>DD.INTERVALO_DIA "),
         Line(
             "CROSS JOIN (SELECT 1 AS CLASE FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE) K "),
         Line(
             "LEFT OUTER JOIN RESERVA_HOTEL RH ON RH.SERIE_=DR.SERIE_ AND RH.RESERVAHOTEL_=DR.RESERVAHOTEL_ "),
         Line(
             "LEFT OUTER JOIN DETALLERESERVA_PRECIODIAEST PDE ON K.CLASE=1 AND PDE.SERIE_=DR.SERIE_ AND PDE.RESERVAHOTEL_=DR.RESERVAHOTEL_ AND PDE.NUMERO_DETALLE_=DR.NUMERO_DETALLE_ AND PDE.DIA=DD.INTERVALO_DIA "),
         Line(
             "LEFT OUTER JOIN DETALLERESERVA_PRECIODIASUPL PDS ON K.CLASE=2 AND PDS.SERIE_=DR.SERIE_ AND PDS.RESERVAHOTEL_=DR.RESERVAHOTEL_ AND PDS.NUMERO_DETALLE_=DR.NUMERO_DETALLE_ AND PDS.DIA=DD.INTERVALO_DIA "),
         Line(
             "LEFT OUTER JOIN DETALLERESERVA_GASTO PDG ON K.CLASE=3 AND PDG.SERIE_=DR.SERIE_ AND PDG.RESERVAHOTEL_=DR.RESERVAHOTEL_ AND PDG.NUMERO_DETALLE_=DR.NUMERO_DETALLE_ AND CAST(PDG.FECHA AS DATE)=DD.INTERVALO_DIA "),
         Line("LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=PDG.ARTICULO_ "),
         Line("WHERE (RH.ANULADA='N' OR RH.ANULADA IS NULL) ")})
        .Dump("query_resument_prod.sql");

// The lines of outgoing notes (type 10) of the period that no reservation references, matched on
// their key columns one by one.
const Query kLinesOfNoReservation =
    Select(
        {Line("SELECT SUM(BASE) AS BASE, SUM(BASE+IMPORTEIVA) AS TOTAL "),
         Line("FROM LINEASALIDA LS "), Line("WHERE NOT EXISTS "),
         Line("\t(SELECT 1 FROM REFERENCIAS_RH R "),
         Line(
             "\tWHERE R.TIPO_REF=LS.TIPO_ AND R.SERIE_REF=LS.SERIE_ AND R.NUMERO_REF=LS.NUMERO_ AND R.NUM_LIN_REF=LS.NUM_LIN) "),
         Line("AND TIPO_=10 "),
         Line("AND CAST(HORA AS DATE)>=:FECHA_DESDE AND CAST(HORA AS DATE)<=:FECHA_HASTA ")
             .Bind("FECHA_DESDE", DayUnlessZero("FI"))
             .Bind("FECHA_HASTA", DayUnlessZero("FF"))})
        .Dump("query_resument_prod_2.sql");

// All twenty names of kSums, so Computed is given every value SummaryObject reads: 18 from the
// charges and 2 from the note lines without a reservation.
std::vector<std::string> SumNames() {
  return {kSums.begin(), kSums.end()};
}

// Reads each stored figure by its upper-case name and keys it in lower case, so BASE_FACT_ESTANCIA
// answers as base_fact_estancia. The object is wrapped in a one-element array, so "DATA" holds a
// single row.
Answer SummaryObject(const Options& values) {
  Answer sums = Answer::object();
  // A name added to kSums must also be stored by one of the two Values parts, since this loop
  // reads every one of them.
  for (const char* name : kSums) sums[rtl::ToLowerAscii(name)] = values.Float(name);
  return Answer::array({sums});
}

}  // namespace

// Three selects joined by UNION: identical lines fall away. A date of day 0 binds NULL.
const DataMethod kGetDatosProduccionHospex =
    hotel::HotelMethod("GetDatosProduccionHospex")
        .Keys({hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("GR", "TIP"),
               TextKey("ID", "TODOS")})
        .Statement(Joined({
            ChargesOfOneKind(
                "SELECT 'E' AS CONCEPTO, DD.INTERVALO_DIA AS INTERVALO_DIA, DR.SERIE_ AS SERIE, DR.RESERVAHOTEL_ AS RESERVAHOTEL_, ",
                "DR.FACTURADA AS FACTURADA, DR.NUMNINOS AS NUMNINOS, DR.NUMADULTOS AS NUMADULTOS, ",
                {Line(
                     "CAST ('E' AS VARCHAR(14)) AS COD_CONCEPTO_, CAST ('Estancia' AS VARCHAR(100)) AS DESC_CONCEPTO, PD.PRECIO AS PRECIO, "),
                 Line(
                     "DR.PORIVA_ESTANCIA AS POR_IVA, PD.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) AS PRECIO_IVA, "),
                 Line(
                     "DR.DTO_ESTANCIA AS POR_DTO, (PD.PRECIO*(1+(DR.PORIVA_ESTANCIA/100))) * ((100-DR.DTO_ESTANCIA) / 100) AS PRECIO_IVA_DTO, "),
                 Line("1 AS CANTIDAD_DIA")},
                {Line("JOIN DETALLERESERVA_PRECIODIAEST PD ON PD.DIA=DD.INTERVALO_DIA "),
                 Line(
                     "LEFT OUTER JOIN DETALLERESERVA_HOTEL DR on DR.SERIE_=PD.SERIE_ and DR.RESERVAHOTEL_=PD.RESERVAHOTEL_ and DR.NUMERO_DETALLE_=PD.NUMERO_DETALLE_ ")}),
            {Line("UNION ")},
            ChargesOfOneKind(
                "SELECT 'S' AS CONCEPTO, DD.INTERVALO_DIA AS INTERVALO_DIA, DR.SERIE_ AS SERIE, DR.RESERVAHOTEL_ AS RESERVAHOTEL_, ",
                "DR.FACTURADA AS FACTURADA, DR.NUMNINOS AS NUMNINOS, DR.NUMADULTOS AS NUMADULTOS, ",
                {Line(
                     "CAST(DRS.SUPLEMENTO_ AS VARCHAR(14)) AS COD_CONCEPTO, S.SUPLEMENTO AS DESC_CONCEPTO, PD.PRECIO AS PRECIO, "),
                 Line(
                     "DR.PORIVA_ESTANCIA AS POR_IVA, PD.PRECIO*(1+(DR.PORIVA_ESTANCIA/100)) AS PRECIO_IVA, "),
                 Line(
                     "DR.DTO_SUPLEMENTOS AS POR_DTO, ((PD.PRECIO*(1+(DR.PORIVA_ESTANCIA/100))) * ((100-DR.DTO_SUPLEMENTOS) / 100)) AS PRECIO_IVA_DTO, "),
                 Line("PD.CANTIDAD_DIA AS CANTIDAD_DIA")},
                {Line(
                     "LEFT OUTER JOIN DETALLERESERVA_PRECIODIASUPL PD on PD.DIA=DD.INTERVALO_DIA "),
                 Line(
                     "LEFT OUTER JOIN DETALLERESERVA_HOTEL DR ON DR.SERIE_=PD.SERIE_ AND DR.RESERVAHOTEL_=PD.RESERVAHOTEL_ AND DR.NUMERO_DETALLE_=PD.NUMERO_DETALLE_ "),
                 Line(
                     "JOIN DETALLERESERVA_SUPLEMENTO DRS ON DRS.SERIE_=PD.SERIE_ AND DRS.RESERVAHOTEL_=PD.RESERVAHOTEL_ AND DRS.NUMERO_DETALLE_=PD.NUMERO_DETALLE_ AND DRS.SUPLEMENTO_=PD.SUPLEMENTO_ "),
                 Line("JOIN SUPLEMENTO S ON S.SUPLEMENTO_=PD.SUPLEMENTO_ ")}),
            {Line("UNION ")},
            ChargesOfOneKind(
                "SELECT 'G' AS CONCEPTO, DD.INTERVALO_DIA AS INTERVALO_DIA, DR.SERIE_ AS SERIE, DR.RESERVAHOTEL_ AS RESERVAHOTEL_, ",
                "PD.FACTURADO AS FACTURADA, DR.NUMNINOS AS NUMNINOS, DR.NUMADULTOS AS NUMADULTOS, ",
                {Line(
                     "PD.ARTICULO_ AS COD_CONCEPTO, CAST(A.NOMBRE AS VARCHAR(100)) AS DESC_CONCEPTO, PD.PRECIO AS PRECIO, "),
                 Line("PD.POR_IVA AS POR_IVA, PD.PRECIO*(1+(PD.POR_IVA/100)) AS PRECIO_IVA, "),
                 Line(
                     "PD.DTO AS POR_DTO, (PD.PRECIO*(1+(PD.POR_IVA/100))) * ((100-PD.DTO) / 100) AS PRECIO_IVA_DTO, "),
                 Line("(PD.UNIDADES*PD.FACTOR) AS CANTIDAD_DIA ")},
                {Line(
                     "LEFT OUTER JOIN DETALLERESERVA_GASTO PD ON CAST(PD.FECHA AS DATE)=DD.INTERVALO_DIA "),
                 Line(
                     "LEFT OUTER JOIN DETALLERESERVA_HOTEL DR on DR.SERIE_=PD.SERIE_ and DR.RESERVAHOTEL_=PD.RESERVAHOTEL_ and DR.NUMERO_DETALLE_=PD.NUMERO_DETALLE_ "),
                 Line("JOIN ARTICULO A ON A.ARTICULO_=PD.ARTICULO_ ")}),
        }))
        .Dump("query_produccion.sql")
        .Rows({AsString("tipo", "CONCEPTO"),
               AsDateText("fecha", "INTERVALO_DIA", "dd/mm/yyyy").Guarded(),
               AsInteger("reserva", "RESERVAHOTEL_"),
               AsDateText("fecha_entrada", "FECHAIN_DETALLE", "dd/mm/yyyy").Guarded(),
               AsDateText("fecha_salida", "FECHAOUT_DETALLE", "dd/mm/yyyy").Guarded(),
               AsInteger("numero_detalle", "NUMERO_DETALLE_"),
               AsString("habitacion", "HABITACION_"),
               AsString("tipo_habitacion", "TIPOHABITACION_"),
               AsInteger("dias", "NDIAS_DETALLE"),
               AsString("facturada", "FACTURADA"),
               AsInteger("num_ninos", "NUMNINOS"),
               AsInteger("num_adultos", "NUMADULTOS"),
               AsString("codigo", "COD_CONCEPTO_"),
               AsString("concepto", "DESC_CONCEPTO"),
               AsFloat("base", "PRECIO"),
               AsFloat("iva", "POR_IVA"),
               AsFloat("base_iva", "PRECIO_IVA"),
               AsFloat("dto", "POR_DTO"),
               AsFloat("total", "PRECIO_IVA_DTO"),
               AsInteger("cantidad", "CANTIDAD_DIA")});

// Both statements run before the answer takes their figures: a failure of the second leaves no
// "DATA". A sum over no rows answers 0.
const DataMethod kGetResumenProduccionHospex =
    hotel::HotelMethod("GetResumenProduccionHospex")
        .Keys({hotel::FirstDayOfPeriodKey(), LastDayKey()})
        .Answer({Values(kChargesOfThePeriod, ChargeSums()),
                 Values(kLinesOfNoReservation, {FloatValue("BASE_FACT_OTRO", "BASE"),
                                                FloatValue("TOTAL_FACT_OTRO", "TOTAL")}),
                 Computed("DATA", SumNames(), SummaryObject)});

}  // namespace ovisto
