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

// A file that cannot be opened for writing may be a good one: the user is
// not told to recreate it.
constexpr StartRefusal kCannotBeWritten = {"TUNEYARD.CFG cannot be written.", "Make it writable and start setup again.",
                                           true};
constexpr StartRefusal kBadFormat = {"Invalid configuration file version.",
                                     "Run update or recreate configuration file!", false};

// Two lines below whatever the screen showed at start: the screen is not
// cleared.
int Refuse(TextConsole* console, const StartRefusal& refusal) {
  SetForeground(console, kLightGrey);
  SetBackground(console, kBlack);
  EndLine(console);
  WriteText(console, refusal.line1);
  EndLine(console);
  WriteText(console, refusal.line2);
  EndLine(console);
  PresentConsole(console);
  return kExitBadFormat;
}

}  // namespace

const StartRefusal* LoadWorkingRecord(ConfigRecord* record, bool createMissing) {
  if (ConfigFileExists(kConfigFileName)) {
    if (!LoadConfig(record)) return &kCannotBeWritten;
  } else {
    // Something the search does not list (a hidden file, a FIFO) may hold
    // the name: the defaults are then edited in memory, and only a save
    // writes there.
    DefaultConfig(record);
    if (createMissing) CreateConfig(*record);
  }
  return FormatIsCurrent(*record) ? nullptr : &kBadFormat;
}

int RunSetup() {
  PlatformBreakCheckingOff();
  StartConsole(&state.console);
  const StartRefusal* refusal = LoadWorkingRecord(&state.workingRecord, true);
  if (refusal != nullptr) return Refuse(&state.console, *refusal);
  return RunCommandLoop(&state.console, &state.workingRecord);
}
