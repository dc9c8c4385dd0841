/*
 * Test session values kept in a std::map: Value gives the stored text for an exact key, or nullopt
 * when the key is absent, and Set and Erase let a test change the session between calls.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "service/frame/FrameServices.h"
#include "tests/support/RecordingLog.h"

namespace ovisto::testing {

// A session over a plain map; keys are exact.
class MapSession : public SessionValues {
 public:
  MapSession() = default;
  MapSession(std::initializer_list<std::pair<const std::string, std::string>> values)
      : values_(values) {}
  // The key is copied into a std::string because the map's std::less<std::string> comparator
  // cannot look up a string_view directly.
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

}  // namespace ovisto::testing
