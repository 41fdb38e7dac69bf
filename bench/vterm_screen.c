// Prints the screen libvterm shows after the bytes on standard input, so the
// bench can check its own screen model against it: 25 lines of 80 cells, each
// "code,foreground,background,blink" (hexadecimal code point, 0 for an empty
// cell; colour -1 for the terminal's default), then "row column" of the
// cursor. libvterm erases with the current background.
#include <stdio.h>
#include <vterm.h>

enum { kRows = 25, kColumns = 80 };

static int Colour(const VTermColor* colour, int isDefault) {
  if (isDefault) return -1;
  return VTERM_COLOR_IS_INDEXED(colour) ? colour->indexed.idx : -2;
}

int main(void) {
  VTerm* vterm = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, stdin)) > 0) vterm_input_write(vterm, buffer, got);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, (VTermPos){row, column}, &cell);
      printf("%s%x,%d,%d,%d", column ? " " : "", cell.chars[0], Colour(&cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
             Colour(&cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)), cell.attrs.blink);
    }
    printf("\n");
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
  printf("%d %d\n", cursor.row, cursor.col);
  vterm_free(vterm);
  return 0;
}
