// The display-free parts of the SDL platform: tick schedule, key filter,
// default palette and its intensities, palette store, frame scaler.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/keystroke_filter.h"
#include "platform/sdl/shared_palette.h"
#include "platform/sdl/tick_schedule.h"
#include "platform/sdl/vga_palette.h"

namespace {

struct DeadlineCase {
  uint64_t tick;
  uint64_t nanoseconds;  // floor(tick * 65536e9 / 1193182)
};

// clang-format off
const DeadlineCase kDeadlineCases[] = {
  {0,               0},
  {1,               54925401},
  {2,               109850802},
  {18,              988657220},
  {1193182,         65536000000000},        // exactly 65,536 s
  {1193183,         65536054925401},
  {137438953472,    7548889653666407974},   // 2^37 ticks, some 240 years
};
// clang-format on

TEST(TickDeadline, IsExactAtEveryScale) {
  for (const DeadlineCase& c : kDeadlineCases) {
    EXPECT_EQ(TickDeadlineNanoseconds(c.tick), c.nanoseconds) << "tick " << c.tick;
  }
}

TEST(TickDeadline, StepsByOnePeriodWithoutDrift) {
  for (uint64_t tick = 0; tick < 5000; ++tick) {
    const uint64_t gap = TickDeadlineNanoseconds(tick + 1) - TickDeadlineNanoseconds(tick);
    ASSERT_TRUE(gap == 54925401 || gap == 54925402) << "tick " << tick << ": " << gap;
  }
}

struct KeyCase {
  SDL_Keycode key;
  bool makesKeystroke;
};

// clang-format off
const KeyCase kKeyCases[] = {
  {SDLK_LSHIFT,      false}, {SDLK_RSHIFT,       false},
  {SDLK_LCTRL,       false}, {SDLK_RCTRL,        false},
  {SDLK_LALT,        false}, {SDLK_RALT,         false}, {SDLK_MODE, false},
  {SDLK_LGUI,        false}, {SDLK_RGUI,         false},
  {SDLK_CAPSLOCK,    false}, {SDLK_NUMLOCKCLEAR, false}, {SDLK_SCROLLLOCK, false},
  {SDLK_a,           true},  {SDLK_c,            true},  // Ctrl-C is a keystroke too
  {SDLK_SPACE,       true},  {SDLK_RETURN,       true},  {SDLK_ESCAPE, true},
  {SDLK_F1,          true},  {SDLK_F12,          true},
  {SDLK_UP,          true},  {SDLK_PAGEDOWN,     true},  {SDLK_KP_ENTER, true},
};
// clang-format on

TEST(MakesKeystroke, AllButTheStateKeys) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(MakesKeystroke(c.key), c.makesKeystroke) << "key " << c.key;
  }
}

TEST(Intensity8, ScalesSixBitsTo255) {
  // clang-format off
  const struct { uint8_t component; uint8_t intensity; } cases[] = {
    {0, 0}, {1, 4}, {2, 8}, {21, 85}, {32, 130}, {40, 162}, {42, 170}, {57, 231}, {63, 255},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(Intensity8(c.component), c.intensity) << +c.component;
}

TEST(VgaDefaultPalette, HoldsTheModeColours) {
  // clang-format off
  const struct { int entry; VgaColour colour; } cases[] = {
    {0,   { 0,  0,  0}}, {1,   { 0,  0, 42}}, {3,   { 0, 42, 42}}, {6,   {42, 21,  0}},
    {7,   {42, 42, 42}}, {8,   {21, 21, 21}}, {15,  {63, 63, 63}}, {16,  { 0,  0,  0}},
    {17,  { 5,  5,  5}}, {31,  {63, 63, 63}}, {32,  { 0,  0, 63}}, {40,  {63,  0,  0}},
    {44,  {63, 63,  0}}, {48,  { 0, 63,  0}}, {104, { 0,  0, 28}}, {176, { 0,  0, 16}},
    {247, {11, 12, 16}}, {248, { 0,  0,  0}}, {255, { 0,  0,  0}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const VgaColour& actual = kVgaDefaultPalette[c.entry];
    EXPECT_EQ(actual.red, c.colour.red) << "entry " << c.entry;
    EXPECT_EQ(actual.green, c.colour.green) << "entry " << c.entry;
    EXPECT_EQ(actual.blue, c.colour.blue) << "entry " << c.entry;
  }
}

TEST(SharedPalette, MarksEachWrittenEntryOnce) {
  ResetSharedPalette();
  PaletteChanges changes = TakeSharedPaletteChanges();
  for (int entry = 0; entry < 256; ++entry) EXPECT_TRUE(EntryChanged(changes, entry)) << entry;
  EXPECT_EQ(LoadSharedPaletteEntry(1).blue, 42);

  StoreSharedPaletteEntry(16, {57, 57, 57});
  StoreSharedPaletteEntry(3, {2, 2, 2});
  changes = TakeSharedPaletteChanges();
  for (int entry = 0; entry < 256; ++entry) {
    EXPECT_EQ(EntryChanged(changes, entry), entry == 3 || entry == 16) << entry;
  }
  EXPECT_EQ(LoadSharedPaletteEntry(16).green, 57);
  EXPECT_EQ(LoadSharedPaletteEntry(3).blue, 2);
  changes = TakeSharedPaletteChanges();
  for (int entry = 0; entry < 256; ++entry) EXPECT_FALSE(EntryChanged(changes, entry)) << entry;
}

struct AreaCase {
  int screenWidth, screenHeight;
  ScreenRect area;
};

// clang-format off
const AreaCase kAreaCases[] = {
  {320,  240,  {0,   0,   320,  240}},
  {960,  720,  {0,   0,   960,  720}},
  {1920, 1080, {240, 0,   1440, 1080}},   // wide: bars left and right
  {800,  800,  {0,   100, 800,  600}},    // tall: bars above and below
  {321,  240,  {0,   0,   320,  240}},
};
// clang-format on

TEST(FrameArea, IsTheLargestCentred4By3) {
  for (const AreaCase& c : kAreaCases) {
    const ScreenRect area = FrameArea(c.screenWidth, c.screenHeight);
    EXPECT_EQ(area.x, c.area.x) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(area.y, c.area.y) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(area.width, c.area.width) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(area.height, c.area.height) << c.screenWidth << "x" << c.screenHeight;
  }
}

// Paints every row of a frame whose pixel (x, y) holds index (x + 7 * y) % 256
// onto a letterboxed screen and checks each screen pixel against the
// nearest-neighbour source, and the bars for untouched canaries.
TEST(PaintFrameRow, ScalesNearestNeighbourInsideTheArea) {
  for (const AreaCase& c : kAreaCases) {
    std::vector<uint8_t> frame(kFrameSize);
    for (int i = 0; i < kFrameSize; ++i) frame[i] = static_cast<uint8_t>(i % 320 + 7 * (i / 320));
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = 0x1000u + i;
    const uint32_t kCanary = 0xCAFEu;
    std::vector<uint32_t> pixels(c.screenWidth * c.screenHeight, kCanary);
    const ScreenRect area = FrameArea(c.screenWidth, c.screenHeight);
    std::vector<int> columnSource(area.width);
    for (int i = 0; i < area.width; ++i) columnSource[i] = FrameColumnAt(area, i);
    EXPECT_EQ(FrameRowTop(area, 0), area.y);
    EXPECT_EQ(FrameRowTop(area, kFrameHeight), area.y + area.height);
    for (int row = 0; row < kFrameHeight; ++row) {
      PaintFrameRow(frame.data(), row, colours, area, columnSource.data(), pixels.data(),
                    c.screenWidth);
    }
    int wrong = 0;
    for (int y = 0; y < c.screenHeight; ++y) {
      for (int x = 0; x < c.screenWidth; ++x) {
        const bool inside = x >= area.x && x < area.x + area.width && y >= area.y &&
                            y < area.y + area.height;
        uint32_t expected = kCanary;
        if (inside) {
          const int frameX = (x - area.x) * 320 / area.width;
          const int frameY = (y - area.y) * 200 / area.height;
          expected = colours[frame[frameY * 320 + frameX]];
        }
        if (pixels[y * c.screenWidth + x] != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace
