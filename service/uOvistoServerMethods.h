#pragma once

#include <string>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/Session.h"

namespace ovisto {

class TOvistoData;

// The server-methods module: one per DataSnap session, made at the session's first call.
class TOvistoServerMethods : public dsrest::SessionObject {
public:
    TOvistoServerMethods(dsrest::Session& session, TOvistoData& data);

    // Liveness: true, with a level-2 record "Conectado OK".
    bool Conectado();
    // Liveness: "Servicio Ovisto activo", writes nothing.
    std::string OnLine();

private:
    dsrest::Session& session_;
    TOvistoData& data_;
};

// The published methods of TOvistoServerMethods.
dsrest::MethodRegistry OvistoServerMethodRegistry();

// Makes each session's module. On the session's first call it also keeps the caller's
// address under the session key "IP" (the first request's address stays) and switches the
// log's date separator to '-'.
dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data);

}  // namespace ovisto
