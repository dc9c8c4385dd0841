#include "service/methods/hotel/ArrivalsDepartures.h"

#include "service/methods/hotel/HotelRules.h"

namespace ovisto {

// Eight selects, one row each (their kinds differ, so UNION drops none). A pending arrival counts
// its adults and children with a missing number read as none, so that a detail without children
// keeps its adults. A room counts as occupied when some detail of it covers the day and occupies
// it checked in, or leaves that day checked in and not checked out; details without a room take
// no part in that test (with NOT IN, one of them would leave no room not ready).
const DataMethod kGetEntradasSalidasHospex =
    hotel::HotelMethod("GetEntradasSalidasHospex")
        .Keys({hotel::FirstDayOfPeriodKey()})
        .Statement({
            Line(
                "SELECT 'ENTRADAS_REALIZADAS' AS TIPO, COUNT(IIF (HUESPED_ IS NOT NULL, 1, NULL)) AS HUESPEDES, COUNT(DISTINCT D.HABITACION_) AS HABITACIONES "),
            Line("FROM DETALLERESERVA_HOTEL D "),
            Line(
                "LEFT JOIN DETALLERESERVA_HUESPED DRH ON DRH.SERIE_=D.SERIE_ AND DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_ "),
            Line("WHERE "),
            Line("D.FECHAIN_DETALLE=:DESDE ").Bind("DESDE", hotel::DayUnlessZero("FI")),
            Line("AND D.CHECKIN='S' "),
            Line("UNION "),
            Line(
                "SELECT 'ENTRADAS_PENDIENTES' AS TIPO, COALESCE(SUM(COALESCE(NUMADULTOS,0)+COALESCE(NUMNINOS,0)),0) AS HUESPEDES, COUNT(DISTINCT D.HABITACION_) AS HABITACIONES "),
            Line("FROM DETALLERESERVA_HOTEL D "),
            Line(
                "LEFT JOIN RESERVA_HOTEL RH ON RH.SERIE_=D.SERIE_ AND RH.RESERVAHOTEL_=D.RESERVAHOTEL_ "),
            Line("WHERE "),
            Line("D.FECHAIN_DETALLE=:DESDE "),
            Line("AND (RH.ANULADA='N' OR RH.ANULADA IS NULL) "),
            Line("AND D.CHECKIN='N' "),
            Line("UNION "),
            Line(
                "SELECT 'SALIDAS_REALIZADAS' AS TIPO, COUNT(IIF (HUESPED_ IS NOT NULL, 1, NULL)) AS HUESPEDES, COUNT(DISTINCT D.HABITACION_) AS HABITACIONES "),
            Line("FROM DETALLERESERVA_HOTEL D "),
            Line(
                "LEFT JOIN DETALLERESERVA_HUESPED DRH ON DRH.SERIE_=D.SERIE_ AND DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_ "),
            Line("LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ "),
            Line("WHERE "),
            Line("D.FECHAOUT_DETALLE=:DESDE "),
            Line("AND D.CHECKOUT='S' "),
            Line("UNION "),
            Line(
                "SELECT 'SALIDAS_PENDIENTES' AS TIPO, COUNT(IIF (HUESPED_ IS NOT NULL, 1, NULL)) AS HUESPEDES, COUNT(DISTINCT D.HABITACION_) AS HABITACIONES "),
            Line("FROM DETALLERESERVA_HOTEL D "),
            Line(
                "LEFT JOIN DETALLERESERVA_HUESPED DRH ON DRH.SERIE_=D.SERIE_ AND DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_ "),
            Line("WHERE "),
            Line("D.FECHAOUT_DETALLE=:DESDE "),
            Line("AND D.CHECKIN='S' AND D.CHECKOUT='N' "),
            Line("UNION "),
            Line(
                "SELECT 'PERNOCTACIONES_CONFIRMADAS' AS TIPO, COUNT(IIF (HUESPED_ IS NOT NULL, 1, NULL)) AS HUESPEDES, COUNT(DISTINCT D.HABITACION_) AS HABITACIONES "),
            Line("FROM DETALLERESERVA_HOTEL D "),
            Line(
                "LEFT JOIN DETALLERESERVA_HUESPED DRH ON DRH.SERIE_=D.SERIE_ AND DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_ "),
            Line("WHERE "),
            Line("D.FECHAIN_DETALLE<=:DESDE AND D.FECHAOUT_DETALLE>:DESDE "),
            Line("AND D.CHECKIN='S' "),
            Line("UNION "),
            Line(
                "SELECT 'HABITACIONES_TOTALES' AS TIPO, 0 AS HUESPEDES, COUNT(*) AS HABITACIONES "),
            Line("FROM HABITACION H "),
            Line("WHERE (H.FECHABAJA>:DESDE OR H.FECHABAJA IS NULL)"),
            Line("UNION "),
            Line(
                "SELECT 'HABITACIONES_BLOQUEADAS' AS TIPO, 0 AS HUESPEDES, COUNT(*) AS HABITACIONES "),
            Line("FROM BLOQUEO_HABITACION B  "),
            Line("WHERE B.FECHA_INI<=:DESDE AND B.FECHA_FIN>:DESDE "),
            Line("UNION "),
            Line(
                "SELECT 'HABITACIONES_NO_LISTAS' AS TIPO, 0 AS HUESPEDES, COUNT(DISTINCT H.HABITACION_) AS HABITACIONES "),
            Line("FROM HABITACION H "),
            Line(
                "LEFT JOIN BLOQUEO_HABITACION B ON B.HABITACION_=H.HABITACION_ AND B.FECHA_INI<=:DESDE AND B.FECHA_FIN>:DESDE "),
            Line("WHERE H.DISPONIBLE='N' "),
            Line("AND BLOQUEO_ IS NULL "),
            Line("AND (H.FECHABAJA>:DESDE OR H.FECHABAJA IS NULL) "),
            Line("AND "),
            Line("( "),
            Line("\tNOT EXISTS "),
            Line("\t( "),
            Line("\t\tSELECT 1 "),
            Line(
                "\t\tFROM DETALLERESERVA_HOTEL D WHERE D.HABITACION_=H.HABITACION_ AND D.FECHAIN_DETALLE<=:DESDE AND D.FECHAOUT_DETALLE>=:DESDE "),
            Line("\t\tAND "),
            Line("\t\t( "),
            Line("\t\t\t( "),
            Line("\t\t\t\tD.FECHAIN_DETALLE<=:DESDE AND D.FECHAOUT_DETALLE>:DESDE "),
            Line("\t\t\t\tAND D.CHECKIN='S' "),
            Line("\t\t\t) "),
            Line("\t\t\t OR "),
            Line("\t\t\t( "),
            Line("\t\t\t\tD.FECHAOUT_DETALLE=:DESDE "),
            Line("\t\t\t\tAND D.CHECKIN='S' AND D.CHECKOUT='N' "),
            Line("\t\t\t) "),
            Line("\t\t) "),
            Line("\t) "),
            Line(") "),
        })
        .Dump("query_diario.sql")
        .Rows({AsString("tipo", "TIPO"), AsInteger("huespedes", "HUESPEDES"),
               AsInteger("habitaciones", "HABITACIONES")});

}  // namespace ovisto
