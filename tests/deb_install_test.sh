#!/usr/bin/env bash
# The Debian package installs into a clean root and works there: cpack
# makes it from this build, lintian finds no error in it, and dpkg -i puts
# it into a minimal Debian (mmdebstrap's essential packages and the
# package's dependencies, nothing else), where placard makes an
# announcement that then presents itself headless, and verify accepts it.
#
# The clean root is made once and kept as a tarball in CACHE (about a
# minute with the network, from the machine's own apt sources); later runs
# only unpack it.
#
# Usage: deb_install_test.sh BUILD_DIR PICTURE CACHE
# Exits 77 (skipped) unless run as root with mmdebstrap and chroot.
set -euo pipefail

BUILD=${1:?usage: deb_install_test.sh BUILD_DIR PICTURE CACHE}
PICTURE=${2:?}
CACHE=${3:?}
SKIP=77
((EUID == 0)) || { echo "SKIP: dpkg into a root and chroot need root"; exit $SKIP; }
for tool in mmdebstrap chroot unshare cpack dpkg-deb; do
	command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit $SKIP; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 ||
	{ cat "$WORK/cpack.log"; fail "cpack could not make the package"; }
deb=$(find "$WORK/deb" -maxdepth 1 -name 'placard_*_amd64.deb')
[[ -f "$deb" ]] || fail "cpack made no placard_VERSION_amd64.deb: $(ls "$WORK/deb")"
echo "made $(basename "$deb"): $(stat -c %s "$deb") bytes"

if command -v lintian >/dev/null; then
	lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 ||
		{ cat "$WORK/lintian.log"; fail "lintian finds errors in the package"; }
	echo "lintian: no errors"
fi

# The dependencies as dpkg-shlibdeps wrote them, without their versions.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/ //g' |
	sort -u | paste -sd, -)
[[ -n "$depends" ]] || fail "the package names no dependencies"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mkdir -p "$CACHE"
tarball="$CACHE/$codename-$(echo "$depends" | md5sum | cut -c1-12).tar"
if [[ ! -s "$tarball" ]]; then
	sources=()
	for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
		if [[ -s "$file" ]] && grep -q '^[^#]' "$file"; then
			sources=("$file")
			break
		fi
	done
	echo "making a clean $codename root with $depends (kept in $tarball)"
	mmdebstrap --quiet --mode=root --format=tar --variant=essential --include="$depends" \
		--aptopt='Acquire::Check-Valid-Until "false"' \
		"$codename" "$tarball.part" "${sources[@]}" >"$WORK/mmdebstrap.log" 2>&1 ||
		{ tail -20 "$WORK/mmdebstrap.log"; rm -f "$tarball.part"; fail "mmdebstrap failed"; }
	mv "$tarball.part" "$tarball"
fi
ROOT="$WORK/root"
mkdir -p "$ROOT"
tar -xf "$tarball" -C "$ROOT" --exclude='./dev/*'
mkdir -p "$ROOT/dev" "$ROOT/shots"
[[ -e "$ROOT/usr/bin/placard" ]] && fail "the clean root has placard already"

cp "$deb" "$ROOT/placard.deb"
cp "$PICTURE" "$ROOT/picture.png"
# inRoot [VARIABLE=VALUE...] COMMAND...: COMMAND in the root, with a clean
# environment and /proc mounted there (in a mount namespace of its own, so
# that nothing stays mounted), as on a running system.
inRoot()
{
	local variables=()
	while [[ "$1" == *=* ]]; do
		variables+=("$1")
		shift
	done
	env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "${variables[@]}" \
		unshare --mount --fork sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' \
		"$ROOT" "$@"
}
inRoot dpkg -i /placard.deb >"$WORK/dpkg.log" 2>&1 ||
	{ cat "$WORK/dpkg.log"; fail "dpkg -i failed in the clean root"; }
[[ "$(inRoot dpkg-query -W -f='${db:Status-Status}' placard)" == installed ]] ||
	fail "dpkg does not list placard as installed"
for file in /usr/share/man/man1/placard.1.gz /usr/share/doc/placard/copyright \
	/usr/share/bash-completion/completions/placard /usr/share/zsh/vendor-completions/_placard \
	/usr/share/fish/vendor_completions.d/placard.fish /usr/share/doc/placard/examples/document.txt; do
	[[ -s "$ROOT$file" ]] || fail "the package did not install $file"
done

inRoot placard build /picture.png --fit --document \
	/usr/share/doc/placard/examples/document.txt -o /announcement >"$WORK/build.log" 2>&1 ||
	{ cat "$WORK/build.log"; fail "placard build failed in the clean root"; }
printf '+100 snap\nkey Esc\nkey Esc\n' >"$ROOT/script.txt"
inRoot PLACARD_DISPLAY=headless PLACARD_INPUT=/script.txt PLACARD_SNAPSHOTS=/shots \
	/announcement >"$WORK/present.log" 2>&1 ||
	{ cat "$WORK/present.log"; fail "the announcement did not present itself in the clean root"; }
ls "$ROOT/shots"/*.png >/dev/null 2>&1 || fail "the announcement left no snapshots"
inRoot placard verify /announcement >"$WORK/verify.log" 2>&1 ||
	{ cat "$WORK/verify.log"; fail "placard verify rejects the announcement it made"; }
echo "installed with dpkg -i into a clean $codename root; there it made an announcement," \
	"which presented itself ($(ls "$ROOT/shots" | wc -l) snapshot files) and verified"
