// What the environment tells the terminal layer about the terminal: REP only
// where TERM's entry declares it and no multiplexer stands between, and the
// cursor saved only where the terminal keeps it apart from the shell's.
#include "platform/posix/terminal/terminal_type.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks RepeatsCharacters and KeepsSavedCursorsApart about the terminal under environments made up
// case by case. Each test walks a table of variables and expected answers; an Environment object
// puts the variables in place before the query and brings the old ones back at the end of the
// iteration. This list bounds what is brought back: a variable that a case sets has to be in it,
// or its value outlives the case.
const char* const kVariables[] = {
    "TERM",         "TMUX",     "STY",           "VIM_TERMINAL", "NVIM", "NVIM_LISTEN_ADDRESS",
    "INSIDE_EMACS", "TERMINFO", "TERMINFO_DIRS", "HOME"};

// Sets the variables of a case, each of the others unset, and puts them all
// back afterwards.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<const char*, const char*>>& set) {
    // The value is copied into a string because getenv's pointer may not outlast the unsetenv.
    // This loop ends before the case's variables are set, since a later unsetenv could otherwise
    // wipe one of them.
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
      unsetenv(name);
    }
    for (const auto& variable : set) setenv(variable.first, variable.second, 1);
  }
  ~Environment() {
    for (const Saved& saved : saved_) {
      if (saved.set) {
        setenv(saved.name, saved.value.c_str(), 1);
      } else {
        unsetenv(saved.name);
      }
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  struct Saved {
    const char* name;
    // Tells a variable that was unset from one set to an empty string, which value alone cannot.
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST(TerminalType, RepOnlyWhereTheEntryDeclaresItAndNoMultiplexerStandsBetween) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> environment;
    bool repeats;
  } cases[] = {
      {"xterm-256color", {{"TERM", "xterm-256color"}}, true},
      {"tmux-256color", {{"TERM", "tmux-256color"}}, false},
      {"the Linux console", {{"TERM", "linux"}}, false},
      {"no TERM", {}, false},
      {"xterm-256color named inside tmux", {{"TERM", "xterm-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, false},
      {"xterm-256color named inside GNU screen", {{"TERM", "xterm-256color"}, {"STY", "1.pts-0.host"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made before the query, and named: a temporary would restore the variables at the end of its
    // own statement.
    Environment environment(c.environment);
    EXPECT_EQ(RepeatsCharacters(), c.repeats);
  }
}

TEST(TerminalType, CursorSavedApartExceptInLibvtermsTerminals) {
  // INSIDE_EMACS appears with both answers, so its value has to decide, not its presence.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> environment;
    bool apart;
  } cases[] = {
      {"a terminal", {{"TERM", "xterm-256color"}}, true},
      {"vim's terminal", {{"VIM_TERMINAL", "901"}}, false},
      {"neovim's terminal", {{"NVIM", "/run/user/0/nvim.1.0"}}, false},
      {"an older neovim's", {{"NVIM_LISTEN_ADDRESS", "/tmp/nvimX/0"}}, false},
      {"emacs-libvterm", {{"INSIDE_EMACS", "vterm"}}, false},
      {"emacs' own shell", {{"INSIDE_EMACS", "29.1,comint"}}, true},
      {"set but empty", {{"NVIM", ""}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment(c.environment);
    EXPECT_EQ(KeepsSavedCursorsApart(), c.apart);
  }
}

}  // namespace
