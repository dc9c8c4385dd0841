#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fb/AttachmentPool.h"

namespace ovisto {

namespace dsrest {
struct ServerSettings;
}

// The limits that keep the service answering under load and abuse. Each is a setting read from
// the environment (variable in the comment); the defaults are ours.
struct ServiceLimits {
  std::size_t workers = 16;                 // OVISTO_WORKERS: threads for method calls
  std::size_t queueLimit = 256;             // OVISTO_QUEUE_LIMIT: calls waiting per lane
  std::size_t passwordChecks = 2;           // OVISTO_PASSWORD_CHECKS: logins checked at once
  std::size_t maxConnections = 1000;        // OVISTO_MAX_CONNECTIONS
  std::chrono::seconds headerTimeout{10};   // OVISTO_HEADER_TIMEOUT
  std::size_t maxAnonymousSessions = 1000;  // OVISTO_MAX_ANONYMOUS_SESSIONS: without a login
  std::uintmax_t logCopiesMegabytes = 100;  // OVISTO_LOG_COPIES_MB: rotated copies of the log
  std::chrono::seconds erpIdleTimeout{60};  // OVISTO_ERP_IDLE_TIMEOUT: idle ERP attachments close
  std::chrono::seconds erpConnectTimeout{10};  // OVISTO_ERP_CONNECT_TIMEOUT: attaching an ERP db
  std::size_t databaseWorkers = 8;  // OVISTO_DATABASE_WORKERS: calls of one ERP database at once
};

// Worker-pool lanes: the data methods run in one lane per ERP database (this prefix and the
// session's connection string), database selections in their own (kSelectionLane); each runs at
// most DatabaseWorkers() calls at once, so calls that wait on one database leave the other
// workers to handshakes, OnLine and every other database.
inline constexpr std::string_view kDatabaseLanePrefix = "erp ";

// Calls of one database (or selections) that may run at once: databaseWorkers, kept below the
// number of workers (at least one worker stays for everything else).
std::size_t DatabaseWorkers(const ServiceLimits& limits);

// The login of the ERP connections (the administrator's) with the limits' connect time-out.
fb::ConnectionSettings ErpConnectionSettings(const ServiceLimits& limits);

// The defaults above, each replaced by its environment variable when that is set and not empty.
// Throws std::invalid_argument naming the variable whose value is not a whole number in range.
ServiceLimits ServiceLimitsFromEnvironment();

// The ERP attachment pool's settings from the limits.
fb::AttachmentPoolSettings ErpPoolSettings(const ServiceLimits& limits);

// Puts the limits into the HTTPS server's settings (the password checks as the limit of
// LoginJSON's lane).
void ApplyServiceLimits(const ServiceLimits& limits, dsrest::ServerSettings& settings);

}  // namespace ovisto
