#!/bin/bash
# The Windows player: its size as it goes into announcements (stripped,
# stamped), against its budget of 1 MB, and the CPU its window uses under
# wine in Xvfb while it waits for a key, as a share of one core.
#
# Usage: bench/windows_player.sh ANNOUNCEMENT [SECONDS]
#   ANNOUNCEMENT  the build's sample announcement (for its Package)
#   SECONDS       length of the quiet spell, 10 unless given
# Needs PLACARD_BUILD_DIR (scripts/bench sets it). Prints
# "windows_player_bytes N" and, where wine and Xvfb run,
# "windows_idle_cpu_percent P". Exits 1 when the player is over its budget,
# 77 when the build has no Windows player.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT [SECONDS]}
seconds=${2:-10}
build=${PLACARD_BUILD_DIR:?PLACARD_BUILD_DIR names the build}
player=$build/windows/player/placard-player.exe
budget=$((1024 * 1024))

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
placardStartXvfb "$work"
"$wine" wineboot -i >/dev/null 2>&1
# The sample's Package behind the Windows player (placard exe, by hand).
linux_bytes=$(stat -c %s "$linux")
{ cat "$player" && tail -c +$((linux_bytes + 1)) "$announcement"; } >"$work/sample.exe"
(cd "$work" && exec "$wine" sample.exe >/dev/null 2>&1) &
# The player's own process, once its window is up and has settled.
for _ in $(seq 50); do
	pid=$(pgrep -f 'sample.exe' | head -n 1)
	[ -n "$pid" ] && xdotool search --name '^sample$' >/dev/null 2>&1 && break
	sleep 0.2
done
[ -n "${pid:-}" ] || { echo "FAIL: the player did not start under wine" >&2; exit 1; }
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "its CPU from its start to the quiet spell: $(awk -v t="$before" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }') s"
percent=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
echo "CPU of the waiting window under wine over $seconds s: $percent % of one core"
echo "windows_idle_cpu_percent $percent"
