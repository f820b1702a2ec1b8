# Shared steps of the scripts in scripts/: the Debian packages, the build
# folders and the job count. Sourced, not run.

PLACARD_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PLACARD_PACKAGE_LIST="$PLACARD_ROOT/scripts/packages.txt"

say() { printf '==> %s\n' "$*"; }
fail() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Parallel jobs: the number of processors, at most 8.
placardJobs()
{
	local n
	n="$(nproc 2>/dev/null || echo 2)"
	((n > 8)) && n=8
	((n < 1)) && n=1
	echo "$n"
}

placardPackages()
{
	sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$PLACARD_PACKAGE_LIST"
}

packageInstalled()
{
	[[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == installed ]]
}

# Whether apt knows a version of the package that it can install. The whole
# output is read before it is looked at: a reader that stops at its first
# match (grep -q) kills apt-cache with SIGPIPE, and under pipefail that
# fails the check for every package that exists.
packageInstallable()
{
	local policy
	policy="$(apt-cache policy "$1" 2>/dev/null)" || return 1
	[[ "$policy" =~ Candidate:\ [^\(] ]]
}

# placardClassifyPackages PACKAGE...: one line for each, "installed NAME",
# "missing NAME" (not installed, installable) or "unknown NAME" (no
# installable package of that name).
placardClassifyPackages()
{
	local p
	for p in "$@"; do
		if packageInstalled "$p"; then
			echo "installed $p"
		elif packageInstallable "$p"; then
			echo "missing $p"
		else
			echo "unknown $p"
		fi
	done
}

# Installs what is missing of scripts/packages.txt: with apt-get when root,
# else prints the command to run and exits 1.
placardEnsurePackages()
{
	if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
		say "no dpkg/apt-get here: make sure these are installed: $(placardPackages | tr '\n' ' ')"
		return 0
	fi
	local missing=() p
	while read -r p; do
		packageInstalled "$p" || missing+=("$p")
	done < <(placardPackages)
	((${#missing[@]} == 0)) && return 0

	if ((EUID != 0)); then
		printf 'Missing Debian packages. Install them with:\n\n' >&2
		printf '  sudo apt-get install %s\n\n' "${missing[*]}" >&2
		printf 'then run %s again.\n' "$0" >&2
		exit 1
	fi
	say "installing ${missing[*]}"
	export DEBIAN_FRONTEND=noninteractive
	apt-get update -q || fail "apt-get update failed"
	local unknown=() state
	while read -r state p; do
		[[ "$state" == unknown ]] && unknown+=("$p")
	done < <(placardClassifyPackages "${missing[@]}")
	((${#unknown[@]} == 0)) || fail "no installable Debian package named: ${unknown[*]}"
	apt-get install -y -q "${missing[@]}" </dev/null || fail "apt-get install failed"
}

# placardConfigure DIR [CMAKE ARGS...]: configures DIR with Ninja, or
# reconfigures it with the given arguments.
placardConfigure()
{
	placardConfigureProject "$PLACARD_ROOT" "$@"
}

# placardConfigureProject SOURCE DIR [CMAKE ARGS...]: the same for the CMake
# project in SOURCE (dos/ is one of its own).
placardConfigureProject()
{
	local source="$1" dir="$2"
	shift 2
	local generator=(-G Ninja)
	[[ -f "$dir/CMakeCache.txt" ]] && generator=()
	say "configuring $dir"
	cmake -S "$source" -B "$dir" "${generator[@]}" "$@" || fail "cmake configure failed"
}

# placardPlayerBuildArgs DEFAULT_DIR ARGS...: the arguments of the scripts
# that build one player alone, `[DIR] [-- CMAKE ARGS...]`, into buildDir and
# cmakeArgs; -h or --help prints the script's opening comment and exits.
placardPlayerBuildArgs()
{
	buildDir="$1"
	shift
	cmakeArgs=()
	while (($# > 0)); do
		case "$1" in
		--) shift; cmakeArgs=("$@"); break ;;
		-h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
		-*) fail "unknown argument '$1' (see $(basename "$0") --help)" ;;
		*) buildDir="$1" ;;
		esac
		shift
	done
}

# placardCompile DIR [TARGETS...]: builds the targets (all by default).
placardCompile()
{
	local dir="$1"
	shift
	local targets=()
	(($# > 0)) && targets=(--target "$@")
	say "building $dir${targets:+ (${*})}"
	cmake --build "$dir" -j "$(placardJobs)" "${targets[@]}" || fail "build failed"
}

# placardBuild DIR [CMAKE ARGS...]: configures DIR and builds everything
# (with the web page's tools from npm, where they can be had).
placardBuild()
{
	placardWebTools "$1" || true
	placardConfigure "$@"
	placardCompile "$1"
}

# npm, for the browser tests' puppeteer-core: Debian's npm package where the
# node is Debian's; a node from elsewhere has brought its own.
placardEnsureNpm()
{
	command -v npm >/dev/null && return 0
	command -v node >/dev/null || return 1
	if ((EUID != 0)) || ! command -v apt-get >/dev/null; then
		say "no npm here (sudo apt-get install npm): the browser tests will be skipped"
		return 1
	fi
	say "installing npm"
	DEBIAN_FRONTEND=noninteractive apt-get install -y -q npm </dev/null || return 1
}

# placardWebTools DIR: esbuild and fflate, which put the web player's page
# together, at the versions that display/web/package-lock.json pins, in
# DIR/web-tools/node_modules. Returns 1 (and the build has no web player)
# when they cannot be installed.
placardWebTools()
{
	local folder="$1/web-tools"
	if [[ -f "$folder/node_modules/esbuild/package.json" && -f "$folder/node_modules/fflate/package.json" ]] &&
		cmp -s "$folder/package-lock.json" "$PLACARD_ROOT/display/web/package-lock.json"; then
		return 0
	fi
	command -v emcc >/dev/null || return 1
	placardEnsureNpm || return 1
	mkdir -p "$folder"
	cp "$PLACARD_ROOT/display/web/package.json" "$PLACARD_ROOT/display/web/package-lock.json" "$folder/"
	say "installing esbuild and fflate into $folder"
	(cd "$folder" && npm ci --no-audit --no-fund --loglevel=error) ||
		{ say "npm could not install esbuild and fflate: no web player in this build"; return 1; }
}

# placardBrowserTools DIR: puppeteer-core and axe-core, at the versions that
# tests/web/package-lock.json pins, in DIR/web-tests/node_modules. Returns 1
# (and the browser tests skip) when they cannot be installed.
placardBrowserTools()
{
	local folder="$1/web-tests" want
	want="$(sed -n 's/.*"puppeteer-core": "\([0-9.]*\)".*/\1/p' "$PLACARD_ROOT/tests/web/package.json")"
	if [[ -f "$folder/node_modules/puppeteer-core/package.json" ]] &&
		grep -q "\"version\": \"$want\"" "$folder/node_modules/puppeteer-core/package.json" &&
		cmp -s "$folder/package-lock.json" "$PLACARD_ROOT/tests/web/package-lock.json"; then
		return 0
	fi
	placardEnsureNpm || return 1
	mkdir -p "$folder"
	cp "$PLACARD_ROOT/tests/web/package.json" "$PLACARD_ROOT/tests/web/package-lock.json" "$folder/"
	say "installing puppeteer-core $want and axe-core into $folder"
	(cd "$folder" && npm ci --no-audit --no-fund --loglevel=error) ||
		{ say "npm could not install puppeteer-core: the browser tests will be skipped"; return 1; }
}
