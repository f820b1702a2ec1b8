// Fuzz target: the authoring tool's Package reader, as `placard info` and
// `placard unpack` use it on a file that a person was sent. The input is the
// whole file: an announcement (a player with its stamped offset) or a bare
// Package. Reading, both descriptions and unpacking must neither crash nor
// fail in any way but the tool's own clear error.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
		unpackPackage(file, info, unpackFolder(), true, [](const std::string &) {});
	} catch (const ToolError &) {
		// A Package that cannot be unpacked is a clear error, not a fault.
	}
	return 0;
}
