// Turns what setup wrote to its terminal into the snapshots HARNESS.COM makes
// in DOSBox. Standard input is a series of chunks, each a 4-byte length (low
// byte first) and that many bytes of terminal output; each chunk is fed into
// an 80x25 terminal emulator (libvterm, xterm-like, back-colour erase) after
// the ones before it, and then the emulator's screen goes to standard output
// as one 4002-byte snapshot: 80x25 pairs of a code page 437 byte and a CGA
// attribute, then the cursor row and column.
//
// Colours come back as the writer sends them: ANSI index i is the CGA colour
// with red and blue swapped, 8-15 bright; the terminal's default colours are
// light grey on black; SGR 5 is the blink bit. A glyph goes back to the byte
// that shows it; an empty cell is a space. A colour or glyph that no CGA cell
// could have written ends the program with code 1.
#include <stdint.h>
#include <stdio.h>
#include <vterm.h>

#include <string>

#include "platform/posix/terminal/cp437.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

int CgaColour(int ansiIndex) { return (ansiIndex & 0x0A) | ((ansiIndex & 1) << 2) | ((ansiIndex & 4) >> 2); }

bool ColourOf(const VTermColor& colour, bool isForeground, int* cga) {
  if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    *cga = isForeground ? 7 : 0;
    return true;
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > (isForeground ? 15 : 7)) return false;
  *cga = CgaColour(colour.indexed.idx);
  return true;
}

bool Snapshot(VTermScreen* screen, VTermState* state, std::string* out) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      uint8_t byte = ' ';
      if (cell.chars[0] != 0 && (cell.chars[1] != 0 || !UnicodeToCp437(cell.chars[0], &byte))) {
        fprintf(stderr, "row %d column %d: U+%04X is no code page 437 glyph\n", row, column,
                static_cast<unsigned>(cell.chars[0]));
        return false;
      }
      int foreground = 0, background = 0;
      if (!ColourOf(cell.fg, true, &foreground) || !ColourOf(cell.bg, false, &background)) {
        fprintf(stderr, "row %d column %d: a colour outside the CGA palette\n", row, column);
        return false;
      }
      out->push_back(static_cast<char>(byte));
      out->push_back(static_cast<char>(foreground | background << 4 | (cell.attrs.blink ? 0x80 : 0)));
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  out->push_back(static_cast<char>(cursor.row));
  out->push_back(static_cast<char>(cursor.col));
  return true;
}

}  // namespace

int main() {
  VTerm* vterm = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  VTermState* state = vterm_obtain_state(vterm);

  int code = 0;
  for (;;) {
    uint8_t header[4];
    if (fread(header, 1, 4, stdin) != 4) break;
    size_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | header[i];
    std::string chunk(length, '\0');
    if (length > 0 && fread(&chunk[0], 1, length, stdin) != length) {
      fprintf(stderr, "a chunk ends early\n");
      code = 1;
      break;
    }
    vterm_input_write(vterm, chunk.data(), chunk.size());
    std::string snapshot;
    if (!Snapshot(screen, state, &snapshot)) {
      code = 1;
      break;
    }
    fwrite(snapshot.data(), 1, snapshot.size(), stdout);
  }
  vterm_free(vterm);
  return fflush(stdout) == 0 ? code : 1;
}
