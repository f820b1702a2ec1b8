#!/usr/bin/env bash
# placard record's videos through ffmpeg, checked with ffprobe: the sample
# as MP4 (H.264, yuv420p, AAC) and WebM (VP9, Opus) of the tour's length,
# the beep heard in the sound track of a page that beeps and silence in one
# that does not, an output name that ffmpeg would take for an option, and
# the error where ffmpeg is missing.
#
#   record_video_test.sh PLACARD SAMPLE PICTURE EXAMPLES WORK
set -uo pipefail
tool="$1" sample="$2" picture="$3" examples="$4" work="$5"
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
	{ echo "skipped: no ffmpeg here (Debian package ffmpeg)"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 2

failed=0
check() { # NAME CONDITION...
	local name="$1"; shift
	if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failed=1; fi
}
probe() { ffprobe -v error -show_entries "$2" -of default=noprint_wrappers=1 "$1"; }
loudest() { ffmpeg -nostdin -hide_banner -i "$1" -af volumedetect -f null - 2>&1 |
	sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB.*/\1/p'; }

# The tour with 2 s of scrolling: 3 s of picture, about 2 s of lines, 4 s
# of the page and 1 s of the end.
"$tool" record "$sample" -o tour.mp4 --seconds 2 >/dev/null || failed=1
streams="$(probe tour.mp4 stream=codec_name,pix_fmt,width,height)"
check "MP4: H.264 in yuv420p at 640 x 480, with AAC" \
	test "$streams" = $'codec_name=h264\nwidth=640\nheight=480\npix_fmt=yuv420p\ncodec_name=aac'
duration="$(probe tour.mp4 format=duration | cut -d= -f2)"
check "MP4: the tour's 10 s (is $duration)" awk -v d="$duration" 'BEGIN { exit !(d >= 9.9 && d <= 10.2) }'
check "MP4: the sample does not beep, its track is silent" \
	awk -v v="$(loudest tour.mp4)" 'BEGIN { exit !(v < -80) }'

# Each distinct screen is one frame of the video, at its time: the GIF's
# frames and times (the video's last frame repeats the last screen at the
# end, so that the picture lasts as long as the sound).
"$tool" record "$sample" -o tour.gif --seconds 2 >/dev/null || failed=1
times() { ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$1" | sort -n; }
check "MP4: each distinct screen once, at the GIF's times" \
	test "$(times tour.mp4 | head -n -1)" = "$(times tour.gif)" -a "$(times tour.gif | wc -l)" -gt 5

"$tool" record "$sample" -o tour.webm --seconds 2 >/dev/null || failed=1
check "WebM: VP9 in yuv420p with Opus" \
	test "$(probe tour.webm stream=codec_name,pix_fmt)" = $'codec_name=vp9\npix_fmt=yuv420p\ncodec_name=opus'

# Mode 4 (320 x 200) whose page begins with a BEL: at 4:3 in square pixels,
# and the beep in the sound.
printf '\a' >beep-page.txt && cat "$examples/page.txt" >>beep-page.txt
"$tool" build "$picture" --mode 4 --fit --package-only --document "$examples/document.txt" \
	--page beep-page.txt -o mode4 2>/dev/null || failed=1
"$tool" record mode4 -o ./-y.mp4 --seconds 0 >/dev/null || failed=1
check "an output named like an option is written as it is named" test -s ./-y.mp4
check "mode 4: 640 x 480 in square pixels" \
	test "$(probe ./-y.mp4 stream=width,height,sample_aspect_ratio | head -3)" = \
	$'width=640\nheight=480\nsample_aspect_ratio=1:1'
check "mode 4: the beep is heard" awk -v v="$(loudest ./-y.mp4)" 'BEGIN { exit !(v > -30) }'

# --pixel-format yuv444p keeps each pixel's colour: H.264's High 4:4:4
# Predictive profile, VP9's profile 1; a GIF takes no pixel format.
"$tool" record "$sample" -o crisp.mp4 --seconds 0 --pixel-format yuv444p >/dev/null || failed=1
"$tool" record "$sample" -o crisp.webm --seconds 0 --pixel-format yuv444p >/dev/null || failed=1
check "MP4 in yuv444p" test "$(probe crisp.mp4 stream=pix_fmt | head -1)" = "pix_fmt=yuv444p"
check "WebM in yuv444p" test "$(probe crisp.webm stream=pix_fmt | head -1)" = "pix_fmt=yuv444p"
"$tool" record "$sample" -o crisp.gif --pixel-format yuv444p >/dev/null 2>&1
check "a GIF with --pixel-format is a usage error" test $? = 2 -a ! -e crisp.gif

# Every class of mode, with the text page after its picture, plays at 4:3:
# CGA's 320 x 200 and 640 x 200, EGA's 640 x 350, VGA's 640 x 480 and
# 320 x 200 in 256 colours, and the super VGA's 1024 x 768.
for mode in 4 6 16 18 19 29; do
	"$tool" build "$picture" --mode "$mode" --fit --package-only --document "$examples/document.txt" \
		--page "$examples/page.txt" -o "class$mode" 2>/dev/null || failed=1
	for kind in mp4 webm; do
		"$tool" record "class$mode" -o "class$mode.$kind" --seconds 0 >/dev/null || failed=1
		aspect="$(probe "class$mode.$kind" stream=sample_aspect_ratio,display_aspect_ratio | head -2)"
		check "mode $mode, $kind: 4:3 in square pixels" \
			test "$aspect" = $'sample_aspect_ratio=1:1\ndisplay_aspect_ratio=4:3'
	done
done

# A recording ended by SIGKILL leaves its scratch folder (the beep track, a
# partial video); the next recording removes it, but not a folder that a
# live run holds.
mkdir -p tmp
TMPDIR="$PWD/tmp" "$tool" record "$sample" -o killed.mp4 --seconds 30 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 200); do compgen -G "tmp/placard-*/video.mp4" >/dev/null && break; sleep 0.05; done
kill -9 "$pid"
wait "$pid" 2>/dev/null
left="$(compgen -G "tmp/placard-*" | head -1)"
check "a recording killed with SIGKILL leaves its scratch folder" test -n "$left"
# Its ffmpeg, which holds the folder too, ends once its frames stop.
for _ in $(seq 200); do flock -n -x "$left" true 2>/dev/null && break; sleep 0.05; done
mkdir tmp/placard-live00 && : >tmp/placard-live00/beep.raw
touch -d '1 minute ago' tmp/placard-*
flock -s tmp/placard-live00 sleep 10 &
holder=$!
sleep 0.2
TMPDIR="$PWD/tmp" "$tool" record "$sample" -o again.mp4 --seconds 0 >/dev/null || failed=1
check "the next recording removes the folder left over" test ! -e "$left"
check "but keeps one that a live run holds" test -e tmp/placard-live00/beep.raw
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# Without ffmpeg.
message="$(PATH=/nonexistent "$tool" record "$sample" -o missing.mp4 2>&1)"
status=$?
check "without ffmpeg: status 1, Debian's package named, nothing written" \
	test "$status" = 1 -a ! -e missing.mp4 -a -n "$(grep -F "Debian's package ffmpeg" <<<"$message")"
exit "$failed"
