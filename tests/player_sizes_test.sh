#!/usr/bin/env bash
# The players that announcements carry keep within their budget: every
# byte of a player is sent with every announcement. Prints each player's
# size and the room left; fails for any player over the budget.
#
# Usage: player_sizes_test.sh BUDGET_BYTES PLAYER...
set -euo pipefail

BUDGET=${1:?usage: player_sizes_test.sh BUDGET_BYTES PLAYER...}
shift
(($# > 0)) || { echo "FAIL: no player to measure"; exit 1; }

failures=0
for player in "$@"; do
	if [[ ! -f "$player" ]]; then
		echo "FAIL: $player is missing"
		failures=$((failures + 1))
		continue
	fi
	bytes=$(stat -c %s "$player")
	if ((bytes > BUDGET)); then
		echo "FAIL: $player is $bytes bytes, $((bytes - BUDGET)) over the budget of $BUDGET"
		failures=$((failures + 1))
	else
		echo "$player: $bytes bytes, $((BUDGET - bytes)) within the budget of $BUDGET"
	fi
done
((failures == 0))
