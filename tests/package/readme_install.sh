#!/usr/bin/env bash
# readme_install.sh [source root]
#
# Runs the README's Install commands, in order, as a new user would, in a
# fresh copy of the source tree (its files as git sees them: no build/) with
# a home folder of its own. Two changes keep them off the system's own
# paths: every `apt-get install` only simulates (the dependencies must still
# resolve), and `man` reads the pages of the package unpacked with dpkg -x.
# Then checks what they made: the package, its man page shown, the programs
# installed under ~/.local, and the DOS programs unpacked from TUNEYARD.ZIP.
set -euo pipefail
source_root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)

scratch=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The command lines of the README's blocks marked as install commands.
install_commands() {
  awk '/^<!-- install commands/ { marked = 1; next }
       /^<!-- end of install commands -->/ { marked = 0; next }
       marked && /^```/ { inside = !inside; next }
       marked && inside && NF { print }' "$source_root/README.md"
}

clone=$scratch/clone
mkdir -p "$clone" "$scratch/home"
git -C "$source_root" ls-files -z --cached --others --exclude-standard |
  (cd "$source_root" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -C "$clone" -xf -
[ -x "$clone/scripts/make-package" ] || fail "the copy of the tree has no scripts/make-package"

commands=$(install_commands)
[ -n "$commands" ] || fail "the README has no install commands"
unpacked=$scratch/root
{
  # After the package is made, it is unpacked where `man` looks.
  echo 'unpack() { for deb in build/package/tuneyard-setup_*.deb; do [ -f "$deb" ] && dpkg -x "$deb" "$UNPACKED"; done; return 0; }'
  while IFS= read -r line; do
    printf 'echo %q\n' "+ $line"
    printf '%s\n' "${line//apt-get install/apt-get install --simulate}"
    echo unpack
  done <<< "$commands"
} > "$scratch/commands.sh"

(
  cd "$clone"
  export HOME=$scratch/home UNPACKED=$unpacked
  export MANPATH=$unpacked/usr/share/man MANPAGER=cat PAGER=cat MANWIDTH=80
  bash -euo pipefail "$scratch/commands.sh"
) > "$scratch/out.log" 2>&1 || { cat "$scratch/out.log" >&2; fail "an install command failed"; }

deb=$(ls "$clone"/build/package/tuneyard-setup_*.deb 2>/dev/null || true)
[ -n "$deb" ] || fail "no package in build/package"
echo "ok: $(basename "$deb")"
grep -q "Inst tuneyard-setup" "$scratch/out.log" || fail "apt-get would not install the package"
grep -q "tuneyard-setup - edit the TuneYard configuration file" "$scratch/out.log" || fail "man showed no page"
echo "ok: apt-get would install it, and man shows its page"
"$scratch/home/.local/bin/tuneyard-setup" --version | grep -q "^TuneYard setup" ||
  fail "no working tuneyard-setup under ~/.local/bin"
echo "ok: cmake --install put tuneyard-setup in ~/.local/bin"
for file in SETUP.COM NOTICE.EXE README.TXT; do
  [ -s "$scratch/home/tuneyard-dos/$file" ] || fail "~/tuneyard-dos has no $file"
done
echo "ok: TUNEYARD.ZIP unpacked into ~/tuneyard-dos"
echo "PASS: the README's $(wc -l <<< "$commands") install commands"
