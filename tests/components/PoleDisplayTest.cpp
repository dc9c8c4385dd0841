/*
 * Checks TDisplayTPV, a pole display driver, byte for byte by pointing its Port at a
 * pseudo-terminal and reading the master side after each call. The fixture builds a display over a
 * temporary folder, which also holds its log and an optional DEC.ini, then sets the port name.
 * Each test opens the port with InitPort before sending. Every command's bytes are read back
 * before the next call, so no case sees the previous case's output. Errors never reach the port;
 * they are appended to the log file, which the tests parse line by line.
 */
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "components/PoleDisplay.h"
#include "tests/support/TempFolder.h"

namespace ovisto::components {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// A pseudo-terminal: the display writes to its device, the test reads the master side.
class Pty {
 public:
  // Keeps both file descriptors until destruction, and keeps the device name for the display to
  // open.
  Pty() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
    name_ = name;
  }
  ~Pty() {
    ::close(master_);
    ::close(slave_);
  }
  const std::string& Name() const { return name_; }

  // Everything written so far (waits briefly for the first byte).
  std::string Read() {
    std::string bytes;
    pollfd poll{master_, POLLIN, 0};
    int timeout = 200;
    // Waits up to 200 ms for the first chunk, then only 20 ms for each later one. A burst that is
    // already written is read in full, and an empty result costs one 200 ms wait.
    while (::poll(&poll, 1, timeout) > 0) {
      char buffer[256];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      // A read error or end of input ends the collection with whatever has arrived so far.
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
      timeout = 20;
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

// Returns the display's log file as lines, or an empty vector when the file does not exist yet.
std::vector<std::string> LogLines(const TDisplayTPV& display) {
  std::ifstream in(display.LogFileName());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PoleDisplayTest : public ::testing::Test {
 protected:
  // InitPort is left to each test, so the port can also be tested while still closed.
  void SetUp() override {
    display_ = std::make_unique<TDisplayTPV>(folder_.Path().string());
    display_->Port = pty_.Name();
  }
  ovisto::testing::TempFolder folder_;
  Pty pty_;
  std::unique_ptr<TDisplayTPV> display_;
};

// The two characters after a backslash are consumed even when one is not hex: "\\4M" keeps only
// 0x04 and drops the M. ':' counts as the digit after '9', so "\\:0" gives 0xA0. A lone backslash
// gives a NUL byte.
TEST(EscapeNotation, ABackslashAndTwoCharactersGiveOneByte) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"\\1FB", "\x1F\x42"}, {"\\1B\\40\\0C", "\x1B\x40\x0C"},
      {"A\\41", "AA"},       {"\\", std::string(1, '\0')},
      {"\\4M", "\x04"},      {"\\ff\\FF", "\xFF\xFF"},
      {"\\:0", "\xA0"},      {"sin escapes", "sin escapes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TDisplayTPV::ConstructCommand(c.text), c.bytes);
  }
  EXPECT_EQ(TDisplayTPV::HexToInt("1F2A"), 0x1F2A);
  // HexToInt reads at most four digits, so the fifth is ignored. A non-hex first digit gives 0.
  EXPECT_EQ(TDisplayTPV::HexToInt("12345"), 0x1234);
  EXPECT_EQ(TDisplayTPV::HexToInt("G1"), 0);
}

TEST_F(PoleDisplayTest, EveryCommandSendsItsBytes) {
  display_->InitPort();
  ASSERT_TRUE(display_->PortOpen());
  // Cases with an empty byte string expect the call to send nothing because its arguments are out
  // of range.
  const struct {
    const char* name;
    std::function<void(TDisplayTPV&)> call;
    std::string bytes;
  } cases[] = {
      {"CursorRight", [](auto& d) { d.CursorRight(); }, "\x09"},
      {"CursorLeft", [](auto& d) { d.CursorLeft(); }, "\x08"},
      {"CursorUp", [](auto& d) { d.CursorUp(); }, "\x1F\x0A"},
      {"CursorDown", [](auto& d) { d.CursorDown(); }, "\x0A"},
      {"CursorMostRight", [](auto& d) { d.CursorMostRight(); }, "\x1F\x0D"},
      {"CursorMostLeft", [](auto& d) { d.CursorMostLeft(); }, "\x0D"},
      {"CursorHome", [](auto& d) { d.CursorHome(); }, "\x0B"},
      {"CursorBottom", [](auto& d) { d.CursorBottom(); }, "\x1F\x42"},
      {"Clear", [](auto& d) { d.Clear(); }, "\x0C"},
      {"ClearCursorLine", [](auto& d) { d.ClearCursorLine(); }, "\x18"},
      {"Initialize", [](auto& d) { d.Initialize(); }, "\x1B\x40"},
      {"SelectOverwriteMode", [](auto& d) { d.SelectOverwriteMode(); }, "\x1F\x01"},
      {"SelectHorizontalScrollMode", [](auto& d) { d.SelectHorizontalScrollMode(); }, "\x1F\x03"},
      {"SelectVerticalScrollMode", [](auto& d) { d.SelectVerticalScrollMode(); }, "\x1F\x02"},
      {"SelfTest", [](auto& d) { d.SelfTest(); }, "\x1F\x40"},
      {"DisplayTimeContinuously", [](auto& d) { d.DisplayTimeContinuously(); }, "\x1F\x55"},
      {"CursorPosition(20, 2)", [](auto& d) { d.CursorPosition(20, 2); }, "\x1F\x24\x14\x02"},
      {"CursorPosition on column 92", [](auto& d) { d.CursorPosition(0x5C, 0x141); },
       "\x1F\x24\x5C\x41"},
      {"DisplayTime(9, 5)", [](auto& d) { d.DisplayTime(9, 5); }, "\x1F\x54\x09\x05"},
      {"DisplayTime(24, 0)", [](auto& d) { d.DisplayTime(24, 0); }, ""},
      {"DisplayTime(12, 60)", [](auto& d) { d.DisplayTime(12, 60); }, ""},
      {"TurnAnunciatorONOFF(1, 12)", [](auto& d) { d.TurnAnunciatorONOFF(1, 12); },
       "\x1F\x23"
       "112"},
      {"TurnAnunciatorONOFF(2, 0)", [](auto& d) { d.TurnAnunciatorONOFF(2, 0); }, ""},
      {"TurnAnunciatorONOFF(0, 20)", [](auto& d) { d.TurnAnunciatorONOFF(0, 20); }, ""},
      {"SetMode('A')", [](auto& d) { d.SetMode('A'); }, "\x04\x01\x4D\x41\x17"},
      {"SelectCharacterSet('x')", [](auto& d) { d.SelectCharacterSet('x'); },
       "\x04\x01\x49\x78\x0F"},
      {"Blink with an escape", [](auto& d) { d.Blink("\\41Z"); }, "\x1F\x45\x41Z"},
      {"Print in code page 850",
       [](auto& d) {
         // Print converts Latin-1 text to code page 850: 0xF1 becomes 0xA4. A character with no
         // mapping, 0x80 here, becomes '?', and a backslash is sent as it stands.
         d.Print(
             "Pe\xF1"
             "a \\ 5\x80");
       },
       "Pe\xA4"
       "a \\ 5?"},
      {"Print of accented capitals", [](auto& d) { d.Print("\xC1\xC9\xD1\xFC"); },
       "\xB5\x90\xA5\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*display_);
    EXPECT_EQ(pty_.Read(), c.bytes);
  }
  // No successful command writes to the log.
  EXPECT_TRUE(LogLines(*display_).empty());
}

TEST_F(PoleDisplayTest, SetModeMaskCanBeReplaced) {
  display_->InitPort();
  // Every <MODE> in the mask is replaced by the mode character, and the mask's escapes are
  // decoded.
  display_->SetSetModeMask("\\1B<MODE><MODE>");
  display_->SetMode('Q');
  EXPECT_EQ(pty_.Read(), "\x1BQQ");
}

TEST_F(PoleDisplayTest, CommandsComeFromDecIni) {
  // DEC.ini is read when a display is constructed, so the fixture's display would miss it and a
  // new one is built after the file is written.
  std::ofstream(folder_ / "DEC.ini") << "[Commands]\nClear=\\1B\\40\\0C\nBlink=\\1F\\46\n";
  TDisplayTPV display(folder_.Path().string());
  display.Port = pty_.Name();
  display.InitPort();
  display.Clear();
  EXPECT_EQ(pty_.Read(), "\x1B\x40\x0C");
  // The Blink prefix comes from the file and the text's own escape is decoded after it.
  display.Blink("\\01");
  EXPECT_EQ(pty_.Read(), "\x1F\x46\x01");
  display.CursorHome();  // a key the file lacks keeps its default
  EXPECT_EQ(pty_.Read(), "\x0B");
}

TEST_F(PoleDisplayTest, ErrorsAreAppendedToTheLogAndNothingIsSent) {
  // The log is appended to, not rewritten, so this earlier line must stay first.
  std::ofstream(display_->LogFileName()) << "línea anterior\n";
  display_->Clear();  // before InitPort
  EXPECT_EQ(pty_.Read(), "");

  // A regular file opens as a file but fails InitPort, so the display is left with no open port.
  const std::string regularFile = folder_ / "not-a-port";
  std::ofstream(regularFile) << "";
  display_->Port = regularFile;
  display_->InitPort();
  EXPECT_FALSE(display_->PortOpen());
  // Print after a failed InitPort logs "not open" again rather than writing into the file.
  display_->Print("texto");
  std::ifstream file(regularFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");

  // Each log line starts with a date and time stamp. Both "not open" entries end with a number.
  const char* kTime = "[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}";
  EXPECT_THAT(
      LogLines(*display_),
      ElementsAre(
          "línea anterior",
          MatchesRegex(std::string(kTime) + " \\| Error, el puerto no está abierto \\| [0-9]+"),
          MatchesRegex(std::string(kTime) + " \\| Error abriendo puerto"),
          MatchesRegex(std::string(kTime) + " \\| Error, el puerto no está abierto \\| [0-9]+")));
}

// While the first display holds the pseudo-terminal, a second InitPort on the same device fails
// and logs the error.
TEST_F(PoleDisplayTest, APortIsOpenedByOneDisplayOnly) {
  display_->InitPort();
  ASSERT_TRUE(display_->PortOpen());
  TDisplayTPV second(folder_.Path().string());
  second.Port = pty_.Name();
  second.InitPort();
  EXPECT_FALSE(second.PortOpen());
  EXPECT_THAT(LogLines(second).back(), ::testing::HasSubstr("Error abriendo puerto"));
}

}  // namespace
}  // namespace ovisto::components
