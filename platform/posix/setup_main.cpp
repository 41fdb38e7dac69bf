// setup on a POSIX terminal, and its settings for scripts. The editor takes
// no arguments but -C DIR; --print and --set work without a terminal;
// --help and --version answer without touching any file; anything else is
// refused before the configuration file is looked at.
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/settings.h"
#include "platform/posix/settings_command.h"
#include "platform/posix/terminal/terminal.h"
#include "platform/program_name.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

namespace {

constexpr int kExitUsage = 2;

constexpr char kUsage[] = "[-C DIR] [--print | --set NAME=VALUE...] | --help | --version";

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
    "  -C DIR            work on TUNEYARD.CFG in DIR instead\n"
    "  --print           write each setting as a NAME=VALUE line, in the\n"
    "                    menu's order, and leave (a missing file: the\n"
    "                    defaults, and nothing is created)\n"
    "  --set NAME=VALUE  change a setting; several may be given, and all are\n"
    "                    checked and saved at once, or none (a missing file\n"
    "                    is created from the defaults). A directory is\n"
    "                    stored as a typed one: in upper case, one trailing\n"
    "                    backslash dropped. Texts are UTF-8.\n"
    "\n"
    "Settings:\n";

constexpr char kHelpEnd[] =
    "\n"
    "Examples:\n"
    "  %s --print\n"
    "  %s -C ~/dos/tuneyard --set board='SoundBlaster 16' --set irq=7\n"
    "\n"
    "Exit codes: 0 done; 1 when TUNEYARD.CFG has a format this program does\n"
    "not know or cannot be written (the menu and --print; its two lines go to\n"
    "standard error); 2 for a wrong argument or setting (nothing saved), no\n"
    "usable terminal, or a terminal that went away or was left too small\n"
    "(nothing is saved then); 3 when --set could not save (the file stays as\n"
    "it was) or --print could not write its lines. Messages go to standard\n"
    "error, the settings of --print to standard output.\n";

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

// What the command line asks for.
struct Request {
  enum class Mode : uint8_t { kMenu, kPrint, kSet, kShowHelp, kShowVersion } mode = Mode::kMenu;
  std::vector<const char*> settings;  // NAME=VALUE, for kSet
};

bool Refuse(const char* program, const char* why, const char* argument) {
  fprintf(stderr, "%s: %s '%s'; usage: %s %s\n", program, why, ShownArgument(argument).c_str(), program, kUsage);
  return false;
}

// Reads the arguments, going into each -C directory as it comes. False,
// told on stderr, for a wrong one.
bool ReadArguments(const char* program, int argc, char** argv, Request* request) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    request->mode = Request::Mode::kShowHelp;
    return true;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    request->mode = Request::Mode::kShowVersion;
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (strcmp(argument, "-C") == 0) {
      if (i + 1 == argc) return Refuse(program, "a directory must follow", argument);
      const char* directory = argv[++i];
      if (chdir(directory) != 0) {
        fprintf(stderr, "%s: cannot work in '%s': %s\n", program, ShownArgument(directory).c_str(), strerror(errno));
        return false;
      }
      continue;
    }
    const bool print = strcmp(argument, "--print") == 0;
    const bool set = strcmp(argument, "--set") == 0 || strncmp(argument, "--set=", 6) == 0;
    if (!print && !set) return Refuse(program, "unknown argument", argument);
    const Request::Mode mode = print ? Request::Mode::kPrint : Request::Mode::kSet;
    if (request->mode != Request::Mode::kMenu && request->mode != mode) {
      return Refuse(program, "--print and --set cannot go together, at", argument);
    }
    request->mode = mode;
    if (set) {
      if (argument[5] == '\0' && i + 1 == argc) return Refuse(program, "NAME=VALUE must follow", argument);
      request->settings.push_back(argument[5] == '=' ? argument + 6 : argv[++i]);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = ProgramName(argv[0], "setup");
  Request request;
  if (!ReadArguments(program, argc, argv, &request)) return kExitUsage;
  // A write over the file size limit then fails with EFBIG instead of ending
  // the program: a save that cannot be written fails like any other.
  signal(SIGXFSZ, SIG_IGN);
  switch (request.mode) {
    case Request::Mode::kShowHelp:
      printf("Usage: %s %s\n\n%s", program, kUsage, kHelp);
      PrintSettingNames(stdout);
      printf(kHelpEnd, program, program);
      return 0;
    case Request::Mode::kShowVersion:
      printf("TuneYard setup %s (configuration format 2.1)\n", TUNEYARD_VERSION);
      return 0;
    case Request::Mode::kPrint:
      return PrintSettings(program, stdout, stderr);
    case Request::Mode::kSet:
      return SetSettings(program, request.settings.data(), static_cast<int>(request.settings.size()), stderr);
    case Request::Mode::kMenu:
      break;
  }
  if (!TerminalTypeIsUsable(program)) return kExitUsage;
  if (!TerminalIsAvailable()) {
    fprintf(stderr, "%s: needs a terminal on its standard input and output\n", program);
    return kExitUsage;
  }
  // The terminal shows and sends the locale's character set. Nothing else of
  // the locale applies: numbers, messages and the file stay as in C.
  setlocale(LC_CTYPE, "");
  const int exitCode = RunSetup();
  PlatformEnd();
  return exitCode;
}
