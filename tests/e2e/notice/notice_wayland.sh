#!/usr/bin/env bash
# notice on a Wayland-only session (WAYLAND_DISPLAY set, DISPLAY unset),
# through its own Wayland layer, on weston.
#   picture   weston's X11 backend nested in Xvfb, its output the size of
#             the X screen: the picture full screen, every pixel checked at
#             two ticks of the pulse on screenshots of the X root, a key
#             typed into weston's window ends it with 0.
#   signal    the same session, SIGTERM: exit code 0, as after a key.
#   lost      the same session, weston killed under notice: one line that
#             says the compositor went away, exit code 1.
#   headless  weston's headless backend, which has no input seat: one line
#             that says so, exit code 1, no crash.
# Usage: notice_wayland.sh NOTICE NOTICE_PROBE picture|signal|lost|headless
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
scenario=$3
. "$(dirname "$0")/xvfb_session.sh"

start_notice_on_wayland() {
  env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$wayland_socket" \
    "$NOTICE" 2>"$notice_stderr" &
  notice_pid=$!
}

# weston nested in a bare Xvfb, its output the whole X screen, and notice on
# it, once the picture shows.
start_nested_session() {
  local size=1024x768
  start_display "$size" 24 bare
  start_weston --backend=x11-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}"
  start_notice_on_wayland
  "$NOTICE_PROBE" wait-frame 20 >/dev/null || fail "the picture never showed; notice said: $(cat "$notice_stderr")"
}

case "$scenario" in
picture)
  start_nested_session
  expect_two_ticks_on_screen
  # Without a window manager the X focus follows the pointer, which Xvfb
  # puts in the middle of the screen: on weston's window.
  xdotool key space
  expect_exit 0
  expect_silence
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended under notice"
  ;;
signal)
  start_nested_session
  kill -TERM "$notice_pid"
  expect_exit 0
  expect_silence
  ;;
lost)
  start_nested_session
  kill -KILL "$weston_pid"
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=""
  expect_exit 1
  expect_one_line 'notice: the Wayland compositor at WAYLAND_DISPLAY ".*" went away'
  ;;
headless)
  start_weston --backend=headless-backend.so
  start_notice_on_wayland
  expect_exit 1
  expect_one_line 'notice: the Wayland compositor at WAYLAND_DISPLAY ".*" offers no input seat \(wl_seat\), .*'
  ;;
*)
  echo "usage: $0 NOTICE NOTICE_PROBE picture|signal|lost|headless" >&2
  exit 2
  ;;
esac
echo "PASS: wayland $scenario"
