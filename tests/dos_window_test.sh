#!/bin/bash
# End-to-end test of the DOS player in DOSBox's window, in a real X server
# (Xvfb), driven with xdotool: what only the rendered window shows. Each
# picture that DOSBox's VGA emulation puts on the screen (the tweaked
# mode X timings included) must equal the Linux player's headless snapshot
# pixel for pixel; real keys scroll the document, a real mouse moved down
# scrolls a line and its right button leaves the window for the text page,
# and a key there ends the presentation with errorlevel 0.
#
# Usage: tests/dos_window_test.sh PLACARD LINUX_PLAYER PICTURE EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped (no DOSBox or X server here).
set -u

usage="usage: $0 PLACARD LINUX_PLAYER PICTURE EXAMPLES"
placard=${1:?$usage}
linux=${2:?$usage}
picture=${3:?$usage}
examples=${4:?$usage}

# shellcheck source-path=SCRIPTDIR source=support/window_test.sh
source "$(dirname "$0")/support/window_test.sh"
placardNeedTools dosbox Xvfb xdotool xwininfo import compare
unset PLACARD_DISPLAY PLACARD_ASPECT PLACARD_ADAPTER PLACARD_MOUSE PLACARD_INPUT PLACARD_SNAPSHOTS
placardMakeWork
placardStartXvfb "$work"

# startDosbox NAME: DOSBox presenting $work/NAME/HELLO.EXE in its window
# ($window), which it opens at the mode's own size; the errorlevel goes to
# RC.TXT when it is not 0.
startDosbox() {
	local dir="$work/$1"
	cat >"$dir/dosbox.conf" <<CONF
[sdl]
output=surface
autolock=true
[dosbox]
machine=svga_s3
memsize=4
[cpu]
cycles=max
[render]
scaler=none
aspect=false
frameskip=0
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$dir"
c:
HELLO.EXE
if errorlevel 1 echo 1 > RC.TXT
exit
CONF
	local attempt
	for attempt in 1 2 3; do
		SDL_AUDIODRIVER=dummy dosbox -conf "$dir/dosbox.conf" >"$dir/dosbox.log" 2>&1 &
		player_pid=$!
		window=$(timeout 10 xdotool search --sync --onlyvisible --name DOSBox 2>/dev/null | head -n 1)
		[ -n "$window" ] && return
		# Once, on a busy machine, SDL found no X server that had just
		# said it listens: try again.
		kill "$player_pid" 2>/dev/null
		wait "$player_pid" 2>/dev/null
		player_pid=""
		grep -q "Couldn't open X11 display" "$dir/dosbox.log" || break
		sleep 1
	done
	fail "$1: no DOSBox window: $(tail -n 2 "$dir/dosbox.log")"
}

# expectScreen WHAT REFERENCE: waits up to 20 s until the window shows the
# snapshot REFERENCE exactly (the picture may still be being drawn), each
# of its pixels repeated where DOSBox shows the mode wider or higher (its
# 320 x 400 mode at 640 x 400).
expectScreen() {
	local what=$1 reference=$2 i w h
	for ((i = 0; i < 100; i++)); do
		read -r _ _ w h < <(placardWindowGeometry "$window")
		convert "$reference" -scale "${w}x${h}!" "$work/want.png"
		if import -window "$window" "$work/got.png" 2>/dev/null &&
			[ "$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1)" = 0 ]; then
			return 0
		fi
		sleep 0.2
	done
	cp "$work/got.png" "$work/got-$(basename "$(dirname "$reference")")-$what.png"
	fail "$what: the window does not show $reference ($(compare -metric AE "$work/got.png" \
		"$work/want.png" null: 2>&1) pixels differ)"
}

# expectEnd NAME STATUS: DOSBox ends by itself, the player's errorlevel
# being STATUS.
expectEnd() {
	local i
	for ((i = 0; i < 50; i++)); do
		kill -0 "$player_pid" 2>/dev/null || break
		sleep 0.2
	done
	kill -0 "$player_pid" 2>/dev/null && fail "$1: DOSBox did not end"
	wait "$player_pid" 2>/dev/null
	player_pid=""
	local got=0
	[ -s "$work/$1/RC.TXT" ] && got=$(tr -dc 0-9 <"$work/$1/RC.TXT")
	[ "$got" = "$2" ] || fail "$1: errorlevel $got, not $2"
}

# snapshots NAME OPTIONS... -- KEYS...: the announcement for DOS and the
# Linux player's headless snapshots of the same Package with these keys.
snapshots() {
	local name=$1 dir="$work/$1" options=() key
	shift
	while [ "$1" != -- ]; do options+=("$1"); shift; done
	shift
	mkdir -p "$dir"
	"$placard" build "$picture" "${options[@]}" --dos -o "$dir/HELLO.EXE" >"$dir/build.log" 2>&1 ||
		fail "$name: placard build: $(cat "$dir/build.log")"
	"$placard" build "$picture" "${options[@]}" --player "$linux" -o "$dir/linux" >/dev/null 2>&1 ||
		fail "$name: placard build for Linux"
	: >"$dir/script.txt"
	for key in "$@"; do echo "+300 key $key" >>"$dir/script.txt"; done
	PLACARD_DISPLAY=headless PLACARD_INPUT="$dir/script.txt" PLACARD_SNAPSHOTS="$dir/shots" \
		"$dir/linux" >/dev/null 2>&1
}

# The pictures of the modes that the BIOS does not set alone (mode X's
# 320 x 400, 240 and 480) and of a banked 16-colour VESA mode, as DOSBox
# shows them; any key leaves.
for mode in 21 22 23 28; do
	step "mode $mode in the window"
	snapshots "mode$mode" --mode "$mode" --fit -- Space
	startDosbox "mode$mode"
	expectScreen "the picture" "$work/mode$mode/shots/0001.png"
	xdotool windowfocus --sync "$window" key space
	expectEnd "mode$mode" 0
done

step "the document window with real keys and the mouse"
snapshots window --mode 22 --fit --document "$examples/document.txt" --framed \
	--page "$examples/page.txt" -- Down Down Esc Space
startDosbox window
expectScreen "the first page" "$work/window/shots/0001.png"
xdotool windowfocus --sync "$window" key Down
expectScreen "a line down" "$work/window/shots/0002.png"
# The first click locks the mouse to the window and goes no further; then
# a move down scrolls one line, as the second Down did.
xdotool mousemove --window "$window" 160 120 mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.5
expectScreen "the lock's click" "$work/window/shots/0002.png"
xdotool mousemove_relative -- 0 30
expectScreen "a line down by the mouse" "$work/window/shots/0003.png"
# The right button leaves the window: the text page, 80 x 25 characters.
xdotool mousedown 3
sleep 0.3
xdotool mouseup 3
for ((i = 0; i < 50; i++)); do
	read -r _ _ w h < <(placardWindowGeometry "$window")
	[ "$h" = 400 ] && break
	sleep 0.2
done
[ "$h" = 400 ] || fail "the right button did not leave for the text page (a window of $w x $h)"
import -window "$window" "$work/text-page.png"
xdotool key space
expectEnd window 0
echo "PASS"
