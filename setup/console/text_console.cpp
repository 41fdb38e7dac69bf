#include "setup/console/text_console.h"

#include "setup/console/line_editor.h"
#include "setup/console/number_reader.h"
#include "setup/setup_platform.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBlank = ' ';

void BlankRow(TextConsole* console, int row) {
  for (int column = 0; column < kScreenColumns; ++column)
    console->screen.cells[row][column] = Cell{kBlank, console->attribute};
}

void ScrollUp(TextConsole* console) {
  for (int row = 1; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column)
      console->screen.cells[row - 1][column] = console->screen.cells[row][column];
  BlankRow(console, kScreenRows - 1);
}

void LineFeed(TextConsole* console) {
  if (console->screen.cursorRow + 1 < kScreenRows)
    ++console->screen.cursorRow;
  else
    ScrollUp(console);
}

bool HasUnreadInput(const TextConsole& console) { return console.readPosition < console.lineCount; }

bool IsNumberSeparator(uint8_t c) { return c == kBlank || c == '\t' || c == kCarriageReturn || c == kLineFeed; }

// Echoes one step of the line editor from the line's length before and
// after it: Backspace, blank, Backspace for each character erased, or the
// characters added.
void EchoEditStep(TextConsole* console, uint8_t before, uint8_t after) {
  for (uint8_t erased = before; erased > after; --erased) {
    WriteChar(console, kBackspace);
    WriteChar(console, kBlank);
    WriteChar(console, kBackspace);
  }
  if (after > before) WriteChars(console, console->line + before, static_cast<uint8_t>(after - before));
}

// Edits one new input line at the cursor, echoing it, until Enter makes it
// the unread input. False when the input closed before Enter.
bool EditLine(TextConsole* console) {
  console->lineCount = 0;
  console->readPosition = 0;
  uint8_t length = 0;
  Keystroke key = 0;
  while (ReadKeystroke(console, &key)) {
    const uint8_t before = length;
    const bool ended = ApplyEditKey(console->line, &length, KeystrokeCharacter(key));
    EchoEditStep(console, before, length);
    if (ended) {
      EndLine(console);
      console->lineCount = static_cast<uint8_t>(length + 2);
      return true;
    }
  }
  return false;
}

// The next unread byte, editing a new line first when none is left.
bool PeekInput(TextConsole* console, uint8_t* c) {
  if (!HasUnreadInput(*console) && !EditLine(console)) return false;
  *c = console->line[console->readPosition];
  return true;
}

}  // namespace

void StartConsole(TextConsole* console) {
  *console = TextConsole{};
  PlatformInitialScreen(&console->screen);
  const Screen& s = console->screen;
  console->attribute = static_cast<TextAttribute>(s.cells[s.cursorRow][s.cursorColumn].attribute & ~kAttributeBlink);
}

void SetForeground(TextConsole* console, uint8_t value) {
  const uint8_t foreground = value & kAttributeForegroundMask;
  const uint8_t blink = value >= 16 ? kAttributeBlink : 0;
  console->attribute = static_cast<TextAttribute>((console->attribute & kAttributeBackgroundMask) | foreground | blink);
}

void SetBackground(TextConsole* console, uint8_t value) {
  const uint8_t background = static_cast<uint8_t>((value % 8) << 4);
  console->attribute = static_cast<TextAttribute>((console->attribute & ~kAttributeBackgroundMask) | background);
}

void ClearScreen(TextConsole* console) {
  console->modelHandedOver = false;
  for (int row = 0; row < kScreenRows; ++row) BlankRow(console, row);
  console->screen.cursorRow = 0;
  console->screen.cursorColumn = 0;
  console->screen.fullScreen = true;
}

void WriteChar(TextConsole* console, uint8_t character) {
  Screen& screen = console->screen;
  if (character == kBell) {
    PresentConsole(console);
    PlatformBeep();
    return;
  }
  console->modelHandedOver = false;
  switch (character) {
    case kBackspace:
      if (screen.cursorColumn > 0) --screen.cursorColumn;
      return;
    case kCarriageReturn:
      screen.cursorColumn = 0;
      return;
    case kLineFeed:
      LineFeed(console);
      return;
    default:
      screen.cells[screen.cursorRow][screen.cursorColumn] = Cell{character, console->attribute};
      if (++screen.cursorColumn == kScreenColumns) {
        screen.cursorColumn = 0;
        LineFeed(console);
      }
  }
}

void WriteChars(TextConsole* console, const uint8_t* chars, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) WriteChar(console, chars[i]);
}

void WriteText(TextConsole* console, const char* zeroTerminated) {
  for (const char* c = zeroTerminated; *c != '\0'; ++c) WriteChar(console, static_cast<uint8_t>(*c));
}

void WriteBlanks(TextConsole* console, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) WriteChar(console, kBlank);
}

void WriteUnsigned(TextConsole* console, uint32_t value) {
  uint8_t digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) WriteChar(console, digits[--count]);
}

void EndLine(TextConsole* console) {
  WriteChar(console, kCarriageReturn);
  WriteChar(console, kLineFeed);
}

void PresentConsole(TextConsole* console) {
  PlatformPresent(console->screen);
  console->modelHandedOver = true;
}

bool ReadKeystroke(TextConsole* console, Keystroke* key) {
  if (console->inputClosed) return false;
  if (!console->modelHandedOver) PresentConsole(console);
  if (PlatformReadKeystroke(key)) return true;
  console->inputClosed = true;
  return false;
}

bool ReadKey(TextConsole* console, uint8_t* code) {
  if (console->scanCodePending) {
    console->scanCodePending = false;
    *code = console->pendingScanCode;
    return true;
  }
  Keystroke key = 0;
  if (!ReadKeystroke(console, &key)) return false;
  *code = KeystrokeCharacter(key);
  if (*code == 0) {
    console->pendingScanCode = KeystrokeScanCode(key);
    console->scanCodePending = true;
  }
  return true;
}

bool ReadLineText(TextConsole* console, Text* text, uint8_t capacity) {
  text->length = 0;
  if (!HasUnreadInput(*console) && !EditLine(console)) return false;
  while (text->length < capacity && HasUnreadInput(*console) &&
         console->line[console->readPosition] != kCarriageReturn) {
    text->chars[text->length++] = console->line[console->readPosition++];
  }
  return true;
}

bool ReadNumber(TextConsole* console, int32_t* value) {
  uint8_t c = 0;
  do {
    if (!PeekInput(console, &c)) return false;
    if (IsNumberSeparator(c)) ++console->readPosition;
  } while (IsNumberSeparator(c));

  uint8_t token[kNumberCharsCounted];
  uint8_t count = 0;
  while (HasUnreadInput(*console) && !IsNumberSeparator(c = console->line[console->readPosition])) {
    if (count < kNumberCharsCounted) token[count++] = c;
    ++console->readPosition;
  }
  *value = ParseNumber(token, count);
  return true;
}

void DiscardRestOfLine(TextConsole* console) {
  while (HasUnreadInput(*console)) {
    if (console->line[console->readPosition++] == kLineFeed) return;
  }
}
