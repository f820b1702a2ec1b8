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

# The scaling steps that every window display passes, on the player's
# window $window showing REFERENCE (a snapshot of MODE_W x MODE_H pixels).
# placardExpectSharpDouble REFERENCE MODE_W MODE_H: sharp scaling (the
# default) at twice the size shows the snapshot doubled; the screenshot is
# left in $work/got-the-first-page-at-twice-the-size.png.
placardExpectSharpDouble() {
	local reference=$1 mode_w=$2 mode_h=$3
	# At the top left, so that the whole window is on the X server's screen.
	xdotool windowmove --sync "$window" 0 0
	xdotool windowsize --sync "$window" $((mode_w * 2)) $((mode_h * 2))
	convert "$reference" -scale 200% "$work/first-page-x2.png"
	placardExpectView "the first page at twice the size" "$work/first-page-x2.png" 0 0 \
		$((mode_w * 2)) $((mode_h * 2))
}
# placardExpectIntegerWide REFERENCE MODE_W MODE_H: integer scaling in a
# window of 1100 x 560 shows whole multiples only, centred: 4:3 in
# 1100 x 560 is 746 x 560, one whole multiple of 640 x 480.
placardExpectIntegerWide() {
	local reference=$1 mode_w=$2 mode_h=$3
	# At the top left, as a window manager places a window that it has to
	# keep on the screen.
	xdotool windowmove --sync "$window" 0 0
	xdotool windowsize --sync "$window" 1100 560
	placardExpectView "the first page once in a wide window" "$reference" \
		$(((1100 - mode_w) / 2)) $(((560 - mode_h) / 2)) "$mode_w" "$mode_h"
}
# placardExpectGrownTo W H: the player's window $window, opened at the
# comfortable size, grows to W x H when the mode is set, wholly on the
# 1280 x 1024 screen.
placardExpectGrownTo() {
	local want_w=$1 want_h=$2 x y w h
	local deadline=$((SECONDS + wait_seconds))
	while read -r _ _ w h < <(placardWindowGeometry "$window") && ((w != want_w || h != want_h)); do
		((SECONDS < deadline)) || fail "the window is ${w}x${h}, not ${want_w}x${want_h}"
		sleep 0.2
	done
	read -r x y w h < <(placardWindowGeometry "$window")
	((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) ||
		fail "the ${w}x${h} window at $x,$y is not wholly on the screen"
	echo "   the window is ${w}x${h} at $x,$y"
}
