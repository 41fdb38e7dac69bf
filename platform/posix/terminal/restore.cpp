#include "platform/posix/terminal/restore.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/terminal/raw_mode.h"
#include "platform/posix/terminal/terminal_answers.h"
#include "platform/posix/terminal/terminal_type.h"

namespace {

constexpr int kOutput = STDOUT_FILENO;
constexpr int kRestoreWriteMilliseconds = 1000;

// Entering full screen. The light grey cursor is visible on the black screen
// in a terminal whose cursor takes the default foreground. Every string ends
// with ST: some terminals (mlterm) lose what follows a BEL-ended one.
constexpr char kEnterFullScreen[] = "\x1b[?1049h\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr char kGreyCursor[] = "\x1b]12;#aaaaaa\x1b\\";
// GNU screen keeps the Alt modes to itself; wrapped in a DCS string it hands
// them on to the terminal it runs in.
constexpr char kAltKeysThroughScreen[] = "\x1bP\x1b[?1036;1039s\x1b[?1036;1039h\x1b\\";

volatile sig_atomic_t alternateScreenShown = 0;
volatile sig_atomic_t asciiSetRestored = 0;

// The cursor colour the terminal reported, NUL-terminated; empty when it
// reported none, and then the colour is never changed.
char cursorColourToGiveBack[kColourTextSize];

// What leaves full screen, made when it is entered so that a signal handler
// only writes it: CAN, colours reset, the alternate screen left first (a
// terminal may lose what follows a string it does not know, and the screen
// matters most), then the Alt modes and the cursor colour put back and the
// cursor shown. It is counted (leaveLength), not terminated; its longest form
// is 82 bytes.
char leaveSequence[96];
volatile sig_atomic_t leaveLength = 0;

void AppendToLeaveSequence(size_t* length, const char* text) {
  const size_t size = strlen(text);
  if (*length + size > sizeof leaveSequence) return;
  memcpy(leaveSequence + *length, text, size);  // NOLINT(bugprone-not-null-terminated-result)
  *length += size;
}

// The colour is set back as reported, for the terminals that do not know
// OSC 112 (st, rxvt-unicode, terminology); OSC 112 follows for those whose
// report cannot be taken literally: alacritty answers black for its default
// cursor, which takes the colours of the cell under it. Where a shell had set
// the colour itself, a terminal that knows OSC 112 then shows its configured
// one.
void PrepareLeaveSequence(bool throughScreen) {
  size_t length = 0;
  AppendToLeaveSequence(&length, "\x18\x1b[m\x1b[?1049l\x1b[?1036;1039r");
  if (throughScreen) AppendToLeaveSequence(&length, "\x1bP\x1b[?1036;1039r\x1b\\");
  if (cursorColourToGiveBack[0] != '\0') {
    AppendToLeaveSequence(&length, "\x1b]12;");
    AppendToLeaveSequence(&length, cursorColourToGiveBack);
    AppendToLeaveSequence(&length, "\x1b\\\x1b]112\x1b\\");
  }
  AppendToLeaveSequence(&length, "\x1b[?25h");
  leaveLength = static_cast<sig_atomic_t>(length);
}

long long MonotonicMilliseconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within the time, one byte per write: POLLOUT
// promises room for at least one byte, and a larger write to a terminal waits
// until all of it fits.
void WriteWithin(int milliseconds, const char* data, size_t size) {
  const long long deadline = MonotonicMilliseconds() + milliseconds;
  while (size > 0) {
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return;
    struct pollfd wait = {kOutput, POLLOUT, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (wait.revents & POLLOUT) == 0) return;  // the time is up, or the terminal is gone
    const ssize_t written = write(kOutput, data, 1);
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return;
    ++data;
    --size;
  }
}

// RestoreTerminal and RestoreTerminalFromSignal.
void Restore(bool fromSignal) {
  PutBackUserModes();
  static const char kReset[] = "\x18\x1b[m\x1b[?25h";
  const char* bytes = kReset;
  size_t size = sizeof kReset - 1;
  if (alternateScreenShown) {
    bytes = leaveSequence;
    size = static_cast<size_t>(leaveLength);
  }
  static const char kAsciiSet[] = "\x1b(B";
  if (fromSignal) {
    WriteWithin(kRestoreWriteMilliseconds, bytes, size);
    if (asciiSetRestored) WriteWithin(kRestoreWriteMilliseconds, kAsciiSet, sizeof kAsciiSet - 1);
  } else {
    WriteAll(bytes + 1, size - 1);  // without the CAN
    if (asciiSetRestored) WriteAll(kAsciiSet, sizeof kAsciiSet - 1);
  }
  alternateScreenShown = 0;
}

}  // namespace

void WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(kOutput, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void SetCursorColourToGiveBack(const char* colour) {
  const size_t size = strlen(colour);
  if (alternateScreenShown || size >= sizeof cursorColourToGiveBack) return;
  memcpy(cursorColourToGiveBack, colour, size + 1);
}

void AppendEnterFullScreen(std::string* out) {
  const bool throughScreen = UnderGnuScreen();
  PrepareLeaveSequence(throughScreen);
  out->append(kEnterFullScreen);
  if (throughScreen) out->append(kAltKeysThroughScreen);
  if (cursorColourToGiveBack[0] != '\0') out->append(kGreyCursor);
  alternateScreenShown = 1;
}

bool FullScreenEntered() { return alternateScreenShown != 0; }

void RestoreAsciiCharacterSet() { asciiSetRestored = 1; }

void RestoreTerminal() { Restore(false); }

void RestoreTerminalFromSignal() { Restore(true); }
