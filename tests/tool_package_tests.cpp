// The authoring tool's Package writer and reader: rows that the real decoder
// draws back as the picture (last column included), the reader's account of
// broken Packages, and its drawing of rows as the player draws them.
#include <gtest/gtest.h>

#include <random>

#include "package/package_format.h"
#include "support/package_builder.h"
#include "support/presentation_run.h"
#include "tool/package/package_reader.h"
#include "tool/package/package_writer.h"

namespace placard {
namespace {

using test::PackageBuilder;

// The screen after the picture, as the real player draws it.
test::Snapshot pictureShown(const std::vector<uint8_t> &package)
{
	test::RunOptions options;
	options.script = "snap\nkey a\n";
	const test::RunResult r = test::presentInProcess(package, options);
	EXPECT_EQ(r.status, 0);
	EXPECT_GE(r.snapshots.size(), 1u);
	return r.snapshots.front();
}

bool hasProblem(const PackageInfo &info, const std::string &part)
{
	for (const Finding &p : info.problems)
		if (p.message.find(part) != std::string::npos)
			return true;
	return false;
}

TEST(ToolRows, EveryRowEndsOnARunOfAtLeastTwoThatReachesTheWidth)
{
	struct Case {
		std::vector<uint8_t> row;
		std::vector<uint8_t> pairs;
	};
	const std::vector<Case> cases = {
	    {{7}, {7, 1}},             // width 1: one pair of run 1
	    {{3, 4}, {3, 2}},          // width 2: the last column takes its neighbour's colour
	    {{1, 2, 3}, {1, 1, 2, 2}}, // a lone last pixel joins the run before it
	    {{1, 1, 2, 2}, {1, 2, 2, 2}},
	    {std::vector<uint8_t>(256, 5), {5, 254, 5, 2}}, // not 255 + 1
	    {std::vector<uint8_t>(257, 5), {5, 255, 5, 2}},
	    {std::vector<uint8_t>(511, 5), {5, 255, 5, 254, 5, 2}},
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> out;
		encodeRow(c.row.data(), static_cast<int>(c.row.size()), out);
		EXPECT_EQ(out, c.pairs) << "width " << c.row.size();
	}
}

TEST(ToolRows, TheRealDecoderDrawsTheEncodedPictureBack)
{
	// Rows of every kind: noise, long runs around 255, a lone last pixel.
	std::mt19937 random(7);
	PackageContent c;
	c.modeCode = 19;
	c.width = 320;
	c.height = 40;
	c.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
	for (int y = 0; y < c.height; ++y)
		for (int x = 0; x < c.width; ++x) {
			uint8_t v = 0;
			switch (y % 4) {
			case 0:
				v = static_cast<uint8_t>(random() % 256);
				break;
			case 1:
				v = static_cast<uint8_t>(x < 255 + y ? 10 : 11);
				break;
			case 2:
				v = static_cast<uint8_t>(x == c.width - 1 ? 99 : 12);
				break;
			default:
				v = static_cast<uint8_t>((x / (1 + y % 7)) % 3);
				break;
			}
			c.pixels[static_cast<std::size_t>(y) * c.width + x] = v;
		}
	const std::vector<uint8_t> package = writePackage(c);
	const test::Snapshot shown = pictureShown(package);
	const PackageInfo info = readPackage(package.data(), package.size());
	EXPECT_TRUE(info.problems.empty());
	EXPECT_EQ(info.rowsRead, c.height);
	for (int y = 0; y < c.height; ++y)
		for (int x = 0; x < c.width; ++x) {
			const int source = x == c.width - 1 ? x - 1 : x; // the last column shows its neighbour
			ASSERT_EQ(shown.pixel(x, y), c.pixels[static_cast<std::size_t>(y) * c.width + source])
			    << "at " << x << ", " << y;
			ASSERT_EQ(info.screenPixels[static_cast<std::size_t>(y) * 320 + x], shown.pixel(x, y));
		}
}

TEST(ToolReader, DrawsMalformedRowsAsThePlayerDoes)
{
	// Totals of width - 1, a run of 0, a run past the width, a colour past
	// the mode's 16: the reader's picture matches the player's screen.
	PackageBuilder b;
	b.header(13, 20, 6);
	b.pair(1, 19);                       // width - 1: the last pixel repeats colour 1
	b.pair(2, 5).pair(3, 0).pair(4, 15); // a run of 0 paints two pixels
	b.pair(5, 30);                       // past the width: drawn on, clipped by nothing here
	b.pair(6, 10).pair(7, 10);
	b.pair(0x23, 20);         // colour 35 in a 16-colour mode shows 3
	b.pair(8, 0).pair(9, 20); // a run of 0 at x 0
	b.byte(0);
	const PackageInfo info = readPackage(b.bytes.data(), b.bytes.size());
	const test::Snapshot shown = pictureShown(b.bytes);
	ASSERT_EQ(info.screenPixels.size(), static_cast<std::size_t>(shown.width * shown.height));
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 40; ++x)
			ASSERT_EQ(info.screenPixels[static_cast<std::size_t>(y) * 320 + x], shown.pixel(x, y))
			    << x << ", " << y;
	EXPECT_EQ(info.malformedRowCount, 4u); // rows 0, 1, 2 and 5
	EXPECT_EQ(info.zeroRuns, 2u);
	EXPECT_TRUE(hasProblem(info, "malformed"));
}

std::vector<uint8_t> fullPackage()
{
	PackageContent c;
	c.modeCode = 25;
	c.width = 4;
	c.height = 2;
	c.paletteCount = 15;
	c.palette.assign(16, Rgb6{1, 2, 3});
	c.pixels = {1, 2, 3, 3, 4, 4, 5, 5};
	c.window = TextWindowSpec{};
	c.window->framed = true;
	c.window->helpPlacement = 2;
	c.window->left = 100;
	c.window->top = 100;
	c.window->right = 500;
	c.window->bottom = 300;
	c.document = {'A', 'B', 13, 10, 9, 'C'};
	c.page = PagePart{1, 30, {'H', 'i'}};
	return writePackage(c);
}

TEST(ToolReader, ReadsBackWhatTheWriterWrote)
{
	std::vector<uint8_t> bytes = fullPackage();
	bytes.insert(bytes.end(), {9, 9, 9});
	const PackageInfo info = readPackage(bytes.data(), bytes.size());
	EXPECT_TRUE(info.problems.empty()) << info.problems.front().message;
	EXPECT_EQ(info.rowsOffset, 6u + 48u);
	EXPECT_TRUE(info.hasWindow);
	EXPECT_EQ(info.visibleLines, 10);
	EXPECT_EQ(info.window.helpPlacement, 2);
	EXPECT_EQ(info.document, (std::vector<uint8_t>{'A', 'B', 13, 10, 9, 'C'}));
	EXPECT_EQ(info.documentLines, 2);
	EXPECT_EQ(info.longestLine, 6);
	EXPECT_EQ(info.pageTextColor, 30);
	EXPECT_EQ(info.pageText, (std::vector<uint8_t>{'H', 'i'}));
	EXPECT_EQ(info.trailingBytes, 3u);
	std::vector<std::string> names;
	for (const SectionSpan &s : info.sections)
		names.push_back(s.name);
	EXPECT_EQ(names, (std::vector<std::string>{
	                     "PictureHeader", "palette", "PictureRows", "SectionCode", "TextWindowSpec",
	                     "DocumentText", "END_OF_TEXT", "SectionCode", "TextPage", "ignored"}));
}

TEST(ToolReader, EveryTruncationIsReportedWithoutReadingPastTheEnd)
{
	// Each prefix lies in its own buffer, so a read past its end is caught
	// by the sanitizers; each must say it is incomplete.
	const std::vector<uint8_t> bytes = fullPackage();
	for (std::size_t n = 0; n < bytes.size(); ++n) {
		const std::vector<uint8_t> prefix(bytes.begin(),
		                                  bytes.begin() + static_cast<std::ptrdiff_t>(n));
		const PackageInfo info = readPackage(prefix.data(), prefix.size());
		EXPECT_FALSE(info.problems.empty()) << n << " bytes";
		EXPECT_LE(info.end, n);
	}
}

TEST(ToolReader, ReportsTheLimitsOfTheDocument)
{
	struct Case {
		std::size_t documentBytes;
		bool endOfText;
		std::string problem; // empty: none
	};
	const std::vector<Case> cases = {
	    {BLOCK_SIZE - 1, true, ""},
	    {BLOCK_SIZE, true, "passes BLOCK_SIZE"},
	    {BLOCK_SIZE + 10, false, "no END_OF_TEXT at all"},
	    {100, false, "missing END_OF_TEXT"},
	};
	for (const Case &c : cases) {
		PackageBuilder b;
		b.header(19, 2, 1).pair(1, 2).byte(SECTION_TEXT_WINDOW).window({});
		b.text(std::string(c.documentBytes, 'x'));
		if (c.endOfText)
			b.endOfText().byte(0);
		const PackageInfo info = readPackage(b.bytes.data(), b.bytes.size());
		if (c.problem.empty())
			EXPECT_TRUE(info.problems.empty()) << c.documentBytes;
		else
			EXPECT_TRUE(hasProblem(info, c.problem)) << c.documentBytes;
		EXPECT_LE(info.document.size(), BLOCK_SIZE);
	}
}

TEST(ToolReader, NeverFailsOnRandomBytes)
{
	std::mt19937 random(11);
	for (int round = 0; round < 300; ++round) {
		std::vector<uint8_t> bytes(random() % 600);
		for (uint8_t &b : bytes)
			b = static_cast<uint8_t>(random());
		if (!bytes.empty())
			bytes[0] =
			    static_cast<uint8_t>(std::vector<int>{4, 13, 16, 19, 25, 29, 7}[random() % 7]);
		const PackageInfo info = readPackage(bytes.data(), bytes.size());
		EXPECT_LE(info.end, bytes.size());
		EXPECT_EQ(info.end + info.trailingBytes, bytes.size());
	}
}

} // namespace
} // namespace placard
