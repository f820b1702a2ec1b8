#!/bin/bash
# The Windows player: its size as it goes into announcements (stripped,
# stamped), against its budget of 256 KiB, and the CPU its window uses under
# wine in Xvfb while it waits for a key, as a share of one core: over the
# sample's picture, and over a blinking text page (the sample's picture and
# page with placard build --page-blink --windows).
#
# Usage: bench/windows_player.sh ANNOUNCEMENT [SECONDS]
#   ANNOUNCEMENT  the build's sample announcement (for its Package)
#   SECONDS       length of each quiet spell, 10 unless given
# Needs PLACARD_BUILD_DIR (scripts/bench sets it). Prints
# "windows_player_bytes N" and, where wine and Xvfb run,
# "windows_idle_cpu_percent P" and "windows_blink_cpu_percent P". Exits 1
# when the player is over its budget or a run failed, 77 when the build has
# no Windows player.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT [SECONDS]}
seconds=${2:-10}
build=${PLACARD_BUILD_DIR:?PLACARD_BUILD_DIR names the build}
player=$build/windows/player/placard-player.exe
budget=$((256 * 1024))

[ -f "$player" ] || { echo "SKIP: this build has no Windows player ($player)" >&2; exit 77; }
bytes=$(stat -c %s "$player")
echo "the Windows player: $bytes bytes, $((bytes * 100 / budget)) % of its budget of $budget"
linux=$build/player/placard-player
[ -f "$linux" ] && echo "the Linux player:   $(stat -c %s "$linux") bytes"
echo "windows_player_bytes $bytes"
((bytes <= budget)) || { echo "FAIL: the Windows player is over its budget" >&2; exit 1; }

wine=$(command -v wine) || { echo "no wine here: no idle measurement"; exit 0; }
command -v Xvfb >/dev/null || { echo "no Xvfb here: no idle measurement"; exit 0; }
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
	WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
	placardStopWindow
	rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Without an X server there is no idle measurement, and that is no failure.
skip() {
	echo "$*: no idle measurement"
	exit 0
}
# shellcheck source-path=SCRIPTDIR source=../tests/support/xvfb.sh
source "$(dirname "$0")/../tests/support/xvfb.sh"
# shellcheck source-path=SCRIPTDIR source=cpu_share.sh
source "$(dirname "$0")/cpu_share.sh"
placardStartXvfb "$work"
"$wine" wineboot -i >/dev/null 2>&1

# measure NAME FILE.exe WHAT [KEY]: starts the announcement in a window,
# presses KEY once it is there (to reach the screen to measure), lets it
# settle and prints the share of a core it used over the quiet spell.
measure() {
	local name=$1 file=$2 what=$3 key=${4:-}
	local title
	title=$(basename "$file" .exe)
	# wine runs the program in its own process (the launcher execs into
	# it), so $! is the player's process, not some other program's.
	(cd "$(dirname "$file")" && exec "$wine" "$(basename "$file")" >/dev/null 2>&1) &
	local pid=$!
	local window
	window=$(timeout 60 xdotool search --sync --name "^$title\$" 2>/dev/null | head -n 1)
	[ -n "$window" ] && kill -0 "$pid" 2>/dev/null ||
		{ echo "FAIL: the player did not start under wine" >&2; exit 1; }
	[ "$(xdotool getwindowpid "$window" 2>/dev/null)" = "$pid" ] ||
		{ echo "FAIL: the window is not the started player's" >&2; exit 1; }
	if [ -n "$key" ]; then
		sleep 2
		xdotool windowfocus --sync "$window" key "$key" ||
			{ echo "FAIL: cannot press $key in the window" >&2; exit 1; }
	fi
	sleep 2
	placardCpuSpell "$pid" "$seconds" ||
		{ echo "FAIL: the player ended while it waited for a key" >&2; exit 1; }
	kill "$pid" 2>/dev/null
	wait "$pid" 2>/dev/null
	placardCpuFigures "$name" "CPU of the window under wine $what" 2 >>"$work/figures"
}

# The sample's Package behind the Windows player (placard exe, by hand).
linux_bytes=$(stat -c %s "$linux")
{ cat "$player" && tail -c +$((linux_bytes + 1)) "$announcement"; } >"$work/sample.exe"
measure windows_idle_cpu_percent "$work/sample.exe" "while it waits for a key over the picture"

tool=$build/tool/placard
picture=$build/examples/picture.png
page=${PLACARD_SOURCE_DIR:-$(dirname "$0")/..}/examples/page.txt
if [ -x "$tool" ] && [ -f "$picture" ] && [ -f "$page" ]; then
	"$tool" build "$picture" -o "$work/blinking.exe" --mode 25 --player "$player" --windows \
		--page "$page" --page-colors blue,yellow --page-blink >"$work/build.log" 2>&1 ||
		{ echo "FAIL: placard build of the blinking page failed: $(cat "$work/build.log")" >&2; exit 1; }
	measure windows_blink_cpu_percent "$work/blinking.exe" "while its text page blinks" space
else
	echo "no blinking page: the build has no $tool, $picture or $page" >&2
fi
cat "$work/figures"
