// `placard preview`: the screen as the presentation first waits for input,
// or as it waits after the keys, written as a PNG or a JPEG.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "display/display.h"
#include "display/display_factory.h"
#include "display/screen_image.h"
#include "pc/settings.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/jpeg_encode.h"
#include "tool/image/png_io.h"
#include "tool/package/package_file.h"
#include "tool/record/present.h"

namespace placard {

namespace {

// Graphics modes pixel for pixel with the palette they show; text mode
// from its 8 x 16 glyphs, with its 16 colours.
IndexedImage screenPng(const Screen &screen)
{
	IndexedImage png;
	if (screen.kind == ScreenKind::Graphics) {
		png.width = screen.width;
		png.height = screen.height;
		png.pixels = screen.pixels;
		for (int i = 0; i < 256; ++i) {
			const Rgb6 c = i < screen.colorCount ? screen.palette[i] : Rgb6{};
			png.palette.push_back({widenLevel(c.r), widenLevel(c.g), widenLevel(c.b)});
		}
	} else {
		ScreenImage shot;
		renderScreen(screen, shot);
		png.width = shot.width;
		png.height = shot.height;
		png.pixels.resize(shot.pixels.size());
		std::vector<uint32_t> colours;
		for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
			const uint32_t c = shot.pixels[i] & 0xFFFFFFu;
			auto at = std::find(colours.begin(), colours.end(), c);
			if (at == colours.end()) {
				colours.push_back(c);
				at = colours.end() - 1;
			}
			png.pixels[i] = static_cast<uint8_t>(at - colours.begin());
		}
		for (uint32_t c : colours)
			png.palette.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
			                       static_cast<uint8_t>(c)});
	}
	return png;
}

enum class PreviewFormat { Png, Jpeg };

// The format that the output's extension names: PNG for .png, JPEG for
// .jpg and .jpeg, in any case; a name without one (and -, standard output)
// gets PNG. Any other extension is refused rather than given bytes of
// another format.
PreviewFormat previewFormat(const std::string &output)
{
	if (isStandardOutput(output))
		return PreviewFormat::Png;
	std::string ext = std::filesystem::path(output).extension().string();
	std::transform(ext.begin(), ext.end(), ext.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	if (ext.empty() || ext == ".png")
		return PreviewFormat::Png;
	if (ext == ".jpg" || ext == ".jpeg")
		return PreviewFormat::Jpeg;
	throw UsageError("-o " + output +
	                 ": preview writes the format that the name's extension names: PNG (.png) or "
	                 "JPEG (.jpg, .jpeg)" +
	                 (ext == ".webp" ? "; WebP would need libwebp, which placard does not link"
	                                 : std::string()));
}

} // namespace

int runPreview(const PreviewOptions &o)
{
	Settings settings = presentSettings(o.adapter, o.noMouse);
	settings.display = DisplayKind::Headless;
	settings.inputScript.reset();
	settings.snapshotDir.reset();

	// Each key SETTLE_POLLS after the one before it, and the picture taken
	// SETTLE_POLLS after the last.
	std::string script;
	uint64_t keys = 0;
	if (o.keys) {
		std::string list = *o.keys;
		for (char &c : list)
			if (c == ',')
				c = ' ';
		std::istringstream words(list);
		for (std::string key; words >> key; ++keys)
			script += "key " + key + "\n";
	}
	std::string error;
	std::unique_ptr<Display> headless = makeHeadlessDisplay(settings, script, error);
	if (!headless)
		throw UsageError("--keys " + shown(o.keys.value_or("")) + ": " + error);
	const PreviewFormat format = previewFormat(o.output);
	const LoadedPackage file = o.open(o.file, o.offset).file;
	checkOutput(o.output, o.force, {o.file});
	const std::unique_ptr<Display> display =
	    stopAtPoll(std::move(headless), SETTLE_POLLS * (keys + 1));
	Screen screen;
	const int status = presentPackage(file, settings, *display, o.file, &screen);
	if (status == 1 && screen.kind == ScreenKind::Text)
		printUnsupported(file, settings, screen);

	const IndexedImage png = screenPng(screen);
	writeFileAtomically(o.output,
	                    format == PreviewFormat::Jpeg ? encodeJpeg(png) : encodeIndexedPng(png),
	                    false, o.force, {o.file});
	std::fprintf(summaryStream(o.output), "%s: %d x %d, the screen %s\n", o.output.c_str(),
	             png.width, png.height,
	             keys ? "after the keys" : "as the presentation first waits for input");
	return status;
}

} // namespace placard
