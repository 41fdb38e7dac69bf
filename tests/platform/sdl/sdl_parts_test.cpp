// The display-free parts of the SDL platform: tick schedule, key filter,
// default palette and its intensities, palette store, frame scaler.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "notice/vga_default_palette.h"
#include "platform/sdl/frame_scaler.h"
#include "platform/sdl/shared_palette.h"
#include "platform/sdl/start_and_end.h"
#include "platform/sdl/tick_thread.h"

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
  SharedPalette palette;
  ResetSharedPalette(&palette);
  PaletteChanges changes = TakeSharedPaletteChanges(&palette);
  for (int entry = 0; entry < 256; ++entry) EXPECT_TRUE(EntryChanged(changes, entry)) << entry;
  EXPECT_EQ(LoadSharedPaletteEntry(palette, 1).blue, 42);

  StoreSharedPaletteEntry(&palette, 16, {57, 57, 57});
  StoreSharedPaletteEntry(&palette, 3, {2, 2, 2});
  changes = TakeSharedPaletteChanges(&palette);
  for (int entry = 0; entry < 256; ++entry) {
    EXPECT_EQ(EntryChanged(changes, entry), entry == 3 || entry == 16) << entry;
  }
  EXPECT_EQ(LoadSharedPaletteEntry(palette, 16).green, 57);
  EXPECT_EQ(LoadSharedPaletteEntry(palette, 3).blue, 2);
  changes = TakeSharedPaletteChanges(&palette);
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
  {1280, 1024, {0,   32,  1280, 960}},
  {3840, 2160, {480, 0,   2880, 2160}},
  {1366, 768,  {171, 0,   1024, 768}},    // odd bar widths: the extra column on the right
  {1023, 767,  {0,   0,   1022, 767}},    // 767 * 4 / 3 rounds down
  {7,    5,    {0,   0,   6,    5}},      // smaller than the frame: columns and rows dropped
  {2,    1000, {0,   499, 2,    1}},
  {1,    1,    {0,   0,   1,    0}},      // too small to show a row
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

// A frame whose pixel (x, y) holds index (x + 7 * y) % 256, painted onto
// screens of each shape; every screen pixel is checked against its
// nearest-neighbour source, the bars for untouched canaries.
class PaintedScreen {
 public:
  static constexpr uint32_t kCanary = 0xCAFEu;

  PaintedScreen(int width, int height)
      : width_(width),
        height_(height),
        frame_(kFrameSize),
        pixels_(width * height, kCanary),
        area_(FrameArea(width, height)) {
    for (int i = 0; i < kFrameSize; ++i) frame_[i] = static_cast<uint8_t>(i % 320 + 7 * (i / 320));
    MakeFrameScale(area_, &scale_);
  }

  void PaintAll(const uint32_t* colours) {
    for (int row = 0; row < kFrameHeight; ++row) {
      PaintFrameRow(frame_.data(), row, colours, scale_, pixels_.data(), width_);
    }
  }

  void PaintChanged(const PaletteChanges& changes, const uint32_t* colours) {
    for (int row = 0; row < kFrameHeight; ++row) {
      PaintChangedPixels(frame_.data(), row, changes, colours, scale_, pixels_.data(), width_);
    }
  }

  // Screen pixels that differ from the frame seen through these colours.
  int WrongPixels(const uint32_t* colours) const {
    int wrong = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const bool inside = x >= area_.x && x < area_.x + area_.width && y >= area_.y && y < area_.y + area_.height;
        uint32_t expected = kCanary;
        if (inside) {
          const int frameX = (x - area_.x) * 320 / area_.width;
          const int frameY = (y - area_.y) * 200 / area_.height;
          expected = colours[frame_[frameY * 320 + frameX]];
        }
        if (pixels_[y * width_ + x] != expected) ++wrong;
      }
    }
    return wrong;
  }

  const ScreenRect& area() const { return area_; }

 private:
  int width_, height_;
  std::vector<uint8_t> frame_;
  std::vector<uint32_t> pixels_;
  ScreenRect area_;
  FrameScale scale_;
};

TEST(PaintFrameRow, ScalesNearestNeighbourInsideTheArea) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = 0x1000u + i;
  for (const AreaCase& c : kAreaCases) {
    PaintedScreen screen(c.screenWidth, c.screenHeight);
    const ScreenRect& area = screen.area();
    EXPECT_EQ(FrameRowTop(area, 0), area.y);
    EXPECT_EQ(FrameRowTop(area, kFrameHeight), area.y + area.height);
    EXPECT_EQ(FrameColumnLeft(area, 0), area.x);
    EXPECT_EQ(FrameColumnLeft(area, kFrameWidth), area.x + area.width);
    screen.PaintAll(colours);
    EXPECT_EQ(screen.WrongPixels(colours), 0) << c.screenWidth << "x" << c.screenHeight;
  }
}

TEST(PaintChangedPixels, RepaintsOnlyTheChangedEntries) {
  uint32_t before[256], after[256];
  PaletteChanges changes{};
  for (int i = 0; i < 256; ++i) before[i] = after[i] = 0x1000u + i;
  for (int entry : {3, 16, 255}) {
    after[entry] = 0x2000u + entry;
    changes.words[entry / 32] |= 1u << (entry % 32);
  }
  uint32_t unchangedWrong[256];  // what must not reach the screen: others painted anew
  for (int i = 0; i < 256; ++i) unchangedWrong[i] = EntryChanged(changes, i) ? after[i] : 0xBADu;
  for (const AreaCase& c : kAreaCases) {
    PaintedScreen screen(c.screenWidth, c.screenHeight);
    screen.PaintAll(before);
    screen.PaintChanged(changes, unchangedWrong);
    EXPECT_EQ(screen.WrongPixels(after), 0) << c.screenWidth << "x" << c.screenHeight;
  }
}

// Changes to entries 3 and 16 (and 255 for the third case) in frames with
// runs of every length and gaps of every width.
uint8_t RunsFrame(int i) {
  const int x = i % kFrameWidth, y = i / kFrameWidth;
  return static_cast<uint8_t>((x * x / 7 + y / 3 * 5) % 23 == 0 ? 16 : (x / 3 + y) % 11 == 0 ? 3 : x % 200);
}

PaletteChanges Changes(std::initializer_list<int> entries) {
  PaletteChanges changes{};
  for (int entry : entries) changes.words[entry / 32] |= 1u << (entry % 32);
  return changes;
}

// Every screen pixel showing a changed entry lies in exactly one rectangle,
// no other pixel in more than one, and the rectangles hold at most 1.5 times
// the pixels that change.
TEST(ChangeRects, CoverTheRecolouredPixelsWithinOneAndAHalfTimes) {
  std::vector<uint8_t> frame(kFrameSize);
  for (int i = 0; i < kFrameSize; ++i) frame[i] = RunsFrame(i);
  RowEntries entries;
  NoteRowEntries(frame.data(), &entries);
  static ScreenRect rects[kMaxChangeRects];
  for (const PaletteChanges& changes :
       {Changes({3, 16}), Changes({16}), Changes({3, 16, 255}), Changes({0, 1, 2, 4, 5})}) {
    for (const AreaCase& c : kAreaCases) {
      const ScreenRect area = FrameArea(c.screenWidth, c.screenHeight);
      FrameScale scale;
      MakeFrameScale(area, &scale);
      const int count = ChangeRects(frame.data(), entries, changes, scale, rects);
      std::vector<uint8_t> covered(c.screenWidth * c.screenHeight, 0);
      long long sent = 0, recoloured = 0;
      for (int i = 0; i < count; ++i) {
        const ScreenRect& r = rects[i];
        ASSERT_TRUE(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= c.screenWidth &&
                    r.y + r.height <= c.screenHeight)
            << c.screenWidth << "x" << c.screenHeight << " rect " << i;
        sent += 1LL * r.width * r.height;
        for (int y = r.y; y < r.y + r.height; ++y) {
          for (int x = r.x; x < r.x + r.width; ++x) ++covered[y * c.screenWidth + x];
        }
      }
      int wrong = 0;
      for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
          const int source = (y - area.y) * 200 / area.height * 320 + (x - area.x) * 320 / area.width;
          const bool changed = EntryChanged(changes, frame[source]);
          recoloured += changed;
          if (changed ? covered[y * c.screenWidth + x] != 1 : covered[y * c.screenWidth + x] > 1) {
            ++wrong;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << c.screenWidth << "x" << c.screenHeight;
      EXPECT_LE(2 * sent, 3 * recoloured) << c.screenWidth << "x" << c.screenHeight;
      if (area.width >= kFrameWidth) {  // every frame column shown
        EXPECT_GT(recoloured, 0) << c.screenWidth << "x" << c.screenHeight;
      }
    }
  }
}

struct MergeCase {
  const char* what;
  int firstLeft, firstRight, secondLeft, secondRight;  // two runs of 16 in frame rows 10..12
  std::vector<ScreenRect> rects;                       // at 960x720: 3 screen columns, 3.6 rows each
};

TEST(ChangeRects, MergeNearRunsAndEqualRows) {
  // clang-format off
  const MergeCase cases[] = {
    {"touching",     100, 110, 110, 120, {{300, 36, 60, 11}}},
    {"narrow gap",   100, 110, 111, 120, {{300, 36, 60, 11}}},
    {"gap at 1.5",   100, 110, 120, 130, {{300, 36, 90, 11}}},  // 30 wide, 20 recoloured
    {"wider gap",    100, 110, 121, 130, {{300, 36, 30, 11}, {363, 36, 27, 11}}},
    {"far apart",    0,   1,   318, 320, {{0, 36, 3, 11}, {954, 36, 6, 11}}},
  };
  // clang-format on
  static ScreenRect rects[kMaxChangeRects];
  FrameScale scale;
  MakeFrameScale(FrameArea(960, 720), &scale);
  for (const MergeCase& c : cases) {
    std::vector<uint8_t> frame(kFrameSize, 7);
    for (int row = 10; row < 13; ++row) {
      for (int x = c.firstLeft; x < c.firstRight; ++x) frame[row * 320 + x] = 16;
      for (int x = c.secondLeft; x < c.secondRight; ++x) frame[row * 320 + x] = 16;
    }
    RowEntries entries;
    NoteRowEntries(frame.data(), &entries);
    const int count = ChangeRects(frame.data(), entries, Changes({16}), scale, rects);
    ASSERT_EQ(count, static_cast<int>(c.rects.size())) << c.what;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(rects[i].x, c.rects[i].x) << c.what;
      EXPECT_EQ(rects[i].y, c.rects[i].y) << c.what;
      EXPECT_EQ(rects[i].width, c.rects[i].width) << c.what;
      EXPECT_EQ(rects[i].height, c.rects[i].height) << c.what;
    }
  }
  std::vector<uint8_t> frame(kFrameSize, 7);
  RowEntries entries;
  NoteRowEntries(frame.data(), &entries);
  EXPECT_EQ(ChangeRects(frame.data(), entries, Changes({16}), scale, rects), 0) << "nothing of 16 shown";

  // The same run in rows 10 and 12 with none in row 11: two rectangles.
  for (int x = 100; x < 110; ++x) frame[10 * 320 + x] = frame[12 * 320 + x] = 16;
  NoteRowEntries(frame.data(), &entries);
  ASSERT_EQ(ChangeRects(frame.data(), entries, Changes({16}), scale, rects), 2) << "a row between without 16";
  EXPECT_EQ(rects[0].y, 36);
  EXPECT_EQ(rects[0].height, 4);
  EXPECT_EQ(rects[1].y, 44);
  EXPECT_EQ(rects[1].height, 3);
}

}  // namespace
