#!/usr/bin/env bash
# End-to-end tests of how notice ends on a private X display: the display
# lost under it, the signals that ask it to end, the keys that make no
# keystroke, no display at all. Each run starts notice as a desktop without
# a session bus would (no DBUS_SESSION_BUS_ADDRESS, no XDG_RUNTIME_DIR) and
# checks afterwards, once the X server has ended too, that no process notice
# started is left.
# Usage: notice_lifecycle.sh NOTICE NOTICE_PROBE SCENARIO [ARG]
#   lost-display              the X server ends under it
#   windowkill                its client is killed off the display
#   signal SIG                SIG ends it as a keystroke does (exit code 0)
#   ignored-signal SIG        SIG ignored when it starts stays ignored
#   quiet-key KEY             KEY (xdotool) makes no keystroke; a letter then ends it
#   no-display unset|absent   DISPLAY unset, or naming a display nobody serves
#   undrawable                an 8-bit X screen, which SDL2 cannot draw on
set -euo pipefail
real_notice=$1
NOTICE_PROBE=$2
scenario=$3
arg=${4:-}
. "$(dirname "$0")/xvfb_session.sh"

# Every process started by notice carries this in its environment.
mark="notice-lifecycle-$$-$RANDOM"

# openbox's default configuration takes Print and Alt+Print for itself
# (screenshots); here they go to the focused window, as in most desktops.
mkdir -p "$session_dir/config/openbox"
sed '/<keybind key="\(A-\)\?Print">/,/<\/keybind>/d' /etc/xdg/openbox/rc.xml \
  >"$session_dir/config/openbox/rc.xml"
export XDG_CONFIG_HOME=$session_dir/config

# start_notice runs $NOTICE in the background, where the shell ignores SIGINT
# and SIGQUIT: this wrapper gives them back their default, and sets up the
# environment (extra env options in $1).
write_wrapper() {
  NOTICE=$session_dir/notice
  cat >"$NOTICE" <<WRAPPER
#!/bin/sh
exec env --default-signal=INT,QUIT $1 -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \\
  -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER NOTICE_LIFECYCLE_MARK=$mark "$real_notice" \\
  2>"$notice_stderr"
WRAPPER
  chmod +x "$NOTICE"
}

# The processes (other than notice itself, while it runs) that carry the mark.
marked_processes() {
  grep -lsz "^NOTICE_LIFECYCLE_MARK=$mark\$" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|/proc/\([0-9]*\)/environ|\1|' | grep -vx "${notice_pid:-none}" || true
}

# Waits up to 5 s for every process notice started to be gone: once notice
# has ended, while the X server still runs (a process kept alive by the
# session would otherwise stay as long as the desktop), and again once the X
# server has ended.
expect_nothing_left() {
  local left=""
  for _ in $(seq 50); do
    left=$(marked_processes)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  for pid in $left; do
    echo "left behind: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  fail "notice left processes behind $1"
}

end_display() {
  for pid in $openbox_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  openbox_pid=""
  xvfb_pid=""
}


lost_display_line='notice: the display ":[0-9]+" went away'

case $scenario in
  lost-display)
    write_wrapper ""
    start_display
    start_notice
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    expect_exit 1
    expect_one_line "$lost_display_line"
    ;;
  windowkill)
    write_wrapper ""
    start_display
    start_notice
    xdotool windowkill "$notice_window"
    expect_exit 1
    expect_one_line "$lost_display_line"
    ;;
  signal)
    write_wrapper ""
    start_display
    start_notice
    kill -s "$arg" "$notice_pid"
    expect_exit 0
    expect_silence
    ;;
  ignored-signal)
    write_wrapper "--ignore-signal=$arg"
    start_display
    start_notice
    kill -s "$arg" "$notice_pid"
    # Two frames later notice has gone round its loop with the signal pending.
    "$NOTICE_PROBE" ticks 2 10 >/dev/null || fail "the pulse stopped after SIG$arg"
    notice_running || fail "an ignored SIG$arg ended notice"
    xdotool key a
    expect_exit 0
    expect_silence
    ;;
  quiet-key)
    write_wrapper ""
    start_display
    start_notice
    xdotool key "$arg"
    # Two frames later notice has read the key.
    "$NOTICE_PROBE" ticks 2 10 >/dev/null || fail "the pulse stopped after $arg"
    notice_running || fail "$arg ended notice"
    "$NOTICE_PROBE" frame >/dev/null || fail "the picture is gone after $arg"
    xdotool key a
    expect_exit 0
    expect_silence
    ;;
  no-display)
    write_wrapper ""
    case $arg in
      unset)
        unset DISPLAY
        expected='notice: no display to show the picture on: DISPLAY is not set.*'
        ;;
      absent)
        # A display number that no server holds.
        n=99
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        export DISPLAY=:$n
        expected="notice: no display to show the picture on: cannot open DISPLAY \":$n\""
        ;;
      *) fail "no-display unset|absent, not $arg" ;;
    esac
    code=0
    timeout 20 "$NOTICE" || code=$?
    [ "$code" -eq 1 ] || fail "exit code $code, expected 1"
    expect_one_line "$expected"
    ;;
  undrawable)
    write_wrapper ""
    start_display 960x720 8 bare
    code=0
    timeout 20 "$NOTICE" || code=$?
    [ "$code" -eq 1 ] || fail "exit code $code, expected 1"
    expect_one_line 'notice: this display cannot show the picture \(.+\)'
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
expect_nothing_left "while the display runs"
end_display
expect_nothing_left "once the display ended"
echo "PASS: $scenario $arg"
