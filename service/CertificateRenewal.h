#pragma once

#include <filesystem>

#include "service/CertificateSettings.h"
#include "service/LogLevels.h"
#include "service/systemdb/LogSink.h"

namespace ovisto {

inline constexpr const char* kCertificateFileName = "ovisto.cer";
inline constexpr const char* kKeyFileName = "ovisto.pfx";

// Fetches a new certificate and key from the certificate host into the certificate folder.
// Both files are downloaded to temporary files and checked (they parse, the key opens with
// the pass key and belongs to the certificate, the certificate has not expired) before
// they replace the working pair; a failed renewal keeps the working pair.
// Returns true when the new pair is in place. Writes its own log records; never throws.
bool RenewCertificateFiles(const std::filesystem::path& certificateFolder, const CertificateSettings& settings,
                           const LogSink& log) noexcept;

}  // namespace ovisto
