#!/usr/bin/env bash
# Runs notice under Xvfb and prints: the time from start to the first frame
# shown, the CPU it and the X server use over 10 s of showing, the pixels it
# sends per tick against those that change colour, and its tick rate over
# 22 s against 1,193,182 / 65,536 Hz.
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

# User and system CPU time of the process from /proc/PID/stat, in clock ticks
# (the fields after the command name, which may hold spaces).
cpu_ticks() {
  sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'
}

start_display "${BENCH_SCREEN:-960x720}"
export SDL_FRAMEBUFFER_ACCELERATION=0
export NOTICE_PIXEL_COUNTS=${NOTICE_PIXEL_COUNTS-1}

start=$(date +%s%N)
"$NOTICE" 2>"$session_dir/notice.err" &
notice_pid=$!
shown=$("$NOTICE_PROBE" wait-frame 10) || fail "the picture never showed"
echo "first frame:  $(( (shown - start) / 1000000 )) ms after start (screen ${BENCH_SCREEN:-960x720})"

sleep 1
before=$(cpu_ns "$notice_pid")
xvfb_before=$(cpu_ticks "$xvfb_pid")
sleep 10
after=$(cpu_ns "$notice_pid")
xvfb_after=$(cpu_ticks "$xvfb_pid")
awk -v ns=$((after - before)) 'BEGIN { printf "CPU:          %.3f %% of one core over 10 s of showing\n", ns / 1e8 }'
awk -v t=$((xvfb_after - xvfb_before)) -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "X server CPU: %.3f %% of one core over the same 10 s\n", t / hz * 10 }'

printf 'tick rate:    '
"$NOTICE_PROBE" watch 22

xdotool key space
expect_exit 0
# notice's own count, printed as it ends: "N updates, S pixels sent, R recoloured per update (S/R)"
sed -n 's/^notice: /pixels:       /p' "$session_dir/notice.err"
