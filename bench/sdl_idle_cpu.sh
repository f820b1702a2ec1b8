#!/bin/bash
# CPU time the player uses in its window while it waits for a key: runs
# announcements with PLACARD_DISPLAY=sdl under Xvfb and reports the CPU each
# uses over a quiet spell, as a share of one core (the aim is below 1 % for
# both): the picture with its document window (the announcement given), and
# a blinking text page (an announcement made from the build's sample
# picture and page with placard build --page-blink).
#
# Usage: bench/sdl_idle_cpu.sh ANNOUNCEMENT [SECONDS]
#   ANNOUNCEMENT  a player with a Package behind it (the build's sample)
#   SECONDS       length of each quiet spell, 10 unless given
# Prints "sdl_idle_cpu_percent <value>" and "sdl_blink_cpu_percent <value>"
# as its last lines (the second only where the build has the authoring
# tool). Exits 0 after a measurement, 1 when a run failed, 77 when no X
# server can be started.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT [SECONDS]}
seconds=${2:-10}
settle=2

skip() {
	echo "SKIP: $*" >&2
	exit 77
}
fail() {
	echo "FAIL: $*" >&2
	exit 1
}
# shellcheck source-path=SCRIPTDIR source=../tests/support/xvfb.sh
source "$(dirname "$0")/../tests/support/xvfb.sh"
# shellcheck source-path=SCRIPTDIR source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
placardNeedTools Xvfb xdotool

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
	placardStopWindow
	rm -rf "$work"
}
trap cleanup EXIT

placardStartXvfb "$work"

# measure NAME ANNOUNCEMENT WHAT [KEY]: starts the announcement in a window,
# presses KEY once it is there (to reach the screen to measure), waits for
# the presentation to settle, and prints the share of a core it used.
measure() {
	local name=$1 file=$2 what=$3 key=${4:-}
	PLACARD_DISPLAY=sdl "$file" >"$work/$name.log" 2>&1 &
	player_pid=$!
	local title window
	title=$(basename "$file")
	window=$(placardFindWindow "$title")
	[ -n "$window" ] || fail "no window named $title appeared: $(cat "$work/$name.log")"
	if [ -n "$key" ]; then
		sleep "$settle"
		xdotool windowfocus --sync "$window" key "$key" || fail "cannot press $key in the window"
	fi
	# Let the screen be drawn and the presentation reach its wait.
	sleep "$settle"
	kill -0 "$player_pid" 2>/dev/null || fail "the player ended before the measurement"
	[ -r "/proc/$player_pid/schedstat" ] || fail "this kernel gives no /proc/PID/schedstat"
	placardCpuSpell "$player_pid" "$seconds" || fail "the player ended during the measurement"
	placardStopPlayer
	placardCpuFigures "$name" "player CPU $what" 3 >>"$work/figures"
}

measure sdl_idle_cpu_percent "$announcement" "while waiting for a key over the picture"

# The blinking page: the sample's picture and page, the page blinking.
here=$(cd "$(dirname "$0")" && pwd)
build_dir=${PLACARD_BUILD_DIR:-$(cd "$(dirname "$announcement")/.." && pwd)}
tool=$build_dir/tool/placard
picture=$build_dir/examples/picture.png
page=${PLACARD_SOURCE_DIR:-$here/..}/examples/page.txt
if [ -x "$tool" ] && [ -f "$picture" ] && [ -f "$page" ]; then
	"$tool" build "$picture" -o "$work/blinking-page" --mode 25 --player "$announcement" \
		--page "$page" --page-colors blue,yellow --page-blink >"$work/build.log" 2>&1 ||
		fail "placard build of the blinking page failed: $(cat "$work/build.log")"
	measure sdl_blink_cpu_percent "$work/blinking-page" "while its text page blinks" space
else
	echo "no blinking page: the build has no $tool, $picture or $page" >&2
fi
cat "$work/figures"
