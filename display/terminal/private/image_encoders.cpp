// The sixel and kitty encoders. Sixel: each band of six rows is written
// colour by colour, one sixel character a column whose six bits are the
// rows of the band that have this colour; "$" goes back to the band's start
// for the next colour and "-" on to the next band. No quantising is needed:
// the screen has at most 256 colours, as many as a sixel palette.
#include "display/terminal/private/image_encoders.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/deflate_writer.h"

namespace placard::terminal {

namespace {

constexpr int SIXEL_ROWS = 6;
constexpr int REPEAT_FROM = 4; // "!4x" is no longer than "xxxx"
// The raw data of one kitty command, in base64 characters.
constexpr size_t KITTY_CHUNK = 4096;

void appendNumber(std::string &out, int value)
{
	char digits[12];
	int n = 0;
	unsigned v = static_cast<unsigned>(value);
	do {
		digits[n++] = static_cast<char>('0' + v % 10);
		v /= 10;
	} while (v != 0);
	while (n > 0)
		out += digits[--n];
}

// A level 0 to 255 as the percentage that sixel colours take.
int percent(uint32_t level)
{
	return static_cast<int>((level * 100 + 127) / 255);
}

void appendRun(std::string &out, char sixel, int count)
{
	if (count >= REPEAT_FROM) {
		out += '!';
		appendNumber(out, count);
		out += sixel;
	} else {
		out.append(static_cast<size_t>(count), sixel);
	}
}

void appendBase64(std::string &out, const uint8_t *bytes, size_t count)
{
	static constexpr char DIGITS[] =
	    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	size_t i = 0;
	for (; i + 3 <= count; i += 3) {
		const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
		out += DIGITS[v >> 18];
		out += DIGITS[(v >> 12) & 63];
		out += DIGITS[(v >> 6) & 63];
		out += DIGITS[v & 63];
	}
	if (i < count) {
		const uint32_t v =
		    uint32_t{bytes[i]} << 16 | (i + 1 < count ? uint32_t{bytes[i + 1]} << 8 : 0);
		out += DIGITS[v >> 18];
		out += DIGITS[(v >> 12) & 63];
		out += i + 1 < count ? DIGITS[(v >> 6) & 63] : '=';
		out += '=';
	}
}

} // namespace

void encodeSixel(const IndexedRect &rect, std::string &out)
{
	const int w = rect.width;
	const int h = rect.height;
	if (w <= 0 || h <= 0)
		return;
	// DCS with 1:1 pixels and the background left alone; the raster
	// attributes repeat the 1:1 shape and give the size.
	out += "\x1bP9;1q\"1;1;";
	appendNumber(out, w);
	out += ';';
	appendNumber(out, h);
	// Each colour is defined where it is first used.
	std::array<bool, 256> defined{};
	// A band's bits by colour: slot[c] is the colour's row of `bits`, or -1.
	std::array<int, 256> slot{};
	std::vector<int> colours;
	std::vector<uint8_t> bits;
	for (int top = 0; top < h; top += SIXEL_ROWS) {
		slot.fill(-1);
		colours.clear();
		const int rows = std::min(SIXEL_ROWS, h - top);
		const uint8_t *row[SIXEL_ROWS] = {};
		for (int r = 0; r < rows; ++r)
			row[r] = rect.pixels + static_cast<size_t>(top + r) * static_cast<size_t>(w);
		// The bits of `mask` in column x for colour c.
		auto add = [&](uint8_t c, int x, int mask) {
			int s = slot[c];
			if (s < 0) {
				s = static_cast<int>(colours.size());
				slot[c] = s;
				colours.push_back(c);
				if (bits.size() < colours.size() * static_cast<size_t>(w))
					bits.resize(colours.size() * static_cast<size_t>(w));
				std::fill_n(bits.begin() + s * w, w, uint8_t{0});
			}
			bits[static_cast<size_t>(s * w + x)] |= static_cast<uint8_t>(mask);
		};
		for (int x = 0; x < w; ++x) {
			// A column of one colour, most of a picture, as one step; else
			// the rows of each colour down the column together.
			uint8_t c = row[0][x];
			int mask = 1;
			for (int r = 1; r < rows; ++r) {
				const uint8_t next = row[r][x];
				if (next != c) {
					add(c, x, mask);
					c = next;
					mask = 0;
				}
				mask |= 1 << r;
			}
			add(c, x, mask);
		}
		if (top > 0)
			out += '-';
		for (size_t k = 0; k < colours.size(); ++k) {
			if (k > 0)
				out += '$';
			const int c = colours[k];
			// A definition does not select the colour in every terminal
			// (xterm): it is selected after it.
			if (!defined[static_cast<size_t>(c)]) {
				defined[static_cast<size_t>(c)] = true;
				const uint32_t rgb = rect.palette[c];
				out += '#';
				appendNumber(out, c);
				out += ";2;";
				appendNumber(out, percent((rgb >> 16) & 0xff));
				out += ';';
				appendNumber(out, percent((rgb >> 8) & 0xff));
				out += ';';
				appendNumber(out, percent(rgb & 0xff));
			}
			out += '#';
			appendNumber(out, c);
			const uint8_t *line = bits.data() + k * static_cast<size_t>(w);
			int end = w;
			while (end > 0 && line[end - 1] == 0)
				--end;
			for (int x = 0; x < end;) {
				int run = 1;
				while (x + run < end && line[x + run] == line[x])
					++run;
				appendRun(out, static_cast<char>('?' + line[x]), run);
				x += run;
			}
		}
	}
	out += "\x1b\\";
}

void encodeKitty(const IndexedRect &rect, int id, std::string &out)
{
	const int w = rect.width;
	const int h = rect.height;
	if (w <= 0 || h <= 0)
		return;
	std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
	for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
		const uint32_t c = rect.palette[rect.pixels[i]];
		rgb[3 * i] = static_cast<uint8_t>(c >> 16);
		rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
		rgb[3 * i + 2] = static_cast<uint8_t>(c);
	}
	std::vector<uint8_t> packed;
	appendZlib(rgb, 3, static_cast<size_t>(w) * 3, packed);
	// The image before, its placement and data, goes first.
	out += "\x1b_Ga=d,d=I,q=2,i=";
	appendNumber(out, id);
	out += "\x1b\\";
	// Three bytes make four base64 characters: chunks of whole triples.
	const size_t chunkBytes = KITTY_CHUNK / 4 * 3;
	for (size_t at = 0; at < packed.size(); at += chunkBytes) {
		const size_t n = std::min(chunkBytes, packed.size() - at);
		const bool more = at + n < packed.size();
		out += "\x1b_G";
		if (at == 0) {
			out += "a=T,f=24,o=z,q=2,C=1,s=";
			appendNumber(out, w);
			out += ",v=";
			appendNumber(out, h);
			out += ",i=";
			appendNumber(out, id);
			out += ',';
		}
		out += more ? "m=1;" : "m=0;";
		appendBase64(out, packed.data() + at, n);
		out += "\x1b\\";
	}
}

} // namespace placard::terminal
