// Picture files made for the tool's tests, in the formats of their own
// libraries: PNG (libpng), JPEG (TurboJPEG), WebP (libwebp), HEIC and AVIF
// (libheif), and the EXIF block that says how a photograph stands.
// Included only by the tool's tests, which link those libraries.
#pragma once

#include <libheif/heif.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace placard::test {

// libpng's output gathered in memory.
struct PngWriter {
	std::string bytes;
	static void write(png_structp png, png_bytep data, png_size_t n)
	{
		static_cast<PngWriter *>(png_get_io_ptr(png))
		    ->bytes.append(reinterpret_cast<char *>(data), n);
	}
	static void flush(png_structp) {}
};

// An RGB PNG of `rgb` (w x h, three bytes a pixel), interlaced (Adam7) or
// not, with an eXIf chunk of `exif` (a TIFF header and what follows) when
// given.
inline std::string pngOf(const std::vector<uint8_t> &rgb, int w, int h, bool interlaced = false,
                         const std::string &exif = {})
{
	PngWriter writer;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	png_set_write_fn(png, &writer, PngWriter::write, PngWriter::flush);
	png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
	             PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (!exif.empty())
		png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()),
		               reinterpret_cast<png_bytep>(const_cast<char *>(exif.data())));
	std::vector<uint8_t> copy = rgb;
	std::vector<png_bytep> rows;
	for (int y = 0; y < h; ++y)
		rows.push_back(&copy[static_cast<std::size_t>(y) * w * 3]);
	png_set_rows(png, info, rows.data());
	png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
	png_destroy_write_struct(&png, &info);
	return writer.bytes;
}

struct JpegOptions {
	int pixelFormat = TJPF_RGB; // TJPF_GRAY: one byte a pixel
	int subsampling = TJSAMP_444;
	int quality = 95;
	bool progressive = false;
};

// A JPEG of `pixels` (w x h), made by TurboJPEG.
inline std::string jpegOf(const std::vector<uint8_t> &pixels, int w, int h,
                          const JpegOptions &o = {})
{
	tjhandle tj = tjInitCompress();
	unsigned char *out = nullptr;
	unsigned long size = 0;
	tjCompress2(tj, pixels.data(), w, 0, h, o.pixelFormat, &out, &size, o.subsampling, o.quality,
	            o.progressive ? TJFLAG_PROGRESSIVE : 0);
	std::string s(reinterpret_cast<char *>(out), size);
	tjFree(out);
	tjDestroy(tj);
	return s;
}

// An EXIF block ("Exif\0\0" and a TIFF header) holding only Orientation.
inline std::string exifBlock(int orientation, bool bigEndian)
{
	std::string s("Exif\0\0", 6);
	const auto put16 = [&](uint32_t v) {
		if (bigEndian)
			s += {static_cast<char>(v >> 8), static_cast<char>(v)};
		else
			s += {static_cast<char>(v), static_cast<char>(v >> 8)};
	};
	const auto put32 = [&](uint32_t v) {
		if (bigEndian)
			put16(v >> 16), put16(v & 0xFFFF);
		else
			put16(v & 0xFFFF), put16(v >> 16);
	};
	s += bigEndian ? "MM" : "II";
	put16(42);
	put32(8); // the first IFD
	put16(1); // one entry:
	put16(0x0112), put16(3), put32(1), put16(static_cast<uint32_t>(orientation)), put16(0);
	put32(0); // no next IFD
	return s;
}

// A JPEG with `exif` put in an APP1 segment after its SOI.
inline std::string withExif(const std::string &jpeg, const std::string &exif)
{
	const std::size_t length = exif.size() + 2;
	return jpeg.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
	       static_cast<char>(length) + exif + jpeg.substr(2);
}

// A WebP of `rgb` (w x h, three bytes a pixel), lossless or not, with an
// EXIF chunk of `exif` (without its "Exif\0\0") when given.
inline std::string webpOf(const std::vector<uint8_t> &rgb, int w, int h, bool lossless,
                          const std::string &exif = {})
{
	uint8_t *out = nullptr;
	const std::size_t size = lossless ? WebPEncodeLosslessRGB(rgb.data(), w, h, w * 3, &out)
	                                  : WebPEncodeRGB(rgb.data(), w, h, w * 3, 95, &out);
	std::string s(reinterpret_cast<char *>(out), size);
	WebPFree(out);
	if (exif.empty())
		return s;
	WebPMux *mux = WebPMuxNew();
	const WebPData image{reinterpret_cast<const uint8_t *>(s.data()), s.size()};
	WebPMuxSetImage(mux, &image, 1);
	const WebPData chunk{reinterpret_cast<const uint8_t *>(exif.data()), exif.size()};
	WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
	WebPData assembled{};
	WebPMuxAssemble(mux, &assembled);
	std::string with(reinterpret_cast<const char *>(assembled.bytes), assembled.size);
	WebPDataClear(&assembled);
	WebPMuxDelete(mux);
	return with;
}

inline heif_error writeToString(heif_context *, const void *data, size_t size, void *userdata)
{
	static_cast<std::string *>(userdata)->append(static_cast<const char *>(data), size);
	return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A HEIC (HEVC) or AVIF (AV1) of `rgb`, w x h, with `orientation` written
// as the file's own rotation and mirroring (its irot and imir boxes).
inline std::string heifOf(const std::vector<uint8_t> &rgb, int w, int h, bool avif,
                          int orientation = 1)
{
	heif_context *ctx = heif_context_alloc();
	heif_encoder *encoder = nullptr;
	heif_error e = heif_context_get_encoder_for_format(
	    ctx, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder);
	if (e.code != heif_error_Ok)
		throw std::runtime_error(std::string("no encoder: ") + e.message);
	heif_encoder_set_lossy_quality(encoder, 90);
	heif_image *image = nullptr;
	heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
	heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
	int stride = 0;
	uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
	for (int y = 0; y < h; ++y)
		std::copy_n(&rgb[static_cast<std::size_t>(y) * w * 3], w * 3,
		            plane + static_cast<std::size_t>(y) * stride);
	heif_encoding_options *options = heif_encoding_options_alloc();
	options->image_orientation = static_cast<heif_orientation>(orientation);
	e = heif_context_encode_image(ctx, image, encoder, options, nullptr);
	if (e.code != heif_error_Ok)
		throw std::runtime_error(std::string("cannot encode: ") + e.message);
	heif_encoding_options_free(options);
	heif_encoder_release(encoder);
	heif_image_release(image);
	std::string s;
	heif_writer writer{1, writeToString};
	heif_context_write(ctx, &writer, &s);
	heif_context_free(ctx);
	return s;
}

// `file` with the first `ispe` box's width and height changed to w x h:
// a small picture that claims to be a huge one.
inline std::string claimingSize(std::string file, uint32_t w, uint32_t h)
{
	const std::size_t at = file.find("ispe");
	if (at == std::string::npos)
		throw std::runtime_error("no ispe box");
	for (int i = 0; i < 4; ++i) {
		file[at + 8 + i] = static_cast<char>(w >> (24 - 8 * i));
		file[at + 12 + i] = static_cast<char>(h >> (24 - 8 * i));
	}
	return file;
}

} // namespace placard::test
