#!/usr/bin/env bash
# A window manager that takes the map requests and grants none: notice says
# so in one line and ends with exit code 1 after its half minute of asking
# again, instead of waiting unseen for ever.
# Usage: notice_never_mapped.sh NOTICE NOTICE_PROBE NEVER_MAPPING_WINDOW_MANAGER
set -euo pipefail
NOTICE=$1
NOTICE_PROBE=$2
manager=$3
. "$(dirname "$0")/xvfb_session.sh"

start_display 960x720 24 bare
"$manager" >"$session_dir/manager.out" 2>&1 &
openbox_pid=$!  # ended with the session like openbox
for _ in $(seq 100); do
  grep -q ready "$session_dir/manager.out" && break
  sleep 0.05
done
grep -q ready "$session_dir/manager.out" || fail "the window manager did not start: $(cat "$session_dir/manager.out")"

started=$(date +%s)
code=0
timeout 60 "$NOTICE" 2>"$session_dir/notice.err" || code=$?
took=$(($(date +%s) - started))
echo "exit $code after $took s: $(cat "$session_dir/notice.err")"
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
grep -q '^notice: the window was never shown' "$session_dir/notice.err" || fail "no line saying why"
[ "$(wc -l <"$session_dir/notice.err")" -eq 1 ] || fail "more than one line on stderr"
[ "$took" -ge 25 ] && [ "$took" -le 40 ] || fail "gave up after $took s, not after about half a minute"
echo "PASS"
