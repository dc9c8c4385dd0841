#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/frame/FrameServices.h"

namespace ovisto::testing {

// A session over a plain map; keys are exact.
class MapSession : public SessionValues {
 public:
  MapSession() = default;
  MapSession(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}
  std::optional<std::string> Value(std::string_view key) const override {
    const auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  void Erase(const std::string& key) { values_.erase(key); }

 private:
  std::map<std::string, std::string> values_;
};

struct LogRecord {
  int level = 0;
  std::string user;
  std::string origin;  // WriteLogBD records: "<id>-<description>"
  std::string text;
  bool throughWriteLogBD = false;
  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogRecord& r) {
  return out << "{" << r.level << ", " << r.user << ", " << r.origin << ", " << r.text
             << (r.throughWriteLogBD ? ", BD}" : "}");
}

// Keeps every record; safe for concurrent calls.
class RecordingLog : public LogSink {
 public:
  void WriteLog(int level, const std::string& user, const std::string& origin,
                const std::string& text) override {
    std::lock_guard lock(mutex_);
    records_.push_back({level, user, origin, text, false});
  }
  void WriteLogBD(int level, const std::string& user, int connectionId, const std::string& description,
                  const std::string& text) override {
    std::lock_guard lock(mutex_);
    records_.push_back({level, user, std::to_string(connectionId) + "-" + description, text, true});
  }
  std::vector<LogRecord> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

}  // namespace ovisto::testing
