#!/bin/bash
# CPU time the player uses in a terminal that draws sixel images (xterm as a
# VT340 under Xvfb) while it waits for a key: over the picture with its
# document window, and on a blinking text page, whose blinks are sent as
# images (the aim is below 1 % of a core for both).
#
# Usage: bench/terminal_idle_cpu.sh ANNOUNCEMENT [SECONDS]
#   ANNOUNCEMENT  a player with a Package behind it (the build's sample)
#   SECONDS       length of each quiet spell, 10 unless given
# Prints "terminal_idle_cpu_percent <value>" and "terminal_blink_cpu_percent
# <value>" as its last lines (the second only where the build has the
# authoring tool). Exits 0 after a measurement, 1 when a run failed, 77 when
# no X server can be started or xterm is missing.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT [SECONDS]}
seconds=${2:-10}

# shellcheck source-path=SCRIPTDIR source=../tests/support/window_test.sh
source "$(dirname "$0")/../tests/support/window_test.sh"
# shellcheck source-path=SCRIPTDIR source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
placardNeedTools Xvfb xdotool xterm

placardMakeWork
terminal_pid=""
cleanupMore() {
	[ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
}

placardStartXvfb "$work"

# measure NAME ANNOUNCEMENT WHAT [KEY]: starts the announcement in xterm,
# presses KEY once it is there (to reach the screen to measure), waits for
# the presentation to settle, and prints the share of a core it used.
measure() {
	local name=$1 file=$2 what=$3 key=${4:-}
	rm -f "$work/pid"
	printf '#!/bin/bash\necho $$ >"%s/pid"\nPLACARD_DISPLAY=terminal exec "%s" 2>"%s/%s.log"\n' \
		"$work" "$file" "$work" "$name" >"$work/run.sh"
	chmod +x "$work/run.sh"
	xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 12 -geometry 100x40+0+0 -title "$name" \
		-e "$work/run.sh" &
	terminal_pid=$!
	local window
	window=$(placardFindWindow "$name")
	[ -n "$window" ] || fail "xterm opened no window"
	local tries=0
	while [ ! -s "$work/pid" ] && ((tries++ < 50)); do sleep 0.1; done
	player_pid=$(cat "$work/pid" 2>/dev/null)
	[ -n "$player_pid" ] || fail "the player did not start in xterm"
	placardWaitingSpell "$player_pid" "$window" xterm "$work/$name.log" "$seconds" "$key"
	kill "$player_pid" 2>/dev/null
	kill "$terminal_pid" 2>/dev/null
	wait "$terminal_pid" 2>/dev/null
	terminal_pid=""
	player_pid=""
	placardCpuFigures "$name" "player CPU $what" 3 >>"$work/figures"
}

measure terminal_idle_cpu_percent "$announcement" "while waiting for a key over the picture"

if placardBlinkingPage "$announcement" "$work/blinking-page"; then
	measure terminal_blink_cpu_percent "$work/blinking-page" "while its text page blinks" space
fi
cat "$work/figures"
