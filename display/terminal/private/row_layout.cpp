// The rows of a graphics screen with text over it: runs of lines at a
// whole pitch, the picture between them scaled into what is left.
#include "display/terminal/private/row_layout.h"

#include <algorithm>
#include <array>

namespace placard::terminal {

namespace {

constexpr int CELL_WIDTH = 8;

// Lines whose cells overlap in height: they share a row.
struct Group {
	std::vector<size_t> members;
	int top = 0;
};

// Groups whose tops are whole cells apart, and the slots round them that
// belong to the same window.
struct Run {
	int top = 0;                                // pixel row of slot 0
	int slots = 0;                              // cells of height
	std::vector<std::pair<size_t, int>> groups; // group, slot
	int end(int cellHeight) const { return top + slots * cellHeight; }
};

std::vector<Group> groupLines(const std::vector<FoundText> &texts, int cellHeight)
{
	std::vector<size_t> order(texts.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = i;
	std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
		return texts[l].top != texts[r].top ? texts[l].top < texts[r].top : texts[l].x < texts[r].x;
	});
	std::vector<Group> groups;
	for (const size_t i : order) {
		if (groups.empty() || texts[i].top >= groups.back().top + cellHeight)
			groups.push_back(Group{{}, texts[i].top});
		groups.back().members.push_back(i);
	}
	return groups;
}

class RunFinder {
public:
	RunFinder(const std::vector<FoundText> &texts, int cellHeight, const uint8_t *pixels, int width,
	          int height)
	    : texts_(texts), cellHeight_(cellHeight), pixels_(pixels), width_(width), height_(height)
	{
	}

	std::vector<Run> runs(const std::vector<Group> &groups, bool extend) const
	{
		std::vector<Run> runs;
		for (size_t g = 0; g < groups.size(); ++g) {
			if (runs.empty() || (groups[g].top - runs.back().top) % cellHeight_ != 0) {
				runs.push_back(Run{groups[g].top, 0, {}});
			}
			Run &run = runs.back();
			const int slot = (groups[g].top - run.top) / cellHeight_;
			run.groups.emplace_back(g, slot);
			run.slots = slot + 1;
		}
		if (!extend)
			return runs;
		for (size_t r = 0; r < runs.size(); ++r) {
			const int above = r > 0 ? runs[r - 1].end(cellHeight_) : 0;
			const int below = r + 1 < runs.size() ? runs[r + 1].top : height_;
			extendRun(runs[r], groups, above, below);
		}
		return runs;
	}

private:
	bool paper(int x, int y0, int y1, uint8_t colour) const
	{
		for (int y = y0; y < y1; ++y)
			if (pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
			            static_cast<size_t>(x)] != colour)
				return false;
		return true;
	}

	// Over the slots above and below it, as far as `above` and `below`,
	// whose pixels at the run's outer paper columns are all paper: the
	// blank lines and the inner frames of its window.
	void extendRun(Run &run, const std::vector<Group> &groups, int above, int below) const
	{
		const FoundText &first = texts_[groups[run.groups.front().first].members.front()];
		const uint8_t colour = first.paper;
		int left = 0;
		int right = width_ - 1;
		for (const auto &[g, slot] : run.groups) {
			for (const size_t i : groups[g].members) {
				const FoundText &text = texts_[i];
				if (text.paper != colour)
					return;
				const int y0 = std::clamp(text.top, 0, height_);
				const int y1 = std::clamp(text.top + cellHeight_, y0, height_);
				int l = std::clamp(text.x, 0, width_ - 1);
				while (l > 0 && paper(l - 1, y0, y1, colour))
					--l;
				int r = std::clamp(text.x + CELL_WIDTH * static_cast<int>(text.text.size()) - 1, 0,
				                   width_ - 1);
				while (r + 1 < width_ && paper(r + 1, y0, y1, colour))
					++r;
				left = std::max(left, l);
				right = std::min(right, r);
			}
		}
		if (left > right)
			return;
		const auto plainSlot = [&](int y0) {
			return paper(left, y0, y0 + cellHeight_, colour) &&
			       paper(right, y0, y0 + cellHeight_, colour);
		};
		while (run.top - cellHeight_ >= above && plainSlot(run.top - cellHeight_)) {
			run.top -= cellHeight_;
			++run.slots;
			for (auto &entry : run.groups)
				++entry.second;
		}
		while (run.end(cellHeight_) + cellHeight_ <= below && plainSlot(run.end(cellHeight_)))
			++run.slots;
	}

	const std::vector<FoundText> &texts_;
	int cellHeight_;
	const uint8_t *pixels_;
	int width_;
	int height_;
};

// The whole pitch nearest the natural one, `rows` / `per` rows a slot (both
// above 0), at which `slots` slots fit `halfRows`; 0 when none does.
int choosePitch(int64_t rows, int64_t per, int slots, int halfRows)
{
	const int lower = static_cast<int>(std::max<int64_t>(1, rows / per));
	const int upper = lower + 1;
	const bool upperNearer = 2 * rows > int64_t{lower + upper} * per;
	for (const int pitch :
	     upperNearer ? std::array<int, 2>{upper, lower} : std::array<int, 2>{lower, upper})
		if (2LL * pitch * slots <= halfRows)
			return pitch;
	return 0;
}

// Pixel rows [y0, y1) into the layout's half rows [h0, h1).
void scaleRows(RowLayout &layout, int y0, int y1, int h0, int h1, int height)
{
	for (int h = h0; h < h1; ++h) {
		if (y1 <= y0) {
			const int y = std::clamp(y0, 0, height - 1);
			layout.halfRows[static_cast<size_t>(h)] = Span{y, y + 1};
			continue;
		}
		const Span s = sourceSpan(h - h0, h1 - h0, y1 - y0);
		layout.halfRows[static_cast<size_t>(h)] = Span{y0 + s.first, y0 + s.last};
	}
}

// Every line on the row where its middle falls, on a row of its own.
void placeByMiddles(RowLayout &layout, const std::vector<Group> &groups, int cellHeight, int height,
                    const RowArea &area)
{
	std::vector<int> rows(groups.size());
	for (size_t g = 0; g < groups.size(); ++g) {
		const double middle = groups[g].top + cellHeight / 2.0;
		rows[g] = area.top + static_cast<int>(middle * area.halfRows / height) / 2;
	}
	for (size_t g = 1; g < groups.size(); ++g)
		rows[g] = std::max(rows[g], rows[g - 1] + 1);
	for (size_t g = groups.size(); g-- > 0;)
		rows[g] = std::min(rows[g], g + 1 < groups.size() ? rows[g + 1] - 1 : area.frameRows - 1);
	for (size_t g = 0; g < groups.size(); ++g)
		for (const size_t i : groups[g].members)
			layout.textRows[i] = rows[g] >= 0 ? rows[g] : -1;
}

} // namespace

Span sourceSpan(int i, int n, int size)
{
	Span s;
	if (n <= 0 || size <= 0)
		return s;
	const int64_t first = int64_t{i} * size / n;
	const int64_t last = int64_t{i + 1} * size / n;
	s.first = static_cast<int>(std::min<int64_t>(first, size - 1));
	s.last = static_cast<int>(std::clamp<int64_t>(last, s.first + 1, size));
	return s;
}

RowLayout layOutRows(const std::vector<FoundText> &texts, int cellHeight, const uint8_t *pixels,
                     int width, int height, const RowArea &area)
{
	RowLayout layout;
	const int halfRows = std::max(area.halfRows, 0);
	layout.halfRows.resize(static_cast<size_t>(halfRows));
	layout.textRows.assign(texts.size(), -1);
	if (width <= 0 || height <= 0 || halfRows == 0)
		return layout;
	scaleRows(layout, 0, height, 0, halfRows, height);
	if (texts.empty() || cellHeight <= 0)
		return layout;

	const std::vector<Group> groups = groupLines(texts, cellHeight);
	const int64_t naturalRows = int64_t{cellHeight} * halfRows;
	const int64_t naturalPer = 2 * int64_t{height};
	const RunFinder finder(texts, cellHeight, pixels, width, height);
	std::vector<Run> runs;
	int pitch = 0;
	int slots = 0;
	for (const bool extend : {true, false}) {
		if (!extend && pixels == nullptr)
			break;
		runs = finder.runs(groups, extend && pixels != nullptr);
		slots = 0;
		for (const Run &run : runs)
			slots += run.slots;
		pitch = choosePitch(naturalRows, naturalPer, slots, halfRows);
		if (pitch > 0)
			break;
	}
	if (pitch == 0) {
		placeByMiddles(layout, groups, cellHeight, height, area);
		return layout;
	}
	layout.pitch = pitch;

	// The picture between the runs shares what they leave, each of its
	// parts ending on a whole row where a run starts.
	const long long picturePixels = height - static_cast<long long>(slots) * cellHeight;
	const long long pictureHalves = halfRows - 2LL * pitch * slots;
	long long pixelsSoFar = 0;
	int y = 0;
	int h = 0;
	int pictureHalvesSoFar = 0;
	for (const Run &run : runs) {
		pixelsSoFar += run.top - y;
		int endHalves = 0;
		if (picturePixels > 0)
			endHalves = static_cast<int>(
			    2 * ((pixelsSoFar * pictureHalves + picturePixels) / (2 * picturePixels)));
		endHalves = std::clamp(endHalves, pictureHalvesSoFar,
		                       static_cast<int>(pictureHalves - pictureHalves % 2));
		const int pictureEnd = h + endHalves - pictureHalvesSoFar;
		scaleRows(layout, y, run.top, h, pictureEnd, height);
		pictureHalvesSoFar = endHalves;
		h = pictureEnd;
		for (int slot = 0; slot < run.slots; ++slot)
			scaleRows(layout, run.top + slot * cellHeight, run.top + (slot + 1) * cellHeight,
			          h + 2 * pitch * slot, h + 2 * pitch * (slot + 1), height);
		for (const auto &[g, slot] : run.groups)
			for (const size_t i : groups[g].members)
				layout.textRows[i] = area.top + h / 2 + pitch * slot + (pitch - 1) / 2;
		h += 2 * pitch * run.slots;
		y = run.end(cellHeight);
	}
	scaleRows(layout, y, height, h, halfRows, height);
	for (int &row : layout.textRows)
		if (row >= area.frameRows)
			row = -1;
	return layout;
}

} // namespace placard::terminal
