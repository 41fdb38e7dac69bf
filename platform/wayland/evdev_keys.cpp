#include "platform/wayland/evdev_keys.h"

#include <linux/input-event-codes.h>

namespace {

struct EvdevKey {
  uint16_t code;
  SDL_Keycode key;
};

// clang-format off
constexpr EvdevKey kEvdevKeys[] = {
  {KEY_ESC, SDLK_ESCAPE}, {KEY_1, '1'}, {KEY_2, '2'}, {KEY_3, '3'}, {KEY_4, '4'}, {KEY_5, '5'},
  {KEY_6, '6'}, {KEY_7, '7'}, {KEY_8, '8'}, {KEY_9, '9'}, {KEY_0, '0'}, {KEY_MINUS, '-'},
  {KEY_EQUAL, '='}, {KEY_BACKSPACE, SDLK_BACKSPACE}, {KEY_TAB, SDLK_TAB},
  {KEY_Q, 'q'}, {KEY_W, 'w'}, {KEY_E, 'e'}, {KEY_R, 'r'}, {KEY_T, 't'}, {KEY_Y, 'y'}, {KEY_U, 'u'},
  {KEY_I, 'i'}, {KEY_O, 'o'}, {KEY_P, 'p'}, {KEY_LEFTBRACE, '['}, {KEY_RIGHTBRACE, ']'},
  {KEY_ENTER, SDLK_RETURN}, {KEY_LEFTCTRL, SDLK_LCTRL},
  {KEY_A, 'a'}, {KEY_S, 's'}, {KEY_D, 'd'}, {KEY_F, 'f'}, {KEY_G, 'g'}, {KEY_H, 'h'}, {KEY_J, 'j'},
  {KEY_K, 'k'}, {KEY_L, 'l'}, {KEY_SEMICOLON, ';'}, {KEY_APOSTROPHE, '\''}, {KEY_GRAVE, '`'},
  {KEY_LEFTSHIFT, SDLK_LSHIFT}, {KEY_BACKSLASH, '\\'},
  {KEY_Z, 'z'}, {KEY_X, 'x'}, {KEY_C, 'c'}, {KEY_V, 'v'}, {KEY_B, 'b'}, {KEY_N, 'n'}, {KEY_M, 'm'},
  {KEY_COMMA, ','}, {KEY_DOT, '.'}, {KEY_SLASH, '/'}, {KEY_RIGHTSHIFT, SDLK_RSHIFT},
  {KEY_KPASTERISK, SDLK_KP_MULTIPLY}, {KEY_LEFTALT, SDLK_LALT}, {KEY_SPACE, ' '},
  {KEY_CAPSLOCK, SDLK_CAPSLOCK},
  {KEY_F1, SDLK_F1}, {KEY_F2, SDLK_F2}, {KEY_F3, SDLK_F3}, {KEY_F4, SDLK_F4}, {KEY_F5, SDLK_F5},
  {KEY_F6, SDLK_F6}, {KEY_F7, SDLK_F7}, {KEY_F8, SDLK_F8}, {KEY_F9, SDLK_F9}, {KEY_F10, SDLK_F10},
  {KEY_F11, SDLK_F11}, {KEY_F12, SDLK_F12},
  {KEY_NUMLOCK, SDLK_NUMLOCKCLEAR}, {KEY_SCROLLLOCK, SDLK_SCROLLLOCK},
  {KEY_KP7, SDLK_KP_7}, {KEY_KP8, SDLK_KP_8}, {KEY_KP9, SDLK_KP_9}, {KEY_KPMINUS, SDLK_KP_MINUS},
  {KEY_KP4, SDLK_KP_4}, {KEY_KP5, SDLK_KP_5}, {KEY_KP6, SDLK_KP_6}, {KEY_KPPLUS, SDLK_KP_PLUS},
  {KEY_KP1, SDLK_KP_1}, {KEY_KP2, SDLK_KP_2}, {KEY_KP3, SDLK_KP_3}, {KEY_KP0, SDLK_KP_0},
  {KEY_KPDOT, SDLK_KP_PERIOD}, {KEY_102ND, '<'}, {KEY_KPENTER, SDLK_KP_ENTER},
  {KEY_RIGHTCTRL, SDLK_RCTRL}, {KEY_KPSLASH, SDLK_KP_DIVIDE}, {KEY_SYSRQ, SDLK_PRINTSCREEN},
  {KEY_RIGHTALT, SDLK_RALT}, {KEY_HOME, SDLK_HOME}, {KEY_UP, SDLK_UP}, {KEY_PAGEUP, SDLK_PAGEUP},
  {KEY_LEFT, SDLK_LEFT}, {KEY_RIGHT, SDLK_RIGHT}, {KEY_END, SDLK_END}, {KEY_DOWN, SDLK_DOWN},
  {KEY_PAGEDOWN, SDLK_PAGEDOWN}, {KEY_INSERT, SDLK_INSERT}, {KEY_DELETE, SDLK_DELETE},
  {KEY_PAUSE, SDLK_PAUSE}, {KEY_LEFTMETA, SDLK_LGUI}, {KEY_RIGHTMETA, SDLK_RGUI},
  {KEY_COMPOSE, SDLK_APPLICATION}, {KEY_VOLUMEUP, SDLK_VOLUMEUP}, {KEY_F13, SDLK_F13},
};
// clang-format on

}  // namespace

SDL_Keycode KeyOfEvdevCode(uint32_t code) {
  for (const EvdevKey& entry : kEvdevKeys) {
    if (entry.code == code) return entry.key;
  }
  return SDLK_UNKNOWN;
}
