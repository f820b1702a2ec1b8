#!/usr/bin/env bash
# The zsh and fish completions of placard, each in its own shell: the
# commands, the options read from the tool's own help and the values of
# options with fixed sets, as the bash completion gives them
# (completion_test.sh). A shell that is not installed is skipped; with
# neither, the test is (status 77).
#
# Usage: shell_completion_test.sh PLACARD ZSH_COMPLETION FISH_COMPLETION
set -uo pipefail
tool="$1"
zshFile="$2"
fishFile="$3"
PATH="$(dirname "$tool"):$PATH"
export PATH

# The lines asked for and what each offers among its candidates.
cases=(
	"placard |build dos verify"
	"placard build --mo|--mode"
	"placard build --mode |4 19 25 29"
	"placard play x --adapter |cga vga svga"
	"placard dos x --|--output --player"
)

failures=0
ran=0
check()
{
	local shell="$1" line="$2" offered="$3" want
	shift 3
	for want in "$@"; do
		if ! grep -qx -- "$want" <<<"$offered"; then
			echo "FAIL: $shell: '$line' does not offer $want; it offers: $(echo $offered)"
			failures=$((failures + 1))
		fi
	done
}

if command -v zsh >/dev/null; then
	ran=1
	for entry in "${cases[@]}"; do
		line="${entry%%|*}"
		read -ra want <<<"${entry#*|}"
		# compadd and _files stand in for zsh's completion system: they
		# print what they are given.
		offered=$(zsh -f -c '
			compadd() { while (($# > 0)) && [[ $1 != -- ]]; do shift; done; shift; print -l -- "$@"; }
			_files() { print -- "(files)"; }
			words=(${(z)1})
			[[ $1 == *" " ]] && words+=("")
			CURRENT=${#words}
			PREFIX=$words[CURRENT]
			source $2' zsh "$line" "$zshFile" 2>&1)
		check zsh "$line" "$offered" "${want[@]}"
	done
else
	echo "zsh is not installed: its completion is not tried"
fi

if command -v fish >/dev/null; then
	ran=1
	for entry in "${cases[@]}"; do
		line="${entry%%|*}"
		read -ra want <<<"${entry#*|}"
		offered=$(fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$fishFile" "$line" 2>&1 |
			cut -f1)
		check fish "$line" "$offered" "${want[@]}"
	done
else
	echo "fish is not installed: its completion is not tried"
fi

((ran)) || { echo "SKIP: neither zsh nor fish is installed"; exit 77; }
((failures == 0)) || exit 1
echo "the zsh and fish completions offer what they should"
