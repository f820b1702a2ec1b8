// The picture of `placard build`: read, scaled and mapped to the mode's
// colours; text art in the text colours as it is; from an unpacked folder
// its indexed PNG as it is.
#include <algorithm>
#include <memory>

#include "display/screen_image.h"
#include "package/package_format.h"
#include "pc/palettes.h"
#include "tool/art/ansi_art.h"
#include "tool/art/art_picture.h"
#include "tool/build/build.h"
#include "tool/build/build_steps.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_transforms.h"
#include "tool/image/png_io.h"
#include "tool/package/colors.h"

namespace placard::building {

namespace {

Picture pictureFromIndexedPng(const IndexedImage &png, const std::string &path, const KitMode &mode,
                              std::optional<int> paletteCount, const Recipe &recipe,
                              const WarningSink &warn)
{
	if (png.width > mode.width || png.height > mode.height)
		throw ToolError(path + ": the picture is " + std::to_string(png.width) + " x " +
		                std::to_string(png.height) + ", larger than mode " +
		                std::to_string(mode.code) + "'s screen of " + std::to_string(mode.width) +
		                " x " + std::to_string(mode.height));
	Picture p;
	IndexedPicture &ip = p.indexed;
	ip.width = png.width;
	ip.height = png.height;
	ip.pixels = png.pixels;
	for (std::size_t i = 0; i < ip.pixels.size(); ++i)
		if (ip.pixels[i] >= mode.colors)
			throw ToolError(path + ": pixel (" + std::to_string(i % png.width) + ", " +
			                std::to_string(i / png.width) + ") has colour index " +
			                std::to_string(ip.pixels[i]) + ", but mode " +
			                std::to_string(mode.code) + " has " + std::to_string(mode.colors) +
			                " colours");
	ip.palette = startPalette(mode);
	if (modeTakesPalette(mode.code)) {
		const int entries = std::min<int>(static_cast<int>(png.palette.size()), mode.colors);
		for (int i = 0; i < entries; ++i)
			ip.palette[i] = toRgb6(png.palette[i][0], png.palette[i][1], png.palette[i][2]);
		ip.paletteCount = paletteCount ? *paletteCount : std::max(entries - 1, 15);
		if (ip.paletteCount < 0 || ip.paletteCount > 255)
			throw ToolError(path + ": paletteCount " + std::to_string(ip.paletteCount) +
			                " is outside 0 to 255");
		ip.writesPalette = packageHasPalette(ip.paletteCount, mode.code);
		if (!ip.writesPalette)
			ip.palette = startPalette(mode);
		// The Package's own levels, where picture.png cannot hold them:
		// taken while the picture's colours are still the ones they show.
		if (recipe.palette && ip.writesPalette) {
			const std::vector<Rgb6> &raw = *recipe.palette;
			bool fits = raw.size() == static_cast<std::size_t>(ip.paletteCount) + 1;
			for (int i = 0; fits && i < entries && i < static_cast<int>(raw.size()); ++i)
				fits = ip.palette[i] == Rgb6{static_cast<uint8_t>(raw[i].r & 63),
				                             static_cast<uint8_t>(raw[i].g & 63),
				                             static_cast<uint8_t>(raw[i].b & 63)};
			if (fits)
				std::copy(raw.begin(), raw.end(), ip.palette.begin());
			else
				warn(path + ": its colours are not those of the palette in announcement.json, "
				            "which is left out");
		}
	} else {
		ip.paletteCount = paletteCount ? std::clamp(*paletteCount, 0, 255) : 0;
	}
	return p;
}

// Art in a mode that shows the 16 text colours, at its own size: the cells'
// colours are the picture's indices, exactly. The window's colours that the
// 16 lack follow them in a palette of the picture's own. Nothing where the
// art must be scaled or its colours mapped.
std::optional<Picture> artInTextColors(const ArtFile &art, const BuildOptions &o,
                                       const KitMode &mode, const PlacementOptions &place,
                                       const std::vector<Rgb6> &windowColors)
{
	const ArtPicture &a = art.picture;
	std::array<Rgb6, 256> palette = startPalette(mode);
	const bool textColors =
	    mode.colors >= 16 && std::equal(egaColors().begin(), egaColors().end(), palette.begin());
	const bool scaled = art.cellWidth == 9 && !o.mode;
	if (o.fit || o.crop || o.background || !textColors || scaled || a.width > mode.width ||
	    a.height > mode.height)
		return std::nullopt;
	Picture p;
	IndexedPicture &ip = p.indexed;
	int count = 16;
	for (const Rgb6 &c : windowColors) {
		const auto at = std::find(palette.begin(), palette.begin() + count, c);
		int index = static_cast<int>(at - palette.begin());
		if (at == palette.begin() + count) {
			if (modeTakesPalette(mode.code) && count < mode.colors)
				palette[static_cast<std::size_t>(count++)] = c;
			else
				index = nearestColor(c, palette, std::min(mode.colors, 256));
		}
		p.reservedIndex.push_back(index);
	}
	ip.palette = palette;
	if (modeTakesPalette(mode.code)) {
		ip.paletteCount = count - 1;
		ip.writesPalette = packageHasPalette(ip.paletteCount, mode.code);
	}
	ip.width = a.width;
	ip.height = a.height;
	ip.pixels = a.pixels;
	if (place.fullScreen && (a.width < mode.width || a.height < mode.height)) {
		const Layout l = planLayout(a.width, a.height, mode, place);
		ip.pixels =
		    placeOnScreen(ip.pixels, a.width, a.height, l.x, l.y, mode.width, mode.height, 0);
		ip.width = mode.width;
		ip.height = mode.height;
	}
	p.paletteMadeHere = modeTakesPalette(mode.code);
	return p;
}

// Art as an image to scale and map like any other. Art of 9-pixel letters
// in the default mode is drawn as the VGA draws it, 720 pixels across, and
// narrowed to the mode's 640: both fill a 4:3 monitor.
RgbImage artSource(const ArtFile &art, const BuildOptions &o, const KitMode &mode,
                   const std::string &path, const WarningSink &warn)
{
	RgbImage image = artAsRgb(art.picture);
	if (art.cellWidth != 9 || o.mode || o.fit || o.crop)
		return image;
	const int width = art.picture.width * 8 / 9;
	warn(path + ": its SAUCE record asks for letters 9 pixels wide: the " +
	     std::to_string(art.picture.width) + " pixels of its rows are narrowed to " +
	     std::to_string(width) + ", as a monitor shows them (--mode " +
	     std::to_string(mode.code == ART_MODE ? 26 : mode.code) + " keeps every pixel)");
	return resizeImage(image, width, image.height);
}

// A picture larger than the screen is refused by its size, before it is
// decoded, unless it is to be scaled.
void refuseTooLarge(const std::string &path, int w, int h, const KitMode &mode,
                    const PlacementOptions &place)
{
	if ((w > mode.width || h > mode.height) && !place.fit && !place.crop)
		throw ToolError(path + ": the image is " + std::to_string(w) + " x " + std::to_string(h) +
		                ", larger than mode " + std::to_string(mode.code) + "'s screen of " +
		                std::to_string(mode.width) + " x " + std::to_string(mode.height) +
		                " (--fit scales it down, --crop fills the screen and cuts the rest)");
}

// The picture read and scaled, planned from the screen back: only the part
// of it that reaches the screen is scaled, straight to its size there. A
// JPEG is decoded no larger than that.
RgbImage scaledPicture(const Sources &s, const std::optional<ArtFile> &art, const KitMode &mode,
                       const std::string &path, Layout &layout, const WarningSink &warn)
{
	const PlacementOptions &place = s.r.place;
	if (art) {
		const RgbImage source = artSource(*art, s.o, mode, path, warn);
		refuseTooLarge(path, source.width, source.height, mode, place);
		layout = planLayout(source.width, source.height, mode, place);
		return scaleImage(source, scalePlan(layout, source.width, source.height));
	}
	const Rgb6 &background = s.r.background;
	const auto planner = [&](int w, int h) {
		refuseTooLarge(path, w, h, mode, place);
		layout = planLayout(w, h, mode, place);
		return scalePlan(layout, w, h);
	};
	const std::array<uint8_t, 3> over{widenLevel(background.r), widenLevel(background.g),
	                                  widenLevel(background.b)};
	if (s.o.decoded)
		return scaleDecodedPicture(*s.o.decoded, path, planner, over);
	return loadPicture(path, planner, over, warn);
}

// The scaled picture in the mode's colours, placed on the screen over the
// background where it leaves some of it uncovered.
Picture mapPicture(const RgbImage &image, const Layout &layout, const ResolvedBuild &r,
                   const KitMode &mode, const std::vector<Rgb6> &windowColors,
                   const WarningSink &warn)
{
	// The window's colours keep their places among the reserved ones; the
	// background around the picture comes after them.
	const Rgb6 &background = r.background;
	std::vector<Rgb6> reserved = windowColors;
	const bool coversScreen = image.width == mode.width && image.height == mode.height;
	const bool around = r.place.fullScreen && !coversScreen;
	std::size_t backgroundSlot = reserved.size();
	if (around && (!r.backgroundIndex || modeTakesPalette(mode.code))) {
		backgroundSlot = static_cast<std::size_t>(
		    std::find(reserved.begin(), reserved.end(), background) - reserved.begin());
		if (backgroundSlot == reserved.size())
			reserved.push_back(background);
	}
	QuantizeOptions q;
	q.dither = r.dither;
	q.reserved = reserved;
	q.blackFirst = !r.place.fullScreen && !coversScreen;
	Quantized quantized = quantizePicture(image, mode, q);
	Picture picture;
	picture.indexed = std::move(quantized.picture);
	if (around) {
		int index = 0;
		if (modeTakesPalette(mode.code) || !r.backgroundIndex) {
			index = quantized.reservedIndex.at(backgroundSlot);
			if (!modeTakesPalette(mode.code) &&
			    !(picture.indexed.palette[static_cast<std::size_t>(index)] == background))
				warn("--background " + *r.given.background + ": mode " + std::to_string(mode.code) +
				     "'s palette has no such colour; taking " + "colour " + std::to_string(index) +
				     " " + rgbText(picture.indexed.palette[static_cast<std::size_t>(index)]) +
				     ", the nearest");
		} else {
			index = *r.backgroundIndex;
		}
		picture.indexed.pixels =
		    placeOnScreen(picture.indexed.pixels, picture.indexed.width, picture.indexed.height,
		                  layout.x, layout.y, mode.width, mode.height, static_cast<uint8_t>(index));
		picture.indexed.width = mode.width;
		picture.indexed.height = mode.height;
	}
	picture.paletteMadeHere = modeTakesPalette(mode.code);
	picture.reservedIndex = quantized.reservedIndex;
	return picture;
}

} // namespace

std::string pictureFile(const Sources &s)
{
	return s.o.image ? *s.o.image : fileInFolder(*s.o.from, "picture", *s.recipe.picture);
}

namespace {

Picture freshPicture(const Sources &s, const KitMode &mode, const std::vector<Rgb6> &windowColors,
                     const WarningSink &warn)
{
	const std::string imagePath = pictureFile(s);
	if (s.o.from)
		if (const std::optional<IndexedImage> png = readIndexedPng(imagePath))
			return pictureFromIndexedPng(*png, imagePath, mode, s.recipe.paletteCount, s.recipe,
			                             warn);
	std::optional<ArtFile> art;
	if (artPicture(s.o)) {
		TextOptions text;
		text.encoding = s.r.encoding;
		text.charset = s.r.charset;
		text.replace = s.o.replace;
		art = loadArtFile(imagePath, s.o.artTop, text, warn);
		if (const std::optional<Picture> direct =
		        artInTextColors(*art, s.o, mode, s.r.place, windowColors))
			return *direct;
	}
	Layout layout;
	const RgbImage image = scaledPicture(s, art, mode, imagePath, layout, warn);
	return mapPicture(image, layout, s.r, mode, windowColors, warn);
}

// Everything but the decoded picture itself that freshPicture reads of a
// build with a decoded picture.
std::string pictureKey(const Sources &s, const KitMode &mode, const std::vector<Rgb6> &reserved)
{
	const BuildOptions &o = s.o;
	const ResolvedBuild &r = s.r;
	std::string key = std::to_string(mode.code) + ' ' + o.image.value_or("") + ' ' +
	                  o.background.value_or("") + ' ' + std::to_string(r.place.fit) +
	                  std::to_string(r.place.crop) + std::to_string(r.place.upscale) +
	                  std::to_string(r.place.fullScreen) +
	                  std::to_string(static_cast<int>(r.place.position)) +
	                  std::to_string(static_cast<int>(r.dither)) + ' ' + rgbText(r.background) +
	                  ' ' + std::to_string(r.backgroundIndex.value_or(-1));
	for (const Rgb6 &c : reserved)
		key += ' ' + rgbText(c);
	return key;
}

} // namespace

} // namespace placard::building

namespace placard {

// The picture that a build with a decoded picture and a memo made last,
// with what it was made of and the warnings it gave.
struct PictureMemo {
	std::shared_ptr<const DecodedPicture> source;
	std::string key;
	building::Picture picture;
	std::vector<std::string> warnings;
};

std::shared_ptr<PictureMemo> makePictureMemo()
{
	return std::make_shared<PictureMemo>();
}

} // namespace placard

namespace placard::building {

// For a decoded picture with a memo, the memo's picture when it was made of
// the same, its warnings given again.
Picture makePicture(const Sources &s, const KitMode &mode, const std::vector<Rgb6> &windowColors,
                    const WarningSink &warn)
{
	if (!s.o.pictureMemo || !s.o.decoded || s.o.from || artPicture(s.o))
		return freshPicture(s, mode, windowColors, warn);
	PictureMemo &memo = *s.o.pictureMemo;
	const std::string key = pictureKey(s, mode, windowColors);
	if (memo.source != s.o.decoded || memo.key != key) {
		memo.source.reset();
		memo.warnings.clear();
		memo.picture = freshPicture(s, mode, windowColors,
		                            [&](const std::string &w) { memo.warnings.push_back(w); });
		memo.source = s.o.decoded;
		memo.key = key;
	}
	for (const std::string &w : memo.warnings)
		warn(w);
	return memo.picture;
}

} // namespace placard::building
