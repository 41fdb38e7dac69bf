#!/usr/bin/env bash
# notice on sway's headless backend, run as an unprivileged user (nobody when
# the test runs as root), with only XDG_RUNTIME_DIR and WAYLAND_DISPLAY set.
# Screenshots of the output come from grim, keyboards from wtype: a virtual
# keyboard held by one long-lived wtype, keys typed by another.
#   picture       the picture full screen at 4:3, every pixel of the output
#                 checked at two ticks of the pulse; a key ends it with 0.
#   no-keyboard   no keyboard on the seat: one line that says so, exit 1.
#   resize        the output made 1280x1024 under notice: the whole new
#                 output checked again, the 4:3 picture centred, black
#                 around it; a key ends it with 0.
#   keyboard-back the seat's only keyboard unplugged: the picture stays; a
#                 keyboard plugged in later ends it with a key, exit 0.
# Usage: notice_sway.sh NOTICE NOTICE_PROBE picture|no-keyboard|resize|keyboard-back
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
scenario=$3
. "$(dirname "$0")/xvfb_session.sh"

for program in sway swaymsg grim wtype wayland-info; do
  command -v "$program" >/dev/null || fail "$program is missing: scripts/install-deps installs it"
done

sway_pid=""
holder_pid=""
end_sway_session() {
  for pid in $holder_pid $notice_pid $sway_pid; do end_process "$pid"; done
  notice_pid=""
  end_session
}
trap end_sway_session EXIT

# Root runs the session as nobody; anyone else is unprivileged already.
chmod 711 "$session_dir"
runtime_dir="$session_dir/runtime"
mkdir -m 700 "$runtime_dir"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$runtime_dir"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # The build may lie where nobody cannot reach it (a clone in a directory
  # of mode 700): nobody runs a copy in the session's directory.
  cp "$NOTICE" "$session_dir/notice"
  chmod 755 "$session_dir/notice"
  NOTICE=$session_dir/notice
fi
socket=""
session_vars=()  # of the programs of the session but notice, once sway runs

# Runs a program of the session as the user, on the compositor.
in_session() { "${as_user[@]}" env -i "${session_vars[@]}" "$@"; }

# Starts sway with one headless output of that size, no input devices and
# no X server, and waits for its Wayland socket and its IPC socket.
start_sway() {
  printf 'output HEADLESS-1 resolution %s\nxwayland disable\n' "$1" >"$session_dir/sway.config"
  chmod 644 "$session_dir/sway.config"
  "${as_user[@]}" env -i HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$session_dir/sway.config" >"$session_dir/sway.log" 2>&1 &
  sway_pid=$!
  for _ in $(seq 400); do
    local sockets=("$runtime_dir"/wayland-? "$runtime_dir"/sway-ipc.*.sock)
    if [ -S "${sockets[0]}" ] && [ -S "${sockets[1]}" ]; then
      socket=$(basename "${sockets[0]}")
      session_vars=(PATH="$PATH" HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$socket"
        SWAYSOCK="${sockets[1]}")
      return 0
    fi
    kill -0 "$sway_pid" 2>/dev/null || fail "sway ended at start: $(tail -5 "$session_dir/sway.log")"
    sleep 0.05
  done
  fail "sway's sockets never showed"
}

# The capabilities of the seat, as wayland-info names them ("keyboard").
seat_capabilities() {
  in_session wayland-info 2>/dev/null | awk '/^[[:space:]]*capabilities:/ {$1 = ""; print; exit}'
}

# Waits until the seat has a keyboard ("yes") or has none ("no").
expect_seat_keyboard() {
  local wanted=$1 has
  for _ in $(seq 200); do
    has=no
    case " $(seat_capabilities) " in *" keyboard "*) has=yes ;; esac
    [ "$has" = "$wanted" ] && return 0
    sleep 0.05
  done
  fail "the seat's keyboard is still $has, expected $wanted"
}

# A virtual keyboard on the seat for as long as the wtype holding it lives;
# ten minutes on it types F24, which ends nothing.
hold_keyboard() {
  "${as_user[@]}" env -i "${session_vars[@]}" wtype -s 600000 -k F24 &
  holder_pid=$!  # wtype's own
  expect_seat_keyboard yes
}

drop_keyboard() {
  kill "$holder_pid"
  wait "$holder_pid" 2>/dev/null || true
  holder_pid=""
  expect_seat_keyboard no
}

start_notice_on_sway() {
  "${as_user[@]}" env -i XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$socket" "$NOTICE" \
    2>"$notice_stderr" &
  notice_pid=$!
}

# The output as it shows now, where the probe reads it.
export NOTICE_PROBE_IMAGE="$session_dir/output.ppm"
screen_capture() { in_session grim -t ppm - >"$NOTICE_PROBE_IMAGE"; }

# Waits until a screenshot of the whole output shows the picture.
expect_picture() {
  for _ in $(seq 200); do
    screen_capture && "$NOTICE_PROBE" frame >/dev/null && return 0
    notice_running || fail "notice ended: $(cat "$notice_stderr")"
    sleep 0.05
  done
  fail "the picture never showed"
}

# Waits until the output has that size ("W H"), as screenshots show it.
expect_output_size() {
  for _ in $(seq 200); do
    screen_capture && [ "$(head -c 20 "$NOTICE_PROBE_IMAGE" | sed -n 2p)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the output never became $1"
}

# One key from a new virtual keyboard (wtype's first key code, Escape).
type_key() { in_session wtype -k space; }

expect_clean_end() {
  expect_exit 0
  expect_silence
  kill -0 "$sway_pid" 2>/dev/null || fail "sway ended under notice"
}

start_sway 1024x768
case "$scenario" in
picture)
  hold_keyboard
  start_notice_on_sway
  expect_picture
  expect_two_ticks_on_screen
  type_key
  expect_clean_end
  ;;
no-keyboard)
  start_notice_on_sway
  expect_exit 1
  expect_one_line 'notice: the Wayland compositor at WAYLAND_DISPLAY ".*" offers no keyboard on its seat, .*'
  ;;
resize)
  hold_keyboard
  start_notice_on_sway
  expect_picture
  in_session swaymsg output HEADLESS-1 resolution 1280x1024 >/dev/null
  expect_output_size "1280 1024"
  # A capture of the old picture on the new output is taken again.
  expect_two_ticks_on_screen
  type_key
  expect_clean_end
  ;;
keyboard-back)
  hold_keyboard
  start_notice_on_sway
  expect_picture
  drop_keyboard
  expect_two_ticks_on_screen
  hold_keyboard
  # notice asks for the new keyboard once the seat says it has one; a key
  # typed before it has it is lost, so keys come until one ends it.
  keys=0
  for _ in $(seq 40); do
    type_key
    keys=$((keys + 1))
    for _ in $(seq 20); do
      notice_running || break 2
      sleep 0.05
    done
  done
  echo "keys typed: $keys"
  expect_clean_end
  ;;
*)
  echo "usage: $0 NOTICE NOTICE_PROBE picture|no-keyboard|resize|keyboard-back" >&2
  exit 2
  ;;
esac
echo "PASS: sway $scenario"
