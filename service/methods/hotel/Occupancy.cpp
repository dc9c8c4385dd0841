/*
 * Defines the occupancy methods: the code lists of room types or rooms, four day counts per room
 * type, per room or summed over all types, and a paged list of reservation details occupying
 * rooms. Each count is a correlated subquery that walks the days from DIV_DIA_INTERVALO, so a
 * room, block or detail is counted once per day of the period it covers. A per-row statement is
 * assembled from a select line, DayCounts with its correlation, a FROM and an optional single-row
 * filter. hotel::ChosenByGrouping then runs the one that "GR" names.
 */
#include "service/methods/hotel/Occupancy.h"

#include "service/methods/common/OptionKeys.h"
#include "service/methods/hotel/HotelRules.h"

namespace ovisto {
namespace {

// The days of the period, both dates bound always (day 0 included).
StatementLine EachDay() {
  // Each of the four subqueries calls this anew, so every copy of the line carries its own binds
  // of FI and FF.
  return hotel::PeriodDaysLine("    FROM DIV_DIA_INTERVALO (:FECHA_DESDE,:FECHA_HASTA, '1440') DD ",
                               DayOf);
}

// The four counts over the days of the period of the room type or room that `correlation`
// names: (day, block) pairs of rooms in service, (day, detail) pairs checked in and not checked
// in of reservations not cancelled, (day, room) pairs of rooms in service.
std::vector<StatementLine> DayCounts(const char* correlation) {
  // `correlation` must open with WHERE, since the lines after it in OCUPADA and RESERVADA begin
  // with AND. In BLOQUEADA the FECHABAJA test sits in the LEFT JOIN's ON, so a retired room leaves
  // H NULL and the correlation drops it. Over a 3-day period, a room blocked on 2 of those days
  // adds 2 to BLOQUEADA, and 5 rooms of a type in service all 3 days give TOTAL 15.
  return {
      Line("( "),
      Line("    SELECT COUNT(*) "),
      EachDay(),
      Line(
          "    JOIN BLOQUEO_HABITACION B ON B.FECHA_INI<=dd.INTERVALO_DIA AND B.FECHA_FIN>DD.INTERVALO_DIA "),
      Line("    LEFT JOIN HABITACION H ON B.HABITACION_=H.HABITACION_ "),
      Line("    AND (CAST(H.FECHABAJA AS TIMESTAMP)>INTERVALO_DIA OR FECHABAJA IS NULL) "),
      Line(correlation),
      Line(") AS BLOQUEADA, "),
      Line("( "),
      Line("    SELECT COUNT(*) "),
      EachDay(),
      Line(
          "    JOIN DETALLERESERVA_HOTEL D on D.FECHAIN_DETALLE<=DD.INTERVALO_DIA AND D.FECHAOUT_DETALLE>DD.INTERVALO_DIA "),
      Line("    JOIN RESERVA_HOTEL R ON R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ "),
      Line("    LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ "),
      Line(correlation),
      Line("    AND D.CHECKIN='S' AND (R.ANULADA='N' OR R.ANULADA IS NULL) "),
      Line(") AS OCUPADA, "),
      Line("( "),
      Line("    SELECT COUNT(*) "),
      EachDay(),
      Line(
          "    JOIN DETALLERESERVA_HOTEL D on D.FECHAIN_DETALLE<=DD.INTERVALO_DIA AND D.FECHAOUT_DETALLE>DD.INTERVALO_DIA "),
      Line("    JOIN RESERVA_HOTEL R ON R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ "),
      Line("\t LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ "),
      Line(correlation),
      Line("\t AND (D.CHECKIN='N' OR D.CHECKIN IS NULL) AND (R.ANULADA='N' OR R.ANULADA IS NULL) "),
      Line(") AS RESERVADA, "),
      Line("( "),
      Line("    SELECT COUNT(*) "),
      EachDay(),
      Line(
          "    LEFT JOIN HABITACION H ON CAST(H.FECHABAJA AS TIMESTAMP)>INTERVALO_DIA OR FECHABAJA IS NULL "),
      Line(correlation),
      Line(") AS TOTAL "),
  };
}

// Correlation for the per-type rows and for AllRoomTypes: each subquery's H is tied to the outer
// TH, so a room with no type matches no row.
constexpr const char* kSameRoomType = "    WHERE H.TIPOHABITACION_=TH.TIPOHABITACION_ ";
// Correlation for the per-room rows, tied to the outer alias HH so that the subqueries keep H for
// their own room join.
constexpr const char* kSameRoom = "    WHERE H.HABITACION_=HH.HABITACION_ ";

const OptionTest kOneOnly = Not(TextIs("ID", "TODOS"));

// Every occupancy statement dumps to the same file, whichever grouping built it.
Query OccupancyQuery(std::vector<StatementLine> lines) {
  return Select(std::move(lines)).Dump("query_ocupacion_hospex.sql");
}

// Shared by the three groupings. AllRoomTypes aliases its sums to the same names, so this list
// fits it too.
const std::vector<AnswerField> kOccupancyFields = {AsString("tipo", "TIPO"),
                                                   AsString("nombre", "NOMBRE"),
                                                   AsInteger("bloqueada", "BLOQUEADA"),
                                                   AsInteger("ocupada", "OCUPADA"),
                                                   AsInteger("reservada", "RESERVADA"),
                                                   AsInteger("total", "TOTAL")};

// One row per room type or per room (`word` TIP or HAB): its code and name, its four counts, and
// with an "ID" other than TODOS only that one, bound to `parameter`.
hotel::StatementOfWord OneRowEach(const char* word, const char* selectLine, const char* correlation,
                                  const char* fromLine, const char* onlyLine,
                                  const char* parameter) {
  // The single-row line comes after the FROM and binds `parameter` from "ID", so it narrows the
  // outer rows, not the counts inside them. TIP with ID DBL, for example, answers only TH row DBL
  // with its four counts. Rows are ordered by TIPO, the type or room code.
  return {word,
          {Rows("DATA",
                OccupancyQuery(hotel::Joined(
                    {{Line(selectLine)},
                     DayCounts(correlation),
                     {Line(fromLine), Line(onlyLine).When(kOneOnly).Bind(parameter, TextOf("ID")),
                      Line("ORDER BY TIPO ASC ")}})),
                kOccupancyFields)}};
}

// "GR" TIP: one row per room type, with TIPO and NOMBRE taken from TIPOHABITACION.
hotel::StatementOfWord PerRoomType() {
  return OneRowEach("TIP", "SELECT TH.TIPOHABITACION_ AS TIPO, TH.TIPOHABITACION AS NOMBRE, ",
                    kSameRoomType, "FROM TIPOHABITACION TH ",
                    "WHERE TH.TIPOHABITACION_=:TIPOHABITACION_ ", "TIPOHABITACION_");
}

// "GR" HAB: one row per room. The room code is aliased as TIPO so that the shared fields and the
// ORDER BY still fit.
hotel::StatementOfWord PerRoom() {
  return OneRowEach("HAB", "SELECT HH.HABITACION_ AS TIPO, HH.HABITACION AS NOMBRE, ", kSameRoom,
                    "FROM HABITACION HH ", "WHERE HH.HABITACION_=:HABITACION_ ", "HABITACION_");
}

// The counts of every room type summed into one row; "ID" plays no part.
hotel::StatementOfWord AllRoomTypes() {
  // Wraps the per-type select in a derived table and sums its four columns, so the single row
  // holds the totals over all types. Rooms without a type fall outside it, as in the per-type
  // rows.
  return {
      "TODOS",
      {Rows(
          "DATA",
          OccupancyQuery(hotel::Joined(
              {{Line("SELECT 'TODOS' AS TIPO, 'TODOS' AS NOMBRE, "),
                Line("SUM(BLOQUEADA) AS BLOQUEADA, SUM(OCUPADA) AS OCUPADA, "),
                Line("SUM (RESERVADA) AS RESERVADA, SUM(TOTAL) AS TOTAL"), Line("FROM ( SELECT ")},
               DayCounts(kSameRoomType),
               {Line("FROM TIPOHABITACION TH )"), Line("ORDER BY TIPO ASC ")}})),
          kOccupancyFields)}};
}

}  // namespace

// The session values are read before "GR"; no dump file.
const DataMethod kGetIdsTipoHabitacion =
    hotel::HotelMethod("GetIdsTipoHabitacion")
        .Keys({TextKey("GR")})
        .Steps({FrameStep::SessionCheck, FrameStep::SessionValues, FrameStep::OptionKeys,
                FrameStep::Connection, FrameStep::Statements, FrameStep::SuccessRecord})
        .Statement({Line("SELECT TIPOHABITACION_ AS ETIQUETA, TIPOHABITACION AS NOMBRE")
                        .When(TextIs("GR", "TIP")),
                    Line("FROM TIPOHABITACION ").When(TextIs("GR", "TIP")),
                    Line("ORDER BY TIPOHABITACION_ ASC ").When(TextIs("GR", "TIP")),
                    Line("SELECT HABITACION_ AS ETIQUETA, HABITACION AS NOMBRE")
                        .When(Not(TextIs("GR", "TIP"))),
                    Line("FROM HABITACION ").When(Not(TextIs("GR", "TIP"))),
                    Line("ORDER BY HABITACION_ ASC ").When(Not(TextIs("GR", "TIP")))})
        .Rows({AsString("etiqueta", "ETIQUETA"), AsString("nombre", "NOMBRE")});

// Both dates are bound always; they reach the statement only through DIV_DIA_INTERVALO. A "GR"
// outside its words is refused before any statement runs (the statement would have no FROM).
const DataMethod kGetDatosOcupacionHospex =
    hotel::HotelMethod("GetDatosOcupacionHospex")
        .Keys({hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("GR", "TIP"),
               TextKey("ID", "TODOS")})
        .Answer(hotel::ChosenByGrouping({PerRoomType(), PerRoom(), AllRoomTypes()}));

// "ID" is a room with "GR" "HAB", a room type otherwise; its order is fixed.
const DataMethod kGetDetalleOcupacionHospex =
    hotel::HotelMethod("GetDetalleOcupacionHospex")
        .Keys({hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("ID", "TODOS"),
               TextKey("GR", "TODOS"), PageSizeKey().Required(kMissingPageSize), PageKey()})
        .Statement(
            {Line("SELECT "), Line("DISTINCT "),
             Line("RH.RESERVAHOTEL_, RH.TITULAR, RH.FECHARESERVA, RH.FECHAIN, RH.FECHAOUT, "),
             Line(
                 "D.NUMADULTOS, D.NUMNINOS, H.HABITACION_, H.HABITACION, RH.CHECKIN, RH.CHECKOUT "),
             hotel::PeriodDaysLine("FROM DIV_DIA_INTERVALO (:FECHA_DESDE,:FECHA_HASTA, '1440') DD ",
                                   DayOf),
             Line(
                 "JOIN DETALLERESERVA_HOTEL D on D.FECHAIN_DETALLE<=DD.INTERVALO_DIA AND D.FECHAOUT_DETALLE>DD.INTERVALO_DIA "),
             Line(
                 "JOIN RESERVA_HOTEL RH ON RH.SERIE_=D.SERIE_ AND RH.RESERVAHOTEL_=D.RESERVAHOTEL_ "),
             Line("LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ "), Line("WHERE 1=1 "),
             Line("AND (RH.ANULADA='N' OR RH.ANULADA IS NULL) "),
             Line("AND H.HABITACION_=:ID ")
                 .When(kOneOnly)
                 .When(TextIs("GR", "HAB"))
                 .Bind("ID", TextOf("ID")),
             Line("AND H.TIPOHABITACION_=:ID ")
                 .When(kOneOnly)
                 .When(Not(TextIs("GR", "HAB")))
                 .Bind("ID", TextOf("ID")),
             Line("ORDER BY RH.FECHARESERVA ASC")})
        .Paged()
        .Counted()
        .Dump("query_detalle_ocupacion.sql")
        .Rows({AsString("reserva", "RESERVAHOTEL_"), hotel::AsTrimmedText("titular", "TITULAR"),
               AsDateText("fecha_reserva", "FECHARESERVA", "dd/mm/yyyy").Guarded(),
               AsDateText("fecha_entrada", "FECHAIN", "dd/mm/yyyy").Guarded(),
               AsDateText("fecha_salida", "FECHAOUT", "dd/mm/yyyy").Guarded(),
               AsString("num_adultos", "NUMADULTOS"), AsString("num_ninos", "NUMNINOS"),
               AsString("habitacion", "HABITACION_"), AsString("nombre_habitacion", "HABITACION"),
               AsString("checkin", "CHECKIN"), AsString("checkout", "CHECKOUT")});

}  // namespace ovisto
