#!/usr/bin/env bash
# The terminal display's picture with text over it, as a person sees it in
# a real terminal (tmux capture-pane): the sample announcement, and a
# document over the sample's photo-like picture. The text shows clean: no
# half block (▀) in the rows under a line of text or beside it in its
# window, box-drawing glyphs within the picture's columns, and the help
# band no wider than the picture; the document's lines on rows at one even
# pitch, whatever the size; and the sample played to its end in 80 x 24,
# the default size of most terminals, with all of its closing page shown.
#
# Usage: terminal_picture_test.sh SAMPLE PLACARD PICTURE DOCUMENT
#   SAMPLE    the sample announcement
#   PLACARD   the authoring tool, PICTURE and DOCUMENT what it builds from
# Exits 77 (skipped) where tmux is missing.
set -u

SAMPLE=${1:?usage: terminal_picture_test.sh SAMPLE PLACARD PICTURE DOCUMENT}
PLACARD=${2:?}
PICTURE=${3:?}
DOCUMENT=${4:?}

command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }

# shellcheck source-path=SCRIPTDIR source=support/tmux.sh
source "$(dirname "$0")/support/tmux.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-picture.XXXXXX")
# Each presentation gets a tmux server of its own.
placardTmuxInit placard-picture
cleanup() {
	placardStopTmux
	rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
	echo "FAIL: $*"
	failures=$((failures + 1))
}

DOC_OVER_PHOTO=$WORK/document-over-photo
"$PLACARD" build "$PICTURE" --document "$DOCUMENT" -o "$DOC_OVER_PHOTO" >"$WORK/build.log" 2>&1 ||
	{ echo "FAIL: placard build: $(cat "$WORK/build.log")"; exit 1; }

# present ANNOUNCEMENT COLS ROWS TEXT: the pane once TEXT shows, in $WORK/pane.
present() {
	placardTmuxSession "$2" "$3" "env -i PATH=$PATH TERM=tmux-256color PLACARD_DISPLAY=terminal $1"
	for ((n = 0; n < 100; n++)); do
		tmx capture-pane -p -t test >"$WORK/pane" 2>/dev/null
		grep -qF -- "$4" "$WORK/pane" && return 0
		sleep 0.1
	done
	fail "$(basename "$1") in $2 x $3 never showed: $4"
	cat "$WORK/pane"
	return 1
}

# The checks run on the pane's text in awk, with the characters that are
# not ASCII made ASCII first (so that a column is a byte): the half block
# as #, box-drawing glyphs as +, the arrows as v and ^.
# LINES: lines of a document in its window whose row and the row below must
# be clean from the line's start to the end of the longest of them.
check() {
	local what=$1
	shift
	local lines
	lines=$(printf '%s\n' "$@")
	local problems
	local script='s/▀/#/g; s/↓/v/g; s/↑/^/g' glyph
	for glyph in ║ ═ ╔ ╗ ╚ ╝ │ ─ ┌ ┐ └ ┘; do
		script+="; s/$glyph/+/g"
	done
	sed -e "$script" "$WORK/pane" >"$WORK/ascii"
	problems=$(awk -v lines="$lines" -v help="Use v or ^ or mouse to scroll." '
		{ row[NR] = $0; n = NR }
		function first(s) { match(s, /[^ ]/); return RSTART }
		function last(s,  i) { for (i = length(s); i > 0 && substr(s, i, 1) == " "; i--); return i }
		function lastText(s,  i, c) {
			for (i = length(s); i > 0; i--) {
				c = substr(s, i, 1)
				if (c != " " && c != "#") break
			}
			return i
		}
		END {
			# The picture: its first three rows are picture only.
			left = 100000; right = 0
			for (r = 1; r <= 3; r++) {
				if (first(row[r]) > 0 && first(row[r]) < left) left = first(row[r])
				if (last(row[r]) > right) right = last(row[r])
			}
			if (right == 0) { print "no picture in the pane"; exit }
			split(lines, want, "\n")
			longest = 0
			for (k in want) {
				for (r = 1; r <= n; r++) {
					at = index(row[r], want[k])
					if (at > 0 && lastText(row[r]) > longest) longest = lastText(row[r])
				}
			}
			for (k in want) {
				found = 0
				for (r = 1; r <= n; r++) {
					at = index(row[r], want[k])
					if (at == 0) continue
					found = 1
					for (rr = r; rr <= r + 1 && rr <= n; rr++) {
						span = substr(row[rr], at, longest - at + 1)
						if (index(span, "#") > 0)
							printf "a half block in row %d (%s the line \"%s\"): %s\n", rr, rr == r ? "of" : "below", want[k], row[rr]
					}
				}
				if (!found) printf "no line \"%s\"\n", want[k]
			}
			for (r = 1; r <= n; r++) {
				for (i = 1; i <= length(row[r]); i++) {
					c = substr(row[r], i, 1)
					if (c == "+" && (i < left || i > right))
						printf "%s in column %d, outside the picture'"'"'s %d to %d: %s\n", c, i, left, right, row[r]
				}
				at = index(row[r], help)
				if (at > 0 && (at < left || last(row[r]) > right))
					printf "the help band, columns %d to %d, is wider than the picture (%d to %d)\n", at, last(row[r]), left, right
			}
		}' "$WORK/ascii")
	if [ -n "$problems" ]; then
		fail "$what:"
		echo "$problems"
		echo "---- pane ----"
		cat "$WORK/pane"
		echo "--------------"
	else
		echo "ok: $what"
	fi
}

# checkPitch WHAT DOCUMENT TEXT...: each TEXT, a piece of a line of
# DOCUMENT, shows on a row of the pane, and the rows are as far apart as
# the lines times one whole pitch: no line has a blank row above it that
# its neighbour lacks.
checkPitch() {
	local what=$1 document=$2
	shift 2
	local text line row first_line="" first_row="" pitch="" problems=""
	for text in "$@"; do
		line=$(grep -nF -- "$text" "$document" | head -n 1 | cut -d: -f1)
		row=$(grep -nF -- "$text" "$WORK/pane" | head -n 1 | cut -d: -f1)
		if [ -z "$line" ] || [ -z "$row" ]; then
			problems+="no row shows \"$text\"; "
			continue
		fi
		if [ -z "$first_line" ]; then
			first_line=$line
			first_row=$row
		elif [ -z "$pitch" ]; then
			pitch=$(((row - first_row) / (line - first_line)))
			((pitch >= 1 && row - first_row == pitch * (line - first_line))) ||
				problems+="line $line is on row $row, $((row - first_row)) rows below line $first_line; "
		elif ((row - first_row != pitch * (line - first_line))); then
			problems+="line $line is on row $row, not $((first_row + pitch * (line - first_line))) (a pitch of $pitch); "
		fi
	done
	if [ -n "$problems" ]; then
		fail "$what: $problems"
		echo "---- pane ----"
		cat -n "$WORK/pane"
		echo "--------------"
	else
		echo "ok: $what: a pitch of $pitch rows"
	fi
}

SAMPLE_DOCUMENT=$(dirname "$0")/../examples/document.txt
for size in "100 32" "80 25" "120 40" "80 24" "100 30" "160 50"; do
	read -r cols rows <<<"$size"
	if present "$SAMPLE" "$cols" "$rows" "This program is an announcement"; then
		check "the sample in $cols x $rows" "This program is an announcement" \
			"this text and a closing page" "nothing else, reads nothing"
		checkPitch "the sample's lines in $cols x $rows" "$SAMPLE_DOCUMENT" \
			"Welcome to this announcement" "This program is an announcement" \
			"this text and a closing page" "nothing else, reads nothing" "computer." \
			"Reading" "Down, Up" "PgDn, PgUp"
	fi
	if present "$DOC_OVER_PHOTO" "$cols" "$rows" "Permission is hereby granted"; then
		check "a document over a photo in $cols x $rows" "Permission is hereby granted" \
			"of this software and associated" "Copyright (c)"
		checkPitch "the lines over a photo in $cols x $rows" "$DOCUMENT" "Copyright (c)" \
			"Permission is hereby granted" "of this software and associated" \
			"in the Software without restriction"
	fi
done

# The sample to its end in 80 x 24: the document, then the whole page.
placardTmuxSession 80 24 "env -i PATH=$PATH TERM=tmux-256color PLACARD_DISPLAY=terminal sh -c '$SAMPLE 2>$WORK/stderr; echo placard-exit=\$?; sleep 60'"
waitPane() {
	for ((n = 0; n < 100; n++)); do
		tmx capture-pane -p -t test >"$WORK/pane" 2>/dev/null
		grep -qF -- "$1" "$WORK/pane" && return 0
		sleep 0.1
	done
	fail "80 x 24: the pane never showed: $1"
	cat "$WORK/pane"
	return 1
}
if waitPane "This program is an announcement"; then
	tmx send-keys -t test End
	waitPane "The End"
	tmx send-keys -t test Escape
	if waitPane "Press any key..."; then
		missing=""
		while IFS= read -r line; do
			line=${line#"${line%%[! ]*}"}
			[ -n "$line" ] && ! grep -qF -- "$line" "$WORK/pane" && missing+=" \"$line\""
		done <"$(dirname "$0")/../examples/page.txt"
		if [ -n "$missing" ]; then
			fail "80 x 24: the page's lines not shown:$missing"
			cat -n "$WORK/pane"
		else
			echo "ok: the whole page shows in 80 x 24"
		fi
		tmx send-keys -t test a
		waitPane "placard-exit=0" && echo "ok: the sample played to its end in 80 x 24"
		[ -s "$WORK/stderr" ] && fail "80 x 24: the sample said: $(cat "$WORK/stderr")"
	fi
fi

if [ $failures -ne 0 ]; then
	echo "$failures check(s) failed"
	exit 1
fi
echo "PASS"
