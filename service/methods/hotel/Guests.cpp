/*
 * Defines the methods over reservations whose stay overlaps a period: guest counts by place,
 * reservation counts by origin or type, and a paged list of cancelled reservations. The two
 * counting methods build one whole statement per grouping word at start and hand them to
 * hotel::ChosenByGrouping. A call therefore runs only the select of the word in "GR" and answers
 * its rows under "DATA". Every statement takes its period filter from DepartsAfterFirstDay and
 * ArrivesByLastDay. The cancellation list is one statement whose filter lines switch on "GR" and
 * "ID", and a "GR" other than PRC or TIP adds no filter.
 */
#include "service/methods/hotel/Guests.h"

#include "service/methods/common/OptionKeys.h"
#include "service/methods/hotel/HotelRules.h"

namespace ovisto {
namespace {

using hotel::ArrivesByLastDay;
using hotel::DepartsAfterFirstDay;

// The fields every grouping answers, read from the aliases AGRUPAR and DESCRIPCION that each group
// line gives and from DATO, the COUNT(*). ReservationsBy copies this list and extends it.
const std::vector<AnswerField> kGroupFields = {AsString("etiqueta", "AGRUPAR"),
                                               AsString("nombre", "DESCRIPCION"),
                                               AsInteger("numero", "DATO")};

// The registered guests of the reservations of the period, counted by one grouping. Unless "IV"
// is "S", the guests without a value for the grouping are left out.
hotel::StatementOfWord GuestsBy(const char* word, const char* groupLine,
                                const char* withValueLine) {
  // Each group line ends with a comma so that COUNT(*) follows it. H.HUESPED_ IS NOT NULL drops
  // reservations with no registered guest, which the LEFT JOINs would otherwise keep as one empty
  // row. With "IV" S, guests without a province form one group, AGRUPAR '' and DESCRIPCION SIN
  // PROVINCIA.
  const Query query =
      Select(
          {Line("SELECT "), Line(groupLine), Line("COUNT(*) AS DATO "),
           Line("FROM RESERVA_HOTEL RH "),
           Line(
               "LEFT JOIN DETALLERESERVA_HUESPED DRH ON DRH.TIPO_=RH.TIPO_ AND DRH.SERIE_=RH.SERIE_ AND DRH.RESERVAHOTEL_=RH.RESERVAHOTEL_ "),
           Line("LEFT JOIN HUESPED H ON H.HUESPED_=DRH.HUESPED_ "),
           Line("LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=H.PROVINCIA_ "),
           Line("LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_ "),
           Line("LEFT OUTER JOIN PAIS P ON P.PAIS_=H.PAIS_ "),
           Line("LEFT OUTER JOIN PAIS N ON N.PAIS_=H.PAIS_NACIMIENTO "), Line("WHERE 1=1 "),
           DepartsAfterFirstDay(), ArrivesByLastDay(),
           Line("AND (RH.ANULADA='N' OR RH.ANULADA IS NULL) "),
           Line("AND (H.HUESPED_ IS NOT NULL) "), Line(withValueLine).When(Not(TextIs("IV", "S"))),
           Line("GROUP BY AGRUPAR, DESCRIPCION "), Line("ORDER BY DATO DESC ")})
          .Dump("query_huespedes.sql");
  // The query is built once, when the service starts; the word answers it as a single Rows part
  // under "DATA".
  return {word, {Rows("DATA", query, kGroupFields)}};
}

// The reservations of the period counted by origin or type: those not cancelled, or with
// `cancelled` the cancelled ones with the sum of their cancellation amounts.
Query ReservationCounts(const char* groupLine, bool cancelled) {
  // Stays empty unless `cancelled`, so Joined places the amount column between the group line and
  // COUNT(*) only in the cancelled variant.
  std::vector<StatementLine> amount;
  if (cancelled) amount.push_back(Line("SUM(RH.IMPORTEFINAL_ANULACION) AS IMPORTE_ANULACION, "));
  // Both variants dump to query_reservas.sql. The cancellation test is written into the text
  // rather than bound.
  return Select(hotel::Joined(
                    {{Line("SELECT "), Line(groupLine)},
                     amount,
                     {Line("COUNT(*) AS DATO "), Line("FROM RESERVA_HOTEL RH "),
                      Line("LEFT JOIN PROCEDENCIA_RESERVA PR ON PR.PROCEDENCIA_=RH.PROCEDENCIA_ "),
                      Line("LEFT JOIN TIPO_RESERVA T ON T.TIPORESERVA_=RH.TIPORESERVA_ "),
                      Line("WHERE 1=1 "), DepartsAfterFirstDay(), ArrivesByLastDay(),
                      Line(cancelled ? "AND (RH.ANULADA='S') "
                                     : "AND (RH.ANULADA='N' OR RH.ANULADA IS NULL) "),
                      Line("GROUP BY AGRUPAR, DESCRIPCION "), Line("ORDER BY DATO DESC ")}}))
      .Dump("query_reservas.sql");
}

// Builds both queries for a word and guards them with opposite tests on "AN", so exactly one of
// them runs. AN S answers the cancelled counts with their amount as "total"; any other value
// answers the counts of reservations not cancelled.
hotel::StatementOfWord ReservationsBy(const char* word, const char* groupLine) {
  // One test object serves both guards, so the two branches cannot disagree on what counts as
  // cancelled.
  const OptionTest cancelled = TextIs("AN", "S");
  std::vector<AnswerField> cancelledFields = kGroupFields;
  // IMPORTE_ANULACION exists only in the cancelled query, so only this field list may read it.
  cancelledFields.push_back(AsFloat("total", "IMPORTE_ANULACION"));
  return {
      word,
      {When(cancelled, {Rows("DATA", ReservationCounts(groupLine, true), cancelledFields)}),
       When(Not(cancelled), {Rows("DATA", ReservationCounts(groupLine, false), kGroupFields)})}};
}

}  // namespace

// A "GR" outside its words is refused before any statement runs (the statement would have no
// AGRUPAR to group by).
const DataMethod kGetHuespedesHospex =
    hotel::HotelMethod("GetHuespedesHospex")
        .Keys(
            {TextKey("GR", "PRO"), hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("IV", "S")})
        .Answer(hotel::ChosenByGrouping(
            {GuestsBy(
                 "PRO",
                 "COALESCE(PR.PROVINCIA_, '')  AS AGRUPAR, COALESCE(PR.PROVINCIA, 'SIN PROVINCIA')  AS DESCRIPCION, ",
                 "AND PR.PROVINCIA_ IS NOT NULL"),
             GuestsBy(
                 "AUT",
                 "COALESCE(A.AUTONOMIA_, '')  AS AGRUPAR, COALESCE(A.AUTONOMIA, 'SIN AUTONOMIA')  AS DESCRIPCION, ",
                 "AND A.AUTONOMIA_ IS NOT NULL"),
             GuestsBy(
                 "RES",
                 "COALESCE(P.PAIS_, '')  AS AGRUPAR, COALESCE(P.PAIS, 'SIN PAIS')  AS DESCRIPCION, ",
                 "AND P.PAIS_ IS NOT NULL"),
             GuestsBy(
                 "NAC",
                 "COALESCE(N.PAIS_, '')  AS AGRUPAR, COALESCE(N.PAIS, 'SIN PAIS NAC.')  AS DESCRIPCION, ",
                 "AND N.PAIS_ IS NOT NULL")}));

// "GR" defaults to PRC. "AN" must be exactly S to count cancelled reservations; any other value
// counts those with ANULADA N or NULL.
const DataMethod kGetReservasHospex =
    hotel::HotelMethod("GetReservasHospex")
        .Keys({TextKey("GR", "PRC"), hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("AN")})
        .Answer(hotel::ChosenByGrouping(
            {ReservationsBy(
                 "PRC",
                 "COALESCE(PR.PROCEDENCIA_, '')  AS AGRUPAR, COALESCE(PR.PROCEDENCIA, 'Hospex')  AS DESCRIPCION, "),
             ReservationsBy(
                 "TIP",
                 "COALESCE(T.TIPORESERVA_, '')  AS AGRUPAR, COALESCE(T.TIPORESERVA, 'SIN TIPO')  AS DESCRIPCION, ")}));

// "ID" selects the origin or type named by "GR" and is bound; an empty one selects the
// reservations without. The sort direction is ASC or DESC only, or empty for the database's order.
const DataMethod kGetAnulacionesHospex =
    hotel::HotelMethod("GetAnulacionesHospex")
        .Keys({TextKey("GR", "PRC"), hotel::FirstDayOfPeriodKey(), LastDayKey(), TextKey("ID"),
               PageSizeKey().Required(kMissingPageSize), PageKey(), SortDirectionKey()})
        .Statement({Line("SELECT "),
                    Line("RESERVAHOTEL_, TITULAR, FECHA_ANULACION, FECHAIN, MOTIVO_ANULACION "),
                    Line("FROM RESERVA_HOTEL RH "),
                    Line("LEFT JOIN PROCEDENCIA_RESERVA PR ON PR.PROCEDENCIA_=RH.PROCEDENCIA_ "),
                    Line("LEFT JOIN TIPO_RESERVA T ON T.TIPORESERVA_=RH.TIPORESERVA_ "),
                    Line("WHERE 1=1 "), DepartsAfterFirstDay(), ArrivesByLastDay(),
                    Line("AND (RH.ANULADA='S') "),
                    Line("AND PR.PROCEDENCIA_=:ID ")
                        .When(TextIs("GR", "PRC"))
                        .When(TextNotEmpty("ID"))
                        .Bind("ID", TextOf("ID")),
                    Line("AND (PR.PROCEDENCIA_ IS NULL OR PR.PROCEDENCIA_='')")
                        .When(TextIs("GR", "PRC"))
                        .When(Not(TextNotEmpty("ID"))),
                    Line("AND T.TIPORESERVA_=:ID ")
                        .When(TextIs("GR", "TIP"))
                        .When(TextNotEmpty("ID"))
                        .Bind("ID", TextOf("ID")),
                    Line("AND (T.TIPORESERVA_ IS NULL OR T.TIPORESERVA_='')")
                        .When(TextIs("GR", "TIP"))
                        .When(Not(TextNotEmpty("ID"))),
                    Line("ORDER BY FECHARESERVA ", Opt("O"))})
        .Paged()
        .Counted()
        .Dump("query_anulaciones.sql")
        .Rows({AsString("reserva", "RESERVAHOTEL_"), hotel::AsTrimmedText("titular", "TITULAR"),
               AsDateText("fecha_anulacion", "FECHA_ANULACION", "dd/mm/yyyy").Guarded(),
               AsDateText("fecha_entrada", "FECHAIN", "dd/mm/yyyy").Guarded(),
               AsString("motivo", "MOTIVO_ANULACION")});

}  // namespace ovisto
