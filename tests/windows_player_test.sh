#!/bin/bash
# End-to-end test of the Windows player under wine: the headless display
# must give byte for byte the snapshots, messages and exit statuses of the
# Linux player with the same scripts, and the window display, run in a real
# X server (Xvfb) and driven with xdotool, must show what the headless
# display's snapshots show: sampled back to the mode's pixels with nearest
# scaling, and pixel for pixel with sharp scaling at twice the size and with
# integer scaling.
#
# Usage: tests/windows_player_test.sh WINDOWS_ANNOUNCEMENT LINUX_ANNOUNCEMENT
#   the same Package (a picture, a document of more lines than its window
#   shows, and a text page) behind the Windows and the Linux player
# Exit status: 0 passed, 1 failed, 77 skipped (no wine or no X server here),
# with the reason on stderr. The wine prefix is made in a temporary folder
# and removed afterwards (WINE_TEST_PREFIX names one to use instead).
set -u

exe=${1:?usage: $0 WINDOWS_ANNOUNCEMENT LINUX_ANNOUNCEMENT}
linux=${2:?usage: $0 WINDOWS_ANNOUNCEMENT LINUX_ANNOUNCEMENT}
# Screenshot pixels that may differ from the snapshot, in thousandths.
tolerance_permille=2
wait_seconds=20

# shellcheck source-path=SCRIPTDIR source=support/window_test.sh
source "$(dirname "$0")/support/window_test.sh"

[ -f "$exe" ] || fail "$exe is missing"
[ -x "$linux" ] || fail "$linux is not an executable"
unset PLACARD_DISPLAY PLACARD_ASPECT PLACARD_ADAPTER PLACARD_MOUSE PLACARD_INPUT PLACARD_SNAPSHOTS \
	PLACARD_SCALE
wine=$(command -v wine64 || command -v wine) || skip "wine is not installed"
placardNeedTools Xvfb xdotool xwininfo import convert compare

# The wine prefix goes with the test's scratch folder.
cleanupMore() {
	[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
	[ -n "${own_prefix:-}" ] && rm -rf "$own_prefix"
}
placardMakeWork

# wine offline and quiet: no Mono or Gecko to offer, no debug output.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${WINE_TEST_PREFIX:-}" ]; then
	export WINEPREFIX=$WINE_TEST_PREFIX
else
	own_prefix=$(mktemp -d)
	export WINEPREFIX=$own_prefix/prefix
fi
# wine runs programs from a copy with a Windows name, as a person would.
cp "$exe" "$work/sample.exe"

# wine's desktop process takes the display that the first program started
# with: every run here has the X server, headless or not.
step "starting Xvfb"
placardStartXvfb "$work"

step "a wine prefix in $WINEPREFIX"
timeout 120 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 ||
	skip "wine cannot make a prefix here: $(tail -n 3 "$work/wineboot.log")"

# --- Headless: the same scripts, the same snapshots.
# run_both NAME SCRIPT [VARIABLE=VALUE...]: runs both players headless with
# the script and the settings, and compares what they leave behind.
run_both() {
	local name=$1 script=$2
	shift 2
	printf '%b' "$script" >"$work/$name.script"
	local kind status
	for kind in linux windows; do
		mkdir -p "$work/$name-$kind"
		local program=("$linux")
		[ "$kind" = windows ] && program=("$wine" "$work/sample.exe")
		(cd "$work" && env PLACARD_DISPLAY=headless PLACARD_INPUT="$name.script" \
			PLACARD_SNAPSHOTS="$name-$kind" "$@" "${program[@]}" \
			>"$work/$name-$kind.out" 2>"$work/$name-$kind.err")
		status=$?
		echo "$status" >"$work/$name-$kind.status"
	done
	cmp -s "$work/$name-linux.status" "$work/$name-windows.status" ||
		fail "$name: exit status $(cat "$work/$name-windows.status") under wine, $(cat "$work/$name-linux.status") on Linux"
	# Windows ends its lines with CR LF.
	tr -d '\r' <"$work/$name-windows.err" >"$work/$name-windows.lf.err"
	cmp -s "$work/$name-linux.err" "$work/$name-windows.lf.err" ||
		fail "$name: the messages differ: '$(cat "$work/$name-windows.err")' against '$(cat "$work/$name-linux.err")'"
	local linux_files windows_files
	linux_files=$(cd "$work/$name-linux" && ls)
	windows_files=$(cd "$work/$name-windows" && ls)
	[ "$linux_files" = "$windows_files" ] ||
		fail "$name: the snapshots are not the same files: [$windows_files] against [$linux_files]"
	[ -n "$linux_files" ] || [ "${expect_none:-}" = 1 ] || fail "$name: no snapshots to compare"
	local file
	for file in $linux_files; do
		cmp -s "$work/$name-linux/$file" "$work/$name-windows/$file" ||
			fail "$name: snapshot $file differs between the players"
	done
	echo "   $name: status $(cat "$work/$name-linux.status"), $(echo "$linux_files" | grep -c .) files alike"
}

step "headless under wine against the Linux player"
run_both tour '+300 key Down\n+120 key Down\n+50 key PgDn\n+80 key End\n+40 key Home\n+60 move 0 40\n+60 press left\n+5 release left\n+100 key Esc\n+100 key Space\n'
run_both break '+100 key Down\n+100 break\n'
run_both cga '' PLACARD_ADAPTER=cga
run_both nomouse '+100 move 0 40\n+50 key Esc\n+50 key x\n' PLACARD_MOUSE=off
run_both ended '+100 key Down\n'
expect_none=1 run_both badsetting '' PLACARD_ADAPTER=hercules
grep -q '^placard: ' "$work/badsetting-windows.err" || fail "a bad setting gave no message under wine"

# --- The window.
step "reference snapshots for the window"
# Each line's poll saves a snapshot before the line acts: the first page
# (0001), each page one line further down (0002 to 0005), the pages 3 and 2
# lines down on the way back (0006, 0007), the text page (0008).
cat >"$work/window.script" <<'EOF'
+300 key Down
+300 key Down
+300 key Down
+300 key Down
+300 key Up
+300 key Up
+300 key Esc
+300 key Space
EOF
mkdir "$work/reference"
PLACARD_DISPLAY=headless PLACARD_INPUT="$work/window.script" PLACARD_SNAPSHOTS="$work/reference" \
	"$linux" >/dev/null 2>&1 || fail "the reference run failed"
ref() { echo "$work/reference/$1.png"; }
size_of() {
	convert "$1" -format '%w %h' info:
}
read -r mode_w mode_h < <(size_of "$(ref 0001)")
read -r text_w text_h < <(size_of "$(ref 0008)")

step "starting the Windows player in a window on $DISPLAY"
# Nearest-neighbour scaling, so that each shown pixel samples back to the
# mode's pixel exactly; sharp and integer scaling are checked at the end.
(cd "$work" && PLACARD_SCALE=nearest exec "$wine" sample.exe >"$work/window.log" 2>&1) &
player_pid=$!
window=$(timeout "$wait_seconds" xdotool search --sync --name '^sample$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named after the .exe appeared: $(cat "$work/window.log")"
xdotool windowfocus --sync "$window" || fail "the window cannot take the focus"

step "the picture and the text window appear"
placardExpectScreen "the first page" "$(ref 0001)" "$mode_w" "$mode_h"

step "Down, at uneven gaps, scrolls one line each time"
gaps=(0.1 0.9 0.3)
for i in 1 2 3; do
	sleep "${gaps[$((i - 1))]}"
	xdotool key Down
	placardExpectScreen "the page $i lines down" "$(ref "000$((i + 1))")" "$mode_w" "$mode_h"
done

step "moving the mouse up scrolls back a line"
# Ten pixels of the mode at 12 counts a pixel: out of the viewer's band of 4.
xdotool mousemove_relative -- 0 -120
placardExpectScreen "the page 2 lines down after the mouse" "$(ref 0003)" "$mode_w" "$mode_h"

step "a click of the left button steps to the next line"
# The viewer steps a line in every pass that finds the left button down, so
# a click whose release reaches the player a frame after its press (wine
# under load) steps twice, as a button held that long does.
xdotool click 1
placardExpectScreen "the page after the click" "$(ref 0004)" "$mode_w" "$mode_h" "" "$(ref 0005)"
clicked=$matched

step "Alt+Enter shows it full screen, and again in the window"
window_size() {
	local x y w h
	read -r x y w h < <(placardWindowGeometry "$window")
	echo "$w $h"
}
windowed=$(window_size)
wait_for_size() {
	local want=$1 deadline=$((SECONDS + wait_seconds))
	until [ "$(window_size)" = "$want" ]; do
		((SECONDS < deadline)) || fail "the window is $(window_size), not $want"
		sleep 0.2
	done
}
xdotool key alt+Return
wait_for_size "1280 1024"
placardExpectScreen "the page full screen" "$clicked" "$mode_w" "$mode_h"
xdotool key alt+Return
wait_for_size "$windowed"
placardExpectScreen "the page in the window again" "$clicked" "$mode_w" "$mode_h"

step "Esc leaves the text window; the text page appears"
xdotool key Escape
placardExpectScreen "the text page" "$(ref 0008)" "$text_w" "$text_h" text

step "a key ends the program"
xdotool key space
placardAwaitExit "a key"
[ "$status" = 0 ] || fail "the player ended with status $status: $(cat "$work/window.log")"

# start_player SCALE: the player in a window with PLACARD_SCALE=SCALE.
start_player() {
	(cd "$work" && PLACARD_SCALE=$1 exec "$wine" sample.exe >"$work/window-$1.log" 2>&1) &
	player_pid=$!
	window=$(timeout "$wait_seconds" xdotool search --sync --name '^sample$' 2>/dev/null | head -n 1)
	[ -n "$window" ] || fail "no window appeared with PLACARD_SCALE=$1: $(cat "$work/window-$1.log")"
	xdotool windowfocus --sync "$window" || fail "the window cannot take the focus"
}

step "sharp scaling (the default) at twice the size: the snapshot doubled"
start_player sharp
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" $((mode_w * 2)) $((mode_h * 2))
convert "$(ref 0001)" -scale 200% "$work/first-page-x2.png"
placardExpectView "the first page at twice the size" "$work/first-page-x2.png" 0 0 $((mode_w * 2)) $((mode_h * 2))
placardStopPlayer

step "integer scaling: whole multiples only, on black"
start_player integer
# 4:3 in 1100 x 560 is 746 x 560: one whole multiple of 640 x 480, centred.
# At the top left, as wine places a window that it has to keep on the
# screen.
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1100 560
placardExpectView "the first page once in a wide window" "$(ref 0001)" $(((1100 - mode_w) / 2)) $(((560 - mode_h) / 2)) "$mode_w" "$mode_h"
placardStopPlayer

step "Alt+F4 closes the window and ends the program as Ctrl-Break does"
start_player nearest
placardExpectScreen "the first page again" "$(ref 0001)" "$mode_w" "$mode_h"
xdotool key alt+F4
placardAwaitExit "Alt+F4"
[ "$status" = 255 ] || fail "the closed window ended the player with status $status, not 255"
echo "PASS"
