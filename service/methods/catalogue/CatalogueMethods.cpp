/*
 * Gathers the catalogue's data methods into one list of pointers to their constants, in the order
 * written here.
 */
#include "service/methods/DataMethods.h"
#include "service/methods/catalogue/ArticleCard.h"
#include "service/methods/catalogue/AuditLog.h"
#include "service/methods/catalogue/CatalogueLists.h"
#include "service/methods/catalogue/RepairOrderLines.h"
#include "service/methods/catalogue/RepairOrders.h"
#include "service/methods/catalogue/Stock.h"

namespace ovisto {

// The pointers refer to namespace-scope constants, so the list stays valid for the whole run of
// the program.
DataMethodList CatalogueMethods() {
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
