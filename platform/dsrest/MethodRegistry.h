#pragma once
// The published server methods: name, parameter kinds, return kind and the code
// that runs them.
//
// Two ways to register:
//   registry.Add("GetVentasFechas", &TOvistoServerMethods::GetVentasFechas);
// deduces everything from a member function of the session object class
// (const std::string& / std::string -> text in, int / std::int64_t -> integer in,
// std::string& -> text var; return nlohmann::ordered_json -> JSON object or array,
// bool -> boolean, std::string -> text, void -> none), or
//   registry.Add({"Echo", {ParamKind::Text}, ReturnKind::Text},
//                [](CallContext& call) -> MethodResult { return call.Text(0); });
// for free code with access to the whole call.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dsrest/Session.h"

namespace ovisto::dsrest {

enum class ParamKind {
  Text,     // text in: one path segment / body element
  Integer,  // 32-bit signed integer in
  TextVar,  // text passed by reference: read from the request, its final value is answered
  TextOut,  // text out: takes no request value, its final value is answered
};

enum class ReturnKind {
  None,
  Json,  // a JSON object or array (nlohmann::ordered_json keeps key order)
  Boolean,
  Text,
};

struct MethodSpec {
  std::string name;
  std::vector<ParamKind> params;
  ReturnKind returns = ReturnKind::None;
  // Where the call runs: on the network thread that read the request (only for a method that
  // touches no database, writes no log record and holds no lock for long), or on the server's
  // worker pool in `lane` ("" the default lane; see WorkerPool).
  bool runsInline = false;
  std::string lane;
  // When set, the lane is `lane` followed by what this answers for the caller's session (e.g.
  // one lane per database the session uses). Asked on the network thread: it must be quick.
  std::function<std::string(const Session&)> laneOf;

  std::size_t InputCount() const;  // parameters that take a request value
};

// What a method returns: nothing, JSON, a boolean or a text.
using MethodResult = std::variant<std::monostate, nlohmann::ordered_json, bool, std::string>;

// A method's failure that the caller should see as the error message.
class MethodError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SessionManager;

// One call: its session and arguments, indexed by declaration order.
class CallContext {
 public:
  struct Argument {
    ParamKind kind = ParamKind::Text;
    std::string text;          // text value; for Integer the request's text
    std::int64_t integer = 0;  // Integer only
  };

  // A call on `session` outside a server (no session renewal, no client address).
  CallContext(dsrest::Session& session, const MethodSpec& spec, std::vector<Argument> arguments);
  // A call of the server: its session comes from `sessions`, its request from `peerAddress`.
  CallContext(SessionManager& sessions, std::shared_ptr<dsrest::Session> session,
              std::string peerAddress, const MethodSpec& spec, std::vector<Argument> arguments);

  dsrest::Session& Session() noexcept { return *session_; }
  const MethodSpec& Method() const noexcept { return spec_; }
  // Address of the client whose request this call answers; empty outside a server.
  const std::string& PeerAddress() const noexcept { return peerAddress_; }

  // Session renewal (a login gives its session a new id): runs `attempt` on a copy of the call's
  // session that holds its keys under a new id and that no request can reach yet. When `attempt`
  // answers true the copy becomes the call's session: reachable under its new id, which the
  // answer names, while the old id is refused from then on; requests still running in the old
  // session never see what `attempt` wrote. When it answers false (or throws) the copy is dropped
  // and the session stays as it was. Outside a server `attempt` runs on the session itself.
  bool RenewSessionIf(const std::function<bool(dsrest::Session&)>& attempt);

  const std::string& Text(std::size_t index) const;  // Text (or the raw text of any in-parameter)
  std::int64_t Integer(std::size_t index) const;     // Integer
  std::string& Out(std::size_t index);               // TextVar or TextOut slot

  // The session's application object (see Session::object).
  template <class T>
  T& Object() {
    return session_->Object<T>();
  }

 private:
  const Argument& At(std::size_t index) const;

  SessionManager* sessions_ = nullptr;
  std::shared_ptr<dsrest::Session> owned_;
  dsrest::Session* session_;
  std::string peerAddress_;
  const MethodSpec& spec_;
  std::vector<Argument> arguments_;
};

using MethodInvoker = std::function<MethodResult(CallContext&)>;

// Asked on a worker before a call of the method runs: zero runs it now; a longer wait runs it
// once that time has passed, without holding a worker meanwhile (and without asking again);
// nothing refuses it as the server's busy answer (503). It must be quick and must not throw.
using CallAdmission = std::function<std::optional<std::chrono::milliseconds>(CallContext&)>;

struct RegisteredMethod {
  MethodSpec spec;
  MethodInvoker invoke;
  CallAdmission admission;  // may be empty: every call runs at once
};

namespace detail {

template <class T>
struct ArgumentTraits;

template <>
struct ArgumentTraits<const std::string&> {
  static constexpr ParamKind kKind = ParamKind::Text;
  static const std::string& Get(CallContext& call, std::size_t i) { return call.Text(i); }
};
template <>
struct ArgumentTraits<std::string> : ArgumentTraits<const std::string&> {};
template <>
struct ArgumentTraits<std::string&> {
  static constexpr ParamKind kKind = ParamKind::TextVar;
  static std::string& Get(CallContext& call, std::size_t i) { return call.Out(i); }
};
template <std::integral T>
requires(!std::same_as<T, bool> && sizeof(T) >= sizeof(std::int32_t) &&
         std::is_signed_v<T>) struct ArgumentTraits<T> {
  static constexpr ParamKind kKind = ParamKind::Integer;
  static T Get(CallContext& call, std::size_t i) { return static_cast<T>(call.Integer(i)); }
};

template <class R>
struct ResultTraits;
template <>
struct ResultTraits<void> {
  static constexpr ReturnKind kKind = ReturnKind::None;
};
template <>
struct ResultTraits<nlohmann::ordered_json> {
  static constexpr ReturnKind kKind = ReturnKind::Json;
};
template <>
struct ResultTraits<bool> {
  static constexpr ReturnKind kKind = ReturnKind::Boolean;
};
template <>
struct ResultTraits<std::string> {
  static constexpr ReturnKind kKind = ReturnKind::Text;
};

template <class Object, class Function, class... Args, std::size_t... I>
MethodResult CallMember(CallContext& call, Function function, std::index_sequence<I...>) {
  using Result =
      decltype((std::declval<Object&>().*function)(ArgumentTraits<Args>::Get(call, I)...));
  auto& object = call.Object<Object>();
  if constexpr (std::is_void_v<Result>) {
    (object.*function)(ArgumentTraits<Args>::Get(call, I)...);
    return {};
  } else {
    return MethodResult((object.*function)(ArgumentTraits<Args>::Get(call, I)...));
  }
}

}  // namespace detail

class MethodRegistry {
 public:
  // Throws std::invalid_argument when a method of that name (ignoring case) exists.
  MethodRegistry& Add(MethodSpec spec, MethodInvoker invoke, CallAdmission admission = {});

  template <class Object, class Result, class... Args>
  requires std::derived_from<Object, SessionObject> MethodRegistry& Add(
      std::string name, Result (Object::*function)(Args...)) {
    return AddMember<Object, Result, Args...>(std::move(name), function);
  }
  template <class Object, class Result, class... Args>
  requires std::derived_from<Object, SessionObject> MethodRegistry& Add(
      std::string name, Result (Object::*function)(Args...) const) {
    return AddMember<Object, Result, Args...>(std::move(name), function);
  }

  // Exact name first, then the name ignoring ASCII case; null when unknown.
  const RegisteredMethod* Find(const std::string& name) const;
  std::size_t Size() const noexcept { return methods_.size(); }

 private:
  template <class Object, class Result, class... Args, class Function>
  MethodRegistry& AddMember(std::string name, Function function) {
    MethodSpec spec{std::move(name),
                    {detail::ArgumentTraits<Args>::kKind...},
                    detail::ResultTraits<Result>::kKind};
    return Add(std::move(spec), [function](CallContext& call) {
      return detail::CallMember<Object, Function, Args...>(call, function,
                                                           std::index_sequence_for<Args...>{});
    });
  }

  std::unordered_map<std::string, RegisteredMethod> methods_;  // by exact name
  std::unordered_map<std::string, std::string> byFoldedName_;  // lower-case name -> exact name
};

}  // namespace ovisto::dsrest
