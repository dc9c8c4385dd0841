/*
 * Reads holder data from a DNIe through hex exchanges on a TCardChannel. DNIe_Read first
 * recognises the card by matching its trimmed ATR text against the masks, then selects the two
 * files in order, reads the certificate directory in two overlapping READ BINARY calls and merges
 * them into one buffer placed by file offset. Holder fields are then found by searching that
 * buffer for DER-encoded X.520 attributes, and ReadCardData takes the serial number and issue date
 * from a separate tagged value. A failure before the reads leaves every member except version_
 * untouched.
 */
#include "components/IdentityCardReader.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cctype>

namespace ovisto::components {

namespace {

// DER string tags that the attribute search expects right after the attribute type; an attribute
// stored with another string type is not found.
constexpr std::uint8_t kUtf8String = 0x0C;
constexpr std::uint8_t kPrintableString = 0x13;
// Attribute types 2.5.4.n.
constexpr std::uint8_t kCommonName = 0x03;
constexpr std::uint8_t kSurname = 0x04;
constexpr std::uint8_t kSerialNumber = 0x05;
constexpr std::uint8_t kCountry = 0x06;
constexpr std::uint8_t kOrganizationalUnit = 0x0B;
constexpr std::uint8_t kGivenName = 0x2A;

// Where the two reads start in the certificate directory.
constexpr std::size_t kFirstReadOffset = 0x50;
// Their difference, 0x40 = 64, is where the second read's bytes are placed in the merged buffer.
// It must agree with the offsets in the two READ BINARY commands in DNIe_Read.
constexpr std::size_t kSecondReadOffset = 0x90;

// A mask is compared character by character with the whole trimmed ATR text: '?' accepts any
// character, other characters must match ignoring case, and the lengths must be equal, so the
// spacing of the ATR text matters.
constexpr const char* kDnie2Mask = "3B 7F ?? ?? ?? ?? 6A 44 4E 49 65 ?? ?? ?? ?? ?? ?? 03 90 00";
// This mask cannot match an ATR text with a blank after every byte: its "????" makes the
// bytes after it start two characters off the three-character byte grid. It is kept as the
// recognition rule for the newer card; such cards answer "Unknown".
constexpr const char* kDnie3Mask = "3B 7F ???? ?? ?? ?? 6A 44 4E 49 65 ?? ?? ?? ?? ?? ?? 03 90 00";

// Everything up to and including the space counts as blank, so tabs, newlines and other control
// characters go too; an all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return std::string(text.substr(first, last - first));
}

// A text of another length never matches, even when the extra characters would fall on wildcards.
bool MatchesMask(std::string_view text, std::string_view mask) {
  if (text.size() != mask.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (mask[i] == '?') continue;
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(mask[i]))) {
      return false;
    }
  }
  return true;
}

// Card texts are UTF-8; a malformed sequence becomes U+FFFD.
std::string DecodeText(const std::vector<std::uint8_t>& bytes) {
  const QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qsizetype>(bytes.size()));
  return QString::fromUtf8(raw).toStdString();
}

std::string AttributeText(const std::vector<std::uint8_t>& data, std::uint8_t type,
                          std::uint8_t stringTag) {
  const auto value = TDNIeReader::FindAttribute(data, type, stringTag);
  return value ? DecodeText(*value) : std::string();
}

// A DER length at `at`; advances past it. Nothing for an unsupported or cut form.
std::optional<std::size_t> ReadDerLength(const std::vector<std::uint8_t>& data, std::size_t& at) {
  if (at >= data.size()) return std::nullopt;
  const std::uint8_t first = data[at++];
  // Short form: a first byte below 0x80 is the length itself, e.g. 0x1E gives 30.
  if (first < 0x80) return first;
  const int count = first & 0x7F;
  // Long form with one or two length bytes: 0x81 0xC8 gives 200 and 0x82 0x01 0x2C gives 300. The
  // byte 0x80 (count 0) and longer forms are refused.
  if (count < 1 || count > 2 || at + count > data.size()) return std::nullopt;
  std::size_t length = 0;
  for (int i = 0; i < count; ++i) length = length << 8 | data[at++];
  return length;
}

// Returns the value after the first occurrence of `prefix` whose length can be read and fits in
// `data`. A match with a bad length does not end the search: it resumes one byte after that match,
// so the prefix turning up by chance inside other bytes is passed over. A length of 0 gives an
// empty value, not nothing.
std::optional<std::vector<std::uint8_t>> FindTlv(const std::vector<std::uint8_t>& data,
                                                 const std::vector<std::uint8_t>& prefix) {
  auto from = data.begin();
  while (true) {
    const auto found = std::search(from, data.end(), prefix.begin(), prefix.end());
    if (found == data.end()) return std::nullopt;
    std::size_t at = static_cast<std::size_t>(found - data.begin()) + prefix.size();
    const auto length = ReadDerLength(data, at);
    if (length && at + *length <= data.size()) {
      return std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                       data.begin() + static_cast<std::ptrdiff_t>(at + *length));
    }
    from = found + 1;
  }
}

// When the mark is absent the result is empty, not the whole text.
std::string CutBefore(const std::string& text, char mark) {
  const auto at = text.find(mark);
  return at == std::string::npos ? std::string() : text.substr(0, at);
}

// Removes only the first occurrence.
void RemoveFirst(std::string& text, const std::string& part) {
  if (part.empty()) return;
  const auto at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> TDNIeReader::FindAttribute(
    const std::vector<std::uint8_t>& data, std::uint8_t type, std::uint8_t stringTag) {
  // The prefix is the DER object identifier (tag, length 3, the two bytes of 2.5.4, then `type`)
  // followed by the string tag.
  return FindTlv(data, {0x06, 0x03, 0x55, 0x04, type, stringTag});
}

// version_ is set on every call, the failing one included.
bool TDNIeReader::FEsDNIe() {
  const std::string atr = Trim(channel_.AttrCardATRHex());
  if (MatchesMask(atr, kDnie2Mask)) {
    version_ = "DNIe 2.0";
    return true;
  }
  if (MatchesMask(atr, kDnie3Mask)) {
    version_ = "DNIe 3.0";
    return true;
  }
  version_ = "Unknown";
  return false;
}

// Only the last two bytes are judged, as the status words; an answer that is not valid hex or is
// shorter than two bytes counts as failure.
bool TDNIeReader::Select(std::string_view apdu) {
  const auto answer = HexToBytes(channel_.GetResponseFromCardHex(apdu));
  if (!answer || answer->size() < 2) return false;
  const std::uint8_t sw1 = (*answer)[answer->size() - 2];
  const std::uint8_t sw2 = (*answer)[answer->size() - 1];
  return (sw1 == 0x90 && sw2 == 0x00) || sw1 == 0x61;
}

bool TDNIeReader::FDNIe_Root() {
  return Select("00A40000025015");
}
bool TDNIeReader::FDNIe_CDF() {
  return Select("00A40000026004");
}

std::vector<std::uint8_t> TDNIeReader::ReadBinary(std::string_view apdu) {
  auto answer = HexToBytes(channel_.GetResponseFromCardHex(apdu));
  if (!answer || answer->size() < 2) return {};
  const std::uint8_t sw1 = (*answer)[answer->size() - 2];
  const std::uint8_t sw2 = (*answer)[answer->size() - 1];
  answer->resize(answer->size() - 2);
  // Any other status, or a 62 xx warning without data, gives an empty vector, which DNIe_Read
  // handles like a read that returned nothing.
  if ((sw1 == 0x90 && sw2 == 0x00) || (sw1 == 0x62 && !answer->empty())) return *answer;
  return {};
}

// Example: a 23-byte value gives a 22-character text, the serial in characters 0 to 13 and the
// date in 14 to 21. nSerie_ is cleared first, but fechaExpedicion_ keeps its previous value
// whenever the date is missing, not all digits or no real calendar date.
void TDNIeReader::ReadCardData(const std::vector<std::uint8_t>& data) {
  const auto value = FindTlv(data, {0x1F, 0x04});
  nSerie_.clear();
  if (!value || value->size() < 2) return;
  // One byte, the card's serial number in 14 characters, the date of issue as yyyymmdd.
  const std::string text(value->begin() + 1, value->end());
  nSerie_ = Trim(std::string_view(text).substr(0, 14));
  if (text.size() < 22) return;
  const std::string date = text.substr(14, 8);
  // AllDigits keeps std::stoi from throwing on the three parts.
  if (!AllDigits(date)) return;
  rtl::TDateTime issued = 0;
  if (rtl::TryEncodeDate(std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)),
                         std::stoi(date.substr(6, 2)), issued)) {
    fechaExpedicion_ = issued;
  }
}

bool TDNIeReader::DNIe_Read() {
  // The order is needed: recognition sets version_, and the second SELECT addresses a file below
  // the one chosen by the first.
  if (!FEsDNIe() || !FDNIe_Root() || !FDNIe_CDF()) return false;

  // The two reads overlap (offsets 50 and 90, up to 255 bytes each): the data is laid out
  // at its place in the file. Should the first read stop short of the second, they are joined.
  std::vector<std::uint8_t> data = ReadBinary("00b00050ff");
  const std::vector<std::uint8_t> second = ReadBinary("00b00090ff");
  const std::size_t secondAt = kSecondReadOffset - kFirstReadOffset;
  // secondAt is 0x90 − 0x50 = 64. With 255 bytes from each read, data grows to max(255, 64 + 255)
  // = 319 and the second read overwrites positions 64 to 318. With only 30 bytes from the first
  // read, the second is appended at position 30. An empty second read leaves the first as it was.
  if (data.size() >= secondAt) {
    data.resize(std::max(data.size(), secondAt + second.size()));
    std::copy(second.begin(), second.end(), data.begin() + static_cast<std::ptrdiff_t>(secondAt));
  } else {
    data.insert(data.end(), second.begin(), second.end());
  }

  tipoDoc_ = Trim(AttributeText(data, kOrganizationalUnit, kUtf8String));
  nacionalidad_ = Trim(AttributeText(data, kCountry, kPrintableString));
  dni_ = Trim(AttributeText(data, kSerialNumber, kPrintableString));
  // The common name is cut at its first '('; a common name without '(' gives an empty full name,
  // and from that an empty second surname.
  const std::string fullName = CutBefore(AttributeText(data, kCommonName, kUtf8String), '(');
  apellidosNombre_ = Trim(fullName);
  primerApellido_ = Trim(AttributeText(data, kSurname, kUtf8String));
  nombre_ = Trim(AttributeText(data, kGivenName, kUtf8String));
  // The second surname is what remains of the untrimmed full name after removing the first
  // surname, the given name and one comma: "S1 S2, G " becomes " S2, G ", then " S2,  ", then " S2
  // ", trimmed to "S2". Each removal takes the first occurrence.
  std::string secondSurname = fullName;
  RemoveFirst(secondSurname, primerApellido_);
  RemoveFirst(secondSurname, nombre_);
  RemoveFirst(secondSurname, ",");
  segundoApellido_ = Trim(secondSurname);
  ReadCardData(data);
  return true;
}

}  // namespace ovisto::components
