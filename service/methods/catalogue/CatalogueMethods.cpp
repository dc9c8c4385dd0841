#include "service/methods/DataMethods.h"
#include "service/methods/catalogue/CatalogueLists.h"

namespace ovisto {

DataMethodList CatalogueMethods() {
  static const DataMethod kGetArticulo = UnavailableMethod("GetArticulo");
  static const DataMethod kGetStock = UnavailableMethod("GetStock");
  static const DataMethod kGetStockMinimo = UnavailableMethod("GetStockMinimo");
  static const DataMethod kGetLog = UnavailableMethod("GetLog");
  static const DataMethod kGetSituacionOrdReparacion =
      UnavailableMethod("GetSituacionOrdReparacion");
  static const DataMethod kGetOrdenesReparacion = UnavailableMethod("GetOrdenesReparacion");
  static const DataMethod kGetEstadosOrdenesReparacion =
      UnavailableMethod("GetEstadosOrdenesReparacion");
  static const DataMethod kGetLineasOrdenesReparacion =
      UnavailableMethod("GetLineasOrdenesReparacion");
  return {
      &kGetArticulo,
      &kGetAlmacenes,
      &kGetFamilias,
      &kGetSubfamilias,
      &kGetMarcas,
      &kGetStock,
      &kGetStockMinimo,
      &kGetLog,
      &kGetSituacionOrdReparacion,
      &kGetOrdenesReparacion,
      &kGetEstadosOrdenesReparacion,
      &kGetLineasOrdenesReparacion,
  };
}

}  // namespace ovisto
