// Real art from public repositories, played by the tool and drawn by an
// independent renderer (ansilove), compared cell by cell: a cell agrees when
// the renderer's 8 x 16 pixels are the tool's glyph in the tool's colours.
// The tool's cells are drawn with the renderer's own glyphs and colours,
// read from a binary screen dump that the renderer draws first, so that only
// the placing of characters and colours is compared, not two fonts.
//
// The pieces are others' work and stay out of the repository: they are read
// from ../shared/art beside the source tree (or beside the folder that holds
// it, for a worktree), and the test is skipped where that folder or the
// renderer is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/art/art_picture.h"
#include "tool/common/files.h"
#include "tool/image/png_io.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

constexpr int GLYPHS = 256;
constexpr int CELL_HEIGHT = 16;
constexpr int CELL_WIDTH = 8;
constexpr int COLUMNS = 80;
constexpr uint8_t FULL_BLOCK = 0xDB;

// The folder of real pieces, or nothing.
fs::path artFolder()
{
	for (const char *up : {"../shared/art", "../../shared/art"}) {
		const fs::path folder = fs::path(PLACARD_SOURCE_DIR) / up;
		if (fs::exists(folder / "SOURCES.txt"))
			return fs::canonical(folder);
	}
	return {};
}

std::string renderer()
{
	for (const char *path : {"/usr/bin/ansilove", "/usr/local/bin/ansilove"})
		if (fs::exists(path))
			return path;
	return {};
}

// A cell as the attribute colours (0 to 15) of its pixels, row after row.
using Block = std::array<uint8_t, CELL_WIDTH * CELL_HEIGHT>;

struct RendererLook {
	std::array<std::array<uint8_t, CELL_HEIGHT>, GLYPHS> glyphs{}; // a bit a pixel, bit 7 left
	std::map<uint32_t, uint8_t> colorOf;                           // RGB to attribute colour
};

uint32_t rgbAt(const IndexedImage &image, int x, int y)
{
	const auto &c = image.palette.at(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
	return (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
}

class ArtRenderer {
public:
	explicit ArtRenderer(fs::path dir) : dir_(std::move(dir)) {}

	// The renderer's picture of `file` with `args`, or nothing (with a
	// failure) when it fails.
	std::optional<IndexedImage> draw(const fs::path &file, std::vector<std::string> args) const
	{
		const fs::path png = dir_ / "drawn.png";
		fs::remove(png);
		args.insert(args.begin(), "-q");
		args.insert(args.end(), {"-o", png.string(), file.string()});
		const test::ProcessResult r = test::runProcess(dir_, renderer(), args);
		EXPECT_EQ(r.status, 0) << file << ": " << r.err;
		if (r.status != 0)
			return std::nullopt;
		return readIndexedPng(png.string());
	}

	// Glyphs and colours from a screen dump: the 256 characters in light
	// grey, then a full block in each colour, then a space on each
	// background (bright ones with iCE colours).
	RendererLook look() const
	{
		std::string dump;
		for (int c = 0; c < GLYPHS; ++c)
			dump += {static_cast<char>(c), 0x07};
		for (int i = 0; i < 16; ++i)
			dump += {static_cast<char>(FULL_BLOCK), static_cast<char>(i)};
		for (int i = 0; i < 16; ++i)
			dump += {' ', static_cast<char>(i << 4)};
		dump.resize(COLUMNS * 2 * 4, '\0');
		const fs::path bin = dir_ / "look.bin";
		std::ofstream(bin, std::ios::binary) << dump;
		RendererLook look;
		const std::optional<IndexedImage> image =
		    draw(bin, {"-t", "bin", "-c", std::to_string(COLUMNS), "-i"});
		if (!image || image->width != COLUMNS * CELL_WIDTH || image->height < 4 * CELL_HEIGHT) {
			ADD_FAILURE() << "the renderer's screen dump is not 80 x 4 cells";
			return look;
		}
		const auto cellPixel = [&](int cell, int x, int y) {
			return rgbAt(*image, cell % COLUMNS * CELL_WIDTH + x, cell / COLUMNS * CELL_HEIGHT + y);
		};
		for (int i = 0; i < 16; ++i) {
			look.colorOf[cellPixel(GLYPHS + i, 0, 0)] = static_cast<uint8_t>(i);
			look.colorOf[cellPixel(GLYPHS + 16 + i, 0, 0)] = static_cast<uint8_t>(i);
		}
		EXPECT_EQ(look.colorOf.size(), 16u) << "the renderer's 16 colours";
		const uint32_t grey = cellPixel(GLYPHS + 7, 0, 0);
		for (int c = 0; c < GLYPHS; ++c)
			for (int y = 0; y < CELL_HEIGHT; ++y)
				for (int x = 0; x < CELL_WIDTH; ++x)
					if (cellPixel(c, x, y) == grey)
						look.glyphs[c][y] |= static_cast<uint8_t>(0x80 >> x);
		return look;
	}

private:
	fs::path dir_;
};

Block blockOf(const RendererLook &look, const TextCell &cell, bool ice)
{
	const uint8_t fg = cell.attr & 15;
	const uint8_t bg = ice ? cell.attr >> 4 : (cell.attr >> 4) & 7;
	Block b{};
	for (int y = 0; y < CELL_HEIGHT; ++y)
		for (int x = 0; x < CELL_WIDTH; ++x)
			b[y * CELL_WIDTH + x] = (look.glyphs[cell.ch][y] & (0x80 >> x)) ? fg : bg;
	return b;
}

// The renderer's cell at (col, row); colours it does not have are 255.
Block blockAt(const RendererLook &look, const IndexedImage &image, int cellWidth, int col, int row)
{
	Block b{};
	for (int y = 0; y < CELL_HEIGHT; ++y)
		for (int x = 0; x < CELL_WIDTH; ++x) {
			const auto found =
			    look.colorOf.find(rgbAt(image, col * cellWidth + x, row * CELL_HEIGHT + y));
			b[y * CELL_WIDTH + x] = found == look.colorOf.end() ? 255 : found->second;
		}
	return b;
}

// The block as a cell, for messages: a glyph in two colours, or "?".
std::string describe(const RendererLook &look, const Block &b, bool ice)
{
	std::ostringstream s;
	for (int c = 0; c < GLYPHS; ++c)
		for (int fg = 0; fg < 16; ++fg)
			for (int bg = 0; bg < (ice ? 16 : 8); ++bg) {
				const TextCell cell{static_cast<uint8_t>(c), static_cast<uint8_t>(bg << 4 | fg)};
				if (blockOf(look, cell, ice) == b) {
					s << "0x" << std::hex << std::setw(2) << std::setfill('0') << c << " in 0x"
					  << std::setw(2) << int(cell.attr);
					return s.str();
				}
			}
	return "?";
}

std::string describe(const TextCell &cell)
{
	std::ostringstream s;
	s << "0x" << std::hex << std::setw(2) << std::setfill('0') << int(cell.ch) << " in 0x"
	  << std::setw(2) << int(cell.attr);
	return s.str();
}

struct Agreement {
	int cells = 0;
	int agreeing = 0;
	std::vector<std::string> differences; // the first few
};

// The renderer's picture of `drawnColumns` against the tool's cells, over
// the tool's columns.
Agreement compare(const RendererLook &look, const ArtCells &art, const IndexedImage &drawn,
                  int drawnColumns)
{
	Agreement a;
	const int columns = art.cells.columns;
	const int cellWidth = drawn.width / drawnColumns;
	if (drawn.width % drawnColumns != 0 || cellWidth < CELL_WIDTH) {
		a.differences.push_back("the renderer's picture is " + std::to_string(drawn.width) +
		                        " pixels wide, not " + std::to_string(drawnColumns) + " cells");
		return a;
	}
	const int drawnRows = drawn.height / CELL_HEIGHT;
	const int rows = std::max(drawnRows, art.cells.rows);
	const TextCell blank{32, 0x07};
	for (int row = 0; row < rows; ++row)
		for (int col = 0; col < columns; ++col) {
			const TextCell &cell =
			    row < art.cells.rows
			        ? art.cells.cells[static_cast<std::size_t>(row) * columns + col]
			        : blank;
			const Block ours = blockOf(look, cell, art.iceColors);
			const Block theirs = row < drawnRows ? blockAt(look, drawn, cellWidth, col, row)
			                                     : blockOf(look, blank, false);
			++a.cells;
			if (ours == theirs) {
				++a.agreeing;
			} else if (a.differences.size() < 6) {
				a.differences.push_back("column " + std::to_string(col + 1) + ", row " +
				                        std::to_string(row + 1) + ": placard " + describe(cell) +
				                        ", the renderer " + describe(look, theirs, art.iceColors));
			}
		}
	return a;
}

// Pieces where the renderer departs from what DOS does and the tool does
// not (docs/quirks.md says more): at least this share of their cells agree.
struct RendererDeparture {
	const char *piece;
	double share;
	const char *why;
};
constexpr RendererDeparture DEPARTURES[] = {
    {"moebius-controlcharacters.ans", 78.0,
     "a tab goes to the next stop of 8 (the renderer moves 8 on), a lone CR to column 1 (the "
     "renderer ignores it)"},
    {"retrotxt-ansi-cp.ans", 91.0,
     "ESC[0J and ESC[1J erase to the end and from the start (the renderer erases only at "
     "ESC[2J)"},
    {"yop-ANSilove.ans", 97.0, "SGR 1 on bold text stays bold (the renderer brightens twice)"},
};

TEST(ToolArtRenderer, RealPiecesAgreeCellForCellWithAnIndependentRenderer)
{
	const fs::path folder = artFolder();
	if (folder.empty() || renderer().empty())
		GTEST_SKIP() << "no real pieces (../shared/art) or no ansilove";
	const fs::path dir = test::scratchDir("art-renderer");
	const ArtRenderer ansilove(dir);
	const RendererLook look = ansilove.look();
	ASSERT_EQ(look.colorOf.size(), 16u);

	std::vector<fs::path> pieces;
	for (const char *sub : {"ans", "nfo"})
		for (const auto &entry : fs::directory_iterator(folder / sub))
			pieces.push_back(entry.path());
	std::sort(pieces.begin(), pieces.end());
	ASSERT_FALSE(pieces.empty());

	int cells = 0, agreeing = 0;
	for (const fs::path &piece : pieces) {
		SCOPED_TRACE(piece.filename().string());
		const std::string bytes = readTextFile(piece.string(), std::size_t(1) << 20);
		const ArtCells art =
		    playArtFile(bytes, piece.filename().string(), {}, [](const std::string &) {});
		// The renderer follows the SAUCE record's width and colours, in
		// 8-pixel cells, as wide as the tool's cells, and takes every piece
		// for ANSI. Text art of long lines is as wide as its widest line in
		// the tool, whose line end after a full row ends that row only: the
		// renderer gets a column more, so that its line ends do the same.
		// A copy named .ans: the renderer cuts a .diz to its longest line
		// whatever type it is told. It reads code page 437 only: a piece in
		// UTF-8 goes to it in code page 437, by iconv, without its byte order
		// mark.
		const fs::path copy = dir / "piece.ans";
		fs::remove(copy);
		std::string_view text(bytes);
		if (text.substr(0, 3) == "\xEF\xBB\xBF")
			text.remove_prefix(3);
		std::ofstream(dir / "utf8.txt", std::ios::binary) << text;
		const test::ProcessResult cp437 =
		    test::runProcess(dir, "/usr/bin/iconv", {"-f", "UTF-8", "-t", "IBM437", "utf8.txt"});
		if (cp437.status == 0 && cp437.out != text)
			std::ofstream(copy, std::ios::binary) << cp437.out;
		else
			fs::copy_file(piece, copy);
		const bool wideText = art.cells.columns > 80 && !readSauce(bytes);
		const int drawnColumns = art.cells.columns + (wideText ? 1 : 0);
		const std::optional<IndexedImage> drawn =
		    ansilove.draw(copy, {"-t", "ans", "-S", "-b", "8", "-c", std::to_string(drawnColumns)});
		ASSERT_TRUE(drawn.has_value());
		const Agreement a = compare(look, art, *drawn, drawnColumns);
		cells += a.cells;
		agreeing += a.agreeing;
		const double share = a.cells ? 100.0 * a.agreeing / a.cells : 0;
		std::ostringstream differences;
		for (const std::string &d : a.differences)
			differences << "\n  " << d;
		std::cout << piece.filename().string() << ": " << a.agreeing << " of " << a.cells
		          << " cells agree (" << std::fixed << std::setprecision(2) << share << " %)"
		          << differences.str() << "\n";
		const auto departure =
		    std::find_if(std::begin(DEPARTURES), std::end(DEPARTURES),
		                 [&](const RendererDeparture &d) { return piece.filename() == d.piece; });
		if (departure != std::end(DEPARTURES))
			EXPECT_GE(share, departure->share) << departure->why;
		else
			EXPECT_GE(share, 99.0);
	}
	const double share = 100.0 * agreeing / std::max(cells, 1);
	std::cout << "all pieces: " << agreeing << " of " << cells << " cells agree (" << std::fixed
	          << std::setprecision(2) << share << " %)\n";
	EXPECT_GE(share, 99.5);
}

} // namespace
} // namespace placard
