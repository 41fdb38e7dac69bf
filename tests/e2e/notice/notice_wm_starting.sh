#!/usr/bin/env bash
# notice started together with the window manager, as from a session's
# start-up: openbox and notice are started at once, notice a little later
# each round. Every round the window must come to show full screen at the
# top left with the picture in it, and a key must end notice.
# Usage: notice_wm_starting.sh NOTICE NOTICE_PROBE [ROUNDS]
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
rounds=${3:-8}
. "$(dirname "$0")/xvfb_session.sh"

size=1280x1024

# Where the window stands: "managed" once openbox has taken it into a frame
# of its own, then "x,y" of its upper-left corner.
window_place() {
  local info
  info=$(xwininfo -children -id "$1" 2>/dev/null) || return 0
  if grep -q 'Parent window id: .*(the root window)' <<< "$info"; then printf 'unmanaged '; else printf 'managed '; fi
  awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} END {print x+0 "," y+0}' <<< \
    "$(xwininfo -id "$1" 2>/dev/null)"
}

# A window shown before openbox manages the screen is adopted as an ordinary
# one, framed below a title bar; notice then asks for full screen again.
# Waits up to 10 s for the window managed by openbox at the top left, then
# for the picture filling the screen.
wait_full_screen() {
  local window=$1 round=$2 place=""
  for _ in $(seq 200); do
    place=$(window_place "$window")
    [ "$place" = "managed 0,0" ] && break
    notice_running || fail "round $round: notice ended: $(cat "$session_dir/notice.err")"
    sleep 0.05
  done
  [ "$place" = "managed 0,0" ] || fail "round $round: window $place after 10 s"
  "$NOTICE_PROBE" wait-frame 10 >/dev/null || fail "round $round: no full-screen picture once managed"
}

delays=(0 0.02 0.04 0.06 0.08 0.1 0.2 0.3)
for round in $(seq 0 $((rounds - 1))); do
  start_display "$size" 24 bare
  openbox >"$session_dir/openbox.log" 2>&1 &
  openbox_pid=$!
  sleep "${delays[round % ${#delays[@]}]}"
  "$NOTICE" 2>"$session_dir/notice.err" &
  notice_pid=$!
  "$NOTICE_PROBE" wait-frame 10 >/dev/null ||
    fail "round $round: no full-screen picture within 10 s; $(xwininfo -root -tree | grep TuneYard || echo 'no window')"
  window=$(xdotool search --name '^TuneYard$' | head -n1)
  wait_full_screen "$window" "$round"
  xdotool windowfocus --sync "$window" key --window "$window" space
  expect_exit 0
  echo "round $round: full screen after a start $(printf '%s' "${delays[round % ${#delays[@]}]}") s after openbox's"
  kill "$openbox_pid" "$xvfb_pid" 2>/dev/null
  wait "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
  openbox_pid="" xvfb_pid=""
done
echo "PASS: $rounds rounds"
