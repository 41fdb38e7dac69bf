// A small program on the terminal layer for terminal_pty_test, run in a
// pseudo-terminal: presents a screen, reports each key it reads on the file
// descriptor named by its first argument, and ends at "q" or when input ends.
// Its second argument says what it presents: "full" a menu, "inline" one line
// in the normal screen instead, "flood" large full screens one after another,
// each changing every cell and drawn at once by a beep, until a key is typed
// (then it reads keys as "full" does). After each key it presents its screen
// again, as setup does, changed by the key: "p" a prompt on the last row with
// the cursor behind it, "m" the menu again, "c" one more on a counter in the
// first row, "r" a random change (screen_samples.h's from seed 1, the cursor
// then moved to the last row half of the time), "b" no change but a beep; any other key no change. With "job" as its
// third argument it runs as a job of its own process group under a minimal
// job-control shell, so that SIGTSTP stops it as it would under a real shell.
// Like setup, it takes the terminal's character set from the locale.
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal/terminal.h"
#include "setup/setup_platform.h"
#include "tests/platform/posix/terminal/screen_samples.h"

namespace {

constexpr char kLastRowPrompt[] = "Enter your DMP directory: ";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool KeyTyped() {
  pollfd wait = {STDIN_FILENO, POLLIN, 0};
  return poll(&wait, 1, 0) > 0;
}

// Every cell in a colour of its own, shifted by one cell from frame to frame.
Screen FloodScreen(int frame) {
  Screen screen = EveryByteScreen(true);
  for (auto& row : screen.cells) {
    for (Cell& cell : row) {
      cell.character = static_cast<uint8_t>(cell.character + frame);
      cell.attribute = static_cast<TextAttribute>(cell.attribute + frame);
    }
  }
  return screen;
}

// What the key makes of the screen; false when it only beeps.
bool Apply(Keystroke key, Screen* screen, int* count, Random* random) {
  switch (KeystrokeCharacter(key)) {
    case 'p':
      *screen = MenuLikeScreen();
      PutText(screen, 24, 0, kLastRowPrompt, 0x0A);
      screen->cursorRow = 24;
      screen->cursorColumn = static_cast<uint8_t>(strlen(kLastRowPrompt));
      return true;
    case 'm':
      *screen = MenuLikeScreen();
      return true;
    case 'c':
      PutText(screen, 0, 0, "count " + std::to_string(++*count), 0x0E);
      return true;
    case 'r':  // the cursor on the last row half of the time
      ChangeAtRandom(random, screen);
      if (random->Below(2) == 0) screen->cursorRow = 24;
      return true;
    case 'b':
      return false;
    default:
      return true;
  }
}

int RunProgram(int report, const char* kind) {
  termios before = {};
  tcgetattr(STDIN_FILENO, &before);

  PlatformBreakCheckingOff();
  Screen screen;
  PlatformInitialScreen(&screen);
  const bool flood = strcmp(kind, "flood") == 0;
  if (strcmp(kind, "inline") == 0) {
    PutText(&screen, 0, 0, "inline line", 0x07);
    screen.cursorRow = 1;
  } else if (flood) {
    screen = FloodScreen(0);
  } else {
    screen = MenuLikeScreen();
  }
  PlatformPresent(screen);
  dprintf(report, "presented\n");
  for (int frame = 1; flood && !KeyTyped(); ++frame) {
    PlatformPresent(FloodScreen(frame));
    PlatformBeep();
  }

  Keystroke key;
  int count = 0;
  Random random = {1};
  while (PlatformReadKeystroke(&key)) {
    dprintf(report, "key %04x\n", static_cast<unsigned>(key));
    if (KeystrokeCharacter(key) == 'q') break;
    if (Apply(key, &screen, &count, &random)) {
      PlatformPresent(screen);
    } else {
      PlatformBeep();
    }
  }
  PlatformEnd();

  termios after = {};
  tcgetattr(STDIN_FILENO, &after);
  dprintf(report, "modes %s\n", SameModes(before, after) ? "restored" : "changed");
  return 0;
}

// Runs the program in a process group of its own in the foreground of the
// terminal, and reports its pid and each time it stops.
int RunAsJob(int report, const char* kind) {
  int go[2];
  if (pipe(go) != 0) return 2;
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1) _exit(2);  // until it owns the terminal
    _exit(RunProgram(report, kind));
  }
  signal(SIGTTOU, SIG_IGN);
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  dprintf(report, "job %d\n", static_cast<int>(job));
  if (write(go[1], "g", 1) != 1) return 2;
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFSTOPPED(status)) {
      dprintf(report, "stopped\n");
    } else {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !TerminalIsAvailable()) return 2;
  setlocale(LC_CTYPE, "");
  char* end = nullptr;
  const long report = strtol(argv[1], &end, 10);  // the descriptor the test reads reports from
  if (*end != '\0' || report < 0) return 2;
  if (argc > 3 && strcmp(argv[3], "job") == 0) return RunAsJob(static_cast<int>(report), argv[2]);
  return RunProgram(static_cast<int>(report), argv[2]);
}
