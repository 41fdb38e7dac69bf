// Draws the screens the bench gives it with curses, one screen per key, as
// a typical curses program would: every cell put with its colour pair and
// blink, then refresh, which sends what changed. A screen marked as a prompt
// echoes the keys typed into it, up to the 126 characters of setup's line,
// and Enter goes on to the next screen. After the last screen a key ends it.
//
// Usage: ncurses_peer SCREENS_FILE. The file (little-endian): a uint32 count
// of screens, then per screen a prompt flag, the cursor row and column, the
// foreground, background and blink of what is echoed at a prompt (one byte
// each) and 25x80 cells of a uint32 code point and one byte each for
// the foreground, the background (255: the terminal's default) and blink.
// It is read whole, in one read, before curses starts.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <fcntl.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wchar.h>

enum { kRows = 25, kColumns = 80, kHeaderBytes = 6, kCellBytes = 7, kLineCapacity = 126, kDefault = 255 };
enum { kScreenBytes = kHeaderBytes + kRows * kColumns * kCellBytes };

static unsigned char* screens;
static uint32_t screen_count;
static short pairs[257][257];  // by foreground and background, each +1 (0: default)
static short next_pair = 1;

static uint32_t Le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void ReadScreens(const char* path) {
  int fd = open(path, O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    perror(path);
    exit(2);
  }
  screens = malloc((size_t)status.st_size);
  if (screens == NULL || read(fd, screens, (size_t)status.st_size) != status.st_size) {
    perror(path);
    exit(2);
  }
  close(fd);
  screen_count = Le32(screens);
}

static short PairOf(int foreground, int background) {
  int f = foreground == kDefault ? -1 : foreground;
  int b = background == kDefault ? -1 : background;
  short* pair = &pairs[f + 1][b + 1];
  if (*pair == 0) {
    init_pair(next_pair, (short)f, (short)b);
    *pair = next_pair++;
  }
  return *pair;
}

static const unsigned char* Screen(uint32_t index) { return screens + 4 + (size_t)index * kScreenBytes; }

static void Draw(uint32_t index) {
  const unsigned char* screen = Screen(index);
  const unsigned char* cell = screen + kHeaderBytes;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column, cell += kCellBytes) {
      wchar_t text[2] = {(wchar_t)Le32(cell), 0};
      int foreground = cell[4] == kDefault ? 7 : cell[4];
      cchar_t character;
      setcchar(&character, text, cell[6] ? A_BLINK : A_NORMAL, PairOf(foreground, cell[5]), NULL);
      mvadd_wch(row, column, &character);
    }
  }
  move(screen[1], screen[2]);
  refresh();
}

// What is typed at a prompt shows in the prompt's own colours.
static void Echo(const unsigned char* screen, int key) {
  int foreground = screen[3] == kDefault ? 7 : screen[3];
  addch((chtype)key | (screen[5] ? A_BLINK : A_NORMAL) | COLOR_PAIR(PairOf(foreground, screen[4])));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCREENS_FILE\n", argv[0]);
    return 2;
  }
  ReadScreens(argv[1]);
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  use_default_colors();
  uint32_t shown = 0;
  int typed = 0;
  Draw(shown);
  for (;;) {
    int key = getch();
    if (key == ERR) break;
    if (Screen(shown)[0] && key != '\r') {
      if (key >= ' ' && key < 256 && typed < kLineCapacity) {
        Echo(Screen(shown), key);
        ++typed;
      }
      continue;
    }
    typed = 0;
    if (++shown == screen_count) break;
    Draw(shown);
  }
  endwin();
  return 0;
}
