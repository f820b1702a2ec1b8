// The terminal's answers about its graphics, read out of its input.
#include "display/terminal/private/graphics_probe.h"

#include <chrono>
#include <string_view>

#include <poll.h>

#include "display/terminal/private/tty_session.h"

namespace placard::terminal {

namespace {

// Sends the terminal a query about its graphics and sorts what comes back into answers and the
// user's keystrokes. probeGraphics passes the bytes it reads to AnswerReader::feed, whose scan
// asks answerAt about each ESC: recognised answers are recorded and removed, other bytes go to
// keys_ in their order. finish must come last, since an unfinished sequence stays in held_ until
// then. From the answers, cellPixels works out a cell's size and chooseProtocol picks how to draw.
constexpr uint8_t ESC = 0x1b;
// Longer than any answer: what is held back beyond this is not one.
constexpr size_t LONGEST_ANSWER = 512;
constexpr int MAX_PARAMETERS = 16;

struct Parameters {
	int values[MAX_PARAMETERS] = {};
	int count = 0;
};

// The numbers of "1;2;3" (an empty one is 0); at most MAX_PARAMETERS, and
// none larger than a million.
Parameters parse(std::string_view text)
{
	Parameters p;
	if (text.empty())
		return p;
	p.count = 1;
	for (const char c : text) {
		if (c == ';') {
			if (p.count == MAX_PARAMETERS)
				break;
			++p.count;
		} else if (c >= '0' && c <= '9') {
			int &v = p.values[p.count - 1];
			// Digits are ignored once the value has passed 1'000'000, so a long run of them cannot
			// overflow the int.
			v = v > 1'000'000 ? v : v * 10 + (c - '0');
		}
	}
	return p;
}

} // namespace

void AnswerReader::feed(const uint8_t *bytes, size_t count)
{
	held_.insert(held_.end(), bytes, bytes + count);
	scan();
}

void AnswerReader::finish()
{
	keys_.insert(keys_.end(), held_.begin(), held_.end());
	held_.clear();
}

// Only an ESC that is no answer becomes a key here; the bytes after it are scanned afresh, so an
// answer right behind it is still found.
void AnswerReader::scan()
{
	size_t i = 0;
	while (i < held_.size()) {
		if (held_[i] != ESC) {
			keys_.push_back(held_[i++]);
			continue;
		}
		const long n = answerAt(i);
		if (n < 0) {
			if (held_.size() - i <= LONGEST_ANSWER)
				break; // the rest may still come
			keys_.push_back(held_[i++]);
		} else if (n == 0) {
			keys_.push_back(held_[i++]);
		} else {
			i += static_cast<size_t>(n);
		}
	}
	held_.erase(held_.begin(), held_.begin() + static_cast<long>(i));
}

// Returns the answer's length in bytes, 0 if the ESC at `at` starts no answer, or -1 if the bytes
// end too soon to tell.
long AnswerReader::answerAt(size_t at)
{
	const size_t size = held_.size();
	if (at + 1 >= size)
		return -1;
	const uint8_t kind = held_[at + 1];
	if (kind == '_') {
		// ESC _ G ... ESC \: the kitty graphics answer.
		for (size_t j = at + 2; j + 1 < size; ++j) {
			if (held_[j] == ESC && held_[j + 1] == '\\') {
				const std::string_view body(reinterpret_cast<const char *>(&held_[at + 2]),
				                            j - at - 2);
				if (!body.starts_with('G'))
					return 0;
				if (body.find(";OK") != std::string_view::npos)
					answers_.kitty = true;
				return static_cast<long>(j + 2 - at);
			}
		}
		return -1;
	}
	if (kind != '[')
		return 0;
	size_t j = at + 2;
	const bool query = j < size && held_[j] == '?';
	if (query)
		++j;
	const size_t first = j;
	while (j < size && ((held_[j] >= '0' && held_[j] <= '9') || held_[j] == ';'))
		++j;
	if (j >= size)
		return -1;
	const Parameters p =
	    parse(std::string_view(reinterpret_cast<const char *>(&held_[first]), j - first));
	const uint8_t final = held_[j];
	const long length = static_cast<long>(j + 1 - at);
	if (query && final == 'c') {
		answers_.attributes = true;
		// The first parameter is skipped, as it is not a feature: "ESC [ ? 62 ; 4 c" gives 62 and
		// 4, and the 4 sets sixel.
		for (int k = 1; k < p.count; ++k)
			if (p.values[k] == 4)
				answers_.sixel = true;
		return length;
	}
	if (query && final == 'S') {
		// 2 (geometry); 0 (success); width; height.
		if (p.count >= 4 && p.values[0] == 2 && p.values[1] == 0) {
			answers_.sixelMaxW = p.values[2];
			answers_.sixelMaxH = p.values[3];
		}
		// Consumed even when it reports no size, so that it never reaches the keys.
		return length;
	}
	// Height comes before width: "ESC [ 6 ; 20 ; 10 t" sets cellH to 20 and cellW to 10.
	if (!query && final == 't' && p.count == 3 && (p.values[0] == 4 || p.values[0] == 6)) {
		int &w = p.values[0] == 4 ? answers_.areaW : answers_.cellW;
		int &h = p.values[0] == 4 ? answers_.areaH : answers_.cellH;
		h = p.values[1];
		w = p.values[2];
		return length;
	}
	return 0; // a key's sequence
}

void probeGraphics(const TtySession &session, int timeoutMs, AnswerReader &reader)
{
	using Clock = std::chrono::steady_clock;
	session.write(GRAPHICS_QUERY);
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	uint8_t buffer[1024];
	while (!reader.complete()) {
		// Rounded up, so that a last fraction of a millisecond does not become 0 and end the wait
		// early.
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
		if (left.count() <= 0)
			break;
		pollfd p{session.inputFd(), POLLIN, 0};
		// A timeout or an interrupted poll goes back to the deadline check, which decides whether
		// to stop.
		if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
			continue;
		const long n = session.readAvailable(buffer, sizeof buffer);
		if (n < 0)
			break;
		reader.feed(buffer, static_cast<size_t>(n));
	}
	reader.finish();
}

bool cellPixels(const GraphicsAnswers &answers, int cols, int rows, int windowW, int windowH,
                int &cellW, int &cellH)
{
	if (cols <= 0 || rows <= 0)
		return false;
	// Whatever the terminal claims, a cell is no larger than this.
	constexpr int LARGEST_CELL = 1000;
	auto sound = [](int w, int h) {
		return w >= 1 && h >= 1 && w <= LARGEST_CELL && h <= LARGEST_CELL;
	};
	// The first source that qualifies decides, even if its size is then refused as too large.
	// Requiring at least a pixel per cell keeps the quotients from being 0: 805 pixels over 80
	// columns give 10.
	if (answers.cellW > 0 && answers.cellH > 0) {
		cellW = answers.cellW;
		cellH = answers.cellH;
	} else if (answers.areaW >= cols && answers.areaH >= rows) {
		cellW = answers.areaW / cols;
		cellH = answers.areaH / rows;
	} else if (windowW >= cols && windowH >= rows) {
		// Some terminals count their border in: the whole cells within.
		cellW = windowW / cols;
		cellH = windowH / rows;
	} else {
		return false;
	}
	return sound(cellW, cellH);
}

GraphicsProtocol chooseProtocol(TerminalGraphics setting, const GraphicsAnswers &answers,
                                bool cellKnown)
{
	// An explicit setting wins whatever the terminal answered; only Auto looks at the answers, and
	// it prefers sixel to kitty.
	switch (setting) {
	case TerminalGraphics::Sixel:
		return GraphicsProtocol::Sixel;
	case TerminalGraphics::Kitty:
		return GraphicsProtocol::Kitty;
	case TerminalGraphics::Blocks:
		return GraphicsProtocol::Blocks;
	case TerminalGraphics::Auto:
		break;
	}
	if (!cellKnown)
		return GraphicsProtocol::Blocks;
	if (answers.sixel)
		return GraphicsProtocol::Sixel;
	if (answers.kitty)
		return GraphicsProtocol::Kitty;
	return GraphicsProtocol::Blocks;
}

} // namespace placard::terminal
