// Fuzz target: `placard build --from DIR`, with a hostile announcement.json
// beside small files (a picture, a document, a page, a file outside the
// folder reached by a link). The build must give a Package or the tool's
// own clear error, never crash, and never read the file outside.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "tool/build/build.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"

namespace fs = std::filesystem;

namespace {

void spit(const fs::path &file, const void *data, std::size_t size)
{
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

// One scratch folder for the whole fuzzing process, removed at its end:
// DIR/parts holds what `placard unpack` writes, DIR/secret.txt lies outside.
// The folder's files, made once.
fs::path makeFolder(const fs::path &path)
{
	const fs::path parts = path / "parts";
	fs::create_directory(parts);
	placard::IndexedImage picture;
	picture.width = 16;
	picture.height = 12;
	for (int i = 0; i < 16 * 12; ++i)
		picture.pixels.push_back(static_cast<uint8_t>(i % 4));
	picture.palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
	const std::vector<uint8_t> png = placard::encodeIndexedPng(picture);
	spit(parts / "picture.png", png.data(), png.size());
	const std::string document = "A document\r\nof two lines\r\n";
	spit(parts / "document.txt", document.data(), document.size());
	const std::string page = "Thanks\r\n";
	spit(parts / "page.txt", page.data(), page.size());
	const std::string secret = "SECRET-OUTSIDE-THE-FOLDER\n";
	spit(path / "secret.txt", secret.data(), secret.size());
	fs::create_symlink("../secret.txt", parts / "link.txt");
	return path;
}

const fs::path &folder()
{
	static const placard::fuzz::ScratchFolder scratch("placard-build-fuzz");
	static const fs::path path = makeFolder(scratch.path());
	return path;
}

bool contains(const std::vector<uint8_t> &bytes, std::string_view text)
{
	return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	const fs::path parts = folder() / "parts";
	spit(parts / "announcement.json", data, size);
	BuildOptions options;
	options.from = parts.string();
	options.output = (folder() / "never-written").string();
	options.packageOnly = true;
	try {
		const WarningSink quiet = [](const std::string &) {};
		const BuildResult r = buildAnnouncement(resolveBuildOptions(options, quiet, quiet), quiet);
		// Only the folder's own files: the text outside never gets in.
		if (contains(r.package, "SECRET-OUTSIDE"))
			std::abort();
	} catch (const ToolError &) {
		// A folder that cannot be built is a clear error, not a fault.
	}
	return 0;
}
