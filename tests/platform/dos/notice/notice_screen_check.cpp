// Checks a screenshot of the DOSBox window (binary PPM, any whole multiple of
// 320x200 or not) against what NOTICE.EXE should show.
//
//   notice_screen_check picture FILE  the picture in the VGA default palette,
//                                     entries 16 and 3 each one grey of the
//                                     pulse; prints "picture tick N 16=L 3=L"
//                                     (N: 1..462, the tick of the cycle)
//   notice_screen_check text FILE     the 80x25 text screen, cleared: black,
//                                     with light grey text at most in the left
//                                     half of the first row (the batch file's
//                                     PAUSE line: 40 columns of 80, or the
//                                     whole row of 40-column text)
//
// Exit code 0 when the screen is as expected, 1 when not (with the reason on
// stderr), 2 on misuse or an unreadable file.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "notice/notice_platform.h"
#include "notice/picture/notice_picture.h"
#include "notice/vga_default_palette.h"
#include "tests/notice/expected_pulse.h"

namespace {

constexpr int kCycle = kPulseCycle;
constexpr int kTextRows = 25;
constexpr int kEntry16 = 16, kEntry3 = 3;  // the pulsing entries

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;  // RGB, rows top first
  Rgb At(int x, int y) const {
    const unsigned char* p = &bytes[3 * (static_cast<size_t>(y) * width + x)];
    return {p[0], p[1], p[2]};
  }
};

bool ReadPpm(const char* path, Screenshot* shot) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  int maximum = 0;
  // NOLINTNEXTLINE(cert-err34-c): DOSBox's own header; the numbers are checked below.
  const int fields = fscanf(file, "P6 %d %d %d", &shot->width, &shot->height, &maximum);
  const bool header = fields == 3 && maximum == 255 && fgetc(file) != EOF;
  bool read = false;
  if (header && shot->width > 0 && shot->height > 0) {
    shot->bytes.resize(3 * static_cast<size_t>(shot->width) * shot->height);
    read = fread(shot->bytes.data(), 1, shot->bytes.size(), file) == shot->bytes.size();
  }
  fclose(file);
  return read;
}

// DOSBox widens a 6-bit DAC component to 8 bits by repeating its top bits.
int Shown8(int component6) { return component6 << 2 | component6 >> 4; }

Rgb ShownColour(const VgaColour& colour) { return {Shown8(colour.red), Shown8(colour.green), Shown8(colour.blue)}; }

// The 6-bit level whose grey this is, or -1.
int GreyLevel(const Rgb& rgb) {
  for (int level = 0; level < 64; ++level) {
    const int grey = Shown8(level);
    if (rgb == Rgb{grey, grey, grey}) return level;
  }
  return -1;
}

// The screenshot pixel at the centre of frame pixel (x, y).
Rgb FramePixel(const Screenshot& shot, int x, int y) {
  return shot.At((2 * x + 1) * shot.width / (2 * kFrameWidth), (2 * y + 1) * shot.height / (2 * kFrameHeight));
}

// The tick of the cycle (1..kCycle) that shows these levels, or 0.
int TickShowing(int shown16, int shown3) {
  static const PulseLevels levels = ExpectedPulseLevels();
  for (int n = 0; n < kCycle; ++n) {
    if (levels.grey16[n] == shown16 && levels.grey3[n] == shown3) return n + 1;
  }
  return 0;
}

int CheckPicture(const Screenshot& shot) {
  int level[256];
  memset(level, -1, sizeof level);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t index = NoticePicture[y * kFrameWidth + x];
      const Rgb seen = FramePixel(shot, x, y);
      if (index != kEntry16 && index != kEntry3) {
        const Rgb expected = ShownColour(kVgaDefaultPalette[index]);
        if (!(seen == expected)) {
          fprintf(stderr, "pixel (%d,%d) index %d is %d,%d,%d, not %d,%d,%d\n", x, y, index, seen.red, seen.green,
                  seen.blue, expected.red, expected.green, expected.blue);
          return 1;
        }
        continue;
      }
      const int grey = GreyLevel(seen);
      if (grey < 0 || (level[index] >= 0 && level[index] != grey)) {
        fprintf(stderr, "pixel (%d,%d) of entry %d is %d,%d,%d, not the grey of the others\n", x, y, index, seen.red,
                seen.green, seen.blue);
        return 1;
      }
      level[index] = grey;
    }
  }
  const int tick = TickShowing(level[kEntry16], level[kEntry3]);
  if (tick == 0) {
    fprintf(stderr, "greys 16=%d 3=%d are no tick of the pulse\n", level[kEntry16], level[kEntry3]);
    return 1;
  }
  printf("picture tick %d 16=%d 3=%d\n", tick, level[kEntry16], level[kEntry3]);
  return 0;
}

int CheckText(const Screenshot& shot) {
  const Rgb black{0, 0, 0}, light_grey{170, 170, 170};
  const int first_row_end = shot.height / kTextRows;
  const int half_row = shot.width / 2;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const Rgb seen = shot.At(x, y);
      const bool allowed = seen == black || (y < first_row_end && x < half_row && seen == light_grey);
      if (!allowed) {
        fprintf(stderr, "screen pixel (%d,%d) is %d,%d,%d: not a cleared text screen\n", x, y, seen.red, seen.green,
                seen.blue);
        return 1;
      }
    }
  }
  printf("text\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Screenshot shot;
  if (argc != 3 || (strcmp(argv[1], "picture") != 0 && strcmp(argv[1], "text") != 0)) {
    fprintf(stderr, "usage: %s picture|text FILE.ppm\n", argv[0]);
    return 2;
  }
  if (!ReadPpm(argv[2], &shot)) {
    fprintf(stderr, "%s: not a readable binary PPM\n", argv[2]);
    return 2;
  }
  return strcmp(argv[1], "picture") == 0 ? CheckPicture(shot) : CheckText(shot);
}
