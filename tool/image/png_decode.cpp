// Decoding PNG with libpng's row reader. libpng reports its errors by a
// long jump: the jump lands in readRows, whose frame holds nothing that
// needs destroying, and the C++ side (the sink, which may throw) is called
// between libpng's calls only.
#include "tool/image/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"
#include "tool/image/png_chunks.h"

namespace placard {

namespace {

struct Reader {
	std::span<const uint8_t> bytes;
	std::size_t at = 0;
	char message[200] = {};
};

void onError(png_structp png, png_const_charp message)
{
	auto *r = static_cast<Reader *>(png_get_error_ptr(png));
	std::snprintf(r->message, sizeof r->message, "%s", message);
	png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

void readBytes(png_structp png, png_bytep out, png_size_t n)
{
	auto *r = static_cast<Reader *>(png_get_io_ptr(png));
	if (r->bytes.size() - r->at < n)
		png_error(png, "ends early");
	std::memcpy(out, r->bytes.data() + r->at, n);
	r->at += n;
}

struct PngHandles {
	png_structp png = nullptr;
	png_infop info = nullptr;
	~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// One step of the decoding, between two calls to the sink.
enum class Step { Header, Row, Whole, End };

// Does `step`; false when libpng failed (its message in the reader).
bool run(PngHandles &h, Step step, png_bytep row, png_bytepp rows)
{
	if (setjmp(png_jmpbuf(h.png)))
		return false;
	switch (step) {
	case Step::Header:
		png_set_user_limits(h.png, 0x7fffffff, 0x7fffffff);
		skipUnneededChunks(h.png);
		png_read_info(h.png, h.info);
		png_set_expand(h.png);
		png_set_scale_16(h.png);
		png_set_gray_to_rgb(h.png);
		png_set_add_alpha(h.png, 0xFF, PNG_FILLER_AFTER);
		png_set_alpha_mode(h.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
		png_set_interlace_handling(h.png);
		png_read_update_info(h.png, h.info);
		break;
	case Step::Row:
		png_read_row(h.png, row, nullptr);
		break;
	case Step::Whole:
		png_read_image(h.png, rows);
		break;
	case Step::End:
		png_read_end(h.png, nullptr);
		break;
	}
	return true;
}

} // namespace

void decodePng(std::span<const uint8_t> bytes, const std::string &name, RowSink &rows)
{
	Reader reader;
	reader.bytes = bytes;
	PngHandles h;
	h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
	if (!h.png || !(h.info = png_create_info_struct(h.png)))
		throw ToolError(shown(name) + ": out of memory while decoding the PNG");
	png_set_read_fn(h.png, &reader, readBytes);
	const auto fail = [&] {
		const std::string failure = imageFailure(bytes, nullptr);
		if (failure == "the PNG ends early")
			throw ToolError(shown(name) + ": " + failure);
		throw ToolError(shown(name) + ": the PNG is damaged (" + reader.message + ")");
	};
	if (!run(h, Step::Header, nullptr, nullptr))
		fail();
	const auto width = static_cast<int>(png_get_image_width(h.png, h.info));
	const auto height = static_cast<int>(png_get_image_height(h.png, h.info));
	if (png_get_rowbytes(h.png, h.info) != static_cast<std::size_t>(width) * 4)
		throw ToolError(shown(name) + ": the PNG is of a kind that cannot be read");
	rows.begin(width, height, width, height);
	const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
	if (png_get_interlace_type(h.png, h.info) != PNG_INTERLACE_NONE) {
		// Its rows are complete only after the last of its seven passes.
		std::vector<uint8_t> whole(rowBytes * height);
		std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
		for (int y = 0; y < height; ++y)
			pointers[y] = &whole[rowBytes * y];
		if (!run(h, Step::Whole, nullptr, pointers.data()))
			fail();
		for (int y = 0; y < height; ++y)
			rows.row(pointers[y]);
	} else {
		std::vector<uint8_t> row(rowBytes);
		for (int y = 0; y < height; ++y) {
			if (!run(h, Step::Row, row.data(), nullptr))
				fail();
			rows.row(row.data());
		}
	}
	if (!run(h, Step::End, nullptr, nullptr))
		fail();
}

} // namespace placard
