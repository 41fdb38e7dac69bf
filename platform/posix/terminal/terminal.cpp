#include "platform/posix/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal/key_queue.h"
#include "platform/posix/terminal/screen_writer.h"
#include "platform/posix/terminal/view.h"
#include "setup/setup_platform.h"

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEscapeTimeoutMilliseconds = 25;

// --- Shared with the signal handlers: only flags, termios and the pipe ------

volatile sig_atomic_t rawModeWanted = 0;  // between PlatformBreakCheckingOff and PlatformEnd
volatile sig_atomic_t rawModeSet = 0;     // the terminal is in raw mode now; savedModes hold the user's
volatile sig_atomic_t alternateScreenShown = 0;
volatile sig_atomic_t redrawRequested = 0;  // after SIGWINCH and SIGCONT
volatile sig_atomic_t presenting = 0;       // a frame is being written
volatile sig_atomic_t stopRequested = 0;    // SIGTSTP came while it was
struct termios savedModes;
struct termios rawModes;
int wakePipe[2] = {-1, -1};  // a handler's byte wakes the key read
sigset_t endingSignals;      // those caught by OnEndingSignal

// Signals whose default action ends the process, besides the real-time ones.
// The kernel delivers a fault even when it is ignored, and abort() undoes an
// ignore, so faults are always caught; any other signal that the parent left
// ignored (nohup, trap '' USR1) stays ignored.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int kOtherEndingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// How long a restore from a signal handler waits in all for the terminal to
// take its bytes: a terminal that is not read must not keep the process from
// ending or stopping.
constexpr int kRestoreWriteMilliseconds = 1000;

// Writes all of it unless the terminal fails. Async-signal-safe.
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

template <size_t N>
void WriteLiteral(const char (&text)[N]) {
  WriteAll(text, N - 1);
}

long long MonotonicMilliseconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes what the terminal takes within the time, one byte per write: POLLOUT
// promises room for at least one byte, and a larger write to a terminal waits
// until all of it fits. Async-signal-safe.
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

// Entering full screen: the alternate screen; Alt (Meta) keys sent as ESC and
// the key, as the key decoder reads them, where the terminal would send them
// as 8-bit characters (xterm's metaSendsEscape and altSendsEscape, saved first
// and restored on the way out); and a light grey cursor, visible on the black
// screen in a terminal whose cursor takes the default foreground.
constexpr char kEnterFullScreen[] = "\x1b[?1049h\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr char kGreyCursor[] = "\x1b]12;#aaaaaa\x07";
// GNU screen keeps those modes to itself; wrapped in a DCS string it hands
// them on to the terminal it runs in.
constexpr char kAltKeysThroughScreen[] = "\x1bP\x1b[?1036;1039s\x1b[?1036;1039h\x1b\\";

// What leaves full screen, made when it is entered so that a signal handler
// only writes it: colours reset, the Alt modes and the cursor colour put back,
// the alternate screen left, the cursor shown.
char leaveSequence[96];
volatile sig_atomic_t leaveLength = 0;

// The sequence is counted (leaveLength), not terminated; its longest form is
// 56 bytes.
void AppendToLeaveSequence(size_t* length, const char* text) {
  const size_t size = strlen(text);
  if (*length + size > sizeof leaveSequence) return;
  memcpy(leaveSequence + *length, text, size);  // NOLINT(bugprone-not-null-terminated-result)
  *length += size;
}

void PrepareLeaveSequence(bool cursorColour, bool throughScreen) {
  size_t length = 0;
  AppendToLeaveSequence(&length, "\x18\x1b[m\x1b[?1036;1039r");
  if (throughScreen) AppendToLeaveSequence(&length, "\x1bP\x1b[?1036;1039r\x1b\\");
  if (cursorColour) AppendToLeaveSequence(&length, "\x1b]112\x07");
  AppendToLeaveSequence(&length, "\x1b[?1049l\x1b[?25h");
  leaveLength = static_cast<sig_atomic_t>(length);
}

// Puts back the user's terminal modes, then leaves the alternate screen, shows
// the cursor and resets the colours. The modes come first and at once
// (TCSANOW): they matter most to the shell and never wait for the terminal.
// From a signal handler the bytes are written within a bounded time and start
// with CAN, which cancels an escape sequence the interrupted program may have
// left half-written. Async-signal-safe.
void RestoreTerminal(bool fromSignal) {
  if (rawModeSet) {
    tcsetattr(kInput, TCSANOW, &savedModes);
    rawModeSet = 0;
  }
  static const char kReset[] = "\x18\x1b[m\x1b[?25h";
  const char* bytes = kReset;
  size_t size = sizeof kReset - 1;
  if (alternateScreenShown) {
    bytes = leaveSequence;
    size = static_cast<size_t>(leaveLength);
  }
  if (fromSignal) {
    WriteWithin(kRestoreWriteMilliseconds, bytes, size);
  } else {
    WriteAll(bytes + 1, size - 1);
  }
  alternateScreenShown = 0;
}

// Async-signal-safe.
void SetRawMode() {
  if (!rawModeSet && tcgetattr(kInput, &savedModes) != 0) return;
  rawModes = savedModes;
  // No signal keys (Ctrl-C is the key 3), no flow control (Ctrl-S and Ctrl-Q
  // are keys), Enter as CR, no echo, bytes as they come, no output processing.
  rawModes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  rawModes.c_cc[VMIN] = 1;
  rawModes.c_cc[VTIME] = 0;
  rawModeSet = 1;  // before the change, so that a signal in between still puts the modes back
  if (tcsetattr(kInput, TCSANOW, &rawModes) != 0) rawModeSet = 0;
}

// Async-signal-safe.
void WakeKeyRead() {
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    const ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe already wakes it
    (void)ignored;
  }
}

// Async-signal-safe.
void SetAction(int signalNumber, void (*handler)(int), int flags, const sigset_t& mask) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = mask;
  sigaction(signalNumber, &action, nullptr);
}

void SetAction(int signalNumber, void (*handler)(int)) {
  sigset_t none;
  sigemptyset(&none);
  SetAction(signalNumber, handler, 0, none);
}

void OnEndingSignal(int signalNumber) {
  // A second ending signal, of any kind, ends the process at once.
  for (int other = 1; other < NSIG; ++other) {
    if (sigismember(&endingSignals, other) == 1) SetAction(other, SIG_DFL);
  }
  sigprocmask(SIG_UNBLOCK, &endingSignals, nullptr);
  rawModeWanted = 0;
  RestoreTerminal(true);
  raise(signalNumber);
}

void OnSuspend(int);

// Gives the terminal back and stops the process until SIGCONT, whose handler
// takes the terminal again. Async-signal-safe.
void StopNow() {
  RestoreTerminal(true);
  SetAction(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  kill(getpid(), SIGTSTP);             // stops here until SIGCONT
  if (rawModeWanted && !rawModeSet) {  // not stopped after all (an orphaned process group)
    SetRawMode();
    redrawRequested = 1;
    WakeKeyRead();
  }
  SetAction(SIGTSTP, OnSuspend);
}

// A stop in the middle of a frame would leave the rest of the frame to be
// written onto the user's screen: the present stops once it is written.
void OnSuspend(int) {
  const int savedErrno = errno;
  if (presenting) {
    stopRequested = 1;
  } else {
    StopNow();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  if (rawModeWanted) SetRawMode();  // the shell may have changed the modes meanwhile
  redrawRequested = 1;
  WakeKeyRead();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  redrawRequested = 1;
  WakeKeyRead();
  errno = savedErrno;
}

void CatchEndingSignal(int signalNumber, bool evenIfIgnored) {
  struct sigaction current = {};
  if (sigaction(signalNumber, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN && !evenIfIgnored) return;
  // While the terminal is being given back, nothing may stop the process (a
  // background write or tcsetattr would otherwise stop it by SIGTTOU), and the
  // job-control and resize handlers would undo or repeat the restore.
  sigset_t mask;
  sigemptyset(&mask);
  for (int held : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) sigaddset(&mask, held);
  sigaddset(&endingSignals, signalNumber);
  SetAction(signalNumber, OnEndingSignal, SA_RESETHAND | SA_NODEFER, mask);
}

void InstallHandlers() {
  sigemptyset(&endingSignals);
  for (int signalNumber : kFaultSignals) CatchEndingSignal(signalNumber, true);
  for (int signalNumber : kOtherEndingSignals) CatchEndingSignal(signalNumber, false);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) CatchEndingSignal(signalNumber, false);
  // A write over the file size limit then fails with EFBIG instead of
  // ending the program: a save that cannot be written fails like any other.
  SetAction(SIGXFSZ, SIG_IGN);
  SetAction(SIGTSTP, OnSuspend);
  SetAction(SIGCONT, OnContinue);
  SetAction(SIGWINCH, OnResize);
}

// --- The main flow's state ----------------------------------------------------

struct TerminalState {
  bool started;
  Screen wanted;  // the last model presented
  bool wantedKnown;
  Screen drawn;  // the model the terminal shows, when shownKnown
  Screen shown;  // the cells the terminal shows: drawn as seen through the view
  bool shownKnown;
  int viewTop;  // the model row on the terminal's first row
  TerminalProfile profile;
  Pen pen;  // the graphic rendition the terminal has now
  bool enlargeRequestShown;
  TerminalSize requestSize;  // the size the request was written for
  std::string output;
};

TerminalState terminal;
KeyQueue keys;

// GNU screen, by default, erases to the terminal's own background instead of
// the current one, so a black screen erased there shows the user's theme
// (white strips on a light one). tmux also sets TERM to screen*, but erases
// with the background; tmux inside screen still sets STY. The other terminfo
// entries without bce (tmux*, xterm-color, vt100, vt220, ansi) describe
// terminals that either do erase with the background or have no colour.
bool UnderGnuScreen() {
  const char* sty = getenv("STY");
  return sty != nullptr && sty[0] != '\0';
}

bool ErasesWithBackground() {
  if (UnderGnuScreen()) return false;
  const char* type = getenv("TERM");
  return type == nullptr || strncmp(type, "screen", 6) != 0 || getenv("TMUX") != nullptr;
}

void Start() {
  if (terminal.started) return;
  terminal.started = true;
  terminal.output.reserve(32768);
  terminal.profile.backColourErase = ErasesWithBackground();
  if (pipe(wakePipe) == 0) {
    for (int end : wakePipe) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
  }
  InstallHandlers();
}

// Writes a frame; a stop asked for meanwhile happens once all of it is out.
void Flush() {
  WriteAll(terminal.output.data(), terminal.output.size());
  presenting = 0;
  terminal.output.clear();
  if (stopRequested) {
    stopRequested = 0;
    StopNow();
  }
}

TerminalSize CurrentTerminalSize() {
  struct winsize size = {};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0) size = {};
  return {size.ws_col, size.ws_row};
}

// The Linux console prints an OSC it does not know, and its cursor is visible
// anyway.
bool CursorColourWanted() {
  const char* name = getenv("TERM");
  return name == nullptr || strncmp(name, "linux", 5) != 0;
}

void AppendEnterFullScreen() {
  const bool cursorColour = CursorColourWanted();
  const bool throughScreen = UnderGnuScreen();
  PrepareLeaveSequence(cursorColour, throughScreen);
  terminal.output.append(kEnterFullScreen);
  if (throughScreen) terminal.output.append(kAltKeysThroughScreen);
  if (cursorColour) terminal.output.append(kGreyCursor);
}

// A cell that never looks like `cell`, so that the writer draws it.
Cell Unlike(const Cell& cell) { return {static_cast<uint8_t>(cell.character == 'x' ? 'y' : 'x'), cell.attribute}; }

// Moves the 24 rows the terminal shows by one row, up (LF on the last row) or
// down (RI on the first): the rows that stay need no drawing. The row
// scrolled in is erased in a colour the writer cannot rely on, so it is
// marked as unlike the view's, which has it drawn whole.
void ScrollView(int top, const Screen& view) {
  Screen& shown = terminal.shown;
  const size_t moved = sizeof shown.cells[0] * static_cast<size_t>(kViewRows - 1);
  int newRow;
  if (top > terminal.viewTop) {
    terminal.output.append("\x1b[24H\n");
    memmove(shown.cells[0], shown.cells[1], moved);
    newRow = kViewRows - 1;
  } else {
    terminal.output.append("\x1b[H\x1bM");
    memmove(shown.cells[1], shown.cells[0], moved);
    newRow = 0;
  }
  for (int column = 0; column < kScreenColumns; ++column) {
    shown.cells[newRow][column] = Unlike(view.cells[newRow][column]);
  }
  shown.cursorRow = static_cast<uint8_t>(newRow);
  shown.cursorColumn = 0;
}

// Writes the request again only when the size it names has changed.
void AppendEnlargeRequestFor(TerminalSize size) {
  if (!terminal.enlargeRequestShown || terminal.requestSize.columns != size.columns ||
      terminal.requestSize.rows != size.rows) {
    AppendEnlargeRequest(size, &terminal.output);
    terminal.pen = Pen{};
    terminal.enlargeRequestShown = true;
    terminal.requestSize = size;
  }
  terminal.shownKnown = false;
}

void AppendView(const View& view) {
  terminal.enlargeRequestShown = false;
  terminal.profile.rows = view.rows;
  const Screen shown = ViewScreen(terminal.wanted, view);
  if (terminal.shownKnown && view.top != terminal.viewTop) ScrollView(view.top, shown);
  if (terminal.shownKnown) {
    WriteScreenUpdate(terminal.shown, shown, terminal.profile, &terminal.pen, &terminal.output);
  } else {
    terminal.pen = Pen{};
    WriteScreenRepaint(terminal.shown.cursorRow, shown, terminal.profile, &terminal.pen, &terminal.output);
  }
  terminal.shown = shown;
  terminal.drawn = terminal.wanted;
  terminal.viewTop = view.top;
  terminal.shownKnown = true;
}

void AppendWanted() {
  if (terminal.wanted.fullScreen && !alternateScreenShown) {
    AppendEnterFullScreen();
    alternateScreenShown = 1;
    terminal.shownKnown = false;
  }
  const TerminalSize size = CurrentTerminalSize();
  const View view = ViewOf(terminal.wanted, size);
  if (view.enlargeRequest) {
    AppendEnlargeRequestFor(size);
  } else {
    AppendView(view);
  }
}

// Draws the wanted model, unless the terminal shows it already; `beep`
// appends the bell to the same write.
void DrawWanted(bool beep) {
  if (redrawRequested) {  // resized or resumed: what it shows is unknown
    redrawRequested = 0;
    terminal.shownKnown = false;
  }
  const Screen& wanted = terminal.wanted;
  const bool unchanged =
      !terminal.wantedKnown || (terminal.shownKnown && memcmp(&wanted, &terminal.drawn, sizeof wanted) == 0);
  if (unchanged && !beep) return;
  presenting = 1;  // from here a stop waits for the frame's end
  terminal.output.clear();
  if (!unchanged) AppendWanted();
  if (beep) terminal.output.push_back('\a');
  Flush();
}

// True while the user cannot see the model: the request to enlarge is shown,
// or a resize has just made the terminal too small. A key typed then would
// act on a screen nobody sees.
bool KeysAreDropped() {
  if (terminal.enlargeRequestShown) return true;
  if (!redrawRequested || !terminal.wantedKnown || !terminal.wanted.fullScreen) return false;
  return ViewOf(terminal.wanted, CurrentTerminalSize()).enlargeRequest;
}

void ReadInput() {
  uint8_t bytes[kKeyReadSize];
  const ssize_t count = read(kInput, bytes, sizeof bytes);
  if (count > 0) {
    TakeKeyBytes(&keys, bytes, static_cast<size_t>(count), KeysAreDropped());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    EndKeyInput(&keys, KeysAreDropped());  // end of file, EIO after a hang-up, or no terminal at all
  }
}

void DrainWakePipe() {
  char bytes[16];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool RowIsBlank(const Screen& screen, int row) {
  for (const Cell& cell : screen.cells[row]) {
    if (cell.character != ' ' && cell.character != 0) return false;
  }
  return true;
}

}  // namespace

bool TerminalIsAvailable() { return isatty(kInput) == 1 && isatty(kOutput) == 1; }

void PlatformInitialScreen(Screen* screen) {
  Start();
  *screen = Screen{};
  for (auto& row : screen->cells) {
    for (Cell& cell : row) cell = {' ', 0x07};
  }
  terminal.shown = *screen;
  terminal.drawn = *screen;
  terminal.shownKnown = true;
}

// Only keeps the model: it is drawn when the program is about to wait for a
// key with none waiting, before a beep and at the end. Keys queued or typed
// meanwhile (a paste) are read first, so a burst of keys costs one frame
// instead of one for each key.
void PlatformPresent(const Screen& screen) {
  Start();
  terminal.wanted = screen;
  terminal.wantedKnown = true;
}

void PlatformBeep() {
  Start();
  DrawWanted(true);
}

void PlatformBreakCheckingOff() {
  Start();
  rawModeWanted = 1;
  SetRawMode();
}

bool PlatformReadKeystroke(Keystroke* key) {
  for (;;) {
    if (TakeQueuedKey(&keys, key)) return true;
    if (keys.inputEnded) return false;
    struct pollfd waits[2] = {{kInput, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const nfds_t count = wakePipe[0] >= 0 ? 2 : 1;
    int ready = poll(waits, count, 0);
    if (ready == 0) {  // about to wait: the screen must be what the program last presented
      DrawWanted(false);
      const int timeout = KeyDecoderIsWaiting(keys.decoder) ? kEscapeTimeoutMilliseconds : -1;
      ready = poll(waits, count, timeout);
    }
    if (ready < 0) {
      if (errno != EINTR) EndKeyInput(&keys, KeysAreDropped());
      continue;
    }
    if (ready == 0) {
      TakeKeyTimeout(&keys, KeysAreDropped());
      continue;
    }
    if (waits[1].revents & POLLIN) DrainWakePipe();
    if (waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadInput();
  }
}

void PlatformEnd() {
  Start();
  DrawWanted(false);
  rawModeWanted = 0;
  if (!alternateScreenShown && terminal.shownKnown) {
    // The shell goes on below the lines written, on a line of its own.
    const Screen& shown = terminal.shown;
    if (shown.cursorColumn != 0 || !RowIsBlank(shown, shown.cursorRow)) WriteLiteral("\x1b[m\r\n");
  }
  // May wait for a terminal that is not read, as any write does; an ending
  // signal still ends the program within the restore's bound.
  RestoreTerminal(false);
}
