#include "service/host/ServerMethods.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "service/data/DataModule.h"
#include "service/frame/DataMethod.h"
#include "service/frame/DataMethodFrame.h"
#include "service/host/SessionStoreValues.h"
#include "service/methods/catalogue/CatalogueLists.h"
#include "service/methods/sales/PeriodSales.h"
#include "service/session/SessionMethods.h"

namespace ovisto {
namespace {

// Every published data method in declaration order, and whether it takes the request text
// (usDatos); the session methods are registered apart.
struct PublishedDataMethod {
  std::string_view name;
  bool takesRequest;
};
constexpr std::array<PublishedDataMethod, 48> kPublishedDataMethods = {{
    {"GetUltimoDiaVentas", false},
    {"GetSituacionGlobal", true},
    {"GetCobrosPendientesResumen", false},
    {"GetPagosPendientesResumen", false},
    {"GetVentasFechas", true},
    {"GetComprasFechas", true},
    {"GetDocumentosLineasDto", true},
    {"GetVentasClientes", true},
    {"GetDescuentosCabeceraClientes", true},
    {"GetVentasLineas", true},
    {"GetAlbaranesAgrupados", true},
    {"GetAlbaranesDetalle", true},
    {"GetVentasAgrupadas", true},
    {"GetDocumentosVenta", true},
    {"GetInvitaciones", true},
    {"GetMovimientosCajaGrupo", true},
    {"GetMovimientosCajaDetalle", true},
    {"GetCobrosPendientes", true},
    {"GetCartera", true},
    {"GetTicketsAparcados", true},
    {"GetLineasAparcadas", true},
    {"GetOcupacion", true},
    {"GetDocumentoVenta", true},
    {"GetBuscar", true},
    {"GetCliente", true},
    {"GetArticulo", true},
    {"GetAlmacenes", true},
    {"GetFamilias", true},
    {"GetSubfamilias", true},
    {"GetMarcas", true},
    {"GetStock", true},
    {"GetStockMinimo", true},
    {"GetCajas", true},
    {"GetControlCaja", true},
    {"GetHuespedesHospex", true},
    {"GetReservasHospex", true},
    {"GetAnulacionesHospex", true},
    {"GetDatosOcupacionHospex", true},
    {"GetDetalleOcupacionHospex", true},
    {"GetIdsTipoHabitacion", true},
    {"GetDatosProduccionHospex", true},
    {"GetEntradasSalidasHospex", true},
    {"GetResumenProduccionHospex", true},
    {"GetLog", true},
    {"GetSituacionOrdReparacion", true},
    {"GetOrdenesReparacion", true},
    {"GetEstadosOrdenesReparacion", true},
    {"GetLineasOrdenesReparacion", true},
}};

// The data methods this build computes, one line each. A published data method missing here
// answers that it is not available.
const DataMethod* const kDataMethods[] = {
    &kGetVentasFechas, &kGetComprasFechas, &kGetAlbaranesAgrupados, &kGetAlbaranesDetalle,
    &kGetAlmacenes,    &kGetFamilias,      &kGetSubfamilias,        &kGetMarcas,
};

const DataMethod* FindDataMethod(std::string_view name) {
  for (const DataMethod* method : kDataMethods) {
    if (method->name == name) return method;
  }
  return nullptr;
}

DataMethod UnavailableMethod(std::string_view name) {
  return DataMethod(std::string(name)).Body([name](DataCall&) {
    throw std::runtime_error("El método " + std::string(name) +
                             " no está disponible en este servicio");
  });
}

void RegisterDataMethod(dsrest::MethodRegistry& registry, DataMethod method, bool takesRequest,
                        const FrameServices& frame) {
  std::vector<dsrest::ParamKind> parameters;
  if (takesRequest) parameters.push_back(dsrest::ParamKind::Text);
  std::string name = method.name;
  registry.Add({std::move(name), parameters, dsrest::ReturnKind::Json},
               [method = std::move(method), takesRequest,
                &frame](dsrest::CallContext& call) -> dsrest::MethodResult {
                 const SessionStoreValues session(call.Session());
                 return RunDataMethod(method, session, takesRequest ? call.Text(0) : std::string(),
                                      frame);
               });
}

// A method of the table that is not published would never be reached.
void CheckEveryDataMethodIsPublished() {
  for (const DataMethod* method : kDataMethods) {
    const bool published =
        std::any_of(kPublishedDataMethods.begin(), kPublishedDataMethods.end(),
                    [&](const PublishedDataMethod& p) { return p.name == method->name; });
    if (!published)
      throw std::logic_error("data method " + method->name + " is not a published method");
  }
}

}  // namespace

dsrest::MethodRegistry OvistoServerMethodRegistry(TSessionMethods& sessionMethods,
                                                  const FrameServices& frame) {
  dsrest::MethodRegistry registry;
  RegisterSessionMethods(registry, sessionMethods);
  CheckEveryDataMethodIsPublished();
  for (const auto& published : kPublishedDataMethods) {
    const DataMethod* method = FindDataMethod(published.name);
    RegisterDataMethod(registry, method != nullptr ? *method : UnavailableMethod(published.name),
                       published.takesRequest, frame);
  }
  return registry;
}

dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data) {
  return [&data](dsrest::Session& session) -> std::unique_ptr<dsrest::SessionObject> {
    if (!session.Contains("IP")) session.Set("IP", session.ClientAddress());
    data.UseServiceDateSeparator();
    return std::make_unique<TOvistoServerMethods>();
  };
}

}  // namespace ovisto
