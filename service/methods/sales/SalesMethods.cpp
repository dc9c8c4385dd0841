/*
 * Gathers the sales data methods into the one DataMethodList that SalesMethods returns; each entry
 * is the address of a namespace-scope DataMethod constant declared by one of the included sales
 * headers.
 */
#include "service/methods/DataMethods.h"
#include "service/methods/sales/CustomerSales.h"
#include "service/methods/sales/GroupedSales.h"
#include "service/methods/sales/PeriodSales.h"
#include "service/methods/sales/SaleDocument.h"
#include "service/methods/sales/SalesDashboard.h"
#include "service/methods/sales/SalesLines.h"
#include "service/methods/sales/Search.h"

namespace ovisto {

DataMethodList SalesMethods() {
  // Only pointers go into the list, so the constants it points at must outlive every copy of it.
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
