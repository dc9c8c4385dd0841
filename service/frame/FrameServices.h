#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fb/ConnectionSettings.h"
#include "shared/log/LogWriter.h"

namespace ovisto::fb {
class AttachmentPool;
}

namespace ovisto {

// Read-only view of the caller's session: the value stored under an exact (case-sensitive) key,
// or nothing when the session holds no such key.
class SessionValues {
 public:
  virtual ~SessionValues() = default;
  virtual std::optional<std::string> Value(std::string_view key) const = 0;
};

// The "BDMinVersion" text of the service's version info, e.g. "9.0.6.0".
using MinVersionProvider = std::function<std::string()>;

// What the frame needs of the running service. Shared by all calls; everything in it must be
// safe to use from several request threads at once.
struct FrameServices {
  LogWriter& log;
  MinVersionProvider minVersion;
  std::filesystem::path dumpFolder;   // <data root>/sql
  fb::ConnectionSettings connection;  // login and character set of the ERP connections
  // ERP attachments kept between calls; null: every call attaches and detaches on its own.
  fb::AttachmentPool* attachments = nullptr;
};

// Session keys the frame reads.
inline constexpr std::string_view kSessionLogin = "LOGIN";
inline constexpr std::string_view kSessionBdId = "BD_ID";
inline constexpr std::string_view kSessionDatabase = "PARAM_DATABASE";
inline constexpr std::string_view kSessionDescription = "PARAM_DESCRIPCION";

}  // namespace ovisto
