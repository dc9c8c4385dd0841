/*
 * Publishes the service's methods and makes each session's object. The registry receives the
 * session methods, then every data method after CheckDataMethod accepts its declaration. Each data
 * method runs in a lane named after the session's database and reads the caller's session values
 * through SessionStoreValues.
 */
#include "service/host/ServerMethods.h"

#include "service/data/DataModule.h"
#include "service/frame/DataMethodFrame.h"
#include "service/frame/MethodCheck.h"
#include "service/host/ServiceLimits.h"
#include "service/host/SessionStoreValues.h"
#include "service/methods/DataMethods.h"
#include "service/session/SessionMethods.h"

namespace ovisto {
namespace {

void RegisterDataMethod(dsrest::MethodRegistry& registry, const DataMethod& method,
                        const FrameServices& frame) {
  std::vector<dsrest::ParamKind> parameters;
  // Only a method that takes a request gets a text parameter, and only then is call.Text(0) read.
  if (method.takesRequest) parameters.push_back(dsrest::ParamKind::Text);
  dsrest::MethodSpec spec{method.name, parameters, dsrest::ReturnKind::Json};
  // The lane is this prefix plus the session's database value, so calls on one database share the
  // family limit set in ApplyServiceLimits.
  spec.lane = kDatabaseLanePrefix;
  spec.laneOf = [](const dsrest::Session& session) {
    return session.Value(std::string(kSessionDatabase));
  };
  registry.Add(std::move(spec),
               [&method, &frame](dsrest::CallContext& call) -> dsrest::MethodResult {
                 const SessionStoreValues session(call.Session());
                 return RunDataMethod(method, session,
                                      method.takesRequest ? call.Text(0) : std::string(), frame);
               });
}

}  // namespace

dsrest::MethodRegistry OvistoServerMethodRegistry(TSessionMethods& sessionMethods,
                                                  const FrameServices& frame) {
  dsrest::MethodRegistry registry;
  RegisterSessionMethods(registry, sessionMethods);
  for (const DataMethod* method : AllDataMethods()) {
    CheckDataMethod(*method);
    RegisterDataMethod(registry, *method, frame);  // refuses a name registered twice
  }
  return registry;
}

dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data) {
  return [&data](dsrest::Session& session) -> std::unique_ptr<dsrest::SessionObject> {
    // Set only when absent, so the first call's address is kept.
    if (!session.Contains("IP")) session.Set("IP", session.ClientAddress());
    data.UseServiceDateSeparator();
    return std::make_unique<TOvistoServerMethods>();
  };
}

}  // namespace ovisto
