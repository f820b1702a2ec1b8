// Fuzz target: `placard build PICTURE` with fuzzed PNG, JPEG, WebP, HEIC,
// AVIF, SVG, GIF, BMP and TGA bytes (EXIF Orientation among them) and
// fuzzed --mode, --fit, --crop, --no-upscale, --position, --background,
// --dither and --no-auto-orient. The build must give a Package or the tool's
// own clear error, never crash; run with -rss_limit_mb and
// -malloc_limit_mb (scripts/fuzz), a picture planned too large (a thin one
// scaled whole to cover the screen) is a fault found here.
//
// The input: four bytes of options, then the picture's bytes.
//   0: the mode, an index into MODES
//   1: bit 0 --fit, bit 1 --crop, bit 2 --no-upscale, bit 3 a --position,
//      bits 4-7 which (an index into POSITIONS)
//   2: --background: 0 none, 1-20 an index 0-19 (some past a mode's
//      colours), 21-40 a name, else #rrggbb made of the byte
//   3: bits 0-6 --dither, modulo 5: 0 none given, 1 floyd, 2 ordered,
//      3 none, 4 --no-dither; bit 7 --no-auto-orient
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/scratch_folder.h"
#include "tool/build/build.h"
#include "tool/common/tool_error.h"

namespace fs = std::filesystem;

namespace {

constexpr int MODES[] = {4, 5, 6, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr const char *POSITIONS[] = {"center", "top-left",    "top",    "top-right",   "left",
                                     "right",  "bottom-left", "bottom", "bottom-right"};
constexpr const char *NAMES[] = {"black",   "blue",  "green", "cyan",       "red",
                                 "magenta", "brown", "white", "light-blue", "yellow"};

// One scratch folder for the whole fuzzing process, removed at its end.
const fs::path &folder()
{
	static const placard::fuzz::ScratchFolder scratch("placard-picture-fuzz");
	return scratch.path();
}

// A PNG's chunks get their CRCs made right, so that mutations of a size or
// a colour type reach the decoder instead of its checksum test.
void fixPngChecksums(std::vector<uint8_t> &png)
{
	static constexpr uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	if (png.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, png.begin()))
		return;
	for (std::size_t at = 8; png.size() - at >= 12;) {
		const std::size_t length = static_cast<std::size_t>(png[at]) << 24 |
		                           static_cast<std::size_t>(png[at + 1]) << 16 |
		                           static_cast<std::size_t>(png[at + 2]) << 8 | png[at + 3];
		if (png.size() - at - 12 < length)
			return;
		const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
		for (int i = 0; i < 4; ++i)
			png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
		at += 12 + length;
	}
}

} // namespace

// Not leaks of ours: an SVG's text finds its fonts through fontconfig, and
// cairo draws it through its own caches of fonts and glyphs, both kept for
// the life of the process; and libheif's AV1 decoder leaves the 40 bytes of
// dav1d's data wrapper behind when an AVIF's data cannot be decoded
// (Debian's libheif 1.15).
extern "C" const char *__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	using namespace placard;
	if (size < 4)
		return 0;
	const fs::path picture = folder() / "picture";
	{
		std::vector<uint8_t> bytes(data + 4, data + size);
		fixPngChecksums(bytes);
		std::ofstream out(picture, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char *>(bytes.data()),
		          static_cast<std::streamsize>(bytes.size()));
	}
	BuildOptions options;
	options.image = picture.string();
	options.output = (folder() / "never-written").string();
	options.packageOnly = true;
	options.mode = std::to_string(MODES[data[0] % std::size(MODES)]);
	options.fit = data[1] & 1;
	options.crop = data[1] & 2;
	options.noUpscale = data[1] & 4;
	if (data[1] & 8)
		options.position = POSITIONS[(data[1] >> 4) % std::size(POSITIONS)];
	if (data[2] >= 1 && data[2] <= 20)
		options.background = std::to_string(data[2] - 1);
	else if (data[2] >= 21 && data[2] <= 40)
		options.background = NAMES[(data[2] - 21) % std::size(NAMES)];
	else if (data[2] > 40) {
		char hex[8];
		std::snprintf(hex, sizeof hex, "#%02x%02x%02x", data[2], 255 - data[2], data[2] / 2);
		options.background = hex;
	}
	options.noAutoOrient = data[3] & 0x80;
	switch ((data[3] & 0x7F) % 5) {
	case 1:
		options.dither = "floyd";
		break;
	case 2:
		options.dither = "ordered";
		break;
	case 3:
		options.dither = "none";
		break;
	case 4:
		options.noDither = true;
		break;
	default:
		break;
	}
	try {
		const WarningSink quiet = [](const std::string &) {};
		const BuildResult r = buildAnnouncement(resolveBuildOptions(options, quiet, quiet), quiet);
		if (r.width <= 0 || r.height <= 0 || r.package.empty())
			std::abort();
	} catch (const ToolError &) {
		// A picture that cannot be used is a clear error, not a fault.
	}
	return 0;
}
