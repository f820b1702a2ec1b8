#!/usr/bin/env bash
# The player is reproducible: built from the same sources with the same
# toolchain in two folders of different names and depths, it has the same
# bytes. Only the player is built (the tool, the tests and the other
# players are left out), with two jobs.
#
# Usage: reproducible_player_test.sh SOURCE WORK CXX BUILD_TYPE [CMAKE_OPTION...]
# (the options of the build whose player this is, such as -DPLACARD_WITH_SDL=OFF).
# Exits 77 (skipped) where cmake, ninja or the compiler is missing.
set -euo pipefail

SOURCE=${1:?usage: reproducible_player_test.sh SOURCE WORK CXX BUILD_TYPE}
WORK=${2:?}
CXX=${3:?}
TYPE=${4:-RelWithDebInfo}
shift 4 || true
OPTIONS=("$@")
for tool in cmake ninja "$CXX"; do
	command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

rm -rf "$WORK"
mkdir -p "$WORK"
build() {
	cmake -S "$SOURCE" -B "$1" -G Ninja -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE="$TYPE" \
		-DPLACARD_BUILD_TOOL=OFF -DPLACARD_BUILD_TESTS=OFF -DPLACARD_BUILD_BENCH=OFF \
		-DPLACARD_WINDOWS_PLAYER=OFF -DPLACARD_WEB_PLAYER=OFF "${OPTIONS[@]}" >"$1.log" 2>&1 &&
		ninja -C "$1" -j 2 placard-player >>"$1.log" 2>&1 ||
		{ echo "FAIL: the build in $1 failed:"; tail -20 "$1.log"; exit 1; }
}
one=$WORK/one
other=$WORK/a/much/longer/folder/for/the/other/build
mkdir -p "$(dirname "$other")"
build "$one"
build "$other"

if ! cmp "$one/player/placard-player" "$other/player/placard-player"; then
	echo "FAIL: the players of $one and $other differ in $(cmp -l "$one/player/placard-player" \
		"$other/player/placard-player" | wc -l) bytes"
	exit 1
fi
echo "the players of both folders are the same $(stat -c %s "$one/player/placard-player") bytes"
rm -rf "$WORK"
