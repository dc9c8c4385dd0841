#pragma once

#include <filesystem>

#include "service/certificates/CertificateSettings.h"
#include "shared/log/LogWriter.h"

namespace ovisto {

inline constexpr const char* kCertificateFileName = "ovisto.cer";
inline constexpr const char* kKeyFileName = "ovisto.pfx";

// Fetches a new certificate and key from the certificate host into the certificate folder.
// Both files are downloaded to temporary files and checked (the certificate parses and has
// not expired, and the TLS layer accepts the pair with the pass key) before
// they replace the working pair; a failed renewal keeps the working pair.
// Returns true when the new pair is in place. Writes its own log records; never throws.
bool RenewCertificateFiles(const std::filesystem::path& certificateFolder,
                           const CertificateSettings& settings, LogWriter& log) noexcept;

}  // namespace ovisto
