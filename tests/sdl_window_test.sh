#!/bin/bash
# End-to-end test of the window display: runs an announcement with
# PLACARD_DISPLAY=sdl in a real X server (Xvfb), drives it with xdotool and
# checks screenshots of the X server against the headless display's
# snapshots of the same states, scaled back to the mode's pixels (with
# nearest-neighbour scaling); then the scaling itself: sharp scaling at a
# whole multiple and integer scaling, against the snapshot scaled by the
# same rule, with every glyph stroke the same width; and a 1024 x 768 mode
# opening at 1:1 on a 1280 x 1024 screen.
#
# Usage: tests/sdl_window_test.sh ANNOUNCEMENT [PLACARD PICTURE [GONE_WINDOW_CHECK]]
#   ANNOUNCEMENT  a player with a Package of a picture, a document of more
#                 lines than its window shows, and a text page behind it
#   PLACARD       the authoring tool, which builds a mode-27 announcement of
#                 PICTURE with the player of ANNOUNCEMENT (left out: no such
#                 check)
#   GONE_WINDOW_CHECK  tests/x11_gone_window_check.cpp, built: the X error of a
#                 message to a window already gone does not end the display
# Exit status: 0 passed, 1 failed, 77 skipped (no X server can start here,
# or a tool is missing), with the reason on stderr.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT [PLACARD PICTURE [GONE_WINDOW_CHECK]]}
placard=${2:-}
picture=${3:-}
gone_window_check=${4:-}
# Screenshot pixels that may differ from the snapshot, in thousandths.
tolerance_permille=2
wait_seconds=15

# shellcheck source-path=SCRIPTDIR source=support/window_test.sh
source "$(dirname "$0")/support/window_test.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
# The settings' defaults: 4:3, a mouse, every adapter, sharp scaling.
unset PLACARD_ASPECT PLACARD_ADAPTER PLACARD_MOUSE PLACARD_INPUT PLACARD_SNAPSHOTS PLACARD_SCALE
placardNeedTools Xvfb xdotool xwininfo import convert compare

placardMakeWork

# --- The reference: the same states through the headless display.
step "headless run for the reference snapshots"
# Each line's poll saves a snapshot of the screen before the line acts:
# the first page, the page one line down, the text page.
cat >"$work/script" <<'EOF'
+300 key Down
+300 key Esc
+300 key Space
EOF
mkdir "$work/snapshots"
PLACARD_DISPLAY=headless PLACARD_INPUT="$work/script" PLACARD_SNAPSHOTS="$work/snapshots" \
	"$announcement" >"$work/headless.log" 2>&1
status=$?
[ "$status" = 0 ] || fail "the headless run ended with status $status: $(cat "$work/headless.log")"
for n in 0001 0002 0003; do
	[ -f "$work/snapshots/$n.png" ] || fail "the headless run saved no snapshot $n.png"
done
top_page=$work/snapshots/0001.png
next_page=$work/snapshots/0002.png
text_page=$work/snapshots/0003.png
size_of() {
	convert "$1" -format '%w %h' info:
}
read -r mode_w mode_h < <(size_of "$top_page")
read -r text_w text_h < <(size_of "$text_page")
compare -metric AE "$top_page" "$next_page" null: 2>/dev/null &&
	fail "Down did not scroll in the headless run: nothing to tell apart"

# The page at each of the lines 0 to 12 from the top, for the run of
# presses below: snapshot N + 1 shows the page N lines down.
mkdir "$work/lines"
{
	for ((n = 0; n < 12; n++)); do echo '+300 key Down'; done
	echo '+300 key Esc'
	echo '+300 key Space'
} >"$work/lines-script"
PLACARD_DISPLAY=headless PLACARD_INPUT="$work/lines-script" PLACARD_SNAPSHOTS="$work/lines" \
	"$announcement" >"$work/lines.log" 2>&1 ||
	fail "the headless run of the presses failed: $(cat "$work/lines.log")"
line_page() {
	printf '%s/lines/%04d.png' "$work" $(($1 + 1))
}

# --- The window.
step "starting Xvfb"
placardStartXvfb "$work"

if [ -n "$gone_window_check" ]; then
	# SDL wakes its wait by a message to its window over a second
	# connection, also for the last key; the window may be destroyed
	# before the X server takes that message, and the BadWindow that
	# answers it ended the player with status 1 after a presentation that
	# went well. The display ignores that error, and that error only.
	step "a message to a window already gone does not end the display"
	"$gone_window_check" >"$work/gone-window.log" 2>&1 ||
		fail "the BadWindow of a message to a window that is gone ended it: $(cat "$work/gone-window.log")"
	"$gone_window_check" other >"$work/gone-window-other.log" 2>&1 &&
		fail "another X error no longer ends the program: $(cat "$work/gone-window-other.log")"
	grep -q "X_MapWindow" "$work/gone-window-other.log" ||
		fail "another X error is not reported by Xlib: $(cat "$work/gone-window-other.log")"
fi

step "starting the player in a window on $DISPLAY"
# In a sanitizer build the window's libraries (D-Bus, the GL drivers) leave
# allocations behind at the exit that are not the player's: the window run
# leaves leak checking to the headless run above.
# Nearest-neighbour scaling, so that the middle of each shown pixel has the
# pixel's own colour at any window size.
start_player() {
	ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" PLACARD_DISPLAY=sdl \
		PLACARD_SCALE=$1 "$announcement" >"$work/window-$1.log" 2>&1 &
	player_pid=$!
	title=$(basename "$announcement")
	window=$(placardFindWindow "$title")
	[ -n "$window" ] || fail "no window named $title appeared: $(cat "$work/window-$1.log")"
	# Without a window manager the window has the focus only when given it.
	xdotool windowfocus --sync "$window" || fail "the window cannot take the focus"
}
start_player nearest

step "the picture and the text window appear"
placardExpectScreen "the first page" "$top_page" "$mode_w" "$mode_h"

# The window's borders beside the screen are black.
expect_black_borders() {
	local x y w h vx vy vw vh
	read -r x y w h < <(placardWindowGeometry "$window")
	read -r vx vy vw vh < <(placardViewRect "$w" "$h")
	((vx > 0 || vy > 0)) || fail "a ${w}x${h} window has no border to look at"
	local border
	if ((vx > 0)); then
		border="${vx}x${h}+${x}+${y}"
	else
		border="${w}x${vy}+${x}+${y}"
	fi
	local brightest
	brightest=$(convert "$work/root.png" -crop "$border" +repage -format '%[fx:maxima]' info:)
	[ "$brightest" = 0 ] || fail "the border $border of the window is not black (brightest $brightest)"
	echo "   borders of the ${w}x${h} window are black"
}

step "a wide window shows the screen at 4:3 between black borders"
xdotool windowsize --sync "$window" 1100 560
placardExpectScreen "the first page in a wide window" "$top_page" "$mode_w" "$mode_h"
expect_black_borders

step "Down scrolls one line"
xdotool key Down
placardExpectScreen "the page one line down" "$next_page" "$mode_w" "$mode_h"

step "moving the mouse up scrolls back"
# Ten pixels of the mode at the window's 12 counts a pixel: out of the
# viewer's band of 4.
xdotool mousemove_relative -- 0 -120
placardExpectScreen "the first page again" "$top_page" "$mode_w" "$mode_h"

step "a click of the left button steps to the next line"
# The viewer steps a line in every pass that finds the left button down, so
# a click whose release reaches the player a frame after its press (a busy
# machine) steps twice, as a button held that long does.
xdotool click 1
placardExpectScreen "the page after the click" "$next_page" "$mode_w" "$mode_h" "" "$(line_page 2)"
clicked=1
[ "$matched" = "$(line_page 2)" ] && clicked=2

step "ten presses of Down at uneven gaps each move the page one line"
# The window must not sleep through a press, nor empty it away as typed
# ahead while it acts on the one before.
gaps=(0.5 1.3 0.7 1.5 0.6 1.1 0.9 1.4 0.5 1.2)
for ((k = 1; k <= 10; k++)); do
	sleep "${gaps[k - 1]}"
	xdotool key Down
	placardExpectScreen "press $k: the page $((clicked + k)) lines down" "$(line_page $((clicked + k)))" \
		"$mode_w" "$mode_h"
done

step "a burst of 300 keys, then Esc: the text page within a second"
xdotool type --delay 0 "$(printf 'x%.0s' {1..300})"
esc_at=$(date +%s%N)
xdotool key Escape
placardExpectScreen "the text page" "$text_page" "$text_w" "$text_h" text
# A screenshot takes a while on a busy machine: the page appeared after the
# last screenshot that missed it began, and before the one that found it.
((not_shown_at == 0)) && not_shown_at=$esc_at
still=$(((not_shown_at - esc_at) / 1000000))
((still < 1000)) || fail "the window still showed the document $still ms after Esc after the burst"
echo "   left the window at most $(((shown_at - esc_at) / 1000000)) ms after Esc"

step "a key ends the program"
xdotool key space
placardAwaitExit "a key"
[ "$status" = 0 ] || fail "the player ended with status $status: $(cat "$work/window-nearest.log")"

# --- Scaling.
# Every stroke of light ink (the document's glyphs and the frame on the
# dark window) in the lower half of a screenshot scaled `factor` times is
# a whole multiple of `factor` wide and starts on a whole multiple: no
# stroke of a glyph comes out wider than another.
expect_even_strokes() {
	local image=$1 factor=$2 w h
	read -r w h < <(size_of "$image")
	local bad
	bad=$(convert "$image" -crop "${w}x$((h / 2))+0+$((h / 2))" +repage -colorspace gray \
		-threshold 60% -compress none pbm:- | awk -v f="$factor" '
		NR == 1 { next }
		NR == 2 { width = $1; next }
		{
			for (i = 1; i <= NF; i++) {
				bit = $i; x = n % width
				if (x == 0) { if (run > 0 && (run % f || start % f)) bad++; run = 0 }
				# PBM: 1 is black, so ink (light) is 0.
				if (bit == 0) { if (run == 0) start = x; run++ }
				else { if (run > 0 && (run % f || start % f)) bad++; run = 0 }
				n++; if (bit == 0) strokes++
			}
		}
		END { print bad + 0, strokes + 0 }')
	read -r bad strokes <<<"$bad"
	((strokes > 1000)) || fail "no text found to measure in $image"
	((bad == 0)) || fail "$bad strokes in $image are not whole multiples of $factor pixels wide"
	echo "   every stroke of the text is a whole multiple of $factor pixels wide"
}

step "sharp scaling (the default) at twice the size: the snapshot doubled"
start_player sharp
placardExpectSharpDouble "$top_page" "$mode_w" "$mode_h"
expect_even_strokes "$work/got-the-first-page-at-twice-the-size.png" 2
placardStopPlayer

step "integer scaling: whole multiples only, on black"
start_player integer
placardExpectIntegerWide "$top_page" "$mode_w" "$mode_h"
brightest=$(convert "$work/root.png" -crop "1100x$(((560 - mode_h) / 2))+$(placardWindowGeometry "$window" | cut -d' ' -f1)+$(placardWindowGeometry "$window" | cut -d' ' -f2)" +repage -format '%[fx:maxima]' info:)
[ "$brightest" = 0 ] || fail "the border above the screen is not black (brightest $brightest)"
echo "   the border above the screen is black"
placardStopPlayer

if [ -n "$placard" ]; then
	step "a 1024 x 768 mode opens at 1:1 on a 1280 x 1024 screen"
	large=$work/large-mode
	"$placard" build "$picture" --mode 27 --document "$(dirname "$0")/../examples/document.txt" \
		--player "$announcement" -o "$large" >"$work/large-build.log" 2>&1 ||
		fail "placard build of a mode-27 announcement: $(cat "$work/large-build.log")"
	mkdir "$work/large"
	echo '+300 key Esc' >"$work/large-script"
	PLACARD_DISPLAY=headless PLACARD_INPUT="$work/large-script" PLACARD_SNAPSHOTS="$work/large" \
		"$large" >"$work/large.log" 2>&1
	[ -f "$work/large/0001.png" ] || fail "the headless run of mode 27 saved no snapshot: $(cat "$work/large.log")"
	read -r large_w large_h < <(size_of "$work/large/0001.png")
	((large_w == 1024 && large_h == 768)) || fail "mode 27 is ${large_w}x${large_h}, not 1024x768"
	unset PLACARD_SCALE
	ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" PLACARD_DISPLAY=sdl \
		"$large" >"$work/window-large.log" 2>&1 &
	player_pid=$!
	window=$(placardFindWindow "$(basename "$large")")
	[ -n "$window" ] || fail "no window for mode 27 appeared: $(cat "$work/window-large.log")"
	# The window opens at the comfortable size and grows when the mode is set.
	placardExpectGrownTo 1024 768
	# Whole on the screen: the snapshot pixel for pixel.
	placardExpectView "mode 27 at 1:1" "$work/large/0001.png" 0 0 1024 768
fi
echo "PASS"
