// How notice on SDL starts and ends: which key presses end it (the PC's
// keystrokes, modifiers counted), which display it opens and what it says
// when there is none.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/start_and_end.h"

namespace {

struct ModifiedKeyCase {
  SDL_Keycode key;
  Uint16 modifiers;
  bool makesKeystroke;
};

// clang-format off
const ModifiedKeyCase kModifiedKeyCases[] = {
  // Print Screen prints the screen, Alt with it is SysRq; Ctrl-PrtSc queues.
  {SDLK_PRINTSCREEN, KMOD_NONE,   false}, {SDLK_PRINTSCREEN, KMOD_LSHIFT, false},
  {SDLK_PRINTSCREEN, KMOD_LALT,   false}, {SDLK_PRINTSCREEN, KMOD_LCTRL,  true},
  {SDLK_PRINTSCREEN, KMOD_RCTRL | KMOD_LALT, false},
  {SDLK_SYSREQ,      KMOD_NONE,   false},
  // Pause pauses; Ctrl-Break queues its 0000h.
  {SDLK_PAUSE,       KMOD_NONE,   false}, {SDLK_PAUSE,       KMOD_LSHIFT, false},
  {SDLK_PAUSE,       KMOD_LCTRL,  true},  {SDLK_PAUSE,       KMOD_RCTRL,  true},
  // Keypad 5 is a digit with Num Lock on, or with Shift while it is off.
  {SDLK_KP_5,        KMOD_NONE,   false}, {SDLK_KP_5,        KMOD_NUM,    true},
  {SDLK_KP_5,        KMOD_LSHIFT, true},  {SDLK_KP_5,        KMOD_NUM | KMOD_RSHIFT, false},
  // The other keypad keys are cursor and editing keys with Num Lock off.
  {SDLK_KP_7,        KMOD_NONE,   true},  {SDLK_KP_PERIOD,   KMOD_NONE,   true},
  {SDLK_KP_0,        KMOD_NUM,    true},
  // Locks and modifiers stay silent whatever else is held.
  {SDLK_CAPSLOCK,    KMOD_CAPS,   false}, {SDLK_NUMLOCKCLEAR, KMOD_NUM,   false},
  {SDLK_LSHIFT,      KMOD_LSHIFT, false}, {SDLK_RALT,         KMOD_RALT,  false},
  // Keys beyond the PC keyboard's.
  {SDLK_APPLICATION, KMOD_NONE,   false}, {SDLK_MENU,         KMOD_NONE,  false},
  {SDLK_F13,         KMOD_NONE,   false}, {SDLK_F24,          KMOD_NONE,  false},
  {SDLK_KP_EQUALS,   KMOD_NONE,   false}, {SDLK_VOLUMEUP,     KMOD_NONE,  false},
  {SDLK_AUDIOPLAY,   KMOD_NONE,   false}, {SDLK_POWER,        KMOD_NONE,  false},
  {SDLK_SLEEP,       KMOD_NONE,   false}, {SDLK_AC_BACK,      KMOD_NONE,  false},
  {SDLK_UNKNOWN,     KMOD_NONE,   false},
  // What the PC queues, with modifiers too.
  {SDLK_a,           KMOD_LCTRL,  true},  {SDLK_x,            KMOD_LALT,  true},
  {SDLK_DELETE,      KMOD_NONE,   true},  {SDLK_BACKSPACE,    KMOD_NONE,  true},
  {SDLK_TAB,         KMOD_LSHIFT, true},  {SDLK_F10,          KMOD_LALT,  true},
  {SDLK_INSERT,      KMOD_NONE,   true},  {SDLK_END,          KMOD_LCTRL, true},
  {static_cast<SDL_Keycode>(0xe9), KMOD_NONE, true},  // é, from a layout that has it
};
// clang-format on

TEST(MakesKeystroke, AsThePcQueuesThemWithModifiers) {
  for (const ModifiedKeyCase& c : kModifiedKeyCases) {
    EXPECT_EQ(MakesKeystroke(c.key, c.modifiers), c.makesKeystroke)
        << "key " << std::hex << c.key << " modifiers " << c.modifiers;
  }
}

struct DisplayCase {
  DisplayEnvironment environment;
  const char* drivers;   // null: nothing to try
  bool ownWaylandLayer;  // Wayland only: notice's own layer, not SDL
  const char* line;
};

constexpr char kLead[] = "notice: no display to show the picture on";

// clang-format off
const DisplayCase kDisplayCases[] = {
  {{":0", nullptr, nullptr, nullptr},             "x11", false,
   ": cannot open DISPLAY \":0\""},
  {{":99", "", "", ""},                           "x11", false,          // empty counts as unset
   ": cannot open DISPLAY \":99\""},
  {{nullptr, "wayland-0", "/run/user/1", nullptr}, "wayland", true,
   ": cannot open WAYLAND_DISPLAY \"wayland-0\""},
  {{nullptr, "/tmp/wl", nullptr, nullptr},        "wayland", true,      // absolute: no runtime dir needed
   ": cannot open WAYLAND_DISPLAY \"/tmp/wl\""},
  {{nullptr, "wayland-0", nullptr, nullptr},      nullptr, false,
   ": cannot open WAYLAND_DISPLAY \"wayland-0\" (XDG_RUNTIME_DIR is not set)"},
  {{"host:1.0", "wayland-1", "/run/user/1", nullptr}, "x11,wayland", false,
   ": cannot open DISPLAY \"host:1.0\" nor WAYLAND_DISPLAY \"wayland-1\""},
  {{":1", "wayland-1", nullptr, nullptr},         "x11", false,
   ": cannot open DISPLAY \":1\" nor WAYLAND_DISPLAY \"wayland-1\" (XDG_RUNTIME_DIR is not set)"},
  {{nullptr, nullptr, "/run/user/1", nullptr},    "KMSDRM", false,
   ": DISPLAY is not set (nor WAYLAND_DISPLAY)"},
  {{":0", nullptr, nullptr, "dummy"},             "x11", false,
   ": SDL_VIDEODRIVER \"dummy\" opened none"},
  {{":0\n\x1b[2J", nullptr, nullptr, nullptr},   "x11", false,          // stays one line
   ": cannot open DISPLAY \":0??[2J\""},
  {{nullptr, "wayland-0", "/run/user/1", "wayland"}, "wayland", false,  // SDL's, as asked
   ": SDL_VIDEODRIVER \"wayland\" opened none"},
};
// clang-format on

TEST(DisplayChoice, TriesTheNamedDisplaysAndNamesThem) {
  for (const DisplayCase& c : kDisplayCases) {
    const char* drivers = VideoDriversFor(c.environment);
    EXPECT_STREQ(drivers, c.drivers) << c.line;
    EXPECT_EQ(WaylandOnly(c.environment), c.ownWaylandLayer) << c.line;
    char line[512];
    DescribeNoDisplay(c.environment, line, sizeof line);
    EXPECT_EQ(std::string(line), std::string(kLead) + c.line);
  }
}

TEST(DisplayChoice, LongValueIsCutToTheLine) {
  const std::string longName(2000, 'x');
  char line[64];
  DescribeNoDisplay({longName.c_str(), nullptr, nullptr, nullptr}, line, sizeof line);
  EXPECT_EQ(std::string(line).size(), sizeof line - 1);
  EXPECT_EQ(std::string(line).rfind(kLead, 0), 0u);
}

}  // namespace
