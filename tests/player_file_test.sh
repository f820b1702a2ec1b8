#!/usr/bin/env bash
# The player as the build leaves it for announcements: it names no library
# but glibc's, carries no debug info (only the link to its .debug file
# beside it) and, built with optimisation, is at most 512 KB (its budget,
# 256 KiB, is player_sizes_test.sh's).
#
# Usage: player_file_test.sh PLAYER [OPTIMISED (1 or 0)]
# Exits 77 (skipped) where readelf is missing.
set -euo pipefail

PLAYER=${1:?usage: player_file_test.sh PLAYER [OPTIMISED]}
OPTIMISED=${2:-1}
LIMIT=$((512 * 1024))
command -v readelf >/dev/null || { echo "SKIP: readelf is missing (binutils)"; exit 77; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

while read -r library; do
	case "$library" in
	libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2 | libdl.so.2 | libpthread.so.0 | librt.so.1) ;;
	*) fail "the player needs $library, which is not glibc's" ;;
	esac
done < <(readelf -d "$PLAYER" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

sections=$(readelf -S -W "$PLAYER" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
grep -q '^\.debug_' <<<"$sections" && fail "the player carries debug info: $(grep '^\.debug_' <<<"$sections" | tr '\n' ' ')"
grep -qx '\.gnu_debuglink' <<<"$sections" || fail "the player has no .gnu_debuglink to its debug info"
[[ -f "$PLAYER.debug" ]] || fail "no $PLAYER.debug beside the player"

bytes=$(stat -c %s "$PLAYER")
if ((OPTIMISED)) && ((bytes > LIMIT)); then
	fail "the player is $bytes bytes, more than $LIMIT"
fi
((failures == 0)) || exit 1
echo "the player: $bytes bytes, libraries: $(readelf -d "$PLAYER" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
