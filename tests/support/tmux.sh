# A tmux server of its own for each pane of the terminal display's tests,
# apart from any other tmux the machine runs. Sourced by bash scripts: tmx
# runs tmux on the server of the current pane, whose session is "test".

# placardTmuxInit NAME: the servers are NAME-PID-0, NAME-PID-1, ...
placardTmuxInit() {
	tmux_name="$1-$$"
	tmux_servers=0
	tmux_socket="$tmux_name-0"
}

tmx() { tmux -L "$tmux_socket" -f /dev/null "$@"; }

# placardTmuxSession COLS ROWS COMMAND: ends the last pane's server and
# starts a new one, whose session "test" runs COMMAND in a COLS x ROWS pane.
placardTmuxSession() {
	tmx kill-server >/dev/null 2>&1
	tmux_servers=$((tmux_servers + 1))
	tmux_socket="$tmux_name-$tmux_servers"
	tmx new-session -d -s test -x "$1" -y "$2" "$3"
}

# placardStopTmux: for a script's clean-up: ends every server it started.
placardStopTmux() {
	local p
	for ((p = 0; p <= tmux_servers; p++)); do
		tmux -L "$tmux_name-$p" kill-server >/dev/null 2>&1
	done
}
