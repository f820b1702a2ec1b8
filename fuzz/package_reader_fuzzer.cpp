// Fuzz target: the authoring tool's Package reader, as `placard info` and
// `placard unpack` use it on a file that a person was sent. The input is the
// whole file: an announcement (a player with its stamped offset) or a bare
// Package. Reading, both descriptions and unpacking must neither crash nor
// fail in any way but the tool's own clear error; what unpack accepts must
// build back with `build --from`, and that build must come through unpack
// and build again to the same bytes.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tool/build.h"
#include "tool/inspect.h"
#include "tool/tool_error.h"

namespace {

// One scratch folder for the whole fuzzing process, removed at its end.
const std::string &unpackFolder()
{
	static const struct Folder {
		std::string path;
		Folder()
		{
			const char *base = std::getenv("TMPDIR");
			std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
			                      "/placard-reader-fuzz-XXXXXX";
			if (mkdtemp(pattern.data()) == nullptr)
				std::abort();
			path = pattern;
		}
		~Folder()
		{
			std::error_code ec;
			std::filesystem::remove_all(path, ec);
		}
	} folder;
	return folder.path;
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
	unpackPackage(again, inspectPackage(again), unpackFolder(), true, quiet);
	if (buildFromFolder("rebuilt") != built) {
		std::fprintf(stderr, "a Package built from an unpacked folder builds back otherwise\n");
		std::abort();
	}
	return 0;
}
