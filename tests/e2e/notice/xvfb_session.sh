# Sourced by the notice end-to-end tests and the benchmark: a private X
# display (Xvfb on a display number it picks itself) with openbox, and
# notice started on it. Everything started here ends with the calling shell.
#
# Needs NOTICE (the program) and NOTICE_PROBE (tests/e2e/notice/notice_probe).

session_dir=$(mktemp -d)
xvfb_pid=""
openbox_pid=""
notice_pid=""
weston_pid=""
wayland_socket=notice-wayland  # weston's, in $runtime_dir
notice_stderr=$session_dir/notice.err  # where the tests send notice's standard error

# Ends a process the session started, however it ends: SIGTERM, and SIGKILL
# where it has not ended within 5 s (a compositor may sit on the first).
end_process() {
  local pid=$1 state
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    state=$(ps -o stat= -p "$pid" 2>/dev/null) || break
    [ "${state#Z}" = "$state" ] || break  # ended, not yet waited for
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

end_session() {
  for pid in $notice_pid $weston_pid $openbox_pid $xvfb_pid; do end_process "$pid"; done
  rm -rf "$session_dir"
}
trap end_session EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# notice's standard error holds exactly one line, which the extended regular
# expression matches whole.
expect_one_line() {
  local pattern=$1
  local lines
  lines=$(wc -l <"$notice_stderr")
  [ "$lines" -eq 1 ] && grep -Eqx "$pattern" "$notice_stderr" || {
    sed 's/^/  stderr: /' "$notice_stderr" >&2
    fail "stderr is not the one line /$pattern/"
  }
  sed 's/^/  stderr: /' "$notice_stderr"
}

expect_silence() {
  [ ! -s "$notice_stderr" ] || {
    sed 's/^/  stderr: /' "$notice_stderr" >&2
    fail "notice wrote to stderr"
  }
}

# Starts Xvfb of the given size (default 960x720) and depth (default 24) and,
# unless the third argument is "bare", openbox, and waits until openbox
# manages the screen.
start_display() {
  local size=${1:-960x720} depth=${2:-24} manager=${3:-openbox}
  # A new, empty file each time, made before Xvfb starts: an earlier server's
  # number, or a file the child has yet to truncate, is never read.
  local display_file
  display_file=$(mktemp "$session_dir/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset \
    3>"$display_file" >"$session_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Xvfb writes the number, in one write, once it takes connections.
  for _ in $(seq 400); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start: $(cat "$session_dir/xvfb.log")"
    sleep 0.05
  done
  [ -s "$display_file" ] || fail "Xvfb did not start within 20 s"
  export DISPLAY=":$(head -n1 "$display_file")"
  [ "$manager" = bare ] || start_openbox
}

# Starts openbox on the display and waits until it manages the screen.
start_openbox() {
  # openbox runs its start-up command once it manages the screen; a window
  # mapped before then may never be mapped by it.
  openbox --startup "touch $session_dir/openbox-ready" >"$session_dir/openbox.log" 2>&1 &
  openbox_pid=$!
  for _ in $(seq 400); do
    [ -e "$session_dir/openbox-ready" ] &&
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
}

# Starts notice and waits until its window is viewable, has the focus and
# shows the picture. Sets notice_pid and notice_window.
start_notice() {
  start_notice_window
  "$NOTICE_PROBE" wait-frame 20 >/dev/null || fail "the picture never showed"
}

# The same up to the focus, for a test that looks for the picture itself.
start_notice_window() {
  "$NOTICE" 2>"$session_dir/notice.err" &
  notice_pid=$!
  notice_window=""
  for _ in $(seq 400); do
    notice_window=$(xdotool search --onlyvisible --name '^TuneYard$' 2>/dev/null | head -n1 || true)
    [ -n "$notice_window" ] && break
    kill -0 "$notice_pid" 2>/dev/null || fail "notice ended before its window showed: $(cat "$session_dir/notice.err")"
    sleep 0.05
  done
  [ -n "$notice_window" ] || fail "no window within 20 s; notice said: $(cat "$session_dir/notice.err")"
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$notice_window" ] && break
    xdotool windowfocus "$notice_window" 2>/dev/null
    sleep 0.05
  done
  [ "$(xdotool getwindowfocus)" = "$notice_window" ] || fail "window never got the focus"
}

# Starts weston with the given options (backend, size, shell) on
# $wayland_socket in a runtime directory of the session's own, $runtime_dir,
# and waits for its socket.
start_weston() {
  runtime_dir=$session_dir/runtime
  mkdir -p -m 700 "$runtime_dir"
  XDG_RUNTIME_DIR=$runtime_dir weston --no-config --idle-time=0 --socket="$wayland_socket" "$@" \
    >"$session_dir/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 400); do
    [ -S "$runtime_dir/$wayland_socket" ] && return 0
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended at start: $(tail -5 "$session_dir/weston.log")"
    sleep 0.05
  done
  fail "weston's socket never showed"
}

# Whole screens, each checked pixel by pixel against the picture at one tick
# of the pulse; two at different ticks show that only 16 and 3 change. A
# capture taken while an update is half sent shows two ticks at once: such a
# capture is taken again. NOTICE_PROBE_MONITOR, when set, is passed on; so is
# NOTICE_PROBE_IMAGE, the file screen_capture writes before each check.
expect_two_ticks_on_screen() {
  local ticks=() line tick
  for _ in $(seq 60); do
    if line=$(screen_capture && "$NOTICE_PROBE" screen); then
      tick=$(echo "$line" | awk '/^tick/ {print $2}')
      [ ${#ticks[@]} -gt 0 ] && [ "${ticks[-1]}" = "$tick" ] || ticks+=("$tick")
    else
      echo "retaken: $line"
    fi
    [ ${#ticks[@]} -ge 2 ] && break
    sleep 0.2  # the next capture, not a wait for anything
  done
  echo "ticks seen: ${ticks[*]}"
  [ ${#ticks[@]} -ge 2 ] || fail "no two whole screens at different ticks of the pulse"
}

# Makes the capture the probe checks: none for the X root, which the probe
# reads itself. A session shown elsewhere replaces it.
screen_capture() { :; }

notice_running() {
  kill -0 "$notice_pid" 2>/dev/null
}

# Waits up to 10 s for notice to end and checks its exit code (a signal that
# killed it, a crash, is said as such).
expect_exit() {
  local expected=$1
  for _ in $(seq 200); do
    notice_running || break
    sleep 0.05
  done
  notice_running && fail "notice still running"
  local code=0
  wait "$notice_pid" || code=$?
  notice_pid=""
  [ "$code" -le 128 ] || fail "killed by signal $((code - 128)), expected exit code $expected"
  [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected"
}
