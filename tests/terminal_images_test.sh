#!/bin/bash
# End-to-end test of the terminal display in pixels: the announcement runs
# in xterm (as a VT340, which draws sixel images), in mlterm (sixel) and in
# kitty (its own graphics protocol, drawn with Mesa's software renderer),
# 100 x 40 cells, in an X server of its own (Xvfb); screenshots of the
# terminal must
# show the headless display's snapshots at the scale the display chose (1:1
# here): the first page, the page after five Downs (which sends only the
# window's band again) and the text page, whose 9-pixel cells are sampled
# back to the snapshot's 8. After the end the picture must be gone, and
# after a SIGKILL too. Then, in xterm, PLACARD_TERMINAL_TEXT=characters:
# the picture in pixels, the text page in the terminal's own characters.
#
# Usage: tests/terminal_images_test.sh ANNOUNCEMENT
#   ANNOUNCEMENT  a player with a Package of a 640 x 480 picture, a
#                 document of more lines than its window shows, and a text
#                 page behind it
# Exit status: 0 passed, 1 failed, 77 skipped (no X server can start here,
# or none of the terminals is installed), with the reason on stderr.
set -u

announcement=${1:?usage: $0 ANNOUNCEMENT}
# Pixels that may differ by more than the terminal's rounding of sixel
# colours (percentages), in thousandths; and that rounding, as ImageMagick's
# fuzz.
tolerance_permille=10
fuzz=1.5%
wait_seconds=15
# Pixels that may be other than the background once the picture is gone: a
# cursor (a few hundred), a few letters.
leftover_limit=1000
# A background that the sample's picture does not have at its edges, to
# find the picture by.
background='#00ff00'

# shellcheck source-path=SCRIPTDIR source=support/window_test.sh
source "$(dirname "$0")/support/window_test.sh"

[ -x "$announcement" ] || fail "$announcement is not an executable"
unset PLACARD_ASPECT PLACARD_ADAPTER PLACARD_MOUSE PLACARD_INPUT PLACARD_SNAPSHOTS
unset PLACARD_TERMINAL_GRAPHICS
placardNeedTools Xvfb xdotool import convert compare
terminals=()
command -v xterm >/dev/null && terminals+=(xterm)
command -v mlterm >/dev/null && terminals+=(mlterm)
command -v kitty >/dev/null && terminals+=(kitty)
((${#terminals[@]} > 0)) || skip "none of xterm, mlterm and kitty is installed"

placardMakeWork

step "headless run for the reference snapshots"
{
	for ((n = 0; n < 5; n++)); do echo '+300 key Down'; done
	echo '+300 key Esc'
	echo '+300 key Space'
} >"$work/script"
mkdir "$work/snapshots"
PLACARD_DISPLAY=headless PLACARD_INPUT="$work/script" PLACARD_SNAPSHOTS="$work/snapshots" \
	"$announcement" >"$work/headless.log" 2>&1 ||
	fail "the headless run failed: $(cat "$work/headless.log")"
first_page=$work/snapshots/0001.png
five_down=$work/snapshots/0006.png
text_page=$work/snapshots/0007.png
for f in "$first_page" "$five_down" "$text_page"; do
	[ -f "$f" ] || fail "the headless run saved no $(basename "$f")"
done
compare -metric AE "$first_page" "$five_down" null: 2>/dev/null &&
	fail "five Downs did not scroll in the headless run: nothing to tell apart"

placardStartXvfb "$work"

# The terminal runs the announcement, then keeps its window open with the
# exit status in a file, so that what the end leaves can be looked at; the
# player's process id is in a file too, for a SIGKILL. The shell stays, as
# a user's would: a terminal whose own program has ended may read nothing
# more (xterm -hold does not), and what the player's guardian writes after
# a SIGKILL would be lost.
cat >"$work/run.sh" <<EOF
#!/bin/bash
# (Braces, so that the shell's word of a kill goes nowhere.)
{
	(
		echo \$BASHPID >"$work/pid"
		PLACARD_DISPLAY=terminal PLACARD_TERMINAL_TEXT=\${TEXT:-pixels} exec "$announcement" 2>"$work/player.log"
	)
} 2>/dev/null
echo \$? >"$work/status"
exec sleep 60
EOF
chmod +x "$work/run.sh"

# startTerminal TERMINAL TITLE: opens TERMINAL (100 x 40 cells on the
# background) running run.sh in a window named TITLE; sets player_pid (the
# terminal's) and window.
startTerminal() {
	local title=$2
	rm -f "$work/status" "$work/pid"
	case $1 in
	xterm)
		xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 12 -geometry 100x40+0+0 -bg "$background" \
			-title "$title" -e "$work/run.sh" 2>"$work/xterm.log" &
		;;
	mlterm)
		# No scroll bar, whose colours would be taken for the picture.
		mlterm -g 100x40+0+0 -O none -b "$background" -T "$title" -e "$work/run.sh" \
			2>"$work/mlterm.log" &
		;;
	kitty)
		# OpenGL from Mesa's software renderer: Xvfb has no graphics card.
		LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=100c \
			-o initial_window_height=40c -o font_family='DejaVu Sans Mono' -o font_size=12 \
			-o background="$background" -o remember_window_size=no -T "$title" "$work/run.sh" \
			>"$work/kitty.log" 2>&1 &
		;;
	esac
	player_pid=$!
	window=$(placardFindWindow "$title")
	[ -n "$window" ] || fail "$1 opened no window: $(cat "$work/$1.log")"
	xdotool windowfocus --sync "$window" 2>/dev/null
}

# grab OUT: a screenshot of the terminal's window.
grab() {
	import -window "$window" "$1" 2>/dev/null
}

# expectPicture WHAT REFERENCE [text]: waits until the terminal shows
# REFERENCE (with "text": its 8-pixel cells shown 9 pixels wide) where the
# picture is, found as what is not the terminal's background; at most
# $tolerance_permille of its pixels may differ by more than $fuzz.
expectPicture() {
	local what=$1 reference=$2 text=${3:-}
	local got=$work/$terminal-${what// /-}.png
	local ref_w ref_h want_w bw bh bx by differ="" exact limit
	read -r ref_w ref_h < <(convert "$reference" -format '%w %h' info:)
	want_w=$ref_w
	[ "$text" = text ] && want_w=$((ref_w * 9 / 8))
	limit=$((ref_w * ref_h * tolerance_permille / 1000))
	local deadline=$((SECONDS + wait_seconds))
	while :; do
		if grab "$work/window.png"; then
			# The bounding box of what is not background, in a frame of it.
			if read -r bw bh bx by < <(box); then
				if ((bw == want_w && bh == ref_h)); then
					if [ "$text" = text ]; then
						convert "$work/window.png" -crop "${bw}x${bh}+$bx+$by" +repage \
							"$work/text9.png" &&
							convert -size "${ref_w}x${ref_h}" xc: "$work/text9.png" \
								-fx 'v.p{floor(i/8)*9+i%8,j}' "$got"
					else
						convert "$work/window.png" -crop "${bw}x${bh}+$bx+$by" +repage "$got"
					fi
					differ=$(compare -metric AE -fuzz "$fuzz" "$reference" "$got" null: 2>&1)
					if [[ "$differ" =~ ^[0-9]+$ ]] && ((differ <= limit)); then
						exact=$(compare -metric AE "$reference" "$got" null: 2>&1)
						echo "   $terminal, $what: $differ of $((ref_w * ref_h)) pixels differ by more than $fuzz ($exact at all), at $bx, $by"
						return 0
					fi
				else
					differ="a picture of ${bw} x ${bh}, not ${want_w} x ${ref_h},"
				fi
			fi
		fi
		((SECONDS < deadline)) || fail "$terminal does not show $what ($differ pixels differ; see $got against $reference)"
		sleep 0.3
	done
}

# box: the bounding box of what is not background in $work/window.png, as
# "W H X Y" (X and Y from 0).
box() {
	local b
	b=$(convert "$work/window.png" -bordercolor "$background" -border 1 -format '%@' info: 2>/dev/null)
	[[ "$b" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
	echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] - 1)) $((BASH_REMATCH[4] - 1))"
}

# expectBox WHAT W H: waits until what the terminal shows is W x H.
expectBox() {
	local what=$1 w=$2 h=$3 got=""
	local deadline=$((SECONDS + wait_seconds))
	while :; do
		if grab "$work/window.png" && got=$(box) && [[ "$got" == "$w $h "* ]]; then
			echo "   $terminal, $what: $w x $h at ${got#* * }"
			return 0
		fi
		((SECONDS < deadline)) || fail "$terminal does not show $what ($got, not $w x $h; see $work/window.png)"
		sleep 0.3
	done
}

# expectClean WHAT: waits until only the shell's cursor (or a line of
# text) is left on the background.
expectClean() {
	local what=$1 left=""
	local deadline=$((SECONDS + wait_seconds))
	while :; do
		if grab "$work/$terminal-${what// /-}.png"; then
			left=$(convert "$work/$terminal-${what// /-}.png" -fill black +opaque "$background" \
				-fill white -opaque "$background" -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
			if ((left < leftover_limit)); then
				echo "   $terminal, $what: $left pixels are not the background"
				return 0
			fi
		fi
		((SECONDS < deadline)) || fail "$terminal still shows $left pixels of the picture $what (see $work/$terminal-${what// /-}.png)"
		sleep 0.3
	done
}

for terminal in "${terminals[@]}"; do
	step "$terminal"
	startTerminal "$terminal" "placard-$terminal-$$"
	expectPicture "the first page" "$first_page"
	# Apart, so that the window takes each (keys that come together may
	# count once, as in the original).
	for ((n = 0; n < 5; n++)); do
		xdotool key Down
		sleep 0.2
	done
	expectPicture "the page after five Downs" "$five_down"
	xdotool key Escape
	expectPicture "the text page" "$text_page" text
	xdotool key space
	deadline=$((SECONDS + wait_seconds))
	until [ -f "$work/status" ]; do
		((SECONDS < deadline)) || fail "the player in $terminal did not end"
		sleep 0.1
	done
	[ "$(cat "$work/status")" = 0 ] ||
		fail "the player in $terminal ended with status $(cat "$work/status"): $(cat "$work/player.log")"
	expectClean "after the end"
	placardStopPlayer
done

for terminal in "${terminals[@]}"; do
	step "$terminal, a SIGKILL"
	startTerminal "$terminal" "placard-$terminal-kill-$$"
	expectPicture "the first page" "$first_page"
	kill -KILL "$(cat "$work/pid")"
	expectClean "after a SIGKILL"
	placardStopPlayer
done

if [[ " ${terminals[*]} " == *" xterm "* ]]; then
	terminal=xterm
	step "xterm, text mode in characters"
	TEXT=characters startTerminal xterm "placard-xterm-text-$$"
	expectPicture "the first page" "$first_page"
	xdotool key Escape
	# 80 x 25 cells of 10 x 20 pixels, the picture gone.
	expectBox "the text page in characters" 800 500
	placardStopPlayer
fi
echo "PASS"
