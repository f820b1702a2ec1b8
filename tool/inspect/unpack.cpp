// `placard unpack`: a Package taken apart into picture.png, document.txt,
// page.txt and announcement.json, which `placard build --from` makes into
// the same Package again.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "display/screen_image.h"
#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_io.h"
#include "tool/inspect/inspect.h"
#include "tool/inspect/verify.h"
#include "tool/package/announcement_json.h"
#include "tool/text/text_conversion.h"

namespace placard {

namespace {

// The picture's size as unpack writes it; throws where there is none.
std::pair<int, int> pictureSize(const LoadedPackage &file, const PackageInfo &info)
{
	if (!info.headerComplete || !info.kitMode)
		throw ToolError(
		    file.path + ": cannot unpack: " +
		    (info.problems.empty() ? std::string("no picture") : info.problems.front().message));
	const int width = std::clamp<int>(static_cast<int16_t>(info.pictureWidth), 0, info.screenWidth);
	const int height =
	    std::clamp<int>(static_cast<int16_t>(info.pictureHeight), 0, info.screenHeight);
	if (width == 0 || height == 0)
		throw ToolError(shown(file.path) + ": cannot unpack: the picture is " +
		                std::to_string(info.pictureWidth) + " x " +
		                std::to_string(info.pictureHeight) + " pixels, nothing to show");
	// Half a reading is no picture to write.
	if (info.outOfMemory ||
	    info.screenPixels.size() < static_cast<std::size_t>(info.screenWidth) *
	                                   static_cast<std::size_t>(info.screenHeight))
		throw std::bad_alloc();
	return {width, height};
}

// The picture as the player leaves it on the screen, with the colours that
// each value shows.
IndexedImage screenPicture(const PackageInfo &info, int width, int height)
{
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
	return png;
}

// What unpack writes must build back: each file within what build --from
// reads of it, and announcement.json read back as build reads it. The
// limits are made for any document and announcement.json; only a page
// longer than any the player shows can pass them.
void checkBuildsBack(const LoadedPackage &file, const std::string &folder,
                     const std::optional<std::string> &document,
                     const std::optional<std::string> &page, const std::string &recipe)
{
	const auto within = [&](const char *name, std::size_t size, std::size_t limit) {
		if (size > limit)
			throw ToolError(shown(file.path) + ": cannot unpack: " + name + " would take " +
			                std::to_string(size) + " bytes, more than the " +
			                std::to_string(limit) + " that placard build --from reads of it");
	};
	if (document)
		within(DOCUMENT_FILE, document->size(), DOCUMENT_READ_LIMIT);
	if (page)
		within(PAGE_FILE, page->size(), PAGE_READ_LIMIT);
	within(RECIPE_FILE, recipe.size(), RECIPE_READ_LIMIT);
	try {
		recipeFromText(recipe, (std::filesystem::path(folder) / RECIPE_FILE).string());
	} catch (const ToolError &e) {
		throw ToolError(shown(file.path) +
		                ": cannot unpack: placard build --from would not read the " + RECIPE_FILE +
		                " written: " + e.what());
	}
}

} // namespace

void unpackPackage(const LoadedPackage &file, const PackageInfo &info, const std::string &folder,
                   bool force, const std::function<void(const std::string &)> &warn)
{
	const auto [width, height] = pictureSize(file, info);
	for (const Finding &p : info.problems)
		warn(shown(file.path) + ": " + p.message);

	const bool page = info.hasPage && info.pageColorsComplete;
	std::optional<std::string> documentText, pageText;
	if (info.hasDocument)
		documentText = textToUtf8(info.document, TextKind::Document);
	if (page)
		pageText = textToUtf8(info.pageText, TextKind::Page);
	const std::string recipe = recipeJson(file, info, page);
	checkBuildsBack(file, folder, documentText, pageText, recipe);

	FolderOutput out(folder, force, {file.path});
	for (const char *name : {PICTURE_FILE, RECIPE_FILE})
		out.check(name);
	if (documentText)
		out.check(DOCUMENT_FILE);
	if (pageText)
		out.check(PAGE_FILE);
	out.add(PICTURE_FILE, encodeIndexedPng(screenPicture(info, width, height)));
	const auto add = [&out](const char *name, const std::string &text) {
		out.add(name, std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
	};
	if (documentText)
		add(DOCUMENT_FILE, *documentText);
	if (pageText)
		add(PAGE_FILE, *pageText);
	add(RECIPE_FILE, recipe);
	out.commit();
}

void runUnpack(const UnpackOptions &o, const std::function<void(const std::string &)> &warn)
{
	const Announcement a = openAnnouncement(o.file, o.offset);
	unpackPackage(a.file, a.info, o.folder, o.force, warn);
	std::printf("%s: unpacked into %s\n", o.file.c_str(), o.folder.c_str());
}

} // namespace placard
