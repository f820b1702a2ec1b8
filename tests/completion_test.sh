#!/usr/bin/env bash
# The bash completion of placard: commands, options read from the tool's own
# help, and the values of the options with fixed sets. Skipped (status 77)
# where the bash-completion package is missing.
#   completion_test.sh PLACARD COMPLETION_FILE
set -uo pipefail
tool="$1"
completion="$2"
library=/usr/share/bash-completion/bash_completion
[[ -r "$library" ]] || { echo "skipped: $library is missing (Debian package bash-completion)"; exit 77; }
# shellcheck disable=SC1090
source "$library"
# shellcheck disable=SC1090
source "$completion"
# The completion runs `placard` as the line names it.
PATH="$(dirname "$tool"):$PATH"

failures=0
# complete "WORDS..." EXPECTED...: COMPREPLY for the last word holds each EXPECTED.
expect()
{
	local line="$1"
	shift
	read -ra COMP_WORDS <<<"$line"
	[[ "$line" == *" " ]] && COMP_WORDS+=("")
	COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
	COMP_LINE="$line"
	COMP_POINT=${#line}
	COMPREPLY=()
	_placard
	local want
	for want in "$@"; do
		# grep reads the whole list: with -q it may stop at the first match,
		# and the rest of printf's output into the closed pipe then fails
		# the pipeline (pipefail).
		if ! printf '%s\n' "${COMPREPLY[@]}" | grep -x -- "$want" >/dev/null; then
			echo "FAIL: '$line' does not offer '$want' (offered: ${COMPREPLY[*]})"
			failures=$((failures + 1))
		fi
	done
}

expect "placard b" build
expect "placard " build info unpack play render preview modes
expect "placard build --enc" --encoding
expect "placard build x.png --no-" --no-wrap --no-dither --no-upscale --no-auto-orient
expect "placard build x.png --encoding " utf-8 cp437 auto
expect "placard build x.png --mode 2" 25 29
expect "placard build x.png --mode " 4 5 6 13 29
# In the numbers' order, not as text: 4 before 13.
[[ "${COMPREPLY[*]}" == "4 5 6 13 14 16 "* ]] || {
	echo "FAIL: --mode offers ${COMPREPLY[*]}, not in numeric order"
	failures=$((failures + 1))
}
expect "placard build x.png --position bottom-" bottom-left bottom-right
expect "placard build x.png --window-color light-" light-blue light-grey
expect "placard build x.png --page-colors blue,ye" blue,yellow
expect "placard preview ann --keys P" PgDn PgUp
expect "placard info --ch" --check
expect "placard render ann --adapter " cga ega vga svga

if ((failures > 0)); then
	echo "$failures completion(s) wrong"
	exit 1
fi
echo "completion: all offered"
