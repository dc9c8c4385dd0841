/*
 * Gathers the nine hotel statistics methods into one list, by address of their namespace-scope
 * constants.
 */
#include "service/methods/DataMethods.h"
#include "service/methods/hotel/ArrivalsDepartures.h"
#include "service/methods/hotel/Guests.h"
#include "service/methods/hotel/Occupancy.h"
#include "service/methods/hotel/Production.h"

namespace ovisto {

// The entries point to objects of static storage duration, so the list may outlive this call.
DataMethodList HotelMethods() {
  return {
      &kGetHuespedesHospex,       &kGetReservasHospex,         &kGetAnulacionesHospex,
      &kGetDatosOcupacionHospex,  &kGetDetalleOcupacionHospex, &kGetIdsTipoHabitacion,
      &kGetDatosProduccionHospex, &kGetEntradasSalidasHospex,  &kGetResumenProduccionHospex,
  };
}

}  // namespace ovisto
