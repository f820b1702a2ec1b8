#!/usr/bin/env bash
# End-to-end test of the terminal display in a real terminal (tmux): an
# announcement made from the built player is presented in a tmux pane and
# driven with keys and mouse reports; after every way out the pane's shell
# must be as it was (cursor shown, no mouse reporting, main screen, sane
# terminal settings).
#
# Usage: terminal_tmux_test.sh PLAYER
# Exits 77 (skipped) where tmux is missing.
set -u

PLAYER=${1:?usage: terminal_tmux_test.sh PLAYER}
SKIP=77

if ! command -v tmux >/dev/null 2>&1; then
	echo "SKIP: tmux is not installed"
	exit $SKIP
fi
if [ ! -x "$PLAYER" ]; then
	echo "FAIL: no player at $PLAYER"
	exit 1
fi

# shellcheck source-path=SCRIPTDIR source=support/tmux.sh
source "$(dirname "$0")/support/tmux.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-tmux.XXXXXX")
# Each pane gets a tmux server of its own.
placardTmuxInit placard-test
cleanup() {
	placardStopTmux
	# A pane's processes may still be ending.
	rm -rf "$WORK" 2>/dev/null || { sleep 1; rm -rf "$WORK"; }
}
trap cleanup EXIT

failures=0
fail() {
	echo "FAIL: $*"
	echo "---- pane ----"
	tmx capture-pane -p -t test 2>/dev/null
	echo "--------------"
	failures=$((failures + 1))
}

# ---- The announcement: the player with a Package behind it. ----
# Mode 18 (640 x 480, 16 colours), a picture of colour bands, a framed text
# window with the help band at the bottom over 40 document lines, and a
# closing text page.
byte() {
	local octal
	for b in "$@"; do
		printf -v octal '%03o' "$b"
		printf "\\$octal"
	done
}
word() { byte $(($1 >> 8)) $(($1 & 255)); }
# makeAnnouncement NAME PAGE_LINES: $WORK/NAME, whose closing page is the
# given lines (the page's last row holds its prompt).
makeAnnouncement() {
	local name=$1
	shift
	{
		byte 18; word 640; word 480; byte 0
		for ((y = 0; y < 480; y++)); do
			c=$((y / 40 % 8 + 8))
			byte $c 255 $((c - 8)) 255 $((15 - c + 8)) 130
		done
		byte 2
		byte 1 2; word 40; word 100; word 600; word 400; byte 1 15 7 0 15 8
		for ((i = 1; i <= 40; i++)); do
			[ $i -gt 1 ] && byte 13 10
			printf 'Line %d of the sample document.' $i
		done
		byte 26
		byte 1 1 14
		local first=1 line
		for line in "$@"; do
			[ $first = 1 ] || byte 13 10
			first=0
			printf '%s' "$line"
		done
		byte 26
	} >"$WORK/$name.package"
	cat "$PLAYER" "$WORK/$name.package" >"$WORK/$name"
	chmod +x "$WORK/$name"
}
makeAnnouncement announcement 'Thank you for reading.' '' 'The end.'
ANNOUNCEMENT="$WORK/announcement"
# A page with something on every one of its 24 rows above the prompt.
full_page=()
for ((i = 1; i <= 24; i++)); do full_page+=("Page row $i."); done
makeAnnouncement full-page "${full_page[@]}"

# ---- Helpers ----
pane() { tmx capture-pane -p -t test 2>/dev/null; }
state() { tmx display -p -t test '#{cursor_flag} #{mouse_any_flag} #{alternate_on}'; }
# Waits (at most about 10 s) until the pane shows the text.
waitFor() {
	local text=$1
	for ((n = 0; n < 100; n++)); do
		pane | grep -qF -- "$text" && return 0
		sleep 0.1
	done
	fail "the pane never showed: $text"
	return 1
}
# Waits until the pane no longer shows the text.
waitForGone() {
	local text=$1
	for ((n = 0; n < 100; n++)); do
		pane | grep -qF -- "$text" || return 0
		sleep 0.1
	done
	fail "the pane kept showing: $text"
	return 1
}
# The pane's terminal settings (the shell reads lines without an editor,
# so these are the settings it left the terminal in).
ttySettings() { stty -g -F "$(tmx display -p -t test '#{pane_tty}')"; }
# The pane's shell is as before: cursor shown, no mouse reporting, main
# screen, and the terminal settings it had (canonical input, echo).
expectNormalShell() {
	local what=$1
	local s
	s=$(state)
	[ "$s" = "1 0 0" ] || fail "$what: cursor/mouse/alternate screen are '$s', not '1 0 0'"
	local settings
	settings=$(ttySettings)
	[ "$settings" = "$SHELL_SETTINGS" ] ||
		fail "$what: terminal settings $(stty -a -F "$(tmx display -p -t test '#{pane_tty}')" | tr '\n' ' ')"
}
# A fresh pane with a plain shell, cols x rows.
newPane() {
	placardTmuxSession "$1" "$2" "env -i PATH=$PATH TERM=tmux-256color HOME=$WORK HISTFILE=/dev/null bash --norc --noprofile -i"
	tmx send-keys -t test "set +o emacs +o vi; PS1='shell\$ '" Enter
	waitFor 'shell$'
}
# Runs the announcement in the pane's shell; its process id goes to $PIDFILE.
# Its exit status goes to the pane and to $STATUSFILE.
PIDFILE="$WORK/pid"
STATUSFILE="$WORK/status"
# start [ANNOUNCEMENT]: the test's announcement unless another is named.
start() {
	rm -f "$PIDFILE" "$STATUSFILE"
	tmx send-keys -t test "clear; PLACARD_DISPLAY=terminal sh -c 'echo \$\$ >$PIDFILE; exec ${1:-$ANNOUNCEMENT}'; s=\$?; echo \$s >$STATUSFILE; echo placard-exit=\$s" Enter
}
signal() { kill -"$1" "$(cat "$PIDFILE")"; }

HELP='Use ↓ or ↑ or mouse to scroll.  Press [Esc] or right mouse button when done.'

# ---- A whole presentation, by keys and mouse ----
newPane 100 32
SHELL_SETTINGS=$(ttySettings)
case " $(stty -a -F "$(tmx display -p -t test '#{pane_tty}')" | tr '\n;' '  ') " in
*" icanon "*" echo "*) ;;
*) fail "the shell's terminal is not in canonical mode with echo to start with" ;;
esac
expectNormalShell "before"
start
waitFor "$HELP"
waitFor 'Line 1 of the sample document.'
[ "$(state)" = "0 1 1" ] || fail "while presenting: cursor/mouse/alternate screen are '$(state)', not '0 1 1'"
tmx send-keys -t test Down
waitForGone 'Line 1 of the sample document.'
waitFor 'Line 2 of the sample document.'
tmx send-keys -t test End
waitFor 'Line 40 of the sample document.'
tmx send-keys -t test Home
waitFor 'Line 1 of the sample document.'
# The mouse: a report to start from, then one a row lower scrolls a line.
tmx send-keys -t test -l $'\e[<35;50;16M'
tmx send-keys -t test -l $'\e[<35;50;17M'
waitForGone 'Line 1 of the sample document.'
tmx send-keys -t test Escape
waitFor 'Press any key...'
waitFor 'Thank you for reading.'
tmx send-keys -t test a
waitFor 'placard-exit=0'
expectNormalShell "after the normal end"

# ---- Ten presses of Down at uneven gaps: each moves the page one line ----
newPane 100 32
start
if waitFor "$HELP" && waitFor 'Line 1 of the sample document.'; then
	gaps=(0.5 1.3 0.7 1.5 0.6 1.1 0.9 1.4 0.5 1.2)
	for ((k = 1; k <= 10; k++)); do
		sleep "${gaps[k - 1]}"
		tmx send-keys -t test Down
		waitForGone "Line $k of the sample document." || break
		pane | grep -qF "Line $((k + 1)) of the sample document." ||
			{ fail "press $k of Down moved the page more than one line"; break; }
	done
	tmx send-keys -t test Escape
	waitFor 'Press any key...'
	tmx send-keys -t test a
	waitFor 'placard-exit=0'
fi

# ---- A typed-ahead burst of 300 keys, then Esc: left within a second ----
newPane 100 32
start
if waitFor "$HELP"; then
	begin=$(date +%s%N)
	tmx send-keys -t test -l "$(printf 'x%.0s' {1..300})"
	tmx send-keys -t test Escape
	for ((n = 0; n < 200; n++)); do
		pane | grep -qF 'Press any key...' && break
		sleep 0.02
	done
	took=$((($(date +%s%N) - begin) / 1000000))
	((took < 1000)) || fail "after a burst of 300 keys, Esc left the window only after $took ms"
	tmx send-keys -t test a
	waitFor 'placard-exit=0'
fi

# ---- Ctrl+C (Ctrl-Break) and signals end it with 255, terminal restored ----
for way in ctrl-c TERM HUP INT; do
	newPane 100 32
	start
	waitFor "$HELP" || continue
	if [ $way = ctrl-c ]; then
		tmx send-keys -t test C-c
	else
		signal "$way"
	fi
	waitFor 'placard-exit=255'
	expectNormalShell "after $way"
done

# ---- Every signal that ends a process: restored, and it dies of it ----
# SIGKILL cannot be caught: the guardian that the player starts restores
# the terminal when the player is gone.
for sig in SEGV QUIT USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF SYS TRAP KILL; do
	newPane 100 32
	start
	waitFor "$HELP" || continue
	signal "$sig"
	# After SIGKILL the guardian acts as the shell goes on, so what the
	# shell writes at once may still go to the presentation's screen: the
	# status is read from its file, and the terminal given a moment.
	for ((n = 0; n < 100; n++)); do
		[ -s "$STATUSFILE" ] && break
		sleep 0.1
	done
	status=$(cat "$STATUSFILE" 2>/dev/null)
	[ "$status" = $((128 + $(kill -l "$sig"))) ] || { fail "SIG$sig: exit status '$status'"; continue; }
	for ((n = 0; n < 20; n++)); do
		[ "$(state)" = "1 0 0" ] && [ "$(ttySettings)" = "$SHELL_SETTINGS" ] && break
		sleep 0.1
	done
	expectNormalShell "after SIG$sig"
done

# ---- 80 x 24, most terminals' size: the whole presentation ----
newPane 80 24
start
waitFor "$HELP"
waitFor 'Line 1 of the sample document.'
tmx send-keys -t test End
waitFor 'Line 40 of the sample document.'
tmx send-keys -t test Escape
waitFor 'Thank you for reading.'
waitFor 'The end.'
waitFor 'Press any key...'
tmx send-keys -t test a
waitFor 'placard-exit=0'
pane | grep -qF 'no room' && fail "80 x 24: a page with a blank row was reported as cut"
expectNormalShell "after the presentation in 80 x 24"

# A page without a blank row: its first 24 rows, and a word after the end.
newPane 80 24
start "$WORK/full-page"
waitFor "$HELP"
tmx send-keys -t test Escape
waitFor 'Page row 1.'
waitFor 'Page row 24.'
tmx send-keys -t test a
waitFor 'placard-exit=0'
waitFor 'the terminal had no room for the last row'

# ---- Too small a terminal: a message, then the presentation on resize ----
newPane 70 20
start
waitFor 'Please make it larger.'
tmx resize-window -t test -x 90 -y 30
waitFor "$HELP"
tmx send-keys -t test Escape
waitFor 'Press any key...'
tmx send-keys -t test a
waitFor 'placard-exit=0'
expectNormalShell "after the resize"

# Esc or q leaves the message, with status 1.
for key in Escape q; do
	newPane 79 24
	start
	waitFor 'Please make it larger.'
	tmx send-keys -t test "$key"
	waitFor 'placard-exit=1'
	expectNormalShell "after $key at the message"
done

if [ $failures -ne 0 ]; then
	echo "$failures check(s) failed"
	exit 1
fi
echo "PASS"
