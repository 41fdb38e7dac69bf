// The bench's peer for notice: the way most SDL2 programs show a 320x200
// picture with a changing palette. Each tick (1,193,182 / 65,536 Hz) the
// whole frame is converted to 32-bit colours, uploaded to a streaming
// texture and drawn at 4:3 through an SDL_Renderer. Two palette entries
// pulse, as notice's do; a key ends it.
// Build: g++ -O2 sdl_renderer_peer.cpp $(pkg-config --cflags --libs sdl2)
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint32_t kTickMicroseconds = 54925;  // 65,536 / 1,193,182 s

uint8_t frame[kHeight][kWidth];
uint32_t pixels[kHeight][kWidth];

// Rows of text-like runs in entries 16 and 3 on a background of other
// entries, so that about as many pixels pulse as in notice's picture.
void DrawFrame() {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool name = y >= 40 && y < 56 && (x / 3) % 3 != 0;
      const bool lines = y >= 120 && y < 180 && (y / 8) % 2 == 0 && (x / 2) % 4 != 0;
      frame[y][x] = name ? 16 : lines ? 3 : static_cast<uint8_t>(32 + (x + y) % 64);
    }
  }
}

void Convert(const uint32_t* palette) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[y][x] = palette[frame[y][x]];
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "peer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 960, 720,
                                        SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                 SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                             : nullptr;
  if (texture == nullptr) {
    fprintf(stderr, "peer: %s\n", SDL_GetError());
    return 1;
  }
  DrawFrame();
  uint32_t palette[256];
  for (int entry = 0; entry < 256; ++entry) palette[entry] = 0xFF000000u | static_cast<uint32_t>(entry * 0x010101);
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t next = SDL_GetPerformanceCounter();
  for (int tick = 0;; ++tick) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) return 0;
    }
    const uint32_t grey = static_cast<uint32_t>((tick * 4) % 64 * 4);
    palette[16] = 0xFF000000u | (255 - grey) * 0x010101u;
    palette[3] = 0xFF000000u | grey / 4 * 0x010101u;
    Convert(palette);
    SDL_UpdateTexture(texture, nullptr, pixels, kWidth * 4);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const int shownWidth = width * 3 > height * 4 ? height * 4 / 3 : width;
    const int shownHeight = shownWidth * 3 / 4;
    const SDL_Rect shown = {(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &shown);
    SDL_RenderPresent(renderer);
    next += frequency * kTickMicroseconds / 1000000;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<uint32_t>((next - now) * 1000 / frequency));
  }
}
