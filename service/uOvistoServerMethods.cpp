#include "service/uOvistoServerMethods.h"

#include <memory>

#include "service/uOvistoData.h"

namespace ovisto {

TOvistoServerMethods::TOvistoServerMethods(dsrest::Session& session, TOvistoData& data)
    : session_(session), data_(data) {}

bool TOvistoServerMethods::Conectado() {
    data_.WriteLog(kLogInfo, "-", "-", "Conectado OK");
    return true;
}

std::string TOvistoServerMethods::OnLine() { return "Servicio Ovisto activo"; }

dsrest::MethodRegistry OvistoServerMethodRegistry() {
    dsrest::MethodRegistry registry;
    registry.add("Conectado", &TOvistoServerMethods::Conectado);
    registry.add("OnLine", &TOvistoServerMethods::OnLine);
    return registry;
}

dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data) {
    return [&data](dsrest::Session& session) -> std::unique_ptr<dsrest::SessionObject> {
        if (!session.contains("IP")) session.set("IP", session.clientAddress());
        data.UseServiceDateSeparator();
        return std::make_unique<TOvistoServerMethods>(session, data);
    };
}

}  // namespace ovisto
