#!/usr/bin/env bash
# The web page in a real browser: checks that node, the browser (Debian's
# chromium, or firefox-esr with --browser firefox) and puppeteer-core are
# there (else exits 77 and says what is missing), then runs browser_test.mjs
# with the same arguments.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# --run SCRIPT, first: another test of the same folder run the same way.
script=browser_test.mjs
if [[ "${1:-}" == --run ]]; then
	script="$2"
	shift 2
fi

modules=""
browser=chromium
args=("$@")
while (($# > 0)); do
	[[ "$1" == --modules ]] && modules="$2"
	[[ "$1" == --browser ]] && browser="$2"
	shift
done
skip() { printf 'skipped: %s\n' "$*"; exit 77; }
command -v node >/dev/null || skip "no node here (Debian package nodejs)"
if [[ "$browser" == firefox ]]; then
	firefox="${PLACARD_FIREFOX:-$(command -v firefox-esr || command -v firefox || true)}"
	[[ -x "$firefox" ]] || skip "no firefox here (Debian package firefox-esr)"
	export PLACARD_FIREFOX="$firefox"
else
	chromium="${PLACARD_CHROMIUM:-$(command -v chromium || true)}"
	[[ -x "$chromium" ]] || skip "no chromium here (Debian package chromium)"
	export PLACARD_CHROMIUM="$chromium"
fi
for module in puppeteer-core axe-core; do
	[[ -f "$modules/$module/package.json" ]] ||
		skip "$module is not installed in $modules (scripts/test installs it with npm)"
done
NODE_PATH="$modules" exec node "$here/$script" "${args[@]}"
