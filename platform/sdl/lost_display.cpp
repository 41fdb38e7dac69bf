#include "platform/sdl/lost_display.h"

#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

#include "platform/sdl/tick_thread.h"

namespace {

// Called by Xlib on the thread whose request found the connection broken;
// SDL holds two connections (the tick's wake-ups use the second), so two
// threads can come here at once: the first ends the process, the other waits
// for that. Never returns, as Xlib would exit() if it did.
int LeaveForLostDisplay(Display* display) {
  static std::atomic<bool> leaving{false};
  if (leaving.exchange(true)) {
    for (;;) pause();
  }
  HaltTicking();
  const char* name = display != nullptr ? XDisplayString(display) : nullptr;
  fprintf(stderr, "notice: the display \"%s\" went away\n", name != nullptr ? name : "");
  _exit(1);
}

}  // namespace

void EndOnLostDisplay() { XSetIOErrorHandler(LeaveForLostDisplay); }
