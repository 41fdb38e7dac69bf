#include "platform/posix/terminal/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/posix/terminal/raw_mode.h"
#include "platform/posix/terminal/restore.h"

namespace {

// Shared with the handlers: only flags and the pipe.
volatile sig_atomic_t redrawRequested = 0;
volatile sig_atomic_t presenting = 0;     // between BeginFrame and EndFrame
volatile sig_atomic_t stopRequested = 0;  // SIGTSTP came while presenting
int wakePipe[2] = {-1, -1};
sigset_t endingSignals;  // those caught by OnEndingSignal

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

// The functions up to InstallSignalHandlers are async-signal-safe.

void WakeKeyRead() {
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    const ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe already wakes it
    (void)ignored;
  }
}

// False when the signal cannot be caught; *previous (if given) gets the
// action it had.
bool SetAction(int signalNumber, void (*handler)(int), int flags, const sigset_t& mask,
               struct sigaction* previous = nullptr) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = mask;
  return sigaction(signalNumber, &action, previous) == 0;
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
  SetRawModeWanted(false);
  RestoreTerminalFromSignal();
  raise(signalNumber);
}

void OnSuspend(int);

// Gives the terminal back and stops the process until SIGCONT, whose handler
// takes the terminal again.
void StopNow() {
  RestoreTerminalFromSignal();
  SetAction(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  kill(getpid(), SIGTSTP);                     // stops here until SIGCONT
  if (RawModeIsWanted() && !RawModeIsSet()) {  // not stopped after all (an orphaned process group)
    SetRawMode();
    redrawRequested = 1;
    WakeKeyRead();
  }
  SetAction(SIGTSTP, OnSuspend);
}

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
  if (RawModeIsWanted()) SetRawMode();  // the shell may have changed the modes meanwhile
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

// Pre: every signal is blocked, so that one the parent left ignored never
// meets the handler in the moment before its ignore is put back.
void CatchEndingSignal(int signalNumber, bool evenIfIgnored) {
  // While the terminal is being given back, nothing may stop the process (a
  // background write or tcsetattr would otherwise stop it by SIGTTOU), and the
  // job-control and resize handlers would undo or repeat the restore.
  sigset_t mask;
  sigemptyset(&mask);
  for (int held : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) sigaddset(&mask, held);
  struct sigaction previous = {};
  if (!SetAction(signalNumber, OnEndingSignal, SA_RESETHAND | SA_NODEFER, mask, &previous)) return;
  if (previous.sa_handler == SIG_IGN && !evenIfIgnored) {
    sigaction(signalNumber, &previous, nullptr);  // discards it if it came meanwhile, as an ignore would have
    return;
  }
  sigaddset(&endingSignals, signalNumber);
}

}  // namespace

void InstallSignalHandlers() {
  if (pipe(wakePipe) == 0) {
    for (int end : wakePipe) {
      fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
      fcntl(end, F_SETFD, FD_CLOEXEC);
    }
  }
  sigemptyset(&endingSignals);
  sigset_t every;
  sigset_t previousMask;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, &previousMask);
  for (int signalNumber : kFaultSignals) CatchEndingSignal(signalNumber, true);
  for (int signalNumber : kOtherEndingSignals) CatchEndingSignal(signalNumber, false);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) CatchEndingSignal(signalNumber, false);
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  SetAction(SIGTSTP, OnSuspend);
  SetAction(SIGCONT, OnContinue);
  SetAction(SIGWINCH, OnResize);
}

int WakePipe() { return wakePipe[0]; }

void DrainWakePipe() {
  char bytes[16];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool RedrawRequested() { return redrawRequested != 0; }

bool TakeRedrawRequest() {
  if (!redrawRequested) return false;
  redrawRequested = 0;
  return true;
}

void BeginFrame() { presenting = 1; }

void EndFrame() {
  presenting = 0;
  if (stopRequested) {
    stopRequested = 0;
    StopNow();
  }
}
