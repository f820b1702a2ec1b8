// The GIF of a recording: a global colour table from the first frame, a
// local one for a frame whose colours differ, and for a frame in the same
// colours only the rectangle that changed, its unchanged pixels transparent
// where the table has an index to spare. Frames are never disposed, so each
// draws over the last.
#include "tool/record/gif_recording.h"

#include <algorithm>
#include <string>

#include <gif_lib.h>

#include "tool/common/tool_error.h"

namespace placard {

namespace {

int writeToRecording(GifFileType *gif, const GifByteType *data, int n)
{
	return static_cast<GifRecording *>(gif->UserData)->take(data, n);
}

// The colour table of `palette`: a power of two from 2 entries, padded with
// black, with an index to spare for the transparent pixels where it can.
std::vector<uint32_t> paddedTable(const std::vector<uint32_t> &palette)
{
	std::size_t size = 2;
	while (size < palette.size() + 1 && size < 256)
		size *= 2;
	std::vector<uint32_t> table = palette;
	table.resize(size, 0);
	return table;
}

class ColorMap {
public:
	explicit ColorMap(const std::vector<uint32_t> &table)
	{
		std::vector<GifColorType> colors(table.size());
		for (std::size_t i = 0; i < table.size(); ++i)
			colors[i] = {static_cast<GifByteType>(table[i] >> 16),
			             static_cast<GifByteType>(table[i] >> 8),
			             static_cast<GifByteType>(table[i])};
		map_ = GifMakeMapObject(static_cast<int>(table.size()), colors.data());
		if (!map_)
			throw std::bad_alloc();
	}
	~ColorMap() { GifFreeMapObject(map_); }
	ColorMap(const ColorMap &) = delete;
	ColorMap &operator=(const ColorMap &) = delete;
	ColorMapObject *get() const { return map_; }

private:
	ColorMapObject *map_ = nullptr;
};

} // namespace

GifRecording::~GifRecording()
{
	if (gif_) {
		int error = 0;
		EGifCloseFile(gif_, &error);
	}
}

int GifRecording::take(const uint8_t *data, int n)
{
	bytes_.insert(bytes_.end(), data, data + n);
	return n;
}

void GifRecording::check(int result, const char *what)
{
	if (result == GIF_ERROR)
		throw ToolError(std::string("the GIF: ") + what + ": " + GifErrorString(gif_->Error));
}

void GifRecording::open(const IndexedFrame &first)
{
	int error = 0;
	gif_ = EGifOpen(this, writeToRecording, &error);
	if (!gif_)
		throw ToolError(std::string("the GIF: ") + GifErrorString(error));
	EGifSetGifVersion(gif_, true);
	global_ = paddedTable(first.palette);
	const ColorMap map(global_);
	check(EGifPutScreenDesc(gif_, first.width, first.height, 8, first.black, map.get()), "screen");
	// Played over and over, as chats and feeds play GIFs.
	static const GifByteType netscape[] = "NETSCAPE2.0";
	static const GifByteType loop[] = {1, 0, 0};
	check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop");
	check(EGifPutExtensionBlock(gif_, 11, netscape), "loop");
	check(EGifPutExtensionBlock(gif_, 3, loop), "loop");
	check(EGifPutExtensionTrailer(gif_), "loop");
}

void GifRecording::frame(const IndexedFrame &canvas, uint64_t poll)
{
	if (havePending_) {
		if (canvas == pending_)
			return;
		if (poll - pendingStart_ < GIF_SHORTEST_DELAY) {
			pending_ = canvas;
			return;
		}
		write(poll - pendingStart_);
	} else {
		open(canvas);
	}
	pending_ = canvas;
	pendingStart_ = poll;
	havePending_ = true;
}

void GifRecording::finish(uint64_t endPoll)
{
	if (!gif_)
		throw ToolError("the recording has no frame");
	if (havePending_)
		write(std::max<uint64_t>(1, endPoll > pendingStart_ ? endPoll - pendingStart_ : 1));
	havePending_ = false;
	int error = 0;
	const int result = EGifCloseFile(gif_, &error);
	gif_ = nullptr;
	if (result == GIF_ERROR)
		throw ToolError(std::string("the GIF: ") + GifErrorString(error));
}

void GifRecording::write(uint64_t delay)
{
	const IndexedFrame &f = pending_;
	const std::vector<uint32_t> table = paddedTable(f.palette);
	const bool sameColors = haveShown_ && shown_.palette == f.palette;
	const bool local = table != global_;

	// The rectangle that changed, in the same colours; else the whole frame.
	int left = 0, top = 0, right = f.width - 1, bottom = f.height - 1;
	if (sameColors) {
		left = f.width, top = f.height, right = -1, bottom = -1;
		for (int y = 0; y < f.height; ++y) {
			const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width);
			for (int x = 0; x < f.width; ++x)
				if (f.pixels[row + static_cast<std::size_t>(x)] !=
				    shown_.pixels[row + static_cast<std::size_t>(x)]) {
					left = std::min(left, x), right = std::max(right, x);
					top = std::min(top, y), bottom = std::max(bottom, y);
				}
		}
		if (right < 0)
			left = top = right = bottom = 0;
	}
	const int transparent = sameColors && table.size() > f.palette.size()
	                            ? static_cast<int>(table.size()) - 1
	                            : NO_TRANSPARENT_COLOR;

	const auto put = [&](int x0, int y0, int x1, int y1, uint64_t wait, int clear) {
		GraphicsControlBlock gcb{};
		gcb.DisposalMode = DISPOSE_DO_NOT;
		gcb.UserInputFlag = false;
		gcb.DelayTime = static_cast<int>(wait);
		gcb.TransparentColor = clear;
		GifByteType extension[4] = {};
		const size_t n = EGifGCBToExtension(&gcb, extension);
		check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension),
		      "frame delay");
		const ColorMap map(table);
		check(EGifPutImageDesc(gif_, x0, y0, x1 - x0 + 1, y1 - y0 + 1, false,
		                       local ? map.get() : nullptr),
		      "frame");
		std::vector<GifPixelType> line(static_cast<std::size_t>(x1 - x0 + 1));
		for (int y = y0; y <= y1; ++y) {
			const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width);
			for (int x = x0; x <= x1; ++x) {
				const std::size_t i = row + static_cast<std::size_t>(x);
				const bool kept = clear != NO_TRANSPARENT_COLOR && f.pixels[i] == shown_.pixels[i];
				line[static_cast<std::size_t>(x - x0)] =
				    kept ? static_cast<GifPixelType>(clear) : f.pixels[i];
			}
			check(EGifPutLine(gif_, line.data(), static_cast<int>(line.size())), "frame");
		}
		++written_;
	};
	put(left, top, right, bottom, std::min(delay, GIF_LONGEST_DELAY), transparent);
	// A frame longer than a GIF delay goes on in frames of one pixel as it is.
	for (uint64_t rest = delay > GIF_LONGEST_DELAY ? delay - GIF_LONGEST_DELAY : 0; rest > 0;) {
		const uint64_t part = std::min(rest, GIF_LONGEST_DELAY);
		shown_ = f;
		haveShown_ = true;
		put(0, 0, 0, 0, part, NO_TRANSPARENT_COLOR);
		rest -= part;
	}
	shown_ = f;
	haveShown_ = true;
}

} // namespace placard
