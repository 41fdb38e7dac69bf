#!/usr/bin/env bash
# notice on X screens of other sizes and depths, with a window manager or
# none (a bare X server, as in a kiosk or under startx without a session):
# the window covers the whole screen, every screen pixel shows the frame
# scaled to 4:3 with black bars around it, and entries 16 and 3 pulse.
# Usage: notice_displays.sh NOTICE NOTICE_PROBE openbox|bare WIDTHxHEIGHT DEPTH
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
manager=$3
size=$4
depth=$5
. "$(dirname "$0")/xvfb_session.sh"

start_display "$size" "$depth" "$manager"
start_notice

# What the X server really shows: the window at the top left, as large as
# the screen, nothing of it off screen.
info=$(xwininfo -id "$notice_window")
echo "$info" | grep -E 'Absolute|Width|Height|Depth|Map State' | tr -s ' '
corner=$(echo "$info" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} END {print x+0 "," y+0}')
shown=$(echo "$info" | awk -F: '/^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print w+0 "x" h+0}')
[ "$corner" = "0,0" ] || fail "window at $corner, not at the top left"
[ "$shown" = "$size" ] || fail "window is $shown on a $size screen"
echo "$info" | grep -q 'Map State: IsViewable' || fail "window not viewable"

expect_two_ticks_on_screen

xdotool key --window "$notice_window" space
expect_exit 0
echo "PASS: $manager $size depth $depth"
