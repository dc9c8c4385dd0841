/*
 * Reads the service's limits from environment variables and turns them into settings for the HTTPS
 * server, the ERP connections and the ERP attachment pool. Each variable is held to the range from
 * 1 to its own maximum, with the struct's default as the fallback.
 */
#include "service/host/ServiceLimits.h"

#include <algorithm>
#include <string>

#include "platform/dsrest/Server.h"
#include "service/session/SessionMethods.h"
#include "service/systemdb/Secrets.h"

namespace ovisto {

namespace {

// Goes through the integer reader with a lower bound of 1, so no count read here is ever zero.
std::size_t Count(const char* variable, std::size_t fallback, std::int64_t maximum) {
  return static_cast<std::size_t>(
      IntegerSettingFromEnvironment(variable, static_cast<std::int64_t>(fallback), 1, maximum));
}

}  // namespace

ServiceLimits ServiceLimitsFromEnvironment() {
  ServiceLimits limits;
  limits.workers = Count("OVISTO_WORKERS", limits.workers, 1024);
  limits.queueLimit = Count("OVISTO_QUEUE_LIMIT", limits.queueLimit, 1'000'000);
  limits.passwordChecks = Count("OVISTO_PASSWORD_CHECKS", limits.passwordChecks, 1024);
  limits.maxConnections = Count("OVISTO_MAX_CONNECTIONS", limits.maxConnections, 1'000'000);
  // Seconds pass through the same count reader. For example, OVISTO_HEADER_TIMEOUT=30 gives 30
  // seconds, while 0 or 3601 is out of range.
  limits.headerTimeout = std::chrono::seconds(
      Count("OVISTO_HEADER_TIMEOUT", static_cast<std::size_t>(limits.headerTimeout.count()), 3600));
  limits.maxAnonymousSessions =
      Count("OVISTO_MAX_ANONYMOUS_SESSIONS", limits.maxAnonymousSessions, 100'000'000);
  limits.logCopiesMegabytes = Count(
      "OVISTO_LOG_COPIES_MB", static_cast<std::size_t>(limits.logCopiesMegabytes), 10'000'000);
  limits.erpIdleTimeout = std::chrono::seconds(Count(
      "OVISTO_ERP_IDLE_TIMEOUT", static_cast<std::size_t>(limits.erpIdleTimeout.count()), 3600));
  limits.erpConnectTimeout =
      std::chrono::seconds(Count("OVISTO_ERP_CONNECT_TIMEOUT",
                                 static_cast<std::size_t>(limits.erpConnectTimeout.count()), 3600));
  limits.databaseWorkers = Count("OVISTO_DATABASE_WORKERS", limits.databaseWorkers, 1024);
  return limits;
}

std::size_t DatabaseWorkers(const ServiceLimits& limits) {
  // Leaves one worker free for other work. With 16 workers and 8 database workers the result is 8;
  // with 4 workers it is 3; with 1 worker, 1 - 1 = 0 is raised to 1.
  return std::max<std::size_t>(1, std::min(limits.databaseWorkers, limits.workers - 1));
}

fb::ConnectionSettings ErpConnectionSettings(const ServiceLimits& limits) {
  fb::ConnectionSettings settings = AdminConnectionSettings();
  settings.connectTimeout = limits.erpConnectTimeout;
  return settings;
}

fb::AttachmentPoolSettings ErpPoolSettings(const ServiceLimits& limits) {
  fb::AttachmentPoolSettings settings;
  settings.idleTimeout = limits.erpIdleTimeout;
  settings.keptPerDatabase = DatabaseWorkers(limits);
  return settings;
}

void ApplyServiceLimits(const ServiceLimits& limits, dsrest::ServerSettings& settings) {
  settings.workers = limits.workers;
  settings.queueLimit = limits.queueLimit;
  // Login checks get a lane of their own, limited to passwordChecks.
  settings.laneLimits[std::string(kPasswordLane)] = limits.passwordChecks;
  settings.laneLimits[std::string(kSelectionLane)] = DatabaseWorkers(limits);
  // A family limit covers every lane starting with the prefix, so each database lane gets its own
  // share of DatabaseWorkers.
  settings.laneFamilyLimits[std::string(kDatabaseLanePrefix)] = DatabaseWorkers(limits);
  settings.maxConnections = limits.maxConnections;
  settings.headerTimeout = limits.headerTimeout;
  settings.sessionLimits.maxUnauthenticated = limits.maxAnonymousSessions;
}

}  // namespace ovisto
