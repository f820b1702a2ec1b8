// The player files: which system a program is for, by its magic number,
// and the player of an announcement read, checked and cut to its stamped
// length.
#include "tool/players/player_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string_view>

#include "package/package_offset.h"
#include "platform/video_modes.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/sha256.h"
#include "tool/common/tool_error.h"
#include "tool/players/embedded_players.h"

namespace fs = std::filesystem;

namespace placard {

namespace {

constexpr std::size_t PLAYER_READ_LIMIT = std::size_t(64) << 20;

// A player's bytes cut to its stamped length; `name` says where they came
// from.
std::vector<uint8_t> stampedPlayer(std::vector<uint8_t> player, const std::string &name)
{
	uint32_t packageOffset = 0;
	if (!findPackageOffset(player.data(), player.size(), packageOffset) || packageOffset == 0)
		throw ToolError(shown(name) + ": not a placard player (it carries no Package offset)");
	if (packageOffset > player.size())
		throw ToolError(shown(name) + ": a player of " + std::to_string(player.size()) +
		                " bytes that says its Package begins at " + std::to_string(packageOffset) +
		                "; the build did not stamp it");
	// An announcement given as the player: its own Package goes.
	player.resize(packageOffset);
	return player;
}

// The systems whose players the tool knows, by the magic numbers of their
// program files. A DOS player will be one more line: "MZ" without "PE".
struct ProgramKind {
	const char *system;
	bool (*is)(std::span<const uint8_t> file);
};

bool isElf(std::span<const uint8_t> f)
{
	return f.size() >= 4 && f[0] == 0x7F && f[1] == 'E' && f[2] == 'L' && f[3] == 'F';
}

bool isPe(std::span<const uint8_t> f)
{
	if (f.size() < 0x40 || f[0] != 'M' || f[1] != 'Z')
		return false;
	const std::size_t at = f[0x3C] | f[0x3D] << 8 | f[0x3E] << 16 | std::size_t(f[0x3F]) << 24;
	return at <= f.size() - 4 && f[at] == 'P' && f[at + 1] == 'E' && f[at + 2] == 0 &&
	       f[at + 3] == 0;
}

// An MZ program without a PE header: a program for DOS.
bool isDosMz(std::span<const uint8_t> f)
{
	return f.size() >= 0x1C && f[0] == 'M' && f[1] == 'Z' && !isPe(f);
}

constexpr const char *LINUX_PROGRAM = "Linux (ELF)";
constexpr const char *WINDOWS_PROGRAM = "Windows (PE)";
constexpr const char *DOS_PROGRAM = "DOS (MZ)";

constexpr ProgramKind PROGRAM_KINDS[] = {
    {LINUX_PROGRAM, isElf},
    {WINDOWS_PROGRAM, isPe},
    {DOS_PROGRAM, isDosMz},
};

// A player given by its path must be one for the system asked for.
void checkPlayerSystem(std::span<const uint8_t> file, const std::string &path, const char *wanted)
{
	const char *system = programSystem(file);
	if (system == nullptr)
		throw ToolError(shown(path) + ": not a program, so not a player for " + wanted);
	if (std::string_view(system) != wanted)
		throw ToolError(shown(path) + ": a program for " + system + ", not a player for " + wanted +
		                (wanted == LINUX_PROGRAM
		                     ? " (--windows takes a Windows player, --dos a DOS player)"
		                     : ""));
}

} // namespace

const char *programSystem(std::span<const uint8_t> file)
{
	for (const ProgramKind &k : PROGRAM_KINDS)
		if (k.is(file))
			return k.system;
	return nullptr;
}

std::vector<uint8_t> readPlayer(const std::optional<std::string> &path, bool windows)
{
	if (windows && !path) {
		const std::span<const uint8_t> carried = embeddedPlayer(PlayerTarget::Windows);
		if (carried.empty())
			throw ToolError("this build of placard has no Windows player (it was built without "
			                "mingw-w64, Debian's g++-mingw-w64-x86-64-posix and "
			                "libz-mingw-w64-dev, or with -DPLACARD_WINDOWS_PLAYER=OFF); "
			                "--player PATH names a placard-player.exe");
		return stampedPlayer({carried.begin(), carried.end()}, "the Windows player");
	}
	const std::string file = findPlayer(path);
	std::vector<uint8_t> bytes = readFileBytes(file, PLAYER_READ_LIMIT);
	checkPlayerSystem(bytes, file, windows ? WINDOWS_PROGRAM : LINUX_PROGRAM);
	return stampedPlayer(std::move(bytes), file);
}

void checkWindowsName(const std::string &output, const WarningSink &warn)
{
	// Standard output has no name to check: the name is the reader's.
	if (isStandardOutput(output))
		return;
	std::string extension = fs::path(output).extension().string();
	std::transform(extension.begin(), extension.end(), extension.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	if (extension != ".exe")
		warn(shown(output) + ": Windows runs a program only from a name that ends in .exe");
}

std::vector<uint8_t> readDosPlayer(const std::optional<std::string> &path)
{
	if (path) {
		const std::string file = findPlayer(path);
		std::vector<uint8_t> bytes = readFileBytes(file, PLAYER_READ_LIMIT);
		checkPlayerSystem(bytes, file, DOS_PROGRAM);
		return stampedPlayer(std::move(bytes), file);
	}
	const std::span<const uint8_t> carried = embeddedPlayer(PlayerTarget::Dos);
	if (carried.empty())
		throw ToolError("this build of placard has no DOS player (it was built without "
		                "g++ -m16's headers, Debian's g++-multilib, or with "
		                "-DPLACARD_DOS_PLAYER=OFF); --player PATH names a placard-player.exe "
		                "for DOS");
	return stampedPlayer({carried.begin(), carried.end()}, "the DOS player");
}

namespace {

// DOS's devices, which DOS opens in place of any file of the same name,
// whatever its extension and folder: what each is, for the message.
struct DosDevice {
	const char *name;
	const char *what;
};
constexpr DosDevice DOS_DEVICES[] = {{"CON", "the console"},   {"AUX", "the first serial port"},
                                     {"PRN", "the printer"},   {"NUL", "the null device"},
                                     {"COM", "a serial port"}, {"LPT", "a parallel port"}};

// The device that DOS takes `stem` (in upper case) for, or nothing.
const DosDevice *dosDevice(const std::string &stem)
{
	for (const DosDevice &d : DOS_DEVICES) {
		const std::string_view name = d.name;
		const bool numbered = name == "COM" || name == "LPT";
		if (!numbered && stem == name)
			return &d;
		if (numbered && stem.size() == 4 && stem.compare(0, 3, name) == 0 && stem[3] >= '1' &&
		    stem[3] <= '9')
			return &d;
	}
	return nullptr;
}

} // namespace

void checkDosName(const std::string &output, const WarningSink &warn)
{
	if (isStandardOutput(output))
		return;
	// DOS's short names: up to 8 characters, a dot and the extension, of
	// letters, digits and a few signs. It runs a program by the extension
	// .EXE or .COM, and knows which kind it is by its header, not by its
	// name: an .EXE named HELLO.COM runs as it is.
	const std::string name = fs::path(output).filename().string();
	const auto valid = [](const std::string &part) {
		return std::all_of(part.begin(), part.end(), [](unsigned char c) {
			return std::isalnum(c) ||
			       std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
			           std::string_view::npos;
		});
	};
	const size_t dot = name.find('.');
	const std::string stem = name.substr(0, dot);
	std::string upperStem = stem;
	std::transform(upperStem.begin(), upperStem.end(), upperStem.begin(),
	               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
	if (const DosDevice *device = dosDevice(upperStem))
		throw UsageError(shown(output) + ": " + upperStem + " is the name of a DOS device (" +
		                 device->what + "): DOS opens the device, not the file, under that name " +
		                 "with any extension, so the announcement would never run; give "
		                 "another name, such as HELLO.EXE");
	std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
	std::transform(extension.begin(), extension.end(), extension.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	if (stem.empty() || stem.size() > 8 || !valid(stem) ||
	    (extension != "exe" && extension != "com"))
		warn(shown(output) +
		     ": DOS runs a program only from a short name of at most 8 letters, digits or "
		     "signs with the extension .EXE (or .COM), such as HELLO.EXE");
}

void checkDosAdapter(int mode, const WarningSink &warn)
{
	const KitMode *m = findKitMode(mode);
	if (m == nullptr || m->adapter != Adapter::Svga)
		return;
	warn("mode " + std::to_string(mode) + " (" + std::to_string(m->width) + " x " +
	     std::to_string(m->height) + ", " + std::to_string(m->colors) +
	     " colours) needs a VESA super VGA: a DOS PC with a CGA, an EGA or a plain VGA shows "
	     "only \"Required video mode not supported by this computer.\" (--mode 18 or 19 "
	     "suit a VGA)");
}

std::string carriedPlayersReport()
{
	struct Line {
		const char *system;
		std::vector<uint8_t> bytes;
		std::string note;
	};
	std::vector<Line> lines;
	const auto add = [&](const char *system, const std::function<std::vector<uint8_t>()> &read,
	                     const std::string &where) {
		try {
			lines.push_back({system, read(), where});
		} catch (const ToolError &e) {
			lines.push_back({system, {}, e.what()});
		}
	};
	std::string linuxPlayer;
	try {
		linuxPlayer = findPlayer(std::nullopt);
	} catch (const ToolError &) {
	}
	add(
	    "Linux", [] { return readPlayer(std::nullopt, false); }, linuxPlayer);
	add(
	    "Windows", [] { return readPlayer(std::nullopt, true); }, "");
	add(
	    "DOS", [] { return readDosPlayer(std::nullopt); }, "");
	const std::span<const uint8_t> page = embeddedPlayer(PlayerTarget::Web);
	if (page.empty())
		lines.push_back({"web page", {}, "this build of placard has no web player"});
	else
		lines.push_back(
		    {"web page", {page.begin(), page.end()}, "the page that html fills with the Package"});

	std::string report = "The players it carries (the first bytes of the announcements it makes):";
	for (const Line &line : lines) {
		std::string system = line.system;
		system.resize(9, ' ');
		report += "\n  " + system;
		if (line.bytes.empty()) {
			report += "none: " + line.note.substr(0, line.note.find('\n'));
			continue;
		}
		std::string size = std::to_string(line.bytes.size());
		size.insert(0, size.size() < 7 ? 7 - size.size() : 0, ' ');
		report += size + " bytes  SHA-256 " + sha256Hex(line.bytes);
		if (!line.note.empty())
			report += "  " + line.note;
	}
	return report;
}

} // namespace placard
