// The display operations of notice over an SDL2 window: the 320x200 frame is
// kept as palette indices (NoticeWindow, sdl_notice.h) and drawn into the
// window surface, at 4:3, nearest-neighbour, full screen on the desktop or
// else in a window.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "notice/notice_platform.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/sdl_notice.h"
#include "platform/sdl/shared_palette.h"

SdlNotice sdlNotice;

namespace {

constexpr int kWindowWidth = 960;  // when full screen is not available
constexpr int kWindowHeight = 720;

NoticeWindow& screen = sdlNotice.screen;

void MapColours(const SDL_PixelFormat* format, uint32_t* colours) {
  for (int entry = 0; entry < 256; ++entry) {
    const VgaColour colour = LoadSharedPaletteEntry(sdlNotice.palette, static_cast<uint8_t>(entry));
    colours[entry] = SDL_MapRGB(format, Intensity8(colour.red), Intensity8(colour.green), Intensity8(colour.blue));
  }
}

// Paints the whole frame, bars included, or only the pixels of the changed
// entries, into a 32-bit surface.
void Paint(SDL_Surface* surface, bool whole, const PaletteChanges& changes) {
  uint32_t colours[256];
  MapColours(surface->format, colours);
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  uint32_t* pixels = static_cast<uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  for (int row = 0; row < kFrameHeight; ++row) {
    if (whole) {
      PaintFrameRow(screen.frame, row, colours, screen.scale, pixels, pitch);
    } else if (RowHoldsChange(screen.rowEntries, row, changes)) {
      PaintChangedPixels(screen.frame, row, changes, colours, screen.scale, pixels, pitch);
    }
  }
}

// The surface to paint into: the window's own when it is 32-bit, or else one
// of 32 bits of the same size, copied into the window's by SDL, which
// converts to whatever depth the display has.
SDL_Surface* Canvas(SDL_Surface* windowSurface) {
  if (windowSurface->format->BytesPerPixel == 4) return windowSurface;
  SDL_Surface*& canvas = screen.canvas;
  if (canvas != nullptr && (canvas->w != windowSurface->w || canvas->h != windowSurface->h)) {
    SDL_FreeSurface(canvas);
    canvas = nullptr;
  }
  if (canvas == nullptr) {
    canvas = SDL_CreateRGBSurfaceWithFormat(0, windowSurface->w, windowSurface->h, 32, SDL_PIXELFORMAT_RGB888);
  }
  return canvas;
}

// Sends the screen rectangles that changed (all of it when whole) from the
// canvas to the window. Returns how many were sent; they are left in
// screen.rects.
int SendChanges(SDL_Surface* canvas, SDL_Surface* surface, bool whole, const PaletteChanges& changes) {
  int count = 1;
  if (whole) {
    screen.rects[0] = {0, 0, screen.shownWidth, screen.shownHeight};
  } else {
    count = ChangeRects(screen.frame, screen.rowEntries, changes, screen.scale, screen.rects);
  }
  for (int i = 0; i < count; ++i) {
    const ScreenRect& rect = screen.rects[i];
    screen.sent[i] = {rect.x, rect.y, rect.width, rect.height};
    if (canvas != surface) {
      SDL_Rect to = screen.sent[i];  // SDL_BlitSurface clips its target rectangle
      SDL_BlitSurface(canvas, &screen.sent[i], surface, &to);
    }
  }
  if (count > 0) SDL_UpdateWindowSurfaceRects(screen.window, screen.sent, count);
  return count;
}

void CountPixels(bool whole, const PaletteChanges& changes, const ScreenRect* rects, int count) {
  PixelCounts& counts = sdlNotice.pixelCounts;
  if (whole || count == 0) return;
  ++counts.partialUpdates;
  for (int i = 0; i < count; ++i) counts.pixelsSent += 1LL * rects[i].width * rects[i].height;
  const FrameScale& scale = screen.scale;
  if (memcmp(&counts.countedChanges, &changes, sizeof changes) != 0 ||
      memcmp(&counts.countedArea, &scale.area, sizeof scale.area) != 0) {
    counts.countedChanges = changes;
    counts.countedArea = scale.area;
    counts.recolouredPerUpdate = 0;
    for (int row = 0; row < kFrameHeight; ++row) {
      const int height = scale.rowTop[row + 1] - scale.rowTop[row];
      for (int x = 0; x < kFrameWidth; ++x) {
        if (EntryChanged(changes, screen.frame[row * kFrameWidth + x])) {
          counts.recolouredPerUpdate += 1LL * height * (scale.columnLeft[x + 1] - scale.columnLeft[x]);
        }
      }
    }
  }
  counts.pixelsRecoloured += counts.recolouredPerUpdate;
}

void ReportPixelCounts() {
  const PixelCounts& counts = sdlNotice.pixelCounts;
  if (!counts.counting || counts.partialUpdates == 0) return;
  fprintf(stderr, "notice: %lld updates, %lld pixels sent, %lld recoloured per update (%.3f)\n", counts.partialUpdates,
          counts.pixelsSent / counts.partialUpdates, counts.pixelsRecoloured / counts.partialUpdates,
          static_cast<double>(counts.pixelsSent) / static_cast<double>(counts.pixelsRecoloured));
}

// Full screen on the desktop, else a window. The window is made as large as
// the desktop from the start: without a window manager nobody resizes it, and
// the X server would go on showing a window of the size asked for while SDL
// draws for the whole desktop. For the same reason a window for one monitor
// of several is placed and sized on it, borderless, rather than made full
// screen, which would span them all.
SDL_Window* CreateWindow(bool x11) {
  const Uint32 shown = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  SDL_Rect monitor;
  if (x11 && MonitorToFillWithoutWindowManager(&monitor)) {
    SDL_Window* opened =
        SDL_CreateWindow("TuneYard", monitor.x, monitor.y, monitor.w, monitor.h, shown | SDL_WINDOW_BORDERLESS);
    if (opened != nullptr) return opened;
  }
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    SDL_Window* opened =
        SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0), desktop.w,
                         desktop.h, shown | SDL_WINDOW_FULLSCREEN_DESKTOP);
    screen.fullScreenWanted = opened != nullptr;
    if (opened != nullptr) return opened;
  }
  return SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                          shown);
}

// The PC always switches to the picture mode, so the flow has no way to fail
// here: a display that takes no window, or one SDL cannot draw on (an 8-bit
// X screen), ends the program with its one line and exit code 1.
[[noreturn]] void LeaveForUndrawableDisplay() {
  const char* why = SDL_GetError();
  if (why == nullptr || why[0] == '\0') {
    // SDL fails some ways without a word: Wayland, for one, has no window
    // surface for software drawing.
    why = screen.window == nullptr ? "no window could be opened" : "no window surface for software drawing";
  }
  fprintf(stderr, "notice: this display cannot show the picture (%s)\n", why);
  SDL_Quit();
  exit(1);
}

SDL_Window* OpenWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && strcmp(driver, "x11") == 0;
  if (x11) StartMapRetries();
  SDL_Window* opened = CreateWindow(x11);
  if (x11) StopMapRetries();
  return opened;
}

}  // namespace

bool ScreenIsOpen() { return screen.window != nullptr; }

void RedrawWholeScreen() { screen.wholeScreenStale = true; }

void KeepFullScreen() {
  constexpr Uint32 kBetweenChecksMs = 1000;
  constexpr int kMostRequests = 3;  // a window manager may refuse full screen for good
  if (screen.window == nullptr || !screen.fullScreenWanted || screen.fullScreenRequests >= kMostRequests) return;
  const Uint32 now = SDL_GetTicks();
  if (now - screen.lastFullScreenCheck < kBetweenChecksMs) return;
  screen.lastFullScreenCheck = now;
  if (!FullScreenDroppedByWindowManager(screen.window)) return;
  ++screen.fullScreenRequests;
  SDL_SetWindowFullscreen(screen.window, 0);
  SDL_SetWindowFullscreen(screen.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void PresentScreenChanges() {
  if (screen.window == nullptr) return;
  const PaletteChanges changes = TakeSharedPaletteChanges(&sdlNotice.palette);
  // SDL gives a new surface after every change of size, of whatever depth the
  // display has.
  SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
  if (surface == nullptr) return;
  SDL_Surface* canvas = Canvas(surface);
  if (canvas == nullptr) return;
  const bool whole = screen.wholeScreenStale || surface->w != screen.shownWidth || surface->h != screen.shownHeight;
  screen.wholeScreenStale = false;
  if (whole) {
    screen.shownWidth = surface->w;
    screen.shownHeight = surface->h;
    MakeFrameScale(FrameArea(screen.shownWidth, screen.shownHeight), &screen.scale);
  }
  if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
  Paint(canvas, whole, changes);
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
  const int sent = SendChanges(canvas, surface, whole, changes);
  if (sdlNotice.pixelCounts.counting) CountPixels(whole, changes, screen.rects, sent);
}

void SdlSetPictureMode() {
  // The plain software framebuffer: the cheapest way to show a frame that
  // changes a few rows at a time. The environment can still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const char* counting = getenv("NOTICE_PIXEL_COUNTS");
  sdlNotice.pixelCounts.counting = counting != nullptr && counting[0] != 0;
  memset(screen.frame, 0, sizeof screen.frame);
  NoteRowEntries(screen.frame, &screen.rowEntries);
  ResetSharedPalette(&sdlNotice.palette);
  RedrawWholeScreen();
  if (screen.window == nullptr && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    screen.window = OpenWindow();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
  }
  if (screen.window == nullptr || SDL_GetWindowSurface(screen.window) == nullptr) LeaveForUndrawableDisplay();
  PresentScreenChanges();
}

void SdlSetTextMode() {
  ReportPixelCounts();
  if (screen.window != nullptr) {
    SDL_DestroyWindow(screen.window);
    screen.window = nullptr;
  }
  SDL_Quit();
}

void SdlCopyPictureToFrame(const uint8_t* picture) {
  for (int i = 0; i < kFrameSize; ++i) screen.frame[i] = picture[i];
  NoteRowEntries(screen.frame, &screen.rowEntries);
  RedrawWholeScreen();
}

void SdlSetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  StoreSharedPaletteEntry(&sdlNotice.palette, entry, {red, green, blue});
}
