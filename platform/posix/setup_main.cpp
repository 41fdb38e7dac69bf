// setup on a POSIX terminal. The editor itself takes no arguments; --help and
// --version answer without touching any file, and anything else is refused
// before the configuration file is looked at.
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/terminal/terminal.h"
#include "platform/program_name.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

namespace {

constexpr int kExitUsage = 2;

constexpr char kHelp[] =
    "Edits TUNEYARD.CFG in the current directory, the configuration of the\n"
    "TuneYard shell: the external player, the directories of the players and\n"
    "the module files, the sampling rates and the sound hardware. A missing\n"
    "file is created with the defaults.\n"
    "\n"
    "Keys: 1 player, 2-5 directories, 6-8 and A, B numbers, 9 sound board,\n"
    "C surround, Escape leaves and asks whether to save (Y, N, or Escape to\n"
    "go back). A save that fails says why, and the menu comes back with the\n"
    "edits kept.\n"
    "\n"
    "Exit codes: 0 after leaving, 1 when TUNEYARD.CFG has a format this\n"
    "program does not know or cannot be written, 2 for a wrong argument, no\n"
    "usable terminal, or a terminal that went away or was left too small\n"
    "(nothing is saved then).\n";

// A terminal that can only print lines cannot show the menu.
bool TerminalTypeIsUsable(const char* program) {
  const char* type = getenv("TERM");
  if (type == nullptr || type[0] == '\0') {
    fprintf(stderr, "%s: needs a terminal that shows a full screen, and TERM is not set\n", program);
    return false;
  }
  if (strcmp(type, "dumb") == 0) {
    fprintf(stderr, "%s: needs a terminal that shows a full screen, and TERM is dumb\n", program);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = ProgramName(argv[0], "setup");
  if (argc > 1) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
      printf("Usage: %s [--help | --version]\n\n%s", program, kHelp);
      return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
      printf("TuneYard setup %s (configuration format 2.1)\n", TUNEYARD_VERSION);
      return 0;
    }
    fprintf(stderr, "%s: unknown argument '%s'; usage: %s [--help | --version]\n", program, argv[1], program);
    return kExitUsage;
  }
  if (!TerminalTypeIsUsable(program)) return kExitUsage;
  if (!TerminalIsAvailable()) {
    fprintf(stderr, "%s: needs a terminal on its standard input and output\n", program);
    return kExitUsage;
  }
  // A write over the file size limit then fails with EFBIG instead of ending
  // the program: a save that cannot be written fails like any other.
  signal(SIGXFSZ, SIG_IGN);
  // The terminal shows and sends the locale's character set. Nothing else of
  // the locale applies: numbers, messages and the file stay as in C.
  setlocale(LC_CTYPE, "");
  const int exitCode = RunSetup();
  PlatformEnd();
  return exitCode;
}
