#!/usr/bin/env bash
# scripts/lint keeps the rooms' arrows: run on a copy of tool/ it passes,
# and each include planted against an arrow makes it fail, naming the file,
# the line and the rule. Skipped (status 77) without clang-format, which
# lint needs for its other checks.
#   lint_rooms_test.sh SOURCE_DIR
set -uo pipefail
source="$1"
command -v clang-format-14 >/dev/null || command -v clang-format >/dev/null ||
	{ echo "skipped: clang-format is missing"; exit 77; }

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/scripts"
cp "$source/scripts/lint" "$source/scripts/lib.sh" "$copy/scripts/"
cp "$source/.clang-format" "$copy/"
cp -r "$source/tool" "$copy/"

failures=0
# Of lint's findings only those of the arrows count here: the layout of
# the code is lint's own test.
arrows() { grep -E '^[^:]+:[0-9]+: .*(includes|is no room)' || true; }
found="$("$copy/scripts/lint" 2>&1 | arrows)"
if [[ -n "$found" ]]; then
	echo "FAIL: lint finds fault with the rooms as they are:"
	echo "$found"
	failures=$((failures + 1))
fi

# FILE INCLUDE FINDING: lint fails on FILE including INCLUDE, saying FINDING.
planted()
{
	local file="$1" include="$2" finding="$3" out status
	mkdir -p "$copy/$(dirname "$file")"
	printf '#include "%s"\n' "$include" >"$copy/$file"
	out="$("$copy/scripts/lint" 2>&1)"
	status=$?
	rm -f "$copy/$file"
	if ((status != 1)) || [[ "$out" != *"$file:1: $finding"* ]]; then
		echo "FAIL: $file including $include: status $status, not 1 with \"$file:1: $finding\":"
		echo "$out"
		failures=$((failures + 1))
	fi
}

planted tool/image/planted.cpp tool/build/build.h \
	"tool/image/ includes tool/build/build.h: only tool/image/ and the rooms below it (common)"
planted tool/common/planted.h tool/package/package_file.h \
	"tool/common/ includes tool/package/package_file.h: only itself"
planted tool/package/planted.cpp tool/inspect/inspect.h \
	"tool/package/ includes tool/inspect/inspect.h: only"
planted tool/art/planted.cpp tool/package/colors.h "tool/art/ includes tool/package/colors.h: only"
planted tool/players/planted.cpp tool/commands.h \
	"tool/players/ includes tool/commands.h of the command line above it"
planted tool/gadgets/planted.cpp tool/common/names.h "tool/gadgets/ is no room of the tool"
planted pc/planted.cpp tool/common/files.h "pc/ includes tool/common/files.h: only the tool"
# The emulated PC drives a display through its interface alone, which names
# the PC's types without including them.
planted pc/planted.cpp display/frame_pacer.h \
	"pc/ includes display/frame_pacer.h: only platform/, pc/ and display/display.h"
planted display/display.h pc/screen.h "display/display.h includes pc/screen.h: only platform/"

if ((failures > 0)); then
	echo "$failures failure(s)"
	exit 1
fi
echo "lint keeps the tool's rooms"
