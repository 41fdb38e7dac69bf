/*
 * Tells keystrokes from state keys by exclusion: a linear search of a short table, where a key not
 * listed counts as a keystroke.
 */
#include "platform/sdl/keystroke_filter.h"

// clang-format off
static constexpr SDL_Keycode kStateKeys[] = {
  SDLK_LSHIFT, SDLK_RSHIFT,
  SDLK_LCTRL,  SDLK_RCTRL,
  SDLK_LALT,   SDLK_RALT,   SDLK_MODE,  // AltGr
  SDLK_LGUI,   SDLK_RGUI,               // Super
  SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK,
};
// clang-format on

bool MakesKeystroke(SDL_Keycode key) {
  for (SDL_Keycode stateKey : kStateKeys) {
    if (key == stateKey) return false;
  }
  return true;
}
