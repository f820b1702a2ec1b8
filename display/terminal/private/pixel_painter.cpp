// The pixel painter. The shown picture is the screen scaled by nearest
// neighbour (each shown row and column takes one screen row and column);
// what changed is found by comparing the screen with the one shown last,
// row by row, and sent as bands of whole cell rows, since an image can only
// be placed at a cell. Sixel bands are as narrow as the change (whole cells
// across); a kitty image is one cell row of the whole width, its id the
// row's, so that a new band replaces the old one instead of piling up.
#include "display/terminal/private/pixel_painter.h"

#include <algorithm>
#include <cstring>

#include "display/terminal/private/image_encoders.h"
#include "display/view_geometry.h"

namespace placard::terminal {

namespace {

void appendCursorTo(int col, int row, std::string &out)
{
	out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
}

} // namespace

int cellRowsOf(const PixelPlacement &placement, int cellH)
{
	return cellH > 0 ? (placement.height + cellH - 1) / cellH : 0;
}

void PixelPainter::paint(const IndexedPicture &picture, int cols, int rows, Aspect aspect,
                         std::string &out)
{
	if (cellW_ <= 0 || cellH_ <= 0 || picture.width <= 0 || picture.height <= 0)
		return;
	const auto paneW = static_cast<int>(std::min<int64_t>(int64_t{cols} * cellW_, LARGEST_VIEW));
	const auto paneH = static_cast<int>(std::min<int64_t>(int64_t{rows} * cellH_, LARGEST_VIEW));
	const ScalePlan plan =
	    planScale(paneW, paneH, picture.width, picture.height, aspect, Scale::Integer);
	PixelPlacement placement;
	placement.leftCol = plan.view.x / cellW_;
	placement.topRow = plan.view.y / cellH_;
	placement.width = plan.view.w;
	placement.height = plan.view.h;
	const bool whole = !valid_ || cols != cols_ || rows != rows_ || placement != placement_ ||
	                   picture.width != shown_.width || picture.height != shown_.height ||
	                   picture.palette != shown_.palette;
	if (whole) {
		out += "\x1b[0m\x1b[2J";
		if (protocol_ == GraphicsProtocol::Kitty)
			out += KITTY_DELETE_ALL;
		placement_ = placement;
		cols_ = cols;
		rows_ = rows;
		sourceX_.resize(static_cast<size_t>(placement.width));
		for (int x = 0; x < placement.width; ++x)
			sourceX_[static_cast<size_t>(x)] =
			    static_cast<int>(int64_t{x} * picture.width / placement.width);
		sourceY_.resize(static_cast<size_t>(placement.height));
		for (int y = 0; y < placement.height; ++y)
			sourceY_[static_cast<size_t>(y)] =
			    static_cast<int>(int64_t{y} * picture.height / placement.height);
	}
	if (placement.width <= 0 || placement.height <= 0) {
		shown_ = picture;
		valid_ = true;
		return;
	}
	// The changed screen rows, and the columns of each from the first to
	// the last that changed (-1: none).
	const int w = picture.width;
	std::vector<int> firstX(static_cast<size_t>(picture.height), whole ? 0 : -1);
	std::vector<int> lastX(static_cast<size_t>(picture.height), w - 1);
	if (!whole) {
		for (int y = 0; y < picture.height; ++y) {
			const uint8_t *now = picture.pixels.data() + static_cast<size_t>(y * w);
			const uint8_t *was = shown_.pixels.data() + static_cast<size_t>(y * w);
			if (std::memcmp(now, was, static_cast<size_t>(w)) == 0)
				continue;
			int a = 0;
			while (now[a] == was[a])
				++a;
			int b = w - 1;
			while (now[b] == was[b])
				--b;
			firstX[static_cast<size_t>(y)] = a;
			lastX[static_cast<size_t>(y)] = b;
		}
	}
	// Each cell row of the picture, and the screen columns that changed in it.
	const int cellRows = cellRowsOf(placement, cellH_);
	std::vector<int> rowFirst(static_cast<size_t>(cellRows), -1);
	std::vector<int> rowLast(static_cast<size_t>(cellRows), -1);
	for (int y = 0; y < placement.height; ++y) {
		const auto sy = static_cast<size_t>(sourceY_[static_cast<size_t>(y)]);
		if (firstX[sy] < 0)
			continue;
		const auto r = static_cast<size_t>(y / cellH_);
		rowFirst[r] = rowFirst[r] < 0 ? firstX[sy] : std::min(rowFirst[r], firstX[sy]);
		rowLast[r] = std::max(rowLast[r], lastX[sy]);
	}
	const int pictureCols = (placement.width + cellW_ - 1) / cellW_;
	for (int r = 0; r < cellRows;) {
		if (rowFirst[static_cast<size_t>(r)] < 0) {
			++r;
			continue;
		}
		int end = r + 1;
		int sx0 = rowFirst[static_cast<size_t>(r)];
		int sx1 = rowLast[static_cast<size_t>(r)];
		// Kitty sends one cell row an image; sixel a run of them, as many
		// as the largest image holds.
		const int mostRows = std::max(1, maxH_ / cellH_);
		if (protocol_ != GraphicsProtocol::Kitty) {
			while (end < cellRows && end - r < mostRows &&
			       rowFirst[static_cast<size_t>(end)] >= 0) {
				sx0 = std::min(sx0, rowFirst[static_cast<size_t>(end)]);
				sx1 = std::max(sx1, rowLast[static_cast<size_t>(end)]);
				++end;
			}
		}
		int firstCol = 0;
		int endCol = pictureCols;
		if (protocol_ != GraphicsProtocol::Kitty) {
			// The shown columns that show screen columns sx0 to sx1.
			const auto from = std::lower_bound(sourceX_.begin(), sourceX_.end(), sx0);
			const auto to = std::upper_bound(sourceX_.begin(), sourceX_.end(), sx1);
			firstCol = static_cast<int>(from - sourceX_.begin()) / cellW_;
			endCol = (static_cast<int>(to - sourceX_.begin()) + cellW_ - 1) / cellW_;
		}
		const int mostCols =
		    protocol_ == GraphicsProtocol::Kitty ? endCol : std::max(1, maxW_ / cellW_);
		for (int c = firstCol; c < endCol; c += mostCols)
			sendBand(picture, r, end, c, std::min(endCol, c + mostCols), out);
		r = end;
	}
	shown_.width = picture.width;
	shown_.height = picture.height;
	shown_.pixels = picture.pixels;
	shown_.palette = picture.palette;
	valid_ = true;
}

void PixelPainter::sendBand(const IndexedPicture &picture, int firstCellRow, int endCellRow,
                            int firstCol, int endCol, std::string &out)
{
	const int x0 = firstCol * cellW_;
	const int x1 = std::min(placement_.width, endCol * cellW_);
	const int y0 = firstCellRow * cellH_;
	const int y1 = std::min(placement_.height, endCellRow * cellH_);
	if (x1 <= x0 || y1 <= y0)
		return;
	const int bw = x1 - x0;
	const int bh = y1 - y0;
	band_.resize(static_cast<size_t>(bw) * static_cast<size_t>(bh));
	for (int y = 0; y < bh; ++y) {
		const uint8_t *source =
		    picture.pixels.data() + static_cast<size_t>(sourceY_[static_cast<size_t>(y0 + y)]) *
		                                static_cast<size_t>(picture.width);
		uint8_t *row = band_.data() + static_cast<size_t>(y) * static_cast<size_t>(bw);
		if (placement_.width == picture.width) {
			std::memcpy(row, source + x0, static_cast<size_t>(bw)); // 1:1 across
			continue;
		}
		for (int x = 0; x < bw; ++x)
			row[x] = source[sourceX_[static_cast<size_t>(x0 + x)]];
	}
	appendCursorTo(placement_.leftCol + firstCol, placement_.topRow + firstCellRow, out);
	const IndexedRect rect{band_.data(), bw, bh, picture.palette.data()};
	if (protocol_ == GraphicsProtocol::Kitty)
		encodeKitty(rect, firstCellRow + 1, out);
	else
		encodeSixel(rect, out);
}

std::pair<int, int> PixelPainter::screenPixelAt(int col, int row) const
{
	if (placement_.width <= 0 || placement_.height <= 0 || shown_.width <= 0)
		return {0, 0};
	const int64_t px = int64_t{col - 1 - placement_.leftCol} * cellW_ + cellW_ / 2;
	const int64_t py = int64_t{row - 1 - placement_.topRow} * cellH_ + cellH_ / 2;
	const int64_t x = std::clamp<int64_t>(px, 0, placement_.width - 1);
	const int64_t y = std::clamp<int64_t>(py, 0, placement_.height - 1);
	return {static_cast<int>(x * shown_.width / placement_.width),
	        static_cast<int>(y * shown_.height / placement_.height)};
}

} // namespace placard::terminal
