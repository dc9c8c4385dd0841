#pragma once

// One available update of a program, as the maker's update service describes it, with the
// download of its installer into the program's updates folder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "shared/update/HttpFileDownload.h"

namespace ovisto {

class TPrograma;

// Status line for the updater's list: text and level (0 done, 1 cancelled or failure heading,
// -1 continuation line with the failure's message).
using TStatusCallback = std::function<void(const std::string& text, std::int16_t level)>;

class TActualizacion {
 public:
  TActualizacion();
  // Copies every value and the caller's wiring (callback, download options, program); the copy
  // is not cancelled.
  TActualizacion(const TActualizacion& other);
  TActualizacion& operator=(const TActualizacion& other);
  ~TActualizacion() = default;

  // Fills the record from the update service's name=value lines, in this order: "fecha"
  // (day/month/year with '/', optionally a blank and the time), the four addresses, then
  // "major", "minor", "release", "build", and the optional "sha256" (the installer's digest,
  // 64 hex digits; empty when missing). A value that does not convert (also a missing one)
  // raises rtl::EConvertError; the values set before it stay.
  void LoadFromStrings(const std::vector<std::string>& lines);

  // Downloads the installer (urlInstalacion) into <user app data>/Corvane/CSupdates/<label>/
  // as "<name> <major.minor.release.build><extension>" (setup.exe, 3.0.0.5 -> "setup
  // 3.0.0.5.exe"). The data go to a temporary file that replaces the target only when the
  // transfer is complete, so a failed or cancelled download leaves an earlier file as it was.
  // The download options (SetDownloadOptions) limit where it may come from and report its
  // progress; with a sha256 value the data must have that digest, else nothing is saved.
  // Reports "Descarga completa" (0) once the file is in place and returns true with the path
  // set; "Descarga cancelada" (1) after CancelDownload; on failure "Error descargando
  // actualización:" (1) then the failure's message (-1). Never throws.
  bool Download(std::string& savedPath);

  // Stops a running Download; safe to call from any thread. A Download started later is not
  // affected (each run clears the request at its start).
  void CancelDownload();

  void SetStatusCallback(TStatusCallback callback) { statusCallback_ = std::move(callback); }
  void SetDownloadOptions(DownloadOptions options) { downloadOptions_ = std::move(options); }
  void SetPrograma(TPrograma* programa) { programa_ = programa; }
  TPrograma* GetPrograma() const { return programa_; }

  std::string urlActualizacion = "0";
  std::string urlInstruccionesActualizacion = "0";
  std::string urlInstalacion = "0";
  std::string urlInstruccionesInstalacion = "0";
  std::int32_t major = 1;
  std::int32_t minor = 0;
  std::int32_t release = 0;
  std::int32_t build = 0;
  rtl::TDateTime fecha;
  std::string sha256;

 private:
  void Report(const std::string& text, std::int16_t level) const;
  void CopyValuesFrom(const TActualizacion& other);

  std::atomic<bool> cancelRequested_{false};
  TStatusCallback statusCallback_;
  DownloadOptions downloadOptions_;
  TPrograma* programa_ = nullptr;  // not owned; only its label is read
};

}  // namespace ovisto
