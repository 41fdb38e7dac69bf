// Fuzzes the screen writer in a real terminal emulator (libvterm).
//
// The input makes two screens (any character bytes, any attributes, any
// cursors, inline or full screen). The old one is painted into the emulator
// by plain absolute writes of this file's own; then the writer's update from
// old to new (or its repaint of the new one over whatever stands there) is
// fed in, and the emulator must show exactly the new screen: every cell the
// code page 437 glyph of its byte in its colours and blink, the cursor in its
// place, rows an inline screen does not own untouched, the pen back at the
// default. The writer's bytes may hold nothing but its own CSI sequences, CR,
// LF, BS and the UTF-8 of code page 437 glyphs, so no cell byte reaches the
// terminal raw.
#include <stdint.h>

#include <string>

#include "platform/posix/terminal/screen_writer.h"
#include "tests/fuzz/cp437_glyphs.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/terminal/virtual_terminal.h"

namespace {

int AnsiIndex(int cgaColour) { return (cgaColour & 0x0A) | ((cgaColour & 1) << 2) | ((cgaColour & 4) >> 2); }

// An inline screen shows foreground 7 and background 0 in the terminal's
// own default colours.
bool ColourMatches(const VTermColor& colour, int cgaColour, bool isForeground, bool fullScreen) {
  if (!fullScreen && cgaColour == (isForeground ? 7 : 0)) {
    return isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  }
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == AnsiIndex(cgaColour);
}

bool ShowsCell(const VirtualTerminal& emulator, int row, int column, const Cell& cell, bool fullScreen) {
  const VTermScreenCell shown = emulator.CellAt(row, column);
  const uint32_t glyph = kCp437Glyphs[cell.character];
  const uint32_t shownGlyph = shown.chars[0] == 0 ? ' ' : shown.chars[0];
  if (shownGlyph != glyph || (shown.chars[0] != 0 && shown.chars[1] != 0)) return false;
  if (!ColourMatches(shown.bg, (cell.attribute >> 4) & 7, false, fullScreen)) return false;
  if (glyph == ' ') return true;  // a blank shows only its background
  return ColourMatches(shown.fg, cell.attribute & 0x0F, true, fullScreen) &&
         shown.attrs.blink == ((cell.attribute & kAttributeBlink) != 0);
}

// Writes every cell at its absolute place with every attribute explicit.
std::string Paint(const Screen& screen) {
  std::string bytes;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.cells[row][column];
      const int foreground = cell.attribute & 0x0F;
      const int background = (cell.attribute >> 4) & 7;
      bytes += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H\x1b[0";
      if (screen.fullScreen || foreground != 7) {
        const int ansi = AnsiIndex(foreground);
        bytes += ";" + std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
      }
      if (screen.fullScreen || background != 0) bytes += ";" + std::to_string(40 + AnsiIndex(background));
      if (cell.attribute & kAttributeBlink) bytes += ";5";
      bytes += "m" + Utf8(kCp437Glyphs[cell.character]);
    }
  }
  return bytes + "\x1b[0m\x1b[" + std::to_string(screen.cursorRow + 1) + ";" +
         std::to_string(screen.cursorColumn + 1) + "H";
}

bool IsGlyph(uint32_t codePoint) {
  for (const uint16_t glyph : kCp437Glyphs) {
    if (glyph == codePoint) return true;
  }
  return false;
}

// The writer's bytes hold only CSI sequences of the kinds it uses (cursor
// moves, SGR, ECH, ED, EL), CR, LF, BS and UTF-8 glyphs of code page 437.
void CheckBytes(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    if (byte == 0x1B) {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') FuzzFailure("an ESC that begins no CSI sequence");
      at += 2;
      while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) ++at;
      if (at >= bytes.size() || std::string("ABCDGHJKXm").find(bytes[at]) == std::string::npos) {
        FuzzFailure("a CSI sequence the writer has no use for");
      }
      ++at;
    } else if (byte == '\r' || byte == '\n' || byte == '\b') {
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      FuzzFailure("a control byte reaches the terminal raw");
    } else {
      const int length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3 : 0;
      if (length == 0 || at + length > bytes.size()) FuzzFailure("a byte that is no UTF-8 glyph");
      uint32_t codePoint = length == 1 ? byte : byte & (0x7F >> length);
      for (int i = 1; i < length; ++i) {
        const uint8_t next = static_cast<uint8_t>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) FuzzFailure("a byte that is no UTF-8 glyph");
        codePoint = codePoint << 6 | (next & 0x3F);
      }
      if (!IsGlyph(codePoint)) FuzzFailure("a character that is no code page 437 glyph");
      at += static_cast<size_t>(length);
    }
  }
}

// Cells from a run: a start, a length in cells (row after row), a first
// character byte and attribute, and how much each goes up from one cell to
// the next.
void ApplyRun(FuzzInput* input, Screen* screen) {
  int cell = input->Below(kScreenRows) * kScreenColumns + input->Below(kScreenColumns);
  const int length = 1 + input->Byte() * (1 + input->Below(8));
  uint8_t character = input->Byte();
  TextAttribute attribute = input->Byte();
  const uint8_t steps = input->Byte();
  for (int i = 0; i < length && cell < kScreenRows * kScreenColumns; ++i, ++cell) {
    screen->cells[cell / kScreenColumns][cell % kScreenColumns] = {character, attribute};
    character = static_cast<uint8_t>(character + (steps & 0x0F));
    attribute = static_cast<TextAttribute>(attribute + (steps >> 4));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const bool repaint = flags & 4;
  const bool wideTerminal = flags & 8;
  Screen shown{};
  shown.fullScreen = flags & 1;
  shown.cursorRow = static_cast<uint8_t>(input.Below(kScreenRows));
  shown.cursorColumn = static_cast<uint8_t>(input.Below(kScreenColumns));
  const Cell fill = {input.Byte(), input.Byte()};
  for (auto& row : shown.cells) {
    for (Cell& cell : row) cell = fill;
  }
  Screen wanted{};
  bool copied = false;
  while (!input.empty()) {
    const uint8_t operation = input.Byte();
    if (!copied && (operation & 1)) {
      wanted = shown;
      copied = true;
    }
    ApplyRun(&input, copied ? &wanted : &shown);
  }
  if (!copied) wanted = shown;
  wanted.fullScreen = flags & 2;
  wanted.cursorRow = static_cast<uint8_t>((flags >> 4) * 3 % kScreenRows);
  wanted.cursorColumn = static_cast<uint8_t>((fill.character ^ fill.attribute) % kScreenColumns);

  const int rows = wideTerminal ? 30 : kScreenRows;
  const int columns = wideTerminal ? 100 : kScreenColumns;
  VirtualTerminal emulator(rows, columns);
  if (shown.fullScreen) emulator.Feed("\x1b[?1049h");
  if (repaint) {  // something else on every cell, outside the model's too
    emulator.Feed("\x1b[45;93;5m");
    for (int row = 0; row < rows; ++row) emulator.Feed("\x1b[" + std::to_string(row + 1) + "H" + std::string(columns, 'g'));
    emulator.Feed("\x1b[m");
  }
  emulator.Feed(Paint(shown));

  std::string bytes;
  if (repaint) {
    WriteScreenRepaint(shown.cursorRow, wanted, &bytes);
  } else {
    WriteScreenUpdate(shown, wanted, &bytes);
  }
  CheckBytes(bytes);
  emulator.Feed(bytes);

  const int lastOwnedRow = wanted.fullScreen ? kScreenRows - 1 : wanted.cursorRow;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      if (row <= lastOwnedRow) {
        if (!ShowsCell(emulator, row, column, wanted.cells[row][column], wanted.fullScreen)) {
          FuzzFailure("the terminal does not show the wanted cell");
        }
      } else if (!repaint && shown.fullScreen == wanted.fullScreen &&
                 !ShowsCell(emulator, row, column, shown.cells[row][column], shown.fullScreen)) {
        FuzzFailure("an inline screen wrote a row below its cursor's");
      }
    }
  }
  const bool outsideCleared = !repaint || wanted.fullScreen;
  for (int row = 0; row < rows && outsideCleared; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (row < kScreenRows && column < kScreenColumns) continue;
      const uint32_t character = emulator.CellAt(row, column).chars[0];
      if (character != 0 && character != ' ') FuzzFailure("a cell outside the screen was written or left dirty");
    }
  }
  const VTermPos cursor = emulator.Cursor();
  if (cursor.row != wanted.cursorRow || cursor.col != wanted.cursorColumn) {
    FuzzFailure("the cursor is not where the wanted screen has it");
  }

  if (shown.fullScreen == wanted.fullScreen) {
    std::string again;
    WriteScreenUpdate(wanted, wanted, &again);
    if (!again.empty()) FuzzFailure("an update to the screen already shown writes bytes");
  }

  // The pen is the default again: a glyph written now has no colour or blink.
  emulator.Feed("\x1b[1;1HZ");
  const VTermScreenCell probe = emulator.CellAt(0, 0);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&probe.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&probe.bg) || probe.attrs.blink) {
    FuzzFailure("the writer leaves a graphic rendition other than the default");
  }
  return 0;
}
