# An X server of its own (Xvfb) for the window displays' tests and
# benchmarks, the player's window on it, and screenshots of the screen it
# shows. Sourced by bash scripts that define skip (a test exits 77 with the
# reason) and a clean-up that kills $xvfb_pid.

# placardStartXvfb WORK: starts Xvfb on a display that it picks as free,
# exports DISPLAY and sets xvfb_pid; skips when no X server can start.
placardStartXvfb() {
	local work=$1 display_number
	# Xvfb writes the display's number to the pipe once it listens.
	mkfifo "$work/display"
	Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
	xvfb_pid=$!
	exec 4<"$work/display"
	read -r -t 10 -u 4 display_number || skip "Xvfb cannot start here: $(tail -n 3 "$work/xvfb.log")"
	export DISPLAY=":$display_number"
}

# placardFindWindow TITLE: prints the id of the window of that name once it
# is mapped (a window that is not yet mapped cannot take the focus), or
# nothing after 10 s.
placardFindWindow() {
	timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# placardWindowGeometry WINDOW: "X Y WIDTH HEIGHT" of the window's client
# area on the root window.
placardWindowGeometry() {
	xwininfo -id "$1" | awk '
		/Absolute upper-left X/ { x = $NF }
		/Absolute upper-left Y/ { y = $NF }
		/Width:/ { w = $NF }
		/Height:/ { h = $NF }
		END { print x, y, w, h }'
}

# placardViewRect WIDTH HEIGHT: "X Y WIDTH HEIGHT" of the screen in a window
# of that size: 4:3, as large as fits, centred (as the displays compute it).
placardViewRect() {
	local win_w=$1 win_h=$2 w h
	if ((win_w * 3 <= win_h * 4)); then
		w=$win_w
		h=$(((win_w * 3 + 2) / 4))
	else
		h=$win_h
		w=$(((win_h * 4 + 1) / 3))
	fi
	echo $(((win_w - w) / 2)) $(((win_h - h) / 2)) "$w" "$h"
}

# placardCapture WINDOW WORK OUT SCREEN_W SCREEN_H [text]: a screenshot of
# the screen shown in the window, sampled back to the mode's pixels from the
# middle of each shown pixel, into OUT (WORK holds the scratch files). Text
# mode is shown with 9-pixel cells and a snapshot has 8: with "text" the
# ninth column of each cell is left out.
placardCapture() {
	local window=$1 work=$2 out=$3 screen_w=$4 screen_h=$5 text=${6:-}
	local x y w h vx vy vw vh
	read -r x y w h < <(placardWindowGeometry "$window")
	read -r vx vy vw vh < <(placardViewRect "$w" "$h")
	import -window root "$work/root.png" 2>/dev/null || return 1
	if [ "$text" = text ]; then
		convert "$work/root.png" -crop "${vw}x${vh}+$((x + vx))+$((y + vy))" +repage \
			-sample "$((screen_w * 9 / 8))x${screen_h}!" "$work/text9.png" &&
			convert -size "${screen_w}x${screen_h}" xc: "$work/text9.png" \
				-fx 'v.p{floor(i/8)*9+i%8,j}' "$out"
	else
		convert "$work/root.png" -crop "${vw}x${vh}+$((x + vx))+$((y + vy))" +repage \
			-sample "${screen_w}x${screen_h}!" "$out"
	fi
}
