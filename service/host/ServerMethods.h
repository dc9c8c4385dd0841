#pragma once

#include <memory>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/Session.h"

namespace ovisto {

class TOvistoData;
class TSessionMethods;
struct FrameServices;

// The server-methods module: one per DataSnap session, made at the session's first call.
// It keeps no state of its own; the published methods live in the registry below.
class TOvistoServerMethods : public dsrest::SessionObject {};

// Every published method of TOvistoServerMethods under its name and signature: login,
// database selection, service information and preferences from `sessionMethods`; the data
// methods of AllDataMethods() on the data-method frame. Each data method's declaration is
// checked first: a faulty one throws std::logic_error, so the service does not start.
dsrest::MethodRegistry OvistoServerMethodRegistry(TSessionMethods& sessionMethods,
                                                  const FrameServices& frame);

// Makes each session's module. On the session's first call it also keeps the caller's
// address under the session key "IP" (the first request's address stays) and switches the
// log's date separator to '-'.
dsrest::SessionObjectFactory OvistoServerMethodsFactory(TOvistoData& data);

}  // namespace ovisto
