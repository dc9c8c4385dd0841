#include "service/methods/DataMethods.h"
#include "service/methods/sales/PeriodSales.h"
#include "service/methods/sales/SaleDocument.h"
#include "service/methods/sales/SalesLines.h"
#include "service/methods/sales/Search.h"

namespace ovisto {

DataMethodList SalesMethods() {
  static const DataMethod kGetUltimoDiaVentas = UnavailableMethod("GetUltimoDiaVentas", false);
  static const DataMethod kGetSituacionGlobal = UnavailableMethod("GetSituacionGlobal");
  static const DataMethod kGetDocumentosLineasDto = UnavailableMethod("GetDocumentosLineasDto");
  static const DataMethod kGetVentasClientes = UnavailableMethod("GetVentasClientes");
  static const DataMethod kGetDescuentosCabeceraClientes =
      UnavailableMethod("GetDescuentosCabeceraClientes");
  static const DataMethod kGetVentasAgrupadas = UnavailableMethod("GetVentasAgrupadas");
  static const DataMethod kGetDocumentosVenta = UnavailableMethod("GetDocumentosVenta");
  return {
      &kGetUltimoDiaVentas,
      &kGetSituacionGlobal,
      &kGetVentasFechas,
      &kGetComprasFechas,
      &kGetDocumentosLineasDto,
      &kGetVentasClientes,
      &kGetDescuentosCabeceraClientes,
      &kGetVentasLineas,
      &kGetAlbaranesAgrupados,
      &kGetAlbaranesDetalle,
      &kGetVentasAgrupadas,
      &kGetDocumentosVenta,
      &kGetInvitaciones,
      &kGetDocumentoVenta,
      &kGetBuscar,
      &kGetCliente,
  };
}

}  // namespace ovisto
