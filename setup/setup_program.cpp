#include "setup/setup_program.h"

#include "setup/command_loop.h"
#include "setup/config_file.h"
#include "setup/config_record.h"
#include "setup/console/text_console.h"
#include "setup/setup_platform.h"

namespace {

constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlack = 0;

// The program's state for the whole run, in static storage: neither program
// allocates at run time, and a DOS stack is small.
struct SetupState {
  TextConsole console;
  ConfigRecord workingRecord;
};
SetupState state;

// Two lines below whatever the screen showed at start: the screen is not
// cleared.
int Refuse(TextConsole* console, const char* line1, const char* line2) {
  SetForeground(console, kLightGrey);
  SetBackground(console, kBlack);
  EndLine(console);
  WriteText(console, line1);
  EndLine(console);
  WriteText(console, line2);
  EndLine(console);
  PresentConsole(console);
  return kExitBadFormat;
}

}  // namespace

int RunSetup() {
  PlatformBreakCheckingOff();
  StartConsole(&state.console);
  if (ConfigFileExists(kConfigFileName)) {
    // A file that cannot be opened for writing may be a good one: the user
    // is not told to recreate it.
    if (!LoadConfig(&state.workingRecord))
      return Refuse(&state.console, "TUNEYARD.CFG cannot be written.", "Make it writable and start setup again.");
  } else {
    // Something the search does not list (a hidden file, a FIFO) may hold
    // the name: the defaults are then edited in memory, and only the user's
    // save writes there.
    DefaultConfig(&state.workingRecord);
    CreateConfig(state.workingRecord);
  }
  if (!FormatIsCurrent(state.workingRecord))
    return Refuse(&state.console, "Invalid configuration file version.", "Run update or recreate configuration file!");
  return RunCommandLoop(&state.console, &state.workingRecord);
}
