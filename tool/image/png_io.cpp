// Indexed PNG through libpng.
#include "tool/image/png_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

#include "tool/common/files.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/png_chunks.h"

namespace placard {

namespace {

// Where libpng's reads and writes go: memory.
struct Reader {
	// A view only: the caller's bytes must outlive the reading. `at` never passes bytes.size(),
	// which keeps the subtraction in readBytes from wrapping.
	std::span<const uint8_t> bytes;
	std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
	auto *r = static_cast<Reader *>(png_get_io_ptr(png));
	// png_error does not return; it goes through pngError to the setjmp of the core function that
	// is running, so the copy below never reads past the end.
	if (r->bytes.size() - r->at < n)
		png_error(png, "the PNG ends early");
	std::memcpy(out, r->bytes.data() + r->at, n);
	r->at += n;
}

void writeBytes(png_structp png, png_bytep data, png_size_t n)
{
	auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + n);
}

// Needed although it does nothing: given a null flush function, libpng may use its own, which
// would treat the output vector as a FILE.
void flushNothing(png_structp)
{
}

// libpng requires that an error handler not return. The message is copied before the jump because
// it may lie in a stack frame that the jump discards; the string belongs to the encoding or
// decoding function, which outlives the jump.
void pngError(png_structp png, png_const_charp message)
{
	auto *text = static_cast<std::string *>(png_get_error_ptr(png));
	if (text)
		*text = message;
	png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp)
{
}

// The libpng calls, each behind its own setjmp: these frames hold no C++
// objects that a longjmp could skip.
bool writeCore(png_structp png, png_infop info, std::vector<uint8_t> *out, png_uint_32 width,
               png_uint_32 height, const png_color *palette, int colors, png_bytepp rows)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	// The order matters: png_set_PLTE checks the number of colours against the colour type and
	// depth that png_set_IHDR has stored. An empty palette, or one of more than 256 colours, fails
	// there and gives false.
	png_set_write_fn(png, out, writeBytes, flushNothing);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_set_PLTE(png, info, palette, colors);
	png_write_info(png, info);
	png_write_rows(png, rows, height);
	png_write_end(png, info);
	return true;
}

bool readHeaderCore(png_structp png, png_infop info, Reader *reader, int &colorType,
                    png_uint_32 &width, png_uint_32 &height)
{
	// The results go to variables of the caller, not locals of this frame, whose values could be
	// indeterminate after a jump. They count only when this returns true.
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_set_read_fn(png, reader, readBytes);
	// decodeIndexedPng has already checked the signature and starts the reader at 8, so libpng
	// must be told not to expect it.
	png_set_sig_bytes(png, 8);
	// Limits set before the header is read: a larger picture fails in png_read_info, and both
	// sides fit an int later.
	png_set_user_limits(png, 32767, 32767);
	skipUnneededChunks(png);
	png_read_info(png, info);
	colorType = png_get_color_type(png, info);
	if (colorType == PNG_COLOR_TYPE_PALETTE) {
		// Unpacks small indexes to one byte a pixel, the layout of IndexedImage. Five pixels of 2
		// bits come as 2 bytes in the file and as 5 here; without this the rows would hold packed
		// bytes.
		if (png_get_bit_depth(png, info) < 8)
			png_set_packing(png);
		png_read_update_info(png, info);
	}
	width = png_get_image_width(png, info);
	height = png_get_image_height(png, info);
	return true;
}

bool readRowsCore(png_structp png, png_bytepp rows)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_read_image(png, rows);
	// Reads on to the end chunk, so a file cut off after its pixels still fails.
	png_read_end(png, nullptr);
	return true;
}

} // namespace

std::vector<uint8_t> encodeIndexedPng(const IndexedImage &image)
{
	std::vector<uint8_t> out;
	std::string why;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	// One test covers both failures, as `info` is null too when `png` is; the destroy call accepts
	// a null `png`.
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		throw ToolError("cannot make a PNG");
	}
	std::vector<png_color> palette(image.palette.size());
	for (std::size_t i = 0; i < palette.size(); ++i)
		palette[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
	std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
	// The rows point into image.pixels, which must hold width times height indexes. The cast only
	// satisfies libpng's type: writing does not change the rows.
	for (int y = 0; y < image.height; ++y)
		rows[y] =
		    const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width);
	const bool ok = writeCore(png, info, &out, static_cast<png_uint_32>(image.width),
	                          static_cast<png_uint_32>(image.height), palette.data(),
	                          static_cast<int>(palette.size()), rows.data());
	// The structs have no owner that would free them, so they are destroyed before anything is
	// thrown.
	png_destroy_write_struct(&png, &info);
	if (!ok)
		throw ToolError("cannot make a PNG (" + why + ")");
	return out;
}

std::optional<IndexedImage> readIndexedPng(const std::string &path)
{
	return decodeIndexedPng(readFileBytes(path, IMAGE_READ_LIMIT), path);
}

std::optional<IndexedImage> decodeIndexedPng(std::span<const uint8_t> bytes,
                                             const std::string &path)
{
	// Nothing is returned for input that is no PNG or, below, a PNG without a palette, so a caller
	// can try another way; a PNG that fails to read throws.
	if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
		return std::nullopt;
	Reader reader{bytes, 8};
	std::string why;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		throw ToolError(shown(path) + ": cannot read PNG");
	}
	int colorType = 0;
	png_uint_32 width = 0, height = 0;
	if (!readHeaderCore(png, info, &reader, colorType, width, height)) {
		png_destroy_read_struct(&png, &info, nullptr);
		throw ToolError(shown(path) + ": cannot read PNG (" + why + ")");
	}
	if (colorType != PNG_COLOR_TYPE_PALETTE) {
		png_destroy_read_struct(&png, &info, nullptr);
		return std::nullopt;
	}
	IndexedImage image;
	image.width = static_cast<int>(width);
	image.height = static_cast<int>(height);
	png_colorp palette = nullptr;
	int count = 0;
	// libpng keeps ownership of this palette, so the colours are copied out before the struct is
	// destroyed. There may be fewer than 256; encodeJpeg paints an index beyond them black.
	png_get_PLTE(png, info, &palette, &count);
	for (int i = 0; i < count; ++i)
		image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
	image.pixels.resize(static_cast<std::size_t>(width) * height);
	std::vector<png_bytep> rows(height);
	for (png_uint_32 y = 0; y < height; ++y)
		rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * width;
	const bool ok = readRowsCore(png, rows.data());
	png_destroy_read_struct(&png, &info, nullptr);
	if (!ok)
		throw ToolError(shown(path) + ": cannot read PNG (" + why + ")");
	return image;
}

} // namespace placard
