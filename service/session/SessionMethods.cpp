/*
 * Implements the session methods the service exposes and registers them with the method registry:
 * login, the list and selection of the databases a profile may use, saving preferences, the
 * service version and liveness checks. TSessionMethods holds a context (settings, log, system
 * database access, ini file, ERP connection) and a LoginThrottle. LoginJSON puts the login and the
 * profile into the session; GetListaBD, SeleccionarBD and SavePrefs need a session login, and the
 * first two read that profile. The LoginJSON registration surrounds the call with the throttle:
 * admission before it, and a failure or success record after it.
 */
#include "service/session/SessionMethods.h"

#include <stdexcept>
#include <utility>

#include "platform/dsrest/MethodRegistry.h"
#include "platform/dsrest/Session.h"
#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Codepage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/UnicodeCase.h"
#include "service/frame/DataMethodFrame.h"
#include "service/frame/ErpConnection.h"
#include "service/frame/Options.h"
#include "service/session/Decrypt.h"
#include "service/session/PasswordCheck.h"
#include "service/session/Preferences.h"

namespace ovisto {
namespace {

using Json = nlohmann::ordered_json;

// Longest login text looked up; the stored column is far shorter.
constexpr std::size_t kLongestLogin = 200;

// A value with no option text is used as its serialized JSON, so an array or object still gives
// some text.
std::string TextOf(const Json& value) {
  if (auto text = OptionText(value)) return *std::move(text);
  return value.dump();
}

// Answers of a refused login that count as a guess.
constexpr std::string_view kWrongPassword = "Contraseña incorrecta";
// Both texts must stay identical to the ones LoginJSON answers with, since the registration
// compares the answer's ERROR with them to decide whether the attempt counts as a failed guess.
constexpr std::string_view kUnknownUser = "Usuario no existente";

// The login a LoginJSON request names, read as the login reads it; empty when it names none.
std::string RequestedLogin(const std::string& usDatos) {
  // Read on its own for the throttle, before and after the call; a request that does not parse
  // gives an empty login, and the throttle then goes by the address alone.
  try {
    const Json request = ParseRequest(usDatos);
    if (!request.is_object()) return {};
    const auto login = request.find("LOGIN");
    return login == request.end() ? std::string() : TextOf(*login);
  } catch (const std::exception&) {
    return {};
  }
}

// The row of a connection the profile may select.
struct SelectableConnection {
  std::string descripcion;
  std::string bdPath;
  std::string ip;
};

std::string ConnectionString(const SelectableConnection& connection) {
  if (connection.ip.empty() || connection.ip == "0.0.0.0") return connection.bdPath;
  return connection.ip + ":" + connection.bdPath;
}

}  // namespace

// throttle_ reads context_ after the move, so context_ must stay declared before throttle_ for it
// to be initialized first.
TSessionMethods::TSessionMethods(SessionMethodsContext context)
    : context_(std::move(context)), throttle_(context_.settings.loginThrottle, context_.log) {}

std::optional<std::string> TSessionMethods::Decrypt(std::string_view scrambled) {
  try {
    return ovisto::Decrypt(scrambled, context_.settings.scramble);
  } catch (const std::exception& error) {
    // The failure is logged and answered as none, which ChooseLoginRow treats as a password that
    // matches no row.
    context_.log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                          std::string("Error en OvistoData::Decrypt ") + error.what());
    return std::nullopt;
  }
}

std::optional<TUsuarioLogin> TSessionMethods::CheckUsuario(
    std::string_view login, const std::optional<std::string>& password, int& code) {
  try {
    // An over-long login is answered as unknown without querying the database.
    if (login.size() > kLongestLogin) {
      code = kUserUnknown;
      return std::nullopt;
    }
    std::vector<LoginRow> rows;
    context_.systemDb([&](fb::Database& database) { rows = ReadLoginRows(database, login); });
    // The scrambled password arrives as 8-bit text; hashes are made of the UTF-8 text.
    std::optional<std::string> utf8Password;
    // None stays none, so a password that failed to decrypt is still told apart from an empty one.
    if (password) utf8Password = rtl::Cp1252ToUtf8(*password);
    const LoginChoice choice = ChooseLoginRow(login, utf8Password, rows, context_.log);
    // On kUserLookupFailed the caller's code is left as it was; LoginJSON starts it at
    // kUserLookupFailed, so the answer is the same.
    if (choice.code != kUserLookupFailed) code = choice.code;
    if (!choice.row) return std::nullopt;
    const LoginRow& row = rows[*choice.row];
    // An older system database kept it in the clear: from now on it is stored hashed.
    if (choice.plainText) StorePasswordHash(context_.systemDb, context_.log, row, *utf8Password);
    return TUsuarioLogin{row.usuario, row.login, row.perfil};
  } catch (const std::exception& error) {
    // Any error leaves code untouched and answers no user.
    context_.log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, fb::MessageOf(error));
    return std::nullopt;
  }
}

// A request that is not an object or has no LOGIN throws MethodError instead of answering ERROR;
// every later problem is answered as ERROR in the JSON.
Json TSessionMethods::LoginJSON(dsrest::Session& session, const std::string& usDatos) {
  Json answer = Json::object();
  answer["TIMEST"] = AnswerTimestamp();
  const Json request = ParseRequest(usDatos);
  if (!request.is_object()) throw dsrest::MethodError("Parámetros recibidos incorrectos");
  const auto loginValue = request.find("LOGIN");
  if (loginValue == request.end()) throw dsrest::MethodError("Usuario no existente");

  const std::string login = TextOf(*loginValue);
  // Without PASSWORD the password is the empty text; with one that fails to decrypt it becomes
  // none and cannot match.
  std::optional<std::string> password = std::string();
  if (const auto scrambled = request.find("PASSWORD"); scrambled != request.end()) {
    password = Decrypt(TextOf(*scrambled));
  }
  try {
    int code = kUserLookupFailed;
    const std::optional<TUsuarioLogin> user = CheckUsuario(login, password, code);
    if (user) {
      // Set only on success; a refused attempt leaves the session as it was.
      session.Set("LOGIN", login);
      session.Set(std::string(kSessionPerfil), user->perfil);
      answer["SESSIONID"] = session.Id();
      answer["PERFIL"] = user->perfil;
      context_.log.WriteLog(LogLevel::Success, login, kLogSystem, "Login correcto");
    } else {
      // The registration compares these texts with kWrongPassword and kUnknownUser; any other
      // code, including kUserLookupFailed, answers the generic text and is not counted as a guess.
      const char* text = code == kUserWrongPassword ? "Contraseña incorrecta"
                         : code == kUserUnknown     ? "Usuario no existente"
                                                    : "Error haciendo login. Revise el log.";
      context_.log.WriteLog(LogLevel::Error, login, kLogSystem, text);
      answer["ERROR"] = text;
    }
  } catch (const std::exception& error) {
    // An exception here still answers a JSON object, with the database message as ERROR.
    answer["ERROR"] = fb::MessageOf(error);
    context_.log.WriteLog(LogLevel::Error, login, kLogSystem,
                          std::string("Error en LoginJSON - ") + fb::MessageOf(error));
  }
  return answer;
}

Json TSessionMethods::GetListaBD(dsrest::Session& session) {
  Json list = Json::array();
  const std::optional<std::string> login = session.Get(std::string(kSessionLogin));
  // Without a login in the session the answer is a one-element array holding only ERROR.
  if (!login) {
    list.push_back(Json{{"ERROR", "Sesion no existente o expirada"}});
    return list;
  }
  try {
    const std::string perfil = rtl::ToUpperAscii(session.Value(std::string(kSessionPerfil)));
    context_.systemDb([&](fb::Database& database) {
      fb::Transaction transaction(database, {.readOnly = true});
      // The WHERE on PC.PERFIL_ drops connections with no link to the profile, so only active
      // connections linked to it are listed, ordered by ID.
      fb::Statement select(transaction,
                           "SELECT C.ID_CONEX_, DESCRIPCION FROM CONEXION C\n"
                           "LEFT JOIN PERF_CONEX PC ON PC.ID_CONEX_=C.ID_CONEX_\n"
                           "WHERE PC.PERFIL_ = :PERFIL AND C.ACTIVA = 'S'\n"
                           "ORDER BY C.ID_CONEX_");
      select.SetText("PERFIL", perfil);
      select.Execute();
      while (select.Fetch()) {
        list.push_back(Json{{"id", select["ID_CONEX_"].AsInt64()},
                            {"descripcion", select["DESCRIPCION"].AsString()}});
      }
      transaction.Commit();
    });
    // An empty result answers a placeholder entry with id -1 rather than an empty array.
    if (list.empty())
      list.push_back(Json{{"id", -1}, {"descripcion", "No hay bases de datos seleccionables"}});
  } catch (const std::exception& error) {
    // On an error the list is answered as far as it was filled, without the placeholder.
    context_.log.WriteLog(LogLevel::Error, *login, kLogSystem,
                          std::string("GetListaBD: ") + fb::MessageOf(error));
  }
  return list;
}

Json TSessionMethods::SeleccionarBD(dsrest::Session& session, std::int32_t id,
                                    const std::string& /*usDatos*/) {
  Json answer = Json::object();
  std::string logUser;
  std::optional<SelectableConnection> connection;
  try {
    const std::optional<std::string> login = session.Get(std::string(kSessionLogin));
    // Without a login the answer is an empty object and the session is unchanged.
    if (!login) return answer;
    logUser = *login;
    // The previous selection is cleared first, so any failure below leaves the session with no
    // database selected.
    session.Erase(std::string(kSessionBdId));
    session.Erase(std::string(kSessionDatabase));

    // Only an active connection linked to the session's profile, as GetListaBD lists them.
    const std::string perfil = rtl::ToUpperAscii(session.Value(std::string(kSessionPerfil)));
    context_.systemDb([&](fb::Database& database) {
      fb::Transaction transaction(database, {.readOnly = true});
      fb::Statement select(transaction,
                           "SELECT C.DESCRIPCION, C.BD_PATH, C.IP FROM CONEXION C\n"
                           "JOIN PERF_CONEX PC ON PC.ID_CONEX_=C.ID_CONEX_\n"
                           "WHERE C.ID_CONEX_ = :ID AND PC.PERFIL_ = :PERFIL AND C.ACTIVA = 'S'");
      select.SetInt32("ID", id);
      select.SetText("PERFIL", perfil);
      select.Execute();
      if (select.Fetch()) {
        connection = SelectableConnection{select["DESCRIPCION"].AsString(),
                                          select["BD_PATH"].AsString(), select["IP"].AsString()};
      }
      // Closed explicitly before the commit, since the statement stays in scope until the lambda
      // ends.
      select.Close();
      transaction.Commit();
    });
    if (!connection) {
      const std::string text = "No se encuentra la conexión con ID " + std::to_string(id);
      answer["ERROR"] = text;
      context_.log.WriteLog(LogLevel::Error, kLogSystem, kLogNone, text);
      return answer;
    }
  } catch (const std::exception& error) {
    answer["ERROR"] = fb::MessageOf(error);
    context_.log.WriteLog(LogLevel::Error, logUser, kLogSystem,
                          std::string("SeleccionarBD: ") + fb::MessageOf(error));
    return answer;
  }

  try {
    const std::string databaseName = ConnectionString(*connection);
    {
      // The block's scope ends the check connection before the session is changed; a non-empty
      // message from CheckVersionBD becomes an exception reported as "Error abriendo BD".
      TOvistoSessionData check(context_.erpConnection, context_.log, context_.minVersion);
      check.SetDatabaseName(databaseName);
      check.Open();
      std::string message;
      check.CheckVersionBD(message);
      if (!message.empty()) throw std::runtime_error(message);
    }
    // Read before the session is set, so an ini failure also leaves no database selected.
    Json prefs = ReadPrefs(context_.ini, logUser, id);
    // The session names the database only once everything above succeeded.
    session.Set(std::string(kSessionBdId), std::to_string(id));
    session.Set(std::string(kSessionDatabase), databaseName);
    session.Set(std::string(kSessionDescription), connection->descripcion);
    context_.log.WriteLogBD(LogLevel::Information, logUser, id, connection->descripcion,
                            "Base de datos seleccionada");
    answer["OK"] = "true";
    answer["PREFS"] = std::move(prefs);
  } catch (const fb::DbError& error) {
    const std::string text = std::string("Error EIBError abriendo BD: ") + fb::MessageOf(error);
    context_.log.WriteLog(LogLevel::Error, kLogSystem, connection->descripcion, text);
    answer["ERROR"] = text;
  } catch (const std::exception& error) {
    const std::string text = std::string("Error abriendo BD: ") + fb::MessageOf(error);
    context_.log.WriteLog(LogLevel::Error, kLogSystem, connection->descripcion, text);
    answer["ERROR"] = text;
  }
  return answer;
}

Json TSessionMethods::GetVersionServicioJSON() {
  Json answer = Json::object();
  // The date answered is the time of the call.
  answer["fecha"] =
      rtl::FormatDateTime("dd/mm/yyyy hh:nn", rtl::Now(), rtl::ServiceFormatSettings());
  answer["urlActualizacion"] = "";
  answer["urlInstruccionesActualizacion"] = "";
  answer["urlInstalacion"] = "";
  answer["urlInstruccionesInstalacion"] = "";
  // Without a product version the answer still holds the date and the empty URL fields, and the
  // error is only logged.
  if (!context_.productVersion) {
    context_.log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                          "Error obteniendo versión del servicio");
    return answer;
  }
  answer["major"] = context_.productVersion->major;
  answer["minor"] = context_.productVersion->minor;
  answer["release"] = context_.productVersion->release;
  answer["build"] = context_.productVersion->build;
  return answer;
}

bool TSessionMethods::Conectado() {
  // Logs each call at information level and always answers true.
  context_.log.WriteLog(LogLevel::Information, kLogNone, kLogNone, "Conectado OK");
  return true;
}

std::string TSessionMethods::OnLine() {
  return "Servicio Ovisto activo";
}

Json TSessionMethods::GetUserSession(dsrest::Session& session, std::int32_t id,
                                     std::string& /*error*/) {
  // Fills the session from the settings and the given id; the error parameter is never written.
  session.Set("login", context_.settings.diagnosticLogin);
  session.Set("pass", context_.settings.diagnosticPass);
  session.Set("id", std::to_string(id));
  Json answer = Json::object();
  answer["ult_sinc"] = AnswerTimestamp();
  answer["sid"] = session.Id();
  return answer;
}

bool TSessionMethods::SavePrefs(dsrest::Session& session, const std::string& usDatos) {
  std::string logUser;
  const std::optional<std::string> sessionLogin = session.Get(std::string(kSessionLogin));
  // A session without a login answers false without logging.
  if (!sessionLogin) return false;
  try {
    const std::string description = session.Value(std::string(kSessionDescription));
    const Json request = ParseRequest(usDatos);
    if (!request.is_object()) throw std::invalid_argument("La petición no es un objeto JSON");
    const auto login = request.find("LOGIN");
    if (login == request.end())
      throw std::invalid_argument("Parámetros incorrectos. Login no existe.");
    logUser = TextOf(*login);
    const auto bdId = request.find("BD_ID");
    if (bdId == request.end())
      throw std::invalid_argument("Parámetros incorrectos. ID de BD no existe.");
    // TextOf gives BD_ID as text whatever its JSON type before it is converted.
    const std::int32_t id = rtl::StrToInt(TextOf(*bdId));
    const auto prefs = request.find("PREFS");
    if (prefs == request.end()) {
      throw std::invalid_argument("Parámetros incorrectos. No hay preferencias para guardar.");
    }
    // A session stores only its own user's preferences (section names ignore case, so do we).
    if (!rtl::EqualsIgnoringUnicodeCase(logUser, *sessionLogin)) {
      // The refusal is logged under the session's login, not the requested one.
      context_.log.WriteLog(
          LogLevel::Error, *sessionLogin, kLogPrefs,
          "Preferencias rechazadas: la sesión no puede guardar las de otro usuario");
      return false;
    }
    // WritePrefs logs its own failures, so only a success is logged here.
    const bool stored = WritePrefs(context_.ini, context_.log, logUser, id, *prefs);
    if (stored)
      context_.log.WriteLog(LogLevel::Information, logUser, description, "Preferencias guardadas.");
    return stored;
  } catch (const std::exception& error) {
    // logUser is still empty when the failure came before LOGIN was read.
    context_.log.WriteLog(LogLevel::Error, logUser, kLogPrefs,
                          std::string("Error guardando preferecias: ") + fb::MessageOf(error));
    return false;
  }
}

// Binds each registry name to a TSessionMethods member; methods is captured by reference, so it
// must outlive the registry's use of these handlers.
void RegisterSessionMethods(dsrest::MethodRegistry& registry, TSessionMethods& methods) {
  using dsrest::CallContext;
  using dsrest::MethodResult;
  using dsrest::ParamKind;
  using dsrest::ReturnKind;
  registry.Add(
      {"GetVersionServicioJSON", {}, ReturnKind::Json},
      [&methods](CallContext&) -> MethodResult { return methods.GetVersionServicioJSON(); });
  // LoginJSON runs on kPasswordLane and also gets an admission handler, the third lambda, which
  // reserves a turn before the call or refuses it.
  registry.Add(
      {"LoginJSON", {ParamKind::Text}, ReturnKind::Json, false, std::string(kPasswordLane)},
      [&methods](CallContext& call) -> MethodResult {
        Json answer;
        // A successful login goes on under a new session id: an id handed out before the login
        // (and perhaps known to someone else) is refused from then on.
        call.RenewSessionIf([&](dsrest::Session& session) {
          answer = methods.LoginJSON(session, call.Text(0));
          return answer.contains("SESSIONID");
        });
        // The login is read from the raw request the same way the admission handler reads it, so
        // both go by the same key.
        const std::string login = RequestedLogin(call.Text(0));
        const std::string error = answer.value("ERROR", "");
        // Only a wrong password or an unknown user counts as a failure; lookup errors neither
        // count nor clear anything.
        if (answer.contains("SESSIONID"))
          methods.Throttle().Succeeded(login);
        else if (error == kWrongPassword || error == kUnknownUser)
          methods.Throttle().Failed(login, call.PeerAddress());
        return answer;
      },
      [&methods](CallContext& call) {
        // Runs before the call; no value means the attempt is turned away without its password
        // being checked.
        return methods.Throttle().Admit(RequestedLogin(call.Text(0)), call.PeerAddress());
      });
  registry.Add({"GetListaBD", {}, ReturnKind::Json}, [&methods](CallContext& call) -> MethodResult {
    return methods.GetListaBD(call.Session());
  });
  // SeleccionarBD runs on kSelectionLane; its text parameter is passed on but the method does not
  // read it.
  registry.Add({"SeleccionarBD",
                {ParamKind::Integer, ParamKind::Text},
                ReturnKind::Json,
                false,
                std::string(kSelectionLane)},
               [&methods](CallContext& call) -> MethodResult {
                 return methods.SeleccionarBD(
                     call.Session(), static_cast<std::int32_t>(call.Integer(0)), call.Text(1));
               });
  registry.Add({"Conectado", {}, ReturnKind::Boolean},
               [&methods](CallContext&) -> MethodResult { return methods.Conectado(); });
  // Neither touches a database nor the log: they answer on the network thread, so liveness
  // checks keep answering while every worker is busy.
  registry.Add({"OnLine", {}, ReturnKind::Text, true},
               [&methods](CallContext&) -> MethodResult { return methods.OnLine(); });
  // Registered with the same flag as OnLine.
  registry.Add({"GetUserSession", {ParamKind::Integer, ParamKind::TextVar}, ReturnKind::Json, true},
               [&methods](CallContext& call) -> MethodResult {
                 return methods.GetUserSession(
                     call.Session(), static_cast<std::int32_t>(call.Integer(0)), call.Out(1));
               });
  registry.Add({"SavePrefs", {ParamKind::Text}, ReturnKind::Boolean},
               [&methods](CallContext& call) -> MethodResult {
                 return methods.SavePrefs(call.Session(), call.Text(0));
               });
}

}  // namespace ovisto
