// notice on Linux has two display layers in one program: SDL (X11, and
// Wayland when X11 is named too) and its own Wayland layer (a session that is
// Wayland only). Each gives the operations of notice/notice_platform.h as one
// table; notice_layers.cpp forwards those operations to the table in use.
#pragma once

#include <stdint.h>

#include "notice/notice_platform.h"

struct NoticeLayer {
  void (*setPictureMode)();
  void (*setTextMode)();
  void (*copyPictureToFrame)(const uint8_t* picture);
  void (*setPaletteEntry)(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue);
  TickAttachment (*attachTick)(TickWork work);
  void (*detachTick)(TickAttachment previous);
  bool (*keystrokeWaiting)();
  void (*readKeystroke)();
};

extern const NoticeLayer kSdlLayer;      // sdl_layer.cpp
extern const NoticeLayer kWaylandLayer;  // platform/wayland

// Connects to the compositor WAYLAND_DISPLAY names and binds what the
// Wayland layer needs. On failure prints the one line that says what failed
// or was missing and returns false (platform/wayland).
bool OpenWaylandDisplay();

// SDL's unless told otherwise. Before the flow starts, on the main thread.
void UseNoticeLayer(const NoticeLayer* layer);
