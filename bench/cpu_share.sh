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
