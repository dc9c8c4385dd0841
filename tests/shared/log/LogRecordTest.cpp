/*
 * FormatLogRecord always gives 500 bytes: time, level, user, origin and text joined by ", ",
 * converted to WIN1252, then cut or blank-padded to 498 bytes and ended with CR LF. Each case
 * states the exact 498 bytes expected.
 */
#include <string>

#include <gtest/gtest.h>

#include "shared/log/LogRecord.h"

namespace ovisto {
namespace {

constexpr const char* kTime = "07/03/2026 10:15:30";
// The time is 19 bytes and ", 2, " adds 5, so the prefix is 24 bytes.
const std::string kPrefix = std::string(kTime) + ", 2, ";

struct RecordCase {
  const char* name;
  std::string user, origin, text;
  std::string expectedText;  // the 498 bytes before CR LF, blanks included
};

std::string Padded(std::string text) {
  text.resize(498, ' ');
  return text;
}

std::vector<RecordCase> Cases() {
  // 498 - (24 + 6) = 468 bytes of text fill the record exactly.
  const std::string fill498(498 - (kPrefix.size() + std::string("u, o, ").size()), 'x');
  const std::string long600(600, 'y');
  // "é" is two bytes in UTF-8 and one in WIN1252: the 498th byte of the record is an é.
  const std::string accented(300, 'a');
  std::string eAcute;
  for (int i = 0; i < 200; ++i) eAcute += "\xC3\xA9";
  // The head is 24 + 6 + 300 = 330 bytes, so 168 accented characters of one WIN1252 byte each fill
  // the rest.
  const std::string headOfAccented = kPrefix + "u, o, " + accented;
  return {
      {"ExactlyFullGetsNoBlanks", "u", "o", fill498, kPrefix + "u, o, " + fill498},
      {"LongerIsCutTo498", "u", "o", long600, (kPrefix + "u, o, " + long600).substr(0, 498)},
      {"CommasInTextBecomeBlanks", "us,er", "or,igin", "a,b,,c",
       Padded(kPrefix + "us,er, or,igin, a b  c")},
      {"LineBreaksAndControlsBecomeBlanks", "u\r\nx", "o\n2",
       "t\r\n01/01/2000 00:00:00, 0, x\tz\x7f",
       Padded(kPrefix + "u  x, o 2, t  01/01/2000 00:00:00  0  x z ")},
      {"AccentedTextIsCutOnACharacter", "u", "o", accented + eAcute,
       (headOfAccented + std::string(498 - headOfAccented.size(), '\xE9'))},
      {"EmptyFields", "", "", "", Padded(kPrefix + ", , ")},
  };
}

TEST(LogRecord, EveryRecordIs498BytesOfWin1252ThenCrLf) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string record =
        FormatLogRecord(kTime, LogLevel::Information, c.user, c.origin, c.text);
    ASSERT_EQ(record.size(), 500u);
    EXPECT_EQ(record.substr(0, 498), c.expectedText);
    EXPECT_EQ(record.substr(498), "\r\n");
  }
}

TEST(LogRecord, UnmappableCharactersBecomeQuestionMarksAndLevelIsDecimal) {
  const std::string record =
      FormatLogRecord(kTime, LogLevel::Debug, "Sistema", "Sistema", "\xE2\x82\xAC \xE4\xB8\xAD");
  // The first character has a one-byte WIN1252 form. The second has none and becomes '?'.
  EXPECT_EQ(record.substr(0, 498), Padded(std::string(kTime) + ", 5, Sistema, Sistema, \x80 ?"));
}

}  // namespace
}  // namespace ovisto
