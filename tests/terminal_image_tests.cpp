// The terminal display in pixels: the answers read out of the terminal's
// input, the sixel and kitty encoders, and the pixel painter checked against
// a small model of a terminal that draws what it is sent (cursor moves,
// clearing, sixel images and kitty images, whose zlib streams zlib reads);
// the kitty stream of a small picture against a recorded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/terminal/private/graphics_probe.h"
#include "display/terminal/private/image_encoders.h"
#include "display/terminal/private/pixel_painter.h"
#include "support/inflate.h"
#include "support/web_page_package.h"

namespace placard::terminal {
namespace {

// Drawn colours are 0x00RRGGBB, so the set top byte keeps this value apart from all of them, black
// included.
constexpr uint32_t NOTHING = 0xff000000; // a pixel that no image has drawn

// A terminal's pixels: what the escapes that the painter writes leave.
class ModelTerminal {
public:
	ModelTerminal(int cols, int rows, int cellW, int cellH)
	    : w_(cols * cellW), h_(rows * cellH), cellW_(cellW), cellH_(cellH),
	      pixels_(static_cast<size_t>(w_ * h_), NOTHING)
	{
	}

	// Plays the escapes in order and starts at the cursor the last call left, so a test can feed
	// it one paint after another and look at the sum. An ASSERT leaves only the function it stands
	// in: a failure within sixel or kitty is recorded, and play goes on to the next escape.
	void play(const std::string &bytes)
	{
		size_t i = 0;
		while (i < bytes.size()) {
			ASSERT_EQ(bytes[i], '\x1b') << "a byte outside any escape at " << i;
			const char kind = bytes.at(i + 1);
			if (kind == '[') {
				size_t j = i + 2;
				// at() throws when an escape is cut off before its final letter, so the search
				// cannot run past the end.
				while (!std::isalpha(static_cast<unsigned char>(bytes.at(j))))
					++j;
				const std::string params = bytes.substr(i + 2, j - i - 2);
				if (bytes[j] == 'H') {
					int row = 0;
					int col = 0;
					ASSERT_EQ(std::sscanf(params.c_str(), "%d;%d", &row, &col), 2);
					// Cursor positions count cells from 1: with cells 8 pixels high, row 2 starts
					// at y = 8.
					x_ = (col - 1) * cellW_;
					y_ = (row - 1) * cellH_;
				} else if (bytes[j] == 'J') {
					// Any J clears the whole model, whatever its parameter. Other final letters,
					// such as the m of a colour reset, are passed over without effect.
					std::fill(pixels_.begin(), pixels_.end(), NOTHING);
				}
				i = j + 1;
				continue;
			}
			// Sixel and kitty strings both end at Esc and a backslash, and the body handed on
			// leaves out the introducer and this ending.
			const size_t end = bytes.find("\x1b\\", i);
			ASSERT_NE(end, std::string::npos);
			const std::string body = bytes.substr(i + 2, end - i - 2);
			if (kind == 'P')
				sixel(body);
			else if (kind == '_')
				kitty(body);
			else
				ADD_FAILURE() << "an unknown escape " << kind;
			i = end + 2;
		}
	}

	uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(y * w_ + x)]; }
	int width() const { return w_; }
	int height() const { return h_; }
	size_t kittyImages() const { return kittyImages_.size(); }

private:
	void set(int x, int y, uint32_t c)
	{
		// The check returns before the write, so an image that sticks out is reported and does not
		// touch memory outside the vector.
		ASSERT_TRUE(x >= 0 && x < w_ && y >= 0 && y < h_)
		    << "a pixel off the terminal at " << x << ", " << y;
		pixels_[static_cast<size_t>(y * w_ + x)] = c;
	}

	// Leaves `i` on the first character that is not a digit; with no digit there it gives 0 and
	// does not move.
	static int number(const std::string &s, size_t &i)
	{
		int v = 0;
		while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
			v = v * 10 + (s[i++] - '0');
		return v;
	}

	// Draws one sixel image with its top left corner at the cursor. Colours are kept per image, so
	// an image that relies on a colour defined in an earlier one fails the test.
	void sixel(const std::string &body)
	{
		size_t i = body.find('q');
		ASSERT_NE(i, std::string::npos);
		++i;
		std::map<int, uint32_t> colours;
		uint32_t colour = 0;
		int x = 0;
		int band = 0;
		while (i < body.size()) {
			const char c = body[i];
			// The raster attributes, such as "1;1;300;12, are skipped: what counts here is the
			// pixels drawn, not the size announced.
			if (c == '"') {
				++i;
				while (i < body.size() &&
				       (std::isdigit(static_cast<unsigned char>(body[i])) || body[i] == ';'))
					++i;
			} else if (c == '#') {
				++i;
				const int n = number(body, i);
				if (i < body.size() && body[i] == ';') {
					++i;
					ASSERT_EQ(number(body, i), 2) << "colours are given as RGB";
					int rgb[3] = {};
					for (int &v : rgb) {
						ASSERT_EQ(body[i], ';');
						++i;
						v = number(body, i);
						ASSERT_LE(v, 100);
					}
					// Percent to 0..255, rounded: 50 becomes (12750 + 50) / 100 = 128, and 100
					// becomes 255.
					auto level = [](int p) { return static_cast<uint32_t>((p * 255 + 50) / 100); };
					colours[n] = level(rgb[0]) << 16 | level(rgb[1]) << 8 | level(rgb[2]);
					// As in xterm, a definition does not select the colour.
					continue;
				}
				ASSERT_TRUE(colours.count(n)) << "colour " << n << " used before it is defined";
				colour = colours[n];
			} else if (c == '$') {
				// Back to the left edge of the same band, so that another colour can be laid over
				// it; the minus sign below also goes six pixel rows down.
				x = 0;
				++i;
			} else if (c == '-') {
				x = 0;
				band += 6;
				++i;
			} else {
				int count = 1;
				if (c == '!') {
					++i;
					count = number(body, i);
				}
				// The character less '?' holds six pixels, the lowest bit on top: '@' is 1, the
				// top pixel alone, and '~' is 63, all six.
				const int bits = body[i] - '?';
				ASSERT_TRUE(bits >= 0 && bits < 64) << "not a sixel: " << body[i];
				// A clear bit draws nothing and leaves what an earlier colour put there, while x
				// still advances. A set bit below the picture's last row would show up as a stray
				// pixel.
				for (int k = 0; k < count; ++k, ++x)
					for (int r = 0; r < 6; ++r)
						if ((bits >> r & 1) != 0)
							set(x_ + x, y_ + band + r, colour);
				++i;
			}
		}
	}

	void kitty(const std::string &body)
	{
		ASSERT_EQ(body[0], 'G');
		const size_t semicolon = body.find(';');
		std::map<std::string, std::string> keys;
		std::istringstream list(body.substr(1, semicolon - 1));
		for (std::string item; std::getline(list, item, ',');)
			keys[item.substr(0, item.find('='))] = item.substr(item.find('=') + 1);
		// A deletion changes only the record of images held; the pixels they drew stay in the
		// model.
		if (keys["a"] == "d") {
			EXPECT_EQ(keys["q"], "2");
			if (keys["d"] == "A")
				kittyImages_.clear();
			else
				kittyImages_.erase(std::stoi(keys["i"]));
			return;
		}
		if (keys.count("a") != 0) {
			EXPECT_EQ(keys["a"], "T");
			EXPECT_EQ(keys["f"], "24");
			EXPECT_EQ(keys["q"], "2") << "answers would come back as keys";
			EXPECT_EQ(keys["C"], "1") << "the cursor must stay";
			EXPECT_EQ(keys["o"], "z");
			imageW_ = std::stoi(keys["s"]);
			imageH_ = std::stoi(keys["v"]);
			imageId_ = std::stoi(keys["i"]);
			data_.clear();
		}
		data_ += body.substr(semicolon + 1);
		if (keys["m"] == "1")
			return;
		// The payload is base64 around a zlib stream of three bytes a pixel. The size is checked
		// before the loop below, which indexes by the announced width and height and would
		// otherwise read past the end.
		const std::vector<uint8_t> rgb =
		    test::inflated(test::base64Decode(data_), static_cast<size_t>(imageW_ * imageH_ * 3));
		ASSERT_EQ(rgb.size(), static_cast<size_t>(imageW_ * imageH_ * 3));
		for (int y = 0; y < imageH_; ++y)
			for (int x = 0; x < imageW_; ++x) {
				const uint8_t *p = &rgb[static_cast<size_t>((y * imageW_ + x) * 3)];
				set(x_ + x, y_ + y, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
			}
		// Keyed by id, so sending an image again under the same id leaves the count as it was.
		kittyImages_[imageId_] = true;
	}

	// The constructor sizes pixels_ from w_ and h_, so these two must stay declared before it:
	// members are initialised in order of declaration.
	int w_;
	int h_;
	int cellW_;
	int cellH_;
	std::vector<uint32_t> pixels_;
	// The cursor in pixels. Only an H escape moves it; images are drawn from it and leave it where
	// it is.
	int x_ = 0;
	int y_ = 0;
	std::map<int, bool> kittyImages_;
	std::string data_;
	int imageW_ = 0;
	int imageH_ = 0;
	int imageId_ = 0;
};

// Sixel colours are percentages: a level may come back two off.
bool closeTo(uint32_t a, uint32_t b)
{
	// Compares blue, green and red one at a time, so that a difference in one channel cannot carry
	// into the next.
	for (int shift = 0; shift <= 16; shift += 8) {
		const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
		if (d < -2 || d > 2)
			return false;
	}
	// Without the top byte, an undrawn pixel would pass for black, as the lower 24 bits of both
	// are 0.
	return (a & NOTHING) == (b & NOTHING);
}

// The same seed gives the same picture, so a failure can be repeated. Every seventh pixel takes a
// random palette index and the six after it copy it; the count runs through the whole picture, so
// runs may cross the end of a row. Palette entries are cut to 24 bits and thus never equal
// NOTHING.
IndexedPicture randomPicture(int w, int h, unsigned seed)
{
	IndexedPicture p;
	p.width = w;
	p.height = h;
	std::mt19937 random(seed);
	for (uint32_t &c : p.palette)
		c = random() & 0xffffff;
	p.pixels.resize(static_cast<size_t>(w * h));
	// Runs of a few colours, as pictures have them.
	for (size_t i = 0; i < p.pixels.size(); ++i)
		p.pixels[i] = i % 7 == 0 ? static_cast<uint8_t>(random()) : p.pixels[i > 0 ? i - 1 : 0];
	return p;
}

TEST(TerminalImages, SixelShowsEveryPixelInItsColourAndNothingBelow)
{
	// Sixel bands are six rows high: these heights give a single row, one full band, two bands and
	// one row, and two bands and five rows.
	for (const int height : {1, 6, 13, 17}) {
		const IndexedPicture p = randomPicture(23, height, static_cast<unsigned>(height));
		std::string out = "\x1b[1;1H";
		encodeSixel({p.pixels.data(), p.width, p.height, p.palette.data()}, out);
		// 30 x 24 pixels, which leaves room to the right of and below the 23-pixel-wide picture to
		// catch anything drawn outside it.
		ModelTerminal t(3, 3, 10, 8);
		t.play(out);
		for (int y = 0; y < t.height(); ++y)
			for (int x = 0; x < t.width(); ++x) {
				const uint32_t want =
				    x < p.width && y < p.height
				        ? p.palette[p.pixels[static_cast<size_t>(y * p.width + x)]]
				        : NOTHING;
				ASSERT_TRUE(closeTo(t.at(x, y), want))
				    << "height " << height << " at " << x << ", " << y;
			}
	}
}

TEST(TerminalImages, SixelRunsAreRepeats)
{
	// Twelve rows make two bands, each one run of 300 full columns. The exact string also fixes
	// that the colour is defined once but selected in each band, and that no line feed follows the
	// last band.
	IndexedPicture p;
	p.width = 300;
	p.height = 12;
	p.pixels.assign(300 * 12, 5);
	p.palette[5] = 0xffffff;
	std::string out;
	encodeSixel({p.pixels.data(), p.width, p.height, p.palette.data()}, out);
	EXPECT_EQ(out, "\x1bP9;1q\"1;1;300;12#5;2;100;100;100#5!300~-#5!300~\x1b\\");
}

TEST(TerminalImages, Base64OfEveryLengthDecodesBack)
{
	// One to five pixels are 3 to 15 bytes of RGB before compression. The colours must come back
	// exactly, without the tolerance of closeTo, because kitty images carry full 8-bit channels.
	for (int w = 1; w <= 5; ++w) {
		IndexedPicture p = randomPicture(w, 1, static_cast<unsigned>(w));
		std::string out = "\x1b[1;1H";
		encodeKitty({p.pixels.data(), p.width, 1, p.palette.data()}, 1, out);
		ModelTerminal t(1, 1, 5, 1);
		t.play(out);
		for (int x = 0; x < w; ++x)
			EXPECT_EQ(t.at(x, 0), p.palette[p.pixels[static_cast<size_t>(x)]]) << w;
	}
}

// The terminal of the painter's tests: 20 x 10 cells of 4 x 8 pixels; a
// 40 x 30 screen fits twice over, 80 x 60 pixels from the second row.
constexpr int COLS = 20;
// The terminal is 80 x 80 pixels. The doubled picture leaves 20 rows free, 10 of them above, which
// rounds down to one cell row: hence TOP.
constexpr int ROWS = 10;
constexpr int CELL_W = 4;
constexpr int CELL_H = 8;
constexpr int TOP = 8;

// Checks every pixel of the terminal, not just the picture's, so leftovers and stray drawing fail
// as well. Each screen pixel is shown as 2 x 2: terminal rows 8 and 9 both show screen row 0.
void expectShown(const ModelTerminal &t, const IndexedPicture &p, const char *what)
{
	for (int y = 0; y < t.height(); ++y)
		for (int x = 0; x < t.width(); ++x) {
			const bool inside = y >= TOP && y < TOP + 2 * p.height && x < 2 * p.width;
			const uint32_t want =
			    inside ? p.palette[p.pixels[static_cast<size_t>((y - TOP) / 2 * p.width + x / 2)]]
			           : NOTHING;
			ASSERT_TRUE(closeTo(t.at(x, y), want)) << what << " at " << x << ", " << y;
		}
}

// The window's lines move up one text row: rows 12 to 23 of the screen.
void scrollWindow(IndexedPicture &p)
{
	// Goes from the top down, so each row is copied from the one below before that one is
	// overwritten.
	for (int y = 12; y < 23; ++y)
		for (int x = 6; x < 30; ++x)
			p.pixels[static_cast<size_t>(y * p.width + x)] =
			    p.pixels[static_cast<size_t>((y + 1) * p.width + x)];
	// The freed last line gets a different palette index in each column, x itself, in place of the
	// old content.
	for (int x = 6; x < 30; ++x)
		p.pixels[static_cast<size_t>(23 * p.width + x)] = static_cast<uint8_t>(x);
}

// The search resumes one character after each match, so overlapping matches would count too.
int count(const std::string &text, const std::string &part)
{
	int n = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		++n;
	return n;
}

class PixelPainting : public ::testing::TestWithParam<GraphicsProtocol> {};

// The steps build on one another: one painter and one model live through the whole test, so each
// later output is drawn over what the earlier ones left. An update that skips a changed cell
// therefore shows as old pixels in expectShown.
TEST_P(PixelPainting, TheWholeScreenFirstThenOnlyTheChangedBand)
{
	PixelPainter painter(GetParam(), CELL_W, CELL_H);
	ModelTerminal t(COLS, ROWS, CELL_W, CELL_H);
	IndexedPicture p = randomPicture(40, 30, 1);
	std::string whole;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, whole);
	t.play(whole);
	expectShown(t, p, "the first picture");
	EXPECT_EQ(painter.placement(), (PixelPlacement{0, 1, 80, 60}));

	std::string none;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, none);
	EXPECT_EQ(none, "") << "nothing changed";

	// Changes columns 6 to 29 of twelve screen rows and nothing else.
	scrollWindow(p);
	std::string band;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, band);
	t.play(band);
	expectShown(t, p, "after a scroll");
	// Screen rows 12 to 23 are shown rows 24 to 47: cell rows 3 to 5.
	if (GetParam() == GraphicsProtocol::Sixel) {
		EXPECT_LT(band.size() * 2, whole.size()) << "a scroll sends the band, not the screen";
	} else {
		// The picture is 60 pixels high, 7.5 cells of 8, so the eighth image covers a half-filled
		// cell row.
		EXPECT_EQ(count(whole, "a=T"), 8) << "an image a cell row";
		EXPECT_EQ(count(band, "a=T"), 3) << "a scroll sends the band, not the screen";
	}
	// A clear would wipe the rows outside the band, which this output does not send again.
	EXPECT_EQ(band.find("\x1b[2J"), std::string::npos);
	// Screen row 12 is shown at 8 + 24 = 32 pixels, the fifth cell row when counted from 1.
	EXPECT_NE(band.find("\x1b[5;"), std::string::npos) << "from the band's first cell row";
	EXPECT_EQ(band.find("\x1b[2;"), std::string::npos) << "not from the picture's top";

	// Flips the lowest bit of each channel of one colour; the pixel indices stay as they were, so
	// the change lies in the palette alone.
	p.palette[0] ^= 0x010101;
	std::string repainted;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, repainted);
	t.play(repainted);
	expectShown(t, p, "after a palette change");

	painter.invalidate();
	std::string again;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, again);
	// rfind limited to position 0 matches only at the very start of the output.
	EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a redraw starts by clearing";
	t.play(again);
	expectShown(t, p, "after invalidate");
	if (GetParam() == GraphicsProtocol::Kitty) {
		EXPECT_LE(t.kittyImages(), 8u) << "one image a cell row, replaced, not piled up";
	}
}

// Runs each PixelPainting test once for each of the two protocols, with the protocol's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Protocols, PixelPainting,
                         ::testing::Values(GraphicsProtocol::Sixel, GraphicsProtocol::Kitty),
                         [](const auto &param) {
	                         return param.param == GraphicsProtocol::Sixel ? "Sixel" : "Kitty";
                         });

TEST(TerminalImages, ASixelBandLargerThanTheTerminalTakesIsSentInPieces)
{
	PixelPainter painter(GraphicsProtocol::Sixel, CELL_W, CELL_H);
	// The limits are no multiples of the cell: 22 / 4 gives 5 cells, 20 pixels, and 17 / 8 gives 2
	// cells, 16 pixels.
	painter.limitImages(22, 17); // 5 cells across, 2 down
	ModelTerminal t(COLS, ROWS, CELL_W, CELL_H);
	const IndexedPicture p = randomPicture(40, 30, 2);
	std::string out;
	painter.paint(p, COLS, ROWS, Aspect::Monitor, out);
	t.play(out);
	expectShown(t, p, "in pieces");
	// 20 cells across in 4 pieces, 8 rows in 4.
	EXPECT_EQ(count(out, "\x1bP"), 16);
	// The picture's 60 rows split into 16, 16, 16 and 12, so only three of the four rows of pieces
	// have the full size: 3 * 4 = 12.
	EXPECT_EQ(count(out, "\"1;1;20;16"), 12);
}

TEST(TerminalImages, PlacementAndTheMouse)
{
	struct Case {
		int cols, rows, cellW, cellH, screenW, screenH;
		Aspect aspect;
		PixelPlacement placement;
	};
	// The space left over is halved and rounded down to whole cells. For 640 x 700 in 800 rows of
	// pixels, 50 are left above, which is 2 cells of 20. The reduced picture takes the full height
	// of 24 * 13 = 312 and the width 312 * 4 / 3 = 416.
	const Case cases[] = {
	    // 640 x 480 at 1:1 in xterm's 100 x 40 cells of 10 x 20, centred.
	    {100, 40, 10, 20, 640, 480, Aspect::Monitor, {18, 8, 640, 480}},
	    // 320 x 200: three times each way.
	    {100, 40, 10, 20, 320, 200, Aspect::Monitor, {2, 5, 960, 600}},
	    // 640 x 350: twice as tall at 4:3, once with square pixels.
	    {100, 40, 10, 20, 640, 350, Aspect::Monitor, {18, 2, 640, 700}},
	    {100, 40, 10, 20, 640, 350, Aspect::Square, {18, 11, 640, 350}},
	    // Text mode, 720 x 400, in mlterm's 100 x 40 cells of 10 x 22.
	    {100, 40, 10, 22, 720, 400, Aspect::Monitor, {14, 10, 720, 400}},
	    // Too small even once: made smaller, 4:3.
	    {80, 24, 6, 13, 640, 480, Aspect::Monitor, {5, 0, 416, 312}},
	};
	// Mouse cells count from 1 and stand for their middle pixel, scaled back to the screen. For
	// 320 x 200 shown at 960 x 600, the first cell's middle is (5, 10), which gives screen pixel
	// (5 * 320 / 960, 10 * 200 / 600) = (1, 3).
	for (const Case &c : cases) {
		PixelPainter painter(GraphicsProtocol::Sixel, c.cellW, c.cellH);
		IndexedPicture p;
		p.width = c.screenW;
		p.height = c.screenH;
		p.pixels.assign(static_cast<size_t>(c.screenW * c.screenH), 1);
		std::string out;
		painter.paint(p, c.cols, c.rows, c.aspect, out);
		EXPECT_EQ(painter.placement(), c.placement) << c.screenW << " x " << c.screenH;
		// The picture's top left cell, and the last cell within it.
		EXPECT_EQ(painter.screenPixelAt(c.placement.leftCol + 1, c.placement.topRow + 1),
		          std::make_pair(c.cellW / 2 * c.screenW / c.placement.width,
		                         c.cellH / 2 * c.screenH / c.placement.height));
		// Beyond the picture: its last pixel.
		if (c.placement.width >= c.screenW) {
			// The terminal's last cell lies past the enlarged or unscaled pictures, so the answer
			// is held to their last pixel. The reduced picture is left out: it reaches down to the
			// last cell row, so that cell is not beyond it vertically.
			const auto [x, y] = painter.screenPixelAt(c.cols, c.rows);
			EXPECT_EQ(x, c.screenW - 1);
			EXPECT_EQ(y, c.screenH - 1);
		}
	}
}

// The kitty stream of a 4 x 3 screen on 4 x 4 cells of 2 x 2 pixels, and
// of its second row changed, as recorded in tests/golden (and there looked
// at: zlib makes of each image's data the rows of RGB of the screen, each
// pixel twice).
TEST(TerminalImages, KittyStreamAsRecorded)
{
	IndexedPicture p;
	p.width = 4;
	p.height = 3;
	p.pixels = {0, 1, 1, 2, 2, 2, 3, 3, 0, 0, 0, 1};
	p.palette[0] = 0x000000;
	p.palette[1] = 0xff8000;
	p.palette[2] = 0x0000aa;
	p.palette[3] = 0xffffff;
	// The terminal is 8 x 8 pixels, so the 4 x 3 screen fits doubled, as 8 x 6.
	PixelPainter painter(GraphicsProtocol::Kitty, 2, 2);
	std::string out;
	painter.paint(p, 4, 4, Aspect::Square, out);
	// Index 5 is 1 * 4 + 1, the second pixel of the second row. The next paint writes to the same
	// string, so the recording covers the full picture and the update after it.
	p.pixels[5] = 1;
	painter.paint(p, 4, 4, Aspect::Square, out);
	// One command a line, ESC written as \e.
	std::string readable;
	// An Esc that begins a command starts a new line, except at the very beginning. One followed
	// by a backslash ends a command and stays on its line.
	for (size_t i = 0; i < out.size(); ++i) {
		if (out[i] != '\x1b') {
			readable += out[i];
			continue;
		}
		if (i > 0 && out[i + 1] != '\\')
			readable += '\n';
		readable += "\\e";
	}
	std::ifstream file(PLACARD_SOURCE_DIR "/tests/golden/kitty_stream.txt");
	ASSERT_TRUE(file) << "the recording is missing";
	std::stringstream recorded;
	recorded << file.rdbuf();
	// The built text has no newline at its end while the recorded file does, so one is added
	// before comparing.
	EXPECT_EQ(readable + '\n', recorded.str());
}

TEST(TerminalGraphicsProbe, AnswersAreTakenOutAndKeysKeptInOrder)
{
	struct Case {
		const char *name;
		std::string input;
		GraphicsAnswers want;
		std::string keys;
	};
	// The size replies ending in t give height before width: 4;880;1000 is an area 1000 wide and
	// 880 high, and 6;22;10 a cell 10 wide and 22 high. The sixel geometry reply ending in S has
	// the width first, and its failed form leaves the sizes unset. Sixel support is the attribute
	// 4 in the list that ends in c. Arrow keys share the same Esc prefixes and must come through
	// as keys.
	const Case cases[] = {
	    {"xterm -ti vt340",
	     "q\x1b[?63;1;2;4;6;9;15;16;22;28c",
	     {true, true, false, 0, 0, 0, 0, 0, 0},
	     "q"},
	    {"mlterm",
	     "\x1b[?2;0;1000;880S\x1b[4;880;1000t\x1b[A\x1b[6;22;10t\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
	     {true, true, false, 1000, 880, 1000, 880, 10, 22},
	     "\x1b[A"},
	    {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", {true, false, true, 0, 0, 0, 0, 0, 0}, ""},
	    {"kitty refusing", "\x1b_Gi=31;ENOTSUP\x1b\\\x1b[?62;c", {true}, ""},
	    {"tmux without sixel", "\x1b[?1;2c\x1bOB", {true}, "\x1bOB"},
	    {"no answer, only keys", "ab\x1b[1;5Ac\x1b", {}, "ab\x1b[1;5Ac\x1b"},
	    {"a failed geometry", "\x1b[?2;3;0S\x1b[?62;4c", {true, true}, ""},
	};
	for (const Case &c : cases) {
		// Feeding one byte at a time splits each answer at every possible place, and the outcome
		// must match that of a single feed.
		for (const bool byteByByte : {false, true}) {
			AnswerReader reader;
			const auto *bytes = reinterpret_cast<const uint8_t *>(c.input.data());
			if (byteByByte)
				for (size_t i = 0; i < c.input.size(); ++i)
					reader.feed(bytes + i, 1);
			else
				reader.feed(bytes, c.input.size());
			// Marks the end of input before the results are read. One case ends in a lone Esc,
			// which could have begun an answer and is expected back as a key.
			reader.finish();
			const GraphicsAnswers &a = reader.answers();
			const GraphicsAnswers &w = c.want;
			EXPECT_EQ(a.attributes, w.attributes) << c.name;
			EXPECT_EQ(a.sixel, w.sixel) << c.name;
			EXPECT_EQ(a.kitty, w.kitty) << c.name;
			EXPECT_EQ(std::make_pair(a.sixelMaxW, a.sixelMaxH),
			          std::make_pair(w.sixelMaxW, w.sixelMaxH))
			    << c.name;
			EXPECT_EQ(std::make_pair(a.areaW, a.areaH), std::make_pair(w.areaW, w.areaH)) << c.name;
			EXPECT_EQ(std::make_pair(a.cellW, a.cellH), std::make_pair(w.cellW, w.cellH)) << c.name;
			EXPECT_EQ(std::string(reader.keys().begin(), reader.keys().end()), c.keys) << c.name;
		}
	}
}

TEST(TerminalGraphicsProbe, AnyBytesComeBackAsKeysOrAnswers)
{
	// Random bytes in random pieces, with many Esc, '[', '_' and '\\': what
	// is kept is the input less whole answers, in order, nothing invented.
	std::minstd_rand random(31);
	for (int round = 0; round < 300; ++round) {
		// The length runs from 0 to 699, so empty input can occur.
		std::vector<uint8_t> bytes(random() % 700);
		for (uint8_t &b : bytes) {
			const auto pick = random() % 10;
			// Half of the bytes on average are the characters that build escapes and a tenth are
			// digits, so beginnings of answers, whole or broken, come up far more often than in
			// evenly random data.
			b = pick == 0   ? 0x1b
			    : pick == 1 ? '['
			    : pick == 2 ? '_'
			    : pick == 3 ? '\\'
			    : pick == 4 ? ';'
			    : pick == 5 ? static_cast<uint8_t>('0' + random() % 10)
			                : static_cast<uint8_t>(random());
		}
		AnswerReader reader;
		for (size_t at = 0; at < bytes.size();) {
			// Pieces are 1 to 9 bytes, cut to what is left; never 0, so the loop ends.
			const size_t n = std::min(bytes.size() - at, size_t{1} + random() % 9);
			reader.feed(bytes.data() + at, n);
			at += n;
		}
		reader.finish();
		const std::vector<uint8_t> &keys = reader.keys();
		ASSERT_LE(keys.size(), bytes.size());
		// The keys are a subsequence of the input.
		size_t k = 0;
		// Takes each key at its first possible place in the input. This greedy match reaches the
		// end of the keys exactly when they are a subsequence, so a byte invented or moved out of
		// order leaves k short.
		for (size_t i = 0; i < bytes.size() && k < keys.size(); ++i)
			if (bytes[i] == keys[k])
				++k;
		EXPECT_EQ(k, keys.size()) << "round " << round;
		// Without an Esc no answer can begin, so the input must come back unchanged, not merely as
		// a subsequence.
		if (std::find(bytes.begin(), bytes.end(), uint8_t{0x1b}) == bytes.end()) {
			EXPECT_EQ(keys, bytes);
		}
	}
}

TEST(TerminalGraphicsProbe, TheProtocolAndTheCells)
{
	GraphicsAnswers sixel;
	sixel.attributes = sixel.sixel = true;
	GraphicsAnswers kitty;
	kitty.attributes = kitty.kitty = true;
	GraphicsAnswers both = sixel;
	both.kitty = true;
	// The terminal answered the attributes query but named neither kind of graphics.
	const GraphicsAnswers none{true};
	using G = GraphicsProtocol;
	using S = TerminalGraphics;
	// The last argument says whether the cell size is known. Auto needs that and an answer naming
	// a protocol, takes sixel when both are offered, and otherwise falls back to Blocks. A
	// protocol named in the setting wins even over answers that lack it.
	EXPECT_EQ(chooseProtocol(S::Auto, sixel, true), G::Sixel);
	EXPECT_EQ(chooseProtocol(S::Auto, kitty, true), G::Kitty);
	EXPECT_EQ(chooseProtocol(S::Auto, both, true), G::Sixel);
	EXPECT_EQ(chooseProtocol(S::Auto, none, true), G::Blocks);
	EXPECT_EQ(chooseProtocol(S::Auto, sixel, false), G::Blocks) << "cells of unknown size";
	EXPECT_EQ(chooseProtocol(S::Blocks, sixel, true), G::Blocks);
	EXPECT_EQ(chooseProtocol(S::Kitty, none, false), G::Kitty);
	EXPECT_EQ(chooseProtocol(S::Sixel, kitty, true), G::Sixel);

	int w = 0;
	int h = 0;
	GraphicsAnswers told;
	told.cellW = 9;
	told.cellH = 18;
	// The stated cell takes precedence: dividing the window's 1004 x 804 pixels by 100 x 40 cells
	// would have given 10 x 20.
	ASSERT_TRUE(cellPixels(told, 100, 40, 1004, 804, w, h));
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(9, 18)) << "the cell as the terminal says";
	told = {};
	told.areaW = 1000;
	told.areaH = 880;
	// Without a stated cell, the text area is divided by the cells: 1000 / 100 = 10 and 880 / 40 =
	// 22.
	ASSERT_TRUE(cellPixels(told, 100, 40, 0, 0, w, h));
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(10, 22));
	// xterm counts its border of 2 pixels in.
	ASSERT_TRUE(cellPixels({}, 100, 40, 1004, 804, w, h));
	EXPECT_EQ(std::make_pair(w, h), std::make_pair(10, 20));
	// With neither answers nor a window size there is nothing to derive a cell from, and the call
	// reports failure.
	EXPECT_FALSE(cellPixels({}, 100, 40, 0, 0, w, h));
	told = {};
	// The width alone is out of range; a believable height does not save the answer.
	told.cellW = 1'000'001;
	told.cellH = 20;
	EXPECT_FALSE(cellPixels(told, 100, 40, 0, 0, w, h)) << "a cell no terminal has";
}

} // namespace
} // namespace placard::terminal
