/*
 * Each command loads the whole record and goes through the text conversions of settings.h.
 * Printing walks the menu's command table once. Setting changes only the record in memory until
 * every argument has passed, then makes a single save, so a refusal part way leaves the file
 * alone.
 */
#include "platform/posix/settings_command.h"

#include <errno.h>
#include <string.h>

#include <string>

#include "platform/posix/settings.h"
#include "setup/command_loop.h"
#include "setup/config_file.h"
#include "setup/menu_commands.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

namespace {

void TellRefusal(const StartRefusal& refusal, FILE* errors) {
  fprintf(errors, "%s\n%s\n", refusal.line1, refusal.line2);
}

int TellSaveFailed(const char* program, const char* reason, FILE* errors) {
  fprintf(errors, "%s: TUNEYARD.CFG could not be saved: %s\n", program, reason);
  return kExitNotWritten;
}

}  // namespace

int PrintSettings(const char* program, FILE* out, FILE* errors) {
  ConfigRecord record;
  const StartRefusal* refusal = LoadWorkingRecord(&record, false);
  if (refusal != nullptr) {
    TellRefusal(*refusal, errors);
    return kExitBadFormat;
  }
  for (const MenuCommand& command : kMenuCommands) {
    fprintf(out, "%s=%s\n", command.name, SettingValue(record, command).c_str());
  }
  // Output is buffered, so a full disk may show only at the flush; ferror catches a write that
  // failed earlier in the loop.
  if (fflush(out) != 0 || ferror(out) != 0) {
    fprintf(errors, "%s: the settings could not be written out: %s\n", program, strerror(errno));
    return kExitNotWritten;
  }
  return kExitDone;
}

int SetSettings(const char* program, const char* const* settings, int count, FILE* errors) {
  // Cleared before the load and read right after it, so that loadFailure belongs to this load.
  PlatformForgetFileError();
  ConfigRecord record;
  const StartRefusal* refusal = LoadWorkingRecord(&record, false);
  const char* loadFailure = PlatformFileError();
  // The arguments are checked even when the load was refused: a wrong one returns 2 before the
  // file's own trouble can return 1 or 3. A name given twice keeps its last value.
  for (int i = 0; i < count; ++i) {
    std::string why;
    if (!SetSetting(settings[i], &record, &why)) {
      fprintf(errors, "%s: %s\n", program, why.c_str());
      return kExitSettingRefused;
    }
  }
  if (refusal != nullptr) {
    if (refusal->unwritable) {  // the file stands but may not be changed: the save could not be made
      return TellSaveFailed(program, loadFailure != nullptr ? loadFailure : "it cannot be opened for writing", errors);
    }
    TellRefusal(*refusal, errors);
    return kExitBadFormat;
  }
  const char* reason = nullptr;
  if (!SaveConfig(record, &reason)) return TellSaveFailed(program, reason, errors);
  return kExitDone;
}

void PrintSettingNames(FILE* out) {
  constexpr size_t kIndent = 19;  // where the words of every line start
  constexpr size_t kWidth = 78;
  for (const MenuCommand& command : kMenuCommands) {
    std::string line = std::string("  ") + command.name;
    // resize also cuts: a name over 17 characters would lose its end.
    line.resize(kIndent, ' ');
    const std::string accepted = SettingTakes(command);
    size_t next = 0;
    while (next < accepted.size()) {  // a line of words, wrapped before kWidth
      size_t end = accepted.find(' ', next);
      if (end == std::string::npos) end = accepted.size();
      // The 1 is the space before the word: at 70 characters a 7-letter word still fits (78), an
      // 8-letter one wraps. A line still at the indent takes its word whatever the length, so no
      // blank line is written.
      if (line.size() > kIndent && line.size() + 1 + (end - next) > kWidth) {
        fprintf(out, "%s\n", line.c_str());
        line.assign(kIndent, ' ');
      } else if (line.size() > kIndent) {
        line += ' ';
      }
      line.append(accepted, next, end - next);
      next = end + 1;
    }
    fprintf(out, "%s\n", line.c_str());
  }
}
