#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/dsrest/Server.h"
#include "service/host/ServiceLimits.h"

namespace ovisto {
namespace {

struct LimitCase {
  const char* variable;
  const char* value;
  bool valid;
};

TEST(ServiceLimitsTest, ReadsEachLimitFromItsVariableAndRefusesValuesOutOfRange) {
  const ServiceLimits defaults = ServiceLimitsFromEnvironment();
  EXPECT_EQ(defaults.workers, 16u);
  EXPECT_EQ(defaults.maxConnections, 1000u);
  const std::vector<LimitCase> cases = {
      {"OVISTO_WORKERS", "32", true},
      {"OVISTO_WORKERS", "0", false},
      {"OVISTO_QUEUE_LIMIT", "abc", false},
      {"OVISTO_PASSWORD_CHECKS", "4", true},
      {"OVISTO_MAX_CONNECTIONS", "-5", false},
      {"OVISTO_HEADER_TIMEOUT", "5s", false},
      {"OVISTO_MAX_ANONYMOUS_SESSIONS", "", true},
      {"OVISTO_ERP_IDLE_TIMEOUT", "30", true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    ::setenv(c.variable, c.value, 1);
    if (c.valid) {
      EXPECT_NO_THROW(ServiceLimitsFromEnvironment());
    } else {
      try {
        ServiceLimitsFromEnvironment();
        ADD_FAILURE() << "accepted";
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.variable), std::string::npos) << e.what();
      }
    }
    ::unsetenv(c.variable);
  }
  ::setenv("OVISTO_PASSWORD_CHECKS", "3", 1);
  ::setenv("OVISTO_HEADER_TIMEOUT", "7", 1);
  dsrest::ServerSettings settings;
  ApplyServiceLimits(ServiceLimitsFromEnvironment(), settings);
  ::unsetenv("OVISTO_PASSWORD_CHECKS");
  ::unsetenv("OVISTO_HEADER_TIMEOUT");
  EXPECT_EQ(settings.laneLimits.at("login"), 3u);
  EXPECT_EQ(settings.headerTimeout, std::chrono::seconds(7));
  EXPECT_EQ(settings.sessionLimits.maxUnauthenticated, 1000u);
}

}  // namespace
}  // namespace ovisto
