#!/usr/bin/env bash
# The bash completions of zortool, zor2dos and tarconv, driven as bash drives them (COMP_LINE
# and COMP_POINT at the end of a typed line), and the words they offer checked against the
# programs themselves.
#   completion_test.sh COMPLETIONS_DIR BIN_DIR
set -u
completions=$1
bin=$2
fails=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$completions/zortool"
source "$completions/tarconv"

# The replies for a typed line, sorted, on one line.
replies() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  local command=${1%% *}
  COMPREPLY=()
  if [[ $command == tarconv ]]; then _tarconv tarconv; else _zortool "$command"; fi
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(replies "$1")
  local want
  want=$(tr ' ' '\n' <<<"$2" | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$want" ]]; then
    echo "FAIL: '$1' offers [$got], wanted [$want]"
    fails=$((fails + 1))
  fi
}

touch "$work/prog.txt" "$work/prog.raw" "$work/other.bin"
mkdir "$work/progs"
printf 'drive EXP1: file=x.img readonly\n# drive B: file=y.img\ndevice PRN: file=out\n' >"$work/rc"
export ZORTOOLRC=$work/rc HOME=$work
unset ZOR_EXP1 ZOR_EXP2 XDG_CONFIG_HOME

# line typed                          words offered
expect "zortool ZOR"                  "ZOR2DOS ZORCAT ZORPURGE ZORDELETE ZORSTATUS ZORINIT"
expect "zortool zorc"                 "zorcat"
expect "zortool --v"                  "--version"
expect "zortool ZORCAT "              "A: B: EXP1:"
expect "zortool zorcat e"             "exp1:"
expect "zortool ZORCAT A: /NU"        "/NULL"
expect "zortool ZORINIT A: /"         "/M /S /I /D /V"
expect "zortool DOS2ZOR $work/pr"     "$work/prog.txt $work/prog.raw $work/progs"
expect "zortool DOS2ZOR x A"          "A:"
expect "zortool DOS2ZOR x A: /ov"     "/overwrite"
expect "zortool DOS2ZOR x A: -USE"    "-USEHOLE"
expect "zortool ZOR2DOS A:* out /T"   "/TRUNCATE /TEXT /T90"
expect "zortool ZOR2DOS A: $work/ot"  "$work/other.bin"
expect "zor2dos "                     "/H --help --version A: B: EXP1:"
expect "zor2dos A: out /df"           "/dfs"
expect "tarconv /r"                   "/r="
expect "tarconv -"                    "-b= -d= -l= -p= -r= -t= -h -s -w -a -g -n -k -x --help --version"
expect "tarconv /r=$work/prog."       "$work/prog.txt $work/prog.raw"
expect "tarconv /r=prog.raw /s"       "/s"
ZOR_EXP2=z.img expect "zortool HEXDUMP " "A: B: EXP1: EXP2:"
ZORTOOLRC=$work/none expect "zortool ZORCAT " "A: B:"

# Every word offered is one the programs know.
export ZORTOOLRC=/dev/null
source_words() { bash -c "source '$completions/zortool'; echo \$$1"; }
for word in $(source_words _zortool_commands); do
  case $word in /H | /MENU | --help | --version) continue ;; esac
  if "$bin/zortool" "$word" </dev/null 2>&1 | grep -q 'Unrecognized command.'; then
    echo "FAIL: zortool does not know the command $word"
    fails=$((fails + 1))
  fi
done
check_options() {  # program, arguments before the option, option words
  local program=$1 before=$2 word
  for word in $3; do
    if timeout 10 "$bin/$program" $before "/$word" </dev/null 2>&1 |
        grep -q 'Invalid parameter or unknown option(s).'; then
      echo "FAIL: $program $before does not know the option /$word"
      fails=$((fails + 1))
    fi
  done
}
check_options zortool "DOS2ZOR $work/none A:" \
  "$(source_words _zortool_copy_options) $(source_words _zortool_dos2zor_options)"
check_options zortool "ZOR2DOS A: $work/out" \
  "$(source_words _zortool_copy_options) $(source_words _zortool_zor2dos_options)"
check_options zor2dos "A: $work/out" \
  "$(source_words _zortool_copy_options) $(source_words _zortool_zor2dos_options)"
check_options zortool "ZORCAT A:" "$(source_words _zortool_general_options)"

((fails == 0)) && echo "all completions as expected"
exit $((fails > 0))
