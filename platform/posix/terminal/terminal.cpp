// The screen and keyboard entry points of setup/setup_platform.h on a POSIX
// terminal. A presented model is drawn only when the program is about to wait
// for a key and none is waiting (and before a beep, and at the end), so keys
// typed ahead or pasted cost one frame, not one for each key.
#include "platform/posix/terminal/terminal.h"

#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/terminal/charset.h"
#include "platform/posix/terminal/colour_question.h"
#include "platform/posix/terminal/display.h"
#include "platform/posix/terminal/key_queue.h"
#include "platform/posix/terminal/raw_mode.h"
#include "platform/posix/terminal/restore.h"
#include "platform/posix/terminal/signals.h"
#include "platform/posix/terminal/terminal_type.h"
#include "setup/setup_platform.h"

namespace {

constexpr int kInput = STDIN_FILENO;

bool started = false;
bool cursorColourAsked = false;
KeyQueue keys;
KeyCharset keyCharset;

// The locale's character set is the terminal's: main has set LC_CTYPE.
void Start() {
  if (started) return;
  started = true;
  const char* codeset = nl_langinfo(CODESET);
  StartDisplay(codeset);
  if (BuildKeyCharset(codeset, &keyCharset)) keys.charset = &keyCharset;
  InstallSignalHandlers();
}

void ReadInput() {
  uint8_t bytes[kKeyReadSize];
  const ssize_t count = read(kInput, bytes, sizeof bytes);
  if (count > 0) {
    TakeKeyBytes(&keys, bytes, static_cast<size_t>(count), ModelIsHidden());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    EndKeyInput(&keys, ModelIsHidden());  // end of file, EIO after a hang-up, or no terminal at all
  }
}

// Once, right before full screen is first entered, and only in raw mode,
// where the answer is neither echoed nor held for a line.
void AskCursorColourOnce() {
  if (cursorColourAsked || !FullScreenPending() || !RawModeIsSet() || !CursorColourWanted()) return;
  cursorColourAsked = true;
  char colour[kColourTextSize];
  if (AskCursorColour(&keys, ModelIsHidden(), colour)) SetCursorColourToGiveBack(colour);
}

void Draw(bool beep) {
  AskCursorColourOnce();
  DrawPresentedScreen(beep);
}

// With the queue empty: takes what input is there, or else draws and waits
// for input, the Esc timeout or a signal; the queue may still be empty after.
// Not inlined, so that a key already queued is taken without its frame.
[[gnu::noinline]] void AwaitKeys() {
  struct pollfd waits[2] = {{kInput, POLLIN, 0}, {WakePipe(), POLLIN, 0}};
  const nfds_t count = WakePipe() >= 0 ? 2 : 1;
  int ready = poll(waits, count, 0);
  if (ready == 0) {  // about to wait: the screen must be what the program last presented
    Draw(false);
    if (keys.count > 0 || keys.inputEnded) return;  // typed while the cursor colour was asked
    const int timeout = KeyDecoderIsWaiting(keys.decoder) ? kEscapeTimeoutMilliseconds : -1;
    ready = poll(waits, count, timeout);
  }
  if (ready < 0) {
    if (errno != EINTR) EndKeyInput(&keys, ModelIsHidden());
    return;
  }
  if (ready == 0) {
    TakeKeyTimeout(&keys, ModelIsHidden());
    return;
  }
  if (waits[1].revents & POLLIN) DrainWakePipe();
  if (waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadInput();
}

}  // namespace

bool TerminalIsAvailable() { return isatty(kInput) == 1 && isatty(STDOUT_FILENO) == 1; }

void PlatformInitialScreen(Screen* screen) {
  Start();
  *screen = Screen{};
  for (auto& row : screen->cells) {
    for (Cell& cell : row) cell = {' ', 0x07};
  }
  SetShownScreen(*screen);
}

void PlatformPresent(const Screen& screen) {
  Start();
  SetPresentedScreen(screen);
}

void PlatformBeep() {
  Start();
  Draw(true);
}

void PlatformBreakCheckingOff() {
  Start();
  SetRawModeWanted(true);
  SetRawMode();
}

bool PlatformReadKeystroke(Keystroke* key) {
  while (!TakeQueuedKey(&keys, key)) {
    if (keys.inputEnded) return false;
    AwaitKeys();
  }
  return true;
}

void PlatformEnd() {
  Start();
  Draw(false);
  SetRawModeWanted(false);
  EndInlineScreen();
  // May wait for a terminal that is not read, as any write does; an ending
  // signal still ends the program within the restore's bound.
  RestoreTerminal();
}
