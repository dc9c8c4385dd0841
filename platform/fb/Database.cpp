/*
 * Wraps one attachment made through the Firebird client API. Attach and Create build a parameter
 * block from ConnectionSettings and fill a fresh shared DatabaseHandle, which also records the
 * connection string and the parsed character set. A failing status is turned into DbError by
 * Status::Check. Close, Drop, the destructor and move assignment all work through the handle, and
 * IsConnected() decides whether a detach is attempted.
 */
#include "platform/fb/Database.h"

#include "platform/fb/DbError.h"
#include "platform/fb/detail/Handles.h"
#include "platform/fb/detail/ParameterBlock.h"
#include "platform/fb/detail/Status.h"

namespace ovisto::fb {

namespace {

using detail::ParameterBlock;
using detail::Quoted;

// Limits the providers, so the client reaches a server only over the network or through loopback.
constexpr std::string_view kProviders = "Providers=Remote,Loopback";

ParameterBlock ConnectionParameters(const ConnectionSettings& settings) {
  ParameterBlock dpb(isc_dpb_version1);
  dpb.String(isc_dpb_user_name, settings.user)
      .String(isc_dpb_password, settings.password)
      .String(isc_dpb_lc_ctype, settings.charset)
      .String(isc_dpb_config, kProviders)
      .String(isc_dpb_utf8_filename, "");  // the connection string is UTF-8
  // A role is sent only when set; an empty string is still sent as a role.
  if (settings.role) dpb.String(isc_dpb_sql_role_name, *settings.role);
  // Zero or a negative value sends nothing, leaving the client library's own time-out in force.
  if (settings.connectTimeout.count() > 0)
    dpb.Integer(isc_dpb_connect_timeout, static_cast<int>(settings.connectTimeout.count()));
  return dpb;
}

std::shared_ptr<detail::DatabaseHandle> NewHandle(const std::string& connectionString,
                                                  const ConnectionSettings& settings) {
  auto handle = std::make_shared<detail::DatabaseHandle>();
  // Parsed before any contact with the server, so an unsupported character set fails without
  // attaching.
  handle->charset = detail::ParseCharset(settings.charset);
  handle->connectionString = connectionString;
  return handle;
}

}  // namespace

Database::Database(std::shared_ptr<detail::DatabaseHandle> handle) : handle_(std::move(handle)) {}

Database Database::Attach(const std::string& connectionString, const ConnectionSettings& settings) {
  auto handle = NewHandle(connectionString, settings);
  const auto dpb = ConnectionParameters(settings);
  detail::Status status;
  isc_attach_database(status.Get(), 0, connectionString.c_str(), &handle->handle, dpb.Size(),
                      dpb.Data());
  status.Check([&] { return Quoted("attach", connectionString); }, handle->charset);
  return Database(std::move(handle));
}

Database Database::Create(const std::string& connectionString, const ConnectionSettings& settings,
                          const CreateOptions& options) {
  auto handle = NewHandle(connectionString, settings);
  auto dpb = ConnectionParameters(settings);
  // The dialect goes into the block and is also passed as the create call's own argument.
  dpb.Integer(isc_dpb_page_size, options.pageSize)
      .String(isc_dpb_set_db_charset, options.defaultCharset)
      .Integer(isc_dpb_sql_dialect, SQL_DIALECT_V6);
  if (options.sweepInterval) dpb.Integer(isc_dpb_sweep_interval, *options.sweepInterval);
  detail::Status status;
  isc_create_database(status.Get(), 0, connectionString.c_str(), &handle->handle, dpb.Size(),
                      dpb.Data(), SQL_DIALECT_V6);
  status.Check([&] { return Quoted("create database", connectionString); }, handle->charset);
  return Database(std::move(handle));
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    try {
      // The current attachment is detached before the other's is taken, and a failed detach is
      // dropped; a self-move changes nothing.
      if (IsConnected()) Close();
    } catch (const DbError&) {  // nothing sensible to do with a failed detach here
    }
    handle_ = std::move(other.handle_);
  }
  return *this;
}

Database::~Database() {
  try {
    if (IsConnected()) Close();
  } catch (const DbError&) {  // never throw from a destructor
  }
}

bool Database::IsConnected() const {
  // A default-constructed or moved-from object has no handle and counts as not connected.
  return handle_ && handle_->handle != 0;
}

const std::string& Database::ConnectionString() const {
  // A static empty string lets the method return a reference even when there is no handle.
  static const std::string kNone;
  return handle_ ? handle_->connectionString : kNone;
}

void Database::Close() {
  if (!IsConnected()) return;
  detail::Status status;
  isc_detach_database(status.Get(), &handle_->handle);
  status.Check([&] { return Quoted("detach", handle_->connectionString); }, handle_->charset);
}

void Database::Drop() {
  // Unlike Close(), dropping without an attachment is an error rather than a no-op.
  if (!IsConnected()) throw DbError(Quoted("drop", ConnectionString()), "not connected");
  detail::Status status;
  isc_drop_database(status.Get(), &handle_->handle);
  status.Check([&] { return Quoted("drop", handle_->connectionString); }, handle_->charset);
}

}  // namespace ovisto::fb
