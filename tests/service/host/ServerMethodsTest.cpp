/*
 * Checks that OvistoServerMethodRegistry publishes exactly the 56 expected remote methods, each
 * with its name, parameter kinds and result kind. PublishedMethods builds the expected list in
 * declaration order. The test builds the registry from session methods and frame services set up
 * on a temporary folder. Their system-database callback throws, so any attempt to reach a database
 * while registering surfaces as an exception. Because the sizes must match and every expected name
 * must be found, a missing, extra or changed signature fails the test.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/data/DataModule.h"
#include "service/frame/FrameServices.h"
#include "service/host/ServerMethods.h"
#include "service/session/SessionMethods.h"
#include "service/systemdb/Secrets.h"
#include "shared/SpecialFolders.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

using dsrest::ParamKind;
using dsrest::ReturnKind;

// One expected signature: the published name, its parameter kinds in order and its result kind.
struct Published {
  const char* name;
  std::vector<ParamKind> params;
  ReturnKind returns;
};

// The remote interface of TOvistoServerMethods: every published method with its parameters and
// its result, in declaration order.
std::vector<Published> PublishedMethods() {
  // Most methods take a single text parameter, the request; `none` marks methods with no
  // parameters.
  const std::vector<ParamKind> request = {ParamKind::Text};
  const std::vector<ParamKind> none;
  // Eleven methods with their own signatures; SeleccionarBD takes an integer and a text, and
  // GetUserSession is the only one with a TextVar parameter.
  std::vector<Published> methods = {
      {"GetVersionServicioJSON", none, ReturnKind::Json},
      {"LoginJSON", request, ReturnKind::Json},
      {"GetListaBD", none, ReturnKind::Json},
      {"SeleccionarBD", {ParamKind::Integer, ParamKind::Text}, ReturnKind::Json},
      {"Conectado", none, ReturnKind::Boolean},
      {"OnLine", none, ReturnKind::Text},
      {"GetUserSession", {ParamKind::Integer, ParamKind::TextVar}, ReturnKind::Json},
      {"GetUltimoDiaVentas", none, ReturnKind::Json},
      {"GetSituacionGlobal", request, ReturnKind::Json},
      {"GetCobrosPendientesResumen", none, ReturnKind::Json},
      {"GetPagosPendientesResumen", none, ReturnKind::Json},
  };
  // Forty methods that all take the request text and return JSON.
  for (const char* name : {"GetVentasFechas",
                           "GetComprasFechas",
                           "GetDocumentosLineasDto",
                           "GetVentasClientes",
                           "GetDescuentosCabeceraClientes",
                           "GetVentasLineas",
                           "GetAlbaranesAgrupados",
                           "GetAlbaranesDetalle",
                           "GetVentasAgrupadas",
                           "GetDocumentosVenta",
                           "GetInvitaciones",
                           "GetMovimientosCajaGrupo",
                           "GetMovimientosCajaDetalle",
                           "GetCobrosPendientes",
                           "GetCartera",
                           "GetTicketsAparcados",
                           "GetLineasAparcadas",
                           "GetOcupacion",
                           "GetDocumentoVenta",
                           "GetBuscar",
                           "GetCliente",
                           "GetArticulo",
                           "GetAlmacenes",
                           "GetFamilias",
                           "GetSubfamilias",
                           "GetMarcas",
                           "GetStock",
                           "GetStockMinimo",
                           "GetCajas",
                           "GetControlCaja",
                           "GetHuespedesHospex",
                           "GetReservasHospex",
                           "GetAnulacionesHospex",
                           "GetDatosOcupacionHospex",
                           "GetDetalleOcupacionHospex",
                           "GetIdsTipoHabitacion",
                           "GetDatosProduccionHospex",
                           "GetEntradasSalidasHospex",
                           "GetResumenProduccionHospex",
                           "GetLog"}) {
    methods.push_back({name, request, ReturnKind::Json});
  }
  // SavePrefs takes the request as well but returns a boolean.
  methods.push_back({"SavePrefs", request, ReturnKind::Boolean});
  // Four more request-to-JSON methods, bringing the total to 11 + 40 + 1 + 4 = 56.
  for (const char* name : {"GetSituacionOrdReparacion", "GetOrdenesReparacion",
                           "GetEstadosOrdenesReparacion", "GetLineasOrdenesReparacion"}) {
    methods.push_back({name, request, ReturnKind::Json});
  }
  return methods;
}

TEST(ServerMethods, PublishTheFiftySixMethodsWithTheirSignatures) {
  testing::TempFolder temp;
  // Both data-folder variables resolve into the temporary folder; other names resolve as unset.
  TVistaPaths paths{[&](const std::string& name) -> std::optional<std::string> {
    if (name == "OVISTO_COMMON_DATA_DIR") return (temp.Path() / "common").string();
    if (name == "OVISTO_USER_DATA_DIR") return (temp.Path() / "user").string();
    return std::nullopt;
  }};
  TOvistoData data{{}, &paths};
  const MinVersionProvider minVersion = [] { return std::string("9.0.6.0"); };
  const FrameServices frame{data, minVersion, temp.Path() / "sql", AdminConnectionSettings()};
  TSessionMethods sessionMethods{SessionMethodsContext{
      data, [](const std::function<void(fb::Database&)>&) { throw std::runtime_error("sin base"); },
      data.Ini(), std::nullopt, minVersion, AdminConnectionSettings(), SessionMethodsSettings{}}};

  const dsrest::MethodRegistry registry = OvistoServerMethodRegistry(sessionMethods, frame);
  const auto published = PublishedMethods();
  // Checks the expected list itself first, so a slip in PublishedMethods is reported here and not
  // as a size mismatch.
  ASSERT_EQ(published.size(), 56u);
  // Equal sizes, together with every one of the 56 distinct expected names being found, mean the
  // registry holds no extra methods.
  EXPECT_EQ(registry.Size(), published.size());
  for (const auto& method : published) {
    SCOPED_TRACE(method.name);
    const dsrest::RegisteredMethod* registered = registry.Find(method.name);
    ASSERT_NE(registered, nullptr);
    // The entry must carry that exact name, its parameter kinds in the same order and the same
    // result kind.
    EXPECT_EQ(registered->spec.name, method.name);
    EXPECT_EQ(registered->spec.params, method.params);
    EXPECT_EQ(registered->spec.returns, method.returns);
  }
}

}  // namespace
}  // namespace ovisto
