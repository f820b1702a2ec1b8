#!/bin/bash
# The Windows player is a 64-bit Windows GUI program that imports only DLLs
# that come with Windows itself: an announcement must run on a bare Windows.
#
# Usage: tests/windows_imports_test.sh PLAYER.exe
# Exit status: 0 passed, 1 failed, 77 skipped (no mingw-w64 objdump here).
set -u
exe=${1:?usage: $0 PLAYER.exe}
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "SKIP: $objdump is not installed" >&2; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$("$objdump" -p "$exe") || fail "$objdump cannot read $exe"
grep -q '^Magic[[:space:]]*020b' <<<"$headers" || fail "$exe is not a 64-bit (PE32+) program"
grep -q '^Subsystem[[:space:]].*Windows GUI' <<<"$headers" ||
	fail "$exe is not a GUI program: Windows would open a console window for it"

# DLLs that every 64-bit Windows has in its system folder.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll winmm.dll "
dlls=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr -d '\r')
[ -n "$dlls" ] || fail "no imports found in $exe"
for dll in $dlls; do
	lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
	[[ "$system_dlls" == *" $lower "* ]] || fail "$exe imports $dll, which Windows does not ship"
done
echo "imports: $(echo $dlls)"
echo "PASS"
