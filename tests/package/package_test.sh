#!/usr/bin/env bash
# package_test.sh install|deb <build dir> <version> <needs SDL: 0|1> <installed files...>
#
# install: DESTDIR=<scratch> cmake --install <build dir> --prefix /usr/local,
#          then the tree must hold exactly the files given (under usr/local).
# deb:     cpack -G DEB into a scratch folder, then the package must hold
#          exactly the files given (under usr), unpack with dpkg -x (no
#          system changes), depend on the SDL2 runtime and no -dev package,
#          and pass lintian without errors, warnings or missing hardening.
# Either way the installed tuneyard-setup must answer --version, and every
# relative link of the installed README and its pages must lead to an
# installed file.
set -euo pipefail

mode=$1 build=$2 version=$3 needs_sdl=$4
shift 4
expected_files=("$@")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Compares the sorted list of files on stdin with the expected ones under $1.
same_files() {
  local prefix=$1
  sort > "$scratch/actual"
  printf "$prefix/%s\n" "${expected_files[@]}" | sort > "$scratch/expected"
  if ! diff -u "$scratch/expected" "$scratch/actual"; then
    fail "the installed files differ from the expected ones (- expected, + installed)"
  fi
}

# Every relative link of the installed README and its pages leads to an
# installed file. $1 is the installed documentation folder.
check_doc_links() {
  local docdir=$1 page target broken=0
  [ -f "$docdir/README.md" ] || fail "no README.md in $docdir"
  for page in "$docdir"/README.md "$docdir"/docs/*.md; do
    [ -f "$page" ] || continue
    while IFS= read -r target; do
      case "$target" in *://*|\#*|mailto:*) continue ;; esac
      target=${target%%#*}
      [ -e "$(dirname "$page")/$target" ] || { echo "broken link in ${page#"$docdir"/}: $target" >&2; broken=1; }
    done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](//; s/)$//')
  done
  [ "$broken" = 0 ] || fail "the installed documentation has broken links"
  echo "ok: every link of the installed README and its pages leads to an installed file"
}

check_version() {
  local program=$1 answer
  [ -x "$program" ] || fail "$program is not installed"
  answer=$("$program" --version)
  case "$answer" in
    "TuneYard setup $version"*) echo "ok: $answer" ;;
    *) fail "$program --version said '$answer', not 'TuneYard setup $version'" ;;
  esac
}

case "$mode" in
  install)
    DESTDIR="$scratch/dest" cmake --install "$build" --prefix /usr/local > "$scratch/install.log" ||
      { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    (cd "$scratch/dest" && find . -type f -o -type l | sed 's|^\./||') | same_files usr/local
    echo "ok: cmake --install put exactly ${#expected_files[@]} files under usr/local"
    # Nothing may land outside DESTDIR's prefix.
    [ "$(ls "$scratch/dest")" = usr ] || fail "cmake --install wrote outside the prefix: $(ls "$scratch/dest")"
    check_version "$scratch/dest/usr/local/bin/tuneyard-setup"
    check_doc_links "$scratch/dest/usr/local/share/doc/tuneyard-setup"
    ;;

  deb)
    (cd "$scratch" && cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake") > "$scratch/cpack.log" 2>&1 ||
      { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
    deb="$scratch/out/tuneyard-setup_${version}_$(dpkg --print-architecture).deb"
    [ -f "$deb" ] || fail "no package $deb (cpack made: $(ls "$scratch/out"))"
    echo "ok: $(basename "$deb")"

    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | same_files usr
    echo "ok: the package holds exactly ${#expected_files[@]} files"

    [ "$(dpkg-deb -f "$deb" Package)" = tuneyard-setup ] || fail "package name is not tuneyard-setup"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    case ", $depends" in *", libc6 "*) ;; *) fail "Depends has no libc6" ;; esac
    if [ "$needs_sdl" = 1 ]; then
      case "$depends" in *libsdl2-2.0-0*) ;; *) fail "Depends has no SDL2 runtime" ;; esac
    fi
    if tr ',' '\n' <<< "$depends" | grep -q -- '-dev\b'; then fail "Depends names a -dev package"; fi

    dpkg-deb -x "$deb" "$scratch/root"
    check_version "$scratch/root/usr/bin/tuneyard-setup"
    check_doc_links "$scratch/root/usr/share/doc/tuneyard-setup"
    file -b "$scratch/root/usr/bin/tuneyard-setup" | grep -q ', stripped' || fail "tuneyard-setup is not stripped"

    command -v lintian > /dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
    lintian --tag-display-limit 0 --display-info "$deb" > "$scratch/lintian.log" 2>&1 || true
    grep -v 'running with root privileges' "$scratch/lintian.log" || true
    if grep -q '^[EW]: ' "$scratch/lintian.log"; then fail "lintian reports errors or warnings"; fi
    # clang fortifies no printf-like call (glibc's forms need g++), which lintian
    # takes for no fortification at all; only a g++ build is held to that tag.
    hardening_tags='hardening-'
    [ "${TUNEYARD_COMPILER_FORTIFIES_PRINTF:-1}" = 1 ] || hardening_tags='hardening-(no-bindnow|no-relro|no-pie|no-stackprotector)'
    if grep -qE "^I: .* $hardening_tags" "$scratch/lintian.log"; then fail "a program lacks Debian's hardening"; fi
    echo "ok: lintian reports no error, no warning and no missing hardening"
    ;;

  *) fail "unknown mode $mode" ;;
esac
