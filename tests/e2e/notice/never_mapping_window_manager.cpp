// A window manager that takes every map request and answers none: what
// notice meets when a manager loses its requests for good. Runs until killed.
#include <X11/Xlib.h>
#include <stdio.h>

namespace {

bool redirectRefused = false;

int NoteRefusal(Display*, XErrorEvent*) {
  redirectRefused = true;  // another window manager runs already
  return 0;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "never_mapping_window_manager: no display\n");
    return 2;
  }
  XSetErrorHandler(NoteRefusal);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  if (redirectRefused) {
    fprintf(stderr, "never_mapping_window_manager: another window manager runs\n");
    return 2;
  }
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);  // map requests among them, never granted
  }
}
