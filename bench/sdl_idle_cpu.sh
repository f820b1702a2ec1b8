#!/bin/bash
# CPU time the player uses in its window while it waits for a key: runs an
# announcement with PLACARD_DISPLAY=sdl under Xvfb and reports the CPU it
# uses over a quiet spell, as a share of one core (the aim is below 1 %).
#
# Usage: bench/sdl_idle_cpu.sh ANNOUNCEMENT [SECONDS]
#   ANNOUNCEMENT  a player with a Package behind it (the build's sample)
#   SECONDS       length of the quiet spell, 10 unless given
# Prints "sdl_idle_cpu_percent <value>" as its last line. Exits 0 after a
# measurement, 1 when the run failed, 77 when no X server can be started.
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
source "$(dirname "$0")/../tests/support/xvfb.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
for tool in Xvfb xdotool; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
	[ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
	[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
	wait 2>/dev/null
	rm -rf "$work"
}
trap cleanup EXIT

placardStartXvfb "$work"

PLACARD_DISPLAY=sdl "$announcement" >"$work/player.log" 2>&1 &
player_pid=$!
title=$(basename "$announcement")
[ -n "$(placardFindWindow "$title")" ] ||
	fail "no window named $title appeared: $(cat "$work/player.log")"
# Let the picture be drawn and the presentation reach its wait.
sleep "$settle"
kill -0 "$player_pid" 2>/dev/null || fail "the player ended before the measurement"

# CPU time of all the player's threads in nanoseconds: the first field of
# each thread's schedstat (finer than the clock ticks of /proc/PID/stat).
cpu_ns() {
	cat /proc/"$player_pid"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}
[ -r "/proc/$player_pid/schedstat" ] || fail "this kernel gives no /proc/PID/schedstat"
start_cpu=$(cpu_ns)
start_ns=$(date +%s%N)
sleep "$seconds"
end_cpu=$(cpu_ns)
end_ns=$(date +%s%N)
kill -0 "$player_pid" 2>/dev/null || fail "the player ended during the measurement"

awk -v cpu_ns=$((end_cpu - start_cpu)) -v ns=$((end_ns - start_ns)) 'BEGIN {
	cpu = cpu_ns / 1e9
	wall = ns / 1e9
	printf "player CPU while waiting for a key: %.4f s in %.1f s\n", cpu, wall
	printf "sdl_idle_cpu_percent %.3f\n", 100 * cpu / wall
}'
