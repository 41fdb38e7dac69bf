#include "platform/sdl/map_retries.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/x11_property.h"

namespace {

constexpr auto kFirstRetry = std::chrono::seconds(1);  // SDL maps a window in milliseconds
constexpr auto kBetweenRetries = std::chrono::seconds(1);
constexpr int kMostRetries = 30;

std::mutex stopMutex;
std::condition_variable stopRequested;
bool stopping = false;
std::thread retries;

// Read by the error handler on whichever thread an error comes.
std::atomic<Display*> retryDisplay{nullptr};
std::atomic<XErrorHandler> previousErrorHandler{nullptr};

// Xlib's error handler is one for the process. A window of another client may
// be destroyed between listing it and reading it: that error, on this
// thread's connection, is expected and ignored; any other goes on as before.
int IgnoreErrorsOfRetries(Display* display, XErrorEvent* error) {
  if (display == retryDisplay.load()) return 0;
  const XErrorHandler previous = previousErrorHandler.load();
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
  if (retryDisplay.load() != nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  retryDisplay.store(display);
  previousErrorHandler.store(XSetErrorHandler(IgnoreErrorsOfRetries));
  return true;
}

void CloseRetryDisplay() {
  Display* display = retryDisplay.load();
  if (display == nullptr) return;
  XSetErrorHandler(previousErrorHandler.load());
  XCloseDisplay(display);
  retryDisplay.store(nullptr);
}

void RunRetries() {
  std::unique_lock<std::mutex> lock(stopMutex);
  auto next = std::chrono::steady_clock::now() + kFirstRetry;
  for (int retry = 0; retry <= kMostRetries; ++retry) {
    if (stopRequested.wait_until(lock, next, [] { return stopping; })) {
      CloseRetryDisplay();
      return;
    }
    next += kBetweenRetries;
    if (retry < kMostRetries && OpenRetryDisplay()) MapUnmappedWindowsOfThisProcess(retryDisplay.load());
  }
  // The main thread waits inside SDL for a window nothing will map; no
  // ticking has started yet.
  fprintf(stderr, "notice: the window was never shown: no window manager mapped it\n");
  _exit(1);
}

}  // namespace

void StartMapRetries() {
  stopping = false;
  retries = std::thread(RunRetries);
}

void StopMapRetries() {
  if (!retries.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopping = true;
  }
  stopRequested.notify_one();
  retries.join();
}
