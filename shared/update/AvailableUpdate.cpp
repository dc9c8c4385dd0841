/*
 * Implements an available update's record and the download of its installer. LoadFromStrings fills
 * the fields from name=value lines. Download builds the target path from the program's label and
 * the version numbers, streams the installer through DownloadToFile into a TReplacingFile, checks
 * its SHA-256 when one was given, and commits it. Cancellation passes through an atomic flag:
 * CancelDownload sets it and the transfer's progress callback reads it, so the two may run on
 * different threads. Because Download catches std::exception, every status and failure it produces
 * reaches the caller only through the status callback.
 */
#include "shared/update/AvailableUpdate.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <openssl/evp.h>

#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/StrToDateTime.h"
#include "shared/NameValueLines.h"
#include "shared/SpecialFolders.h"
#include "shared/update/HttpFileDownload.h"
#include "shared/update/ReplacingFile.h"
#include "shared/update/UpdateProgram.h"

namespace ovisto {
namespace {

namespace fs = std::filesystem;

// The label names a folder: letters, digits, '-' and '_' only, so that it can neither climb
// out of the updates folder nor name a hidden or odd one.
void CheckFolderLabel(const std::string& label) {
  // An empty label fails at once; after that, each character keeps `valid` only if it is an ASCII
  // letter, digit, '-' or '_'. So "OVST" passes, while "../x" or ".hidden" fails on its first dot.
  bool valid = !label.empty();
  for (char c : label) {
    valid = valid && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_');
  }
  if (!valid) {
    throw std::invalid_argument("program label '" + label +
                                "' cannot name a folder (letters, digits, '-' and '_' only)");
  }
}

struct InstallerName {
  std::string base;
  std::string extension;  // from the last dot, dot included; empty when there is none
};

// The last segment of the address's path, its trailing extension taken apart:
// ".../setup.exe?x=1" -> "setup" + ".exe", ".../a.exe.exe" -> "a.exe" + ".exe".
InstallerName InstallerNameOf(const std::string& url) {
  const std::string path = UrlPath(url);
  // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken;
  // for "/dl/setup.exe" the name is "setup.exe".
  const std::string name = path.substr(path.rfind('/') + 1);
  // A path ending in '/' or in a dot segment leaves no file name to save under.
  if (name.empty() || name == "." || name == "..") {
    throw std::invalid_argument("the installer address '" + url + "' names no file");
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// Writes two lowercase hex digits per byte, high nibble first, so a 32-byte SHA-256 becomes 64
// characters; the caller compares them ignoring case.
std::string HexOf(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

// Refuses a download whose SHA-256 is not `expected` (hex, either case).
void CheckDigest(TReplacingFile& file, const std::string& expected) {
  // The download was written through the temporary file's stdio stream and is reread here by path.
  // Flushing first moves every buffered byte into the file; without it the digest would miss the
  // tail.
  if (std::fflush(file.Stream()) != 0) throw std::runtime_error("cannot write the download");
  std::ifstream data(file.TemporaryPath(), std::ios::binary);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!data || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("cannot compute the installer's digest");
  }
  std::vector<char> buffer(64 * 1024);
  // The loop runs while a full buffer was read or a final partial read returned bytes. A
  // 70000-byte file is therefore hashed as 65536 and then 4464 bytes.
  while (data.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
         data.gcount() > 0) {
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(data.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  // The expected text is compared exactly as given, so surrounding blanks or a digest of another
  // length make the check fail.
  if (!rtl::EqualsIgnoringAsciiCase(HexOf(digest, size), expected)) {
    throw std::runtime_error(
        "the installer's SHA-256 digest is not the one the update service gave; it was not saved");
  }
}

}  // namespace

// A new record is dated now until LoadFromStrings replaces fecha.
TActualizacion::TActualizacion() : fecha(rtl::Now()) {}

// std::atomic cannot be copied, so the values are copied one by one, and the copy keeps
// cancelRequested_ false from its member initialiser.
TActualizacion::TActualizacion(const TActualizacion& other) {
  CopyValuesFrom(other);
}

TActualizacion& TActualizacion::operator=(const TActualizacion& other) {
  // Self-assignment is skipped, and the target's own cancelRequested_ is left as it was.
  if (this != &other) CopyValuesFrom(other);
  return *this;
}

void TActualizacion::CopyValuesFrom(const TActualizacion& other) {
  urlActualizacion = other.urlActualizacion;
  urlInstruccionesActualizacion = other.urlInstruccionesActualizacion;
  urlInstalacion = other.urlInstalacion;
  urlInstruccionesInstalacion = other.urlInstruccionesInstalacion;
  major = other.major;
  minor = other.minor;
  release = other.release;
  build = other.build;
  fecha = other.fecha;
  sha256 = other.sha256;
  statusCallback_ = other.statusCallback_;
  downloadOptions_ = other.downloadOptions_;
  programa_ = other.programa_;
}

void TActualizacion::LoadFromStrings(const std::vector<std::string>& lines) {
  // The update service writes its dates in the console's own format.
  fecha = rtl::StrToDateTime(ValueOf(lines, "fecha"), rtl::DefaultFormatSettings());
  urlActualizacion = ValueOf(lines, "urlActualizacion");
  urlInstruccionesActualizacion = ValueOf(lines, "urlInstruccionesActualizacion");
  urlInstalacion = ValueOf(lines, "urlInstalacion");
  urlInstruccionesInstalacion = ValueOf(lines, "urlInstruccionesInstalacion");
  major = rtl::StrToInt(ValueOf(lines, "major"));
  minor = rtl::StrToInt(ValueOf(lines, "minor"));
  release = rtl::StrToInt(ValueOf(lines, "release"));
  build = rtl::StrToInt(ValueOf(lines, "build"));
  // sha256 is stored as read; Download checks the digest only when this is non-empty.
  sha256 = ValueOf(lines, "sha256");
}

bool TActualizacion::Download(std::string& savedPath) {
  try {
    // The program supplies the folder label, so without one there is nowhere to save; the
    // logic_error is reported by the catch below like any other failure.
    if (programa_ == nullptr) throw std::logic_error("the update belongs to no program");
    CheckFolderLabel(programa_->etiqueta);
    // Both checks run before any folder is created, so a bad label or address leaves the file
    // system untouched.
    const InstallerName name = InstallerNameOf(urlInstalacion);

    TVistaPaths& paths = TVistaPaths::GetInstance();
    const std::string subPath = "/Corvane/CSupdates/" + programa_->etiqueta + "/";
    paths.SetSubPath(subPath);
    if (paths.GetAppDataPath().empty()) {
      throw std::runtime_error("the user's application-data folder is unknown");
    }
    // create_directories throws filesystem_error when the folder cannot be made, and the catch
    // reports it.
    const fs::path folder = paths.GetAppDataPath() + subPath;
    fs::create_directories(folder);
    // The name comes from the record's four version numbers. Two builds of one program get
    // different files, while a second download of the same version overwrites the earlier file on
    // Commit.
    const fs::path target =
        folder / (name.base + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
                  std::to_string(release) + "." + std::to_string(build) + name.extension);

    // The flag is cleared before the temporary file and transfer exist, which drops a cancel left
    // over from an earlier run. A CancelDownload that arrives after this line is honoured.
    cancelRequested_ = false;
    TReplacingFile file(target);
    // Cancellation is checked in the result and again in the flag, so a cancel that lands just
    // after the transfer finished still discards the data. Returning here destroys `file`
    // uncommitted, which removes the temporary file.
    if (DownloadToFile(urlInstalacion, file.Stream(), cancelRequested_, downloadOptions_) ==
            TransferEnd::Cancelled ||
        cancelRequested_) {
      Report("Descarga cancelada", 1);
      return false;
    }
    // The digest is checked before Commit, so a mismatch throws while the data are still in the
    // temporary file and the existing target keeps its content.
    if (!sha256.empty()) CheckDigest(file, sha256);
    file.Commit();
    Report("Descarga completa", 0);
    // savedPath is set only on success; on every false return it keeps whatever the caller passed
    // in.
    savedPath = target.string();
    return true;
  } catch (const std::exception& failure) {
    Report("Error descargando actualización:", 1);
    Report(failure.what(), -1);
    return false;
  }
}

void TActualizacion::CancelDownload() {
  // Only the atomic flag is written, so this may run while Download's transfer reads the flag from
  // its progress callback on another thread.
  cancelRequested_ = true;
}

void TActualizacion::Report(const std::string& text, std::int16_t level) const {
  // Without a callback every status, failure messages included, is dropped.
  if (statusCallback_) statusCallback_(text, level);
}

}  // namespace ovisto
