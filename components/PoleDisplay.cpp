/*
 * Sends text and control commands to a serial pole display, and logs each failure to a file
 * instead of raising. Commands written in escape notation (a backslash plus two hex digits per
 * byte) are decoded by ASCIITOHEX before Send writes them. Print instead converts code page 1252
 * text to 850 and sends it undecoded. InitPort must open the port before Send writes anything;
 * until then each Send only logs the last error code.
 */
#include "components/PoleDisplay.h"

#include <cerrno>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace ovisto::components {

namespace {

constexpr const char* kPortSettings = "baud=9600 parity=N data=8 stop=1";

// Code page 1252 to 850, one character at a time so that one that 850 lacks becomes '?'.
std::string Cp1252ToCp850(std::string_view text) {
  // A converter that cannot be opened makes the text go out unconverted.
  iconv_t converter = iconv_open("CP850", "CP1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string result;
  for (const char ch : text) {
    // ASCII bytes are the same in both code pages, so they skip iconv.
    if (static_cast<unsigned char>(ch) < 0x80) {
      result += ch;
      continue;
    }
    char in = ch;
    char out[4] = {};
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // A failed conversion, or one giving anything but exactly one byte, yields '?'. The reset then
    // returns the converter to its initial state before the next character.
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        outPtr - out != 1) {
      result += '?';
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    } else {
      result += out[0];
    }
  }
  iconv_close(converter);
  return result;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The 32-byte buffer holds the 19 characters of dd/mm/yyyy hh:mm:ss plus the terminator.
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return text;
}

}  // namespace

TDisplayTPV::TDisplayTPV(std::string folder) : folder_(std::move(folder)) {
  FCommands.SetIniFile(std::make_unique<rtl::IniFile>(folder_ + "/DEC.ini"));
  try {
    FCommands.ReadIniFile();
  } catch (const std::exception&) {
    // An unreadable DEC.ini leaves the defaults.
  }
}

void TDisplayTPV::WriteLog(const std::string& message) {
  std::error_code ignored;
  // The folder is created on every call, so a line can be written even when the folder is missing.
  // The file is opened per line and appended at its end, and any failure is silently dropped.
  std::filesystem::create_directories(folder_, ignored);
  const int fd = ::open(LogFileName().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = TimeStamp() + " | " + message + "\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

void TDisplayTPV::InitPort() {
  std::error_code error;
  if (!FPortHandle.Open(Port, error)) {
    // lastError_ keeps the code for later Send calls, which report it while the port is closed.
    lastError_ = error.value();
    WriteLog("Error abriendo puerto");
    return;
  }
  if (!FPortHandle.Configure(kPortSettings, error)) {
    lastError_ = error.value();
    WriteLog("Error configurando puerto");
  }
}

void TDisplayTPV::Send(std::string_view bytes) {
  if (!FPortHandle.IsOpen()) {
    WriteLog("Error, el puerto no está abierto | " + std::to_string(lastError_));
    return;
  }
  std::error_code error;
  if (!FPortHandle.Write(bytes, error)) {
    lastError_ = error.value();
    WriteLog("Error enviando datos al puerto | " + std::to_string(lastError_));
  }
}

// Example: "1F" gives 1 x 16 + 15 = 31, and "4G" stops at G and gives 4. Only four digits are
// read, so "12345" gives 0x1234.
int TDisplayTPV::HexToInt(std::string_view digits) {
  int value = 0;
  for (std::size_t i = 0; i < digits.size() && i < 4; ++i) {
    const auto ch = static_cast<unsigned char>(digits[i]);
    int digit = 0;
    if (ch >= 0x2A && ch <= 0x3F) {
      digit = ch & 0x0F;
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

std::string TDisplayTPV::ASCIITOHEX(std::string_view text) {
  std::string result;
  const std::size_t length = text.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\\') {
      // substr clips at the end, so a trailing backslash takes no digits and adds byte 0, and a
      // single last character gives one digit. i skips the characters taken even when HexToInt
      // stopped early. Example: A\1Fb becomes 'A', 0x1F, 'b'.
      const std::string_view digits = text.substr(i + 1, 2);
      result += static_cast<char>(HexToInt(digits) & 0xFF);
      i += digits.size();
    } else {
      result += text[i];
    }
  }
  return result;
}

void TDisplayTPV::Print(std::string_view cp1252Text) {
  Send(Cp1252ToCp850(cp1252Text));
}

void TDisplayTPV::SetMode(char mode) {
  std::string command = FSetModeMask;
  const std::string placeholder = "<MODE>";
  // Searching from at + 1 skips the single mode character just written.
  for (std::size_t at = command.find(placeholder); at != std::string::npos;
       at = command.find(placeholder, at + 1)) {
    command.replace(at, placeholder.size(), 1, mode);
  }
  Send(ConstructCommand(command));
}

void TDisplayTPV::SelectCharacterSet(char characterSet) {
  Send(ConstructCommand(std::string("\\04\x01I") + characterSet + "\x0F"));
}

void TDisplayTPV::CursorPosition(std::uint32_t column, std::uint32_t row) {
  // The values are appended after decoding, so a column of 92 (a backslash) is sent as that byte
  // and not taken as an escape. A column of 300 is sent as 300 & 0xFF = 44.
  Send(ConstructCommand(FCommands.CursorPosition) + static_cast<char>(column & 0xFF) +
       static_cast<char>(row & 0xFF));
}

void TDisplayTPV::Blink(std::string_view text) {
  Send(ConstructCommand(FCommands.Blink + std::string(text)));
}

void TDisplayTPV::DisplayTime(std::uint16_t hour, std::uint16_t minute) {
  if (hour > 23 || minute > 59) return;
  // Example: 14:05 sends the command, then bytes 0x0E and 0x05.
  Send(ConstructCommand(FCommands.DisplayTime) + static_cast<char>(hour) +
       static_cast<char>(minute));
}

void TDisplayTPV::TurnAnunciatorONOFF(std::uint32_t a, std::uint32_t b) {
  if (a >= RowCount || b >= ColCount) return;
  // a = 1, b = 12 sends 1F 23 followed by the characters '1', '1', '2'. With no separator, a = 11,
  // b = 2 sends the same bytes.
  Send(ConstructCommand("\\1F\\23" + std::to_string(a) + std::to_string(b)));
}

}  // namespace ovisto::components
