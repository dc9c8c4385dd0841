#pragma once

// TDisplayTPV drives a customer pole display (20 x 2 characters by default) over a serial
// line at 9600 baud, 8 data bits, no parity, one stop bit. Control commands come from DEC.ini
// (TESCCommands, read once at construction) in escape notation; texts are sent in code page
// 850. No operation raises: errors are appended to display.log as
// "dd/mm/yyyy hh:mm:ss | message[ | error code]".
//
// Both files live in the product data folder (ProductDataFolder) unless another folder is
// given. One owner thread; the port stays open from a successful InitPort to destruction.

#include <cstdint>
#include <string>
#include <string_view>

#include "components/EscCommands.h"
#include "components/SerialPort.h"
#include "components/SharedServices.h"

namespace ovisto::components {

class TDisplayTPV {
 public:
  explicit TDisplayTPV(std::string folder = ProductDataFolder());
  TDisplayTPV(const TDisplayTPV&) = delete;
  TDisplayTPV& operator=(const TDisplayTPV&) = delete;

  std::string Port;  // device path of the serial line, e.g. /dev/ttyUSB0
  std::uint32_t ColCount = 20;
  std::uint32_t RowCount = 2;

  const TESCCommands& Commands() const { return FCommands; }
  bool PortOpen() const { return FPortHandle.IsOpen(); }
  std::string LogFileName() const { return folder_ + "/display.log"; }

  // Opens Port (a terminal device only) and applies "baud=9600 parity=N data=8 stop=1".
  // A refused setting leaves the port open with its previous settings.
  void InitPort();
  // Writes the bytes as they are.
  void Send(std::string_view bytes);

  // Escape notation: a backslash and the next two characters (fewer at the end) give one
  // byte through HexToInt; every other character stands for itself.
  static std::string ConstructCommand(std::string_view text) { return ASCIITOHEX(text); }
  static std::string ASCIITOHEX(std::string_view text);
  // Up to four hexadecimal digits (characters 0x2A..0x3F count their low four bits, a-f and
  // A-F count 10-15) read until another character; none gives 0.
  static int HexToInt(std::string_view digits);

  // The text, in code page 1252, sent in code page 850 without decoding escapes; characters
  // 850 lacks are sent as '?'.
  void Print(std::string_view cp1252Text);

  // FSetModeMask with every "<MODE>" replaced by `mode`, decoded (04 01 4D mode 17).
  void SetMode(char mode);
  void SetSetModeMask(std::string mask) { FSetModeMask = std::move(mask); }
  void SelectCharacterSet(char characterSet);  // 04 01 49 c 0F
  // The command, then the low byte of each value, sent as bytes.
  void CursorPosition(std::uint32_t column, std::uint32_t row);
  // The command and the text, decoded together.
  void Blink(std::string_view text);
  // Nothing when hour > 23 or minute > 59; else the command, the hour byte and the minute byte.
  void DisplayTime(std::uint16_t hour, std::uint16_t minute);
  // Nothing when a >= RowCount or b >= ColCount; else 1F 23 and the decimal digits of a and b.
  void TurnAnunciatorONOFF(std::uint32_t a, std::uint32_t b);

  void CursorRight() { SendCommand(FCommands.CursorRight); }
  void CursorLeft() { SendCommand(FCommands.CursorLeft); }
  void CursorUp() { SendCommand(FCommands.CursorUp); }
  void CursorDown() { SendCommand(FCommands.CursorDown); }
  void CursorMostRight() { SendCommand(FCommands.CursorMostRight); }
  void CursorMostLeft() { SendCommand(FCommands.CursorMostLeft); }
  void CursorHome() { SendCommand(FCommands.CursorHome); }
  void CursorBottom() { SendCommand(FCommands.CursorBottom); }
  void Clear() { SendCommand(FCommands.Clear); }
  void ClearCursorLine() { SendCommand(FCommands.ClearCursorLine); }
  void Initialize() { SendCommand(FCommands.Initialize); }
  void SelectOverwriteMode() { SendCommand(FCommands.SelectOverwriteMode); }
  void SelectHorizontalScrollMode() { SendCommand(FCommands.SelectHorizontalScrollMode); }
  void SelectVerticalScrollMode() { SendCommand(FCommands.SelectVerticalScrollMode); }
  void SelfTest() { SendCommand(FCommands.SelfTest); }
  void DisplayTimeContinuously() { SendCommand(FCommands.DisplayTimeContinuously); }

 private:
  void SendCommand(std::string_view text) { Send(ConstructCommand(text)); }
  void WriteLog(const std::string& message);

  std::string folder_;
  TSerialPort FPortHandle;
  int lastError_ = 0;
  std::string FSetModeMask = std::string("\x04\x01M<MODE>\x17");
  TESCCommands FCommands;
};

}  // namespace ovisto::components
