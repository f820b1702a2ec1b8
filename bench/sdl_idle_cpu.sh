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

# shellcheck source-path=SCRIPTDIR source=../tests/support/window_test.sh
source "$(dirname "$0")/../tests/support/window_test.sh"
# shellcheck source-path=SCRIPTDIR source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
placardNeedTools Xvfb xdotool

placardMakeWork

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
	placardWaitingSpell "$player_pid" "$window" "the window" "$work/$name.log" "$seconds" "$key"
	placardStopPlayer
	placardCpuFigures "$name" "player CPU $what" 3 >>"$work/figures"
}

measure sdl_idle_cpu_percent "$announcement" "while waiting for a key over the picture"

if placardBlinkingPage "$announcement" "$work/blinking-page"; then
	measure sdl_blink_cpu_percent "$work/blinking-page" "while its text page blinks" space
fi
cat "$work/figures"
