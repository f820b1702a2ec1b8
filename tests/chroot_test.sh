#!/usr/bin/env bash
# An announcement runs where nothing but glibc is installed: a root folder
# holding only the announcement, the libraries that ldd names (glibc's) and
# the loader. It is presented there with chroot, headless with a script and
# snapshots, and its snapshots must be those of a run outside.
#
# There, too, with neither a window system nor a terminal, `auto` exits
# with status 2 and says how to run it, and the window display (without
# libSDL2) exits with status 2 and names the library.
#
# Usage: chroot_test.sh ANNOUNCEMENT [HAS_SDL (1 or 0)]
# Exits 77 (skipped) unless run as root where chroot is allowed.
set -euo pipefail

ANNOUNCEMENT=${1:?usage: chroot_test.sh ANNOUNCEMENT [HAS_SDL]}
HAS_SDL=${2:-1}
SKIP=77
if ((EUID != 0)); then
	echo "SKIP: chroot needs root"
	exit $SKIP
fi
CHROOT=$(command -v chroot) || { echo "SKIP: no chroot here"; exit $SKIP; }
[[ -x "$ANNOUNCEMENT" ]] || { echo "FAIL: no announcement at $ANNOUNCEMENT"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-chroot.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ROOT="$WORK/root"
mkdir -p "$ROOT/shots" "$WORK/outside"
cp "$ANNOUNCEMENT" "$ROOT/announcement"

# Every library the loader would map, at the same path inside; ldd names
# the loader too. Anything but glibc's own is a failure in itself.
libraries=()
while read -r path; do
	libraries+=("$path")
done < <(ldd "$ANNOUNCEMENT" | grep -oE '/[^ ]+' | sort -u)
for path in "${libraries[@]}"; do
	case "$(basename "$path")" in
	ld-linux-x86-64.so.* | libc.so.* | libm.so.* | libdl.so.* | libpthread.so.* | librt.so.*) ;;
	*) echo "FAIL: the announcement needs $path, which is not glibc's"; exit 1 ;;
	esac
	mkdir -p "$ROOT$(dirname "$path")"
	cp -L "$path" "$ROOT$path"
done

cat >"$ROOT/script.txt" <<'SCRIPT'
+100 snap
key Down
key Esc
key Esc
SCRIPT
cp "$ROOT/script.txt" "$WORK/script.txt"

status=0
env -i PLACARD_DISPLAY=headless PLACARD_INPUT=/script.txt PLACARD_SNAPSHOTS=/shots \
	"$CHROOT" "$ROOT" /announcement 2>"$WORK/stderr" || status=$?
if grep -q 'cannot change root directory' "$WORK/stderr"; then
	echo "SKIP: chroot is not allowed here: $(cat "$WORK/stderr")"
	exit $SKIP
fi
if ((status != 0)); then
	echo "FAIL: inside the bare root the announcement ended with status $status:"
	cat "$WORK/stderr"
	exit 1
fi

(cd "$WORK" && env -i PLACARD_DISPLAY=headless PLACARD_INPUT=script.txt PLACARD_SNAPSHOTS=outside \
	"$ROOT/announcement") || { echo "FAIL: outside the announcement ended with status $?"; exit 1; }

# expectRefusal WHAT MESSAGE [VARIABLE=VALUE...]: in the root, standard
# output on a file, the player must exit 2 with MESSAGE as its one line.
expectRefusal()
{
	local what="$1" message="$2" status=0
	shift 2
	env -i "$@" "$CHROOT" "$ROOT" /announcement >"$WORK/stdout" 2>"$WORK/stderr" </dev/null ||
		status=$?
	if ((status != 2)) || [[ "$(cat "$WORK/stderr")" != "$message" ]]; then
		printf 'FAIL: %s: status %d (expected 2), standard error:\n%s\nexpected:\n%s\n' \
			"$what" "$status" "$(cat "$WORK/stderr")" "$message"
		exit 1
	fi
}
expectRefusal "auto with nothing to present on" \
	"placard: no window system and no terminal to present on: run it in a terminal or on a desktop, or with PLACARD_DISPLAY=headless"
if ((HAS_SDL)); then
	expectRefusal "the window display without libSDL2" \
		"placard: the window display needs the library libSDL2-2.0.so.0 (SDL 2, Debian's package libsdl2-2.0-0), which cannot be loaded here" \
		PLACARD_DISPLAY=sdl DISPLAY=:0
fi

# Neither /proc nor a readable path that it was started by (a file that
# its user may run but not read): one line from the player says why it
# cannot find its own file, before the report of a missing Package.
install -m 0711 "$ANNOUNCEMENT" "$ROOT/unreadable"
mkdir -m 0777 "$ROOT/shots-unreadable"
status=0
env -i PLACARD_DISPLAY=headless PLACARD_SNAPSHOTS=/shots-unreadable \
	"$CHROOT" --userspec=65534:65534 "$ROOT" /unreadable >"$WORK/stdout" 2>"$WORK/stderr" </dev/null ||
	status=$?
expected="placard: cannot find the program's own file: /proc/self/exe cannot be read (No such file or directory), nor can the path it was started by, /unreadable (Permission denied)"
if ((status != 1)) || [[ "$(cat "$WORK/stderr")" != "$expected" ]] || [[ ! -f "$ROOT/shots-unreadable/0001.screen" ]]; then
	printf 'FAIL: without /proc, unreadable: status %d (expected 1 and the report), standard error:\n%s\nexpected:\n%s\n' \
		"$status" "$(cat "$WORK/stderr")" "$expected"
	exit 1
fi
rm -rf "$ROOT/unreadable" "$ROOT/shots-unreadable"

inside=$(cd "$ROOT/shots" && ls)
outside=$(cd "$WORK/outside" && ls)
if [[ "$inside" != "$outside" || -z "$inside" ]]; then
	printf 'FAIL: the snapshots differ:\ninside:  %s\noutside: %s\n' "$inside" "$outside"
	exit 1
fi
for f in $inside; do
	cmp -s "$ROOT/shots/$f" "$WORK/outside/$f" || { echo "FAIL: $f differs inside and outside"; exit 1; }
done
echo "the announcement ran in a root of $(find "$ROOT" -type f | wc -l) files:" \
	"$(printf '%s ' "${libraries[@]}")"
