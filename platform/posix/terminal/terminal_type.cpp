#include "platform/posix/terminal/terminal_type.h"

#include <stdlib.h>
#include <string.h>

#include "platform/posix/terminal/terminfo.h"

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool UnderGnuScreen() { return EnvironmentSet("STY"); }

// GNU screen, by default, erases to the terminal's own background instead of
// the current one, so a black screen erased there shows the user's theme
// (white strips on a light one). tmux also sets TERM to screen*, but erases
// with the background; tmux inside screen still sets STY. The other terminfo
// entries without bce (tmux*, xterm-color, vt100, vt220, ansi) describe
// terminals that either do erase with the background or have no colour.
bool ErasesWithBackground() {
  if (UnderGnuScreen()) return false;
  const char* type = getenv("TERM");
  return type == nullptr || strncmp(type, "screen", 6) != 0 || getenv("TMUX") != nullptr;
}

bool CursorColourWanted() {
  const char* name = getenv("TERM");
  return name == nullptr || strncmp(name, "linux", 5) != 0;
}

// Every terminal setup drives with its ECMA-48 and DEC sequences descends
// from the VT100 and has its special graphics set: xterm and its followers,
// rxvt, the Linux console, GNU screen and tmux. These entries name the
// terminals, without it, that the rest of the screen still works on.
bool HasDecSpecialGraphics() {
  static const char* const kWithout[] = {"ansi", "pcansi", "cons25", "sun", "eterm", "vt52"};
  const char* name = getenv("TERM");
  if (name == nullptr) return true;
  for (const char* without : kWithout) {
    const size_t length = strlen(without);
    if (strncmp(name, without, length) == 0 && (name[length] == '\0' || name[length] == '-')) return false;
  }
  return true;
}

// vim sets VIM_TERMINAL in its terminal, neovim NVIM (NVIM_LISTEN_ADDRESS
// before 0.9), emacs-libvterm INSIDE_EMACS to a value naming vterm.
bool KeepsSavedCursorsApart() {
  const char* emacs = getenv("INSIDE_EMACS");
  return !EnvironmentSet("VIM_TERMINAL") && !EnvironmentSet("NVIM") && !EnvironmentSet("NVIM_LISTEN_ADDRESS") &&
         (emacs == nullptr || strstr(emacs, "vterm") == nullptr);
}

bool RepeatsCharacters() {
  if (UnderGnuScreen() || EnvironmentSet("TMUX")) return false;
  return FindRepeatCapability(getenv("TERM")) == RepeatCapability::kEcma48;
}
