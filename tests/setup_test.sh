#!/usr/bin/env bash
# The set-up logic of scripts/lib.sh, against stand-ins for dpkg-query,
# apt-cache and apt-get: one package installed, one missing but installable,
# one that does not exist. Runs under set -euo pipefail, as the scripts do.
# The stand-in apt-cache writes far more than a pipe holds after its
# "Candidate:" line, as a real one may, so a check that stops reading at
# the first match gets it killed by SIGPIPE every time.
#
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail

SOURCE_DIR=${1:?usage: setup_test.sh SOURCE_DIR}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/placard-setup.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir "$WORK/bin"
cat >"$WORK/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT NAME
name="${*: -1}"
[[ "$name" == pkg-installed ]] && { printf installed; exit 0; }
echo "dpkg-query: no packages found matching $name" >&2
exit 1
EOF
cat >"$WORK/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
# apt-cache policy NAME
name="$2"
case "$name" in
pkg-installed | pkg-missing) candidate="1.0-1" ;;
pkg-virtual) candidate="(none)" ;;
*) exit 0 ;; # apt-cache says nothing on standard output for unknown names
esac
printf '%s:\n  Installed: (none)\n  Candidate: %s\n  Version table:\n' "$name" "$candidate"
for ((i = 0; i < 20000; i++)); do
	printf '     1.0-%d 500\n        500 http://deb.debian.org/debian bookworm/main amd64 Packages\n' "$i"
done
EOF
cat >"$WORK/bin/apt-get" <<EOF
#!/usr/bin/env bash
echo "apt-get \$*" >>"$WORK/apt-get.log"
EOF
chmod +x "$WORK/bin/"*
export PATH="$WORK/bin:$PATH"

failures=0
check()
{
	local what="$1" expected="$2" actual="$3"
	if [[ "$expected" != "$actual" ]]; then
		printf 'FAIL: %s\n  expected: %s\n  actual:   %s\n' "$what" "$expected" "$actual"
		failures=$((failures + 1))
	fi
}

# shellcheck source=../scripts/lib.sh
source "$SOURCE_DIR/scripts/lib.sh"

classified="$(placardClassifyPackages pkg-installed pkg-missing pkg-unknown pkg-virtual | tr '\n' ' ')"
check "classification" "installed pkg-installed missing pkg-missing unknown pkg-unknown unknown pkg-virtual " "$classified"

# The whole set-up, in a subshell because it exits on failure. As root it
# installs the missing package, and refuses when one does not exist; as
# anyone else it prints the line to run.
printf 'pkg-installed\npkg-missing  # a comment\n' >"$WORK/good.txt"
printf 'pkg-installed\npkg-missing\npkg-unknown\n' >"$WORK/bad.txt"
ensure()
{
	local list="$1" status=0
	rm -f "$WORK/apt-get.log"
	(PLACARD_PACKAGE_LIST="$list" placardEnsurePackages) >"$WORK/out" 2>&1 || status=$?
	echo "$status"
}
userChecks()
{
	check "user: status" 1 "$1"
	check "user: the line to run" "  sudo apt-get install pkg-missing" "$(grep 'sudo apt-get' "$WORK/out")"
	check "user: nothing run" "" "$(cat "$WORK/apt-get.log" 2>/dev/null || true)"
}
if ((EUID == 0)); then
	check "root, all installable: status" 0 "$(ensure "$WORK/good.txt")"
	check "root, all installable: apt-get" "apt-get update -q|apt-get install -y -q pkg-missing" \
		"$(paste -sd '|' "$WORK/apt-get.log")"
	check "root, one unknown: status" 1 "$(ensure "$WORK/bad.txt")"
	check "root, one unknown: message" "error: no installable Debian package named: pkg-unknown" \
		"$(grep '^error:' "$WORK/out")"
	check "root, one unknown: nothing installed" "apt-get update -q" "$(cat "$WORK/apt-get.log")"
	# The other branch as the unprivileged user nobody, from a copy of
	# lib.sh that nobody can read.
	if command -v setpriv >/dev/null; then
		cp "$SOURCE_DIR/scripts/lib.sh" "$WORK/lib.sh"
		chmod -R a+rX "$WORK"
		rm -f "$WORK/apt-get.log"
		status=0
		setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$PATH" bash -c \
			'set -euo pipefail; source "$1"; PLACARD_PACKAGE_LIST="$2" placardEnsurePackages' \
			setup "$WORK/lib.sh" "$WORK/good.txt" >"$WORK/out" 2>&1 || status=$?
		userChecks "$status"
	fi
else
	userChecks "$(ensure "$WORK/good.txt")"
fi

if ((failures > 0)); then
	echo "$failures check(s) failed"
	exit 1
fi
echo "set-up checks passed"
