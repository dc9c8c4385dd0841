/*
 * Builds the published method table and the factory for each session's module. Session methods are
 * registered first, then each name in the unavailable list as a JSON method whose body always
 * throws. Those methods still run through the shared data-method frame with the caller's session
 * values, so they are invoked like any implemented data method. The factory records the client
 * address and sets the date separator when it makes a module.
 */
#include "service/uOvistoServerMethods.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "service/ServiceAdapters.h"
#include "service/frame/DataMethod.h"
#include "service/frame/DataMethodFrame.h"
#include "service/session/SessionMethods.h"

namespace ovisto {
namespace {

// Published data methods whose figures this build does not compute yet; the first three
// take no parameter, the others the request text.
constexpr std::size_t kWithoutParameters = 3;
// Position decides the signature: the first kWithoutParameters names get no parameter and every
// later one a single text parameter, so inserting a name before index 3 shifts which names take a
// request.
constexpr std::array<std::string_view, 48> kUnavailable = {
    "GetUltimoDiaVentas", "GetCobrosPendientesResumen", "GetPagosPendientesResumen",
    "GetSituacionGlobal", "GetVentasFechas", "GetComprasFechas", "GetDocumentosLineasDto",
    "GetVentasClientes", "GetDescuentosCabeceraClientes", "GetVentasLineas", "GetAlbaranesAgrupados",
    "GetAlbaranesDetalle", "GetVentasAgrupadas", "GetDocumentosVenta", "GetInvitaciones",
    "GetMovimientosCajaGrupo", "GetMovimientosCajaDetalle", "GetCobrosPendientes", "GetCartera",
    "GetTicketsAparcados", "GetLineasAparcadas", "GetOcupacion", "GetDocumentoVenta", "GetBuscar",
    "GetCliente", "GetArticulo", "GetAlmacenes", "GetFamilias", "GetSubfamilias", "GetMarcas",
    "GetStock", "GetStockMinimo", "GetCajas", "GetControlCaja", "GetHuespedesHospex",
    "GetReservasHospex", "GetAnulacionesHospex", "GetDatosOcupacionHospex",
    "GetDetalleOcupacionHospex", "GetIdsTipoHabitacion", "GetDatosProduccionHospex",
    "GetEntradasSalidasHospex", "GetResumenProduccionHospex", "GetLog",
    "GetSituacionOrdReparacion", "GetOrdenesReparacion", "GetEstadosOrdenesReparacion",
    "GetLineasOrdenesReparacion"};

DataMethod UnavailableMethod(std::string_view name) {
  // Capturing the string_view is enough because every name passed here comes from the constexpr
  // array of string literals.
  return DataMethod(std::string(name)).Body([name](DataCall&) {
    throw std::runtime_error("El método " + std::string(name) + " no está disponible en este servicio");
  });
}

void RegisterUnavailable(dsrest::MethodRegistry& registry, std::string_view name, bool takesRequest,
                         const FrameServices& frame) {
  using dsrest::ParamKind;
  std::vector<ParamKind> parameters;
  if (takesRequest) parameters.push_back(ParamKind::Text);
  registry.add({std::string(name), parameters, dsrest::ReturnKind::Json},
               [method = UnavailableMethod(name), takesRequest, &frame](dsrest::CallContext& call) -> dsrest::MethodResult {
                 const SessionStoreValues session(call.session());
                 // Parameterless methods receive an empty request text, so RunDataMethod is called
                 // with the same arguments in both cases.
                 return RunDataMethod(method, session, takesRequest ? call.text(0) : std::string(), frame);
               });
}

}  // namespace

dsrest::MethodRegistry OvistoServerMethodRegistry(TSessionMethods& sessionMethods, const FrameServices& frame) {
  dsrest::MethodRegistry registry;
  RegisterSessionMethods(registry, sessionMethods);
  // With kWithoutParameters = 3, index 2 ("GetPagosPendientesResumen") takes no parameter and
  // index 3 ("GetSituacionGlobal") takes one text parameter.
  for (std::size_t i = 0; i < kUnavailable.size(); ++i)
    RegisterUnavailable(registry, kUnavailable[i], i >= kWithoutParameters, frame);
  return registry;
}

dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data) {
  return [&data](dsrest::Session& session) -> std::unique_ptr<dsrest::SessionObject> {
    if (!session.contains("IP")) session.set("IP", session.clientAddress());
    data.UseServiceDateSeparator();
    return std::make_unique<TOvistoServerMethods>();
  };
}

}  // namespace ovisto
