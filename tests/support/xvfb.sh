# An X server of its own (Xvfb) for the window display's tests and
# benchmarks, and the player's window on it. Sourced by bash scripts that
# define skip (a test exits 77 with the reason) and a clean-up that kills
# $xvfb_pid.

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
