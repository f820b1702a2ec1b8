# An X server of its own (Xvfb) for the window displays' tests and
# benchmarks, the player's window on it, and screenshots of the screen it
# shows. Sourced by bash scripts that define skip (a test exits 77 with the
# reason) and fail (it exits 1 with the reason); the player that a script
# starts in the window is $player_pid, and $xvfb_pid the X server.

# placardNeedTools TOOL...: skips unless every one of them is installed.
placardNeedTools() {
	local tool
	for tool in "$@"; do
		command -v "$tool" >/dev/null || skip "$tool is not installed"
	done
}

# placardStopWindow: for a script's clean-up: ends the player and the X
# server where they run, and waits for them.
placardStopWindow() {
	[ -n "${player_pid:-}" ] && kill "$player_pid" 2>/dev/null
	[ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
	wait 2>/dev/null
}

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

# placardCaptureView WINDOW WORK OUT VX VY VW VH: a screenshot of the
# rectangle at (VX, VY) of VW x VH in the window, as shown, into OUT.
placardCaptureView() {
	local window=$1 work=$2 out=$3 vx=$4 vy=$5 vw=$6 vh=$7
	local x y w h
	read -r x y w h < <(placardWindowGeometry "$window")
	import -window root "$work/root.png" 2>/dev/null || return 1
	convert "$work/root.png" -crop "${vw}x${vh}+$((x + vx))+$((y + vy))" +repage "$out"
}

# The waits below read the script's $window, $work, $wait_seconds (how long
# a wait may take) and $tolerance_permille (the screenshot's pixels, in
# thousandths, that may differ from the reference).

# placardExpectScreen WHAT REFERENCE SCREEN_W SCREEN_H [text] [OTHER...]:
# waits until the window shows what the snapshot REFERENCE shows, sampled
# back to the mode's pixels (placardCapture), or what one of the OTHER
# snapshots shows. Leaves the snapshot it matched in $matched, the time of
# the screenshot that matched in $shown_at and that of the last one that
# did not in $not_shown_at (0 for none; nanoseconds of date +%s%N).
placardExpectScreen() {
	local what=$1 reference=$2 screen_w=$3 screen_h=$4 text=${5:-}
	local others=("${@:6}")
	local got=$work/got-${what// /-}.png
	local limit=$((screen_w * screen_h * tolerance_permille / 1000))
	local deadline=$((SECONDS + wait_seconds))
	local differ="" candidate captured_at last_miss_at=0
	while :; do
		kill -0 "$player_pid" 2>/dev/null || fail "the player ended while waiting for $what"
		captured_at=$(date +%s%N)
		if placardCapture "$window" "$work" "$got" "$screen_w" "$screen_h" "$text"; then
			for candidate in "$reference" "${others[@]}"; do
				differ=$(compare -metric AE "$candidate" "$got" "$work/diff-${what// /-}.png" 2>&1 >/dev/null)
				if [[ "$differ" =~ ^[0-9]+$ ]] && ((differ <= limit)); then
					matched=$candidate
					shown_at=$captured_at
					not_shown_at=$last_miss_at
					if ((${#others[@]} > 0)); then
						echo "   $what: $differ of $((screen_w * screen_h)) pixels differ from $(basename "$candidate")"
					else
						echo "   $what: $differ of $((screen_w * screen_h)) pixels differ"
					fi
					return 0
				fi
			done
		fi
		((SECONDS < deadline)) || fail "the window does not show $what ($differ pixels differ; see $got against $reference)"
		last_miss_at=$captured_at
		sleep 0.2
	done
}

# placardExpectView WHAT REFERENCE VX VY VW VH: waits until the rectangle
# at (VX, VY) of VW x VH in the window is REFERENCE, pixel for pixel.
placardExpectView() {
	local what=$1 reference=$2 vx=$3 vy=$4 vw=$5 vh=$6
	local got=$work/got-${what// /-}.png
	local limit=$((vw * vh * tolerance_permille / 1000))
	local deadline=$((SECONDS + wait_seconds))
	local differ=""
	while :; do
		kill -0 "$player_pid" 2>/dev/null || fail "the player ended while waiting for $what"
		if placardCaptureView "$window" "$work" "$got" "$vx" "$vy" "$vw" "$vh"; then
			differ=$(compare -metric AE "$reference" "$got" null: 2>&1 >/dev/null)
			if [[ "$differ" =~ ^[0-9]+$ ]] && ((differ <= limit)); then
				echo "   $what: $differ of $((vw * vh)) pixels differ"
				return 0
			fi
		fi
		((SECONDS < deadline)) || fail "the window does not show $what ($differ pixels differ; see $got against $reference)"
		sleep 0.2
	done
}

# placardAwaitExit WHAT: waits for the player to end after WHAT (a key, a
# closed window), at most $wait_seconds; its exit status in $status.
placardAwaitExit() {
	local deadline=$((SECONDS + wait_seconds))
	while kill -0 "$player_pid" 2>/dev/null; do
		((SECONDS < deadline)) || fail "the player did not end after $1"
		sleep 0.1
	done
	wait "$player_pid"
	status=$?
	player_pid=""
}

# placardStopPlayer: ends the player in the window and waits for it.
placardStopPlayer() {
	kill "$player_pid" 2>/dev/null
	wait "$player_pid" 2>/dev/null
	player_pid=""
}
