// The keyboard operations of notice over SDL2 events. The main thread spends
// the wait for a key asleep in SDL_WaitEventTimeout, between two tests of
// KeystrokeWaiting; that is also where it shows what the tick recoloured.
#include <SDL.h>

#include <atomic>

#include "notice/notice_platform.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/keystroke_filter.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_screen.h"

namespace {

constexpr int kLongestSleepMs = 1000;  // a wake is never lost, but never sleep for ever

int keystrokesQueued = 0;
std::atomic<Uint32> newColoursEvent{0};
std::atomic<bool> wakePending{false};

// 0 until PrepareWakeForNewColours registered it; no event has type 0.
Uint32 NewColoursEvent() { return newColoursEvent.load(); }

// A closed window counts as a keystroke, so the program leaves along its one
// way out; so does a signal asking it to end (end_signals.h).
void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    if (MakesKeystroke(event.key.keysym.sym, event.key.keysym.mod)) ++keystrokesQueued;
  } else if (event.type == SDL_QUIT) {
    ++keystrokesQueued;
  } else if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      RedrawWholeScreen();
    }
  } else if (event.type == NewColoursEvent()) {
    wakePending.store(false);
  }
}

void HandleWaitingEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Sleeps until an event comes (a key, the window, the tick), handles it and
// every other one waiting, and shows the changes.
void SleepUntilEvent() {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, kLongestSleepMs)) HandleEvent(event);
  HandleWaitingEvents();
  KeepFullScreen();
  PresentScreenChanges();
}

}  // namespace

void PrepareWakeForNewColours() {
  if (NewColoursEvent() == 0) newColoursEvent.store(SDL_RegisterEvents(1));
}

void WakeForNewColours() {
  if (NewColoursEvent() == 0 || wakePending.exchange(true)) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = NewColoursEvent();
  SDL_PushEvent(&event);
}

bool KeystrokeWaiting() {
  // Without a window no key can come: let the program end.
  if (!ScreenIsOpen() || EndSignalArrived()) return true;
  HandleWaitingEvents();
  PresentScreenChanges();
  if (keystrokesQueued > 0) return true;
  SleepUntilEvent();
  return keystrokesQueued > 0 || EndSignalArrived();
}

void ReadKeystroke() {
  while (ScreenIsOpen() && keystrokesQueued == 0 && !EndSignalArrived()) SleepUntilEvent();
  if (keystrokesQueued > 0) --keystrokesQueued;
}
