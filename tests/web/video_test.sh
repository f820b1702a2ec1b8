#!/usr/bin/env bash
# A recording of placard record plays in Debian's chromium: checks that
# ffmpeg, node, chromium and puppeteer-core are there (else exits 77 and
# says what is missing), records the sample's tour as MP4, and MP4s and
# WebMs of a CGA, an EGA and a VGA mode whose shapes differ, then runs
# video_test.mjs on them.
#
#   video_test.sh PLACARD SAMPLE NODE_MODULES WORK
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tool="$1" sample="$2" modules="$3" work="$4"
skip() { printf 'skipped: %s\n' "$*"; exit 77; }
command -v ffmpeg >/dev/null || skip "no ffmpeg here (Debian package ffmpeg)"
command -v node >/dev/null || skip "no node here (Debian package nodejs)"
chromium="${PLACARD_CHROMIUM:-$(command -v chromium || true)}"
[[ -x "$chromium" ]] || skip "no chromium here (Debian package chromium)"
[[ -f "$modules/puppeteer-core/package.json" ]] ||
	skip "puppeteer-core is not installed in $modules (scripts/test installs it with npm)"
rm -rf "$work" && mkdir -p "$work" || exit 2
"$tool" record "$sample" -o "$work/tour.mp4" --seconds 2 || exit 1
picture="$(dirname "$sample")/picture.png"
examples="$here/../../examples"
modes=()
for mode in 4 16 19; do
	"$tool" build "$picture" --mode "$mode" --fit --package-only --document "$examples/document.txt" \
		--page "$examples/page.txt" -o "$work/mode$mode" >/dev/null || exit 1
	for kind in mp4 webm; do
		"$tool" record "$work/mode$mode" -o "$work/mode$mode.$kind" --seconds 0 >/dev/null || exit 1
		modes+=("mode$mode.$kind")
	done
done
export PLACARD_CHROMIUM="$chromium"
NODE_PATH="$modules" exec node "$here/video_test.mjs" --video "$work/tour.mp4" \
	--modes "$(IFS=,; echo "${modes[*]}")" --modules "$modules" --work "$work"
