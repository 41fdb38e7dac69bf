// The display operations of notice over an SDL2 window: the 320x200 frame is
// kept here as palette indices and drawn into the window surface, at 4:3,
// nearest-neighbour, full screen on the desktop or else in a window.
#include "platform/sdl/sdl_screen.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "notice/notice_platform.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/map_retries.h"
#include "platform/sdl/shared_palette.h"
#include "platform/sdl/window_manager_state.h"

namespace {

constexpr int kWindowWidth = 960;  // when full screen is not available
constexpr int kWindowHeight = 720;

SDL_Window* window = nullptr;
bool fullScreenWanted = false;  // the window was opened full screen
uint8_t frame[kFrameSize];
RowEntries rowEntries;
bool wholeScreenStale = true;

// The window surface's size on the last whole redraw, and the frame's place in it.
int shownWidth = 0, shownHeight = 0;
FrameScale scale;

void MapColours(const SDL_PixelFormat* format, uint32_t* colours) {
  for (int entry = 0; entry < 256; ++entry) {
    const VgaColour colour = LoadSharedPaletteEntry(static_cast<uint8_t>(entry));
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
      PaintFrameRow(frame, row, colours, scale, pixels, pitch);
    } else if (RowHoldsChange(rowEntries, row, changes)) {
      PaintChangedPixels(frame, row, changes, colours, scale, pixels, pitch);
    }
  }
}

// The surface to paint into: the window's own when it is 32-bit, or else one
// of 32 bits of the same size, copied into the window's by SDL, which
// converts to whatever depth the display has.
SDL_Surface* Canvas(SDL_Surface* windowSurface) {
  static SDL_Surface* canvas = nullptr;
  if (windowSurface->format->BytesPerPixel == 4) return windowSurface;
  if (canvas != nullptr && (canvas->w != windowSurface->w || canvas->h != windowSurface->h)) {
    SDL_FreeSurface(canvas);
    canvas = nullptr;
  }
  if (canvas == nullptr) {
    canvas = SDL_CreateRGBSurfaceWithFormat(0, windowSurface->w, windowSurface->h, 32, SDL_PIXELFORMAT_RGB888);
  }
  return canvas;
}

// With NOTICE_PIXEL_COUNTS set, notice tells at the end how many pixels it
// sent to the display for the palette writes, against how many of them
// really changed colour (whole redraws apart).
bool countingPixels = false;
long long partialUpdates = 0, pixelsSent = 0, pixelsRecoloured = 0;

void CountPixels(bool whole, const PaletteChanges& changes, const ScreenRect* rects, int count) {
  // The pulse changes the same entries on every tick: count their pixels
  // again only when the entries or the frame's place change.
  static PaletteChanges counted{};
  static ScreenRect countedArea{};
  static long long recoloured = 0;
  if (whole || count == 0) return;
  ++partialUpdates;
  for (int i = 0; i < count; ++i) pixelsSent += 1LL * rects[i].width * rects[i].height;
  if (memcmp(&counted, &changes, sizeof changes) != 0 || memcmp(&countedArea, &scale.area, sizeof scale.area) != 0) {
    counted = changes;
    countedArea = scale.area;
    recoloured = 0;
    for (int row = 0; row < kFrameHeight; ++row) {
      const int height = scale.rowTop[row + 1] - scale.rowTop[row];
      for (int x = 0; x < kFrameWidth; ++x) {
        if (EntryChanged(changes, frame[row * kFrameWidth + x])) {
          recoloured += 1LL * height * (scale.columnLeft[x + 1] - scale.columnLeft[x]);
        }
      }
    }
  }
  pixelsRecoloured += recoloured;
}

void ReportPixelCounts() {
  if (!countingPixels || partialUpdates == 0) return;
  fprintf(stderr, "notice: %lld updates, %lld pixels sent, %lld recoloured per update (%.3f)\n", partialUpdates,
          pixelsSent / partialUpdates, pixelsRecoloured / partialUpdates,
          static_cast<double>(pixelsSent) / static_cast<double>(pixelsRecoloured));
}

// Full screen on the desktop, else a window. The window is made as large as
// the desktop from the start: without a window manager nobody resizes it, and
// the X server would go on showing a window of the size asked for while SDL
// draws for the whole desktop.
SDL_Window* CreateWindow() {
  const Uint32 shown = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    SDL_Window* opened =
        SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0), desktop.w,
                         desktop.h, shown | SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullScreenWanted = opened != nullptr;
    if (opened != nullptr) return opened;
  }
  return SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                          shown);
}

// The PC always switches to the picture mode, so the flow has no way to fail
// here: a display that takes no window, or one SDL cannot draw on (an 8-bit
// X screen), ends the program with its one line and exit code 1.
[[noreturn]] void LeaveForUndrawableDisplay() {
  fprintf(stderr, "notice: this display cannot show the picture (%s)\n", SDL_GetError());
  SDL_Quit();
  exit(1);
}

SDL_Window* OpenWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && strcmp(driver, "x11") == 0;
  if (x11) StartMapRetries();
  SDL_Window* opened = CreateWindow();
  if (x11) StopMapRetries();
  return opened;
}

}  // namespace

bool ScreenIsOpen() { return window != nullptr; }

void RedrawWholeScreen() { wholeScreenStale = true; }

void KeepFullScreen() {
  constexpr Uint32 kBetweenChecksMs = 1000;
  constexpr int kMostRequests = 3;  // a window manager may refuse full screen for good
  static Uint32 lastCheck = 0;
  static int requests = 0;
  if (window == nullptr || !fullScreenWanted || requests >= kMostRequests) return;
  const Uint32 now = SDL_GetTicks();
  if (now - lastCheck < kBetweenChecksMs) return;
  lastCheck = now;
  if (!FullScreenDroppedByWindowManager(window)) return;
  ++requests;
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void PresentScreenChanges() {
  if (window == nullptr) return;
  const PaletteChanges changes = TakeSharedPaletteChanges();
  // SDL gives a new surface after every change of size, of whatever depth the
  // display has.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_Surface* canvas = Canvas(surface);
  if (canvas == nullptr) return;
  const bool whole = wholeScreenStale || surface->w != shownWidth || surface->h != shownHeight;
  wholeScreenStale = false;
  if (whole) {
    shownWidth = surface->w;
    shownHeight = surface->h;
    MakeFrameScale(FrameArea(shownWidth, shownHeight), &scale);
  }
  if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
  Paint(canvas, whole, changes);
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);

  static ScreenRect rects[kMaxChangeRects];
  static SDL_Rect sent[kMaxChangeRects];
  int count = 1;
  if (whole) {
    rects[0] = {0, 0, shownWidth, shownHeight};
  } else {
    count = ChangeRects(frame, rowEntries, changes, scale, rects);
  }
  for (int i = 0; i < count; ++i) {
    sent[i] = {rects[i].x, rects[i].y, rects[i].width, rects[i].height};
    if (canvas != surface) {
      SDL_Rect to = sent[i];  // SDL_BlitSurface clips its target rectangle
      SDL_BlitSurface(canvas, &sent[i], surface, &to);
    }
  }
  if (count > 0) SDL_UpdateWindowSurfaceRects(window, sent, count);
  if (countingPixels) CountPixels(whole, changes, rects, count);
}

void SetPictureMode() {
  // The plain software framebuffer: the cheapest way to show a frame that
  // changes a few rows at a time. The environment can still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const char* counting = getenv("NOTICE_PIXEL_COUNTS");
  countingPixels = counting != nullptr && counting[0] != 0;
  memset(frame, 0, sizeof frame);
  NoteRowEntries(frame, &rowEntries);
  ResetSharedPalette();
  RedrawWholeScreen();
  if (window == nullptr && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    window = OpenWindow();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
  }
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) LeaveForUndrawableDisplay();
  PresentScreenChanges();
}

void SetTextMode() {
  ReportPixelCounts();
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  SDL_Quit();
}

void CopyPictureToFrame(const uint8_t* picture) {
  for (int i = 0; i < kFrameSize; ++i) frame[i] = picture[i];
  NoteRowEntries(frame, &rowEntries);
  RedrawWholeScreen();
}

void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC keeps the low six bits of each component.
  StoreSharedPaletteEntry(
      entry, {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63), static_cast<uint8_t>(blue & 63)});
}
