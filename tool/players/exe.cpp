// `placard exe` and `placard dos`: an announcement made again for Windows
// or DOS. The Package is
// taken as it is, byte for byte, so that the Windows announcement presents
// exactly what the one it came from did.
#include "tool/players/exe.h"

#include <cstdio>
#include <vector>

#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/package/package_file.h"
#include "tool/players/player_files.h"

namespace placard {

void runExe(const ExeOptions &options, const std::function<void(const std::string &)> &warn)
{
	if (options.output.empty())
		throw UsageError("no output given (-o OUT)");
	const Announcement announcement = options.open(options.input, options.offset);
	const LoadedPackage &file = announcement.file;
	const PackageInfo &info = announcement.info;
	const std::vector<uint8_t> player =
	    options.dos ? readDosPlayer(options.player) : readPlayer(options.player, true);
	std::vector<std::string> inputs = {options.input};
	if (options.player)
		inputs.push_back(*options.player);
	checkOutput(options.output, options.force, inputs);
	if (options.dos)
		checkDosName(options.output, warn);
	else
		checkWindowsName(options.output, warn);
	// The Package up to its end as the player reads it: bytes behind it
	// are never read, and are not carried over.
	warnIfOnlyTheReport(file, info, warn);
	if (options.dos && info.kitMode)
		checkDosAdapter(info.modeCode, warn);
	const std::span<const uint8_t> package = file.bytes.subspan(file.offset, info.end);
	writeFileAtomically(
	    options.output,
	    [&](const ByteWriter &write) {
		    write(player);
		    writeMapped(*file.file, file.offset, package, write);
	    },
	    true, options.force, inputs);
	std::fprintf(summaryStream(options.output),
	             "%s: %s announcement of %zu bytes: the player's %zu and the Package's %zu\n",
	             options.output.c_str(), options.dos ? "DOS" : "Windows",
	             player.size() + package.size(), player.size(), package.size());
}

} // namespace placard
