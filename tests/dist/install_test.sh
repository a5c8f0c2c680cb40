#!/usr/bin/env bash
# `cmake --install` of a build into a fresh prefix: every file where GNU tools keep theirs, and
# nothing else; the installed tarconv and tarwin answer --help and --version as GNU tools do.
#   install_test.sh CMAKE BUILD_DIR WITH_TARWIN(0|1)
set -u
cmake=$1
build=$2
with_tarwin=$3
fails=0
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

wanted="bin/tarconv bin/zor2dos bin/zortool
share/bash-completion/completions/tarconv share/bash-completion/completions/zor2dos
share/bash-completion/completions/zortool
share/man/man1/tarconv.1 share/man/man1/zor2dos.1 share/man/man1/zortool.1"
if ((with_tarwin)); then
  wanted+=" bin/tarwin share/applications/tarwin.desktop
share/icons/hicolor/64x64/apps/tarwin.png share/man/man1/tarwin.1"
fi
want=$(tr ' ' '\n' <<<"$wanted" | sed '/^$/d' | sort)
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ $got == "$want" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
for p in tarconv zor2dos zortool tarwin; do
  [[ -e $prefix/bin/$p && ! -x $prefix/bin/$p ]] && fail "$p is not executable"
done

# program, --version line
check_gnu() {
  local program=$prefix/bin/$1 version=$2 out err status
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>"$prefix/err")
  status=$?
  ((status == 0)) || fail "$1 --version: status $status"
  [[ $out == "$version" ]] || fail "$1 --version wrote [$out]"
  [[ -s $prefix/err ]] && fail "$1 --version wrote to standard error: $(cat "$prefix/err")"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help 2>"$prefix/err")
  status=$?
  ((status == 0)) || fail "$1 --help: status $status"
  (($(wc -l <<<"$out") >= 5)) || fail "$1 --help wrote only [$out]"
  [[ -s $prefix/err ]] && fail "$1 --help wrote to standard error: $(cat "$prefix/err")"
  rm -f "$prefix/err"
  if [[ -w /dev/full ]]; then
    "$program" --help >/dev/full 2>/dev/null && fail "$1 --help >/dev/full ends with status 0"
  fi
}
check_gnu tarconv "User-Code File Converter/Compiler/De-compiler/Bar-Code Generator  Version 1.15"
if ((with_tarwin)); then
  check_gnu tarwin "TarWin Version 1.0"
  desktop=$prefix/share/applications/tarwin.desktop
  grep -qx 'Exec=tarwin' "$desktop" || fail "the desktop file does not start tarwin"
  grep -qx 'Icon=tarwin' "$desktop" || fail "the desktop file names no tarwin icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses tarwin.desktop"
  fi
fi

((fails == 0)) && echo "install layout as expected"
exit $((fails > 0))
