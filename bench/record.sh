#!/usr/bin/env bash
# placard record of the sample's tour: the size and the time of its GIF, MP4
# and WebM, against the ffmpeg program encoding the same frames from PNG
# files (each frame of the GIF as a PNG, with its delay, through ffmpeg's
# concat reader: a GIF with a palette made for them, an MP4 and a WebM with
# the same codec settings, 30 frames a second as placard sends them). The
# PNG files are made before the clock starts; placard's own time includes
# its sound track. Each of the six is timed RECORD_REPEATS times (3 unless
# set), the two sides in turns, and the medians are reported, with the
# range of the times.
#
#   bench/record.sh ANNOUNCEMENT
#
# Needs the build's tool (PLACARD_BUILD_DIR) and ffmpeg; exits 77 without.
set -uo pipefail
announcement="${1:?usage: $0 ANNOUNCEMENT}"
build="${PLACARD_BUILD_DIR:?PLACARD_BUILD_DIR is not set}"
skip() { echo "SKIP: $*" >&2; exit 77; }
tool="$build/tool/placard"
[[ -x "$tool" ]] || skip "no tool at $tool"
command -v ffmpeg >/dev/null || skip "no ffmpeg here (Debian package ffmpeg)"
repeats="${RECORD_REPEATS:-3}"
[[ "$repeats" =~ ^[1-9][0-9]*$ ]] || { echo "RECORD_REPEATS must be a count, not '$repeats'" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seconds() { # COMMAND...: runs it, prints its wall time in seconds
	local start end
	start=$(date +%s.%N)
	"$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
	end=$(date +%s.%N)
	awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
median() { # SECONDS...: the middle one (the mean of the middle two)
	printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 }
		END { printf "%.2f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
range() { # SECONDS...: "fastest-slowest"
	printf '%s\n' "$@" | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%s-%s", a, b }'
}
size() { stat -c %s "$1"; }
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

# The frames come from placard's GIF: one made before the timed runs.
"$tool" record "$announcement" -o "$work/tour.gif" >/dev/null 2>"$work/err" ||
	{ cat "$work/err" >&2; exit 1; }

# The same frames as PNG files, and their delays for the concat reader.
mkdir "$work/png"
"${ff[@]}" -i "$work/tour.gif" -vsync passthrough "$work/png/%05d.png" || exit 1
mapfile -t delays < <(ffprobe -v error -select_streams v -show_entries packet=duration_time \
	-of csv=p=0 "$work/tour.gif")
list="$work/frames.txt"
: >"$list"
i=0
for f in "$work"/png/*.png; do
	printf "file '%s'\nduration %s\n" "$f" "${delays[i]:-0.01}" >>"$list"
	i=$((i + 1))
done
printf "file '%s'\n" "$f" >>"$list"
frames=$i
concat=(-f concat -safe 0 -i "$list")

# ffmpeg's encoding of the PNG files into each format.
theirs() { # FORMAT
	case "$1" in
	gif) seconds "${ff[@]}" "${concat[@]}" -filter_complex \
		"[0:v]split[a][b];[a]palettegen=reserve_transparent=0:stats_mode=full[p];[b][p]paletteuse=dither=none" \
		-f gif "$work/png.gif" ;;
	mp4) seconds "${ff[@]}" "${concat[@]}" -r 30 -fps_mode cfr -pix_fmt yuv420p -c:v libx264 -preset medium \
		-crf 18 -tune animation -f mp4 "$work/png.mp4" ;;
	webm) seconds "${ff[@]}" "${concat[@]}" -r 30 -fps_mode cfr -pix_fmt yuv420p -c:v libvpx-vp9 -crf 30 \
		-b:v 0 -deadline good -cpu-used 4 -row-mt 1 -f webm "$work/png.webm" ;;
	esac
}

declare -A ours theirs
for ((round = 1; round <= repeats; ++round)); do
	for ext in gif mp4 webm; do
		t=$(seconds "$tool" record "$announcement" --force -o "$work/tour.$ext") || exit 1
		ours[$ext]+=" $t"
		t=$(theirs "$ext") || exit 1
		theirs[$ext]+=" $t"
	done
done

echo "the sample's tour: $frames distinct frames; seconds: the median of $repeats runs (fastest-slowest)"
printf '%-5s %12s %9s %12s   %12s %9s %12s   %s\n' format "record bytes" seconds range \
	"PNGs bytes" seconds range "time ratio (record / ffmpeg from PNGs)"
for ext in gif mp4 webm; do
	# shellcheck disable=SC2086 # the times, one word each
	a=$(median ${ours[$ext]}) b=$(median ${theirs[$ext]})
	# shellcheck disable=SC2086
	printf '%-5s %12d %9s %12s   %12d %9s %12s   %s\n' "$ext" "$(size "$work/tour.$ext")" \
		"$a" "$(range ${ours[$ext]})" "$(size "$work/png.$ext")" "$b" "$(range ${theirs[$ext]})" \
		"$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
