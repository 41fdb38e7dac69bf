// notice's SDL platform: everything it holds, in one record, and what its
// files give one another. The operations of notice/notice_platform.h take no
// context, so the record has one instance, sdlNotice (sdl_screen.cpp); each
// part says which threads touch it. Not here: the tick's two marks, which
// ticker exit() halts and which one the calling thread runs (tick_thread.cpp),
// and what Xlib's handlers read (x11_direct.cpp, which keeps Xlib's types to
// itself).
#pragma once

#include <SDL.h>
#include <stdint.h>

#include <atomic>

#include "notice/notice_platform.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/shared_palette.h"
#include "platform/sdl/tick_thread.h"

// The window and the frame it shows (sdl_screen.cpp). Main thread.
struct NoticeWindow {
  SDL_Window* window = nullptr;   // null when none could be opened, or after the switch back to text
  bool fullScreenWanted = false;  // the window was opened full screen
  uint8_t frame[kFrameSize];      // palette indices
  RowEntries rowEntries;          // of frame
  bool wholeScreenStale = true;   // the next present draws everything
  // The window surface's size on the last whole redraw, and the frame's place
  // in it.
  int shownWidth = 0, shownHeight = 0;
  FrameScale scale;
  // A 32-bit surface to paint into when the window's is of another depth.
  SDL_Surface* canvas = nullptr;
  // When KeepFullScreen last looked, and how often it asked for full screen.
  Uint32 lastFullScreenCheck = 0;
  int fullScreenRequests = 0;
  // The rectangles of the last present, as worked out and as sent to SDL.
  ScreenRect rects[kMaxChangeRects];
  SDL_Rect sent[kMaxChangeRects];
};

// With NOTICE_PIXEL_COUNTS set, notice tells at the end how many pixels it
// sent to the display for the palette writes, against how many of them
// really changed colour (whole redraws apart). Main thread.
struct PixelCounts {
  bool counting = false;
  long long partialUpdates = 0, pixelsSent = 0, pixelsRecoloured = 0;
  // The pulse changes the same entries on every tick: their pixels are
  // counted again only when the entries or the frame's place change.
  PaletteChanges countedChanges{};
  ScreenRect countedArea{};
  long long recolouredPerUpdate = 0;
};

// What the main thread's event loop waits for (sdl_event_loop.cpp).
struct EventLoop {
  int keystrokesQueued = 0;  // main thread
  // The event the tick pushes to wake the main thread: its type, 0 until
  // registered (no event has type 0), and whether one is on its way. Any thread.
  std::atomic<Uint32> newColoursEvent{0};
  std::atomic<bool> wakePending{false};
};

struct SdlNotice {
  NoticeWindow screen;
  PixelCounts pixelCounts;
  EventLoop events;
  SharedPalette palette;  // the colours on show: the tick writes, the main thread draws
  TickThread ticker;
};

extern SdlNotice sdlNotice;

// --- The window (sdl_screen.cpp); main thread --------------------------------

// False when no window could be opened, or after the switch back to text.
bool ScreenIsOpen();

// Draws what changed since the last call (the rows holding a recoloured
// entry, or everything after RedrawWholeScreen) and shows it.
void PresentScreenChanges();

// The next PresentScreenChanges draws the whole screen: after an expose or a
// change of size.
void RedrawWholeScreen();

// At most once a second: a window opened full screen that a window manager
// shows as an ordinary one asks for full screen again, a few times at most.
// A window manager that starts after the window showed takes it for an
// ordinary window, as the first request went to nobody.
void KeepFullScreen();

// --- The operations of notice_platform.h (sdl_screen.cpp, sdl_event_loop.cpp)

void SdlSetPictureMode();
void SdlSetTextMode();
void SdlCopyPictureToFrame(const uint8_t* picture);
void SdlSetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue);
TickAttachment SdlAttachTick(TickWork work);
void SdlDetachTick(TickAttachment previous);
bool SdlKeystrokeWaiting();
void SdlReadKeystroke();

// --- Xlib directly (x11_direct.cpp) ------------------------------------------

// A display that goes away under notice (the X server ends, or the client is
// killed off it): Xlib's own answer is to print two lines and call exit()
// from whichever thread noticed, the tick thread included. From now on a
// broken connection to the X server stops the tick, prints one line naming
// the display and ends the process with exit code 1. Once SDL's video is up
// (Xlib is loaded by then); does nothing on other displays.
void EndOnLostDisplay();

// A window manager that starts at the moment notice maps its window can lose
// the map request; SDL then waits for ever for the window to show. While the
// window is being opened, a thread on an X connection of its own maps this
// process's still unmapped top-level windows again, once a second, so that
// the window manager, running by then, gets the request anew. A window still
// unmapped after half a minute will never show: notice then says so and
// ends with exit code 1 rather than wait unseen. Around SDL_CreateWindow on
// the X11 driver, from the main thread.
void StartMapRetries();
void StopMapRetries();

// True when a window manager runs on the window's X display and shows the
// window without the full-screen state. False on drivers other than X11.
bool FullScreenDroppedByWindowManager(SDL_Window* window);

// Without a window manager, full screen covers the whole X screen, across
// every monitor on it. With several monitors and no window manager, gives
// the one to fill instead (the primary, or else the first) in root window
// coordinates and returns true. On the X11 driver, before the window opens.
bool MonitorToFillWithoutWindowManager(SDL_Rect* monitor);
