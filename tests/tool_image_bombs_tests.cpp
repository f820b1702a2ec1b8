// Pictures that are small files and huge work: thin pictures cropped to
// cover the screen, headers that promise billions of pixels, JPEGs of
// hundreds of scans. Each runs through `placard build` under a limit of
// address space and time, and must either build or be refused in plain
// words, in bounded memory.
#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/files.h"
#include "support/picture_files.h"
#include "support/presentation_run.h"
#include "support/process.h"

#if defined(PLACARD_TOOL_PATH) && !defined(PLACARD_SANITIZED_TESTS)

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;
using test::spit;

void put32(std::string &s, uint32_t v)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		s.push_back(static_cast<char>(v >> shift & 0xFF));
}

void chunk(std::string &png, const char *type, const std::string &data)
{
	put32(png, static_cast<uint32_t>(data.size()));
	const std::string body = type + data;
	png += body;
	put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
	                                       static_cast<uInt>(body.size()))));
}

// A PNG of w x h, 8-bit grey (colour type 0) or RGB (2), rows made by
// `row` and deflated one by one: a huge picture of few colours is a small
// file. Without `row` only the header is written.
std::string png(uint32_t w, uint32_t h, int colourType,
                const std::function<void(uint32_t y, std::string &row)> &row = {})
{
	std::string s = "\x89PNG\r\n\x1a\n";
	std::string ihdr;
	put32(ihdr, w);
	put32(ihdr, h);
	ihdr += std::string{8, static_cast<char>(colourType), 0, 0, 0};
	chunk(s, "IHDR", ihdr);
	if (row) {
		z_stream z{};
		deflateInit(&z, 9);
		std::string idat, line;
		std::vector<unsigned char> out(1 << 16);
		const auto pump = [&](int flush) {
			do {
				z.next_out = out.data();
				z.avail_out = static_cast<uInt>(out.size());
				deflate(&z, flush);
				idat.append(reinterpret_cast<char *>(out.data()), out.size() - z.avail_out);
			} while (z.avail_out == 0);
		};
		const std::size_t bytes = static_cast<std::size_t>(w) * (colourType == 2 ? 3 : 1);
		for (uint32_t y = 0; y < h; ++y) {
			line.assign(1, '\0');
			line.resize(1 + bytes, '\0');
			row(y, line);
			z.next_in = reinterpret_cast<Bytef *>(line.data());
			z.avail_in = static_cast<uInt>(line.size());
			pump(Z_NO_FLUSH);
		}
		pump(Z_FINISH);
		deflateEnd(&z);
		chunk(s, "IDAT", idat);
	}
	chunk(s, "IEND", "");
	return s;
}

// A gradient across the row (after its filter byte), in every channel.
void gradient(uint32_t y, std::string &row)
{
	for (std::size_t i = 1; i < row.size(); ++i)
		row[i] = static_cast<char>((i * 7 + y * 3) & 0xFF);
}

// A JPEG of a small grey gradient, its frame header then claiming w x h;
// `extraScans` copies of its last scan are put before its end.
std::string jpeg(int w, int h, bool progressive, int extraScans = 0)
{
	constexpr int SIDE = 64;
	std::vector<unsigned char> pixels(SIDE * SIDE);
	for (int i = 0; i < SIDE * SIDE; ++i)
		pixels[i] = static_cast<unsigned char>(i % SIDE * 4);
	std::string s = test::jpegOf(pixels, SIDE, SIDE, {TJPF_GRAY, TJSAMP_GRAY, 90, progressive});
	std::size_t lastScan = 0;
	for (std::size_t at = 2; at + 4 < s.size();) {
		const auto marker = static_cast<unsigned char>(s[at + 1]);
		if (marker == 0xD9)
			break;
		if (marker == 0xC0 || marker == 0xC2) {
			s[at + 5] = static_cast<char>(h >> 8), s[at + 6] = static_cast<char>(h);
			s[at + 7] = static_cast<char>(w >> 8), s[at + 8] = static_cast<char>(w);
		}
		const std::size_t length =
		    static_cast<unsigned char>(s[at + 2]) << 8 | static_cast<unsigned char>(s[at + 3]);
		at += 2 + length;
		if (marker == 0xDA) { // the scan's data runs to the next marker
			lastScan = at - 2 - length;
			while (at + 1 < s.size() && !(s[at] == '\xFF' && s[at + 1] != 0 &&
			                              !(static_cast<unsigned char>(s[at + 1]) >= 0xD0 &&
			                                static_cast<unsigned char>(s[at + 1]) <= 0xD7)))
				++at;
		}
	}
	const std::size_t end = s.rfind("\xFF\xD9");
	const std::string scan = s.substr(lastScan, end - lastScan);
	std::string more;
	for (int i = 0; i < extraScans; ++i)
		more += scan;
	return s.substr(0, end) + more + s.substr(end);
}

// A TGA of w x h, 24-bit, run-length coded in runs of 128 pixels.
std::string tgaRuns(int w, int h)
{
	std::string s(18, '\0');
	s[2] = 10;
	s[12] = static_cast<char>(w), s[13] = static_cast<char>(w >> 8);
	s[14] = static_cast<char>(h), s[15] = static_cast<char>(h >> 8);
	s[16] = 24;
	s[17] = 0x20;
	const std::size_t runs = (static_cast<std::size_t>(w) * h + 127) / 128;
	for (std::size_t i = 0; i < runs; ++i)
		s += std::string{'\xFF', static_cast<char>(i), 80, 40};
	return s;
}

// A BMP header of w x h, 24-bit, without its pixels.
std::string bmpHeader(int32_t w, int32_t h)
{
	std::string s(54, '\0');
	const auto le32 = [&](std::size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			s[at + i] = static_cast<char>(v >> (8 * i));
	};
	s[0] = 'B', s[1] = 'M';
	le32(2, 54), le32(10, 54), le32(14, 40), le32(18, static_cast<uint32_t>(w));
	le32(22, static_cast<uint32_t>(h));
	s[26] = 1, s[28] = 24;
	return s;
}

// A GIF whose screen is w x h around an image of one pixel.
std::string gifScreen(int w, int h)
{
	std::string s = "GIF89a";
	s += std::string{static_cast<char>(w),
	                 static_cast<char>(w >> 8),
	                 static_cast<char>(h),
	                 static_cast<char>(h >> 8),
	                 '\x80',
	                 0,
	                 0};
	s += std::string("\0\0\0\xff\xff\xff", 6);
	s += std::string("\x2c\0\0\0\0\x01\0\x01\0\0", 10); // one pixel at 0, 0
	s += std::string("\x02\x02\x44\x01\0\x3b", 6);
	return s;
}

// A PNG of w x h RGB noise, its data stored, not compressed: a file as
// large as its pixels.
std::string storedNoisePng(uint32_t w, uint32_t h)
{
	std::string raw;
	raw.reserve(static_cast<std::size_t>(w * 3 + 1) * h);
	uint32_t x = 1;
	for (uint32_t y = 0; y < h; ++y) {
		raw.push_back('\0');
		for (uint32_t i = 0; i < w * 3; ++i) {
			x = x * 1103515245u + 12345u;
			raw.push_back(static_cast<char>(x >> 16));
		}
	}
	uLongf size = compressBound(static_cast<uLong>(raw.size()));
	std::string idat(size, '\0');
	compress2(reinterpret_cast<Bytef *>(idat.data()), &size,
	          reinterpret_cast<const Bytef *>(raw.data()), static_cast<uLong>(raw.size()), 0);
	idat.resize(size);
	std::string s = png(w, h, 2);
	s.resize(s.size() - 12); // without its IEND
	chunk(s, "IDAT", idat);
	chunk(s, "IEND", "");
	return s;
}

// A small WebP whose frame header claims w x h (at most 16383 each).
std::string webpClaiming(int w, int h)
{
	std::vector<uint8_t> rgb(64 * 48 * 3, 90);
	std::string s = test::webpOf(rgb, 64, 48, false);
	// The lossy frame's size follows its tag and start code.
	const std::size_t at = s.find("\x9d\x01\x2a");
	s[at + 3] = static_cast<char>(w), s[at + 4] = static_cast<char>(w >> 8 & 0x3F);
	s[at + 5] = static_cast<char>(h), s[at + 6] = static_cast<char>(h >> 8 & 0x3F);
	return s;
}

// A small HEIC or AVIF whose ispe box claims w x h.
std::string heifClaiming(bool avif, uint32_t w, uint32_t h)
{
	std::vector<uint8_t> rgb(64 * 48 * 3, 90);
	return test::claimingSize(test::heifOf(rgb, 64, 48, avif), w, h);
}

// An SVG that says it is w x h, which it is drawn at only as far as the
// screen needs.
std::string svgClaiming(const std::string &w, const std::string &h)
{
	return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
	       "\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"red\"/></svg>";
}

// An SVG of entities that expand to a billion characters.
std::string svgLaughs()
{
	std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a0 \"lol\">\n";
	for (int i = 1; i <= 9; ++i)
		s += "<!ENTITY a" + std::to_string(i) + " \"" + std::string(10, '&') + "\">\n";
	for (int i = 1; i <= 9; ++i) {
		std::string refs;
		for (int k = 0; k < 10; ++k)
			refs += "&a" + std::to_string(i - 1) + ";";
		const std::string entity = "<!ENTITY a" + std::to_string(i) + " \"";
		const std::size_t at = s.find(entity) + entity.size();
		s.replace(at, 10, refs);
	}
	return s + "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
	           "<text y=\"5\">&a9;</text></svg>\n";
}

class ImageBombs : public ::testing::Test {
protected:
	void SetUp() override { dir = test::scratchDir("bombs"); }

	struct Run {
		test::ProcessResult result;
		long peakMb = 0;
		double seconds = 0;
	};
	// `placard build FILE ARGS -o out --package-only`, with no more than
	// ADDRESS_SPACE_MB of address space and TIME_LIMIT seconds.
	Run build(const std::string &file, const std::vector<std::string> &args)
	{
		std::vector<std::string> all = {"-c",
		                                "ulimit -v " + std::to_string(ADDRESS_SPACE_MB * 1024) +
		                                    " && exec timeout -s KILL " +
		                                    std::to_string(TIME_LIMIT) + " \"$@\"",
		                                "bash",
		                                PLACARD_PEAK_MEMORY_PATH,
		                                ".peak",
		                                PLACARD_TOOL_PATH,
		                                "build",
		                                file};
		all.insert(all.end(), args.begin(), args.end());
		all.insert(all.end(), {"-o", "out", "--package-only", "--force"});
		const auto started = std::chrono::steady_clock::now();
		Run run;
		run.result = test::runProcess(dir, "/bin/bash", all);
		run.seconds =
		    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
		run.peakMb = std::stol("0" + slurp(dir / ".peak")) / 1024;
		fs::remove(dir / ".peak");
		return run;
	}
	static constexpr int ADDRESS_SPACE_MB = 1536;
	// A guard against a hang, not a measure of speed: an optimised tool
	// takes at most about 2 s for any of them; a build without optimisation
	// (the option builds) takes several times that.
#if defined(__OPTIMIZE__)
	static constexpr int TIME_LIMIT = 10;
#else
	static constexpr int TIME_LIMIT = 60;
#endif
	fs::path dir;
};

// The table of bombs: each builds, or is refused with the words given, in
// less than 512 MB; the large PNG given to --fit in less than 256 MB.
TEST_F(ImageBombs, EveryPictureIsBuiltOrRefusedInBoundedMemory)
{
	spit(dir / "wide.png", png(10000, 1, 2, gradient));
	spit(dir / "tall.png", png(1, 10000, 2, gradient));
	spit(dir / "wide2000.png", png(2000, 1, 2, gradient));
	spit(dir / "big.png", png(16384, 16384, 0, [](uint32_t, std::string &) {}));
	spit(dir / "8000.png", png(8000, 8000, 2, [](uint32_t y, std::string &row) {
		     if (y % 64 == 0)
			     gradient(y, row);
	     }));
	spit(dir / "over.png", png(20000, 20000, 0));
	spit(dir / "line.png", png(1, 200000000, 0));
	spit(dir / "claims16000.jpg", jpeg(16000, 16000, false));
	spit(dir / "progressive16000.jpg", jpeg(16000, 16000, true));
	spit(dir / "scans.jpg", jpeg(4000, 4000, true, 400));
	spit(dir / "over.jpg", jpeg(65000, 65000, false));
	spit(dir / "runs8192.tga", tgaRuns(8192, 8192));
	spit(dir / "runs4096.tga", tgaRuns(4096, 4096));
	spit(dir / "huge.bmp", bmpHeader(16384, 16384));
	spit(dir / "screen.gif", gifScreen(65535, 65535));
	// A header, then a text chunk that claims a gigabyte and holds a few
	// bytes: libpng would hold the whole text while it reads it.
	std::string text = png(1, 150, 0);
	text.resize(text.size() - 12); // without its IEND
	put32(text, 1180822821);
	text += "tEXtdate:create";
	spit(dir / "text.png", text);
	spit(dir / "noise41.png", storedNoisePng(4000, 3400));
	spit(dir / "claims16383.webp", webpClaiming(16383, 16383));
	spit(dir / "claims5000.webp", webpClaiming(5000, 5000));
	spit(dir / "claims60000.heic", heifClaiming(false, 60000, 60000));
	spit(dir / "claims60000.avif", heifClaiming(true, 60000, 60000));
	spit(dir / "claims-1e9.svg", svgClaiming("1000000000", "1000000000"));
	spit(dir / "thin.svg", svgClaiming("1", "100000000"));
	spit(dir / "laughs.svg", svgLaughs());

	struct Bomb {
		std::string file;
		std::vector<std::string> args;
		std::string refusal; // empty: it builds
		long limitMb = 512;
	};
	const std::vector<Bomb> bombs = {
	    {"wide.png", {"--crop"}, ""},
	    {"wide.png", {"--crop", "--mode", "6"}, ""},
	    {"wide.png", {"--crop", "--mode", "16"}, ""},
	    {"wide.png", {"--crop", "--mode", "29", "--position", "left"}, ""},
	    {"tall.png", {"--crop"}, ""},
	    {"tall.png", {"--crop", "--mode", "29", "--position", "bottom-right"}, ""},
	    {"wide2000.png", {"--crop"}, ""},
	    {"wide.png", {"--fit"}, ""},
	    {"big.png", {"--fit"}, "", 256},
	    {"big.png", {"--crop", "--mode", "27"}, "", 256},
	    {"8000.png", {"--fit"}, "", 256},
	    {"over.png",
	     {"--fit"},
	     "over.png: the picture is 20000 x 20000 pixels, too many to decode"},
	    {"line.png",
	     {"--fit"},
	     "line.png: the picture is 1 x 200000000 pixels, too many to decode"},
	    {"claims16000.jpg", {"--fit"}, ""},
	    {"progressive16000.jpg", {"--fit"}, "progressive16000.jpg: the JPEG is progressive"},
	    {"scans.jpg", {"--fit"}, "scans.jpg: the JPEG is damaged: more than"},
	    {"over.jpg",
	     {"--fit"},
	     "over.jpg: the picture is 65000 x 65000 pixels, too many to decode"},
	    {"runs8192.tga", {"--fit"}, "runs8192.tga: the picture is 8192 x 8192 pixels, too many"},
	    {"runs4096.tga", {"--fit"}, ""},
	    {"huge.bmp", {"--fit"}, "huge.bmp: the picture is 16384 x 16384 pixels, too many"},
	    {"screen.gif", {"--fit"}, "screen.gif: the picture is 65535 x 65535 pixels, too many"},
	    {"text.png", {"--fit"}, "text.png: the PNG ends early", 64},
	    // Read once, into a buffer of its size: 41 MB of file, not twice that.
	    {"noise41.png", {"--fit"}, "", 72},
	    {"claims16383.webp",
	     {"--fit"},
	     "claims16383.webp: the picture is 16383 x 16383 pixels, too many to decode"},
	    {"claims5000.webp", {"--fit"}, "claims5000.webp: the WebP ends early"},
	    {"claims60000.heic", {"--fit"}, "claims60000.heic: the HEIC is too large to decode"},
	    {"claims60000.avif", {"--fit"}, "claims60000.avif: the AVIF is too large to decode"},
	    {"claims-1e9.svg", {"--fit"}, "", 256},
	    {"thin.svg", {"--crop"}, "", 256},
	    {"laughs.svg", {"--fit"}, "laughs.svg: the SVG is damaged"},
	};
	for (const Bomb &b : bombs) {
		const Run run = build(b.file, b.args);
		std::string what = b.file;
		for (const std::string &a : b.args)
			what += " " + a;
		const std::string said = run.result.err.substr(0, run.result.err.find('\n'));
		std::printf("[ bomb     ] %-48s status %3d  %5ld MB  %6.2f s  %s\n", what.c_str(),
		            run.result.status, run.peakMb, run.seconds, said.c_str());
		if (b.refusal.empty()) {
			EXPECT_EQ(run.result.status, 0) << what << ": " << run.result.err;
		} else {
			EXPECT_EQ(run.result.status, 1) << what << ": " << run.result.err;
			EXPECT_EQ(run.result.err.rfind("placard: " + b.refusal, 0), 0u)
			    << what << ": " << run.result.err;
		}
		EXPECT_LT(run.peakMb, b.limitMb) << what;
	}
}

} // namespace
} // namespace placard

#endif
