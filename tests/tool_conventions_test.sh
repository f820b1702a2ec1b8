#!/usr/bin/env bash
# The command-line conventions of placard, run as a person runs it:
#  - `-o -` writes the one file of build, exe, dos, html, preview and
#    record to standard output, the same bytes as -o FILE, with the summary
#    on standard error; and refuses a terminal;
#  - -V is --version, which names the players it carries with the sizes
#    and SHA-256 digests that stat and sha256sum give;
#  - preview writes the format that the output's extension names (PNG for
#    a name without one), or refuses the name and writes nothing;
#  - verify on a file that is no announcement and no Package says only that;
#  - --dos in a mode that needs a super VGA says which PCs show only the
#    report, and a VGA mode says nothing of it.
#
# Usage: tool_conventions_test.sh PLACARD PICTURE LINUX_PLAYER [WINDOWS_PLAYER [DOS_PLAYER]]
set -uo pipefail
tool="$1"
picture="$2"
players=("Linux=$3")
[[ -n "${4:-}" && -f "${4:-}" ]] && players+=("Windows=$4")
[[ -n "${5:-}" && -f "${5:-}" ]] && players+=("DOS=$5")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-conventions.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$tool" build "$picture" --fit -o ann >/dev/null 2>&1 || { echo "FAIL: build"; exit 1; }

# -o - against -o FILE, for each command that writes one file.
commands=(
	"build $picture --fit"
	"preview ann|file.png"
	"record ann --seconds 2|file.gif"
)
# A build without emscripten carries no web player, and says so in -V.
"$tool" -V 2>/dev/null | grep -q "no web player" || commands+=("html ann")
[[ " ${players[*]} " == *" Windows="* ]] && commands+=("exe ann" "build $picture --fit --windows")
[[ " ${players[*]} " == *" DOS="* ]] && commands+=("dos ann" "build $picture --fit --mode 19 --dos")
for entry in "${commands[@]}"; do
	read -ra args <<<"${entry%%|*}"
	file=file
	[[ "$entry" == *"|"* ]] && file="${entry#*|}"
	rm -f "$file"
	"$tool" "${args[@]}" -o "$file" >/dev/null 2>&1 || { fail "${args[*]} -o $file"; continue; }
	"$tool" "${args[@]}" -o - >stdout 2>stderr || { fail "${args[*]} -o -: $(cat stderr)"; continue; }
	cmp -s stdout "$file" || fail "${args[*]} -o - does not write what -o $file writes"
	grep -q '^-: ' stderr ||
		fail "${args[*]} -o -: no summary on standard error: $(cat stderr)"
done
if command -v script >/dev/null; then
	script -qec "'$tool' build '$picture' --fit -o -" /dev/null >terminal 2>&1
	status=$?
	((status != 0)) && grep -q "standard output is a terminal" terminal ||
		fail "build -o - on a terminal: status $status: $(cat terminal)"
fi

# -V and --version.
"$tool" -V >version 2>&1 || fail "-V fails: $(cat version)"
"$tool" --version >version2 2>&1
cmp -s version version2 || fail "-V and --version differ"
head -1 version | grep -q '^placard [0-9]' || fail "-V: $(head -1 version)"
for entry in "${players[@]}"; do
	system="${entry%%=*}"
	path="${entry#*=}"
	line="$(grep "^  $system " version)"
	[[ -n "$line" ]] || { fail "-V names no $system player: $(cat version)"; continue; }
	grep -q " $(stat -c %s "$path") bytes" <<<"$line" || fail "-V: the $system player's size: $line"
	grep -q "SHA-256 $(sha256sum "$path" | cut -d' ' -f1)" <<<"$line" ||
		fail "-V: the $system player's digest: $line"
done

# preview by the output's extension.
for entry in "shot.png|89504e47" "shot|89504e47" "SHOT.JPG|ffd8ff" "shot.jpeg|ffd8ff"; do
	name="${entry%%|*}"
	"$tool" preview ann -o "$name" >/dev/null 2>&1 || { fail "preview -o $name"; continue; }
	[[ "$(head -c 4 "$name" | od -An -tx1 | tr -d ' \n')" == "${entry#*|}"* ]] ||
		fail "preview -o $name wrote $(file -b "$name")"
done
for name in shot.webp shot.gif shot.bmp; do
	"$tool" preview ann -o "$name" >/dev/null 2>err
	status=$?
	((status == 2)) && [[ ! -e "$name" ]] && grep -q "PNG (.png) or JPEG" err ||
		fail "preview -o $name: status $status, $(cat err)"
done

# verify on files that are no announcement.
printf 'hello\n' >text.txt
cp shot.png picture.png
"$tool" record ann --seconds 1 -o clip.gif >/dev/null 2>&1
for name in clip.gif picture.png text.txt; do
	"$tool" verify "$name" >out 2>&1
	status=$?
	((status == 1)) && (($(wc -l <out) == 1)) && grep -q "^$name: neither an announcement nor a Package" out ||
		fail "verify $name: status $status: $(cat out)"
done

# --dos and the super VGA.
if [[ " ${players[*]} " == *" DOS="* ]]; then
	"$tool" build "$picture" --fit --dos -o HELLO.EXE 2>err >/dev/null
	grep -q "mode 25 .* needs a VESA super VGA: a DOS PC with a CGA, an EGA or a plain VGA shows only \"Required video mode not supported" err ||
		fail "build --dos in mode 25 does not say which PCs show only the report: $(cat err)"
	"$tool" dos ann -o AGAIN.EXE 2>err >/dev/null
	grep -q "needs a VESA super VGA" err || fail "dos in mode 25: $(cat err)"
	"$tool" build "$picture" --fit --mode 19 --dos -o VGA.EXE --force 2>err >/dev/null
	grep -q "super VGA" err && fail "build --dos --mode 19 warns: $(cat err)"
fi

((failures == 0)) || exit 1
echo "the conventions hold for ${#commands[@]} commands and the players ${players[*]%%=*}"
