/*
 * Renews the certificate pair by downloading both files into hidden temporary files in the
 * certificate folder, validating them, then renaming them over the working files. TempDownload
 * owns each temporary path and deletes it when it leaves scope. Any early return or exception
 * therefore leaves no stray download, and after a successful rename the removal finds nothing.
 * Validation reuses the certificate reader and the TLS layer's own context set-up, so a pair
 * accepted here is one the server can load.
 */
#include "service/certificates/CertificateRenewal.h"

#include <ctime>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/dsrest/TlsContext.h"
#include "service/certificates/CertificateFiles.h"
#include "service/certificates/HttpsDownload.h"

namespace ovisto {

namespace {

// A download target next to the working file, removed unless it was moved into place.
class TempDownload {
 public:
  TempDownload(const std::filesystem::path& folder, const char* name)
      : path_(
            folder /
            std::string(".").append(name).append(".download-").append(std::to_string(::getpid()))) {
  }
  ~TempDownload() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the file is already gone, as
    // it is after a rename.
    std::filesystem::remove(path_, ignored);
  }
  TempDownload(const TempDownload&) = delete;
  TempDownload& operator=(const TempDownload&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool Download(const CertificateSettings& settings, const char* name,
              const std::filesystem::path& target, LogWriter& log, const char* successText,
              const char* failureText) {
  try {
    // A failure writes two error records, the fixed text and then the exception's message, and
    // returns false instead of propagating.
    DownloadHttpsFile(settings.hostUrl + "/" + name, target, settings.hostCaFile);
    log.WriteLog(LogLevel::Success, kLogSystem, kLogSystem, successText);
    return true;
  } catch (const std::exception& e) {
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, failureText);
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem, e.what());
    return false;
  }
}

}  // namespace

bool RenewCertificateFiles(const std::filesystem::path& certificateFolder,
                           const CertificateSettings& settings, LogWriter& log) noexcept {
  // The outer try also catches filesystem_error from permissions and rename, keeping the noexcept
  // promise.
  try {
    log.WriteLog(LogLevel::Information, kLogSystem, kLogSystem,
                 "Intentando descargar nuevos certificados...");
    const TempDownload certificate(certificateFolder, kCertificateFileName);
    const TempDownload key(certificateFolder, kKeyFileName);
    // Both downloads are attempted even if the first fails, so each outcome gets its own log
    // record before the combined check.
    const bool gotCertificate =
        Download(settings, kCertificateFileName, certificate.Path(), log,
                 "Nuevo certificado descargado.", "Error descargando nuevo certificado.");
    const bool gotKey =
        Download(settings, kKeyFileName, key.Path(), log, "Nueva clave de certificado descargada.",
                 "Error descargando clave de certificado.");
    if (!gotCertificate || !gotKey) return false;

    try {
      // Any exception from these three checks is logged as invalid files and returns false before
      // anything is renamed, leaving the working pair untouched.
      const CertificateInfo info = LoadCertificateInfo(certificate.Path());
      // The TLS layer's own set-up: the key opens with the pass key and fits the certificate.
      dsrest::MakeServerTlsContext({certificate.Path(), key.Path(), settings.passKey});
      // Margin 0 rejects only a certificate whose end day is already past; one ending today is
      // accepted.
      if (JudgeCertificateExpiry(info.validTo, std::time(nullptr), 0) == CertificateExpiry::Expired)
        throw CertificateError(CertificateProblem::CertificateUnreadable,
                               "the downloaded certificate has expired");
    } catch (const std::exception& e) {
      log.WriteLog(
          LogLevel::Error, kLogSystem, kLogSystem,
          std::string("Los ficheros de certificado descargados no son válidos: ") + e.what());
      return false;
    }
    // Limits the key file to owner read and write before it takes the working name.
    std::filesystem::permissions(
        key.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The key is renamed before the certificate; an exception from either rename is logged by the
    // outer handler, which returns false.
    std::filesystem::rename(key.Path(), certificateFolder / kKeyFileName);
    std::filesystem::rename(certificate.Path(), certificateFolder / kCertificateFileName);
    return true;
  } catch (const std::exception& e) {
    log.WriteLog(LogLevel::Error, kLogSystem, kLogSystem,
                 std::string("Error instalando los certificados descargados: ") + e.what());
    return false;
  }
}

}  // namespace ovisto
