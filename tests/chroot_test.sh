#!/usr/bin/env bash
# An announcement runs where nothing but glibc is installed: a root folder
# holding only the announcement, the libraries that ldd names (glibc's) and
# the loader. It is presented there with chroot, headless with a script and
# snapshots, and its snapshots must be those of a run outside.
#
# Usage: chroot_test.sh ANNOUNCEMENT
# Exits 77 (skipped) unless run as root where chroot is allowed.
set -euo pipefail

ANNOUNCEMENT=${1:?usage: chroot_test.sh ANNOUNCEMENT}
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
