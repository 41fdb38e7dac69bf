// The keyboard and timer operations of notice over SDL2 events. The main
// thread spends the wait for a key asleep in SDL_WaitEventTimeout, between two
// tests of KeystrokeWaiting; the tick, a thread of its own (tick_thread.h),
// wakes it after each run to show the new colours, and a signal asking notice
// to end wakes it too. State: EventLoop (sdl_notice.h).
#include <SDL.h>

#include "notice/notice_platform.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/sdl_notice.h"
#include "platform/sdl/start_and_end.h"
#include "platform/sdl/tick_thread.h"

namespace {

// The bound of every sleep in the event loop, KeystrokeWaiting's included: a
// wake is never lost, but never sleep for ever.
constexpr int kLongestSleepMs = 1000;

// Nothing else on this platform takes the tick: what AttachTick gives back.
constexpr TickAttachment kNothingAttached = 0;

EventLoop& events = sdlNotice.events;

// 0 until PrepareWakeForNewColours registered it; no event has type 0.
Uint32 NewColoursEvent() { return events.newColoursEvent.load(); }

// Main thread, once SDL is up and before the tick starts.
void PrepareWakeForNewColours() {
  if (NewColoursEvent() == 0) events.newColoursEvent.store(SDL_RegisterEvents(1));
}

// Tells the main thread, asleep in its event loop, that the colours changed.
// Any thread; several calls before the main thread wakes count as one.
void WakeForNewColours() {
  if (NewColoursEvent() == 0 || events.wakePending.exchange(true)) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = NewColoursEvent();
  SDL_PushEvent(&event);
}

// A closed window counts as a keystroke, so the program leaves along its one
// way out; so does a signal asking it to end.
void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    if (MakesKeystroke(event.key.keysym.sym, event.key.keysym.mod)) ++events.keystrokesQueued;
  } else if (event.type == SDL_QUIT) {
    ++events.keystrokesQueued;
  } else if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      RedrawWholeScreen();
    }
  } else if (event.type == NewColoursEvent()) {
    events.wakePending.store(false);
  }
}

void HandleWaitingEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Sleeps until an event comes (a key, the window, the tick) or
// kLongestSleepMs pass, handles it and every other one waiting, and shows the
// changes.
void SleepUntilEvent() {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, kLongestSleepMs)) HandleEvent(event);
  HandleWaitingEvents();
  KeepFullScreen();
  PresentScreenChanges();
}

}  // namespace

TickAttachment SdlAttachTick(TickWork work) {
  PrepareWakeForNewColours();
  StartTicking(&sdlNotice.ticker, work, WakeForNewColours);
  return kNothingAttached;
}

void SdlDetachTick(TickAttachment) { StopTicking(&sdlNotice.ticker); }

// Waits, when no keystroke is queued, for the next event or kLongestSleepMs
// (notice_platform.h): the tick's wake comes within a tick period, so the
// main flow's loop over it sleeps instead of spinning.
bool SdlKeystrokeWaiting() {
  // Without a window no key can come: let the program end.
  if (!ScreenIsOpen() || EndSignalArrived()) return true;
  HandleWaitingEvents();
  PresentScreenChanges();
  if (events.keystrokesQueued > 0) return true;
  SleepUntilEvent();
  return events.keystrokesQueued > 0 || EndSignalArrived();
}

void SdlReadKeystroke() {
  while (ScreenIsOpen() && events.keystrokesQueued == 0 && !EndSignalArrived()) SleepUntilEvent();
  if (events.keystrokesQueued > 0) --events.keystrokesQueued;
}
