#!/usr/bin/env bash
# notice on Wayland compositors that lack what it needs, played by
# partial_compositor, which offers only the globals it is given. Each case:
# what is offered, the one line notice must print on stderr (a fragment of
# it) and its exit code; never a signal, nothing left running, and the
# compositor still there to be ended. With everything offered notice shows
# its picture (a buffer the configured size) and a key ends it with 0.
# Usage: notice_partial_compositor.sh NOTICE PARTIAL_COMPOSITOR
set -euo pipefail
NOTICE=$1
PARTIAL_COMPOSITOR=$2
. "$(dirname "$0")/xvfb_session.sh"  # fail, expect_exit, the session directory; no X display here

all="compositor=4 shm xdg_wm_base seat=keyboard"
# offered | the line on stderr, a fragment ("" for none) | exit code
cases=(
  "$all||0"
  "shm xdg_wm_base seat=keyboard|offers no compositor (wl_compositor)|1"
  "compositor=3 shm xdg_wm_base seat=keyboard|offers only an old compositor (wl_compositor below version 4)|1"
  "compositor=4 xdg_wm_base seat=keyboard|offers no shared memory buffers (wl_shm)|1"
  "compositor=4 shm seat=keyboard|offers no desktop windows (xdg_wm_base)|1"
  "compositor=4 shm xdg_wm_base|offers no input seat (wl_seat), so no key could end the picture|1"
  "compositor=4 shm xdg_wm_base seat|offers no keyboard on its seat, so no key could end the picture|1"
  "--close-before-configure $all|went away|1"
  "--close-after-configure $all|went away|1"
)

runtime_dir="$session_dir/runtime"
mkdir -m 700 "$runtime_dir"
compositor_pid=""
end_partial_session() {
  if [ -n "$compositor_pid" ]; then kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null || true; fi
  end_session
}
trap end_partial_session EXIT

# Waits up to 20 s for a line of the compositor's output, while it and
# notice, if started, run.
wait_for_compositor_line() {
  local line=$1
  for _ in $(seq 400); do
    grep -qx "$line" "$compositor_out" && return 0
    kill -0 "$compositor_pid" 2>/dev/null || fail "the compositor ended: $(cat "$compositor_err")"
    if [ -n "$notice_pid" ] && ! notice_running; then
      local code=0
      wait "$notice_pid" || code=$?
      notice_pid=""
      fail "notice ended with status $code before that: $(cat "$notice_stderr")"
    fi
    sleep 0.05
  done
  fail "the compositor never said \"$line\""
}

# SOCKET OFFERED: starts the compositor offering that and waits until it
# takes connections.
start_compositor() {
  local socket=$1 offered=$2
  # Files of its own: one a previous compositor wrote, which the new one has
  # yet to truncate, is never read.
  compositor_out=$session_dir/$socket.out
  compositor_err=$session_dir/$socket.err
  # $offered unquoted: the globals are separate arguments
  XDG_RUNTIME_DIR=$runtime_dir "$PARTIAL_COMPOSITOR" "$socket" $offered \
    >"$compositor_out" 2>"$compositor_err" &
  compositor_pid=$!
  wait_for_compositor_line ready
  [ -S "$runtime_dir/$socket" ] || fail "ready, but no socket $socket"
}

end_compositor() {
  kill -TERM "$compositor_pid"
  local code=0
  wait "$compositor_pid" || code=$?
  compositor_pid=""
  [ "$code" -eq 0 ] || fail "the compositor ended with $code: $(cat "$compositor_err")"
}

run_case() {
  local socket=$1 offered=$2 line=$3 code=$4
  echo "offered: $offered"
  start_compositor "$socket" "$offered"
  env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$runtime_dir" WAYLAND_DISPLAY="$socket" \
    "$NOTICE" 2>"$notice_stderr" &
  notice_pid=$!
  if [ -z "$line" ]; then
    wait_for_compositor_line "shown 800x600"
    kill -USR1 "$compositor_pid"  # a space typed
  fi
  expect_exit "$code"
  if [ -z "$line" ]; then
    expect_silence
  else
    expect_one_line "$(as_pattern "notice: the Wayland compositor at WAYLAND_DISPLAY \"$socket\" $line")"
  fi
  end_compositor
  echo "  exit code $code"
}

# The text as an extended regular expression that matches only it.
as_pattern() {
  printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g'
}

number=0
for entry in "${cases[@]}"; do
  IFS='|' read -r offered line code <<<"$entry"
  number=$((number + 1))
  run_case "partial-$number" "$offered" "$line" "$code"
done
echo "PASS: notice on ${#cases[@]} partial compositors"
