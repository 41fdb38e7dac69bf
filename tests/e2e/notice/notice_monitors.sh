#!/usr/bin/env bash
# notice on one X screen of 3840x1080 split into two monitors of 1920x1080
# (one RandR output, as `xrandr --setmonitor` makes them): the picture fills
# one monitor, whole, 4:3 and centred on it, and the rest of the screen is
# black. Without a window manager that is the primary monitor, or the first
# when none is primary; with one, whichever it puts the window on.
# Usage: notice_monitors.sh NOTICE NOTICE_PROBE bare|openbox none|second
#   (the second argument: which monitor is primary)
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
manager=$3
primary=$4
. "$(dirname "$0")/xvfb_session.sh"

left=1920x1080+0+0
right=1920x1080+1920+0
start_display 3840x1080 24 bare
# The name of a primary monitor starts with "*"; only the first monitor holds
# the output.
star_right=""
[ "$primary" = second ] && star_right="*"
xrandr --setmonitor left 1920/508x1080/286+0+0 screen
xrandr --setmonitor "${star_right}right" 1920/508x1080/286+1920+0 none
xrandr --listmonitors
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "the two monitors were not made"
[ "$manager" = bare ] || start_openbox

case "$manager,$primary" in
  bare,none) expected=("$left") ;;
  bare,second) expected=("$right") ;;
  *) expected=("$left" "$right") ;;
esac
start_notice_window

# Whole screens at two ticks of the pulse, each pixel checked: the frame on
# the monitor, black everywhere else. A capture taken while an update is
# half sent is taken again.
shown_on=""
for _ in $(seq 200); do
  for monitor in "${expected[@]}"; do
    NOTICE_PROBE_MONITOR=$monitor "$NOTICE_PROBE" frame >/dev/null && shown_on=$monitor && break 2
  done
  sleep 0.1
done
[ -n "$shown_on" ] || fail "the frame is on no monitor: $("$NOTICE_PROBE" frame)"
echo "frame on $shown_on"
NOTICE_PROBE_MONITOR=$shown_on expect_two_ticks_on_screen

notice_running || fail "notice ended: $(cat "$session_dir/notice.err")"
# Typed as on a keyboard, to the window that has the focus.
xdotool key space
expect_exit 0
echo "PASS: $manager, primary $primary, frame on $shown_on"
