// The keyboard and timer operations of notice over Wayland. The main thread
// spends the wait for a key asleep in poll() on the compositor's socket and
// a pipe the tick writes to after each run, between two tests of
// KeystrokeWaiting; a signal asking notice to end wakes it too.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/sdl/end_signals.h"
#include "platform/sdl/start_and_end.h"
#include "platform/wayland/evdev_keys.h"
#include "platform/wayland/wayland_notice.h"

namespace {

// The bound of every sleep, as on SDL: a wake is never lost, but never
// sleep for ever.
constexpr int kLongestSleepMs = 1000;

constexpr TickAttachment kNothingAttached = 0;

WaylandNotice& wl = waylandNotice;

// The modifiers the keystroke rule reads, from the keyboard's state.
Uint16 Modifiers() {
  if (wl.keyState == nullptr) return KMOD_NONE;
  const auto active = [](const char* name) {
    return xkb_state_mod_name_is_active(wl.keyState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  Uint16 modifiers = KMOD_NONE;
  if (active(XKB_MOD_NAME_SHIFT)) modifiers |= KMOD_LSHIFT;
  if (active(XKB_MOD_NAME_CTRL)) modifiers |= KMOD_LCTRL;
  if (active(XKB_MOD_NAME_ALT)) modifiers |= KMOD_LALT;
  if (active(XKB_MOD_NAME_NUM)) modifiers |= KMOD_NUM;
  return modifiers;
}

void Keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  if (wl.xkb == nullptr) wl.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap = wl.xkb == nullptr
                           ? nullptr
                           : xkb_keymap_new_from_string(wl.xkb, static_cast<const char*>(text),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) return;
  xkb_state_unref(wl.keyState);
  xkb_keymap_unref(wl.keymap);
  wl.keymap = keymap;
  wl.keyState = xkb_state_new(keymap);
}

void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && MakesKeystroke(KeyOfEvdevCode(key), Modifiers())) {
    ++wl.keystrokesQueued;
  }
}

void ModifiersChanged(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group) {
  if (wl.keyState != nullptr) xkb_state_update_mask(wl.keyState, depressed, latched, locked, 0, 0, group);
}

void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

constexpr wl_keyboard_listener kKeyboardListener = {Keymap, Enter, Leave, Key, ModifiersChanged, RepeatInfo};

void ReleaseKeyboard() {
  if (wl_keyboard_get_version(wl.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(wl.keyboard);
  } else {
    wl_keyboard_destroy(wl.keyboard);
  }
  wl.keyboard = nullptr;
}

// The compositor sends nothing more to the keyboard of a seat that has lost
// its last one: it is let go, and the next keyboard plugged in is asked for
// afresh. The picture stays meanwhile, waiting for a key from that one.
void Capabilities(void*, wl_seat* seat, uint32_t capabilities) {
  wl.seatHasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (wl.seatHasKeyboard && wl.keyboard == nullptr) {
    wl.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(wl.keyboard, &kKeyboardListener, nullptr);
  } else if (!wl.seatHasKeyboard && wl.keyboard != nullptr) {
    ReleaseKeyboard();
  }
}

void SeatName(void*, wl_seat*, const char*) {}

constexpr wl_seat_listener kSeatListener = {Capabilities, SeatName};

// Tells the main thread, asleep in poll(), that the colours changed. The
// tick thread; a full pipe already holds a wake.
void WakeForNewColours() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wl.wakeFds[1], &byte, 1);
}

void DrainWakes() {
  char bytes[64];
  while (read(wl.wakeFds[0], bytes, sizeof bytes) > 0) {
  }
}

void DispatchWaiting() {
  if (wl_display_dispatch_pending(wl.display) < 0) LeaveForLostCompositor();
}

// Sleeps until the compositor sends something, the tick wakes, a signal
// comes or kLongestSleepMs pass, handles what came and shows the changes.
void SleepUntilEvent() {
  while (wl_display_prepare_read(wl.display) != 0) DispatchWaiting();
  if (wl_display_flush(wl.display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(wl.display);
    LeaveForLostCompositor();
  }
  pollfd waits[2] = {{wl_display_get_fd(wl.display), POLLIN, 0}, {wl.wakeFds[0], POLLIN, 0}};
  const int ready = poll(waits, 2, kLongestSleepMs);
  if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(wl.display) < 0) LeaveForLostCompositor();
  } else {
    wl_display_cancel_read(wl.display);
  }
  DispatchWaiting();
  DrainWakes();
  PresentWaylandChanges();
}

}  // namespace

void ListenToSeat() { wl_seat_add_listener(wl.seat, &kSeatListener, nullptr); }

TickAttachment WaylandAttachTick(TickWork work) {
  if (wl.wakeFds[0] < 0 && pipe2(wl.wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) wl.wakeFds[0] = wl.wakeFds[1] = -1;
  StartTicking(&wl.ticker, work, WakeForNewColours);
  return kNothingAttached;
}

void WaylandDetachTick(TickAttachment) { StopTicking(&wl.ticker); }

bool WaylandKeystrokeWaiting() {
  if (wl.display == nullptr || EndSignalArrived()) return true;
  DispatchWaiting();
  PresentWaylandChanges();
  if (wl.keystrokesQueued > 0) return true;
  SleepUntilEvent();
  return wl.keystrokesQueued > 0 || EndSignalArrived();
}

void WaylandReadKeystroke() {
  while (wl.display != nullptr && wl.keystrokesQueued == 0 && !EndSignalArrived()) SleepUntilEvent();
  if (wl.keystrokesQueued > 0) --wl.keystrokesQueued;
}
