#pragma once

// The 19 configurable commands of a customer pole display, as text in escape notation
// ("\1F\24": a backslash and two hexadecimal digits give one byte), with their defaults and
// their keys in section "Commands" of DEC.ini.
//
// Owns the ini-file object once given one. One owner thread.

#include <memory>
#include <string>

#include "platform/rtl/IniFile.h"

namespace ovisto::components {

class TESCCommands {
 public:
  TESCCommands() = default;

  std::string CursorRight = "\\09";
  std::string CursorLeft = "\\08";
  std::string CursorUp = "\\1F\\0A";
  std::string CursorDown = "\\0A";
  std::string CursorMostRight = "\\1F\\0D";
  std::string CursorMostLeft = "\\0D";
  std::string CursorHome = "\\0B";
  std::string CursorBottom = "\\1FB";
  std::string CursorPosition = "\\1F\\24";
  std::string Clear = "\\0C";
  std::string ClearCursorLine = "\\18";
  std::string Blink = "\\1FE";
  std::string Initialize = "\\1B\\40";
  std::string SelectOverwriteMode = "\\1F\\01";
  std::string SelectHorizontalScrollMode = "\\1F\\03";
  std::string SelectVerticalScrollMode = "\\1F\\02";
  std::string SelfTest = "\\1F\\40";
  std::string DisplayTime = "\\1FT";
  std::string DisplayTimeContinuously = "\\1FU";

  void SetIniFile(std::unique_ptr<rtl::IniFile> iniFile) { iniFile_ = std::move(iniFile); }
  const rtl::IniFile* IniFile() const { return iniFile_.get(); }

  // Each command takes the value of its key, keeping its current text when the key (or the
  // file) is missing. Nothing happens without an ini-file object. Read errors raise
  // rtl::FileError.
  void ReadIniFile();
  // Writes every command under its key.
  void WriteIniFile();

 private:
  std::unique_ptr<rtl::IniFile> iniFile_;
};

}  // namespace ovisto::components
