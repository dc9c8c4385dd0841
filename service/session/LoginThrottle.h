#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/log/LogWriter.h"

namespace ovisto {

struct LoginThrottleSettings {
  int freeFailures = 3;                          // OVISTO_LOGIN_FREE_FAILURES
  std::chrono::milliseconds maxDelay{4000};      // OVISTO_LOGIN_MAX_DELAY_MS
  std::chrono::milliseconds firstDelay{500};     // doubled with every further failure
  std::chrono::minutes forgetAfter{15};          // failures older than this count no more
  std::chrono::milliseconds longestWait{30000};  // a later turn is refused (busy answer)
  std::size_t trackedKeys = 10000;               // logins and addresses remembered, each
};

// Throttling of failed logins, per login (without regard to case) and per client address: after
// `freeFailures` failures of either, every further attempt of that login or from that address
// waits for its turn, `firstDelay` after the previous one and doubling with each failure up to
// `maxDelay`, so that parallel attempts do not guess faster than one at a time. A success forgets
// the login's failures; an address's failures are forgotten `forgetAfter` after the last one.
// When throttling starts for a login or an address, a warning record says so.
//
// Threads: every member may be called from any thread.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  LoginThrottle(LoginThrottleSettings settings, LogWriter& log);

  // How long this attempt waits before its password is checked (zero: at once), and its turn is
  // taken; nothing when its turn would be more than `longestWait` away (nothing is taken).
  std::optional<std::chrono::milliseconds> Admit(std::string_view login, std::string_view address,
                                                 Clock::time_point now = Clock::now());
  void Failed(std::string_view login, std::string_view address,
              Clock::time_point now = Clock::now());
  void Succeeded(std::string_view login);

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last;
    Clock::time_point nextTurn;
  };
  using Table = std::unordered_map<std::string, Failures>;

  std::chrono::milliseconds Delay(const Failures* failures) const;
  Failures* Find(Table& table, const std::string& key, Clock::time_point now);
  // Counts a failure; true when it is the one that starts the throttling.
  bool Count(Table& table, const std::string& key, Clock::time_point now);

  const LoginThrottleSettings settings_;
  LogWriter& log_;
  std::mutex mutex_;
  Table logins_;     // by upper-case login
  Table addresses_;  // by client address
};

}  // namespace ovisto
