// Building small Packages byte by byte for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace placard::test {

struct WindowRecord {
	uint8_t framed = 0;
	uint8_t helpPlacement = 0;
	int left = 4;
	int top = 227;
	int right = 636;
	int bottom = 470;
	uint8_t windowColor = 255;
	uint8_t textColor = 0;
	uint8_t helpBandColor = 0;
	uint8_t helpTextColor = 0;
	uint8_t frameColor = 0;
	uint8_t shadowColor = 0;
};

class PackageBuilder {
public:
	std::vector<uint8_t> bytes;

	PackageBuilder &byte(uint8_t b)
	{
		bytes.push_back(b);
		return *this;
	}
	PackageBuilder &word(int v)
	{
		bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
		bytes.push_back(static_cast<uint8_t>(v & 0xFF));
		return *this;
	}
	PackageBuilder &header(uint8_t mode, int width, int height, uint8_t paletteCount = 0)
	{
		return byte(mode).word(width).word(height).byte(paletteCount);
	}
	// A palette of n entries where entry i is (r(i), g(i), b(i)).
	PackageBuilder &greyPalette(int entries)
	{
		for (int i = 0; i < entries; ++i)
			for (int c = 0; c < 3; ++c)
				byte(static_cast<uint8_t>((i * 64 / entries) & 63));
		return *this;
	}
	PackageBuilder &pair(uint8_t colour, uint8_t run) { return byte(colour).byte(run); }
	// One row of a single colour, split into runs of at most 255 and ending
	// on a run of at least 2 (width >= 2).
	PackageBuilder &solidRow(uint8_t colour, int width)
	{
		while (width > 0) {
			int run = width > 255 ? 255 : width;
			if (width - run == 1)
				run -= 1;
			pair(colour, static_cast<uint8_t>(run));
			width -= run;
		}
		return *this;
	}
	PackageBuilder &solidRows(uint8_t colour, int width, int height)
	{
		for (int y = 0; y < height; ++y)
			solidRow(colour, width);
		return *this;
	}
	PackageBuilder &window(const WindowRecord &w)
	{
		byte(w.framed).byte(w.helpPlacement).word(w.left).word(w.top).word(w.right).word(w.bottom);
		return byte(w.windowColor)
		    .byte(w.textColor)
		    .byte(w.helpBandColor)
		    .byte(w.helpTextColor)
		    .byte(w.frameColor)
		    .byte(w.shadowColor);
	}
	PackageBuilder &text(std::string_view s)
	{
		bytes.insert(bytes.end(), s.begin(), s.end());
		return *this;
	}
	PackageBuilder &endOfText() { return byte(26); }
};

// "line 1\r\nline 2\r\n..." for n lines named by their number.
std::string numberedLines(int n, std::string_view prefix = "Line ");

} // namespace placard::test
