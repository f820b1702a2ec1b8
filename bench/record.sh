#!/usr/bin/env bash
# placard record of the sample's tour: the size and the time of its GIF, MP4
# and WebM, against the ffmpeg program encoding the same frames from PNG
# files (each frame of the GIF as a PNG, with its delay, through ffmpeg's
# concat reader: a GIF with a palette made for them, an MP4 and a WebM with
# the same codec settings at 30 frames a second, as one would make a video
# of them; placard sends each distinct frame once with its time). The PNG
# files are made before the clock starts; placard's own time includes its
# sound track. Each is timed RUNS times (default 5); the medians are
# compared.
#
#   bench/record.sh ANNOUNCEMENT [RUNS]
#
# Needs the build's tool (PLACARD_BUILD_DIR) and ffmpeg; exits 77 without.
set -uo pipefail
announcement="${1:?usage: $0 ANNOUNCEMENT [RUNS]}"
runs="${2:-5}"
build="${PLACARD_BUILD_DIR:?PLACARD_BUILD_DIR is not set}"
skip() { echo "SKIP: $*" >&2; exit 77; }
tool="$build/tool/placard"
[[ -x "$tool" ]] || skip "no tool at $tool"
command -v ffmpeg >/dev/null || skip "no ffmpeg here (Debian package ffmpeg)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seconds() { # COMMAND...: runs it, prints its wall time in seconds
	local start end
	start=$(date +%s.%N)
	"$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
	end=$(date +%s.%N)
	awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
size() { stat -c %s "$1"; }
median() { # COMMAND...: runs it RUNS times, prints the median of its wall times
	local times=() t
	for ((r = 0; r < runs; r++)); do
		t=$(seconds "$@") || return 1
		times+=("$t")
	done
	printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

declare -A ours
for ext in gif mp4 webm; do
	ours[$ext]=$(median "$tool" record "$announcement" -o "$work/tour.$ext" --force) || exit 1
done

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

declare -A theirs
theirs[gif]=$(median "${ff[@]}" "${concat[@]}" -filter_complex \
	"[0:v]split[a][b];[a]palettegen=reserve_transparent=0:stats_mode=full[p];[b][p]paletteuse=dither=none" \
	-f gif "$work/png.gif") || exit 1
theirs[mp4]=$(median "${ff[@]}" "${concat[@]}" -r 30 -fps_mode cfr -pix_fmt yuv420p -c:v libx264 -preset medium \
	-crf 18 -tune animation -f mp4 "$work/png.mp4") || exit 1
theirs[webm]=$(median "${ff[@]}" "${concat[@]}" -r 30 -fps_mode cfr -pix_fmt yuv420p -c:v libvpx-vp9 -crf 30 \
	-b:v 0 -deadline good -cpu-used 4 -row-mt 1 -f webm "$work/png.webm") || exit 1

echo "the sample's tour: $frames distinct frames; medians of $runs runs"
printf '%-5s %12s %9s   %12s %9s   %s\n' format "record bytes" seconds \
	"PNGs bytes" seconds "time ratio (record / ffmpeg from PNGs)"
for ext in gif mp4 webm; do
	printf '%-5s %12d %9s   %12d %9s   %s\n' "$ext" "$(size "$work/tour.$ext")" \
		"${ours[$ext]}" "$(size "$work/png.$ext")" "${theirs[$ext]}" \
		"$(awk -v a="${ours[$ext]}" -v b="${theirs[$ext]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
