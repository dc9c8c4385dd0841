/*
 * Keeps two failure tables behind one mutex, one keyed by upper-cased login and one by client
 * address. Failed adds to both, Succeeded clears the login's entry, and Admit turns the larger of
 * the two delays into a reserved turn. Entries are dropped lazily, when they are looked up or when
 * a full table needs room.
 */
#include "service/session/LoginThrottle.h"

#include <algorithm>

#include "platform/rtl/AsciiCase.h"

namespace ovisto {

LoginThrottle::LoginThrottle(LoginThrottleSettings settings, LogWriter& log)
    : settings_(settings), log_(log) {}

std::chrono::milliseconds LoginThrottle::Delay(const Failures* failures) const {
  if (failures == nullptr || failures->count < settings_.freeFailures)
    return std::chrono::milliseconds(0);
  // With the defaults (3 free, 500 ms, cap 4000 ms), counts 3, 4, 5 and 6 wait 500, 1000, 2000 and
  // 4000 ms, and every later count stays at 4000; the limit of 20 doublings keeps the shift from
  // overflowing.
  const int doublings = std::min(failures->count - settings_.freeFailures, 20);
  return std::min<std::chrono::milliseconds>(settings_.firstDelay * (1LL << doublings),
                                             settings_.maxDelay);
}

LoginThrottle::Failures* LoginThrottle::Find(Table& table, const std::string& key,
                                             Clock::time_point now) {
  auto found = table.find(key);
  if (found == table.end()) return nullptr;
  // An entry is forgotten only when its last failure is older than forgetAfter and no reserved
  // turn lies ahead, so a queue of waiting attempts is kept.
  if (now - found->second.last > settings_.forgetAfter && found->second.nextTurn <= now) {
    table.erase(found);
    return nullptr;
  }
  return &found->second;
}

bool LoginThrottle::Count(Table& table, const std::string& key, Clock::time_point now) {
  Failures* failures = Find(table, key, now);
  if (failures == nullptr) {
    // Eviction runs only for a new key in a full table, so a key already tracked is always
    // counted.
    if (table.size() >= settings_.trackedKeys) {
      // Room for one more: what is forgotten goes, else the key whose last failure is oldest.
      std::erase_if(table, [&](const auto& entry) {
        return now - entry.second.last > settings_.forgetAfter && entry.second.nextTurn <= now;
      });
      if (table.size() >= settings_.trackedKeys) {
        table.erase(std::min_element(table.begin(), table.end(), [](const auto& a, const auto& b) {
          return a.second.last < b.second.last;
        }));
      }
    }
    failures = &table[key];
  }
  failures->last = now;
  // True only for the failure that makes count equal freeFailures, so the warning is written once
  // per run of failures.
  return ++failures->count == settings_.freeFailures;
}

std::optional<std::chrono::milliseconds> LoginThrottle::Admit(std::string_view login,
                                                              std::string_view address,
                                                              Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  Failures* byLogin = login.empty() ? nullptr : Find(logins_, rtl::ToUpperAscii(login), now);
  Failures* byAddress = Find(addresses_, std::string(address), now);
  const auto loginDelay = Delay(byLogin);
  const auto addressDelay = Delay(byAddress);
  const auto delay = std::max(loginDelay, addressDelay);
  if (delay.count() == 0) return delay;
  // The attempt waits its delay, and after every attempt of the same login or address that took
  // a turn before it.
  Clock::time_point turn = now + delay;
  // Example: a 500 ms delay with a pending turn at now+300 ms gives turn now+500 and next turn
  // now+1000; a second attempt at the same instant then gets now+1000 and leaves now+1500.
  if (loginDelay.count() > 0) turn = std::max(turn, byLogin->nextTurn);
  if (addressDelay.count() > 0) turn = std::max(turn, byAddress->nextTurn);
  // Refused before any turn is stored, so a refused attempt does not push later ones further back.
  if (turn - now > settings_.longestWait) return std::nullopt;
  if (loginDelay.count() > 0) byLogin->nextTurn = turn + loginDelay;
  if (addressDelay.count() > 0) byAddress->nextTurn = turn + addressDelay;
  return std::chrono::ceil<std::chrono::milliseconds>(turn - now);
}

void LoginThrottle::Failed(std::string_view login, std::string_view address,
                           Clock::time_point now) {
  std::string record;
  {
    const std::lock_guard lock(mutex_);
    if (!login.empty() && Count(logins_, rtl::ToUpperAscii(login), now)) {
      record = "Intentos de login fallidos repetidos del usuario " + std::string(login) +
               ": las respuestas se retrasan";
    }
    if (Count(addresses_, std::string(address), now)) {
      if (!record.empty()) record += ". ";
      record += "Intentos de login fallidos repetidos desde " + std::string(address) +
                ": las respuestas se retrasan";
    }
  }
  // The record is built under the lock but written after it is released, so logging does not hold
  // up other threads' attempts.
  if (!record.empty()) log_.WriteLog(LogLevel::Warning, login, kLogSystem, record);
}

void LoginThrottle::Succeeded(std::string_view login) {
  const std::lock_guard lock(mutex_);
  // Only the login's entry goes; failures counted against the address stay until they are
  // forgotten.
  logins_.erase(rtl::ToUpperAscii(login));
}

}  // namespace ovisto
