// The bench's other way to show notice's picture on Wayland: a 320x200
// XRGB8888 wl_shm buffer that the compositor scales to the 4:3 area centred
// in the configured size (wp_viewporter), against notice's own layer, which
// draws full-size buffers itself. The picture is the toplevel's surface, over
// a subsurface that a 1x1 black buffer fills, scaled to the whole configured
// size: xdg-shell leaves what a compositor shows around a smaller full-screen
// surface undefined (weston's GL renderer shows red there), and weston's
// pixman renderer smooths a scaled subsurface, which the picture so is not.
// Each tick (1,193,182 / 65,536 Hz) runs notice's own pulse; only the pixels
// of the recoloured entries are repainted and damaged, at buffer scale. A key
// ends it. Built by bench/notice-bench.sh with the xdg-shell and viewporter
// stubs.
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include "notice/notice_platform.h"
#include "notice/picture/notice_picture.h"
#include "notice/pulse.h"
#include "notice/vga_default_palette.h"
#include "platform/sdl/frame_scaler.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr long kTickNanoseconds = 54925401;  // 65,536 / 1,193,182 s

struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  bool busy = false;
  PaletteChanges pending{};  // entries recoloured since it last showed
};

struct Peer {
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_seat* seat = nullptr;
  wp_viewporter* viewporter = nullptr;
  wl_surface* surface = nullptr;  // the picture's, the toplevel's
  wp_viewport* viewport = nullptr;
  wl_surface* background = nullptr;  // black, below the picture
  wp_viewport* backgroundViewport = nullptr;
  wl_subsurface* subsurface = nullptr;
  int width = 0, height = 0;  // configured; 0 leaves it to the client
  bool configured = false;
  bool keyPressed = false;
  uint32_t colours[256];
  PaletteChanges changes{};  // since the last present
  Buffer buffers[2];
  RowEntries rowEntries;
  FrameScale bufferScale;  // one buffer pixel per frame pixel
  ScreenRect rects[kMaxChangeRects];
} peer;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (strcmp(interface, wl_compositor_interface.name) == 0) {
    peer.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (strcmp(interface, wl_subcompositor_interface.name) == 0) {
    peer.subcompositor =
        static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  } else if (strcmp(interface, wl_shm_interface.name) == 0) {
    peer.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
    peer.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (strcmp(interface, wl_seat_interface.name) == 0) {
    peer.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (strcmp(interface, wp_viewporter_interface.name) == 0) {
    peer.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  }
}
void GlobalRemoved(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener kWmBaseListener = {Ping};

// The picture fills the 4:3 area of the configured size, the background and
// the window all of it.
void SurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  const int width = peer.width > 0 ? peer.width : 960, height = peer.height > 0 ? peer.height : 720;
  const ScreenRect area = FrameArea(width, height);
  wp_viewport_set_destination(peer.viewport, area.width, area.height);
  wp_viewport_set_destination(peer.backgroundViewport, width, height);
  wl_subsurface_set_position(peer.subsurface, -area.x, -area.y);
  // Opaque: the compositor need not draw the background under it.
  wl_region* opaque = wl_compositor_create_region(peer.compositor);
  wl_region_add(opaque, 0, 0, area.width, area.height);
  wl_surface_set_opaque_region(peer.surface, opaque);
  wl_region_destroy(opaque);
  xdg_surface_set_window_geometry(surface, -area.x, -area.y, width, height);
  wl_surface_commit(peer.background);  // a synchronized subsurface: shown with the picture's commit
  wl_surface_commit(peer.surface);
  peer.configured = true;
}
constexpr xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  peer.width = width;
  peer.height = height;
}
void ToplevelClose(void*, xdg_toplevel*) { peer.keyPressed = true; }
constexpr xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

void Keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) peer.keyPressed = true;
}
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
constexpr wl_keyboard_listener kKeyboardListener = {Keymap, Enter, Leave, Key, Modifiers, nullptr};

void Capabilities(void*, wl_seat* seat, uint32_t capabilities) {
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
    wl_keyboard_add_listener(wl_seat_get_keyboard(seat), &kKeyboardListener, nullptr);
  }
}
void SeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener kSeatListener = {Capabilities, SeatName};

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener = {Released};

// An XRGB8888 buffer of that size over a memfd, zeroed (black).
bool MakeBuffer(Buffer* buffer, int width, int height) {
  const int size = 4 * width * height;
  const int fd = memfd_create("peer-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return false;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return false;
  wl_shm_pool* pool = wl_shm_create_pool(peer.shm, fd, size);
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, 4 * width, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->pixels = static_cast<uint32_t*>(pixels);
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer);
  return true;
}

bool MakeFrameBuffer(Buffer* buffer) {
  if (!MakeBuffer(buffer, kFrameWidth, kFrameHeight)) return false;
  for (int i = 0; i < kFrameSize; ++i) buffer->pixels[i] = peer.colours[NoticePicture[i]];
  return true;
}

// Brings a free buffer up to date, damages what changed since it last showed
// and commits it. With both held by the compositor the changes wait for the
// next tick.
void Present() {
  for (Buffer& buffer : peer.buffers) {
    for (int word = 0; word < 8; ++word) buffer.pending.words[word] |= peer.changes.words[word];
  }
  peer.changes = PaletteChanges{};
  Buffer* free = !peer.buffers[0].busy ? &peer.buffers[0] : !peer.buffers[1].busy ? &peer.buffers[1] : nullptr;
  if (free == nullptr) return;
  for (int row = 0; row < kFrameHeight; ++row) {
    if (RowHoldsChange(peer.rowEntries, row, free->pending)) {
      PaintChangedPixels(NoticePicture, row, free->pending, peer.colours, peer.bufferScale, free->pixels, kFrameWidth);
    }
  }
  const int count = ChangeRects(NoticePicture, peer.rowEntries, free->pending, peer.bufferScale, peer.rects);
  for (int i = 0; i < count; ++i) {
    wl_surface_damage_buffer(peer.surface, peer.rects[i].x, peer.rects[i].y, peer.rects[i].width, peer.rects[i].height);
  }
  free->pending = PaletteChanges{};
  wl_surface_attach(peer.surface, free->buffer, 0, 0);
  wl_surface_commit(peer.surface);
  free->busy = true;
}

int Fail(const char* what) {
  fprintf(stderr, "peer: %s\n", what);
  return 1;
}

}  // namespace

// What notice's pulse calls on each tick: the colour, with the six bits the
// VGA's DAC keeps, as an XRGB8888 pixel.
void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  peer.colours[entry] = static_cast<uint32_t>(Intensity8(red & 63)) << 16 |
                        static_cast<uint32_t>(Intensity8(green & 63)) << 8 | Intensity8(blue & 63);
  peer.changes.words[entry / 32] |= 1u << (entry % 32);
}

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Fail("no Wayland display");
  wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (peer.compositor == nullptr || peer.subcompositor == nullptr || peer.shm == nullptr || peer.wmBase == nullptr ||
      peer.seat == nullptr || peer.viewporter == nullptr) {
    return Fail(
        "the compositor lacks one of wl_compositor, wl_subcompositor, wl_shm, xdg_wm_base, wl_seat, wp_viewporter");
  }
  xdg_wm_base_add_listener(peer.wmBase, &kWmBaseListener, nullptr);
  wl_seat_add_listener(peer.seat, &kSeatListener, nullptr);

  for (int entry = 0; entry < 256; ++entry) {
    const VgaColour colour = kVgaDefaultPalette[entry];
    SetPaletteEntry(static_cast<uint8_t>(entry), colour.red, colour.green, colour.blue);
  }
  SetPaletteEntry(kPulse3Entry, 0, 0, 0);  // the levels shown before the first tick, as notice shows them
  SetPaletteEntry(kPulse16Entry, 63, 63, 63);
  peer.changes = PaletteChanges{};
  StartPulseChannels();
  NoteRowEntries(NoticePicture, &peer.rowEntries);
  MakeFrameScale(ScreenRect{0, 0, kFrameWidth, kFrameHeight}, &peer.bufferScale);

  peer.surface = wl_compositor_create_surface(peer.compositor);
  peer.viewport = wp_viewporter_get_viewport(peer.viewporter, peer.surface);
  peer.background = wl_compositor_create_surface(peer.compositor);
  peer.backgroundViewport = wp_viewporter_get_viewport(peer.viewporter, peer.background);
  peer.subsurface = wl_subcompositor_get_subsurface(peer.subcompositor, peer.background, peer.surface);
  wl_subsurface_place_below(peer.subsurface, peer.surface);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(peer.wmBase, peer.surface);
  xdg_surface_add_listener(shellSurface, &kSurfaceListener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, "viewporter peer");
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  wl_surface_commit(peer.surface);
  while (!peer.configured) {
    if (wl_display_dispatch(display) < 0) return Fail("the compositor went away");
  }
  Buffer black;
  if (!MakeBuffer(&black, 1, 1) || !MakeFrameBuffer(&peer.buffers[0]) || !MakeFrameBuffer(&peer.buffers[1])) {
    return Fail("no shared memory");
  }
  wl_surface_attach(peer.background, black.buffer, 0, 0);
  wl_surface_damage_buffer(peer.background, 0, 0, 1, 1);
  wl_surface_commit(peer.background);
  wl_surface_attach(peer.surface, peer.buffers[0].buffer, 0, 0);
  wl_surface_damage_buffer(peer.surface, 0, 0, kFrameWidth, kFrameHeight);
  wl_surface_commit(peer.surface);
  peer.buffers[0].busy = true;

  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  const itimerspec period = {{0, kTickNanoseconds}, {0, kTickNanoseconds}};
  timerfd_settime(timer, 0, &period, nullptr);
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}};
  while (!peer.keyPressed) {
    wl_display_dispatch_pending(display);
    wl_display_flush(display);
    if (poll(fds, 2, -1) < 0) continue;
    if ((fds[0].revents & POLLIN) != 0 && wl_display_dispatch(display) < 0) return Fail("the compositor went away");
    uint64_t expirations = 0;
    if ((fds[1].revents & POLLIN) != 0 && read(timer, &expirations, sizeof expirations) == sizeof expirations) {
      for (uint64_t tick = 0; tick < expirations; ++tick) TickHandler();
      Present();
    }
  }
  return 0;
}
