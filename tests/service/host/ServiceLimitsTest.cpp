/*
 * Tests reading service limits from OVISTO_* environment variables and mapping them onto server
 * and ERP connection settings. Each case sets one variable and expects parsing either to succeed
 * or to throw std::invalid_argument naming that variable. The case then unsets the variable, so
 * later cases and tests see the defaults.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/dsrest/Server.h"
#include "service/host/ServiceLimits.h"
#include "service/session/SessionMethods.h"

namespace ovisto {
namespace {

struct LimitCase {
  const char* variable;
  const char* value;
  bool valid;
};

TEST(ServiceLimitsTest, ReadsEachLimitFromItsVariableAndRefusesValuesOutOfRange) {
  // Defaults apply when none of the variables is set: 16 workers and 1000 connections.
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
      {"OVISTO_ERP_CONNECT_TIMEOUT", "0", false},
      {"OVISTO_ERP_IDLE_TIMEOUT", "30", true},
      {"OVISTO_DATABASE_WORKERS", "4", true},
      {"OVISTO_DATABASE_WORKERS", "many", false},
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
        // The error message must contain the variable's name.
        EXPECT_NE(std::string(e.what()).find(c.variable), std::string::npos) << e.what();
      }
    }
    ::unsetenv(c.variable);
  }
  ::setenv("OVISTO_PASSWORD_CHECKS", "3", 1);
  ::setenv("OVISTO_HEADER_TIMEOUT", "7", 1);
  dsrest::ServerSettings settings;
  // Password checks become the limit of the "login" lane and the header timeout is read in
  // seconds; the unauthenticated-session limit keeps its default of 1000.
  ApplyServiceLimits(ServiceLimitsFromEnvironment(), settings);
  ::unsetenv("OVISTO_PASSWORD_CHECKS");
  ::unsetenv("OVISTO_HEADER_TIMEOUT");
  EXPECT_EQ(settings.laneLimits.at("login"), 3u);
  EXPECT_EQ(settings.headerTimeout, std::chrono::seconds(7));
  EXPECT_EQ(settings.sessionLimits.maxUnauthenticated, 1000u);
}

TEST(ServiceLimitsTest, EachDatabaseGetsABoundedShareOfTheWorkers) {
  struct Case {
    std::size_t workers;
    std::size_t databaseWorkers;
    std::size_t share;
  };
  // The share stays below the workers, so one database never takes them all.
  for (const Case& c : {Case{16, 8, 8}, Case{4, 8, 3}, Case{1, 8, 1}, Case{16, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.databaseWorkers));
    ServiceLimits limits;
    limits.workers = c.workers;
    limits.databaseWorkers = c.databaseWorkers;
    dsrest::ServerSettings settings;
    ApplyServiceLimits(limits, settings);
    // The same share bounds the database lane family, the selection lane and the ERP connections
    // kept per database.
    EXPECT_EQ(settings.laneFamilyLimits.at(std::string(kDatabaseLanePrefix)), c.share);
    EXPECT_EQ(settings.laneLimits.at(std::string(kSelectionLane)), c.share);
    EXPECT_EQ(ErpPoolSettings(limits).keptPerDatabase, c.share);
  }
  ServiceLimits limits;
  limits.erpConnectTimeout = std::chrono::seconds(3);
  EXPECT_EQ(ErpConnectionSettings(limits).connectTimeout, std::chrono::seconds(3));
  // Ten seconds is the connect timeout when OVISTO_ERP_CONNECT_TIMEOUT is unset.
  EXPECT_EQ(ServiceLimitsFromEnvironment().erpConnectTimeout, std::chrono::seconds(10));
}

}  // namespace
}  // namespace ovisto
