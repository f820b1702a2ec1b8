#!/bin/bash
# End-to-end test of the Windows player under wine: the headless display
# must give byte for byte the snapshots, messages and exit statuses of the
# Linux player with the same scripts, and the window display, run in a real
# X server (Xvfb) and driven with xdotool, must show what the headless
# display's snapshots show: sampled back to the mode's pixels with nearest
# scaling, pixel for pixel with sharp scaling at twice the size and with
# integer scaling, and nearly so where sharp scaling smooths.
#
# Usage: tests/windows_player_test.sh WINDOWS_ANNOUNCEMENT LINUX_ANNOUNCEMENT PLACARD
#   the same Package (a picture, a document of more lines than its window
#   shows, and a text page) behind the Windows and the Linux player, and the
#   tool (which makes the announcement again with a blinking page)
# Exit status: 0 passed, 1 failed, 77 skipped (no wine or no X server here),
# with the reason on stderr. The wine prefix is made in a temporary folder
# and removed afterwards (WINE_TEST_PREFIX names one to use instead).
set -u

usage="usage: $0 WINDOWS_ANNOUNCEMENT LINUX_ANNOUNCEMENT PLACARD"
exe=${1:?$usage}
linux=${2:?$usage}
placard=${3:?$usage}
# Screenshot pixels that may differ from the snapshot, in thousandths.
tolerance_permille=2
# The longest wait for the window to show something: long, since wine on a
# loaded machine is slow, and a passing run waits no longer for it.
wait_seconds=60

# shellcheck source-path=SCRIPTDIR source=support/window_test.sh
source "$(dirname "$0")/support/window_test.sh"

[ -f "$exe" ] || fail "$exe is missing"
[ -x "$linux" ] || fail "$linux is not an executable"
[ -x "$placard" ] || fail "$placard is not an executable"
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
# A slow machine is no reason to skip: only a wine that cannot work here is.
timeout 120 "$wine" wineboot -i >"$work/wineboot.log" 2>&1
boot_status=$?
((boot_status != 124)) || fail "wine took over 120 s to make its prefix"
((boot_status == 0)) || skip "wine cannot make a prefix here: $(tail -n 3 "$work/wineboot.log")"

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

step "auto: headless on Windows when a script and a snapshot folder are given"
mkdir "$work/tour-auto"
(cd "$work" && env -u PLACARD_DISPLAY PLACARD_INPUT=tour.script PLACARD_SNAPSHOTS=tour-auto \
	timeout "$wait_seconds" "$wine" sample.exe >/dev/null 2>&1) ||
	fail "the tour with the display left to auto failed (or opened a window)"
diff -r -q "$work/tour-linux" "$work/tour-auto" >/dev/null ||
	fail "the tour with the display left to auto differs from the headless one"

step "a bad setting with no standard error: a message box, titled after the .exe"
(cd "$work" && PLACARD_ADAPTER=hercules exec "$wine" sample.exe >/dev/null 2>&- </dev/null) &
player_pid=$!
box=$(timeout "$wait_seconds" xdotool search --sync --name '^sample$' 2>/dev/null | head -n 1)
[ -n "$box" ] || fail "a bad setting with no standard error showed no message box"
read -r _ _ box_w box_h < <(placardWindowGeometry "$box")
((box_w < 640 && box_h < 300)) || fail "the window of the bad setting is ${box_w} x $box_h, no message box"
kill -0 "$player_pid" 2>/dev/null || fail "the player ended with its message box still up"
xdotool windowfocus --sync "$box" && xdotool key Return
placardAwaitExit "its message box was closed"
[ "$status" = 2 ] || fail "the bad setting ended the player with status $status, not 2"
echo "   a message box of $box_w x $box_h; status 2 once it was closed"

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

# start_player SCALE [NAME]: the player in a window with PLACARD_SCALE=SCALE,
# from NAME.exe (sample.exe unless given).
start_player() {
	local name=${2:-sample}
	(cd "$work" && PLACARD_SCALE=$1 exec "$wine" "$name.exe" >"$work/window-$1.log" 2>&1) &
	player_pid=$!
	window=$(timeout "$wait_seconds" xdotool search --sync --name "^$name\$" 2>/dev/null | head -n 1)
	[ -n "$window" ] || fail "no window appeared with PLACARD_SCALE=$1: $(cat "$work/window-$1.log")"
	xdotool windowfocus --sync "$window" || fail "the window cannot take the focus"
}

step "sharp scaling (the default) at twice the size: the snapshot doubled"
start_player sharp
placardExpectSharpDouble "$(ref 0001)" "$mode_w" "$mode_h"
placardStopPlayer

step "integer scaling: whole multiples only, on black"
start_player integer
placardExpectIntegerWide "$(ref 0001)" "$mode_w" "$mode_h"
placardStopPlayer

step "sharp scaling smoothed: each change shown, and a blinking page in both phases"
# The window's size is no whole multiple of the screen's, so the view is
# smoothed (HALFTONE) and not exactly any snapshot: a screenshot must be
# much nearer the snapshot it should show than the one before it.
"$placard" unpack "$linux" "$work/parts" >"$work/tool.log" 2>&1 &&
	"$placard" build --from "$work/parts" --page-blink -o "$work/blinking" >>"$work/tool.log" 2>&1 &&
	"$placard" exe "$work/blinking" -o "$work/blinking.exe" >>"$work/tool.log" 2>&1 ||
	fail "the sample cannot be made again with a blinking page: $(cat "$work/tool.log")"
printf '+300 key Down\n+300 key Esc\n+300 key Space\n' >"$work/blinking.script"
mkdir "$work/blinking-ref"
PLACARD_DISPLAY=headless PLACARD_INPUT="$work/blinking.script" PLACARD_SNAPSHOTS="$work/blinking-ref" \
	"$work/blinking" >/dev/null 2>&1 || fail "the reference run of the blinking page failed"
# Headless shows the blinking text; hidden, each cell of the page is its
# background, as the page's blank first row is (the last row, which says to
# press a key, does not blink).
page_on=$work/blinking-ref/0003.png
page_off=$work/page-off.png
read -r page_w page_h < <(size_of "$page_on")
convert "$page_on" -fill "$(convert "$page_on" -format '%[pixel:p{0,0}]' info:)" \
	-draw "rectangle 0,0 $((page_w - 1)),$((page_h * 24 / 25 - 1))" "$page_off"
# fuzzy_differ REFERENCE SHOT: the blocks of 2 x 2 pixels of SHOT whose
# average is more than a fifth off REFERENCE's (the smoothing moves edges by
# a fraction of a pixel; a change moves whole glyphs).
fuzzy_differ() {
	convert "$1" -scale 50% "$work/fuzzy-a.png" && convert "$2" -scale 50% "$work/fuzzy-b.png" &&
		compare -fuzz 20% -metric AE "$work/fuzzy-a.png" "$work/fuzzy-b.png" null: 2>&1 >/dev/null
}
# expect_near WHAT REFERENCE OTHER W H [text]: waits until the window shows
# REFERENCE: at most 1 % of its blocks off it, and ten times as many off
# OTHER.
expect_near() {
	local what=$1 reference=$2 other=$3 screen_w=$4 screen_h=$5 text=${6:-}
	local got=$work/got-${what// /-}.png
	local deadline=$((SECONDS + wait_seconds))
	local near="" far=""
	while :; do
		kill -0 "$player_pid" 2>/dev/null || fail "the player ended while waiting for $what"
		if placardCapture "$window" "$work" "$got" "$screen_w" "$screen_h" "$text"; then
			near=$(fuzzy_differ "$reference" "$got")
			far=$(fuzzy_differ "$other" "$got")
			if [[ "$near" =~ ^[0-9]+$ && "$far" =~ ^[0-9]+$ ]] &&
				((near * 10 <= far && near <= screen_w * screen_h / 400)); then
				echo "   $what: $near blocks off $(basename "$reference"), $far off $(basename "$other")"
				return 0
			fi
		fi
		((SECONDS < deadline)) ||
			fail "the window does not show $what ($near blocks off, $far off the other; see $got against $reference)"
		# A pause of up to a blink cycle (0.46 s), drawn at random: at a
		# steady pace the screenshots could keep step with the blink and
		# find the same phase for a long time.
		sleep "0.$(printf '%03d' $((RANDOM % 460)))"
	done
}
start_player sharp blinking
read -r _ _ shown_w shown_h < <(placardWindowGeometry "$window")
read -r _ _ view_w view_h < <(placardViewRect "$shown_w" "$shown_h")
((view_w % mode_w != 0)) || fail "the window of $shown_w x $shown_h shows the screen unsmoothed"
expect_near "the first page, smoothed" "$work/blinking-ref/0001.png" "$work/blinking-ref/0002.png" \
	"$mode_w" "$mode_h"
xdotool key Down
expect_near "the page a line down, smoothed" "$work/blinking-ref/0002.png" \
	"$work/blinking-ref/0001.png" "$mode_w" "$mode_h"
xdotool key Escape
for phase in on off on off; do
	if [ "$phase" = on ]; then
		expect_near "the page's text shown" "$page_on" "$page_off" "$text_w" "$text_h" text
	else
		expect_near "the page's text hidden" "$page_off" "$page_on" "$text_w" "$text_h" text
	fi
done
placardStopPlayer

step "a 1024 x 768 mode opens at 1:1 on the 1280 x 1024 screen"
"$placard" build "$work/parts/picture.png" --mode 27 --document "$work/parts/document.txt" \
	--player "$linux" -o "$work/large" >"$work/large-build.log" 2>&1 &&
	"$placard" exe "$work/large" -o "$work/large.exe" >>"$work/large-build.log" 2>&1 ||
	fail "a mode-27 announcement cannot be made: $(cat "$work/large-build.log")"
(cd "$work" && exec "$wine" large.exe >"$work/window-large.log" 2>&1) &
player_pid=$!
window=$(timeout "$wait_seconds" xdotool search --sync --name '^large$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window for mode 27 appeared: $(cat "$work/window-large.log")"
# The window opens at the comfortable size and grows when the mode is set.
placardExpectGrownTo 1024 768
placardStopPlayer

step "Alt+F4 closes the window and ends the program as Ctrl-Break does"
start_player nearest
placardExpectScreen "the first page again" "$(ref 0001)" "$mode_w" "$mode_h"
xdotool key alt+F4
placardAwaitExit "Alt+F4"
[ "$status" = 255 ] || fail "the closed window ended the player with status $status, not 255"
echo "PASS"
