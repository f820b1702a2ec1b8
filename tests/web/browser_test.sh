#!/usr/bin/env bash
# The web page in a real browser: checks that node, Debian's chromium and
# puppeteer-core are there (else exits 77 and says what is missing), then
# runs browser_test.mjs with the same arguments.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

modules=""
args=("$@")
while (($# > 0)); do
	[[ "$1" == --modules ]] && modules="$2"
	shift
done
skip() { printf 'skipped: %s\n' "$*"; exit 77; }
command -v node >/dev/null || skip "no node here (Debian package nodejs)"
chromium="${PLACARD_CHROMIUM:-$(command -v chromium || true)}"
[[ -x "$chromium" ]] || skip "no chromium here (Debian package chromium)"
[[ -f "$modules/puppeteer-core/package.json" ]] ||
	skip "puppeteer-core is not installed in $modules (scripts/test installs it with npm)"
export PLACARD_CHROMIUM="$chromium"
NODE_PATH="$modules" exec node "$here/browser_test.mjs" "${args[@]}"
