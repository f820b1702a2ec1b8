// Fuzz target: the authoring tool's Package reader, as `placard info` and
// `placard unpack` use it on a file that a person was sent. The input is the
// whole file: an announcement (a player with its stamped offset) or a bare
// Package. Reading, both descriptions and unpacking must neither crash nor
// fail in any way but the tool's own clear error; what unpack accepts must
// build back with `build --from`, and that build must come through unpack
// and build again to the same bytes. A Package within the limits and the one
// built back from its unpacked folder present the same screens, one after
// the other, on the headless display with a tour of keys.
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/display_factory.h"
#include "fuzz/scratch_folder.h"
#include "pc/settings.h"
#include "tool/build/build.h"
#include "tool/common/tool_error.h"
#include "tool/inspect/inspect.h"
#include "tool/record/present.h"

namespace {

// One scratch folder for the whole fuzzing process, removed at its end.
const std::string &unpackFolder()
{
	static const placard::fuzz::ScratchFolder scratch("placard-reader-fuzz");
	static const std::string path = scratch.path().string();
	return path;
}

void quiet(const std::string &)
{
}

// `placard build --from` the unpacked folder, as a bare Package; a failure
// is a fault here: the folder is what unpack wrote.
placard::BuildOptions fromUnpacked()
{
	placard::BuildOptions options;
	options.from = unpackFolder();
	options.output = unpackFolder() + "/never-written";
	options.packageOnly = true;
	return options;
}

std::vector<uint8_t> buildFromFolder(const char *what)
{
	try {
		return placard::buildAnnouncement(
		           placard::resolveBuildOptions(fromUnpacked(), quiet, quiet), quiet)
		    .package;
	} catch (const placard::ToolError &e) {
		std::fprintf(stderr, "the %s folder does not build: %s\n", what, e.what());
		std::abort();
	}
}

// The screens of a headless run, each as a snapshot saves it, kept when
// they differ from the one before; the run ends a little after the tour.
class ScreenList final : public placard::FrameSink {
public:
	void frame(const placard::Screen &screen, const placard::FramePoll &poll) override
	{
		if (poll.scriptOver && poll.number > poll.lastDue + 20)
			throw placard::ProgramEnded{0};
		keep(screen);
	}
	void finish(const placard::Screen &screen) override { keep(screen); }

	struct Shot {
		placard::ScreenKind kind;
		int mode, width, height, cursorCol, cursorRow;
		bool cursorOn;
		uint32_t beeps;
		std::vector<uint8_t> pixels;
		std::array<placard::Rgb6, 256> palette;
		std::array<placard::TextCell, placard::TEXT_COLUMNS * placard::TEXT_ROWS> cells;
		bool operator==(const Shot &) const = default;
	};
	std::vector<Shot> shots;

private:
	void keep(const placard::Screen &s)
	{
		if (seen_ && s.changes == changes_)
			return;
		seen_ = true;
		changes_ = s.changes;
		Shot shot{s.kind,  s.mode, s.width,   s.height, s.cursorCol, s.cursorRow, s.cursorVisible(),
		          s.beeps, {},     s.palette, {}};
		if (s.kind == placard::ScreenKind::Graphics)
			shot.pixels = s.pixels;
		else
			shot.cells = s.cells;
		if (shots.empty() || !(shots.back() == shot))
			shots.push_back(std::move(shot));
	}
	bool seen_ = false;
	uint64_t changes_ = 0;
};

// The tour: the document scrolled every way and left, then the page.
constexpr const char *TOUR = "+10 snap\nkey Down\n+5 key Down\n+5 key PgDn\n+5 key End\n"
                             "+5 key Up\n+5 key PgUp\n+5 key Home\n+5 key Esc\n+5 key Esc\n"
                             "+5 key Esc\n";

std::vector<ScreenList::Shot> screensOf(const placard::LoadedPackage &file)
{
	placard::Settings settings;
	settings.display = placard::DisplayKind::Headless;
	ScreenList list;
	std::string error;
	std::unique_ptr<placard::Display> display =
	    placard::makeRecordingDisplay(settings, std::string_view(TOUR), list, error);
	if (!display)
		std::abort();
	placard::presentPackage(file, settings, *display, file.path);
	return std::move(list.shots);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	// As loadPackageFile finds the Package of a file on disk.
	const LoadedPackage file = loadPackage(
	    "announcement", MappedFile::of(std::vector<uint8_t>(data, data + size)), std::nullopt);

	const PackageInfo info = inspectPackage(file);
	const std::string text = describeText(file, info);
	const std::string json = describeJson(file, info);
	if (text.empty() || json.empty())
		std::abort();
	try {
		unpackPackage(file, info, unpackFolder(), true, quiet);
	} catch (const ToolError &) {
		// A Package that cannot be unpacked is a clear error, not a fault.
		return 0;
	}
	// What unpack accepts builds back, unless the Package breaks the
	// format's limits (a document beyond BLOCK_SIZE cannot be built again);
	// and what that build makes comes through unpack and build again byte
	// for byte.
	std::vector<uint8_t> built;
	if (info.problems.empty()) {
		built = buildFromFolder("unpacked");
	} else {
		try {
			built = placard::buildAnnouncement(
			            placard::resolveBuildOptions(fromUnpacked(), quiet, quiet), quiet)
			            .package;
		} catch (const ToolError &) {
			return 0;
		}
	}
	const LoadedPackage again =
	    loadPackage("built", MappedFile::of(built), std::optional<uint32_t>(0));
	if (info.problems.empty() && screensOf(file) != screensOf(again)) {
		std::fprintf(stderr, "a Package built from its unpacked folder presents otherwise\n");
		std::abort();
	}
	unpackPackage(again, inspectPackage(again), unpackFolder(), true, quiet);
	if (buildFromFolder("rebuilt") != built) {
		std::fprintf(stderr, "a Package built from an unpacked folder builds back otherwise\n");
		std::abort();
	}
	return 0;
}
