// Image files before they are decoded. The decoder (stb_image) reports its
// failures as short codes ("outofdata", "first not IHDR"); they are said
// here in words, by the file's kind as its first bytes show it.
#include "tool/image/image_file.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <stb_image.h>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/heif_decode.h"
#include "tool/image/jpeg_decode.h"
#include "tool/image/svg_decode.h"
#include "tool/image/webp_decode.h"

namespace placard {

namespace {

// Skips a GIF's data sub-blocks from `at`; false when the file ends first.
bool skipSubBlocks(std::span<const uint8_t> b, std::size_t &at, std::size_t &dataBytes)
{
	while (at < b.size()) {
		const std::size_t n = b[at++];
		if (n == 0)
			return true;
		if (b.size() - at < n)
			return false;
		at += n;
		dataBytes += n;
	}
	return false;
}

// A GIF must hold at least one image with data: the decoder makes a
// picture of the background colour of one without.
void checkGifHasImage(std::span<const uint8_t> b, const std::string &path)
{
	const auto fail = [&](const char *why) { throw ToolError(shown(path) + ": " + why); };
	if (b.size() < 13)
		fail("the GIF ends early");
	std::size_t at = 13;
	if (b[10] & 0x80)
		at += 3u << ((b[10] & 7) + 1); // the global colour table
	while (at < b.size()) {
		const uint8_t block = b[at++];
		if (block == 0x3B) // the trailer
			break;
		if (block == 0x21) { // an extension: its label, then sub-blocks
			std::size_t ignored = 0;
			if (++at > b.size() || !skipSubBlocks(b, at, ignored))
				fail("the GIF ends early, before its image data");
			continue;
		}
		if (block != 0x2C)
			fail("the GIF is damaged (a block of an unknown kind)");
		if (b.size() - at < 9)
			fail("the GIF ends early, in its image descriptor");
		const uint8_t flags = b[at + 8];
		at += 9;
		if (flags & 0x80)
			at += 3u << ((flags & 7) + 1); // a local colour table
		std::size_t data = 0;
		if (++at > b.size() || !skipSubBlocks(b, at, data) || data == 0)
			fail("the GIF ends early, in its image data");
		return;
	}
	fail("the GIF holds no image data");
}

// Whether a PNG's chunks run out before its IEND chunk: a file cut short,
// whatever the decoder made of the part that is there.
bool pngEndsEarly(std::span<const uint8_t> b)
{
	std::size_t at = 8;
	while (b.size() - at >= 12) {
		const uint32_t length = static_cast<uint32_t>(b[at]) << 24 |
		                        static_cast<uint32_t>(b[at + 1]) << 16 |
		                        static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
		if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0)
			return false;
		if (b.size() - at - 12 < length)
			return true;
		at += 12 + static_cast<std::size_t>(length);
	}
	return true;
}

} // namespace

std::string imageFailure(std::span<const uint8_t> bytes, const char *reason)
{
	const ImageKind kind = imageKindOf(bytes);
	const std::string the =
	    std::string("the ") + (kind != ImageKind::Unknown ? imageKindName(kind) : "image");
	const std::string_view r = reason ? reason : "";
	if (kind == ImageKind::Png && pngEndsEarly(bytes))
		return the + " ends early";
	// Asked for its size, the decoder tries every kind it knows and says
	// only that none fitted: a file with a known signature is broken.
	if (r == "unknown image type" || r == "bad png sig" || r == "not GIF" || r == "not BMP" ||
	    r == "no SOI")
		return kind != ImageKind::Unknown
		           ? the + " is damaged"
		           : "not a PNG, JPEG, WebP, HEIC, AVIF, SVG, GIF, BMP or TGA image";
	if (r == "outofdata" || r == "read past buffer" || r == "not enough pixels" || r == "no IDAT" ||
	    r == "no SOF" || r == "expected marker")
		return the + " ends early";
	if (r == "outofmem")
		return "out of memory while decoding " + the;
	if (r == "too large")
		return the + " is too large to decode";
	if (r.find("bit") != std::string_view::npos || r.find("unknown") != std::string_view::npos ||
	    r.find("unsupported") != std::string_view::npos)
		return the + " is of a kind that cannot be read";
	return the + " is damaged";
}

namespace {

uint32_t be32(std::span<const uint8_t> b, std::size_t at)
{
	return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
	       static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

uint32_t le(std::span<const uint8_t> b, std::size_t at, int bytes)
{
	uint32_t v = 0;
	for (int i = bytes - 1; i >= 0; --i)
		v = v << 8 | b[at + i];
	return v;
}

// The size that the header gives where it stands in a fixed place, and
// whether the picture is decoded whole: stb_image refuses the sizes beyond
// its own limits without saying what they are.
struct HeaderSize {
	uint64_t width = 0;
	uint64_t height = 0;
	bool whole = true;
};

std::optional<HeaderSize> fixedSize(ImageKind kind, std::span<const uint8_t> b)
{
	if (kind == ImageKind::Png && b.size() >= 29 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
		return HeaderSize{be32(b, 16), be32(b, 20), b[28] != 0};
	if (kind == ImageKind::Gif && b.size() >= 10)
		return HeaderSize{le(b, 6, 2), le(b, 8, 2)};
	if (kind == ImageKind::Bmp && b.size() >= 26) {
		if (le(b, 14, 4) == 12)
			return HeaderSize{le(b, 18, 2), le(b, 20, 2)};
		const auto height = static_cast<int32_t>(le(b, 22, 4));
		return HeaderSize{le(b, 18, 4), static_cast<uint64_t>(std::abs(int64_t{height}))};
	}
	return std::nullopt;
}

void checkPixels(const std::string &path, const HeaderSize &size)
{
	const uint64_t limit = size.whole ? WHOLE_PIXEL_LIMIT : PIXEL_LIMIT;
	if (size.width * size.height > limit || size.width > SIDE_LIMIT || size.height > SIDE_LIMIT)
		throw ToolError(shown(path) + ": the picture is " + std::to_string(size.width) + " x " +
		                std::to_string(size.height) + " pixels, too many to decode (more than " +
		                std::to_string(limit) + ", or a side of more than " +
		                std::to_string(SIDE_LIMIT) + ")");
}

uint64_t rowBytes(uint64_t width, uint64_t bitsPerPixel)
{
	return (width * bitsPerPixel + 31) / 32 * 4;
}

// Whether an uncompressed BMP holds fewer bytes than its rows take.
bool bmpEndsEarly(std::span<const uint8_t> b)
{
	if (b.size() < 30)
		return false;
	const uint64_t offset = le(b, 10, 4);
	uint64_t width = 0, height = 0, bits = 0, compression = 0;
	if (le(b, 14, 4) == 12) {
		width = le(b, 18, 2), height = le(b, 20, 2), bits = le(b, 24, 2);
	} else {
		if (b.size() < 34)
			return false;
		width = le(b, 18, 4);
		height = static_cast<uint64_t>(std::abs(int64_t{static_cast<int32_t>(le(b, 22, 4))}));
		bits = le(b, 28, 2), compression = le(b, 30, 4);
	}
	// Only the kinds whose rows have a fixed size: 0 plain, 3 and 6 with
	// bit fields.
	if (compression != 0 && compression != 3 && compression != 6)
		return false;
	return b.size() < offset + rowBytes(width, bits) * height;
}

// Whether a TGA's pixels, plain or run-length encoded, end before its
// last pixel.
bool tgaEndsEarly(std::span<const uint8_t> b)
{
	if (b.size() < 18)
		return false;
	const uint8_t type = b[2];
	const bool runs = type == 9 || type == 10 || type == 11;
	if (!runs && type != 1 && type != 2 && type != 3)
		return false;
	const uint64_t pixelBytes = (b[16] + 7u) / 8u;
	const uint64_t mapBytes = b[1] ? le(b, 5, 2) * ((b[7] + 7u) / 8u) : 0;
	const uint64_t pixels = le(b, 12, 2) * le(b, 14, 2);
	uint64_t at = 18 + b[0] + mapBytes;
	if (!runs)
		return b.size() < at + pixels * pixelBytes;
	for (uint64_t done = 0; done < pixels;) {
		if (at >= b.size())
			return true;
		const uint8_t packet = b[at++];
		const uint64_t n = (packet & 0x7Fu) + 1u;
		at += packet & 0x80 ? pixelBytes : n * pixelBytes;
		if (at > b.size())
			return true;
		done += n;
	}
	return false;
}

} // namespace

void warnIfEndsEarly(std::span<const uint8_t> bytes, const std::string &path,
                     const std::function<void(const std::string &)> &warn)
{
	const ImageKind kind = imageKindOf(bytes);
	const char *cut = nullptr;
	if (kind == ImageKind::Bmp && bmpEndsEarly(bytes))
		cut = "BMP";
	else if (kind == ImageKind::Unknown && tgaEndsEarly(bytes))
		cut = "TGA";
	if (cut)
		warn(shown(path) + ": the " + cut +
		     " is damaged, shown as the decoder made it out: it ends " +
		     "early, and the pixels past its end are black");
}

ImageHeader readImageHeader(std::span<const uint8_t> bytes, const std::string &path, bool asStored)
{
	if (bytes.empty())
		throw ToolError(shown(path) + ": the file is empty, not an image");
	const ImageKind kind = imageKindOf(bytes);
	// The formats of their own libraries, each of which checks its limits
	// as it reads the header.
	if (kind == ImageKind::Webp) {
		const std::array<int, 2> size = webpSize(bytes, path);
		checkPixels(path, {static_cast<uint64_t>(size[0]), static_cast<uint64_t>(size[1]), true});
		return {size[0], size[1]};
	}
	if (kind == ImageKind::Heic || kind == ImageKind::Avif) {
		const std::array<int, 2> size = heifSize(bytes, path, asStored);
		return {size[0], size[1]};
	}
	if (kind == ImageKind::Svg) {
		const std::array<int, 2> size = svgSize(bytes, path);
		return {size[0], size[1]};
	}
	const bool rows = kind == ImageKind::Png || kind == ImageKind::Jpeg;
	const std::optional<HeaderSize> fixed = fixedSize(kind, bytes);
	if (fixed)
		checkPixels(path, *fixed);
	int w = 0, h = 0, channels = 0;
	if (kind == ImageKind::Jpeg) {
		// Read as its decoder reads it: no other decoder tries a JPEG.
		const std::array<int, 2> size = jpegSize(bytes, path);
		w = size[0], h = size[1];
	} else if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
	                                  &channels)) {
		throw ToolError(shown(path) + ": " + imageFailure(bytes, stbi_failure_reason()));
	}
	if (kind == ImageKind::Gif)
		checkGifHasImage(bytes, path);
	if (w <= 0 || h <= 0)
		throw ToolError(shown(path) + ": the image has no pixels");
	checkPixels(path,
	            {static_cast<uint64_t>(w), static_cast<uint64_t>(h), fixed ? fixed->whole : !rows});
	return {w, h};
}

} // namespace placard
