#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dsrest/Session.h"
#include "service/frame/FrameServices.h"

namespace ovisto {

// The key/value store of the calling client's session.
class SessionStoreValues : public SessionValues {
 public:
  explicit SessionStoreValues(const dsrest::Session& session) : session_(session) {}
  std::optional<std::string> Value(std::string_view key) const override {
    return session_.Get(std::string(key));
  }

 private:
  const dsrest::Session& session_;
};

}  // namespace ovisto
