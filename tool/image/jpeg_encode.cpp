// The JPEG writer: libjpeg-turbo's compressor into memory, row by row from
// the indexed picture. libjpeg reports an error by calling error_exit,
// which must not return: it jumps back to where the compressor was set up.
#include "tool/image/jpeg_encode.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include "tool/common/tool_error.h"

namespace placard {

namespace {

struct EncodeErrors {
	jpeg_error_mgr base{};
	std::jmp_buf jump{};
	char message[JMSG_LENGTH_MAX] = {};
};

void onEncodeError(j_common_ptr cinfo)
{
	auto &errors = *reinterpret_cast<EncodeErrors *>(cinfo->err);
	(*cinfo->err->format_message)(cinfo, errors.message);
	std::longjmp(errors.jump, 1);
}

} // namespace

std::vector<uint8_t> encodeJpeg(const IndexedImage &image, int quality)
{
	if (image.width <= 0 || image.height <= 0 || image.width > JPEG_MAX_DIMENSION ||
	    image.height > JPEG_MAX_DIMENSION ||
	    image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
		throw ToolError("a picture of " + std::to_string(image.width) + " x " +
		                std::to_string(image.height) + " cannot be a JPEG");
	// Every row in RGB before the compressor starts: nothing below may
	// throw while libjpeg could jump over it.
	std::vector<JSAMPLE> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
	for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i) {
		const uint8_t index = image.pixels[i];
		const std::array<uint8_t, 3> c =
		    index < image.palette.size() ? image.palette[index] : std::array<uint8_t, 3>{};
		rgb[3 * i] = c[0];
		rgb[3 * i + 1] = c[1];
		rgb[3 * i + 2] = c[2];
	}

	jpeg_compress_struct cinfo{};
	EncodeErrors errors;
	cinfo.err = jpeg_std_error(&errors.base);
	errors.base.error_exit = onEncodeError;
	unsigned char *buffer = nullptr;
	unsigned long size = 0;
	if (setjmp(errors.jump)) {
		jpeg_destroy_compress(&cinfo);
		std::free(buffer);
		throw ToolError(std::string("cannot write the JPEG: ") + errors.message);
	}
	jpeg_create_compress(&cinfo);
	jpeg_mem_dest(&cinfo, &buffer, &size);
	cinfo.image_width = static_cast<JDIMENSION>(image.width);
	cinfo.image_height = static_cast<JDIMENSION>(image.height);
	cinfo.input_components = 3;
	cinfo.in_color_space = JCS_RGB;
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, quality, TRUE);
	jpeg_start_compress(&cinfo, TRUE);
	const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
	while (cinfo.next_scanline < cinfo.image_height) {
		JSAMPROW row = rgb.data() + cinfo.next_scanline * stride;
		jpeg_write_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	std::vector<uint8_t> bytes(buffer, buffer + size);
	std::free(buffer);
	return bytes;
}

} // namespace placard
