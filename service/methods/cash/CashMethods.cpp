#include "service/methods/DataMethods.h"

namespace ovisto {

DataMethodList CashMethods() {
  static const DataMethod kGetCobrosPendientesResumen =
      UnavailableMethod("GetCobrosPendientesResumen", false);
  static const DataMethod kGetPagosPendientesResumen =
      UnavailableMethod("GetPagosPendientesResumen", false);
  static const DataMethod kGetMovimientosCajaGrupo = UnavailableMethod("GetMovimientosCajaGrupo");
  static const DataMethod kGetMovimientosCajaDetalle =
      UnavailableMethod("GetMovimientosCajaDetalle");
  static const DataMethod kGetCobrosPendientes = UnavailableMethod("GetCobrosPendientes");
  static const DataMethod kGetCartera = UnavailableMethod("GetCartera");
  static const DataMethod kGetTicketsAparcados = UnavailableMethod("GetTicketsAparcados");
  static const DataMethod kGetLineasAparcadas = UnavailableMethod("GetLineasAparcadas");
  static const DataMethod kGetOcupacion = UnavailableMethod("GetOcupacion");
  static const DataMethod kGetCajas = UnavailableMethod("GetCajas");
  static const DataMethod kGetControlCaja = UnavailableMethod("GetControlCaja");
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
