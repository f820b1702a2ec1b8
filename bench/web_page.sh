#!/usr/bin/env bash
# The web page of the sample announcement in headless chromium: its size
# without a Package (limit 150,000 bytes) and the sample's page (limit
# 400,000 bytes), the time from loading to its first complete frame against
# a page of the same size that only draws a PNG of the same screen into a
# canvas (goal 1.5 at most), the canvas draws and script time over 5 seconds
# of waiting for a key (the aim: no draw at all), and the CPU of the
# browser's processes while the page waits for a key, while a text page
# blinks, and for a plain canvas swapping two pictures at the blink rate
# (goal: the blinking page 1.25 times that at most). Ends with the four
# figures on one line, "web page figures: ...".
#
#   bench/web_page.sh ANNOUNCEMENT
#
# Needs the build's tool with a web player (PLACARD_BUILD_DIR), node,
# chromium and puppeteer-core in PLACARD_BUILD_DIR/web-tests (scripts/bench
# installs it); exits 77 when one is missing, 1 when a limit is broken.
set -uo pipefail
announcement="${1:?usage: $0 ANNOUNCEMENT}"
build="${PLACARD_BUILD_DIR:?PLACARD_BUILD_DIR is not set}"
source_dir="${PLACARD_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
skip() { echo "SKIP: $*" >&2; exit 77; }

tool="$build/tool/placard"
modules="$build/web-tests/node_modules"
[[ -x "$tool" ]] || skip "no tool at $tool"
command -v node >/dev/null || skip "no node here"
chromium="${PLACARD_CHROMIUM:-$(command -v chromium || true)}"
[[ -x "$chromium" ]] || skip "no chromium here"
[[ -f "$modules/puppeteer-core/package.json" ]] || skip "no puppeteer-core in $modules"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! "$tool" html "$announcement" -o "$work/page.html" >/dev/null 2>"$work/err"; then
	grep -q "no web player" "$work/err" && skip "this build's tool has no web player"
	cat "$work/err" >&2
	exit 1
fi
"$tool" render "$announcement" --snapshots "$work/shots" >/dev/null || exit 1
# The blinking page: the sample's picture and page, the page blinking.
"$tool" build "$build/examples/picture.png" --html -o "$work/blinking.html" --mode 25 \
	--page "$source_dir/examples/page.txt" --page-colors blue,yellow --page-blink >/dev/null || exit 1
PLACARD_CHROMIUM="$chromium" exec node "$source_dir/bench/web_page_bench.mjs" "$work" "$modules" "$tool"
