/*
 * Draws the menu from top to bottom in one pass and never positions the cursor: each helper starts
 * where the one before stopped, so the count of line ends decides the rows. The items come from
 * kMenuCommands, and their values are read from the record by each row's kind and offset. The
 * colour is shared state in the console and holds until the next SetForeground.
 */
#include "setup/menu.h"

#include "setup/menu_commands.h"
#include "setup/text.h"

namespace {

// clang-format off
constexpr uint8_t kYellow       = 14;   // title, labels
constexpr uint8_t kLightRed     = 12;   // first notice line
constexpr uint8_t kRed          = 4;    // second notice line
constexpr uint8_t kWhite        = 15;   // the rule
// Above 15, so SetForeground takes 131 mod 16 = 3 as the colour and turns blink on; the next value
// below 16 turns it off again.
constexpr uint8_t kBlinkingCyan = 131;  // key characters and "Escape"
constexpr uint8_t kMagenta      = 5;    // values and the blanks after them
constexpr uint8_t kLightBlue    = 9;    // "Your selection: "
constexpr uint8_t kBlack        = 0;
constexpr uint8_t kDoubleHorizontalLine = 205;  // code page 437
// clang-format on

constexpr const char* kNoticeLine1 = "Players, directories and sound hardware of the shell";
constexpr const char* kNoticeLine2 = "Press a key to change its setting";

void WriteValue(TextConsole* console, const ConfigRecord& record, const MenuCommand& item) {
  switch (item.kind) {
    case ValueKind::kPlayer:
    case ValueKind::kSoundBoard:
    case ValueKind::kSurround: {
      const ValueName* name = ValueNameOf(item, ReadByteField(record, item.offset));
      if (name != nullptr) WriteText(console, name->shown);  // any other value shows as nothing
      return;
    }
    case ValueKind::kDirectory: {
      const CountedString directory = ReadCountedString(record, item.offset);
      // The stored length bounds the write, so no closing zero is needed; length 0 writes nothing.
      WriteChars(console, directory.chars, directory.length);
      return;
    }
    case ValueKind::kWord:
      WriteUnsigned(console, ReadWordField(record, item.offset));
      return;
    case ValueKind::kByte:
      WriteUnsigned(console, ReadByteField(record, item.offset));
      return;
  }
}

// The title takes the yellow that DrawMenu set before the clear. Four line ends lead from row 1 to
// row 5 and leave row 4 empty.
void DrawTitleBlock(TextConsole* console) {
  WriteBlanks(console, 28);
  WriteText(console, "TuneYard Config v");
  WriteText(console, "2.1");
  EndLine(console);
  SetForeground(console, kLightRed);
  // 23 blanks and 52 characters make 75 columns. A text that reached 80 would wrap and push all
  // later rows down.
  WriteBlanks(console, 23);
  WriteText(console, kNoticeLine1);
  EndLine(console);
  SetForeground(console, kRed);
  WriteBlanks(console, 29);
  WriteText(console, kNoticeLine2);
  EndLine(console);
  EndLine(console);
}

// 80 characters fill row 5; the console's wrap puts the cursor on row 6.
void DrawRule(TextConsole* console) {
  SetForeground(console, kWhite);
  const Text rule = RepeatChar(81, kDoubleHorizontalLine);
  WriteChars(console, rule.chars, rule.length);
  EndLine(console);
  EndLine(console);
}

// A value without a name writes nothing, but the blanks and the line end still follow, so the item
// keeps its row and those below stay in place.
void DrawItem(TextConsole* console, const ConfigRecord& record, const MenuCommand& item) {
  SetForeground(console, kBlinkingCyan);
  WriteChar(console, static_cast<uint8_t>(item.key));
  SetForeground(console, kYellow);
  WriteText(console, item.label);
  SetForeground(console, kMagenta);
  WriteValue(console, record, item);
  WriteBlanks(console, item.blanksAfter);
  EndLine(console);
}

}  // namespace

void DrawMenu(TextConsole* console, const ConfigRecord& record) {
  // Both colours come before the clear, because the blank cells take the current attribute. The
  // background is set just this once; later calls change the foreground alone.
  SetForeground(console, kYellow);
  SetBackground(console, kBlack);
  ClearScreen(console);
  DrawTitleBlock(console);
  DrawRule(console);
  for (const MenuCommand& item : kMenuCommands) DrawItem(console, record, item);
  SetForeground(console, kBlinkingCyan);
  // Escape has no row in kMenuCommands, so its line is written here by hand.
  WriteText(console, "Escape");
  SetForeground(console, kYellow);
  WriteText(console, ") Exit Setup");
  EndLine(console);
  EndLine(console);
  SetForeground(console, kLightBlue);
  WriteText(console, "Your selection: ");
}
