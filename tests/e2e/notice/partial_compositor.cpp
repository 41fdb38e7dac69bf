// A Wayland compositor that offers only the globals named on its command
// line, for the tests of what notice says of a compositor that lacks one:
// the compositors at hand (weston, sway) all offer wl_compositor 4, wl_shm,
// xdg_wm_base and a seat with a keyboard. With all of them it gives notice
// what its picture needs as far as the protocol goes: shm buffers, a
// full-screen configure of a size, a seat with a keyboard and an XKB keymap.
// It shows nothing.
//
// Usage: partial_compositor SOCKET [--close-before-configure|--close-after-configure] GLOBAL...
//   GLOBAL: compositor=VERSION | shm | xdg_wm_base | seat (no capabilities) | seat=keyboard
// SOCKET is a name in XDG_RUNTIME_DIR. On stdout: "ready" once it takes
// connections, "shown WIDTHxHEIGHT" at the first buffer committed. SIGUSR1
// types a space into the last surface; SIGTERM ends it with exit code 0.
// The close options drop the client at the first commit of its window,
// before sending it the first configure or right after.
#include <linux/input-event-codes.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <initializer_list>

#include "xdg-shell-server-protocol.h"

namespace {

constexpr int32_t kOutputWidth = 800;  // the size every window is configured to
constexpr int32_t kOutputHeight = 600;

enum class Close { never, beforeConfigure, afterConfigure };

struct Compositor {
  wl_display* display = nullptr;
  Close close = Close::never;
  uint32_t seatCapabilities = 0;
  // The last of each made; null once destroyed.
  wl_resource* surface = nullptr;
  wl_resource* shellSurface = nullptr;
  wl_resource* toplevel = nullptr;
  wl_resource* keyboard = nullptr;
  wl_resource* attached = nullptr;  // the buffer to take at the next commit
  bool configured = false;
  bool shown = false;
};

Compositor compositor;

void Say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

void Forget(wl_resource* resource) {
  for (wl_resource** held : {&compositor.surface, &compositor.shellSurface, &compositor.toplevel, &compositor.keyboard,
                             &compositor.attached}) {
    if (*held == resource) *held = nullptr;
  }
}

int Dispatch(const void*, void* target, uint32_t, const wl_message* request, wl_argument* args);

wl_resource* MakeResource(wl_client* client, const wl_interface* interface, int version, uint32_t id) {
  wl_resource* resource = wl_resource_create(client, interface, version, id);
  wl_resource_set_dispatcher(resource, Dispatch, nullptr, nullptr, Forget);
  return resource;
}

// An object a request of parent makes, of the parent's version.
wl_resource* MakeChild(wl_resource* parent, const wl_interface* interface, uint32_t id) {
  return MakeResource(wl_resource_get_client(parent), interface, wl_resource_get_version(parent), id);
}

// The keymap XKB makes of its defaults, in a memfd; size counts the final NUL.
void SendKeymap(wl_resource* keyboard) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap =
      context == nullptr ? nullptr : xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
  char* text = keymap == nullptr ? nullptr : xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const int fd = memfd_create("partial-compositor-keymap", MFD_CLOEXEC);
  const size_t size = text == nullptr ? 0 : strlen(text) + 1;
  if (text == nullptr || fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
    fprintf(stderr, "partial_compositor: no keymap to send\n");
    exit(1);
  }
  wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
  close(fd);  // the message holds a copy
  free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
}

void SendFirstConfigure() {
  wl_array states;
  wl_array_init(&states);
  *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) = XDG_TOPLEVEL_STATE_FULLSCREEN;
  xdg_toplevel_send_configure(compositor.toplevel, kOutputWidth, kOutputHeight, &states);
  wl_array_release(&states);
  xdg_surface_send_configure(compositor.shellSurface, wl_display_next_serial(compositor.display));
  compositor.configured = true;
}

// Called when the loop is idle, after the request that asked for it: what
// was sent goes out, then the connection is closed.
void DropClient(void* client) {
  wl_client_flush(static_cast<wl_client*>(client));
  wl_client_destroy(static_cast<wl_client*>(client));
}

// The first commit of a window asks for its configure; later ones show a
// buffer, taken at once (released as soon as committed).
void Commit(wl_resource* surface) {
  if (!compositor.configured && compositor.toplevel != nullptr) {
    if (compositor.close != Close::beforeConfigure) SendFirstConfigure();
    if (compositor.close != Close::never) {
      wl_event_loop_add_idle(wl_display_get_event_loop(compositor.display), DropClient,
                             wl_resource_get_client(surface));
    }
    return;
  }
  wl_shm_buffer* buffer = compositor.attached == nullptr ? nullptr : wl_shm_buffer_get(compositor.attached);
  if (buffer == nullptr) return;
  if (!compositor.shown) {
    char line[64];
    snprintf(line, sizeof line, "shown %dx%d", wl_shm_buffer_get_width(buffer), wl_shm_buffer_get_height(buffer));
    Say(line);
    compositor.shown = true;
  }
  wl_buffer_send_release(compositor.attached);
  compositor.attached = nullptr;
}

bool Named(const wl_message* request, const char* name) { return strcmp(request->name, name) == 0; }

// The requests of every object made here, told apart by name; those notice
// never makes are ignored.
int Dispatch(const void*, void* target, uint32_t, const wl_message* request, wl_argument* args) {
  auto* resource = static_cast<wl_resource*>(target);
  if (Named(request, "destroy") || Named(request, "release")) {
    wl_resource_destroy(resource);
  } else if (Named(request, "create_surface")) {
    compositor.surface = MakeChild(resource, &wl_surface_interface, args[0].n);
  } else if (Named(request, "create_region")) {
    MakeChild(resource, &wl_region_interface, args[0].n);
  } else if (Named(request, "get_xdg_surface")) {
    compositor.shellSurface = MakeChild(resource, &xdg_surface_interface, args[0].n);
  } else if (Named(request, "get_toplevel")) {
    compositor.toplevel = MakeChild(resource, &xdg_toplevel_interface, args[0].n);
  } else if (Named(request, "get_keyboard")) {
    compositor.keyboard = MakeChild(resource, &wl_keyboard_interface, args[0].n);
    SendKeymap(compositor.keyboard);
  } else if (Named(request, "attach")) {
    compositor.attached = reinterpret_cast<wl_resource*>(args[0].o);
  } else if (Named(request, "commit")) {
    Commit(resource);
  }
  return 0;
}

void Bind(wl_client* client, void* interface, uint32_t version, uint32_t id) {
  wl_resource* resource = MakeResource(client, static_cast<const wl_interface*>(interface), version, id);
  if (interface == &wl_seat_interface) wl_seat_send_capabilities(resource, compositor.seatCapabilities);
}

int TypeSpace(int, void*) {
  if (compositor.keyboard == nullptr || compositor.surface == nullptr) return 0;
  wl_array keys;
  wl_array_init(&keys);
  wl_keyboard_send_enter(compositor.keyboard, wl_display_next_serial(compositor.display), compositor.surface, &keys);
  wl_keyboard_send_modifiers(compositor.keyboard, wl_display_next_serial(compositor.display), 0, 0, 0, 0);
  for (const uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED}) {
    wl_keyboard_send_key(compositor.keyboard, wl_display_next_serial(compositor.display), 0, KEY_SPACE, state);
  }
  return 0;
}

int Terminate(int, void*) {
  wl_display_terminate(compositor.display);
  return 0;
}

// One GLOBAL argument offered; false when it names none.
bool Offer(const char* global) {
  const char* value = strchr(global, '=');
  const size_t nameLength = value == nullptr ? strlen(global) : static_cast<size_t>(value - global);
  const auto is = [&](const char* name) {
    return strlen(name) == nameLength && strncmp(global, name, nameLength) == 0;
  };
  if (is("shm")) return value == nullptr && wl_display_init_shm(compositor.display) == 0;
  if (is("xdg_wm_base")) {
    return value == nullptr && wl_global_create(compositor.display, &xdg_wm_base_interface, 1,
                                                const_cast<wl_interface*>(&xdg_wm_base_interface), Bind);
  }
  if (is("seat")) {
    if (value != nullptr && strcmp(value, "=keyboard") != 0) return false;
    compositor.seatCapabilities = value == nullptr ? 0 : WL_SEAT_CAPABILITY_KEYBOARD;
    return wl_global_create(compositor.display, &wl_seat_interface, 5, const_cast<wl_interface*>(&wl_seat_interface),
                            Bind);
  }
  if (is("compositor") && value != nullptr) {
    char* end = nullptr;
    const long version = strtol(value + 1, &end, 10);
    return *end == '\0' && wl_global_create(compositor.display, &wl_compositor_interface, static_cast<int>(version),
                                            const_cast<wl_interface*>(&wl_compositor_interface), Bind);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s SOCKET [--close-before-configure|--close-after-configure] GLOBAL...\n", argv[0]);
    return 2;
  }
  compositor.display = wl_display_create();
  wl_event_loop* loop = wl_display_get_event_loop(compositor.display);
  // Before the socket: a signal sent once "ready" shows is never lost.
  wl_event_source* const signals[] = {wl_event_loop_add_signal(loop, SIGUSR1, TypeSpace, nullptr),
                                      wl_event_loop_add_signal(loop, SIGTERM, Terminate, nullptr)};
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--close-before-configure") == 0) {
      compositor.close = Close::beforeConfigure;
    } else if (strcmp(argv[i], "--close-after-configure") == 0) {
      compositor.close = Close::afterConfigure;
    } else if (!Offer(argv[i])) {
      fprintf(stderr, "partial_compositor: cannot offer \"%s\"\n", argv[i]);
      return 2;
    }
  }
  if (wl_display_add_socket(compositor.display, argv[1]) != 0) {
    fprintf(stderr, "partial_compositor: cannot listen on \"%s\"\n", argv[1]);
    return 1;
  }
  Say("ready");
  wl_display_run(compositor.display);
  wl_display_destroy_clients(compositor.display);
  for (wl_event_source* source : signals) wl_event_source_remove(source);
  wl_display_destroy(compositor.display);
  return 0;
}
