/*
 * Implements the ERP connection of one call. Open either leases an attachment from the pool or
 * attaches directly. NewStatement and PrepareQuery open the connection lazily and start the
 * transaction on demand. CheckVersionBD compares the version row of the database with the required
 * version. The two paths never mix: with a lease, statements run on the lease's transaction, and
 * OvistoBD and transaction_ stay unused.
 */
#include "service/frame/ErpConnection.h"

#include <exception>
#include <vector>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/IntConvert.h"

namespace ovisto {
TOvistoSessionData::TOvistoSessionData(fb::ConnectionSettings settings, LogWriter& log,
                                       MinVersionProvider minVersion, fb::AttachmentPool* pool)
    : settings_(std::move(settings)), log_(log), minVersion_(std::move(minVersion)), pool_(pool) {}

// Each step has its own try, so one failure cannot skip the rest. The statement goes first because
// it runs on the transaction, and the transaction goes before the database close.
TOvistoSessionData::~TOvistoSessionData() {
  try {
    query_.reset();
  } catch (...) {
  }
  try {
    lease_.reset();  // rolls back, then gives the attachment back or closes it
  } catch (...) {
  }
  try {
    if (transaction_ && transaction_->IsActive()) transaction_->Rollback();
  } catch (...) {
  }
  try {
    transaction_.reset();
    if (OvistoBD.IsConnected()) OvistoBD.Close();
  } catch (...) {
  }
}

void TOvistoSessionData::Open() {
  if (pool_ != nullptr) {
    // A lease is taken only once per object, so later calls to Open keep the same attachment.
    if (!lease_) lease_.emplace(pool_->Take(databaseName_, settings_));
  } else if (!OvistoBD.IsConnected()) {
    OvistoBD = fb::Database::Attach(databaseName_, settings_);
  }
}

void TOvistoSessionData::NoteFailure(const std::exception& error) {
  if (lease_) lease_->NoteFailure(error);
}

fb::Statement& TOvistoSessionData::PrepareQuery(std::string_view sql) {
  // The previous statement is released before the new one is prepared on the same transaction.
  query_.reset();
  query_.emplace(NewStatement(sql));
  return *query_;
}

fb::Statement TOvistoSessionData::NewStatement(std::string_view sql) {
  Open();
  if (lease_) {
    if (!lease_->Transaction().IsActive()) lease_->Transaction().Start();
    return fb::Statement(lease_->Transaction(), sql);
  }
  if (!transaction_) transaction_.emplace(OvistoBD);
  if (!transaction_->IsActive()) transaction_->Start();
  return fb::Statement(*transaction_, sql);
}

bool TOvistoSessionData::CheckVersionBD(std::string& message) {
  try {
    auto& query =
        PrepareQuery("SELECT V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION\nFROM APP_VERSION");
    query.Execute();
    if (query.Fetch()) {
      // Each int64 column is narrowed to int32 for TVersion.
      const auto number = [&](std::size_t i) {
        return static_cast<std::int32_t>(query[i].AsInt64());
      };
      VersionActual = TVersion(number(0), number(1), number(2), number(3));
    } else {
      VersionActual = TVersion(0, 0, 0, 0);  // no row: every column reads as 0
    }
    query.Close();
    VersionNecesaria = ParseDottedVersion(minVersion_ ? minVersion_() : std::string());
  } catch (const std::exception& error) {
    // Any failure while reading, a connection failure included, sets equal versions and returns
    // true, so the call goes on.
    VersionActual = TVersion(6, 0, 0, 0);
    VersionNecesaria = TVersion(6, 0, 0, 0);
    log_.WriteLog(LogLevel::Error, kLogSystem, kLogNone,
                  std::string("Error recuperando versiones de bds ") + error.what());
    return true;
  }

  bool result = true;
  // Only the comparison and the building of the message run in this block. A failure there is
  // logged and the result stays true.
  try {
    if (VersionActual < VersionNecesaria) {
      message =
          "La base de datos no está actualizada.  Versión actual: " + VersionActual.ToString() +
          ". Versión necesaria: " + VersionNecesaria.ToString();
      result = false;
    }
  } catch (const std::exception& error) {
    log_.WriteLog(LogLevel::Error, kLogSystem, kLogNone,
                  std::string("Error en CheckVersionBD ") + error.what());
  }
  return result;
}

}  // namespace ovisto
