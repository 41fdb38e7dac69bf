// What notice does with Xlib directly, for the few things SDL does not do or
// tell: ending on a lost connection to the X server, mapping the window again
// for a window manager that starts with notice, reading whether the window
// manager shows the window full screen, and finding the monitor to fill when
// no window manager places the window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/sdl_notice.h"
#include "platform/sdl/tick_thread.h"

namespace {

// The map retries' thread, and what Xlib's handlers read, on whichever thread
// an error comes. Kept out of SdlNotice so that Xlib's types stay in this file.
struct X11Direct {
  std::mutex stopMutex;
  std::condition_variable stopRequested;
  bool stopping = false;  // guarded by stopMutex
  std::thread retries;
  std::atomic<Display*> retryDisplay{nullptr};  // the retries' own connection
  std::atomic<XErrorHandler> previousErrorHandler{nullptr};
  std::atomic<bool> leavingForLostDisplay{false};
};
X11Direct xlib;

// Up to capacity items of a 32-bit property of the given type (Xlib hands
// them as longs). Returns how many were read: 0 when the property is missing
// or of another type.
int ReadProperty32(Display* display, Window window, Atom property, Atom type, unsigned long* items, int capacity) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, property, 0, capacity, False, type, &actualType, &format, &count, &remaining,
                         &value) != Success) {
    return 0;
  }
  int read = 0;
  if (actualType == type && format == 32) {
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(value);
    for (; read < static_cast<int>(count) && read < capacity; ++read) items[read] = longs[read];
  }
  if (value != nullptr) XFree(value);
  return read;
}

// --- The display lost -------------------------------------------------------

// Called by Xlib on the thread whose request found the connection broken;
// SDL holds two connections (the tick's wake-ups use the second), so two
// threads can come here at once: the first ends the process, the other waits
// for that. Never returns, as Xlib would exit() if it did.
int LeaveForLostDisplay(Display* display) {
  if (xlib.leavingForLostDisplay.exchange(true)) {
    for (;;) pause();
  }
  HaltTicking(&sdlNotice.ticker);
  const char* name = display != nullptr ? XDisplayString(display) : nullptr;
  fprintf(stderr, "notice: the display \"%s\" went away\n", name != nullptr ? name : "");
  _exit(1);
}

// --- Mapping the window again -----------------------------------------------

constexpr auto kFirstRetry = std::chrono::seconds(1);  // SDL maps a window in milliseconds
constexpr auto kBetweenRetries = std::chrono::seconds(1);
constexpr int kMostRetries = 30;

// Xlib's error handler is one for the process. A window of another client may
// be destroyed between listing it and reading it: that error, on this
// thread's connection, is expected and ignored; any other goes on as before.
int IgnoreErrorsOfRetries(Display* display, XErrorEvent* error) {
  if (display == xlib.retryDisplay.load()) return 0;
  const XErrorHandler previous = xlib.previousErrorHandler.load();
  return previous != nullptr ? previous(display, error) : 0;
}

bool IsUnmappedWindowOfThisProcess(Display* display, Window window, Atom pidAtom) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  if (attributes.map_state != IsUnmapped || attributes.override_redirect) return false;
  unsigned long pid = 0;
  return ReadProperty32(display, window, pidAtom, XA_CARDINAL, &pid, 1) == 1 &&
         pid == static_cast<unsigned long>(getpid());
}

void MapUnmappedWindowsOfThisProcess(Display* display) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) {
    if (IsUnmappedWindowOfThisProcess(display, children[i], pidAtom)) XMapRaised(display, children[i]);
  }
  if (children != nullptr) XFree(children);
  XSync(display, False);
}

bool OpenRetryDisplay() {
  if (xlib.retryDisplay.load() != nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  xlib.retryDisplay.store(display);
  xlib.previousErrorHandler.store(XSetErrorHandler(IgnoreErrorsOfRetries));
  return true;
}

void CloseRetryDisplay() {
  Display* display = xlib.retryDisplay.load();
  if (display == nullptr) return;
  XSetErrorHandler(xlib.previousErrorHandler.load());
  XCloseDisplay(display);
  xlib.retryDisplay.store(nullptr);
}

void RunRetries() {
  std::unique_lock<std::mutex> lock(xlib.stopMutex);
  auto next = std::chrono::steady_clock::now() + kFirstRetry;
  for (int retry = 0; retry <= kMostRetries; ++retry) {
    if (xlib.stopRequested.wait_until(lock, next, [] { return xlib.stopping; })) {
      CloseRetryDisplay();
      return;
    }
    next += kBetweenRetries;
    if (retry < kMostRetries && OpenRetryDisplay()) MapUnmappedWindowsOfThisProcess(xlib.retryDisplay.load());
  }
  // The main thread waits inside SDL for a window nothing will map; no
  // ticking has started yet.
  fprintf(stderr, "notice: the window was never shown: no window manager mapped it\n");
  _exit(1);
}

// --- Full screen ------------------------------------------------------------

// A window manager that follows the EWMH names a window of its own here.
bool WindowManagerRuns(Display* display) {
  unsigned long check = 0;
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  return ReadProperty32(display, DefaultRootWindow(display), checkAtom, XA_WINDOW, &check, 1) == 1;
}

// --- Monitors ---------------------------------------------------------------

// RandR 1.5 lists monitors, those made with `xrandr --setmonitor` too, which
// SDL's display list leaves out. Returns false with fewer than two.
bool ChooseMonitor(Display* display, SDL_Rect* monitor) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)) return false;
  if (major < 1 || (major == 1 && minor < 5)) return false;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (monitors == nullptr) return false;
  int chosen = 0;
  for (int i = 0; i < count; ++i) {
    if (monitors[i].primary) {
      chosen = i;
      break;
    }
  }
  if (count >= 2) *monitor = {monitors[chosen].x, monitors[chosen].y, monitors[chosen].width, monitors[chosen].height};
  XRRFreeMonitors(monitors);
  return count >= 2;
}

}  // namespace

void EndOnLostDisplay() { XSetIOErrorHandler(LeaveForLostDisplay); }

void StartMapRetries() {
  xlib.stopping = false;
  xlib.retries = std::thread(RunRetries);
}

void StopMapRetries() {
  if (!xlib.retries.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(xlib.stopMutex);
    xlib.stopping = true;
  }
  xlib.stopRequested.notify_one();
  xlib.retries.join();
}

bool FullScreenDroppedByWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!WindowManagerRuns(display)) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  unsigned long states[16];
  const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
  const int count = ReadProperty32(display, info.info.x11.window, stateAtom, XA_ATOM, states, 16);
  for (int i = 0; i < count; ++i) {
    if (states[i] == fullScreen) return false;
  }
  return true;
}

bool MonitorToFillWithoutWindowManager(SDL_Rect* monitor) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const bool found = !WindowManagerRuns(display) && ChooseMonitor(display, monitor);
  XCloseDisplay(display);
  return found;
}
