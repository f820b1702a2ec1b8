// Compares a screen that the DOS player showed under DOSBox (a dump of the
// test helper tests/dos/dos_dump.asm) with the Linux player's headless
// snapshot (.screen) of the same moment: graphics as the colour of every
// pixel, text as every cell and the cursor.
//
//     dos_screen_compare DUMP SCREEN [PPM]
//
// Prints the dump's event ("wait" or "exit N"), then "same" or what
// differs; exit status 0 when the screens agree, 1 when not, 2 when a file
// cannot be read. PPM, when given, receives the DOS screen as a picture.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t HEADER = 16;
constexpr size_t ATTRIBUTES = HEADER;
constexpr size_t DAC = ATTRIBUTES + 17;
constexpr size_t MEMORY = DAC + 768;
constexpr size_t BANK = 0x10000;

bool readFile(const std::string &path, std::vector<uint8_t> &bytes)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	bytes.assign(std::istreambuf_iterator<char>(in), {});
	return true;
}

struct Dump {
	std::vector<uint8_t> bytes;
	uint8_t event() const { return bytes[0]; }
	uint8_t exitCode() const { return bytes[1]; }
	uint8_t biosMode() const { return bytes[2]; }
	bool chained() const { return bytes[3] != 0; }
	uint16_t word(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
	uint16_t vesaMode() const { return word(4); }
	uint16_t rowBytes() const { return word(6); }
	uint8_t banks() const { return bytes[11]; }
	uint8_t memory(size_t at) const { return MEMORY + at < bytes.size() ? bytes[MEMORY + at] : 0; }
	std::array<uint8_t, 3> dac(int index) const
	{
		const size_t at = DAC + 3 * static_cast<size_t>(index);
		return {bytes[at], bytes[at + 1], bytes[at + 2]};
	}
};

// The pixel value at (x, y) of a kit mode, as the video memory holds it.
int pixelValue(const Dump &d, int mode, int width, int x, int y)
{
	const auto ux = static_cast<size_t>(x);
	const auto uy = static_cast<size_t>(y);
	if (mode == 4 || mode == 5) {
		const uint8_t b = d.memory((uy & 1) * 0x2000 + (uy >> 1) * 80 + ux / 4);
		return b >> (6 - 2 * (x & 3)) & 3;
	}
	if (mode == 6) {
		const uint8_t b = d.memory((uy & 1) * 0x2000 + (uy >> 1) * 80 + ux / 8);
		return b >> (7 - (x & 7)) & 1;
	}
	const bool vesa = d.vesaMode() >= 0x100;
	if (mode <= 18 || mode == 28 || mode == 29) {
		const size_t row = vesa ? d.rowBytes() : static_cast<size_t>(width) / 8;
		const size_t plane = vesa ? BANK * d.banks() : BANK;
		int v = 0;
		for (int p = 0; p < 4; ++p)
			v |= (d.memory(static_cast<size_t>(p) * plane + uy * row + ux / 8) >> (7 - (x & 7)) & 1)
			     << p;
		return v;
	}
	if (vesa)
		return d.memory(uy * d.rowBytes() + ux);
	if (d.chained())
		return d.memory(uy * 320 + ux);
	return d.memory((ux & 3) * BANK + uy * 80 + ux / 4);
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: dos_screen_compare DUMP SCREEN [PPM]\n");
		return 2;
	}
	Dump d;
	std::vector<uint8_t> screen;
	if (!readFile(argv[1], d.bytes) || d.bytes.size() < MEMORY) {
		std::fprintf(stderr, "%s: no dump of the DOS player's screen\n", argv[1]);
		return 2;
	}
	if (!readFile(argv[2], screen)) {
		std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
		return 2;
	}
	if (d.event() == 1)
		std::printf("exit %d\n", d.exitCode());
	else
		std::printf("wait\n");

	size_t eol = 0;
	while (eol < screen.size() && screen[eol] != '\n')
		++eol;
	std::istringstream header(std::string(screen.begin(), screen.begin() + static_cast<long>(eol)));
	std::string magic, version, kind;
	header >> magic >> version >> kind;
	const uint8_t *body = screen.data() + eol + 1;
	const size_t bodySize = screen.size() - eol - 1;

	if (kind == "text") {
		int mode = 0, columns = 0, rows = 0, column = 0, row = 0;
		std::string cursor;
		header >> mode >> columns >> rows >> column >> row >> cursor;
		// Mode 7 is the text mode of a monochrome adapter: the same cells.
		if (d.biosMode() != 3 && d.biosMode() != 7) {
			std::printf("DOS screen in BIOS mode %d, not text mode 3 or 7\n", d.biosMode());
			return 1;
		}
		int differ = 0;
		for (size_t i = 0; i < 4000 && i < bodySize; ++i)
			if (d.memory(i) != body[i] && differ++ < 5)
				std::printf("cell %zu, %s: DOS %d, Linux %d\n", i / 2 % 80 + 1,
				            i % 2 ? "attribute" : "character", d.memory(i), body[i]);
		const int dosColumn = d.bytes[12] + 1, dosRow = d.bytes[13] + 1;
		const bool dosVisible = (d.bytes[15] & 0x20) == 0;
		if (dosColumn != column || dosRow != row || dosVisible != (cursor == "on")) {
			std::printf("cursor: DOS (%d, %d) %s, Linux (%d, %d) %s\n", dosColumn, dosRow,
			            dosVisible ? "on" : "off", column, row, cursor.c_str());
			++differ;
		}
		if (differ)
			std::printf("%d differences\n", differ);
		else
			std::printf("same\n");
		return differ ? 1 : 0;
	}

	int mode = 0, width = 0, height = 0;
	header >> mode >> width >> height;
	if (bodySize < 768 + static_cast<size_t>(width) * static_cast<size_t>(height)) {
		std::fprintf(stderr, "%s: a graphics snapshot too short\n", argv[2]);
		return 2;
	}
	if (d.biosMode() == 3 || d.biosMode() == 7) {
		std::printf("DOS screen in text mode, Linux in mode %d\n", mode);
		return 1;
	}
	const int colors = mode <= 6 || mode == 17    ? (mode == 6 || mode == 17 ? 2 : 4)
	                   : mode <= 18 || mode >= 28 ? 16
	                                              : 256;
	std::FILE *ppm = argc > 3 ? std::fopen(argv[3], "wb") : nullptr;
	if (ppm)
		std::fprintf(ppm, "P6 %d %d 255\n", width, height);
	// An EGA's attribute registers cannot be read back, and it has no DAC:
	// there the pixel values themselves are compared with the snapshot's
	// colour indices, and the picture shows the EGA's default colours.
	bool readable = false;
	for (size_t i = 0; i < 16; ++i)
		readable = readable || d.bytes[ATTRIBUTES + i] != 0;
	long differ = 0;
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const int value = pixelValue(d, mode, width, x, y);
			// Below 256 colours a pixel value names an attribute register,
			// which names the DAC entry.
			const int entry =
			    colors < 256 ? d.bytes[ATTRIBUTES + static_cast<size_t>(value)] : value;
			const uint8_t index = body[768 + static_cast<size_t>(y) * static_cast<size_t>(width) +
			                           static_cast<size_t>(x)];
			const uint8_t *linux = body + 3 * index;
			const std::array<uint8_t, 3> dos =
			    readable ? d.dac(entry)
			             : std::array<uint8_t, 3>{body[3 * value], body[3 * value + 1],
			                                      body[3 * value + 2]};
			if (ppm)
				for (const uint8_t c : dos)
					std::fputc(c << 2 | c >> 4, ppm);
			if (readable ? dos[0] != linux[0] || dos[1] != linux[1] || dos[2] != linux[2]
			             : value != index) {
				if (differ < 5)
					std::printf(
					    "pixel (%d, %d): DOS value %d (%d, %d, %d), Linux index %d (%d, %d, %d)\n",
					    x, y, value, dos[0], dos[1], dos[2], index, linux[0], linux[1], linux[2]);
				++differ;
			}
		}
	if (ppm)
		std::fclose(ppm);
	if (differ)
		std::printf("%ld of %d pixels differ\n", differ, width * height);
	else
		std::printf("same\n");
	return differ ? 1 : 0;
}
