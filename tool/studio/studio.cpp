// The studio's page as the build put it together (tool/studio/CMakeLists.txt).
#include "tool/studio/studio.h"

#include <cstddef>
#include <cstdio>

#include "tool/common/files.h"
#include "tool/common/tool_error.h"

// Writes a web page linked into the program as a byte array to the output file named in the
// options. A size of zero marks a build without the page, which runStudio turns into an error
// before it touches the output.
extern const unsigned char PLACARD_STUDIO_PAGE[];
extern const std::size_t PLACARD_STUDIO_PAGE_SIZE;

namespace placard {

std::span<const unsigned char> studioPage()
{
	// A view of the linked array, not a copy, so it stays valid as long as the program runs.
	return {PLACARD_STUDIO_PAGE, PLACARD_STUDIO_PAGE_SIZE};
}

void runStudio(const StudioOptions &options)
{
	const std::span<const unsigned char> page = studioPage();
	if (page.empty())
		throw ToolError(
		    "this build of placard has no studio: it is built where emscripten "
		    "(Debian's emscripten) is installed and the sources of libimagequant and zlib "
		    "have been fetched (scripts/fetch-studio-sources)");
	checkOutput(options.output, options.force, {});
	writeFileAtomically(options.output, std::span<const uint8_t>(page.data(), page.size()), false,
	                    options.force, {});
	std::printf("%s: the studio, a page of %zu bytes\n", options.output.c_str(), page.size());
}

} // namespace placard
