#!/usr/bin/env bash
# notice's arguments, answered without a display: --help, --version, and a
# one-line refusal of anything else, each with its exit code; under the
# installed name the usage lines name that.
# Usage: notice_arguments.sh NOTICE VERSION
set -euo pipefail
notice=$1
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
expect "an unknown option" 2 "" "notice: unknown argument '-x'; usage: notice [--help | --version]" "$notice" -x
expect "two arguments" 2 "" "notice: unknown argument '--help'; usage: notice [--help | --version]" \
  "$notice" --help --help
expect "the installed name" 2 "" \
  "tuneyard-notice: unknown argument 'x'; usage: tuneyard-notice [--help | --version]" "$scratch/tuneyard-notice" x
