/*
 * Reads and writes the pole-display commands through one table that pairs each key with a pointer
 * to the TESCCommands member holding its text. Both loops therefore go over the same keys in the
 * same order. A new command needs both a member and an entry here to be read and saved.
 */
#include "components/EscCommands.h"

namespace ovisto::components {

namespace {

constexpr const char* kSection = "Commands";

// The key and the member that stores its escape text.
struct CommandKey {
  const char* key;
  std::string TESCCommands::*text;
};

// In the order the keys are read and written.
constexpr CommandKey kCommandKeys[] = {
    {"CursorRight", &TESCCommands::CursorRight},
    {"CursorLeft", &TESCCommands::CursorLeft},
    {"CursorUp", &TESCCommands::CursorUp},
    {"CursorDown", &TESCCommands::CursorDown},
    {"CursorMostRight", &TESCCommands::CursorMostRight},
    {"CursorMostLeft", &TESCCommands::CursorMostLeft},
    {"CursorHome", &TESCCommands::CursorHome},
    {"CursorBottom", &TESCCommands::CursorBottom},
    {"CursorPosition", &TESCCommands::CursorPosition},
    {"Clear", &TESCCommands::Clear},
    {"ClearCursorLine", &TESCCommands::ClearCursorLine},
    {"Blink", &TESCCommands::Blink},
    {"Initialize", &TESCCommands::Initialize},
    {"SelectOverwriteMode", &TESCCommands::SelectOverwriteMode},
    {"SelectHorizontalScrollMode", &TESCCommands::SelectHorizontalScrollMode},
    {"SelectVerticalScrollMode", &TESCCommands::SelectVerticalScrollMode},
    {"SelfTest", &TESCCommands::SelfTest},
    {"DisplayTime", &TESCCommands::DisplayTime},
    {"DisplayTimeContinuously", &TESCCommands::DisplayTimeContinuously},
};

}  // namespace

void TESCCommands::ReadIniFile() {
  // Without an ini-file object the commands keep their defaults or earlier values.
  if (!iniFile_) return;
  for (const CommandKey& command : kCommandKeys) {
    // The current text is passed as the default, so a missing key or file leaves that command
    // unchanged.
    this->*command.text = iniFile_->ReadString(kSection, command.key, this->*command.text);
  }
}

void TESCCommands::WriteIniFile() {
  // With no ini-file object nothing is written.
  if (!iniFile_) return;
  for (const CommandKey& command : kCommandKeys) {
    iniFile_->WriteString(kSection, command.key, this->*command.text);
  }
}

}  // namespace ovisto::components
