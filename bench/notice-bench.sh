#!/usr/bin/env bash
# Runs notice under Xvfb and prints: the time from start to the first frame
# shown, the CPU it and the X server use over 10 s of showing, the pixels it
# sends per tick against those that change colour, and its tick rate over
# 22 s against 1,193,182 / 65,536 Hz. Then, on the same Xvfb, the CPU of
# notice and of weston (X11 backend, pixman, kiosk shell) with notice as a
# Wayland client (WAYLAND_DISPLAY set, DISPLAY unset): through notice's own
# Wayland layer when it links libwayland-client itself, or else through SDL with
# SDL_FRAMEBUFFER_ACCELERATION=1, labelled so. Last, on the same weston, the
# peer of bench/peers/sdl_renderer_peer.cpp: the whole frame uploaded to an
# SDL_Renderer streaming texture on every tick; and the peer of
# bench/peers/wayland_viewporter_peer.cpp: a 320x200 buffer that weston scales
# (wp_viewporter) over a black background, only the recoloured pixels damaged. For notice's layer and
# that peer, how weston's screen is scaled: bench/scaling_check.cpp on a
# snapshot of the Xvfb root (smoothed pixels are what would rule a scaling
# compositor out).
# Usage: bench/notice-bench.sh [build-dir]   (default build/default)
# BENCH_SCREEN sets the screen size (default 960x720).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
NOTICE=$build/bin/notice
NOTICE_PROBE=$build/tests/bin/notice_probe
[ -x "$NOTICE" ] && [ -x "$NOTICE_PROBE" ] ||
  { echo "build notice and notice_probe first (cmake --build --preset default)" >&2; exit 2; }
. "$root/tests/e2e/notice/xvfb_session.sh"

# CPU time of every thread of the process, in nanoseconds. Printed as a
# float without decimals: mawk's %d stops at 2^31, about 2.1 s.
cpu_ns() {
  awk '{ sum += $1 } END { printf "%.0f\n", sum }' /proc/"$1"/task/*/schedstat
}

# Builds a bench tool from the project's sources: output, then sources
# (relative to the root) and compiler flags.
build_tool() {
  local output=$1
  shift
  (cd "$root" && g++ -O2 -std=c++17 -I. "$@" -o "$output")
}

# Saves the screen at tick 23 of the pulse and prints how it is scaled.
# Label, then the snapshot's name.
show_scaling() {
  local label=$1 snapshot=$session_dir/$2.ppm
  printf '%-34s ' "$label"
  if "$NOTICE_PROBE" snapshot "$snapshot"; then
    "$session_dir/scaling_check" "$snapshot"
  else
    echo "no snapshot: entries 16 and 3 never showed tick 23's greys"
  fi
}

# Prints the CPU of the client (notice, or the peer: notice_pid) and of the
# display server over 10 s, from one second after the first frame. Label,
# then the server's pid.
measure_cpu() {
  local label=$1 server_pid=$2
  sleep 1
  local before server_before after server_after
  before=$(cpu_ns "$notice_pid")
  server_before=$(cpu_ns "$server_pid")
  sleep 10
  after=$(cpu_ns "$notice_pid")
  server_after=$(cpu_ns "$server_pid")
  awk -v label="$label" -v ns=$((after - before)) -v server_ns=$((server_after - server_before)) \
    'BEGIN { printf "%-34s client %7.3f %%, server %7.3f %%, sum %7.3f %% of one core over 10 s\n",
             label, ns / 1e8, server_ns / 1e8, (ns + server_ns) / 1e8 }'
}

# The scaling check, and the viewporter peer with the xdg-shell and viewporter
# stubs, built before anything is measured.
build_tool "$session_dir/scaling_check" bench/scaling_check.cpp notice/picture/notice_picture.cpp \
  notice/vga_default_palette.cpp platform/sdl/frame_scaler.cpp
protocols=$(pkg-config --variable=pkgdatadir wayland-protocols)
for protocol in xdg-shell viewporter; do
  wayland-scanner client-header "$protocols/stable/$protocol/$protocol.xml" "$session_dir/$protocol-client-protocol.h"
  wayland-scanner private-code "$protocols/stable/$protocol/$protocol.xml" "$session_dir/$protocol-protocol.c"
  gcc -O2 -c "$session_dir/$protocol-protocol.c" -o "$session_dir/$protocol.o"
done
build_tool "$session_dir/viewporter_peer" -I"$session_dir" bench/peers/wayland_viewporter_peer.cpp notice/pulse.cpp \
  notice/picture/notice_picture.cpp notice/vga_default_palette.cpp platform/sdl/frame_scaler.cpp \
  "$session_dir/xdg-shell.o" "$session_dir/viewporter.o" $(pkg-config --cflags --libs wayland-client)

BENCH_SCREEN=${BENCH_SCREEN:-960x720}
start_display "$BENCH_SCREEN"
export SDL_FRAMEBUFFER_ACCELERATION=0
export NOTICE_PIXEL_COUNTS=${NOTICE_PIXEL_COUNTS-1}

start=$(date +%s%N)
"$NOTICE" 2>"$session_dir/notice.err" &
notice_pid=$!
shown=$("$NOTICE_PROBE" wait-frame 10) || fail "the picture never showed"
echo "first frame:  $(( (shown - start) / 1000000 )) ms after start (screen ${BENCH_SCREEN:-960x720})"

measure_cpu "X11 (Xvfb):" "$xvfb_pid"

printf 'tick rate:    '
"$NOTICE_PROBE" watch 22

xdotool key space
expect_exit 0
# notice's own count, printed as it ends: "N updates, S pixels sent, R recoloured per update (S/R)"
sed -n 's/^notice: /pixels:       /p' "$session_dir/notice.err"

# The same on weston, nested in a bare Xvfb of the same size, its output
# window as large as the screen.
for pid in $openbox_pid $xvfb_pid; do kill "$pid" && wait "$pid" 2>/dev/null || true; done
openbox_pid=""
start_display "$BENCH_SCREEN" 24 bare
start_weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so \
  --width="${BENCH_SCREEN%x*}" --height="${BENCH_SCREEN#*x}"
label="Wayland (weston, notice's layer):"
wayland_env=()
if ! readelf -d "$NOTICE" | grep -q "NEEDED.*libwayland-client"; then
  label="Wayland (weston, SDL, accel=1):"
  wayland_env=(SDL_FRAMEBUFFER_ACCELERATION=1)
fi
env -u DISPLAY XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$wayland_socket" "${wayland_env[@]}" \
  NOTICE_PIXEL_COUNTS= "$NOTICE" 2>"$session_dir/notice-wayland.err" &
notice_pid=$!
"$NOTICE_PROBE" wait-frame 10 >/dev/null || fail "the picture never showed on weston: $(cat "$session_dir/notice-wayland.err")"
show_scaling "scaling (notice's layer):" notice-layer
measure_cpu "$label" "$weston_pid"
xdotool key space
expect_exit 0

# The peer, built here, on the same weston through SDL's Wayland driver.
g++ -O2 "$root/bench/peers/sdl_renderer_peer.cpp" $(pkg-config --cflags --libs sdl2) -o "$session_dir/peer"
env -u DISPLAY XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$wayland_socket" SDL_VIDEODRIVER=wayland \
  "$session_dir/peer" 2>"$session_dir/peer.err" &
notice_pid=$!
sleep 2  # the peer has no frame the probe knows; its start is left out of the 10 s
kill -0 "$notice_pid" 2>/dev/null || fail "the peer ended: $(cat "$session_dir/peer.err")"
measure_cpu "SDL_Renderer peer (weston):" "$weston_pid"
xdotool key space
expect_exit 0

# The viewporter peer, on the same weston.
env -u DISPLAY XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$wayland_socket" \
  "$session_dir/viewporter_peer" 2>"$session_dir/viewporter-peer.err" &
notice_pid=$!
# Frame pixels' centres, which a nearest-neighbour scaling of either rounding shows.
"$NOTICE_PROBE" wait-frame 10 >/dev/null ||
  fail "the viewporter peer's picture never showed: $(cat "$session_dir/viewporter-peer.err")"
show_scaling "scaling (viewporter peer):" viewporter-peer
measure_cpu "viewporter peer (weston):" "$weston_pid"
xdotool key space
expect_exit 0
