// Tells how a screen scaled notice's picture, from a snapshot that
// notice_probe saved (PPM, the whole screen, tick 23 of the pulse). Counts
// the pixels of the screen that differ from the picture as notice scales it
// (screen row j shows frame row (j - top) * 200 / height, and so for
// columns), those that differ from nearest-neighbour sampled at pixel
// centres (frame row (j - top + 0.5) * 200 / height, as a compositor samples
// a buffer; on a tie either frame row), and those in a colour none of the
// four frame pixels around that centre has: smoothed pixels. Outside the 4:3
// area every pixel should be black. Prints one line.
// Usage: scaling_check SNAPSHOT.ppm
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "notice/picture/notice_picture.h"
#include "notice/vga_default_palette.h"
#include "platform/sdl/frame_scaler.h"
#include "tests/notice/expected_pulse.h"

namespace {

constexpr int kSnapshotTick = 23;  // notice_probe snapshot's
constexpr int kLargestSide = 4096;

unsigned char screen[3 * kLargestSide * kLargestSide];  // RGB, row after row

uint32_t Rgb(VgaColour colour) {
  return static_cast<uint32_t>(Intensity8(colour.red)) << 16 | static_cast<uint32_t>(Intensity8(colour.green)) << 8 |
         Intensity8(colour.blue);
}

// The screen colour of every palette index at the snapshot's tick.
void ColoursAtSnapshot(uint32_t* colours) {
  for (int entry = 0; entry < 256; ++entry) colours[entry] = Rgb(kVgaDefaultPalette[entry]);
  const PulseLevels levels = ExpectedPulseLevels();
  const uint8_t grey16 = static_cast<uint8_t>(levels.grey16[kSnapshotTick - 1]);
  const uint8_t grey3 = static_cast<uint8_t>(levels.grey3[kSnapshotTick - 1]);
  colours[16] = Rgb({grey16, grey16, grey16});
  colours[3] = Rgb({grey3, grey3, grey3});
}

// Reads the header notice_probe writes ("P6\nW H\n255\n"), leaving the
// pixels to read. False for any other.
bool ReadHeader(FILE* in, int* width, int* height) {
  char line[64];
  if (fgets(line, sizeof line, in) == nullptr || strcmp(line, "P6\n") != 0) return false;
  if (fgets(line, sizeof line, in) == nullptr) return false;
  char* end = nullptr;
  *width = static_cast<int>(strtol(line, &end, 10));
  *height = static_cast<int>(strtol(end, &end, 10));
  if (*end != '\n') return false;
  return fgets(line, sizeof line, in) != nullptr && strcmp(line, "255\n") == 0;
}

// Two frame columns, or rows; the same one twice where there is only one.
struct Pair {
  int first, second;
};

// Along one axis, for the screen pixel at offset from the area's start, the
// area span pixels long holding frameSpan frame pixels: the frame pixel its
// centre falls in, and the one before when the centre lies on their boundary
// (both are then nearest).
Pair NearestAtCentre(int offset, int span, int frameSpan) {
  const long position = (2L * offset + 1) * frameSpan;  // the centre, in frame pixels times 2 * span
  const int pixel = static_cast<int>(position / (2L * span));
  return {pixel, position % (2L * span) == 0 && pixel > 0 ? pixel - 1 : pixel};
}

// The same: the two frame pixels whose centres lie either side of it, those
// a smoothing filter mixes.
Pair EitherSide(int offset, int span, int frameSpan) {
  const long position = (2L * offset + 1) * frameSpan - span;  // half a frame pixel before the centre
  if (position < 0) return {0, 0};
  const int before = static_cast<int>(position / (2L * span));
  return {before, before + 1 < frameSpan ? before + 1 : before};
}

}  // namespace

int main(int argc, char** argv) {
  FILE* in = argc == 2 ? fopen(argv[1], "rb") : nullptr;
  int width = 0, height = 0;
  if (in == nullptr || !ReadHeader(in, &width, &height) || width <= 0 || height <= 0 ||
      3L * width * height > static_cast<long>(sizeof screen) ||
      fread(screen, 3, static_cast<size_t>(width) * height, in) != static_cast<size_t>(width) * height) {
    fprintf(stderr, "usage: scaling_check SNAPSHOT.ppm (a PPM of notice_probe snapshot)\n");
    return 2;
  }
  uint32_t colours[256];
  ColoursAtSnapshot(colours);
  const ScreenRect area = FrameArea(width, height);
  const auto frameColour = [&](int x, int y) { return colours[NoticePicture[y * kFrameWidth + x]]; };
  const auto showsOneOf = [&](uint32_t shown, Pair columns, Pair rows) {
    for (int x : {columns.first, columns.second}) {
      for (int y : {rows.first, rows.second}) {
        if (shown == frameColour(x, y)) return true;
      }
    }
    return false;
  };
  long offNotice = 0, offCentres = 0, smoothed = 0, borderLit = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* pixel = screen + 3 * (static_cast<long>(y) * width + x);
      const uint32_t shown = static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[2];
      const int ax = x - area.x, ay = y - area.y;
      if (ax < 0 || ay < 0 || ax >= area.width || ay >= area.height) {
        borderLit += shown != 0;
        continue;
      }
      offNotice += shown != frameColour(ax * kFrameWidth / area.width, ay * kFrameHeight / area.height);
      offCentres += !showsOneOf(shown, NearestAtCentre(ax, area.width, kFrameWidth),
                                NearestAtCentre(ay, area.height, kFrameHeight));
      smoothed +=
          !showsOneOf(shown, EitherSide(ax, area.width, kFrameWidth), EitherSide(ay, area.height, kFrameHeight));
    }
  }
  printf("%ld px differ from notice's scaling, %ld from nearest at pixel centres, %ld smoothed, %ld lit outside\n",
         offNotice, offCentres, smoothed, borderLit);
  return 0;
}
