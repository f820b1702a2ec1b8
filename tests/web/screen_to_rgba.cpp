// The browser tests' reference pictures: a headless snapshot (.screen) as
// the web display draws it, text mode with 9-dot cells, in both phases of
// the blink.
//
//   placard_screen_to_rgba SNAPSHOT.screen OUT
//
// Writes OUT.on.rgba and OUT.off.rgba: width and height as 32-bit little
// endian numbers, then the RGBA pixels row by row. A visible cursor is drawn
// in the shape that setMode(3) gives (the .screen file records only whether
// it shows).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "display/screen_image.h"

namespace {

bool readScreen(const std::string &bytes, placard::Screen &screen)
{
	const size_t end = bytes.find('\n');
	if (end == std::string::npos)
		return false;
	std::istringstream header(bytes.substr(0, end));
	std::string magic, version, kind;
	header >> magic >> version >> kind;
	if (magic != "PLACARD-SCREEN" || version != "1")
		return false;
	const auto *data = reinterpret_cast<const uint8_t *>(bytes.data()) + end + 1;
	const size_t left = bytes.size() - end - 1;
	if (kind == "graphics") {
		int mode = 0, width = 0, height = 0;
		header >> mode >> width >> height;
		const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
		if (!header || width <= 0 || height <= 0 || left != 768 + pixels)
			return false;
		screen.kind = placard::ScreenKind::Graphics;
		screen.mode = mode;
		screen.width = width;
		screen.height = height;
		screen.colorCount = 256;
		for (size_t i = 0; i < 256; ++i)
			screen.palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
		screen.pixels.assign(data + 768, data + 768 + pixels);
		return true;
	}
	int mode = 0, columns = 0, rows = 0;
	std::string cursor;
	header >> mode >> columns >> rows >> screen.cursorCol >> screen.cursorRow >> cursor;
	if (!header || kind != "text" || left != 2 * screen.cells.size())
		return false;
	screen.kind = placard::ScreenKind::Text;
	screen.cursorStart = cursor == "on" ? 0x06 : 0x26;
	screen.cursorEnd = 0x07;
	for (size_t i = 0; i < screen.cells.size(); ++i)
		screen.cells[i] = {data[2 * i], data[2 * i + 1]};
	return true;
}

bool writeRgba(const std::string &path, const placard::ScreenImage &image)
{
	std::string out;
	for (const int v : {image.width, image.height})
		for (int shift = 0; shift < 32; shift += 8)
			out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> shift) & 255));
	for (const uint32_t p : image.pixels)
		out += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p),
		        static_cast<char>(255)};
	std::ofstream file(path, std::ios::binary);
	file << out;
	return static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: placard_screen_to_rgba SNAPSHOT.screen OUT\n");
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	const std::string bytes{std::istreambuf_iterator<char>(in), {}};
	placard::Screen screen;
	if (!in || !readScreen(bytes, screen)) {
		std::fprintf(stderr, "placard_screen_to_rgba: %s is not a snapshot\n", argv[1]);
		return 1;
	}
	for (const bool on : {true, false}) {
		placard::TextRenderOptions options;
		options.cellWidth = 9;
		options.blinkOn = on;
		options.cursorOn = on;
		placard::ScreenImage image;
		placard::renderScreen(screen, image, options);
		const std::string path = std::string(argv[2]) + (on ? ".on.rgba" : ".off.rgba");
		if (!writeRgba(path, image)) {
			std::fprintf(stderr, "placard_screen_to_rgba: cannot write %s\n", path.c_str());
			return 1;
		}
	}
	return 0;
}
