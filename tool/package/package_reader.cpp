// Reading a Package as the player does: the header, the palette when the
// mode in force takes one, the rows as the decoder draws them, and the
// sections that the codes announce. Every read is checked against the end
// of the buffer; a Package that ends early is described, never overrun.
#include "tool/package/package_reader.h"

#include <algorithm>
#include <string>

#include "package/package_format.h"
#include "package/package_records.h"
#include "platform/signed_word.h"
#include "tool/common/kit_modes.h"

namespace placard {

namespace {

// Limits only the list of examples; malformedRowCount goes on counting, so a damaged picture
// cannot fill the memory with row records.
constexpr std::size_t MALFORMED_ROWS_KEPT = 10;

std::string num(uint64_t v)
{
	return std::to_string(v);
}

// The picture as the kit draws it: pixels off the screen are dropped.
struct Canvas {
	int width = 0;
	int height = 0;
	int colors = 1;
	// Null when no drawing is asked for. Both drawing methods then do nothing, so rows() runs the
	// same loop either way.
	std::vector<uint8_t> *pixels = nullptr;

	void point(int x, int y, uint8_t c)
	{
		if (pixels && x >= 0 && x < width && y >= 0 && y < height)
			(*pixels)[static_cast<std::size_t>(y) * width + x] = c;
	}
	void line(int x0, int x1, int y, uint8_t c)
	{
		if (!pixels || y < 0 || y >= height)
			return;
		// The ends may come in either order, since a run of 0 or a wrapped column puts x1 left of
		// x0. They are sorted first and then clipped to the screen.
		const int from = std::max(0, std::min(x0, x1));
		const int to = std::min(width - 1, std::max(x0, x1));
		for (int x = from; x <= to; ++x)
			(*pixels)[static_cast<std::size_t>(y) * width + x] = c;
	}
};

// Walks the Package once from front to back. pos_ is the next unread byte, and a step moves it
// past what it consumed, so the steps work only in the order that run() and afterPicture() call
// them. The steps that return bool give false when nothing after them can be located. Findings go
// into info_, which the caller owns, as it does the bytes.
class Reader {
public:
	Reader(const uint8_t *bytes, std::size_t size, PackageInfo &info)
	    : bytes_(bytes), size_(size), info_(info)
	{
	}

	void run(const ReadOptions &options);

private:
	const uint8_t *bytes_ = nullptr;
	std::size_t size_ = 0;
	std::size_t pos_ = 0;
	PackageInfo &info_;

	std::size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
	uint32_t at() const { return static_cast<uint32_t>(pos_); }
	void problem(uint32_t offset, std::string message)
	{
		info_.problems.push_back({offset, std::move(message)});
	}
	void note(uint32_t offset, std::string message)
	{
		info_.notes.push_back({offset, std::move(message)});
	}
	void section(std::string name, uint32_t offset, uint32_t size, bool complete = true,
	             std::string what = {})
	{
		info_.sections.push_back({std::move(name), offset, size, complete, std::move(what)});
	}

	bool header();
	void palette();
	bool rows(const ReadOptions &options);
	void afterPicture();
	bool textWindow();
	bool document();
	void page();
};

// The same code can mean different things in the two places: a window code opens a window only as
// the first SectionCode.
std::string codeMeaning(int code, bool second)
{
	if (code == SECTION_TEXT_PAGE)
		return "text page";
	if (code == SECTION_TEXT_WINDOW && !second)
		return "text window";
	return "nothing more";
}

bool Reader::header()
{
	const std::size_t have = std::min<std::size_t>(size_, PICTURE_HEADER_SIZE);
	info_.headerComplete = have == PICTURE_HEADER_SIZE;
	section("PictureHeader", 0, static_cast<uint32_t>(have), info_.headerComplete);
	if (size_ == 0) {
		problem(0, "the Package is empty: the player finds no mode byte and shows the "
		           "unsupported-mode report");
		return false;
	}
	// Stored before the check for a complete header, so that messages can name the first byte even
	// of a file shorter than 6 bytes.
	info_.modeCode = bytes_[0];
	if (!info_.headerComplete) {
		problem(static_cast<uint32_t>(have),
		        "truncated in the PictureHeader: " + num(have) + " of 6 bytes");
		pos_ = have;
		return false;
	}
	PictureHeaderBytes record{};
	std::copy_n(bytes_, record.size(), record.begin());
	const PictureHeader h = decodePictureHeader(record);
	// Sizes are kept as unsigned words for reporting, and s16() turns them back into the signed
	// words that the drawing works with: 40000 is reported as such but drawn as -25536.
	info_.pictureWidth = static_cast<uint16_t>(h.pictureWidth);
	info_.pictureHeight = static_cast<uint16_t>(h.pictureHeight);
	info_.paletteCount = h.paletteCount;
	pos_ = PICTURE_HEADER_SIZE;

	const KitMode *mode = findKitMode(info_.modeCode);
	if (!mode) {
		problem(0, "mode " + num(info_.modeCode) + " is not a video mode (the modes are " +
		               kitModeList() + "): the player shows the unsupported-mode report");
		return false;
	}
	// Set only after a complete header with a known mode, so a true kitMode means that the screen
	// fields below are filled in too.
	info_.kitMode = true;
	info_.screenWidth = mode->width;
	info_.screenHeight = mode->height;
	info_.colorCount = mode->colors;
	info_.lineHeight = lineHeightOf(mode->code);
	// The mode's own colours come first, and palette() overwrites the entries that the Package
	// brings; the others keep their starting colour.
	info_.shownPalette = startPalette(*mode);

	struct Field {
		int value;
		uint32_t offset;
		const char *name;
	};
	// A size out of range is reported but does not stop the reading, because the rows are still
	// consumed as the signed sizes dictate.
	for (const Field &f : {Field{info_.pictureWidth, 1, "pictureWidth"},
	                       Field{info_.pictureHeight, 3, "pictureHeight"}})
		if (f.value == 0 || f.value > 32767)
			problem(f.offset, std::string(f.name) + " " + num(static_cast<uint64_t>(f.value)) +
			                      " is outside 1 to 32767");
	if (s16(info_.pictureWidth) > mode->width || s16(info_.pictureHeight) > mode->height)
		note(1, "the picture (" + num(info_.pictureWidth) + " x " + num(info_.pictureHeight) +
		            ") is larger than the screen (" + num(mode->width) + " x " + num(mode->height) +
		            "): the screen clips it");
	return true;
}

void Reader::palette()
{
	info_.hasPalette = packageHasPalette(info_.paletteCount, info_.modeCode);
	if (!info_.hasPalette)
		return;
	// The header's byte holds one less than the number of entries: 255 stands for 256 entries, or
	// 768 bytes.
	const std::size_t entries = info_.paletteCount + 1u;
	const std::size_t wanted = entries * 3;
	const std::size_t have = std::min(wanted, left());
	section("palette", at(), static_cast<uint32_t>(have), have == wanted);
	// Counts whole entries only: 4 bytes delivered make one entry, though the fourth byte still
	// shows as the first level of entry 1, with zeros for the other two.
	info_.paletteEntries = static_cast<int>(have / 3);
	// The player loads all entries from the block buffer, which holds zeros
	// where the file delivered nothing.
	for (std::size_t i = 0; i < entries && i < static_cast<std::size_t>(info_.colorCount); ++i) {
		uint8_t level[3] = {0, 0, 0};
		for (std::size_t k = 0; k < 3; ++k)
			if (i * 3 + k < have)
				level[k] = bytes_[pos_ + i * 3 + k];
		info_.shownPalette[i] = {level[0], level[1], level[2]};
	}
	if (have < wanted)
		problem(static_cast<uint32_t>(pos_ + have),
		        "truncated in the palette: " + num(have) + " of " + num(wanted) + " bytes");
	// Stops at the first level above 63, so a palette stored in 8-bit levels gives one problem
	// instead of hundreds. Byte 7 belongs to entry 7 / 3 = 2.
	for (std::size_t i = 0; i < have; ++i)
		if (bytes_[pos_ + i] > 63) {
			problem(static_cast<uint32_t>(pos_ + i), "palette entry " + num(i / 3) +
			                                             " has a level of " +
			                                             num(bytes_[pos_ + i]) + ", above 63");
			break;
		}
	pos_ += have;
}

bool Reader::rows(const ReadOptions &options)
{
	info_.rowsOffset = at();
	Canvas canvas;
	if (options.drawPicture) {
		info_.screenPixels.assign(static_cast<std::size_t>(info_.screenWidth) * info_.screenHeight,
		                          0);
		canvas = {info_.screenWidth, info_.screenHeight, info_.colorCount, &info_.screenPixels};
	}
	const int16_t width = s16(info_.pictureWidth);
	const int16_t height = s16(info_.pictureHeight);
	const int16_t lastX = s16(width - 1);
	bool truncated = false;
	constexpr std::size_t READ_PAST_STEP = std::size_t(8) << 20;
	std::size_t readPastAt = pos_ + READ_PAST_STEP;
	// A height of 0, or one that is negative as a signed word, reads no row, and the picture then
	// counts as complete.
	for (int y = 0; y < height && !truncated; ++y) {
		int16_t x = 0;
		int total = 0;
		bool zeroRun = false;
		// A row ends once x reaches the last column, not the width. At width 320, runs of 255 and
		// 65 fill it exactly. Runs of 255 and 64 already stop at x = 319; the last pixel takes the
		// colour of the second run, and the total of 319 marks the row as malformed. A further run
		// of 1 meant for that pixel would be read as the start of the next row. At least one pair
		// is read for a row, even at width 1.
		do {
			if (pos_ >= readPastAt) {
				if (options.readPast)
					options.readPast(pos_);
				readPastAt = pos_ + READ_PAST_STEP;
			}
			if (left() < 2) {
				truncated = true;
				// A single byte left over is no pair. Moving to the end puts the truncation
				// message there and leaves nothing to be reported as trailing bytes.
				pos_ = size_;
				break;
			}
			// Colours beyond the mode's range wrap around instead of failing: 18 in a 16-colour
			// mode draws as 2.
			const uint8_t colour = static_cast<uint8_t>(bytes_[pos_] % info_.colorCount);
			const uint8_t run = bytes_[pos_ + 1];
			pos_ += 2;
			++info_.pairs;
			if (run == 1) {
				++info_.runsOfOne;
				canvas.point(x, y, colour);
			} else {
				if (run == 0) {
					++info_.zeroRuns;
					zeroRun = true;
				}
				// A run of 0 ends at x - 1, so the line covers the pixel before x and x itself. It
				// does not move x, but its two bytes are consumed, so the loop still comes to an
				// end.
				canvas.line(x, s16(x + run - 1), y, colour);
			}
			info_.longestRun = std::max<int>(info_.longestRun, run);
			total += run;
			// x wraps like a signed 16-bit word while total is a plain int, so the comparison with
			// the width below uses the true sum of the runs.
			x = s16(x + run);
			if (x >= lastX)
				canvas.point(lastX, y, colour);
		} while (x < lastX);
		// The unfinished row is left out of rowsRead and of the malformed rows. rowsRead is
		// therefore also the number, counted from 0, of the row in which the Package ends.
		if (truncated)
			break;
		++info_.rowsRead;
		if (total != width || zeroRun) {
			if (info_.malformedRows.size() < MALFORMED_ROWS_KEPT)
				info_.malformedRows.push_back({y, total, zeroRun});
			++info_.malformedRowCount;
		}
	}
	info_.rowsSize = at() - info_.rowsOffset;
	info_.pictureComplete = !truncated;
	section("PictureRows", info_.rowsOffset, info_.rowsSize, !truncated);
	if (truncated)
		problem(at(), "truncated in the PictureRows: the Package ends in row " +
		                  num(info_.rowsRead) + " of " + num(std::max<int>(height, 0)));
	if (info_.malformedRowCount > 0) {
		// The list cannot be empty here, because the first malformed row is kept whatever the
		// limit.
		const MalformedRow &first = info_.malformedRows.front();
		problem(info_.rowsOffset,
		        num(info_.malformedRowCount) + " malformed row" +
		            (info_.malformedRowCount == 1 ? "" : "s") + " (runs not adding up to " +
		            num(width) + ", or a run of 0); the first is row " + num(first.row) + " with " +
		            num(first.total) + " pixels" + (first.zeroRun ? " and a run of 0" : ""));
	}
	return !truncated;
}

void Reader::afterPicture()
{
	if (left() == 0) {
		problem(at(), "the Package ends after the PictureRows, without a SectionCode");
		return;
	}
	info_.firstSectionCode = bytes_[pos_];
	section("SectionCode", at(), 1, true, codeMeaning(info_.firstSectionCode, false));
	++pos_;
	if (info_.firstSectionCode == SECTION_TEXT_WINDOW) {
		// The second SectionCode can be found only behind a complete window and a document with
		// its END_OF_TEXT, so a failure in either ends the reading.
		if (!textWindow() || !document())
			return;
		if (left() == 0) {
			problem(
			    at(),
			    "the Package ends after the document's END_OF_TEXT, without a second SectionCode");
			return;
		}
		info_.secondSectionCode = bytes_[pos_];
		section("SectionCode", at(), 1, true, codeMeaning(info_.secondSectionCode, true));
		if (info_.secondSectionCode == SECTION_TEXT_WINDOW)
			note(at(), "a second SectionCode of 2 opens no second window: nothing more follows");
		++pos_;
		// Any other code ends the Package, and bytes after it are recorded by run() as ignored.
		if (info_.secondSectionCode == SECTION_TEXT_PAGE)
			page();
	} else if (info_.firstSectionCode == SECTION_TEXT_PAGE) {
		page();
	}
}

bool Reader::textWindow()
{
	if (left() < static_cast<std::size_t>(TEXT_WINDOW_SPEC_SIZE)) {
		section("TextWindowSpec", at(), static_cast<uint32_t>(left()), false);
		problem(static_cast<uint32_t>(size_), "truncated in the TextWindowSpec: " + num(left()) +
		                                          " of 16 bytes; the player opens no window");
		// Moved only now, because the message above still needs left() to say how many bytes there
		// were.
		pos_ = size_;
		return false;
	}
	TextWindowSpecBytes record{};
	std::copy_n(bytes_ + pos_, record.size(), record.begin());
	// The decoded window is stored in info_ first and `w` refers to that copy, which document()
	// later uses for the text width.
	const TextWindowSpec &w = info_.window = decodeTextWindowSpec(record);
	info_.hasWindow = true;
	section("TextWindowSpec", at(), TEXT_WINDOW_SPEC_SIZE);
	// pos_ still stands at the start of the record, so at() + 1 and at() + 2 point at fields
	// inside it. The advance has to stay after these checks.
	if (w.helpPlacement > 2)
		problem(at() + 1, "helpPlacement " + num(w.helpPlacement) + " is not 0, 1 or 2");
	if (info_.lineHeight > 0) {
		info_.visibleLines = visibleLines(w, info_.lineHeight);
		if (info_.visibleLines < 1)
			note(at() + 2, "the window is too small for one line of text");
	}
	pos_ += TEXT_WINDOW_SPEC_SIZE;
	return true;
}

bool Reader::document()
{
	info_.hasDocument = true;
	info_.documentOffset = at();
	// END_OF_TEXT is looked for within one block only, so a document that is longer counts as not
	// ended even if the mark comes later.
	const std::size_t fill = std::min<std::size_t>(BLOCK_SIZE, left());
	const uint8_t *start = bytes_ + pos_;
	const uint8_t *eot = std::find(start, start + fill, END_OF_TEXT);
	const std::size_t length = static_cast<std::size_t>(eot - start);
	info_.document.assign(start, eot);
	// A search that finds nothing returns the end of the range, so length equals fill. With no
	// bytes left both are 0, which also counts as not ended.
	info_.documentEnded = length < fill;

	// Lines as the line cursor assembles them: CR, LF or CR LF end a line.
	int lines = 1, current = 0, number = 1;
	const int width = info_.hasWindow ? windowTextWidth(info_.window) : 0;
	info_.windowTextWidth = width;
	auto lineEnds = [&] {
		// Lines above LINE_LIMIT are left out here because the note on overlong lines covers them.
		// The count takes in every line that qualifies, the list only the first 12.
		if (info_.hasWindow && current > width && current <= LINE_LIMIT) {
			++info_.linesWiderThanWindow;
			if (info_.widerLines.size() < 12)
				info_.widerLines.push_back(number);
		}
	};
	for (std::size_t i = 0; i < length; ++i) {
		const uint8_t c = start[i];
		if (c == 13 || c == 10) {
			// The LF of a CR LF is skipped so that the pair ends one line, not two. An LF followed
			// by a CR does end two.
			if (c == 13 && i + 1 < length && start[i + 1] == 10)
				++i;
			lineEnds();
			++lines;
			current = 0;
			++number;
			continue;
		}
		// A tab takes five columns and other control characters none, the same weights as in
		// displayLength().
		current += c == 9 ? 5 : (c > 31 ? 1 : 0);
		if (current > info_.longestLine) {
			info_.longestLine = current;
			info_.longestLineNumber = number;
		}
		if (current == LINE_LIMIT + 1)
			++info_.linesOverLimit;
	}
	// The last line has no line end to trigger the check. For the same reason the count starts at
	// 1: an empty document has one line, and "A" with CR LF has two.
	lineEnds();
	info_.documentLines = lines;
	section("DocumentText", at(), static_cast<uint32_t>(length), info_.documentEnded);
	if (info_.linesOverLimit > 0)
		note(at(), num(info_.linesOverLimit) + " document line" +
		               (info_.linesOverLimit == 1 ? " is" : "s are") + " longer than " +
		               num(LINE_LIMIT) + " characters; the window shows the first " +
		               num(LINE_LIMIT) + " (the longest, line " + num(info_.longestLineNumber) +
		               ", has " + num(info_.longestLine) + ")");

	if (info_.documentEnded) {
		pos_ += length;
		section("END_OF_TEXT", at(), 1);
		++pos_;
		return true;
	}
	// Taken before pos_ moves, since the test below needs to know whether anything follows the
	// block. If exactly BLOCK_SIZE bytes are left, the Package simply ends without its mark.
	const std::size_t rest = left();
	pos_ += fill;
	if (fill == BLOCK_SIZE && rest > BLOCK_SIZE) {
		// The first block is known to hold no END_OF_TEXT, so the search goes on behind it. The
		// reported size is counted from the document's start and includes the mark.
		const uint8_t *later = std::find(start + fill, bytes_ + size_, END_OF_TEXT);
		if (later != bytes_ + size_)
			problem(info_.documentOffset,
			        "the DocumentText passes BLOCK_SIZE: with its END_OF_TEXT it takes " +
			            num(static_cast<uint64_t>(later - start) + 1) + " bytes, more than " +
			            num(BLOCK_SIZE) + "; the window shows the first " + num(BLOCK_SIZE) +
			            " and the presentation ends after it");
		else
			problem(info_.documentOffset, "the DocumentText passes BLOCK_SIZE (" + num(BLOCK_SIZE) +
			                                  " bytes) and has no END_OF_TEXT at all");
	} else {
		problem(at(), "missing END_OF_TEXT: the Package ends inside the DocumentText");
	}
	return false;
}

void Reader::page()
{
	info_.hasPage = true;
	info_.pageOffset = at();
	if (left() < 2) {
		section("TextPage", at(), static_cast<uint32_t>(left()), false);
		// With one byte left the background is still known and kept, while pageColorsComplete
		// stays unset.
		if (left() == 1)
			info_.pageBackground = bytes_[pos_];
		problem(static_cast<uint32_t>(size_),
		        "truncated in the TextPage: its colour bytes are incomplete");
		pos_ = size_;
		return;
	}
	info_.pageColorsComplete = true;
	info_.pageBackground = bytes_[pos_];
	info_.pageTextColor = bytes_[pos_ + 1];
	const uint8_t *start = bytes_ + pos_ + 2;
	const uint8_t *end = bytes_ + size_;
	// The page has no block limit, unlike the document, so the search runs to the end of the
	// Package.
	const uint8_t *eot = std::find(start, end, END_OF_TEXT);
	info_.pageText.assign(start, eot);
	info_.pageEnded = eot != end;
	// The two colour bytes and the mark, if present, count as part of the section: 10 characters
	// with END_OF_TEXT take 13 bytes.
	const std::size_t length = 2 + info_.pageText.size() + (info_.pageEnded ? 1 : 0);
	section("TextPage", at(), static_cast<uint32_t>(length), info_.pageEnded);
	bool scrolls = false;
	info_.pageRows = pageRowsUsed(info_.pageText, scrolls);
	if (!info_.pageEnded)
		problem(static_cast<uint32_t>(size_),
		        "missing END_OF_TEXT: the Package ends inside the TextPage");
	if (info_.pageRows > 24 || scrolls)
		note(info_.pageOffset,
		     std::string("the page text reaches row ") + num(info_.pageRows) +
		         (scrolls ? " and scrolls the screen, which shows its last rows, not rows 1 to 24"
		                  : "; the page has rows 1 to 24, row 25 holds the prompt"));
	pos_ += length;
}

void Reader::run(const ReadOptions &options)
{
	info_.size = size_;
	if (header()) {
		palette();
		if (rows(options))
			afterPicture();
	}
	// Whichever step stopped the reading, pos_ marks how far it came. After an unknown mode that
	// is byte 6, so everything behind the header is listed as ignored.
	info_.end = at();
	info_.trailingBytes = static_cast<uint32_t>(size_ - std::min(size_, pos_));
	if (info_.trailingBytes > 0 && info_.end < size_) {
		section("ignored", info_.end, info_.trailingBytes);
	}
}

} // namespace

int windowTextWidth(const TextWindowSpec &w)
{
	// Counts whole 8-pixel characters between the margins, which are wider with a frame. From left
	// 0 to right 319, a plain window gives 316 / 8 = 39 and a framed one 296 / 8 = 37.
	return w.framed ? (w.right - 16 - (w.left + 8) + 1) / 8 : (w.right - (w.left + 4) + 1) / 8;
}

int displayLength(const uint8_t *line, std::size_t n)
{
	int length = 0;
	for (std::size_t i = 0; i < n; ++i)
		length += line[i] == 9 ? 5 : (line[i] > 31 ? 1 : 0);
	return length;
}

int pageRowsUsed(const std::vector<uint8_t> &text, bool &scrolls)
{
	// The console's rules: CR to column 1, LF one row down, BS one left, BEL
	// nothing; any other byte a glyph, and after column 80 the next row.
	// Rows count on past 25 where the screen would scroll.
	int col = 1;
	// `row` follows the cursor and `last` the lowest row that received a glyph. After exactly 80
	// glyphs the cursor is already in row 2 while last is 1, and text without glyphs leaves last
	// at 0.
	int64_t row = 1, last = 0;
	for (uint8_t c : text) {
		switch (c) {
		case 13:
			col = 1;
			break;
		case 10:
			++row;
			break;
		case 8:
			// Backspace stops at column 1 and does not return to the row above.
			col = std::max(1, col - 1);
			break;
		case 7:
			break;
		default:
			last = std::max(last, row);
			if (++col > 80) {
				col = 1;
				++row;
			}
			break;
		}
	}
	// Judged by the cursor, not by the glyphs: 25 line feeds alone reach row 26 and scroll.
	scrolls = row > 25;
	// Rows are counted in 64 bits, since a long text may consist of line feeds, and are capped at
	// 1 << 30 to fit the int returned.
	return static_cast<int>(std::min<int64_t>(last, 1 << 30));
}

PackageInfo readPackage(const uint8_t *bytes, std::size_t size, const ReadOptions &options)
{
	// Declared outside the try block so that the sections and problems recorded before a failure
	// are still returned. Callers have to look at outOfMemory, as inspectPackage does, before they
	// take the result as complete.
	PackageInfo info;
	try {
		Reader reader(bytes, size, info);
		reader.run(options);
	} catch (...) {
		// Only an allocation can fail here; what was read so far stands.
		info.outOfMemory = true;
		info.problems.push_back({0, "out of memory while reading the Package"});
	}
	return info;
}

} // namespace placard
