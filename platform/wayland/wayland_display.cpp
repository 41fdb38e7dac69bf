// The display operations of notice over Wayland: one full-screen xdg_toplevel
// showing wl_shm buffers the size the compositor configures, the frame drawn
// in at 4:3, centred, nearest-neighbour; after a palette write only the
// pixels of the recoloured entries are painted and damaged.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/sdl/notice_layers.h"
#include "platform/wayland/wayland_notice.h"
#include "xdg-shell-client-protocol.h"

WaylandNotice waylandNotice;

namespace {

constexpr int kWindowWidth = 960;  // when the compositor leaves the size to notice
constexpr int kWindowHeight = 720;

WaylandNotice& wl = waylandNotice;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (strcmp(interface, wl_compositor_interface.name) == 0 && wl.compositor == nullptr) {
    const uint32_t bound = version < 4 ? version : 4;  // 4: damage in buffer pixels
    wl.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, bound));
  } else if (strcmp(interface, wl_shm_interface.name) == 0 && wl.shm == nullptr) {
    wl.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && wl.wmBase == nullptr) {
    wl.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && wl.seat == nullptr) {
    const uint32_t bound = version < 4 ? version : 4;  // 4: the keyboard's repeat_info
    wl.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, bound));
  }
}

void GlobalRemoved(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

constexpr xdg_wm_base_listener kWmBaseListener = {Ping};

void SurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  wl.configured = true;
}

constexpr xdg_surface_listener kSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  wl.configuredWidth = width;
  wl.configuredHeight = height;
}

// A closed window counts as a keystroke, so the program leaves along its one
// way out.
void ToplevelClose(void*, xdg_toplevel*) { ++wl.keystrokesQueued; }

// Of later versions than the one bound: never sent.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

constexpr xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                     ToplevelCapabilities};

void BufferReleased(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }

constexpr wl_buffer_listener kBufferListener = {BufferReleased};

// The first global notice needs that the compositor does not offer, named
// as the line says it; null when all are there.
const char* MissingGlobal() {
  if (wl.compositor == nullptr) return "no compositor (wl_compositor)";
  if (wl_compositor_get_version(wl.compositor) < 4) return "only an old compositor (wl_compositor below version 4)";
  if (wl.shm == nullptr) return "no shared memory buffers (wl_shm)";
  if (wl.wmBase == nullptr) return "no desktop windows (xdg_wm_base)";
  if (wl.seat == nullptr) return "no input seat (wl_seat), so no key could end the picture";
  if (!wl.seatHasKeyboard) return "no keyboard on its seat, so no key could end the picture";
  return nullptr;
}

const char* DisplayName() {
  const char* name = getenv("WAYLAND_DISPLAY");
  return name != nullptr ? name : "";
}

void FreeBuffer(ShmBuffer* buffer) {
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->pixels != nullptr) munmap(buffer->pixels, 4u * buffer->width * buffer->height);
  *buffer = ShmBuffer{};
}

// A buffer of that size over a memfd. False when the memory could not be had.
bool MakeBuffer(ShmBuffer* buffer, int width, int height) {
  const int stride = 4 * width;
  const size_t size = static_cast<size_t>(stride) * height;
  const int fd = memfd_create("notice-frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(wl.shm, fd, static_cast<int32_t>(size));
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer->pixels = static_cast<uint32_t*>(pixels);
  buffer->width = width;
  buffer->height = height;
  buffer->busy = false;
  buffer->wholeStale = true;
  wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer);
  return true;
}

// The size to draw at: the configured one, or the window's own when the
// compositor leaves it to notice.
void WantedSize(int* width, int* height) {
  *width = wl.configuredWidth > 0 ? wl.configuredWidth : kWindowWidth;
  *height = wl.configuredHeight > 0 ? wl.configuredHeight : kWindowHeight;
}

// Both buffers at the wanted size; new ones after a change of size (a busy
// old one is let go: the compositor keeps what it shows). False when none
// could be made.
bool BuffersFitted() {
  int width = 0, height = 0;
  WantedSize(&width, &height);
  if (wl.buffers[0].buffer != nullptr && wl.buffers[0].width == width && wl.buffers[0].height == height) return true;
  for (ShmBuffer& buffer : wl.buffers) {
    FreeBuffer(&buffer);
    if (!MakeBuffer(&buffer, width, height)) return false;
  }
  MakeFrameScale(FrameArea(width, height), &wl.scale);
  return true;
}

uint32_t Xrgb(VgaColour colour) {
  return static_cast<uint32_t>(Intensity8(colour.red)) << 16 | static_cast<uint32_t>(Intensity8(colour.green)) << 8 |
         Intensity8(colour.blue);
}

bool AnyChange(const PaletteChanges& changes) {
  for (uint32_t word : changes.words) {
    if (word != 0) return true;
  }
  return false;
}

// Paints the buffer as the frame shows now and damages what it painted.
// False when nothing needed painting.
bool PaintBuffer(ShmBuffer* buffer) {
  if (!buffer->wholeStale && !AnyChange(buffer->pending)) return false;
  uint32_t colours[256];
  for (int entry = 0; entry < 256; ++entry) {
    colours[entry] = Xrgb(LoadSharedPaletteEntry(wl.palette, static_cast<uint8_t>(entry)));
  }
  if (buffer->wholeStale) {
    memset(buffer->pixels, 0, 4u * buffer->width * buffer->height);  // the black bars
    for (int row = 0; row < kFrameHeight; ++row) {
      PaintFrameRow(wl.frame, row, colours, wl.scale, buffer->pixels, buffer->width);
    }
    wl_surface_damage_buffer(wl.surface, 0, 0, buffer->width, buffer->height);
  } else {
    for (int row = 0; row < kFrameHeight; ++row) {
      if (RowHoldsChange(wl.rowEntries, row, buffer->pending)) {
        PaintChangedPixels(wl.frame, row, buffer->pending, colours, wl.scale, buffer->pixels, buffer->width);
      }
    }
    const int count = ChangeRects(wl.frame, wl.rowEntries, buffer->pending, wl.scale, wl.rects);
    for (int i = 0; i < count; ++i) {
      wl_surface_damage_buffer(wl.surface, wl.rects[i].x, wl.rects[i].y, wl.rects[i].width, wl.rects[i].height);
    }
  }
  buffer->wholeStale = false;
  buffer->pending = PaletteChanges{};
  return true;
}

void MarkBothStale() {
  for (ShmBuffer& buffer : wl.buffers) buffer.wholeStale = true;
}

void WaylandSetPictureMode() {
  memset(wl.frame, 0, sizeof wl.frame);
  NoteRowEntries(wl.frame, &wl.rowEntries);
  ResetSharedPalette(&wl.palette);
  wl.surface = wl_compositor_create_surface(wl.compositor);
  wl.shellSurface = xdg_wm_base_get_xdg_surface(wl.wmBase, wl.surface);
  xdg_surface_add_listener(wl.shellSurface, &kSurfaceListener, nullptr);
  wl.toplevel = xdg_surface_get_toplevel(wl.shellSurface);
  xdg_toplevel_add_listener(wl.toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(wl.toplevel, "TuneYard");
  xdg_toplevel_set_app_id(wl.toplevel, "tuneyard-notice");
  xdg_toplevel_set_fullscreen(wl.toplevel, nullptr);
  wl_surface_commit(wl.surface);
  // No buffer may be attached before the first configure is acknowledged.
  while (!wl.configured) {
    if (wl_display_dispatch(wl.display) < 0) LeaveForLostCompositor();
  }
  if (!BuffersFitted()) {
    fprintf(stderr, "notice: this display cannot show the picture (no shared memory for a %dx%d frame)\n",
            wl.buffers[0].width, wl.buffers[0].height);
    exit(1);
  }
  MarkBothStale();
  PresentWaylandChanges();
}

void WaylandSetTextMode() {
  for (ShmBuffer& buffer : wl.buffers) FreeBuffer(&buffer);
  if (wl.toplevel != nullptr) xdg_toplevel_destroy(wl.toplevel);
  if (wl.shellSurface != nullptr) xdg_surface_destroy(wl.shellSurface);
  if (wl.surface != nullptr) wl_surface_destroy(wl.surface);
  wl.toplevel = nullptr;
  wl.shellSurface = nullptr;
  wl.surface = nullptr;
  wl_display_flush(wl.display);
  wl_display_disconnect(wl.display);
  wl.display = nullptr;
}

void WaylandCopyPictureToFrame(const uint8_t* picture) {
  for (int i = 0; i < kFrameSize; ++i) wl.frame[i] = picture[i];
  NoteRowEntries(wl.frame, &wl.rowEntries);
  MarkBothStale();
}

void WaylandSetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  StoreSharedPaletteEntry(&wl.palette, entry, {red, green, blue});
}

}  // namespace

bool OpenWaylandDisplay() {
  wl.display = wl_display_connect(nullptr);
  if (wl.display == nullptr) {
    fprintf(stderr, "notice: no display to show the picture on: cannot connect to WAYLAND_DISPLAY \"%s\"\n",
            DisplayName());
    return false;
  }
  wl.registry = wl_display_get_registry(wl.display);
  wl_registry_add_listener(wl.registry, &kRegistryListener, nullptr);
  // The globals, then the seat's capabilities.
  if (wl_display_roundtrip(wl.display) < 0) LeaveForLostCompositor();
  if (wl.seat != nullptr) {
    ListenToSeat();
    if (wl_display_roundtrip(wl.display) < 0) LeaveForLostCompositor();
  }
  const char* missing = MissingGlobal();
  if (missing != nullptr) {
    fprintf(stderr, "notice: the Wayland compositor at WAYLAND_DISPLAY \"%s\" offers %s\n", DisplayName(), missing);
    wl_display_disconnect(wl.display);
    wl.display = nullptr;
    return false;
  }
  xdg_wm_base_add_listener(wl.wmBase, &kWmBaseListener, nullptr);
  return true;
}

void PresentWaylandChanges() {
  if (wl.surface == nullptr || !wl.configured) return;
  const PaletteChanges changes = TakeSharedPaletteChanges(&wl.palette);
  for (ShmBuffer& buffer : wl.buffers) {
    for (int word = 0; word < 8; ++word) buffer.pending.words[word] |= changes.words[word];
  }
  if (!BuffersFitted()) return;
  ShmBuffer* free = !wl.buffers[0].busy ? &wl.buffers[0] : !wl.buffers[1].busy ? &wl.buffers[1] : nullptr;
  if (free == nullptr || !PaintBuffer(free)) return;
  wl_surface_attach(wl.surface, free->buffer, 0, 0);
  wl_surface_commit(wl.surface);
  free->busy = true;
  wl_display_flush(wl.display);
}

void LeaveForLostCompositor() {
  HaltTicking(&wl.ticker);
  fprintf(stderr, "notice: the Wayland compositor at WAYLAND_DISPLAY \"%s\" went away\n", DisplayName());
  exit(1);
}

const NoticeLayer kWaylandLayer = {WaylandSetPictureMode,   WaylandSetTextMode,  WaylandCopyPictureToFrame,
                                   WaylandSetPaletteEntry,  WaylandAttachTick,   WaylandDetachTick,
                                   WaylandKeystrokeWaiting, WaylandReadKeystroke};
