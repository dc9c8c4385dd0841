#pragma once

// The service's own objects as the data-method frame and the session methods see them.

#include <optional>
#include <string>
#include <string_view>

#include "platform/dsrest/Session.h"
#include "service/frame/FrameServices.h"
#include "service/data/DataModule.h"

namespace ovisto {

// The data module's log writers; both never throw.
class DataModuleLog : public LogSink {
 public:
  explicit DataModuleLog(TOvistoData& data) : data_(data) {}
  void WriteLog(int level, const std::string& user, const std::string& origin, const std::string& text) override {
    data_.WriteLog(static_cast<std::uint8_t>(level), user, origin, text);
  }
  void WriteLogBD(int level, const std::string& user, int connectionId, const std::string& description,
                  const std::string& text) override {
    data_.WriteLogBD(static_cast<std::uint8_t>(level), user, connectionId, description, text);
  }

 private:
  TOvistoData& data_;
};

// The key/value store of the calling client's session.
class SessionStoreValues : public SessionValues {
 public:
  explicit SessionStoreValues(const dsrest::Session& session) : session_(session) {}
  std::optional<std::string> Value(std::string_view key) const override { return session_.get(std::string(key)); }

 private:
  const dsrest::Session& session_;
};

}  // namespace ovisto
