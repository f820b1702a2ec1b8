// Colour mapping of pictures.
//
// Colours are compared as the monitor shows them: 6-bit levels widened to 8
// bits. A picture that already has few enough colours keeps them exactly;
// otherwise modes that take a palette get one made for the picture, and the
// lower modes are dithered onto their fixed colours.
#include "tool/image/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <libimagequant.h>
#include <unistd.h>
#if PLACARD_HAVE_OPENMP
#include <omp.h>
#endif

#include "display/screen_image.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_scaler.h"

namespace placard {

namespace {

constexpr int MIN_PALETTE_ENTRIES = 16; // paletteCount 15: the palette is present
#if PLACARD_HAVE_OPENMP
constexpr int QUANTIZER_THREADS = 4;
#endif

uint32_t key(const Rgb6 &c)
{
	return static_cast<uint32_t>(c.r) << 12 | static_cast<uint32_t>(c.g) << 6 | c.b;
}

int distance(int r, int g, int b, const Rgb6 &c)
{
	const int dr = r - widenLevel(c.r), dg = g - widenLevel(c.g), db = b - widenLevel(c.b);
	return dr * dr + dg * dg + db * db;
}

int nearest(int r, int g, int b, const std::array<Rgb6, 256> &palette, int count)
{
	int best = 0, bestDistance = 1 << 30;
	for (int i = 0; i < count; ++i) {
		const int d = distance(r, g, b, palette[i]);
		if (d < bestDistance)
			best = i, bestDistance = d;
	}
	return best;
}

// The picture's different colours in 6-bit levels, as far as `limit`.
struct ColourCensus {
	std::vector<Rgb6> distinct; // in order of first appearance
	bool overLimit = false;
};

ColourCensus census(const RgbImage &image, std::size_t limit)
{
	ColourCensus result;
	std::vector<uint8_t> seen(1 << 18, 0);
	const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
	for (std::size_t i = 0; i < n; ++i) {
		const Rgb6 c = toRgb6(image.rgb[i * 3], image.rgb[i * 3 + 1], image.rgb[i * 3 + 2]);
		uint8_t &s = seen[key(c)];
		if (!s) {
			s = 1;
			result.distinct.push_back(c);
			if (result.distinct.size() > limit) {
				result.overLimit = true;
				return result;
			}
		}
	}
	return result;
}

void mapExactly(const RgbImage &image, const std::array<Rgb6, 256> &palette, int count,
                IndexedPicture &out)
{
	std::vector<int16_t> index(1 << 18, -1);
	for (int i = count - 1; i >= 0; --i)
		index[key(palette[i])] = static_cast<int16_t>(i);
	const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
	for (std::size_t i = 0; i < n; ++i) {
		const int16_t v =
		    index[key(toRgb6(image.rgb[i * 3], image.rgb[i * 3 + 1], image.rgb[i * 3 + 2]))];
		out.pixels[i] = static_cast<uint8_t>(std::max<int16_t>(v, 0));
	}
}

// Floyd-Steinberg error diffusion onto a fixed palette, serpentine.
void ditherOnto(const RgbImage &image, const std::array<Rgb6, 256> &palette, int count, bool dither,
                IndexedPicture &out)
{
	const int w = image.width, h = image.height;
	std::vector<float> current(static_cast<std::size_t>(w + 2) * 3, 0.0f),
	    next(current.size(), 0.0f);
	for (int y = 0; y < h; ++y) {
		const bool leftToRight = y % 2 == 0;
		std::fill(next.begin(), next.end(), 0.0f);
		for (int k = 0; k < w; ++k) {
			const int x = leftToRight ? k : w - 1 - k;
			const uint8_t *px = &image.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
			float want[3];
			for (int c = 0; c < 3; ++c)
				want[c] =
				    std::clamp(px[c] + (dither ? current[(x + 1) * 3 + c] : 0.0f), 0.0f, 255.0f);
			const int i = nearest(static_cast<int>(std::lround(want[0])),
			                      static_cast<int>(std::lround(want[1])),
			                      static_cast<int>(std::lround(want[2])), palette, count);
			out.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(i);
			if (!dither)
				continue;
			const uint8_t got[3] = {widenLevel(palette[i].r), widenLevel(palette[i].g),
			                        widenLevel(palette[i].b)};
			const int ahead = leftToRight ? 1 : -1;
			for (int c = 0; c < 3; ++c) {
				const float e = want[c] - got[c];
				current[(x + 1 + ahead) * 3 + c] += e * 7.0f / 16.0f;
				next[(x + 1 - ahead) * 3 + c] += e * 3.0f / 16.0f;
				next[(x + 1) * 3 + c] += e * 5.0f / 16.0f;
				next[(x + 1 + ahead) * 3 + c] += e * 1.0f / 16.0f;
			}
		}
		std::swap(current, next);
	}
}

// Ordered dithering onto a fixed palette: each pixel is moved by the 8 x 8
// Bayer threshold, scaled to the palette's spacing, before its nearest
// colour is taken: the regular cross-hatch of the 4- and 16-colour modes.
void orderedOnto(const RgbImage &image, const std::array<Rgb6, 256> &palette, int count,
                 IndexedPicture &out)
{
	static constexpr int BAYER[8][8] = {
	    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
	    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
	    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
	    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
	// The step between neighbouring colours, roughly: black and white need
	// the full range, the EGA colours a third of it.
	const int spread = count <= 2 ? 255 : count <= 4 ? 170 : count <= 16 ? 85 : 32;
	// The nearest colour of each 6-bit level triple, found once; a colour
	// that the palette holds exactly stays as it is, undithered.
	std::vector<int16_t> memo(1 << 18, -1);
	std::vector<int16_t> exact(1 << 18, -1);
	for (int i = count - 1; i >= 0; --i)
		exact[key(palette[i])] = static_cast<int16_t>(i);
	const int w = image.width, h = image.height;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const uint8_t *px = &image.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
			if (const int16_t e = exact[key(toRgb6(px[0], px[1], px[2]))]; e >= 0) {
				out.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(e);
				continue;
			}
			const int t = (2 * BAYER[y & 7][x & 7] + 1 - 64) * spread / 128;
			uint8_t want[3];
			for (int c = 0; c < 3; ++c)
				want[c] = static_cast<uint8_t>(std::clamp(px[c] + t, 0, 255));
			const Rgb6 level = toRgb6(want[0], want[1], want[2]);
			int16_t &m = memo[key(level)];
			if (m < 0)
				m = static_cast<int16_t>(nearestColor(level, palette, count));
			out.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(m);
		}
}

// The colour quantizer does not check its allocations: one that fails ends
// the program here, with the line that every lack of memory gets, before
// the quantizer could go on with nothing. No output is under way while it
// runs.
extern "C" void *quantizerAlloc(std::size_t n)
{
	void *p = std::malloc(n);
	if (p == nullptr && n != 0) {
		static constexpr char message[] = "placard: out of memory\n";
		[[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
		::_exit(EXIT_FAILED);
	}
	return p;
}

extern "C" void quantizerFree(void *p)
{
	std::free(p);
}

struct LiqDeleter {
	void operator()(liq_attr *a) const { liq_attr_destroy(a); }
	void operator()(liq_image *i) const { liq_image_destroy(i); }
	void operator()(liq_result *r) const { liq_result_destroy(r); }
};

// A palette of up to `capacity` entries made for the picture, the reserved
// colours among them.
void makePalette(const RgbImage &image, int capacity, const QuantizeOptions &options, Quantized &q)
{
	const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
	std::vector<uint8_t> rgba(n * 4);
	for (std::size_t i = 0; i < n; ++i) {
		std::memcpy(&rgba[i * 4], &image.rgb[i * 3], 3);
		rgba[i * 4 + 3] = 255;
	}
#if PLACARD_HAVE_OPENMP
	// libimagequant's threads wait by spinning: beyond a few they cost more
	// than they bring, and on a busy machine many times more.
	omp_set_num_threads(std::min(omp_get_num_procs(), QUANTIZER_THREADS));
#endif
	std::unique_ptr<liq_attr, LiqDeleter> attr(
	    liq_attr_create_with_allocator(quantizerAlloc, quantizerFree));
	if (!attr)
		throw ToolError("cannot start the colour quantizer");
	liq_set_max_colors(attr.get(), capacity);
	liq_set_min_posterization(attr.get(), 2); // the DAC has 6-bit levels
	liq_set_speed(attr.get(), 4);
	std::unique_ptr<liq_image, LiqDeleter> img(
	    liq_image_create_rgba(attr.get(), rgba.data(), image.width, image.height, 0));
	if (!img)
		throw ToolError("the colour quantizer cannot take a picture of " +
		                std::to_string(image.width) + " x " + std::to_string(image.height));
	for (const Rgb6 &c : options.reserved)
		liq_image_add_fixed_color(
		    img.get(), liq_color{widenLevel(c.r), widenLevel(c.g), widenLevel(c.b), 255});
	liq_result *raw = nullptr;
	if (liq_image_quantize(img.get(), attr.get(), &raw) != LIQ_OK || !raw)
		throw ToolError("the colour quantizer failed on the picture");
	std::unique_ptr<liq_result, LiqDeleter> result(raw);
	liq_set_dithering_level(result.get(), options.dither == Dither::Floyd ? 1.0f : 0.0f);
	const bool ordered = options.dither == Dither::Ordered;
	if (!ordered &&
	    liq_write_remapped_image(result.get(), img.get(), q.picture.pixels.data(), n) != LIQ_OK)
		throw ToolError("the colour quantizer could not map the picture");
	const liq_palette *palette = liq_get_palette(result.get());
	const int count = static_cast<int>(palette->count);
	for (int i = 0; i < count; ++i)
		q.picture.palette[i] =
		    toRgb6(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b);
	if (ordered)
		orderedOnto(image, q.picture.palette, count, q.picture);
	// Reserved colours: the entry that holds each, made exact.
	for (const Rgb6 &c : options.reserved) {
		int found = -1;
		for (int i = 0; i < count && found < 0; ++i)
			if (q.picture.palette[i] == c)
				found = i;
		if (found < 0) {
			found = nearest(widenLevel(c.r), widenLevel(c.g), widenLevel(c.b), q.picture.palette,
			                count);
			q.picture.palette[found] = c;
		}
		q.reservedIndex.push_back(found);
	}
	q.picture.paletteCount = count - 1;
}

} // namespace

Rgb6 toRgb6(uint8_t r, uint8_t g, uint8_t b)
{
	auto level = [](uint8_t v) { return static_cast<uint8_t>((v * 63 + 127) / 255); };
	return {level(r), level(g), level(b)};
}

int nearestColor(const Rgb6 &c, const std::array<Rgb6, 256> &palette, int count)
{
	return nearest(widenLevel(c.r), widenLevel(c.g), widenLevel(c.b), palette, count);
}

Quantized quantizePicture(const RgbImage &image, const KitMode &mode,
                          const QuantizeOptions &options)
{
	Quantized q;
	IndexedPicture &p = q.picture;
	p.width = image.width;
	p.height = image.height;
	p.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
	p.palette = startPalette(mode);

	if (!modeTakesPalette(mode.code)) {
		// The mode's own colours; the Package cannot change them.
		const ColourCensus c = census(image, static_cast<std::size_t>(mode.colors));
		bool inPalette = !c.overLimit;
		for (const Rgb6 &colour : c.distinct)
			inPalette =
			    inPalette && p.palette[nearestColor(colour, p.palette, mode.colors)] == colour;
		q.exact = inPalette;
		if (inPalette)
			mapExactly(image, p.palette, mode.colors, p);
		else if (options.dither == Dither::Ordered)
			orderedOnto(image, p.palette, mode.colors, p);
		else
			ditherOnto(image, p.palette, mode.colors, options.dither == Dither::Floyd, p);
		for (const Rgb6 &r : options.reserved)
			q.reservedIndex.push_back(nearestColor(r, p.palette, mode.colors));
		p.paletteCount = 0;
		p.writesPalette = false;
		return q;
	}

	std::vector<Rgb6> reserved = options.reserved;
	if (options.blackFirst && std::find(reserved.begin(), reserved.end(), Rgb6{}) == reserved.end())
		reserved.push_back(Rgb6{});
	const ColourCensus c = census(image, static_cast<std::size_t>(mode.colors));
	std::vector<Rgb6> exact = c.distinct;
	for (const Rgb6 &r : reserved)
		if (std::find(exact.begin(), exact.end(), r) == exact.end())
			exact.push_back(r);
	if (!c.overLimit && exact.size() <= static_cast<std::size_t>(mode.colors)) {
		q.exact = true;
		std::copy(exact.begin(), exact.end(), p.palette.begin());
		p.paletteCount = static_cast<int>(exact.size()) - 1;
		mapExactly(image, p.palette, static_cast<int>(exact.size()), p);
		for (const Rgb6 &r : options.reserved)
			q.reservedIndex.push_back(
			    static_cast<int>(std::find(exact.begin(), exact.end(), r) - exact.begin()));
	} else {
		QuantizeOptions o = options;
		o.reserved = reserved;
		makePalette(image, mode.colors, o, q);
		q.reservedIndex.resize(options.reserved.size());
	}
	if (options.blackFirst) {
		const int black = static_cast<int>(
		    std::find(p.palette.begin(), p.palette.begin() + p.paletteCount + 1, Rgb6{}) -
		    p.palette.begin());
		if (black > 0 && black <= p.paletteCount) {
			std::swap(p.palette[0], p.palette[black]);
			for (uint8_t &v : p.pixels)
				v = v == 0 ? static_cast<uint8_t>(black) : (v == black ? 0 : v);
			for (int &i : q.reservedIndex)
				i = i == 0 ? black : (i == black ? 0 : i);
		}
	}
	// Entries past the picture's own keep the mode's colours, up to the 16
	// that make the palette present.
	p.paletteCount = std::max(p.paletteCount, MIN_PALETTE_ENTRIES - 1);
	p.writesPalette = true;
	return q;
}

} // namespace placard
