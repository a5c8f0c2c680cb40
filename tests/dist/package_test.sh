#!/usr/bin/env bash
# `cpack -G DEB` on a build, into a fresh folder: the two packages, their contents, and
# dependencies that name the libraries the programs load.
#   package_test.sh CPACK BUILD_DIR WITH_TARWIN(0|1)
set -u
cpack=$1
build=$2
with_tarwin=$3
fails=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/log" 2>&1 ||
  { cat "$out/log"; fail "cpack failed"; }
kit=$(ls "$out"/zorkit_*.deb 2>/dev/null)
[[ -n $kit ]] || fail "no zorkit package"
field() { dpkg-deb -f "$1" "$2"; }
contents() { dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sort | tr '\n' ' '; }
if [[ -n $kit ]]; then
  [[ $(field "$kit" Package) == zorkit ]] || fail "zorkit is named $(field "$kit" Package)"
  [[ $(field "$kit" Depends) == *libdsk4* ]] || fail "zorkit depends on [$(field "$kit" Depends)]"
  [[ $(field "$kit" Depends) != *qt6* ]] || fail "zorkit depends on Qt: $(field "$kit" Depends)"
  want="./usr/bin/tarconv ./usr/bin/zor2dos ./usr/bin/zortool ./usr/share/bash-completion/completions/tarconv ./usr/share/bash-completion/completions/zor2dos ./usr/share/bash-completion/completions/zortool ./usr/share/man/man1/tarconv.1 ./usr/share/man/man1/zor2dos.1 ./usr/share/man/man1/zortool.1 "
  [[ $(contents "$kit") == "$want" ]] || fail "zorkit holds [$(contents "$kit")]"
fi
if ((with_tarwin)); then
  tarwin=$(ls "$out"/zorkit-tarwin_*.deb 2>/dev/null)
  if [[ -z $tarwin ]]; then
    fail "no zorkit-tarwin package"
  else
    depends=$(field "$tarwin" Depends)
    [[ $depends == *"zorkit (= "* && $depends == *libqt6widgets6* ]] ||
      fail "zorkit-tarwin depends on [$depends]"
    want="./usr/bin/tarwin ./usr/share/applications/tarwin.desktop ./usr/share/icons/hicolor/64x64/apps/tarwin.png ./usr/share/man/man1/tarwin.1 "
    [[ $(contents "$tarwin") == "$want" ]] || fail "zorkit-tarwin holds [$(contents "$tarwin")]"
  fi
fi

((fails == 0)) && echo "packages as expected"
exit $((fails > 0))
