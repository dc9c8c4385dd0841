#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/fb/ConnectionSettings.h"
#include "service/frame/FrameServices.h"
#include "service/session/LoginThrottle.h"
#include "service/session/SessionSettings.h"
#include "shared/version/Version.h"

namespace ovisto {

namespace fb {
class Database;
}
namespace rtl {
class IniFile;
}
namespace dsrest {
class Session;
class MethodRegistry;
}  // namespace dsrest

// Runs `use` on the attached system database while no other request uses it (the data module
// passes SystemDatabase::WithConnection). `use` opens and ends its own transaction.
using SystemDbAccess = std::function<void(const std::function<void(fb::Database&)>& use)>;

// What login, database selection, preferences and the liveness methods need of the service.
// Everything here is shared by all request threads and must be safe to use from several at once.
struct SessionMethodsContext {
  LogWriter& log;
  SystemDbAccess systemDb;
  rtl::IniFile& ini;
  // "ProductVersion" of the service; empty when the version reader could not provide it.
  std::optional<TVersion> productVersion;
  // "BDMinVersion" text, read by the ERP version check.
  MinVersionProvider minVersion;
  // Login and character set of the ERP connections.
  fb::ConnectionSettings erpConnection;
  SessionMethodsSettings settings;
};

// Result codes of CheckUsuario.
inline constexpr int kUserFound = 1;
inline constexpr int kUserUnknown = -1;
inline constexpr int kUserWrongPassword = -2;
inline constexpr int kUserLookupFailed = 0;

// The row of a user that logged on.
struct TUsuarioLogin {
  std::string usuario;  // USUARIO_
  std::string login;    // LOGIN as stored
  std::string perfil;   // PERFIL_
};

// Session keys the login and the selection write.
inline constexpr std::string_view kSessionPerfil = "PERFIL";

// Worker-pool lane of LoginJSON: its limit bounds the password checks that run at once.
inline constexpr std::string_view kPasswordLane = "login";
// Worker-pool lane of SeleccionarBD: its limit bounds the ERP databases being opened at once.
inline constexpr std::string_view kSelectionLane = "select";

// The login, database list and selection, preferences and service-information methods.
// Holds no state between calls; every call takes its session.
class TSessionMethods {
 public:
  explicit TSessionMethods(SessionMethodsContext context);

  nlohmann::ordered_json LoginJSON(dsrest::Session& session, const std::string& usDatos);
  nlohmann::ordered_json GetListaBD(dsrest::Session& session);
  nlohmann::ordered_json SeleccionarBD(dsrest::Session& session, std::int32_t id,
                                       const std::string& usDatos);
  nlohmann::ordered_json GetVersionServicioJSON();
  bool Conectado();
  std::string OnLine();
  nlohmann::ordered_json GetUserSession(dsrest::Session& session, std::int32_t id,
                                        std::string& error);
  bool SavePrefs(dsrest::Session& session, const std::string& usDatos);

  // The password; nothing when the scrambled text cannot be undone (the failure is logged).
  std::optional<std::string> Decrypt(std::string_view scrambled);
  // Looks the login up without regard to case and checks the password against the stored hash
  // (PasswordCheck.h: which row among logins differing only in case, the plain text of an older
  // database, stored hashed after its first login). `code`: kUserFound with the user,
  // kUserUnknown, kUserWrongPassword (also for no password), or left as the caller set it when
  // the lookup failed or could not tell the user (logged).
  std::optional<TUsuarioLogin> CheckUsuario(std::string_view login,
                                            const std::optional<std::string>& password, int& code);

  // Failed logins per login and client address (see RegisterSessionMethods).
  LoginThrottle& Throttle() { return throttle_; }

 private:
  SessionMethodsContext context_;
  LoginThrottle throttle_;
};

// Registers the eight published methods of this class under their names and signatures:
// GetVersionServicioJSON, LoginJSON, GetListaBD, SeleccionarBD, Conectado, OnLine,
// GetUserSession, SavePrefs. `methods` must outlive the registry's server. LoginJSON runs in
// kPasswordLane; after repeated failures its attempts wait their turn (Throttle()) without
// holding a worker, and a successful login continues in a session with a new id.

void RegisterSessionMethods(dsrest::MethodRegistry& registry, TSessionMethods& methods);

}  // namespace ovisto
