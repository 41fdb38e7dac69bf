// The display operations of notice over an SDL2 window: the 320x200 frame is
// kept here as palette indices and drawn into the window surface, at 4:3,
// nearest-neighbour, full screen on the desktop or else in a window.
#include "platform/sdl/sdl_screen.h"

#include <SDL.h>
#include <string.h>

#include "notice/notice_platform.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/shared_palette.h"

namespace {

constexpr int kWindowWidth = 960;  // when full screen is not available
constexpr int kWindowHeight = 720;

SDL_Window* window = nullptr;
uint8_t frame[kFrameSize];
PaletteChanges entriesInRow[kFrameHeight];  // which indices each frame row holds
bool wholeScreenStale = true;

ScreenRect area;  // of the current window surface; measured on every whole redraw

void NoteEntriesInRows() {
  memset(entriesInRow, 0, sizeof entriesInRow);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t index = frame[y * kFrameWidth + x];
      entriesInRow[y].words[index / 32] |= 1u << (index % 32);
    }
  }
}

bool RowHoldsChange(int row, const PaletteChanges& changes) {
  for (int word = 0; word < 8; ++word) {
    if ((entriesInRow[row].words[word] & changes.words[word]) != 0) return true;
  }
  return false;
}

void MapColours(const SDL_PixelFormat* format, uint32_t* colours) {
  for (int entry = 0; entry < 256; ++entry) {
    const VgaColour colour = LoadSharedPaletteEntry(static_cast<uint8_t>(entry));
    colours[entry] = SDL_MapRGB(format, Intensity8(colour.red), Intensity8(colour.green),
                                Intensity8(colour.blue));
  }
}

// Paints the rows in need into a 32-bit surface and lists the screen bands
// they cover, adjacent rows merged. Returns the number of bands.
int PaintRows(SDL_Surface* surface, bool whole, const PaletteChanges& changes,
              SDL_Rect* bands) {
  uint32_t colours[256];
  MapColours(surface->format, colours);
  uint32_t* pixels = static_cast<uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  int bandCount = 0;
  bool extending = false;
  for (int row = 0; row < kFrameHeight; ++row) {
    if (!whole && !RowHoldsChange(row, changes)) {
      extending = false;
      continue;
    }
    if (whole) {
      PaintFrameRow(frame, row, colours, area, pixels, pitch);
    } else {
      PaintChangedPixels(frame, row, changes, colours, area, pixels, pitch);
    }
    const int top = FrameRowTop(area, row);
    const int end = FrameRowTop(area, row + 1);
    if (extending) {
      bands[bandCount - 1].h = end - bands[bandCount - 1].y;
    } else {
      bands[bandCount++] = {area.x, top, area.width, end - top};
      extending = true;
    }
  }
  return bandCount;
}

void PaintBorders(SDL_Surface* surface) {
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

SDL_Window* OpenWindow() {
  const Uint32 shown = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  SDL_Window* opened = SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight,
                                        shown | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (opened != nullptr) return opened;
  return SDL_CreateWindow("TuneYard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          kWindowWidth, kWindowHeight, shown);
}

}  // namespace

bool ScreenIsOpen() { return window != nullptr; }

void RedrawWholeScreen() { wholeScreenStale = true; }

void PresentScreenChanges() {
  if (window == nullptr) return;
  const PaletteChanges changes = TakeSharedPaletteChanges();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;  // 32-bit displays only
  const bool whole = wholeScreenStale;
  wholeScreenStale = false;
  static SDL_Rect bands[kFrameHeight];
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (whole) {
    area = FrameArea(surface->w, surface->h);
    PaintBorders(surface);
  }
  const int bandCount = PaintRows(surface, whole, changes, bands);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window);
  } else if (bandCount > 0) {
    SDL_UpdateWindowSurfaceRects(window, bands, bandCount);
  }
}

void SetPictureMode() {
  // The plain software framebuffer: the cheapest way to show a frame that
  // changes a few rows at a time. The environment can still choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  memset(frame, 0, sizeof frame);
  NoteEntriesInRows();
  ResetSharedPalette();
  RedrawWholeScreen();
  if (window == nullptr && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    window = OpenWindow();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
  }
  PresentScreenChanges();
}

void SetTextMode() {
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
  }
  SDL_Quit();
}

void CopyPictureToFrame(const uint8_t* picture) {
  for (int i = 0; i < kFrameSize; ++i) frame[i] = picture[i];
  NoteEntriesInRows();
  RedrawWholeScreen();
}

void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC keeps the low six bits of each component.
  StoreSharedPaletteEntry(entry, {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                                  static_cast<uint8_t>(blue & 63)});
}
