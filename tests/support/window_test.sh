# What every window test (a display in an X server of its own) reports with:
# skip (exit 77), fail (exit 1, keeping the test's $work folder with its
# screenshots for a look) and step; then the X server's helpers.
skip() {
	echo "SKIP: $*" >&2
	exit 77
}
fail() {
	echo "FAIL: $*" >&2
	[ -n "${work:-}" ] && [ -d "$work" ] && keep_work=1 && echo "the files are kept in $work" >&2
	exit 1
}
step() {
	echo "-- $*"
}
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# placardMakeWork: makes the test's scratch folder $work and sets the
# clean-up at the exit: the test's own cleanupMore where it defines one,
# then the player and the X server ended, and $work removed unless a
# failure kept it.
placardMakeWork() {
	work=$(mktemp -d)
	keep_work=0
	xvfb_pid=""
	player_pid=""
	trap placardCleanUp EXIT
}
placardCleanUp() {
	if declare -F cleanupMore >/dev/null; then
		cleanupMore
	fi
	placardStopWindow
	[ "$keep_work" = 1 ] || rm -rf "$work"
}
