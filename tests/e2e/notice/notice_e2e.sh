#!/usr/bin/env bash
# End-to-end tests of notice on a private X display.
# Usage: notice_e2e.sh NOTICE NOTICE_PROBE SCENARIO [KEY]
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
scenario=$3
. "$(dirname "$0")/xvfb_session.sh"

# The frame fills the 4:3 screen: the window covers it whole.
expect_full_screen() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$notice_window" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "960x720" ] || fail "window is $geometry, not full screen"
}

# Checks a few frames some ticks apart: each is the picture with 16 and 3 at
# greys of one tick of the pulse, and the ticks move on.
expect_pulsing_picture() {
  local ticks=()
  for _ in 1 2 3 4; do
    local line
    line=$("$NOTICE_PROBE" frame) || fail "frame: $line"
    ticks+=("$(echo "$line" | awk '/^tick/ {print $2}')")
    "$NOTICE_PROBE" ticks 6 10 >/dev/null || fail "the pulse stopped"
  done
  echo "ticks seen: ${ticks[*]}"
  [ "$(printf '%s\n' "${ticks[@]}" | sort -u | wc -l)" -ge 3 ] || fail "colours did not change"
}

case $scenario in
  picture)
    start_display
    start_notice
    expect_full_screen
    expect_pulsing_picture
    xdotool key --window "$notice_window" a
    expect_exit 0
    ;;
  modifiers)
    # Shift, Ctrl, Alt and Super alone make no keystroke.
    start_display
    start_notice
    for key in shift ctrl alt super Shift_R Control_R; do
      xdotool key "$key"
      # Two frames later notice has read the key.
      "$NOTICE_PROBE" ticks 2 10 >/dev/null || fail "the pulse stopped after $key"
      notice_running || fail "$key alone ended notice"
    done
    "$NOTICE_PROBE" frame >/dev/null || fail "the picture is gone after the modifiers"
    xdotool key Return
    expect_exit 0
    ;;
  key)
    start_display
    start_notice
    xdotool key "$4"
    expect_exit 0
    ;;
  close)
    start_display
    start_notice
    "$NOTICE_PROBE" close "$notice_window"
    expect_exit 0
    ;;
  terminate)
    start_display
    start_notice
    kill -TERM "$notice_pid"
    expect_exit 0
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
