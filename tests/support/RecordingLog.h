#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "service/systemdb/LogFunction.h"

namespace ovisto::test {

// Keeps every record as "<level>|<user>|<origin>|<text>".
class RecordingLog {
public:
    LogFunction Sink() {
        return [this](int level, std::string_view user, std::string_view origin, std::string_view text) {
            Write(level, user, origin, text);
        };
    }
    void Write(int level, std::string_view user, std::string_view origin, std::string_view text) {
        const std::lock_guard lock(mutex_);
        records_.push_back(std::to_string(level) + "|" + std::string(user) + "|" + std::string(origin) + "|" +
                           std::string(text));
    }
    std::vector<std::string> Records() const {
        const std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> records_;
};

}  // namespace ovisto::test
