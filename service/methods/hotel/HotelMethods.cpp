#include "service/methods/DataMethods.h"

namespace ovisto {

DataMethodList HotelMethods() {
  static const DataMethod kGetHuespedesHospex = UnavailableMethod("GetHuespedesHospex");
  static const DataMethod kGetReservasHospex = UnavailableMethod("GetReservasHospex");
  static const DataMethod kGetAnulacionesHospex = UnavailableMethod("GetAnulacionesHospex");
  static const DataMethod kGetDatosOcupacionHospex = UnavailableMethod("GetDatosOcupacionHospex");
  static const DataMethod kGetDetalleOcupacionHospex =
      UnavailableMethod("GetDetalleOcupacionHospex");
  static const DataMethod kGetIdsTipoHabitacion = UnavailableMethod("GetIdsTipoHabitacion");
  static const DataMethod kGetDatosProduccionHospex = UnavailableMethod("GetDatosProduccionHospex");
  static const DataMethod kGetEntradasSalidasHospex = UnavailableMethod("GetEntradasSalidasHospex");
  static const DataMethod kGetResumenProduccionHospex =
      UnavailableMethod("GetResumenProduccionHospex");
  return {
      &kGetHuespedesHospex,       &kGetReservasHospex,         &kGetAnulacionesHospex,
      &kGetDatosOcupacionHospex,  &kGetDetalleOcupacionHospex, &kGetIdsTipoHabitacion,
      &kGetDatosProduccionHospex, &kGetEntradasSalidasHospex,  &kGetResumenProduccionHospex,
  };
}

}  // namespace ovisto
