#include "service/methods/DataMethods.h"
#include "service/methods/sales/CustomerSales.h"
#include "service/methods/sales/GroupedSales.h"
#include "service/methods/sales/PeriodSales.h"
#include "service/methods/sales/SalesDashboard.h"

namespace ovisto {

DataMethodList SalesMethods() {
  static const DataMethod kGetVentasLineas = UnavailableMethod("GetVentasLineas");
  static const DataMethod kGetInvitaciones = UnavailableMethod("GetInvitaciones");
  static const DataMethod kGetDocumentoVenta = UnavailableMethod("GetDocumentoVenta");
  static const DataMethod kGetBuscar = UnavailableMethod("GetBuscar");
  static const DataMethod kGetCliente = UnavailableMethod("GetCliente");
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
