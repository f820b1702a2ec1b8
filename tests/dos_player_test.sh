#!/bin/bash
# End-to-end test of the DOS player under DOSBox with no display: over a
# table of Packages, the resident helper tests/dos/dos_dump.asm plays the
# keys and dumps the screen at each wait for a key and at the exit; every
# dump must show exactly what the Linux player's headless snapshot of the
# same Package and keys shows, and the exit status must be the same.
#
# Usage: tests/dos_player_test.sh PLACARD LINUX_PLAYER COMPARE DUMP_COM PICTURE EXAMPLES WORK
#   the tool (which carries the DOS player), the Linux player, the screen
#   comparison (tests/dos/dos_screen_compare.cpp), the built helper, a
#   picture, the examples folder and a scratch folder
# Exit status: 0 passed, 1 failed, 77 skipped (no DOSBox here).
set -u

usage="usage: $0 PLACARD LINUX_PLAYER COMPARE DUMP_COM PICTURE EXAMPLES WORK"
placard=${1:?$usage}
linux=${2:?$usage}
compare=${3:?$usage}
dumper=${4:?$usage}
picture=${5:?$usage}
examples=${6:?$usage}
work=${7:?$usage}

command -v dosbox >/dev/null || { echo "skipped: dosbox is not installed" >&2; exit 77; }
unset PLACARD_DISPLAY PLACARD_ASPECT PLACARD_ADAPTER PLACARD_MOUSE PLACARD_INPUT PLACARD_SNAPSHOTS
failures=0
fail() {
	echo "FAIL $*" >&2
	failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"

# The int 16h word of a key (scan code high, character low; FFFF is
# Ctrl-Break) and the headless script's line for it.
keyWord() {
	case "$1" in
	Down) echo 5000 ;; Up) echo 4800 ;; PgDn) echo 5100 ;; PgUp) echo 4900 ;;
	Home) echo 4700 ;; End) echo 4F00 ;; Esc) echo 011B ;; Space) echo 3920 ;;
	Enter) echo 1C0D ;; break) echo FFFF ;;
	*) echo "unknown key $1" >&2; exit 2 ;;
	esac
}
scriptLine() {
	if [ "$1" = break ]; then echo "+300 break"; else echo "+300 key $1"; fi
}

# A text page that uses the console's rules: BEL, BS, CR and LF, a tab,
# a full row and scrolling past row 25.
page="$work/page.txt"
{
	printf 'A page\a with BS\b\b and CR\rover\r\nand LF alone\n step\ttab\r\n'
	printf '%080d\r\n' 0
	for i in $(seq 1 30); do printf 'line %d of the page\r\n' "$i"; done
} >"$page"
document="$examples/document.txt"

# A Package that no adapter but a VGA shows: on a machine whose adapter
# the Linux player does not emulate (a Hercules card), its report is the
# screen that the DOS player must show.
reportPackage="$work/report.bin"
"$placard" build "$picture" --mode 19 --fit --package-only -o "$reportPackage" >/dev/null 2>&1 ||
	fail "placard build of the report's Package"

# name | DOSBox machine | exit status | keys | what the final screen shows (compare; text:
# the DOS player's text mode after Ctrl-Break; report: the unsupported-mode report as the
# Linux player shows it) | placard build options
cases=(
	"sample|svga_s3|0|Down Down Esc Space|compare|--mode 25 --fit --document $document --framed --help-band bottom --page $examples/page.txt"
	"cga4|svga_s3|0|Space|compare|--mode 4 --fit"
	"cga4b|svga_s3|0|Space|compare|--mode 5 --fit"
	"cga2|svga_s3|0|Space|compare|--mode 6 --fit"
	"cgawindow|cga|0|Down Esc|compare|--mode 4 --fit --document $document --framed"
	"ega13|svga_s3|0|Space|compare|--mode 13 --fit"
	"ega14|svga_s3|0|Space|compare|--mode 14 --fit"
	"ega16|svga_s3|0|Space|compare|--mode 16 --fit"
	"vga17|svga_s3|0|Space|compare|--mode 17 --fit"
	"vga18|svga_s3|0|Space|compare|--mode 18 --fit"
	"vga19|svga_s3|0|Space|compare|--mode 19 --fit"
	"vga20|svga_s3|0|Space|compare|--mode 20 --fit"
	"modex21|svga_s3|0|Space|compare|--mode 21 --fit"
	"modex22|svga_s3|0|Space|compare|--mode 22 --fit"
	"modex23|svga_s3|0|Space|compare|--mode 23 --fit"
	"vesa24|svga_s3|0|Space|compare|--mode 24 --fit"
	"vesa26|svga_s3|0|Space|compare|--mode 26 --fit"
	"vesa27|svga_s3|0|Space|compare|--mode 27 --fit"
	"vesa28|svga_s3|0|Space|compare|--mode 28 --fit"
	"vesa29|svga_s3|0|Space|compare|--mode 29 --fit"
	"window|svga_s3|0|Down PgDn End PgUp Home Up Down Esc|compare|--mode 18 --fit --document $document --framed --help-band top"
	"textpage|svga_s3|0|Space Space|compare|--mode 13 --fit --page $page --page-colors blue,yellow --page-blink"
	"cut|svga_s3|0|Space|compare|--mode 19 --fit --document $document"
	"egaonly|ega|1||compare|--mode 19 --fit"
	"egamode|ega|0|Space|compare|--mode 16 --fit"
	"vgaonly|vgaonly|0|Space|compare|--mode 23 --fit"
	"vganosvga|vgaonly|1||compare|--mode 25 --fit"
	"pagebreak|svga_s3|255|Space break|compare|--mode 19 --fit --page $page"
	"windowbreak|svga_s3|255|Down break|text|--mode 25 --fit --document $document"
	"hgccga4|hercules|1||report|--mode 4 --fit"
	"hgccga2|hercules|1||report|--mode 6 --fit --document $document"
	"hgcega|hercules|1||report|--mode 16 --fit"
	"hgcvga|hercules|1||report|--mode 19 --fit --page $page"
	"hgcvesa|hercules|1||report|--mode 27 --fit"
	"hgcmode7|hercules|1||report|--mode 19 --fit"
)

for entry in "${cases[@]}"; do
	IFS='|' read -r name machine status keys final options <<<"$entry"
	failedBefore=$failures
	dir="$work/$name"
	mkdir -p "$dir/dos"
	# shellcheck disable=SC2086 # the options are words
	if ! "$placard" build "$picture" $options --package-only -o "$dir/package.bin" >"$dir/build.log" 2>&1; then
		fail "$name: placard build: $(cat "$dir/build.log")"
		continue
	fi
	if [ "$name" = cut ]; then
		# The Package ends inside the picture's rows.
		head -c $(($(stat -c %s "$dir/package.bin") / 2)) "$dir/package.bin" >"$dir/cut.bin"
		mv "$dir/cut.bin" "$dir/package.bin"
	fi
	# The sample is built for DOS at once, the others made from their Package.
	if [ "$name" = sample ]; then
		# shellcheck disable=SC2086
		makeDos() { "$placard" build "$picture" $options --dos -o "$dir/dos/SHOW.EXE"; }
	else
		makeDos() { "$placard" dos "$dir/package.bin" -o "$dir/dos/SHOW.EXE"; }
	fi
	if ! makeDos >"$dir/dos.log" 2>&1; then
		fail "$name: placard dos: $(cat "$dir/dos.log")"
		continue
	fi
	if [ "$name" = hgcmode7 ]; then
		# A Package that names mode 7, the monochrome adapter's own text
		# mode: no kit mode, so the report. placard makes no announcement
		# of it, so the first byte of the Package behind the player (the
		# announcement's last bytes are the Package's) is changed in both.
		packageAt=$(($(stat -c %s "$dir/dos/SHOW.EXE") - $(stat -c %s "$dir/package.bin")))
		printf '\x07' | dd of="$dir/dos/SHOW.EXE" bs=1 seek="$packageAt" count=1 conv=notrunc 2>/dev/null
		printf '\x07' | dd of="$dir/package.bin" bs=1 count=1 conv=notrunc 2>/dev/null
	fi
	cat "$linux" "$dir/package.bin" >"$dir/linux-announcement"
	chmod +x "$dir/linux-announcement"

	: >"$dir/script.txt"
	: >"$dir/dos/KEYS.BIN"
	for key in $keys; do
		word=$(keyWord "$key")
		printf "\\x${word:2:2}\\x${word:0:2}" >>"$dir/dos/KEYS.BIN"
		scriptLine "$key" >>"$dir/script.txt"
	done

	case "$machine" in
	cga | hercules) adapter=cga ;; ega) adapter=ega ;; vgaonly) adapter=vga ;; *) adapter=svga ;;
	esac
	[ "$final" = report ] && cat "$linux" "$reportPackage" >"$dir/linux-announcement"
	PLACARD_DISPLAY=headless PLACARD_ADAPTER=$adapter PLACARD_INPUT="$dir/script.txt" \
		PLACARD_SNAPSHOTS="$dir/linux" "$dir/linux-announcement" >"$dir/linux.log" 2>&1
	linuxStatus=$?

	cp "$dumper" "$dir/dos/DOSDUMP.COM"
	sed -e "s|@MACHINE@|$machine|g" -e "s|@FOLDER@|$dir/dos|g" -e "s|@PROGRAM@|SHOW.EXE|g" \
		"$(dirname "$0")/support/dosbox-dump.conf" >"$dir/dosbox.conf"
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$dir/dosbox.conf" \
		-exit >"$dir/dosbox.log" 2>&1 || { fail "$name: DOSBox did not finish"; continue; }

	mapfile -t snaps < <(cd "$dir/linux" 2>/dev/null && ls -- *.screen)
	mapfile -t dumps < <(cd "$dir/dos" && ls -- D[0-9][0-9][0-9].BIN 2>/dev/null)
	[ "$linuxStatus" = "$status" ] || fail "$name: the Linux player's status $linuxStatus, not $status"
	if [ "${#dumps[@]}" != "${#snaps[@]}" ] || [ "${#dumps[@]}" = 0 ]; then
		fail "$name: ${#dumps[@]} DOS screens, ${#snaps[@]} Linux snapshots"
		continue
	fi
	last=$((${#dumps[@]} - 1))
	for i in "${!dumps[@]}"; do
		result=$("$compare" "$dir/dos/${dumps[i]}" "$dir/linux/${snaps[i]}" "$dir/${dumps[i]%.BIN}.ppm")
		compared=$?
		event=$(head -1 <<<"$result")
		if [ "$i" = "$last" ]; then
			[ "$event" = "exit $status" ] || fail "$name: the DOS player ended with '$event', not exit $status"
			if [ "$final" = text ]; then
				# Ctrl-Break in a graphics mode: DOS gets its prompt back in text mode.
				grep -q "not text mode" <<<"$result" && fail "$name: the DOS player left its graphics mode on"
				continue
			fi
		else
			[ "$event" = wait ] || fail "$name: screen $((i + 1)) is '$event', not a wait for a key"
		fi
		[ "$compared" = 0 ] || fail "$name: screen $((i + 1)) differs: $(tail -n +2 <<<"$result" | head -3)"
	done
	[ "$failures" = "$failedBefore" ] && echo "ok $name: ${#dumps[@]} screens"
done

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all DOS screens as the Linux player's"
