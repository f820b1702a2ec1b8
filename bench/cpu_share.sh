# The CPU a process uses over a quiet spell, as a share of one core, for the
# window displays' benchmarks. Sourced by bash scripts.

# placardCpuNs PID: CPU time of all the process's threads in nanoseconds:
# the first field of each thread's schedstat (finer than the clock ticks of
# /proc/PID/stat).
placardCpuNs() {
	cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

# placardCpuSpell PID SECONDS: sleeps SECONDS and sets spell_cpu_ns and
# spell_ns to the CPU time PID used meanwhile and to the time that passed.
# Fails when PID has ended by then.
placardCpuSpell() {
	local pid=$1 seconds=$2 start_cpu start_ns end_cpu end_ns
	start_cpu=$(placardCpuNs "$pid")
	start_ns=$(date +%s%N)
	sleep "$seconds"
	end_cpu=$(placardCpuNs "$pid")
	end_ns=$(date +%s%N)
	kill -0 "$pid" 2>/dev/null || return 1
	spell_cpu_ns=$((end_cpu - start_cpu))
	spell_ns=$((end_ns - start_ns))
}

# placardCpuFigures NAME LABEL DECIMALS: the last spell as "LABEL: C s in
# W s" and as "NAME P", P the per cent of a core to DECIMALS places.
placardCpuFigures() {
	awk -v cpu_ns="$spell_cpu_ns" -v ns="$spell_ns" -v name="$1" -v label="$2" \
		-v decimals="$3" 'BEGIN {
		cpu = cpu_ns / 1e9
		wall = ns / 1e9
		printf "%s: %.4f s in %.1f s\n", label, cpu, wall
		printf "%s " sprintf("%%.%df", decimals) "\n", name, 100 * cpu / wall
	}'
}

# The helpers below are for scripts that run the player in a window under
# Xvfb with tests/support/window_test.sh (its fail: exit 1 with the reason).

# placardWaitingSpell PID WINDOW WHERE LOG SECONDS [KEY]: presses KEY in
# WINDOW once the player PID is there (to reach the screen to measure),
# lets the presentation settle into its wait, and measures a spell of
# SECONDS (placardCpuSpell). WHERE names the window and LOG is the
# player's messages, for the failures.
placardWaitingSpell() {
	local pid=$1 window=$2 where=$3 log=$4 seconds=$5 key=${6:-} settle=2
	if [ -n "$key" ]; then
		sleep "$settle"
		xdotool windowfocus --sync "$window" key "$key" || fail "cannot press $key in $where"
	fi
	sleep "$settle"
	kill -0 "$pid" 2>/dev/null || fail "the player ended before the measurement: $(cat "$log")"
	[ -r "/proc/$pid/schedstat" ] || fail "this kernel gives no /proc/PID/schedstat"
	placardCpuSpell "$pid" "$seconds" || fail "the player ended during the measurement"
}

# placardBlinkingPage ANNOUNCEMENT OUT: writes to OUT an announcement of the
# build's sample picture and text page, the page blinking, made with the
# build's tool (PLACARD_BUILD_DIR, else the folder above ANNOUNCEMENT's).
# Returns 1, saying why, where the build has no tool or sample.
placardBlinkingPage() {
	local announcement=$1 out=$2 build_dir tool picture page
	build_dir=${PLACARD_BUILD_DIR:-$(cd "$(dirname "$announcement")/.." && pwd)}
	tool=$build_dir/tool/placard
	picture=$build_dir/examples/picture.png
	page=${PLACARD_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}/examples/page.txt
	if [ ! -x "$tool" ] || [ ! -f "$picture" ] || [ ! -f "$page" ]; then
		echo "no blinking page: the build has no $tool, $picture or $page" >&2
		return 1
	fi
	"$tool" build "$picture" -o "$out" --mode 25 --player "$announcement" \
		--page "$page" --page-colors blue,yellow --page-blink >"$out.log" 2>&1 ||
		fail "placard build of the blinking page failed: $(cat "$out.log")"
}
