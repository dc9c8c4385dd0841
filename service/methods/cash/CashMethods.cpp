/*
 * Lists the eleven cash data methods, gathered from the till, movement, parked-ticket and pending
 * headers. AllDataMethods places this list after the sales area's.
 */
#include "service/methods/DataMethods.h"
#include "service/methods/cash/CashControl.h"
#include "service/methods/cash/CashMovements.h"
#include "service/methods/cash/ParkedTickets.h"
#include "service/methods/cash/PendingPayments.h"
#include "service/methods/cash/PendingSummaries.h"

namespace ovisto {

DataMethodList CashMethods() {
  return {
      &kGetCobrosPendientesResumen,
      &kGetPagosPendientesResumen,
      &kGetMovimientosCajaGrupo,
      &kGetMovimientosCajaDetalle,
      &kGetCobrosPendientes,
      &kGetCartera,
      &kGetTicketsAparcados,
      &kGetLineasAparcadas,
      &kGetOcupacion,
      &kGetCajas,
      &kGetControlCaja,
  };
}

}  // namespace ovisto
