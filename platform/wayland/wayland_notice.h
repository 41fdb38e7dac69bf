// notice's own Wayland layer: everything it holds, in one record, and what
// its files give one another. Main thread only, but for the palette (the tick
// writes it) and the wake pipe (the tick writes to it).
#pragma once

#include <stdint.h>

#include "notice/notice_platform.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/shared_palette.h"
#include "platform/sdl/tick_thread.h"

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// One wl_shm buffer the size of the window. Two take turns: the compositor
// may read one until it releases it.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;  // XRGB8888, width pixels a row
  int width = 0, height = 0;
  bool busy = false;         // attached and not yet released
  bool wholeStale = true;    // everything to be painted before it shows again
  PaletteChanges pending{};  // entries recoloured since it last showed
};

struct WaylandNotice {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  bool seatHasKeyboard = false;
  wl_keyboard* keyboard = nullptr;
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;

  wl_surface* surface = nullptr;
  xdg_surface* shellSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false;
  int configuredWidth = 0, configuredHeight = 0;  // 0: the client chooses

  uint8_t frame[kFrameSize];  // palette indices
  RowEntries rowEntries;      // of frame
  FrameScale scale;           // for the buffers' size
  ShmBuffer buffers[2];
  ScreenRect rects[kMaxChangeRects];

  int keystrokesQueued = 0;
  SharedPalette palette;
  TickThread ticker;
  int wakeFds[2] = {-1, -1};  // the tick writes a byte to [1] after each run
};

extern WaylandNotice waylandNotice;

// Shows what changed since the last call on a free buffer, if any is free.
void PresentWaylandChanges();

// Prints one line that the compositor went away and ends with exit code 1.
[[noreturn]] void LeaveForLostCompositor();

// The seat and keyboard, the tick and the wait for a key (wayland_input.cpp).
// ListenToSeat before the roundtrip that brings the seat's capabilities.
void ListenToSeat();
TickAttachment WaylandAttachTick(TickWork work);
void WaylandDetachTick(TickAttachment previous);
bool WaylandKeystrokeWaiting();
void WaylandReadKeystroke();
