// PNG files by hand: the signature, IHDR, PLTE for indexed pictures, one
// IDAT of the deflated rows (filter 0 on every row, which costs nothing
// and suits indexed pictures) and IEND, each chunk with its CRC.
//
// The rows are deflated by the back ends' own small writer
// (display/deflate_writer.h), which looks for the repeats of the pixel
// before and of the row above.
#include "display/headless/private/png_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <vector>

#include "display/deflate_writer.h"
#include "display/screen_image.h"

namespace placard {

namespace {

constexpr uint8_t COLOR_TYPE_RGB = 2;
constexpr uint8_t COLOR_TYPE_INDEXED = 3;
// PNG allows 2^31 - 1 pixels a side; the rows of filter bytes and RGB
// must also fit a 32-bit length.
constexpr int64_t LARGEST_IMAGE_BYTES = std::numeric_limits<uint32_t>::max() / 2;

constexpr std::array<uint32_t, 256> makeCrcTable()
{
	std::array<uint32_t, 256> table{};
	for (uint32_t n = 0; n < 256; ++n) {
		uint32_t c = n;
		for (int k = 0; k < 8; ++k)
			c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
		table[n] = c;
	}
	return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = makeCrcTable();

uint32_t crc32Of(const uint8_t *p, size_t n)
{
	uint32_t c = 0xFFFFFFFFu;
	for (size_t i = 0; i < n; ++i)
		c = CRC_TABLE[(c ^ p[i]) & 0xFF] ^ (c >> 8);
	return c ^ 0xFFFFFFFFu;
}

void putUint32(std::string &out, uint32_t v)
{
	out.push_back(static_cast<char>(v >> 24));
	out.push_back(static_cast<char>(v >> 16));
	out.push_back(static_cast<char>(v >> 8));
	out.push_back(static_cast<char>(v));
}

void putChunk(std::string &out, const char type[4], std::string_view data)
{
	putUint32(out, static_cast<uint32_t>(data.size()));
	const size_t typeAt = out.size();
	out.append(type, 4);
	out.append(data);
	// The CRC covers the type and the data.
	const auto *bytes = reinterpret_cast<const uint8_t *>(out.data() + typeAt);
	putUint32(out, crc32Of(bytes, 4 + data.size()));
}

bool sizeFits(int width, int height, int bytesPerPixel)
{
	if (width <= 0 || height <= 0)
		return false;
	const int64_t rowBytes = 1 + static_cast<int64_t>(width) * bytesPerPixel;
	return rowBytes * height <= LARGEST_IMAGE_BYTES;
}

// `rows` holds each row as its filter byte (0) and its pixel bytes.
std::string finishPng(int width, int height, uint8_t colorType, const std::string &palette,
                      const std::vector<uint8_t> &rows)
{
	const int pixelBytes = colorType == COLOR_TYPE_INDEXED ? 1 : 3;
	const int64_t rowBytes = 1 + static_cast<int64_t>(width) * pixelBytes;
	std::vector<uint8_t> deflated;
	appendZlib(rows, static_cast<size_t>(pixelBytes), static_cast<size_t>(rowBytes), deflated);

	std::string header;
	putUint32(header, static_cast<uint32_t>(width));
	putUint32(header, static_cast<uint32_t>(height));
	header.push_back(8); // bits per sample
	header.push_back(static_cast<char>(colorType));
	header.append(3, '\0'); // deflate, adaptive filtering, no interlace

	std::string png("\x89PNG\r\n\x1a\n", 8);
	png.reserve(png.size() + 3 * 12 + header.size() + palette.size() + deflated.size() + 12);
	putChunk(png, "IHDR", header);
	if (!palette.empty())
		putChunk(png, "PLTE", palette);
	putChunk(png, "IDAT",
	         std::string_view(reinterpret_cast<const char *>(deflated.data()), deflated.size()));
	putChunk(png, "IEND", {});
	return png;
}

} // namespace

std::string encodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                             std::span<const uint32_t> palette)
{
	if (!sizeFits(width, height, 1) || palette.empty() || palette.size() > 256 ||
	    indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return {};
	// A decoder may reject an index beyond the palette: the palette must
	// reach the highest index used.
	const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
	const uint8_t highest = *std::max_element(indices.begin(), indices.begin() + pixelCount);
	if (highest >= palette.size())
		return {};

	std::string plte;
	plte.reserve(palette.size() * 3);
	for (const uint32_t c : palette) {
		plte.push_back(static_cast<char>(c >> 16));
		plte.push_back(static_cast<char>(c >> 8));
		plte.push_back(static_cast<char>(c));
	}
	const size_t w = static_cast<size_t>(width);
	std::vector<uint8_t> rows((w + 1) * static_cast<size_t>(height));
	for (size_t y = 0, h = static_cast<size_t>(height); y < h; ++y) {
		rows[y * (w + 1)] = 0;
		std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(y * w), w,
		            rows.begin() + static_cast<std::ptrdiff_t>(y * (w + 1) + 1));
	}
	return finishPng(width, height, COLOR_TYPE_INDEXED, plte, rows);
}

std::string encodeRgbPng(int width, int height, std::span<const uint32_t> pixels)
{
	if (!sizeFits(width, height, 3) ||
	    pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
		return {};
	const size_t w = static_cast<size_t>(width);
	std::vector<uint8_t> rows((3 * w + 1) * static_cast<size_t>(height));
	uint8_t *out = rows.data();
	const uint32_t *in = pixels.data();
	for (size_t y = 0, h = static_cast<size_t>(height); y < h; ++y) {
		*out++ = 0;
		for (size_t x = 0; x < w; ++x) {
			const uint32_t p = *in++;
			*out++ = static_cast<uint8_t>(p >> 16);
			*out++ = static_cast<uint8_t>(p >> 8);
			*out++ = static_cast<uint8_t>(p);
		}
	}
	return finishPng(width, height, COLOR_TYPE_RGB, {}, rows);
}

std::string encodeScreenPng(const Screen &screen)
{
	if (screen.kind == ScreenKind::Graphics) {
		if (screen.width <= 0 || screen.height <= 0)
			return {};
		// Pixel values index the whole 256-entry palette, as renderScreen
		// shows them; the pixels the buffer lacks show colour 0.
		const size_t count = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
		std::span<const uint8_t> indices(screen.pixels);
		std::vector<uint8_t> padded;
		if (indices.size() < count) {
			padded.assign(indices.begin(), indices.end());
			padded.resize(count, 0);
			indices = padded;
		}
		indices = indices.first(count);
		const size_t used = 1 + *std::max_element(indices.begin(), indices.end());
		std::vector<uint32_t> palette(used);
		for (size_t i = 0; i < used; ++i)
			palette[i] = rgbOf(screen.palette[i]);
		return encodeIndexedPng(screen.width, screen.height, indices, palette);
	}
	ScreenImage image;
	renderScreen(screen, image);
	return encodeRgbPng(image.width, image.height, image.pixels);
}

} // namespace placard
