#include "setup/command_loop.h"

#include "setup/config_file.h"
#include "setup/menu.h"
#include "setup/menu_commands.h"
#include "setup/text.h"

namespace {

// clang-format off
constexpr uint8_t kEscape     = 27;
constexpr uint8_t kLightGrey  = 7;
constexpr uint8_t kLightGreen = 10;   // prompts, typed input, the save question
constexpr uint8_t kBlack      = 0;
// clang-format on

enum class SaveAnswer : uint8_t { kSave, kDontSave, kBack, kInputClosed };

// The byte at offset steps 0, 1, ... last, 0 again; a value above last (from
// a hand-made file) keeps counting up and wraps through 255 to 0.
void CycleByte(ConfigRecord* record, size_t offset, uint8_t last) {
  const uint8_t value = ReadByteField(*record, offset);
  WriteByteField(record, offset, value == last ? 0 : static_cast<uint8_t>(value + 1));
}

void ToggleByte(ConfigRecord* record, size_t offset) {
  WriteByteField(record, offset, ReadByteField(*record, offset) != 0 ? 0 : 1);
}

bool EnterDirectory(TextConsole* console, ConfigRecord* record, size_t offset, const char* prompt) {
  WriteText(console, prompt);
  Text typed;
  if (!ReadLineText(console, &typed, kDirectoryCapacity)) return false;
  DiscardRestOfLine(console);
  const Text directory = NormalisedDirectory(typed);
  WriteCountedString(record, offset, directory.chars, directory.length);
  return true;
}

// Reads a signed 32-bit number and stores its low 16 or 8 bits, with no range
// check: -1 stores 65535 in a word, 300 stores 44 in a byte.
bool EnterNumber(TextConsole* console, ConfigRecord* record, size_t offset, bool word, const char* prompt) {
  WriteText(console, prompt);
  int32_t value = 0;
  if (!ReadNumber(console, &value)) return false;
  const uint32_t bits = static_cast<uint32_t>(value);
  if (word)
    WriteWordField(record, offset, static_cast<uint16_t>(bits & 0xFFFF));
  else
    WriteByteField(record, offset, static_cast<uint8_t>(bits & 0xFF));
  DiscardRestOfLine(console);
  return true;
}

SaveAnswer AskToSave(TextConsole* console) {
  WriteText(console, "Do you want to save changes (Y/N/Esc)? ");
  for (;;) {
    uint8_t key = 0;
    if (!ReadKey(console, &key)) return SaveAnswer::kInputClosed;
    switch (UpperCaseChar(key)) {
      case 'Y':
        return SaveAnswer::kSave;
      case 'N':
        return SaveAnswer::kDontSave;
      case kEscape:
        return SaveAnswer::kBack;
      default:
        break;  // ignored without a sound or a mark
    }
  }
}

void EchoKey(TextConsole* console, uint8_t key) {
  if (key != kEscape) WriteChar(console, key);
  EndLine(console);
  EndLine(console);
}

// One line below the save question, in its colour: the save failed, and
// why. The menu comes back after any key, taken whole so that a key without
// a character leaves no scan code behind to be read as a command; the edits
// stay in memory. False when the keyboard went away instead.
bool TellSaveFailed(TextConsole* console, const char* reason) {
  EndLine(console);
  WriteText(console, "TUNEYARD.CFG could not be saved: ");
  WriteText(console, reason);
  WriteText(console, ". Press a key.");
  Keystroke key = 0;
  return ReadKeystroke(console, &key);
}

void LeaveScreen(TextConsole* console) {
  SetForeground(console, kLightGrey);
  SetBackground(console, kBlack);
  ClearScreen(console);
  PresentConsole(console);
}

// What a command did: its value changed or kept, or a failed save told
// (kDone), not a command key, the user leaving, or the keyboard gone
// mid-prompt.
enum class CommandResult : uint8_t { kDone, kNotACommand, kLeave, kInputClosed };

CommandResult Prompted(bool gotInput) { return gotInput ? CommandResult::kDone : CommandResult::kInputClosed; }

// Changes the command's field: cycled and toggled ones at once, typed ones
// through their prompt.
CommandResult ChangeField(TextConsole* console, ConfigRecord* record, const MenuCommand& command) {
  switch (command.kind) {
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
      CycleByte(record, command.offset, static_cast<uint8_t>(command.valueCount - 1));
      return CommandResult::kDone;
    case ValueKind::kSurround:
      ToggleByte(record, command.offset);
      return CommandResult::kDone;
    case ValueKind::kDirectory:
      return Prompted(EnterDirectory(console, record, command.offset, command.prompt));
    case ValueKind::kWord:
      return Prompted(EnterNumber(console, record, command.offset, true, command.prompt));
    case ValueKind::kByte:
      return Prompted(EnterNumber(console, record, command.offset, false, command.prompt));
  }
  return CommandResult::kNotACommand;
}

// Carries out the command of one upper-cased key; Escape asks to save.
CommandResult RunCommand(TextConsole* console, ConfigRecord* record, uint8_t key) {
  const MenuCommand* command = FindMenuCommand(key);
  if (command != nullptr) return ChangeField(console, record, *command);
  if (key != kEscape) return CommandResult::kNotACommand;
  switch (AskToSave(console)) {
    case SaveAnswer::kSave: {
      const char* reason = nullptr;
      if (SaveConfig(*record, &reason)) return CommandResult::kLeave;
      return Prompted(TellSaveFailed(console, reason));
    }
    case SaveAnswer::kDontSave:
      return CommandResult::kLeave;
    case SaveAnswer::kBack:
      return CommandResult::kDone;
    case SaveAnswer::kInputClosed:
      break;
  }
  return CommandResult::kInputClosed;
}

}  // namespace

int RunCommandLoop(TextConsole* console, ConfigRecord* record) {
  for (;;) {
    DrawMenu(console, *record);
    uint8_t key = 0;
    if (!ReadKey(console, &key)) break;
    key = UpperCaseChar(key);
    EchoKey(console, key);
    SetForeground(console, kLightGreen);
    const CommandResult result = RunCommand(console, record, key);
    if (result == CommandResult::kLeave) {
      LeaveScreen(console);
      return kExitDone;
    }
    if (result == CommandResult::kInputClosed) break;
  }
  PresentConsole(console);
  return kExitInputClosed;
}
