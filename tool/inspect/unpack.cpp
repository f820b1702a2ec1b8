// `placard unpack`: a Package taken apart into picture.png, document.txt,
// page.txt and announcement.json, which `placard build --from` makes into
// the same Package again.
#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

#include "display/screen_image.h"
#include "tool/common/files.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"
#include "tool/inspect/inspect.h"
#include "tool/package/announcement_json.h"
#include "tool/text/text_conversion.h"

namespace placard {

void unpackPackage(const LoadedPackage &file, const PackageInfo &info, const std::string &folder,
                   bool force, const std::function<void(const std::string &)> &warn)
{
	if (!info.headerComplete || !info.kitMode)
		throw ToolError(
		    file.path + ": cannot unpack: " +
		    (info.problems.empty() ? std::string("no picture") : info.problems.front().message));
	const int width = std::clamp<int>(static_cast<int16_t>(info.pictureWidth), 0, info.screenWidth);
	const int height =
	    std::clamp<int>(static_cast<int16_t>(info.pictureHeight), 0, info.screenHeight);
	if (width == 0 || height == 0)
		throw ToolError(file.path + ": cannot unpack: the picture is " +
		                std::to_string(info.pictureWidth) + " x " +
		                std::to_string(info.pictureHeight) + " pixels, nothing to show");
	// Half a reading is no picture to write.
	if (info.outOfMemory ||
	    info.screenPixels.size() < static_cast<std::size_t>(info.screenWidth) *
	                                   static_cast<std::size_t>(info.screenHeight))
		throw std::bad_alloc();
	for (const Finding &p : info.problems)
		warn(file.path + ": " + p.message);

	FolderOutput out(folder, force, {file.path});
	const bool document = info.hasDocument;
	const bool page = info.hasPage && info.pageColorsComplete;
	for (const char *name : {"picture.png", "announcement.json"})
		out.check(name);
	if (document)
		out.check("document.txt");
	if (page)
		out.check("page.txt");

	// The picture as the player leaves it on the screen, with the colours
	// that each value shows.
	IndexedImage png;
	png.width = width;
	png.height = height;
	png.pixels.resize(static_cast<std::size_t>(width) * height);
	for (int y = 0; y < height; ++y)
		std::copy_n(info.screenPixels.begin() + static_cast<std::ptrdiff_t>(y) * info.screenWidth,
		            width, png.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
	// The DAC keeps a level's low 6 bits: the colours shown.
	for (int i = 0; i < info.colorCount; ++i) {
		const Rgb6 &c = info.shownPalette[i];
		png.palette.push_back({widenLevel(c.r & 63), widenLevel(c.g & 63), widenLevel(c.b & 63)});
	}
	out.add("picture.png", encodeIndexedPng(png));

	const auto add = [&out](const char *name, const std::string &text) {
		out.add(name, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
	};
	if (document)
		add("document.txt", textToUtf8(info.document, TextKind::Document));
	if (page)
		add("page.txt", textToUtf8(info.pageText, TextKind::Page));
	add(RECIPE_FILE, recipeJson(file, info, page));
	out.commit();
}

void runUnpack(const UnpackOptions &o, const std::function<void(const std::string &)> &warn)
{
	const LoadedPackage file = loadPackageFile(o.file, o.offset);
	unpackPackage(file, inspectPackage(file), o.folder, o.force, warn);
	std::printf("%s: unpacked into %s\n", o.file.c_str(), o.folder.c_str());
}

} // namespace placard
