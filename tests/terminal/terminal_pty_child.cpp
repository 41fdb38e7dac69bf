// A small program on the terminal layer for terminal_pty_test, run in a
// pseudo-terminal: presents one screen, reports each key it reads on the file
// descriptor named by its first argument, and ends at "q" or when input ends.
// With "inline" as its second argument it writes one line into the normal
// screen instead of a full-screen menu; with "job" it runs as a job of its
// own process group under a minimal job-control shell, so that SIGTSTP stops
// it as it would under a real shell.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/terminal/terminal.h"
#include "setup/setup_platform.h"
#include "tests/terminal/screen_samples.h"

namespace {

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

int RunProgram(int report, bool inlineOnly) {
  termios before = {};
  tcgetattr(STDIN_FILENO, &before);

  PlatformBreakCheckingOff();
  Screen screen;
  PlatformInitialScreen(&screen);
  if (inlineOnly) {
    PutText(&screen, 0, 0, "inline line", 0x07);
    screen.cursorRow = 1;
  } else {
    screen = MenuLikeScreen();
  }
  PlatformPresent(screen);
  dprintf(report, "presented\n");

  Keystroke key;
  while (PlatformReadKeystroke(&key)) {
    dprintf(report, "key %04x\n", static_cast<unsigned>(key));
    if (KeystrokeCharacter(key) == 'q') break;
  }
  PlatformEnd();

  termios after = {};
  tcgetattr(STDIN_FILENO, &after);
  dprintf(report, "modes %s\n", SameModes(before, after) ? "restored" : "changed");
  return 0;
}

// Runs the program in a process group of its own in the foreground of the
// terminal, and reports its pid and each time it stops.
int RunAsJob(int report) {
  int go[2];
  if (pipe(go) != 0) return 2;
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1) _exit(2);  // until it owns the terminal
    _exit(RunProgram(report, false));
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
  const int report = atoi(argv[1]);
  if (strcmp(argv[2], "job") == 0) return RunAsJob(report);
  return RunProgram(report, strcmp(argv[2], "inline") == 0);
}
