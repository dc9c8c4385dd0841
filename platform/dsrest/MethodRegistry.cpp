/*
 * Keeps the registered server methods in two maps: one by exact name and one from the ASCII
 * lower-case name to that exact name. Add fills both maps after checking them, and Find uses them
 * as a case-insensitive fallback. CallContext hands a method its session and its arguments by
 * position. It checks each argument's kind and index when the argument is read, and it can swap in
 * a renewed session through the SessionManager.
 */
#include "platform/dsrest/MethodRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "platform/dsrest/RequestText.h"
#include "platform/dsrest/SessionManager.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::dsrest {

std::size_t MethodSpec::InputCount() const {
  // TextOut takes no request value: {Text, TextVar, TextOut} gives 2.
  return static_cast<std::size_t>(std::count_if(
      params.begin(), params.end(), [](ParamKind kind) { return kind != ParamKind::TextOut; }));
}

CallContext::CallContext(dsrest::Session& session, const MethodSpec& spec,
                         std::vector<Argument> arguments)
    : session_(&session), spec_(spec), arguments_(std::move(arguments)) {}

CallContext::CallContext(SessionManager& sessions, std::shared_ptr<dsrest::Session> session,
                         std::string peerAddress, const MethodSpec& spec,
                         std::vector<Argument> arguments)
    : sessions_(&sessions),
      owned_(std::move(session)),
      session_(owned_.get()),
      peerAddress_(std::move(peerAddress)),
      spec_(spec),
      arguments_(std::move(arguments)) {}

bool CallContext::RenewSessionIf(const std::function<bool(dsrest::Session&)>& attempt) {
  // With no manager or no owned session the attempt runs on the current session, and its answer is
  // returned unchanged.
  if (sessions_ == nullptr || !owned_) return attempt(*session_);
  // If the attempt answers false or throws, the fork is simply dropped and owned_ still holds the
  // old session.
  std::shared_ptr<dsrest::Session> renewed = sessions_->Fork(*owned_);
  if (!attempt(*renewed)) return false;
  // Adopt receives the old session before owned_ is replaced by the renewed one.
  sessions_->Adopt(owned_, renewed);
  owned_ = std::move(renewed);
  session_ = owned_.get();
  return true;
}

const CallContext::Argument& CallContext::At(std::size_t index) const {
  if (index >= arguments_.size()) {
    // Reported 1-based: index 2 is "parameter 3".
    throw std::out_of_range("Method " + spec_.name + " has no parameter " +
                            std::to_string(index + 1));
  }
  return arguments_[index];
}

const std::string& CallContext::Text(std::size_t index) const {
  return At(index).text;
}

std::int64_t CallContext::Integer(std::size_t index) const {
  const auto& argument = At(index);
  // Only an Integer argument has a number; the text of any argument can be read through Text.
  if (argument.kind != ParamKind::Integer) {
    throw std::logic_error("Parameter " + std::to_string(index + 1) + " of " + spec_.name +
                           " is not an integer");
  }
  return argument.integer;
}

std::string& CallContext::Out(std::size_t index) {
  // Called only for its range check; the slot is then taken through the non-const vector.
  At(index);
  auto& argument = arguments_[index];
  if (argument.kind != ParamKind::TextVar && argument.kind != ParamKind::TextOut) {
    throw std::logic_error("Parameter " + std::to_string(index + 1) + " of " + spec_.name +
                           " is not passed by reference");
  }
  return argument.text;
}

MethodRegistry& MethodRegistry::Add(MethodSpec spec, MethodInvoker invoke,
                                    CallAdmission admission) {
  if (spec.name.empty()) throw std::invalid_argument("A server method needs a name");
  if (!invoke) throw std::invalid_argument("Server method " + spec.name + " has no code to run");
  auto folded = rtl::ToLowerAscii(spec.name);
  // The case-insensitive duplicate check runs before either map changes, so a rejected Add leaves
  // the registry as it was ("Echo" then "ECHO" throws).
  if (byFoldedName_.count(folded) != 0) {
    throw std::invalid_argument("Server method " + spec.name + " is registered twice");
  }
  byFoldedName_.emplace(std::move(folded), spec.name);
  // The name is copied before spec is moved into the entry.
  auto name = spec.name;
  methods_.emplace(std::move(name),
                   RegisteredMethod{std::move(spec), std::move(invoke), std::move(admission)});
  return *this;
}

const RegisteredMethod* MethodRegistry::Find(const std::string& name) const {
  // An exact match wins over a case-folded one.
  if (auto exact = methods_.find(name); exact != methods_.end()) return &exact->second;
  auto folded = byFoldedName_.find(rtl::ToLowerAscii(name));
  if (folded == byFoldedName_.end()) return nullptr;
  // Each folded entry was added together with its exact-name entry, so at() finds it.
  return &methods_.at(folded->second);
}

}  // namespace ovisto::dsrest
