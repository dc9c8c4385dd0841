/*
 * Tests TDNIeReader against ScriptedCard, a TCardChannel that answers from tables instead of a
 * device, and the device-less behaviour of TPcscCardChannel. CertificateDirectory builds the file
 * image the reads return: DER subject attributes made by Attribute, then a block with the card
 * number and issue date. Each test sets the answer to reset, the SELECT status words, the file and
 * the read status, then compares the reader's properties and, where it matters, the APDUs sent in
 * order.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/IdentityCardReader.h"
#include "components/PcscCardChannel.h"

namespace ovisto::components {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kDnieAtr = "3B 7F 96 00 00 00 6A 44 4E 49 65 10 01 01 55 04 21 03 90 00 ";

// X.520 attribute 2.5.4.<type> with a string of the given DER tag.
Bytes Attribute(std::uint8_t type, std::uint8_t tag, const std::string& text) {
  // Lengths are single bytes in DER short form, so text may have at most 120 bytes to keep the
  // sequence length under 128; size() counts bytes, so each Ñ or accented letter counts twice.
  Bytes value = {0x06, 0x03, 0x55, 0x04, type, tag, static_cast<std::uint8_t>(text.size())};
  value.insert(value.end(), text.begin(), text.end());
  // Wrapped as SET { SEQUENCE { ... } }, as a certificate's subject holds it.
  Bytes sequence = {0x30, static_cast<std::uint8_t>(value.size())};
  sequence.insert(sequence.end(), value.begin(), value.end());
  Bytes set(2 + sequence.size());
  set[0] = 0x31;
  set[1] = static_cast<std::uint8_t>(sequence.size());
  std::copy(sequence.begin(), sequence.end(), set.begin() + 2);
  return set;
}

struct Holder {
  std::string country = "ES";
  std::string number = "99999999R";
  std::string commonName = "ESPAÑOL ESPAÑOL, JUAN (AUTENTICACIÓN)";
  std::string surname = "ESPAÑOL";
  std::string givenName = "JUAN";
  std::string unit = "DNIE";
  std::string cardData = "ABC123456     20210715";
};

// A certificate directory: filler up to the subject, the subject, more filler and the card
// data block at `cardDataAt`.
Bytes CertificateDirectory(const Holder& holder, std::size_t subjectAt = 0x70,
                           std::size_t cardDataAt = 0x160) {
  // Filler runs up to subjectAt; the subject attributes then follow in a fixed order, each holder
  // field in its own attribute.
  Bytes file(subjectAt, 0xA5);
  for (const Bytes& part :
       {Attribute(0x06, 0x13, holder.country), Attribute(0x0B, 0x0C, holder.unit),
        Attribute(0x04, 0x0C, holder.surname), Attribute(0x2A, 0x0C, holder.givenName),
        Attribute(0x05, 0x13, holder.number), Attribute(0x03, 0x0C, holder.commonName)}) {
    file.insert(file.end(), part.begin(), part.end());
  }
  // When the subject already runs past cardDataAt, no filler is added and the block follows it
  // directly.
  if (file.size() < cardDataAt) file.resize(cardDataAt, 0x5A);
  const std::string block = "\x01" + holder.cardData + "\x00\x00\x00\x00\x00\x00";
  file.insert(file.end(), {0x1F, 0x04, static_cast<std::uint8_t>(block.size())});
  file.insert(file.end(), block.begin(), block.end());
  // The image ends at 0x1A0 bytes, cut or padded with zeros.
  file.resize(0x1A0, 0x00);
  return file;
}

// A card that answers from a script: SELECT status words by file, READ BINARY from a file image.
class ScriptedCard : public TCardChannel {
 public:
  std::string atr = kDnieAtr;
  std::map<std::string, std::string> selectAnswers = {{"00A40000025015", "90 00 "},
                                                      {"00A40000026004", "61 20 "}};
  Bytes file;
  std::string readStatus = "90 00 ";  // status of a read that returns all it was asked for
  std::vector<std::string> sent;

  std::string AttrCardATRHex() const override { return atr; }
  std::string GetResponseFromCardHex(std::string_view apduHex) override {
    const std::string apdu(apduHex);
    sent.push_back(apdu);
    if (const auto found = selectAnswers.find(apdu); found != selectAnswers.end()) {
      return found->second;
    }
    // READ BINARY is matched by its lowercase prefix; the next four hex digits are the offset and
    // the two after them the length, so "00b00050ff" asks for 0xFF bytes from 0x50.
    if (apdu.rfind("00b0", 0) == 0) {
      const std::size_t offset = std::stoul(apdu.substr(4, 4), nullptr, 16);
      const std::size_t length = std::stoul(apdu.substr(8, 2), nullptr, 16);
      // A read from past the end gets 6B 00; one that ends early returns the bytes there are with
      // 62 82, and a full one gets readStatus.
      if (offset >= file.size()) return "6B 00 ";
      const std::size_t end = std::min(file.size(), offset + length);
      const Bytes data(file.begin() + static_cast<std::ptrdiff_t>(offset),
                       file.begin() + static_cast<std::ptrdiff_t>(end));
      return BytesToHex(data) + (end - offset < length ? "62 82 " : readStatus);
    }
    // Any other APDU gets 6D 00.
    return "6D 00 ";
  }
};

struct ReadResult {
  std::string tipoDoc, nacionalidad, dni, apellidosNombre, primerApellido, segundoApellido, nombre,
      nSerie;
  bool operator==(const ReadResult&) const = default;
};

ReadResult Properties(const TDNIeReader& reader) {
  return {reader.TipoDoc(),         reader.Nacionalidad(),   reader.DNI(),
          reader.ApellidosNombre(), reader.PrimerApellido(), reader.SegundoApellido(),
          reader.Nombre(),          reader.NSerie()};
}

// Lets gtest print a ReadResult field by field, joined by '|', when a comparison fails.
void PrintTo(const ReadResult& r, std::ostream* out) {
  *out << r.tipoDoc << "|" << r.nacionalidad << "|" << r.dni << "|" << r.apellidosNombre << "|"
       << r.primerApellido << "|" << r.segundoApellido << "|" << r.nombre << "|" << r.nSerie;
}

// The second case differs from kDnieAtr in letter case, its third byte, six middle bytes and the
// missing trailing blank, yet is recognised, so those are not compared; one changed byte
// elsewhere, or an inserted byte, is enough to refuse.
TEST(DNIeReader, RecognisesTheCardByItsAnswerToReset) {
  const struct {
    std::string atr;
    bool dnie;
    const char* version;
  } cases[] = {
      {kDnieAtr, true, "DNIe 2.0"},
      {"3b 7f 18 00 00 00 6a 44 4e 49 65 aa bb cc dd ee ff 03 90 00", true, "DNIe 2.0"},
      {"3B 7E 96 00 00 00 6A 44 4E 49 65 10 01 01 55 04 21 03 90 00 ", false, "Unknown"},
      {"3B 7F 96 00 00 00 6A 44 4E 49 66 10 01 01 55 04 21 03 90 00 ", false, "Unknown"},
      // The second mask's "????" spans four characters where bytes take three: no ATR text
      // with a blank after every byte matches it.
      {"3B 7F 96 00 00 00 00 6A 44 4E 49 65 10 01 01 55 04 21 03 90 00 ", false, "Unknown"},
      {"", false, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atr);
    ScriptedCard card;
    card.atr = c.atr;
    TDNIeReader reader(card);
    EXPECT_EQ(reader.EsDNIe(), c.dnie);
    EXPECT_EQ(reader.Version(), c.version);
    if (!c.dnie) {
      EXPECT_FALSE(reader.DNIe_Read());
      // A card that is not recognised gets no APDU at all.
      EXPECT_TRUE(card.sent.empty());
    }
  }
}

TEST(DNIeReader, ReadsTheHolderFromTheCertificateDirectory) {
  ScriptedCard card;
  card.file = CertificateDirectory(Holder());
  TDNIeReader reader(card);
  ASSERT_TRUE(reader.DNIe_Read());
  // The full name is the common name without its parenthesised part, the second surname is what
  // follows the first surname before the comma, and the number and date come from the first 9 and
  // last 8 characters of the card data.
  const ReadResult expected{"DNIE",    "ES",      "99999999R", "ESPAÑOL ESPAÑOL, JUAN",
                            "ESPAÑOL", "ESPAÑOL", "JUAN",      "ABC123456"};
  EXPECT_EQ(Properties(reader), expected);
  EXPECT_DOUBLE_EQ(reader.FechaExpedicion(), rtl::EncodeDate(2021, 7, 15));
  // Two SELECTs, then two reads of 0xFF bytes at 0x50 and 0x90, which together cover the subject
  // at 0x70 and the block at 0x160.
  EXPECT_EQ(card.sent, (std::vector<std::string>{"00A40000025015", "00A40000026004", "00b00050ff",
                                                 "00b00090ff"}));
  ASSERT_TRUE(reader.DNIe_Read());  // the same card gives the same values
  EXPECT_EQ(Properties(reader), expected);
}

TEST(DNIeReader, NamesAreTakenWholeWhateverTheyHold) {
  const struct {
    Holder holder;
    ReadResult expected;
  } cases[] = {
      {[] {
         Holder h;
         h.commonName = "GARCÍA1 PEÑA, ANA1 (FIRMA)";
         h.surname = "GARCÍA1";
         h.givenName = "ANA1";
         return h;
       }(),
       {"DNIE", "ES", "99999999R", "GARCÍA1 PEÑA, ANA1", "GARCÍA1", "PEÑA", "ANA1", "ABC123456"}},
      {[] {
         Holder h;
         h.commonName = "ÑÚÑEZ DE LA O, MARÍA JOSÉ";  // no parenthesis: no full name
         h.surname = "ÑÚÑEZ";
         h.givenName = "MARÍA JOSÉ";
         return h;
       }(),
       {"DNIE", "ES", "99999999R", "", "ÑÚÑEZ", "", "MARÍA JOSÉ", "ABC123456"}},
      {[] {
         Holder h;  // a name longer than the old fixed windows held
         h.commonName = "VILLAFRANCA DEL BIERZO MONTENEGRO, MAXIMILIANO ALEJANDRO (A)";
         h.surname = "VILLAFRANCA DEL BIERZO";
         h.givenName = "MAXIMILIANO ALEJANDRO";
         return h;
       }(),
       {"DNIE", "ES", "99999999R", "VILLAFRANCA DEL BIERZO MONTENEGRO, MAXIMILIANO ALEJANDRO",
        "VILLAFRANCA DEL BIERZO", "MONTENEGRO", "MAXIMILIANO ALEJANDRO", "ABC123456"}},
  };
  // Digits, several words and long names pass through unchanged; without parentheses the full name
  // and second surname stay empty while surname and given name still come from their own
  // attributes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder.commonName);
    ScriptedCard card;
    card.file = CertificateDirectory(c.holder);
    TDNIeReader reader(card);
    ASSERT_TRUE(reader.DNIe_Read());
    EXPECT_EQ(Properties(reader), c.expected);
  }
}

TEST(DNIeReader, ASelectMustAnswerSuccess) {
  const struct {
    std::string root, cdf;
    bool read;
  } cases[] = {{"90 00 ", "90 00 ", true},  {"61 10 ", "61 00 ", true},
               {"90 00 ", "6A 82 ", false}, {"6D 00 ", "90 00 ", false},
               {"69 82 ", "90 00 ", false}, {"", "90 00 ", false},
               {"90 00 ", "ZZ", false}};
  // A 61 xx answer counts as success like 90 00, even 61 00; any other status, an empty answer or
  // text that is no hex makes DNIe_Read fail with every property empty, while Version still comes
  // from the answer to reset.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root + "/" + c.cdf);
    ScriptedCard card;
    card.file = CertificateDirectory(Holder());
    card.selectAnswers = {{"00A40000025015", c.root}, {"00A40000026004", c.cdf}};
    TDNIeReader reader(card);
    EXPECT_EQ(reader.DNIe_Read(), c.read);
    if (!c.read) {
      EXPECT_EQ(Properties(reader), ReadResult());
      EXPECT_EQ(reader.Version(), "DNIe 2.0");
    }
  }
}

TEST(DNIeReader, ReadsKeepDataOnlyFromSuccessOrAWarningThatCarriesIt) {
  const struct {
    std::string readStatus;
    std::size_t fileSize;
    bool filled;
  } cases[] = {{"90 00 ", 0x1A0, true},
               {"62 81 ", 0x1A0, true},
               {"90 00 ", 0x180, true},
               {"6B 00 ", 0x1A0, false},
               {"69 86 ", 0x1A0, false}};
  // With 0x180 bytes the read of 0xFF bytes from 0x90 stops at 0x180 after 0xF0 bytes and gets 62
  // 82, yet its data is kept; with 6B 00 or 69 86 the bytes come back but are dropped, and
  // DNIe_Read still returns true with empty fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readStatus + " " + std::to_string(c.fileSize));
    ScriptedCard card;
    card.file = CertificateDirectory(Holder());
    card.file.resize(c.fileSize);
    card.readStatus = c.readStatus;
    TDNIeReader reader(card);
    ASSERT_TRUE(reader.DNIe_Read());
    EXPECT_EQ(reader.DNI(), c.filled ? "99999999R" : "");
    EXPECT_EQ(reader.NSerie(), c.filled ? "ABC123456" : "");
  }
}

TEST(DNIeReader, AnInvalidDateKeepsTheDateReadBefore) {
  ScriptedCard card;
  card.file = CertificateDirectory(Holder());
  TDNIeReader reader(card);
  ASSERT_TRUE(reader.DNIe_Read());
  const rtl::TDateTime first = reader.FechaExpedicion();
  // One date holds letters and one has month 13; the reader is reused, so each read must keep the
  // first date while the card number changes.
  for (const std::string data : {"XYZ987654     2021AB15", "XYZ987654     20211345"}) {
    SCOPED_TRACE(data);
    Holder holder;
    holder.cardData = data;
    card.file = CertificateDirectory(holder);
    ASSERT_TRUE(reader.DNIe_Read());
    EXPECT_EQ(reader.NSerie(), "XYZ987654");
    EXPECT_DOUBLE_EQ(reader.FechaExpedicion(), first);
  }
}

TEST(PcscCardChannel, WithoutACardAnswersNothingAndSaysWhy) {
  std::vector<std::string> errors;
  // No card is present, so the three calls below return empty text and the handler receives two
  // messages in all.
  TPcscCardChannel channel([&](const std::string& message) { errors.push_back(message); });
  EXPECT_EQ(channel.AttrCardATRHex(), "");
  EXPECT_EQ(channel.GetResponseFromCardHex("00A40000025015"), "");
  EXPECT_EQ(channel.GetResponseFromCardHex("00A4X"), "");
  EXPECT_EQ(errors.size(), 2u);
  // Hex text is uppercase with a blank after every byte; parsing accepts lowercase and missing
  // blanks, and an odd number of digits is refused.
  EXPECT_EQ(BytesToHex({0x3B, 0x7F, 0x0A}), "3B 7F 0A ");
  EXPECT_EQ(HexToBytes("3b 7F0a"), (Bytes{0x3B, 0x7F, 0x0A}));
  EXPECT_FALSE(HexToBytes("3B 7"));
}

}  // namespace
}  // namespace ovisto::components
