#!/usr/bin/env bash
# The manual page's SYNOPSIS names every command that placard's own help
# lists, and the page reads without warnings from man's formatter.
#
# Usage: man_page_test.sh PLACARD MAN_PAGE
set -uo pipefail
tool="$1"
page="$2"

synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page")
commands=$("$tool" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')
[[ -n "$commands" ]] || { echo "FAIL: placard --help lists no commands"; exit 1; }
failures=0
for command in $commands; do
	if ! grep -q "^\.B placard $command\b" <<<"$synopsis"; then
		echo "FAIL: the SYNOPSIS of $page leaves out placard $command"
		failures=$((failures + 1))
	fi
done
if command -v groff >/dev/null; then
	warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
	[[ -z "$warnings" ]] || { echo "FAIL: groff warns about $page:"; echo "$warnings"; failures=$((failures + 1)); }
fi
((failures == 0)) || exit 1
echo "the SYNOPSIS names all $(wc -w <<<"$commands") commands"
