// EXIF Orientation, found in the container of each format that carries it
// and read through libexif, and the turning of a picture by it.
#include "tool/image/orientation.h"

#include <cstring>
#include <memory>
#include <string>

#include <libexif/exif-data.h>

#include "tool/common/tool_error.h"
#include "tool/image/webp_decode.h"

namespace placard {

namespace {

// An EXIF block larger than this is not looked at: a JPEG's can be at most
// 64 KB, and a camera's fits in that.
constexpr std::size_t EXIF_BYTE_LIMIT = std::size_t(1) << 20;

constexpr uint8_t EXIF_HEADER[] = {'E', 'x', 'i', 'f', 0, 0};

// The size is compared first, so input shorter than the magic, or empty, is no match and nothing
// past its end is read.
bool startsWith(std::span<const uint8_t> b, std::string_view magic)
{
	return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

// Big-endian, the byte order of the lengths in both JPEG and PNG. The caller makes sure that b[at
// + 1] exists.
uint32_t be16(std::span<const uint8_t> b, std::size_t at)
{
	return static_cast<uint32_t>(b[at]) << 8 | b[at + 1];
}

uint32_t be32(std::span<const uint8_t> b, std::size_t at)
{
	return be16(b, at) << 16 | be16(b, at + 2);
}

// The payload of a JPEG's APP1 segment that begins "Exif\0\0", looked for
// among the segments before the first scan.
std::span<const uint8_t> jpegExif(std::span<const uint8_t> b)
{
	// Skips the start marker, which exifOrientation has matched before it calls this. From here on
	// `at` never passes b.size(), so the unsigned subtractions below cannot wrap.
	std::size_t at = 2;
	while (b.size() - at >= 4) {
		if (b[at] != 0xFF)
			return {};
		const uint8_t marker = b[at + 1];
		if (marker == 0xFF) { // a fill byte
			++at;
			continue;
		}
		if (marker == 0xDA || marker == 0xD9) // the first scan, or the end
			return {};
		// These markers stand alone. Reading a length after one would take the next marker for a
		// number and lose the place.
		if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
			at += 2;
			continue;
		}
		// The length counts its own two bytes but not the marker's: a length of 16 means 14 bytes
		// of payload from at + 4, and the next marker at at + 18.
		const std::size_t length = be16(b, at + 2);
		if (length < 2 || b.size() - at - 2 < length)
			return {};
		const std::span<const uint8_t> payload = b.subspan(at + 4, length - 2);
		if (marker == 0xE1 && startsWith(payload, {"Exif\0\0", 6}))
			return payload;
		at += 2 + length;
	}
	return {};
}

// The data of a PNG's eXIf chunk: a TIFF header and what follows.
std::span<const uint8_t> pngExif(std::span<const uint8_t> b)
{
	std::size_t at = 8;
	// A chunk has 12 bytes around its data: length, type and checksum, four each. With 26 bytes of
	// data in a chunk at 8, the data starts at 16 and the next chunk at 46. The checksum is not
	// verified here.
	while (b.size() - at >= 12) {
		const std::size_t length = be32(b, at);
		if (b.size() - at - 12 < length)
			return {};
		if (std::memcmp(b.data() + at + 4, "eXIf", 4) == 0)
			return b.subspan(at + 8, length);
		if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0)
			return {};
		at += 12 + length;
	}
	return {};
}

struct ExifDataUnref {
	void operator()(ExifData *d) const { exif_data_unref(d); }
};

} // namespace

Orientation orientationOfExif(std::span<const uint8_t> exif)
{
	// The upper limit also keeps the block's size well within the unsigned int that libexif takes.
	if (exif.empty() || exif.size() > EXIF_BYTE_LIMIT)
		return Orientation::Upright;
	// libexif wants the "Exif\0\0" that a JPEG's segment begins with.
	std::vector<uint8_t> block;
	// The length is given because a string_view made from the literal alone would end at its first
	// zero byte and match just "Exif".
	if (!startsWith(exif, {"Exif\0\0", 6}))
		block.assign(EXIF_HEADER, EXIF_HEADER + sizeof EXIF_HEADER);
	block.insert(block.end(), exif.begin(), exif.end());
	std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
	if (!data)
		throw std::bad_alloc();
	// With this option set, libexif adjusts the entries to the specification after loading them;
	// without it the tag is judged as the file stores it.
	exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
	exif_data_load_data(data.get(), block.data(), static_cast<unsigned int>(block.size()));
	ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
	// exif_get_short reads two bytes in the block's own byte order, so the format, the count and
	// the size are all checked before it is called.
	if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
	    entry->size < 2)
		return Orientation::Upright;
	const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
	// The range check comes before the cast: a stored 0 or 9 has no enumerator, and finish would
	// find no case for it.
	return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
}

Orientation exifOrientation(std::span<const uint8_t> bytes)
{
	if (startsWith(bytes, "\xFF\xD8\xFF"))
		return orientationOfExif(jpegExif(bytes));
	if (startsWith(bytes, "\x89PNG\r\n\x1a\n"))
		return orientationOfExif(pngExif(bytes));
	if (isWebp(bytes))
		return orientationOfExif(webpExif(bytes));
	return Orientation::Upright;
}

OrientingSink::OrientingSink(Orientation orientation, RowSink &inner, std::string name)
    : orientation_(orientation), inner_(inner), name_(std::move(name))
{
}

void OrientingSink::begin(int width, int height, int sourceWidth, int sourceHeight)
{
	if (orientation_ == Orientation::Upright) {
		inner_.begin(width, height, sourceWidth, sourceHeight);
		return;
	}
	// Multiplied in 64 bits, since two large int sides could overflow an int. At the limit of 2^25
	// pixels, held_ takes 128 MB. `inner_` hears nothing yet: its begin waits for finish.
	const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
	if (pixels > ORIENT_PIXEL_LIMIT)
		throw ToolError(name_ + ": the picture of " + std::to_string(width) + " x " +
		                std::to_string(height) + " pixels is too large to turn upright as its " +
		                "EXIF Orientation asks (more than " + std::to_string(ORIENT_PIXEL_LIMIT) +
		                " pixels); --no-auto-orient keeps it as it is stored");
	width_ = width, height_ = height;
	sourceWidth_ = sourceWidth, sourceHeight_ = sourceHeight;
	// Rows that never arrive stay zero, which is transparent black.
	held_.assign(static_cast<std::size_t>(pixels) * 4, 0);
}

void OrientingSink::row(const uint8_t *rgba)
{
	if (orientation_ == Orientation::Upright) {
		inner_.row(rgba);
		return;
	}
	// Rows beyond the announced height are counted but not stored, so the copy stays inside held_.
	if (rows_ < height_)
		std::memcpy(&held_[static_cast<std::size_t>(rows_) * width_ * 4], rgba,
		            static_cast<std::size_t>(width_) * 4);
	++rows_;
}

void OrientingSink::finish()
{
	if (orientation_ == Orientation::Upright)
		return;
	const int w = width_, h = height_;
	const bool swaps = swapsSides(orientation_);
	const int outWidth = swaps ? h : w, outHeight = swaps ? w : h;
	// The source size changes places along with the decoded one. A 4000 x 3000 photograph decoded
	// at 1000 x 750 and turned right begins as 750 x 1000 from 3000 x 4000.
	if (swaps)
		inner_.begin(outWidth, outHeight, sourceHeight_, sourceWidth_);
	else
		inner_.begin(outWidth, outHeight, sourceWidth_, sourceHeight_);
	std::vector<uint8_t> line(static_cast<std::size_t>(outWidth) * 4);
	for (int y = 0; y < outHeight; ++y) {
		for (int x = 0; x < outWidth; ++x) {
			// The stored pixel that shows at (x, y) once turned.
			int sx = x, sy = y;
			// Works backwards from each output pixel, so every one is filled exactly once. For
			// TurnedRight with w = 3 and h = 2 the output is 2 x 3: its (0, 0) comes from stored
			// (0, 1), the bottom left, and its (1, 0) from stored (0, 0), as a clockwise turn
			// needs.
			switch (orientation_) {
			case Orientation::Upright:
				break;
			case Orientation::MirroredAcross:
				sx = w - 1 - x;
				break;
			case Orientation::UpsideDown:
				sx = w - 1 - x, sy = h - 1 - y;
				break;
			case Orientation::MirroredDown:
				sy = h - 1 - y;
				break;
			case Orientation::Transposed:
				sx = y, sy = x;
				break;
			case Orientation::TurnedRight:
				sx = y, sy = h - 1 - x;
				break;
			case Orientation::Transversed:
				sx = w - 1 - y, sy = h - 1 - x;
				break;
			case Orientation::TurnedLeft:
				sx = w - 1 - y, sy = x;
				break;
			}
			std::memcpy(&line[static_cast<std::size_t>(x) * 4],
			            &held_[(static_cast<std::size_t>(sy) * w + sx) * 4], 4);
		}
		inner_.row(line.data());
	}
	held_.clear();
	held_.shrink_to_fit();
}

} // namespace placard
