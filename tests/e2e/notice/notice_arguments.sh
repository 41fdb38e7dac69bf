#!/usr/bin/env bash
# notice's arguments: a lone --help or --version is answered without a
# display (under the installed name the usage line names that); anything
# else is ignored, as on DOS, so without a display notice says that it has
# none.
# Usage: notice_arguments.sh NOTICE VERSION
set -euo pipefail
notice=$(readlink -f "$1")
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$notice" "$scratch/tuneyard-notice"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect <what> <exit code> <first stdout line> <stderr> <command...>
expect() {
  local what=$1 code=$2 out=$3 err=$4
  shift 4
  local actual=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" >"$scratch/out" 2>"$scratch/err" || actual=$?
  [ "$actual" -eq "$code" ] || fail "$what: exit code $actual, expected $code"
  [ "$(head -n1 "$scratch/out")" = "$out" ] || fail "$what: stdout begins '$(head -n1 "$scratch/out")'"
  [ "$(cat "$scratch/err")" = "$err" ] || fail "$what: stderr is '$(cat "$scratch/err")'"
  echo "ok: $what"
}

expect "--help" 0 "Usage: notice [--help | --version]" "" "$notice" --help
expect "--version" 0 "TuneYard notice $version" "" "$notice" --version
expect "the installed name" 0 "Usage: tuneyard-notice [--help | --version]" "" "$scratch/tuneyard-notice" --help
no_display="notice: no display to show the picture on: DISPLAY is not set (nor WAYLAND_DISPLAY)"
expect "another argument, ignored" 1 "" "$no_display" "$notice" -x
expect "--help with another, ignored" 1 "" "$no_display" "$notice" --help --help
