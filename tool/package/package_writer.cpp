// Writing a Package.
#include "tool/package/package_writer.h"

#include <algorithm>

#include "package/package_format.h"
#include "package/package_records.h"

namespace placard {

namespace {

constexpr int MAX_RUN = 255;

void putRun(std::vector<uint8_t> &out, uint8_t colour, int length)
{
	out.push_back(colour);
	out.push_back(static_cast<uint8_t>(length));
}

} // namespace

void encodeRow(const uint8_t *row, int width, std::vector<uint8_t> &out)
{
	if (width <= 1) {
		putRun(out, width == 1 ? row[0] : 0, 1);
		return;
	}
	// The last pixel takes the colour of the one before it, as the decoder
	// paints it; the row's last run is then at least 2 long.
	auto colourAt = [&](int x) { return x == width - 1 ? row[width - 2] : row[x]; };
	int x = 0;
	while (x < width) {
		const uint8_t colour = colourAt(x);
		int end = x + 1;
		while (end < width && colourAt(end) == colour)
			++end;
		int length = end - x;
		const bool last = end == width;
		while (length > MAX_RUN) {
			// Keep the row's last part from being a single pixel: a run that
			// ends at width - 1 would end the row one pixel early.
			const int part = (last && length == MAX_RUN + 1) ? MAX_RUN - 1 : MAX_RUN;
			putRun(out, colour, part);
			length -= part;
		}
		putRun(out, colour, length);
		x = end;
	}
}

std::vector<uint8_t> writePackage(const PackageContent &c)
{
	std::vector<uint8_t> out;
	out.reserve(PICTURE_HEADER_SIZE + c.palette.size() * 3 + c.pixels.size() / 2 +
	            c.document.size() + 64);
	const PictureHeaderBytes header =
	    encodePictureHeader({c.modeCode, static_cast<int16_t>(c.width),
	                         static_cast<int16_t>(c.height), c.paletteCount});
	out.insert(out.end(), header.begin(), header.end());
	if (packageHasPalette(c.paletteCount, c.modeCode)) {
		for (int i = 0; i <= c.paletteCount; ++i) {
			const Rgb6 e = i < static_cast<int>(c.palette.size()) ? c.palette[i] : Rgb6{};
			out.push_back(e.r);
			out.push_back(e.g);
			out.push_back(e.b);
		}
	}
	for (int y = 0; y < c.height; ++y)
		encodeRow(c.pixels.data() + static_cast<std::size_t>(y) * c.width, c.width, out);

	const uint8_t nothingMore = 0;
	if (c.window) {
		out.push_back(SECTION_TEXT_WINDOW);
		const TextWindowSpecBytes record = encodeTextWindowSpec(*c.window);
		out.insert(out.end(), record.begin(), record.end());
		out.insert(out.end(), c.document.begin(), c.document.end());
		out.push_back(END_OF_TEXT);
	}
	if (c.page) {
		out.push_back(SECTION_TEXT_PAGE);
		out.push_back(c.page->background);
		out.push_back(c.page->textColor);
		out.insert(out.end(), c.page->text.begin(), c.page->text.end());
		out.push_back(END_OF_TEXT);
	} else {
		out.push_back(nothingMore);
	}
	return out;
}

} // namespace placard
