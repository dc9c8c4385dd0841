#pragma once

// TDNIeReader recognises the Spanish electronic identity card (DNIe) by its answer-to-reset
// and reads the holder's data from the card's certificate directory (file 6004 below 5015),
// without a PIN: document type, nationality, identity number, full name split into given name
// and two surnames, card serial number and date of issue.
//
// The card is reached through a TCardChannel that must outlive the reader. Holder data is
// kept in the reader only: it is never logged or reported. One thread at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/CardChannel.h"
#include "platform/rtl/DateTime.h"

namespace ovisto::components {

class TDNIeReader {
 public:
  explicit TDNIeReader(TCardChannel& channel) : channel_(channel) {}

  // Recognition of the card now in the reader (runs FEsDNIe).
  bool EsDNIe() { return FEsDNIe(); }

  // Filled by DNIe_Read (texts UTF-8); empty, and FechaExpedicion 0, until then.
  const std::string& TipoDoc() const { return tipoDoc_; }
  const std::string& Nacionalidad() const { return nacionalidad_; }
  const std::string& DNI() const { return dni_; }
  const std::string& ApellidosNombre() const { return apellidosNombre_; }
  const std::string& PrimerApellido() const { return primerApellido_; }
  const std::string& SegundoApellido() const { return segundoApellido_; }
  const std::string& Nombre() const { return nombre_; }
  rtl::TDateTime FechaExpedicion() const { return fechaExpedicion_; }
  const std::string& NSerie() const { return nSerie_; }
  // "DNIe 2.0", "DNIe 3.0" or "Unknown", set by FEsDNIe.
  const std::string& Version() const { return version_; }

  // True when the card is a DNIe and both files could be selected; the properties are then
  // filled from what the two reads return (a value not found becomes empty). Otherwise no
  // property but Version changes.
  bool DNIe_Read();

  bool FEsDNIe();
  // SELECT of file 5015 / 6004; true only for the status words 90 00 and 61 xx.
  bool FDNIe_Root();
  bool FDNIe_CDF();

  // The value of the first X.520 attribute 2.5.4.<type> in `data` whose string has the DER
  // tag `stringTag`, read with its own DER length; nothing when absent or cut short.
  static std::optional<std::vector<std::uint8_t>> FindAttribute(
      const std::vector<std::uint8_t>& data, std::uint8_t type, std::uint8_t stringTag);

 private:
  bool Select(std::string_view apdu);
  // The data of a READ BINARY answer (status 90 00, or a 62 xx warning that carries data).
  std::vector<std::uint8_t> ReadBinary(std::string_view apdu);
  void ReadCardData(const std::vector<std::uint8_t>& data);

  TCardChannel& channel_;
  std::string tipoDoc_;
  std::string nacionalidad_;
  std::string dni_;
  std::string apellidosNombre_;
  std::string primerApellido_;
  std::string segundoApellido_;
  std::string nombre_;
  rtl::TDateTime fechaExpedicion_ = 0;
  std::string nSerie_;
  std::string version_;
};

}  // namespace ovisto::components
