// Looks at the notice screen on an X display from outside, for the end-to-end
// tests and the benchmark. Reads the root window, so it sees what the display
// shows, whatever the program believes it drew.
//
//   notice_probe frame          checks the whole frame once: the picture in the
//                               VGA default palette, entries 16 and 3 at greys of
//                               the pulse; prints "tick N 16=L 3=L" (N: 1..462)
//   notice_probe screen         the same for every pixel of the screen: the frame
//                               scaled to 4:3, nearest-neighbour, centred, and
//                               black around it
//   notice_probe wait-frame S   waits up to S seconds for a frame to check out;
//                               prints the CLOCK_REALTIME nanoseconds it did
//   notice_probe watch S        follows entry 16 for S seconds; prints the ticks
//                               seen and their rate
//   notice_probe ticks N S      waits up to S seconds until entry 16 has changed
//                               N times on the screen: notice has gone N times
//                               round its loop, handling its events, since
//   notice_probe close WINDOW   asks the window to close, as a window manager does
//   notice_probe snapshot FILE  waits for tick 23 of the cycle (16 white, 3 at
//                               its brightest but one) and saves the screen as PPM
//
// With NOTICE_PROBE_MONITOR=WxH+X+Y the frame is looked for on that part of
// the screen (one monitor of several); `screen` still checks every pixel of
// the screen, black everywhere outside the frame.
//
// With NOTICE_PROBE_IMAGE=FILE, `frame` and `screen` check that binary PPM
// file (a screenshot of a Wayland output, say) in place of the X root, and
// no X display is opened.
//
// Exit code 0 on success, 1 when the screen is not as expected, 2 on misuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <initializer_list>
#include <vector>

#include "notice/picture/notice_picture.h"
#include "notice/vga_default_palette.h"
#include "platform/sdl/frame_scaler.h"
#include "tests/notice/expected_pulse.h"

namespace {

constexpr int kCycle = kPulseCycle;
using Levels = PulseLevels;

double NowSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Colours as the screen holds them: each component kept to the bits its
// visual has (8 on a 24-bit screen, 5 or 6 on a 16-bit one). A colour shown
// there is its 8-bit intensity with the low bits dropped.
struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

struct Channel {
  unsigned long mask;
  int shift, bits;
};

Channel channels[3];  // red, green, blue of the root window's visual

void LearnChannels(const unsigned long (&masks)[3]) {
  for (int i = 0; i < 3; ++i) {
    Channel& channel = channels[i];
    channel.mask = masks[i];
    channel.shift = masks[i] == 0 ? 0 : __builtin_ctzl(masks[i]);
    channel.bits = __builtin_popcountl(masks[i]);
    if (channel.bits > 8) channel.bits = 8;
  }
}

int Component(unsigned long pixel, const Channel& channel) {
  return static_cast<int>((pixel & channel.mask) >> channel.shift) >>
         (__builtin_popcountl(channel.mask) - channel.bits);
}

// The pixels of one look at the screen: a part of the X root, or the whole
// of an image file.
struct Capture {
  XImage* image = nullptr;         // from the X root, or else
  std::vector<unsigned char> rgb;  // the file's: red, green, blue bytes, width pixels a row
  int width = 0, height = 0;
};

Capture CaptureOf(XImage* image) {
  Capture capture;
  capture.image = image;
  if (image != nullptr) {
    capture.width = image->width;
    capture.height = image->height;
  }
  return capture;
}

void Release(Capture* capture) {
  if (capture->image != nullptr) XDestroyImage(capture->image);
  capture->image = nullptr;
}

// An image file's channels are 8 bits each, in that order.
constexpr unsigned long kImageMasks[3] = {0xff0000, 0x00ff00, 0x0000ff};

// The size line of a PPM header, "W H": false unless both are positive.
bool ParseSize(const char* line, int* width, int* height) {
  char* end = nullptr;
  const long w = strtol(line, &end, 10);
  const char* rest = end;
  const long h = strtol(rest, &end, 10);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return end != rest && *end == '\n' && w > 0 && h > 0 && w < 65536 && h < 65536;
}

// A binary PPM of 8-bit components with its header on three lines, as grim
// and WritePpm write it. False for anything else.
bool ReadPpm(const char* path, Capture* capture) {
  FILE* in = fopen(path, "rb");
  if (in == nullptr) return false;
  char magic[8] = {}, size[32] = {}, maximum[8] = {};
  int width = 0, height = 0;
  const bool header = fgets(magic, sizeof magic, in) != nullptr && strcmp(magic, "P6\n") == 0 &&
                      fgets(size, sizeof size, in) != nullptr && ParseSize(size, &width, &height) &&
                      fgets(maximum, sizeof maximum, in) != nullptr && strcmp(maximum, "255\n") == 0;
  capture->rgb.resize(header ? size_t{3} * width * height : 0);
  const bool whole = header && fread(capture->rgb.data(), 1, capture->rgb.size(), in) == capture->rgb.size();
  fclose(in);
  capture->width = whole ? width : 0;
  capture->height = whole ? height : 0;
  return whole;
}

Rgb PixelOf(const Capture& capture, int x, int y) {
  if (capture.image == nullptr) {
    const unsigned char* rgb = &capture.rgb[3 * (static_cast<size_t>(y) * capture.width + x)];
    return {rgb[0], rgb[1], rgb[2]};
  }
  const unsigned long pixel = XGetPixel(capture.image, x, y);
  return {Component(pixel, channels[0]), Component(pixel, channels[1]), Component(pixel, channels[2])};
}

Rgb Shown(const VgaColour& colour) {
  return {Intensity8(colour.red) >> (8 - channels[0].bits), Intensity8(colour.green) >> (8 - channels[1].bits),
          Intensity8(colour.blue) >> (8 - channels[2].bits)};
}

// The 8-bit intensity of a component read from the screen.
int Full8(int component, const Channel& channel) { return component << (8 - channel.bits); }

struct XScreenView {
  Display* display = nullptr;
  Window root = 0;
  const char* imageFile = nullptr;  // read in place of the root when set
  int width = 0, height = 0;
  ScreenRect area{};
};

// The whole screen as it shows now.
bool TakeCapture(const XScreenView& screen, Capture* capture) {
  if (screen.imageFile != nullptr) {
    return ReadPpm(screen.imageFile, capture) && capture->width == screen.width && capture->height == screen.height;
  }
  *capture = CaptureOf(XGetImage(screen.display, screen.root, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap));
  return capture->image != nullptr;
}

// The size and the channels of the screen, from the X root or the file.
bool LearnScreen(XScreenView* screen) {
  screen->imageFile = getenv("NOTICE_PROBE_IMAGE");
  if (screen->imageFile != nullptr) {
    Capture capture;
    if (!ReadPpm(screen->imageFile, &capture)) return false;
    screen->width = capture.width;
    screen->height = capture.height;
    LearnChannels(kImageMasks);
    return true;
  }
  screen->display = XOpenDisplay(nullptr);
  if (screen->display == nullptr) return false;
  screen->root = DefaultRootWindow(screen->display);
  XWindowAttributes attributes;
  XGetWindowAttributes(screen->display, screen->root, &attributes);
  screen->width = attributes.width;
  screen->height = attributes.height;
  XImage* image = XGetImage(screen->display, screen->root, 0, 0, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  LearnChannels(masks);
  XDestroyImage(image);
  return true;
}

bool OpenScreen(XScreenView* screen) {
  if (!LearnScreen(screen)) return false;
  screen->area = FrameArea(screen->width, screen->height);
  const char* monitor = getenv("NOTICE_PROBE_MONITOR");
  if (monitor != nullptr) {
    // WxH+X+Y: four numbers, each ended by the separator that follows it.
    long numbers[4];
    const char separators[4] = {'x', '+', '+', '\0'};
    const char* text = monitor;
    for (int i = 0; i < 4; ++i) {
      char* end = nullptr;
      numbers[i] = strtol(text, &end, 10);
      if (end == text || *end != separators[i]) return false;
      text = end + 1;
    }
    screen->area = FrameArea(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
    screen->area.x += static_cast<int>(numbers[2]);
    screen->area.y += static_cast<int>(numbers[3]);
  }
  return true;
}

// The screen pixel at the centre of frame pixel (x, y).
void ScreenPoint(const XScreenView& screen, int x, int y, int* sx, int* sy) {
  *sx = screen.area.x + (2 * x + 1) * screen.area.width / (2 * kFrameWidth);
  *sy = screen.area.y + (2 * y + 1) * screen.area.height / (2 * kFrameHeight);
}

Rgb ShownGrey(int level) {
  const uint8_t grey = static_cast<uint8_t>(level);
  return Shown(VgaColour{grey, grey, grey});
}

// The 6-bit level whose grey this is (the first that looks so), or -1.
int GreyLevel(const Rgb& rgb) {
  for (int level = 0; level < 64; ++level) {
    if (rgb == ShownGrey(level)) return level;
  }
  return -1;
}

// The first pixel of the picture holding that index.
int FirstPixelOf(uint8_t index) {
  for (int i = 0; i < kFrameSize; ++i) {
    if (NoticePicture[i] == index) return i;
  }
  return -1;
}

// The screen pixel at the centre of the first frame pixel holding that index.
void ScreenPointOfFirst(const XScreenView& screen, uint8_t index, int* sx, int* sy) {
  const int at = FirstPixelOf(index);
  ScreenPoint(screen, at % kFrameWidth, at / kFrameWidth, sx, sy);
}

// The tick (1..462) on which 16 and 3 show these colours, or 0. The display
// may catch one entry a tick ahead of the other, never more. On a screen of
// fewer than 8 bits a component, neighbouring levels look alike: the first
// tick that fits is taken.
int TickShowing(const Levels& levels, const Rgb& shown16, const Rgb& shown3) {
  for (int n = 0; n < kCycle; ++n) {
    if (!(ShownGrey(levels.grey16[n]) == shown16)) continue;
    for (int lag : {0, -1, 1}) {
      if (ShownGrey(levels.grey3[(n + lag + kCycle) % kCycle]) == shown3) return n + 1;
    }
  }
  return 0;
}

// Checks every frame pixel of one capture; prints what it found.
// With everyPixel, every pixel of the screen instead: each screen pixel of
// the 4:3 area shows its nearest frame pixel, everything around it is black.
bool CheckFrame(const XScreenView& screen, const Levels& levels, bool quiet, bool everyPixel = false) {
  Capture image;
  if (!TakeCapture(screen, &image)) {
    if (!quiet) printf("no capture of the whole %dx%d screen\n", screen.width, screen.height);
    return false;
  }
  int sx, sy;
  ScreenPointOfFirst(screen, 16, &sx, &sy);
  const Rgb shown16 = PixelOf(image, sx, sy);
  ScreenPointOfFirst(screen, 3, &sx, &sy);
  const Rgb shown3 = PixelOf(image, sx, sy);
  int wrong = 0;
  const ScreenRect& area = screen.area;
  for (int y = 0; everyPixel && y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      Rgb expected = {0, 0, 0};
      int index = -1;
      if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) {
        index = NoticePicture[(y - area.y) * kFrameHeight / area.height * kFrameWidth +
                              (x - area.x) * kFrameWidth / area.width];
        expected = index == 16 ? shown16 : index == 3 ? shown3 : Shown(kVgaDefaultPalette[index]);
      }
      const Rgb actual = PixelOf(image, x, y);
      if (actual == expected) continue;
      if (wrong++ == 0 && !quiet) {
        printf("screen pixel (%d, %d), index %d: shown %d,%d,%d, expected %d,%d,%d\n", x, y, index, actual.red,
               actual.green, actual.blue, expected.red, expected.green, expected.blue);
      }
    }
  }
  for (int y = 0; !everyPixel && y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t index = NoticePicture[y * kFrameWidth + x];
      const Rgb expected = index == 16 ? shown16 : index == 3 ? shown3 : Shown(kVgaDefaultPalette[index]);
      ScreenPoint(screen, x, y, &sx, &sy);
      const Rgb actual = PixelOf(image, sx, sy);
      if (actual == expected) continue;
      if (wrong++ == 0 && !quiet) {
        printf("pixel (%d, %d), index %d: shown %d,%d,%d, expected %d,%d,%d\n", x, y, index, actual.red, actual.green,
               actual.blue, expected.red, expected.green, expected.blue);
      }
    }
  }
  Release(&image);
  const int level16 = GreyLevel(shown16), level3 = GreyLevel(shown3);
  const int tick = TickShowing(levels, shown16, shown3);
  if (!quiet) {
    printf("tick %d 16=%d 3=%d wrong=%d\n", tick, level16, level3, wrong);
  }
  return wrong == 0 && tick != 0;
}

// The level entry 16 shows now, read from one pixel.
int Level16(const XScreenView& screen, int sx, int sy) {
  Capture image = CaptureOf(XGetImage(screen.display, screen.root, sx, sy, 1, 1, AllPlanes, ZPixmap));
  if (image.image == nullptr) return -1;
  const int level = GreyLevel(PixelOf(image, 0, 0));
  Release(&image);
  return level;
}

// Entry 16 changes on every tick but the first, so each change is one tick.
int Watch(const XScreenView& screen, double seconds) {
  int sx, sy;
  ScreenPointOfFirst(screen, 16, &sx, &sy);
  int last = Level16(screen, sx, sy);
  int changes = 0;
  double firstChange = 0, lastChange = 0;
  const double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    const int level = Level16(screen, sx, sy);
    if (level != last) {
      lastChange = NowSeconds();
      if (changes++ == 0) firstChange = lastChange;
      last = level;
    }
    const timespec pause = {0, 500000};
    nanosleep(&pause, nullptr);
  }
  if (changes < 2) {
    printf("ticks seen: %d\n", changes);
    return 1;
  }
  const double span = lastChange - firstChange;
  const double rate = (changes - 1) / span;
  const double expectedRate = 1193182.0 / 65536.0;
  printf("ticks %d over %.3f s: %.4f Hz (expected %.4f Hz), drift %+.2f ticks\n", changes - 1, span, rate, expectedRate,
         (changes - 1) - span * expectedRate);
  return 0;
}

// Waits for `count` changes of entry 16; each is a frame notice presented
// after handling the events that came before it.
int AwaitTicks(const XScreenView& screen, int count, double seconds) {
  int sx, sy;
  ScreenPointOfFirst(screen, 16, &sx, &sy);
  int last = Level16(screen, sx, sy);
  int changes = 0;
  const double end = NowSeconds() + seconds;
  while (changes < count && NowSeconds() < end) {
    const int level = Level16(screen, sx, sy);
    if (level != last) ++changes;
    last = level;
    const timespec pause = {0, 500000};
    nanosleep(&pause, nullptr);
  }
  printf("ticks seen: %d of %d\n", changes, count);
  return changes >= count ? 0 : 1;
}

bool WritePpm(const Capture& image, const char* path) {
  FILE* out = fopen(path, "wb");
  if (out == nullptr) return false;
  fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb rgb = PixelOf(image, x, y);
      fputc(Full8(rgb.red, channels[0]), out);
      fputc(Full8(rgb.green, channels[1]), out);
      fputc(Full8(rgb.blue, channels[2]), out);
    }
  }
  return fclose(out) == 0;
}

// Polls whole captures until one shows the picture on tick 23, then saves it.
int Snapshot(const XScreenView& screen, const Levels& levels, const char* path) {
  constexpr int kBrightTick = 23;
  const double end = NowSeconds() + 60;
  while (NowSeconds() < end) {
    Capture image;
    if (!TakeCapture(screen, &image)) return 1;
    int sx, sy;
    ScreenPointOfFirst(screen, 16, &sx, &sy);
    const int level16 = GreyLevel(PixelOf(image, sx, sy));
    ScreenPointOfFirst(screen, 3, &sx, &sy);
    const int level3 = GreyLevel(PixelOf(image, sx, sy));
    const bool wanted = level16 == levels.grey16[kBrightTick - 1] && level3 == levels.grey3[kBrightTick - 1];
    const bool saved = wanted && WritePpm(image, path);
    Release(&image);
    if (saved) return 0;
  }
  return 1;
}

// What a window manager sends when the user closes the window.
int Close(const XScreenView& screen, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(screen.display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(screen.display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(screen.display, window, False, NoEventMask, &event);
  XSync(screen.display, False);
  return 0;
}

// A number of seconds, or -1 for text that is not one.
double SecondsOf(const char* text) {
  char* end = nullptr;
  const double seconds = strtod(text, &end);
  return end != text && *end == '\0' && seconds >= 0 ? seconds : -1;
}

int Usage() {
  fprintf(stderr,
          "usage: notice_probe frame | screen | wait-frame S | watch S | ticks N S | close WINDOW | snapshot FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  XScreenView screen;
  if (!OpenScreen(&screen)) {
    fprintf(stderr, "notice_probe: cannot open %s\n", screen.imageFile != nullptr ? screen.imageFile : "the display");
    return 2;
  }
  const Levels levels = ExpectedPulseLevels();
  if (strcmp(argv[1], "frame") == 0) return CheckFrame(screen, levels, false) ? 0 : 1;
  if (strcmp(argv[1], "screen") == 0) return CheckFrame(screen, levels, false, true) ? 0 : 1;
  // The rest follow the screen as it changes, which a file does not.
  if (argc < 3 || screen.imageFile != nullptr) return Usage();
  const double seconds = SecondsOf(argv[2]);
  if (strcmp(argv[1], "wait-frame") == 0) {
    if (seconds < 0) return Usage();
    const double end = NowSeconds() + seconds;
    while (NowSeconds() < end) {
      if (CheckFrame(screen, levels, true)) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        return 0;
      }
    }
    return 1;
  }
  if (strcmp(argv[1], "watch") == 0) return seconds < 0 ? Usage() : Watch(screen, seconds);
  if (strcmp(argv[1], "ticks") == 0) {
    const double limit = argc > 3 ? SecondsOf(argv[3]) : -1;
    const int count = static_cast<int>(seconds);
    return count < 1 || limit < 0 ? Usage() : AwaitTicks(screen, count, limit);
  }
  if (strcmp(argv[1], "snapshot") == 0) return Snapshot(screen, levels, argv[2]);
  if (strcmp(argv[1], "close") == 0) return Close(screen, strtoul(argv[2], nullptr, 0));
  return Usage();
}
