#include <gtest/gtest.h>

#include "service/session/LoginThrottle.h"
#include "tests/support/RecordingLog.h"

namespace ovisto {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

struct Step {
  const char* what;
  const char* login;
  const char* address;
  bool failed;                          // the attempt's outcome, counted after it
  std::optional<long long> expectedMs;  // the wait Admit answers (nothing: refused)
};

// Attempts one after the other at the same instant unless a step says otherwise: the waits grow
// with the failures of the login or of the address, and attempts of one login or address take
// turns one after the other.
TEST(LoginThrottleTest, DelaysGrowWithTheFailuresOfALoginOrAnAddressAndTakeTurns) {
  testing::RecordingLog log;
  LoginThrottleSettings settings;
  settings.freeFailures = 3;
  settings.firstDelay = 100ms;
  settings.maxDelay = 400ms;
  settings.longestWait = 300ms;
  LoginThrottle throttle(settings, log);
  Clock::time_point now{};
  const std::vector<Step> steps = {
      {"first failure", "ana", "10.0.0.1", true, 0},
      {"second failure", "ANA", "10.0.0.2", true, 0},
      {"third failure", "Ana", "10.0.0.3", true, 0},
      {"login now throttled: 100 ms", "ana", "10.0.0.4", true, 100},
      {"doubled: 200 ms, and not before the turn taken plus its delay", "ana", "10.0.0.5", true,
       200},
      {"another login from a fresh address", "eva", "10.0.0.6", false, 0},
      {"no more than the longest wait", "ana", "10.0.0.7", false, std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto wait = throttle.Admit(step.login, step.address, now);
    ASSERT_EQ(wait.has_value(), step.expectedMs.has_value());
    if (wait) {
      EXPECT_EQ(wait->count(), *step.expectedMs);
    }
    if (step.failed) throttle.Failed(step.login, step.address, now);
    if (step.expectedMs && *step.expectedMs == 0) now += 1ms;
  }
  EXPECT_TRUE(log.Has(1, "Intentos de login fallidos repetidos del usuario Ana"));
}

TEST(LoginThrottleTest, AnAddressIsThrottledAcrossLoginsAndASuccessForgetsOnlyTheLogin) {
  testing::RecordingLog log;
  LoginThrottleSettings settings;
  settings.freeFailures = 2;
  settings.firstDelay = 100ms;
  LoginThrottle throttle(settings, log);
  Clock::time_point now{};
  throttle.Failed("a", "10.0.0.9", now);
  throttle.Failed("b", "10.0.0.9", now);
  EXPECT_TRUE(log.Has(1, "Intentos de login fallidos repetidos desde 10.0.0.9"));
  EXPECT_EQ(throttle.Admit("c", "10.0.0.9", now)->count(), 100) << "a new login, same address";
  EXPECT_EQ(throttle.Admit("c", "10.0.0.8", now)->count(), 0) << "another address";

  throttle.Failed("ana", "10.0.0.1", now);
  throttle.Failed("ana", "10.0.0.2", now);
  EXPECT_EQ(throttle.Admit("ana", "10.0.0.3", now)->count(), 100);
  throttle.Succeeded("ANA");
  EXPECT_EQ(throttle.Admit("ana", "10.0.0.3", now)->count(), 0);

  now += settings.forgetAfter + 1s;
  EXPECT_EQ(throttle.Admit("c", "10.0.0.9", now)->count(), 0) << "old failures are forgotten";
}

}  // namespace
}  // namespace ovisto
