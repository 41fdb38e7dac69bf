// Which keys a Wayland compositor sends end notice: the PC keystroke rule
// over the evdev codes, modifiers counted.
#include "platform/wayland/evdev_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/sdl/start_and_end.h"

namespace {

struct EvdevCase {
  uint32_t code;
  Uint16 modifiers;
  bool makesKeystroke;
};

// clang-format off
const EvdevCase kEvdevCases[] = {
  // Characters, Enter, Esc, Tab, Backspace and Delete, the key beside the
  // left Shift of a 102-key board.
  {KEY_A, KMOD_NONE, true},      {KEY_SPACE, KMOD_NONE, true},  {KEY_ENTER, KMOD_NONE, true},
  {KEY_ESC, KMOD_NONE, true},    {KEY_TAB, KMOD_NONE, true},    {KEY_BACKSPACE, KMOD_NONE, true},
  {KEY_DELETE, KMOD_NONE, true}, {KEY_102ND, KMOD_NONE, true},  {KEY_GRAVE, KMOD_LSHIFT, true},
  // Function, cursor, editing and keypad keys.
  {KEY_F1, KMOD_NONE, true},     {KEY_F12, KMOD_NONE, true},    {KEY_UP, KMOD_NONE, true},
  {KEY_PAGEDOWN, KMOD_NONE, true}, {KEY_KPENTER, KMOD_NONE, true}, {KEY_KP7, KMOD_NONE, true},
  // Modifiers and locks.
  {KEY_LEFTSHIFT, KMOD_LSHIFT, false}, {KEY_RIGHTCTRL, KMOD_NONE, false}, {KEY_RIGHTALT, KMOD_NONE, false},
  {KEY_LEFTMETA, KMOD_NONE, false}, {KEY_CAPSLOCK, KMOD_NONE, false}, {KEY_NUMLOCK, KMOD_NUM, false},
  {KEY_SCROLLLOCK, KMOD_NONE, false}, {KEY_COMPOSE, KMOD_NONE, false},
  // Print Screen, Pause and keypad 5 as the PC takes them.
  {KEY_SYSRQ, KMOD_NONE, false}, {KEY_SYSRQ, KMOD_LCTRL, true}, {KEY_SYSRQ, KMOD_LCTRL | KMOD_LALT, false},
  {KEY_PAUSE, KMOD_NONE, false}, {KEY_PAUSE, KMOD_LCTRL, true},
  {KEY_KP5, KMOD_NONE, false},   {KEY_KP5, KMOD_NUM, true},     {KEY_KP5, KMOD_LSHIFT, true},
  // Beyond the PC keyboard.
  {KEY_F13, KMOD_NONE, false},   {KEY_VOLUMEUP, KMOD_NONE, false}, {KEY_MUTE, KMOD_NONE, false},
  {KEY_POWER, KMOD_NONE, false}, {0, KMOD_NONE, false},
};
// clang-format on

TEST(EvdevKeys, EndNoticeAsThePcQueuesThem) {
  for (const EvdevCase& c : kEvdevCases) {
    EXPECT_EQ(MakesKeystroke(KeyOfEvdevCode(c.code), c.modifiers), c.makesKeystroke)
        << "evdev code " << c.code << " modifiers " << c.modifiers;
  }
}

}  // namespace
