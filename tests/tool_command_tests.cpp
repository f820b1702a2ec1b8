// The placard program as a person runs it: build, info and unpack on real
// files, the errors that leave no output behind, and an announcement that
// unpacks and builds back into one that presents the same screens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/image/png_io.h"
#include "tool/package/announcement_json.h"

#ifdef PLACARD_TOOL_PATH

namespace fs = std::filesystem;

namespace placard {
namespace {

using test::slurp;
using test::spit;

using Outcome = test::ProcessResult;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts any program in dir, because screens runs a built announcement itself as well as the tool.
// The env map stays empty except there, where it carries the display, the input script and the
// snapshot folder.
Outcome run(const fs::path &dir, const std::string &program, const std::vector<std::string> &args,
            const std::map<std::string, std::string> &env = {})
{
	return test::runProcess(dir, program, args, env);
}

// Runs the tool with dir as its folder, so tests name files relative to it: "sky.ppm" in args is
// dir / "sky.ppm" to slurp, spit and exists.
Outcome placard(const fs::path &dir, const std::vector<std::string> &args)
{
	return run(dir, PLACARD_TOOL_PATH, args);
}

// A 24-bit picture in a few formats that stb_image reads, all of the same
// pixels: rgb(x, y).
using Pixel = std::array<uint8_t, 3>;
// Row by row from the top, so pixel (x, y) stands at y * w + x: in a picture 40 wide, (3, 2) is
// element 83. The three writers below rely on this order.
template <typename F>
std::vector<Pixel> pixels(int w, int h, F rgb)
{
	std::vector<Pixel> p;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			p.push_back(rgb(x, y));
	return p;
}

// Binary PPM: a text header with the largest level, 255, then three bytes a pixel in RGB order
// with no padding between rows. This is the one format here whose byte order is that of Pixel.
void writePpm(const fs::path &file, int w, int h, const std::vector<Pixel> &p)
{
	std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
	for (const Pixel &c : p)
		s.append(reinterpret_cast<const char *>(c.data()), 3);
	spit(file, s);
}

// An 18-byte header whose zero fields mean no ID text and no colour map, so the pixels follow at
// byte 18.
void writeTga(const fs::path &file, int w, int h, const std::vector<Pixel> &p)
{
	std::string s(18, '\0');
	s[2] = 2; // uncompressed true colour
	// Sizes are 16-bit little-endian: a width of 640, 0x0280, would be stored as 0x80, 0x02.
	s[12] = static_cast<char>(w & 255), s[13] = static_cast<char>(w >> 8);
	s[14] = static_cast<char>(h & 255), s[15] = static_cast<char>(h >> 8);
	s[16] = 24;
	s[17] = 0x20; // top row first
	// TGA stores blue first, so the channels go out as c[2], c[1], c[0]. Writing them in Pixel's
	// order would swap red and blue, and the package would differ from the PPM's.
	for (const Pixel &c : p)
		s += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
	spit(file, s);
}

// A 14-byte file header and a 40-byte info header, 54 bytes in all, then the rows from the bottom
// up. Header fields left at zero mean, among other things, no compression and no colour table.
void writeBmp(const fs::path &file, int w, int h, const std::vector<Pixel> &p)
{
	// BMP rows take a multiple of four bytes. Five pixels are 15 bytes and round up to 16; the 40
	// pixels used in the tests are 120 bytes and need no padding.
	const int rowBytes = (w * 3 + 3) / 4 * 4;
	std::string s(54, '\0');
	// Writes a 32-bit value low byte first, whatever the byte order of the machine that runs the
	// tests.
	auto put32 = [&](std::size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			s[at + i] = static_cast<char>((v >> (8 * i)) & 255);
	};
	s[0] = 'B', s[1] = 'M';
	put32(2, static_cast<uint32_t>(54 + rowBytes * h));
	// Where the pixels start: right behind both headers, 14 + 40 = 54. The 40 written next is the
	// info header's own size.
	put32(10, 54);
	put32(14, 40);
	put32(18, static_cast<uint32_t>(w));
	// A positive height tells a BMP reader that the bottom row comes first, which is why the loop
	// below counts y down. A picture written top down under this header would be read upside down.
	put32(22, static_cast<uint32_t>(h));
	s[26] = 1, s[28] = 24;
	for (int y = h - 1; y >= 0; --y) {
		for (int x = 0; x < w; ++x) {
			const Pixel &c = p[static_cast<std::size_t>(y) * w + x];
			s += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
		}
		// Fills the row up to rowBytes, by none to three zero bytes, to agree with the file size
		// written in the header.
		s.append(static_cast<std::size_t>(rowBytes - w * 3), '\0');
	}
	spit(file, s);
}

// A calm sky over hills: many colours, so the palette is made by
// libimagequant.
std::vector<Pixel> landscape(int w, int h)
{
	// Integer arithmetic in x, y, w and h alone, so the same size gives the same pixels on each
	// run, and comparisons between builds hold. The levels stay within a byte: the hill's green
	// runs from 90 to at most 189, the sky's red falls from 250.
	return pixels(w, h, [w, h](int x, int y) {
		// A jagged horizon around half the height: x * 7 % 23 lies in 0 to 22, so the edge moves
		// between 10 rows above the middle and 12 below. At 480 rows, column 0 turns to hill below
		// row 230 and column 1 below row 237.
		const bool hill = y > h / 2 + (x * 7 % 23) - 10;
		return hill ? Pixel{static_cast<uint8_t>(20 + x * 60 / w),
		                    static_cast<uint8_t>(90 + y * 100 / h), 30}
		            : Pixel{static_cast<uint8_t>(250 - y * 200 / h),
		                    static_cast<uint8_t>(120 + x * 100 / w),
		                    static_cast<uint8_t>(60 + y * 150 / h)};
	});
}

// Gives each test a scratch folder with one picture, one document and one page in it. The other
// tests and helpers below take these three files for granted, so a change to their contents moves
// expected numbers further down.
class ToolCommand : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = test::scratchDir("tool");
		// 640 x 480 is exactly the screen of mode 25, the mode taken when none is given, so a
		// plain build needs no scaling. Smaller modes such as 13 need --fit with this picture.
		writePpm(dir / "sky.ppm", 640, 480, landscape(640, 480));
		// Four lines, the longest of 100 characters, as the info test counts them. The umlauts and
		// box drawing need converting to code page 437, the tab has to be expanded, and the long
		// line is wider than the window.
		spit(dir / "doc.txt",
		     "Über die Brücke\n\t┌──┐ tab and box\n" + std::string(100, 'w') + "\nlast\n");
		// The smiley is byte 1 in code page 437, a control byte in plain ASCII. The page shows it,
		// and unpack gives it back as the same UTF-8 character.
		spit(dir / "page.txt", "Thanks ☺\nbye\n");
	}
	bool exists(const std::string &name) const { return fs::exists(dir / name); }
	fs::path dir;
};

// Builds with one thing wrong at a time and checks status, message and that no output appears.
// Status 2 stands for a wrong command line, status 1 for a file or player that cannot be used.
TEST_F(ToolCommand, ErrorsSayWhatAndWhereAndWriteNothing)
{
	// Larger than mode 25's 640 x 480 in both directions, and built without --fit or --crop, so it
	// has to be refused.
	writePpm(dir / "big.ppm", 700, 500, pixels(700, 500, [](int, int) { return Pixel{9, 9, 9}; }));
	spit(dir / "snow.txt", "price\nten ☃\n");
	// 41000 bytes of text alone would just reach the limit; the END_OF_TEXT byte behind them makes
	// 41001. The longest document that fits is therefore 40999 bytes, the length the round-trip
	// test uses.
	spit(dir / "huge.txt", std::string(41000, 'x'));
	// The arrow does have a code page 437 character, but at byte 25, among the control bytes that
	// the document window does not show. It is thus refused with another message than the snowman,
	// which has no byte at all.
	spit(dir / "arrow.txt", "press ↓ to scroll\n");
	struct Case {
		std::vector<std::string> args;
		int status;
		std::string message;
	};
	// The arguments are what a case adds to a plain build of sky.ppm. "--image" is no option of
	// the tool but a mark for the loop below, which puts the file after it in place of sky.ppm.
	const std::vector<Case> cases = {
	    {{"--mode", "7"},
	     2,
	     "--mode 7: mode 7 is not a video mode; the modes are 4, 5, 6, 13, 14 and 16 to 29"},
	    {{"--image", "big.ppm"},
	     1,
	     "big.ppm: the image is 700 x 500, larger than mode 25's screen of 640 x 480"},
	    {{"--document", "snow.txt"},
	     1,
	     "snow.txt line 2, column 5: U+2603 has no code page 437 character"},
	    {{"--document", "arrow.txt"},
	     1,
	     "arrow.txt line 1, column 7: U+2193 is code page 437 byte 25"},
	    {{"--document", "huge.txt", "--no-wrap"},
	     1,
	     "the document takes 41001 bytes with its END_OF_TEXT, more than the 41000"},
	    {{"--image", "missing.png"},
	     1,
	     "missing.png: cannot open the file (No such file or directory)"},
	    {{"--document", "missing.txt"}, 1, "missing.txt: cannot open the file"},
	    {{"--text-color", "#12345z"}, 2, "--text-color #12345z: not a colour"},
	    {{"--frame-color", "256"}, 2, "--frame-color 256: not a colour"},
	    {{"--help-band", "middle"}, 2, "--help-band middle: give top, bottom or none"},
	    {{"--window", "1,2,3"}, 2, "--window 1,2,3: give LEFT,TOP,RIGHT,BOTTOM"},
	    {{"--page", "page.txt", "--page-colors", "9,1"}, 2, "the background must be 0 to 7"},
	    {{"--player", "nowhere"}, 1, "nowhere: no player there"},
	    {{"--from", "."}, 2, "give either IMAGE or --from DIR, not both"},
	    {{"--no-such-option"}, 2, "no-such-option"},
	    {{"--html", "--package-only"}, 2, "--html and --package-only each choose what is written"},
	    {{"--html", "--player", "placard-player"}, 2, "--player does not apply to --html"},
	    {{"--title", "Hello"}, 2, "--title applies to --html only"},
	};
	for (const Case &c : cases) {
		std::vector<std::string> args = {"build"};
		bool image = false;
		// Takes "--image" out and keeps the name behind it as the input. {"--image", "big.ppm"}
		// becomes build big.ppm -o out, while {"--mode", "7"} becomes build --mode 7 sky.ppm -o
		// out.
		for (std::size_t i = 0; i < c.args.size(); ++i)
			if (c.args[i] == "--image")
				args.push_back(c.args[++i]), image = true;
			else
				args.push_back(c.args[i]);
		if (!image)
			args.push_back("sky.ppm");
		args.insert(args.end(), {"-o", "out"});
		const Outcome r = placard(dir, args);
		EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
		EXPECT_THAT(r.err, HasSubstr(c.message));
		// The cases share one output name, so a file left by any of them would show here.
		EXPECT_FALSE(exists("out")) << c.message;
	}
	// No temporary file stays behind either.
	for (const auto &entry : fs::directory_iterator(dir))
		EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".out")));
}

// An option that is wrong is reported before any file is opened: before a
// missing input, before an output that exists, before the player; and
// nothing is written.
TEST_F(ToolCommand, ErrorsInOptionsComeBeforeAnyWork)
{
	// Both names are taken beforehand, so a command that looked at its output first would answer
	// "exists already" instead of naming the option.
	spit(dir / "out", "keep");
	spit(dir / "out.gif", "keep");
	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	// The cases pair a wrong option with things that would fail later: an input or announcement
	// that is missing, an output that exists, a player that is not there. The message must be the
	// option's. The missing inputs need no setting up, since no file of those names is made.
	const std::vector<Case> cases = {
	    {{"build", "missing.png", "-o", "new", "--position", "middle"},
	     "--position middle: give one of center"},
	    {{"build", "sky.ppm", "-o", "new", "--document", "missing.txt", "--dither", "lots"},
	     "--dither lots: give floyd, ordered or none"},
	    {{"build", "sky.ppm", "-o", "out", "--encoding", "klingon"},
	     "--encoding klingon: give utf-8, cp437, auto or an encoding that iconv knows"},
	    {{"build", "sky.ppm", "-o", "new", "--document", "doc.txt", "--window", "10,10,5,5",
	      "--player", "nowhere"},
	     "--window 10,10,5,5: the window is inverted"},
	    {{"build", "--from", "nodir", "-o", "new", "--page-colors", "9,1"},
	     "--page-colors 9,1: the background must be 0 to 7"},
	    {{"build", "sky.ppm", "-o", "new", "--mode", "13", "--background", "20", "--page",
	      "missing.txt"},
	     "--background 20: mode 13 has 16 colours"},
	    {{"build", "missing.png", "-o", "out", "--help-band", "middle"},
	     "--help-band middle: give top, bottom or none"},
	    {{"build", "missing.png", "-o", "out", "--text-color", "#12345z"},
	     "--text-color #12345z: not a colour"},
	    {{"build", "sky.ppm", "-o", "out", "--document", "missing.txt", "--wrap", "--no-wrap"},
	     "--wrap and --no-wrap contradict each other"},
	    {{"preview", "missing", "-o", "out", "--adapter", "hercules"},
	     "--adapter hercules: give svga, vga, ega or cga"},
	    {{"preview", "missing", "-o", "new.png", "--keys", "Nosuchkey"},
	     "--keys Nosuchkey: input script line 1: unknown key"},
	    {{"record", "missing", "-o", "out.gif", "--adapter", "hercules"},
	     "--adapter hercules: give"},
	    {{"record", "missing", "-o", "new.gif", "--seconds", "9999"}, "--seconds 9999: give 0 to"},
	    {{"play", "missing", "--display", "nonsense"}, "--display nonsense: give auto, sdl"},
	    {{"render", "missing", "--snapshots", "snaps", "--adapter", "hercules"},
	     "--adapter hercules: give"},
	};
	// The folder's file names without the two that the test runs write themselves. They are sorted
	// because directory_iterator gives entries in no set order, and the two lists are compared as
	// vectors.
	const auto listing = [&] {
		std::vector<std::string> names;
		for (const auto &entry : fs::directory_iterator(dir))
			if (const std::string name = entry.path().filename().string();
			    name != ".stdout" && name != ".stderr") // the runs' own
				names.push_back(name);
		std::sort(names.begin(), names.end());
		return names;
	};
	const std::vector<std::string> before = listing();
	for (const Case &c : cases) {
		const Outcome r = placard(dir, c.args);
		EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
		EXPECT_THAT(r.err, HasSubstr(c.message));
		// The right message alone is not enough: the later faults must not be mentioned beside it
		// either.
		EXPECT_THAT(r.err, Not(HasSubstr("cannot open"))) << c.message;
		EXPECT_THAT(r.err, Not(HasSubstr("exists already"))) << c.message;
	}
	EXPECT_EQ(listing(), before);
	// The listing compares names, so the contents are checked on their own: a file that was
	// overwritten would still be listed.
	EXPECT_EQ(slurp(dir / "out"), "keep");
	EXPECT_EQ(slurp(dir / "out.gif"), "keep");
}

// Covers both commands that write several bytes a person may want to keep, build and unpack:
// without --force they end with status 1 and leave what is there, with it they replace it.
TEST_F(ToolCommand, AnExistingOutputIsReplacedOnlyWithForce)
{
	spit(dir / "out", "keep");
	Outcome r = placard(dir, {"build", "sky.ppm", "-o", "out"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("out: exists already (--force replaces it)"));
	EXPECT_EQ(slurp(dir / "out"), "keep");
	r = placard(dir, {"build", "sky.ppm", "-o", "out", "--force"});
	EXPECT_EQ(r.status, 0) << r.err;
	struct stat st {};
	ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
	// An announcement is a program, so it gets the execute bits. The mask drops the file type bits
	// that st_mode also holds.
	EXPECT_EQ(st.st_mode & 0777, 0755u);
	r = placard(dir, {"build", "sky.ppm", "-o", "bare", "--package-only"});
	EXPECT_EQ(r.status, 0) << r.err;
	ASSERT_EQ(stat((dir / "bare").c_str(), &st), 0);
	// A bare Package has no player in front and cannot run, so none of the three execute bits may
	// be set.
	EXPECT_EQ(st.st_mode & 0111, 0u);
	// The same picture built both ways: the announcement is the player's bytes followed by the
	// Package, so the sizes differ by exactly the player.
	EXPECT_EQ(fs::file_size(dir / "out") - fs::file_size(dir / "bare"),
	          fs::file_size(PLACARD_PLAYER_PATH));

	// Unpacking over an earlier unpack likewise.
	ASSERT_EQ(placard(dir, {"unpack", "out", "parts"}).status, 0);
	// A mark to recognise the file by. The refused unpack complains about picture.png, and the
	// mark still being there shows that the other parts were not written either; after --force it
	// must be gone.
	spit(dir / "parts" / "announcement.json", "{}");
	r = placard(dir, {"unpack", "out", "parts"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("picture.png: exists already"));
	EXPECT_EQ(slurp(dir / "parts" / "announcement.json"), "{}");
	EXPECT_EQ(placard(dir, {"unpack", "out", "parts", "--force"}).status, 0);
	EXPECT_NE(slurp(dir / "parts" / "announcement.json"), "{}");
}

TEST_F(ToolCommand, WarningsNameTheLines)
{
	spit(dir / "long.txt", "short\n" + std::string(130, 'x') + "\n" + std::string(90, 'y') + "\n");
	std::string page;
	// Two rows more than the 24 that the page can show above the prompt in row 25.
	for (int i = 1; i <= 26; ++i)
		page += "row " + std::to_string(i) + "\n";
	spit(dir / "tall.txt", page);
	// One build that has to give all four warnings and still succeed. --no-wrap is needed, since
	// wrapped lines would no longer be too wide, and --fit because sky.ppm is larger than mode
	// 13's screen.
	const Outcome r =
	    placard(dir, {"build", "sky.ppm", "-o", "out", "--mode", "13", "--fit", "--document",
	                  "long.txt", "--no-wrap", "--page", "tall.txt", "--text-color", "#123456"});
	EXPECT_EQ(r.status, 0) << r.err;
	for (const char *warning :
	     {"long.txt: line 2 is longer than 128 characters",
	      "long.txt: line 3 is wider than the window, which fits 39 characters",
	      "tall.txt: the page is 26 rows long, longer than the screen's 24 (row 25 holds the "
	      "prompt); the page shows rows 1 to 24 (--page-top N starts at row N)",
	      "--text-color #123456: mode 13's palette has no such colour; taking colour 8"})
		EXPECT_THAT(r.err, HasSubstr(warning)) << warning << "\n" << r.err;
}

// The texts people bring: a code page 437 NFO with Ctrl-Z and SAUCE, an
// ANSI file, typographic quotes, a long paragraph; each warning names its file.
TEST_F(ToolCommand, FieldTextsBuildWithOneCommandAndSayWhatWasDone)
{
	// A SAUCE record is 128 bytes long: the seven of "SAUCE00" and 121 more. Behind the Ctrl-Z it
	// must not turn up in the page's text.
	std::string sauce = "SAUCE00" + std::string(121, '\0');
	spit(dir / "group.nfo", "\xC9\xCD\xBB greets\r\n\xC8\xCD\xBC\r\n\x1A" + sauce);
	spit(dir / "art.ans", "\x1B[1;33;44mhello\x1B[0m\r\n\x1A");
	// Two quotes and a dash are the three typographic characters. The line is 11 + 60 + 1 + 60 =
	// 132 characters, over the window's 78, and breaks at the space between the x and the y, the
	// last one that leaves a first line short enough (71).
	spit(dir / "notes.txt",
	     "\u201CQuoted\u201D \u2014 " + std::string(60, 'x') + " " + std::string(60, 'y') + "\n");
	Outcome r = placard(
	    dir, {"build", "sky.ppm", "-o", "nfo", "--document", "notes.txt", "--page", "group.nfo"});
	ASSERT_EQ(r.status, 0) << r.err;
	for (const char *warning :
	     {"group.nfo: read as code page 437", "notes.txt: 3 typographic characters",
	      "notes.txt: 1 line wrapped to the window's 78 characters"})
		EXPECT_THAT(r.err, HasSubstr(warning)) << warning << "\n" << r.err;
	// A line that has been wrapped fits, so the warning for lines that are too wide must not come
	// as well.
	EXPECT_THAT(r.err, Not(HasSubstr("wider than the window")));
	r = placard(dir, {"unpack", "nfo", "parts"});
	ASSERT_EQ(r.status, 0) << r.err;
	// The box bytes come back as UTF-8, with LF line ends and without the Ctrl-Z and the record
	// behind it.
	EXPECT_EQ(slurp(dir / "parts" / "page.txt"), "╔═╗ greets\n╚═╝\n");
	// The document holds the replacements, plain quotes and a hyphen, and the break that wrapping
	// put in. Unpacking gives the text as it was built, not the original notes.txt.
	EXPECT_EQ(slurp(dir / "parts" / "document.txt"),
	          "\"Quoted\" - " + std::string(60, 'x') + "\n" + std::string(60, 'y') + "\n");

	r = placard(dir, {"build", "sky.ppm", "-o", "ans", "--page", "art.ans"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err, HasSubstr("art.ans: 2 ANSI escape sequences removed"));

	// Thirty characters that the window cannot show: all in one run.
	std::string bad;
	// Ten lines of three characters that cannot be shown. The snowman and the ideograph have no
	// code page 437 byte; the heart has one, but it is a control byte, as the arrow is in the
	// error test.
	for (int i = 0; i < 10; ++i)
		bad += "\u2603 \u2665 \u65E5\n";
	spit(dir / "bad.txt", bad);
	r = placard(dir, {"build", "sky.ppm", "-o", "bad", "--document", "bad.txt"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("bad.txt: 30 characters that the text window cannot show"));
	// The report is cut short but still gives the whole count, so 20 of the 30 are listed one by
	// one.
	EXPECT_THAT(r.err, HasSubstr("and 10 more, 30 in all"));
	EXPECT_FALSE(exists("bad"));
}

// Three files of the same pixels must give identical Packages, which also checks the blue-first
// order and the bottom-up rows of the writers above.
TEST_F(ToolCommand, ImageFormatsGiveTheSamePicture)
{
	// Eight exact colours of the VGA palette: kept index for index.
	const auto p = pixels(40, 30, [](int x, int y) {
		// v is 0 or 255 in squares of five pixels, green one of 0, 85, 170 and 255, and blue the
		// opposite of v: two times four colours. Pixel (0, 0) is (0, 0, 255) and pixel (5, 0) is
		// (255, 85, 0).
		const uint8_t v = static_cast<uint8_t>(((x / 5 + y / 5) % 2) * 255);
		return Pixel{v, static_cast<uint8_t>(x % 4 * 85), static_cast<uint8_t>(255 - v)};
	});
	writePpm(dir / "a.ppm", 40, 30, p);
	writeTga(dir / "a.tga", 40, 30, p);
	writeBmp(dir / "a.bmp", 40, 30, p);
	std::string first;
	for (const char *name : {"a.ppm", "a.tga", "a.bmp"}) {
		const Outcome r =
		    placard(dir, {"build", name, "-o", std::string(name) + ".pkg", "--package-only"});
		ASSERT_EQ(r.status, 0) << r.err;
		const std::string bytes = slurp(dir / (std::string(name) + ".pkg"));
		// The first file's Package becomes the measure for the other two.
		if (first.empty())
			first = bytes;
		EXPECT_EQ(bytes, first) << name;
	}
}

// A portrait photo in mode 16 fills the screen's height at its proportions,
// centred on the chosen colour; a transparent picture shows that colour
// through.
TEST_F(ToolCommand, PicturesOfEveryShapeArePlacedOnTheBackground)
{
	// Mode 16 has 640 x 350 pixels on a 4:3 screen, so its 350 rows are as tall as 480 square
	// ones. 600 x 900 at full height is then 600 * 480 / 900 = 320 columns wide, and centring
	// leaves (640 - 320) / 2 = 160 on each side.
	writePpm(dir / "portrait.ppm", 600, 900, landscape(600, 900));
	Outcome r = placard(dir, {"build", "portrait.ppm", "-o", "p16", "--mode", "16", "--fit",
	                          "--position", "center", "--background", "blue"});
	ASSERT_EQ(r.status, 0) << r.err;
	ASSERT_EQ(placard(dir, {"unpack", "p16", "p16parts"}).status, 0);
	auto png = readIndexedPng((dir / "p16parts" / "picture.png").string());
	ASSERT_TRUE(png.has_value());
	ASSERT_EQ(png->width, 640);
	ASSERT_EQ(png->height, 350);
	// Looks at png through a reference, so it reads whichever picture was unpacked last. It
	// compares colours rather than indices, because the index of a colour depends on the palette.
	const auto colourAt = [&](int x, int y) {
		return png->palette[png->pixels[static_cast<std::size_t>(y) * png->width + x]];
	};
	const std::array<uint8_t, 3> blue = {0, 0, 170};
	// Top, middle and last row: the picture must reach both edges of the screen. Columns 159 and
	// 160, and 479 and 480, lie on either side of its left and right borders.
	for (int y : {0, 175, 349}) {
		EXPECT_EQ(colourAt(0, y), blue);
		EXPECT_EQ(colourAt(159, y), blue);
		EXPECT_NE(colourAt(160, y), blue) << y; // 320 columns of picture from x = 160
		EXPECT_NE(colourAt(479, y), blue) << y;
		EXPECT_EQ(colourAt(480, y), blue);
	}

	// Scaled pictures are centred unless top-left is asked for; one at its
	// own size stays at the top left, as the Package draws it.
	writePpm(dir / "small.ppm", 100, 50, landscape(100, 50));
	// The first option is the input file. Where left is above 0, the loop also checks the borders
	// of the 320 columns of picture against the background.
	struct Placement {
		std::vector<std::string> options;
		int width, height; // of the Package's picture
		int left;          // the first column of picture pixels
	};
	// --crop fills all 640 columns. --fit at the top left needs no background on its left, so the
	// Package's picture is just the 320 columns; small.ppm is neither scaled nor extended.
	const Placement placements[] = {
	    {{"portrait.ppm", "--fit"}, 640, 350, 160},
	    {{"portrait.ppm", "--crop"}, 640, 350, 0},
	    {{"portrait.ppm", "--fit", "--position", "top-left"}, 320, 350, 0},
	    {{"small.ppm"}, 100, 50, 0},
	};
	for (const Placement &p : placements) {
		// The rounds write to one name, which --force allows; the parts folder is removed below
		// for the same reason, as unpack is called without it.
		std::vector<std::string> args = {"build", "-o", "placed", "--mode", "16", "--force"};
		args.insert(args.end(), p.options.begin(), p.options.end());
		r = placard(dir, args);
		ASSERT_EQ(r.status, 0) << r.err;
		fs::remove_all(dir / "placedparts");
		ASSERT_EQ(placard(dir, {"unpack", "placed", "placedparts"}).status, 0);
		png = readIndexedPng((dir / "placedparts" / "picture.png").string());
		ASSERT_TRUE(png.has_value());
		EXPECT_EQ(png->width, p.width) << p.options[1];
		EXPECT_EQ(png->height, p.height) << p.options[1];
		if (p.left > 0) {
			// No --background is given in these cases, so the border has the default, black.
			const std::array<uint8_t, 3> black = {0, 0, 0};
			EXPECT_EQ(colourAt(p.left - 1, 175), black);
			EXPECT_NE(colourAt(p.left, 175), black);
			EXPECT_NE(colourAt(p.left + 319, 175), black);
			EXPECT_EQ(colourAt(p.left + 320, 175), black);
		}
	}

	// 32-bit TGA, left half transparent, right half opaque red.
	std::string tga(18, '\0');
	// Type 2, 40 x 20, 32 bits a pixel. 0x28 joins the flag for top row first, 0x20, with 8 bits
	// of alpha; without those eight bits a reader may take the fourth byte as unused.
	tga[2] = 2, tga[12] = 40, tga[14] = 20, tga[16] = 32, tga[17] = 0x28;
	// The bytes are blue, green, red, alpha. The length 4 is given because the string starts with
	// zero bytes and would be empty if taken as a C string.
	for (int y = 0; y < 20; ++y)
		for (int x = 0; x < 40; ++x)
			tga += x < 20 ? std::string(4, '\0') : std::string("\0\0\xFF\xFF", 4);
	spit(dir / "half.tga", tga);
	r = placard(dir, {"build", "half.tga", "-o", "half", "--background", "#00aa00", "--position",
	                  "bottom-right", "--dither", "ordered"});
	ASSERT_EQ(r.status, 0) << r.err;
	ASSERT_EQ(placard(dir, {"unpack", "half", "halfparts"}).status, 0);
	png = readIndexedPng((dir / "halfparts" / "picture.png").string());
	ASSERT_TRUE(png.has_value());
	// At the bottom right of 640 x 480 the 40 x 20 picture covers columns 600 to 639 and rows 460
	// to 479. Column 605 is in its transparent half, 630 in the red one, and row 459 is the row
	// just above it.
	ASSERT_EQ(png->width, 640);
	const std::array<uint8_t, 3> green = {0, 170, 0}, red = {255, 0, 0};
	EXPECT_EQ(colourAt(0, 0), green);
	EXPECT_EQ(colourAt(605, 470), green); // the transparent half
	EXPECT_EQ(colourAt(630, 470), red);
	EXPECT_EQ(colourAt(630, 459), green); // above the picture

	r = placard(dir, {"build", "sky.ppm", "-o", "x", "--position", "middle"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--position middle: give one of center, top-left"));
	r = placard(dir, {"build", "sky.ppm", "-o", "x", "--dither", "lots"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--dither lots: give floyd, ordered or none"));
}

// Builds an announcement that uses the window, the help band, the document and the page together,
// then checks the numbers that info gives for them as JSON.
TEST_F(ToolCommand, InfoDescribesEverySection)
{
	ASSERT_EQ(placard(dir, {"build", "sky.ppm", "-o", "ann", "--document", "doc.txt", "--no-wrap",
	                        "--framed", "--help-band", "bottom", "--page", "page.txt",
	                        "--page-colors", "blue,yellow", "--page-blink"})
	              .status,
	          0);
	const Outcome r = placard(dir, {"info", "ann", "--json"});
	ASSERT_EQ(r.status, 0) << r.err;
	const auto j = nlohmann::json::parse(r.out);
	EXPECT_EQ(j["kind"], "announcement");
	// The Package begins right behind the player, so its offset is the player's size.
	EXPECT_EQ(j["packageOffset"], fs::file_size(PLACARD_PLAYER_PATH));
	EXPECT_EQ(j["mode"]["code"], 25);
	EXPECT_EQ(j["picture"]["width"], 640);
	EXPECT_EQ(j["picture"]["rows"]["malformedRows"], 0);
	EXPECT_EQ(j["window"]["left"], 4);
	EXPECT_EQ(j["window"]["top"], 227);
	EXPECT_EQ(j["window"]["right"], 636);
	// The value for a help band at the bottom, as --help-band asked.
	EXPECT_EQ(j["window"]["helpPlacement"], 2);
	EXPECT_EQ(j["window"]["visibleLines"], 12);
	// The lines and the longest line of doc.txt as SetUp wrote it; --no-wrap keeps the 100
	// characters in one line.
	EXPECT_EQ(j["document"]["lines"], 4);
	EXPECT_EQ(j["document"]["longestLine"], 100);
	// Blue and yellow by their PC colour numbers, 1 and 14. A background must be 0 to 7, so the
	// two could not change places.
	EXPECT_EQ(j["page"]["background"], 1);
	EXPECT_EQ(j["page"]["text"], 14);
	EXPECT_EQ(j["page"]["blink"], true);
	EXPECT_EQ(j["trailingBytes"], 0);
	EXPECT_TRUE(j["problems"].empty());
	EXPECT_EQ(j["sections"].size(), 9u);

	// The bare Package behind some other bytes, found with --offset.
	const std::string package = slurp(dir / "ann").substr(fs::file_size(PLACARD_PLAYER_PATH));
	// The 1000 bytes in front are no player, so info must be told where to look. The last five
	// bytes are cut off: the END_OF_TEXT and four of the page's text.
	spit(dir / "behind", std::string(1000, 'z') + package.substr(0, package.size() - 5));
	const Outcome text = placard(dir, {"info", "behind", "--offset", "1000"});
	// Damage is described, not treated as a failure; that takes --check, as a later test shows.
	EXPECT_EQ(text.status, 0);
	EXPECT_THAT(text.out, HasSubstr("missing END_OF_TEXT: the Package ends inside the TextPage"));
}

// The screens an announcement presents, through the headless display.
std::vector<test::Snapshot> screens(const fs::path &dir, const std::string &program,
                                    const std::vector<std::string> &args)
{
	// The counter gives each call a snapshot folder of its own, so the pictures of one run cannot
	// mix with those of the next within a test.
	static int round = 0;
	const fs::path snaps = dir / ("snaps" + std::to_string(round++));
	// Snaps the first screen, scrolls the document and snaps it, leaves with Esc, snaps the page
	// after a wait, and ends with a key. The program must come to its end by this script, since
	// run waits for its status.
	spit(dir / "script.txt",
	     "snap\nkey Down\nkey Down\nkey PgDn\nsnap\nkey Esc\n+100 snap\nkey a\n");
	// The tool is told of the script and the folder by options, an announcement run by itself
	// through the environment. Both ways have to lead to the same snapshots.
	std::vector<std::string> all = args;
	if (program == PLACARD_TOOL_PATH)
		all.insert(all.end(), {"--input", "script.txt", "--snapshots", snaps.string()});
	const Outcome r = run(dir, program, all,
	                      {{"PLACARD_DISPLAY", "headless"},
	                       {"PLACARD_INPUT", (dir / "script.txt").string()},
	                       {"PLACARD_SNAPSHOTS", snaps.string()}});
	EXPECT_EQ(r.status, 0) << r.err;
	return test::readSnapshots(snaps);
}

// Builds, unpacks, builds from the unpacked folder and compares twice: the screens that the two
// present, and their bytes.
TEST_F(ToolCommand, UnpackThenBuildPresentsTheSameScreens)
{
	// One mode with a palette of 256 entries and one with 16, as the size check on the unpacked
	// picture shows. The 640 x 480 picture also has to be scaled for mode 13 but not for mode 25.
	for (const char *mode : {"25", "13"}) {
		SCOPED_TRACE(std::string("mode ") + mode);
		const std::string ann = std::string("ann") + mode;
		Outcome r = placard(
		    dir,
		    {"build",          "sky.ppm",    "-o",           ann,        "--mode",      mode,
		     "--fit",          "--document", "doc.txt",      "--framed", "--help-band", "top",
		     "--window-color", "#203040",    "--text-color", "#ffff00",  "--page",      "page.txt",
		     "--page-colors",  "red,white"});
		ASSERT_EQ(r.status, 0) << r.err;
		r = placard(dir, {"unpack", ann, "unpacked" + std::string(mode)});
		ASSERT_EQ(r.status, 0) << r.err;
		const auto png =
		    readIndexedPng((dir / ("unpacked" + std::string(mode)) / "picture.png").string());
		ASSERT_TRUE(png.has_value());
		EXPECT_EQ(png->palette.size(), std::string(mode) == "25" ? 256u : 16u);
		// The tab at the start of the line became eight spaces when the document was built, so
		// unpack cannot give the tab back.
		EXPECT_THAT(slurp(dir / ("unpacked" + std::string(mode)) / "document.txt"),
		            HasSubstr("\n        ┌──┐ tab and box"));
		r = placard(dir, {"build", "--from", "unpacked" + std::string(mode), "-o", ann + "-again"});
		ASSERT_EQ(r.status, 0) << r.err;

		// The original through its own player, the rebuilt one through
		// placard render.
		const auto before = screens(dir, (dir / ann).string(), {});
		const auto after = screens(dir, PLACARD_TOOL_PATH, {"render", ann + "-again"});
		ASSERT_EQ(before.size(), 9u); // one for each line of the script, and the last screen
		// Must stop the test if it fails, because the loop below indexes both lists with one
		// counter.
		ASSERT_EQ(after.size(), before.size());
		for (std::size_t i = 0; i < before.size(); ++i) {
			EXPECT_EQ(before[i].text, after[i].text) << i;
			EXPECT_EQ(before[i].palette, after[i].palette) << i;
			EXPECT_EQ(before[i].data, after[i].data) << i;
		}
		// The script's eight lines give snapshots 0 to 7 and the end gives 8. Number 4 is the
		// second "snap", after the three scrolling keys; number 6 is "+100 snap", after Esc.
		EXPECT_FALSE(before[4].text); // scrolled in the window
		EXPECT_TRUE(before[6].text);  // the page
		// Stronger than equal screens: the rebuilt file, player and Package, is the first one byte
		// for byte.
		EXPECT_EQ(slurp(dir / ann), slurp(dir / (ann + "-again")));
	}
}

// The document that unpack records the most of: every byte is a hidden
// control byte or a line end, lone LF, lone CR and CR LF in turn.
std::string worstDocument()
{
	// Cycling through three different ends leaves no single kind of line end that would describe
	// the whole document, so the exceptions have to be recorded.
	const std::string ends[] = {"\n", "\r", "\r\n"};
	std::string d;
	// A round adds two or three bytes, so the last one may run past 40999, the most that fits
	// beside END_OF_TEXT. The resize below cuts that off.
	for (int i = 0; d.size() < 40999; ++i) {
		// Values 1 to 31 in turn. Tab, LF and CR are not hidden bytes and 26 is END_OF_TEXT, which
		// would end the document early, so these four are replaced by 1: at i = 8 the 9 becomes 1.
		uint8_t hidden = static_cast<uint8_t>(1 + i % 31);
		if (hidden == 9 || hidden == 10 || hidden == 13 || hidden == 26)
			hidden = 1;
		d += static_cast<char>(hidden);
		d += ends[i % 3];
	}
	d.resize(40999);
	if (d.back() == '\r') // not the CR of a CR LF that the cut split
		d.back() = 1;
	return d;
}

// The page that unpack records the most of, as long as page.txt may be:
// bytes 0 between mixed line ends.
std::string worstPage()
{
	// As in worstDocument, the mixed ends keep one rule from covering the whole page.
	const std::string ends[] = {"\n", "\r", "\r\n"};
	std::string page;
	// Counts the bytes of page.txt, not of the page: a zero byte and its line end take two there,
	// even where the end is CR LF. Starting at 1, the count stops at 1048575, within the limit of
	// 1048576.
	std::size_t text = 1; // page.txt's bytes, with the LF that ends it
	for (int i = 0; text + 2 <= PAGE_READ_LIMIT; ++i, text += 2)
		page += std::string(1, '\0') + ends[i % 3];
	return page;
}

// What the unpacked files cannot hold comes back from announcement.json:
// Packages that the tool would not write build back byte for byte.
TEST_F(ToolCommand, UnpackedPackagesBuildBackByteForByte)
{
	// Eight columns that differ in red alone, from 0 to 210: a small picture, so the Packages
	// crafted below consist mostly of their texts.
	writePpm(dir / "small.ppm", 8, 8, pixels(8, 8, [](int x, int) {
		         return Pixel{static_cast<uint8_t>(x * 30), 200, 30};
	         }));
	spit(dir / "d.txt", "d\n");
	spit(dir / "p.txt", "p\n");
	// A real Package to craft from. It must have a document, or info would give no offset at which
	// to cut.
	ASSERT_EQ(placard(dir, {"build", "small.ppm", "-o", "base.pkg", "--package-only", "--document",
	                        "d.txt", "--page", "p.txt"})
	              .status,
	          0);
	const std::string base = slurp(dir / "base.pkg");
	const auto info = nlohmann::json::parse(placard(dir, {"info", "base.pkg", "--json"}).out);
	// Everything before this offset, the header, palette, picture and window, is kept as the tool
	// wrote it; the cases replace what follows.
	const std::size_t documentAt = info["document"]["offset"];
	// Makes sure that there is a palette, since a case below writes into its second entry by
	// position.
	ASSERT_EQ(info["picture"]["paletteCount"], 15);
	struct Case {
		const char *name;
		std::string document;
		std::string page;
		int paletteLevel = -1; // put into the palette's second entry's red
	};
	// The two SAUCE cases count out to 128 bytes in the unpacked files, where CR LF is one LF and
	// a last LF is added: 7 + 60 + 1 + 59 + 1 for the document, 7 + 120 + 1 for the page. The full
	// documents have 40999 bytes, one short of the limit for END_OF_TEXT.
	const std::vector<Case> cases = {
	    {"LF-only lines", "one\ntwo\nthree", "a\nb"},
	    {"a full document of lone CRs", std::string(40999, '\r'), "x"},
	    {"a full document of LFs", std::string(40999, '\n'), "x"},
	    {"mixed line ends", "a\rb\nc\r\nd\r", "a\r\nb\nc\rover"},
	    {"palette levels above 63", "x", "x", 100},
	    // Unpacked, "SAUCE00" stands 128 bytes before the file's end, where a
	    // SAUCE record would, and is text all the same.
	    {"a document that ends as a SAUCE record would",
	     "intro\r\nSAUCE00" + std::string(60, 'a') + "\r\n" + std::string(59, 'b'), "x"},
	    {"a page that ends as a SAUCE record would", "x", "SAUCE00" + std::string(120, 'c')},
	    {"document bytes that the window does not show",
	     std::string("\x01"
	                 "a\x06"
	                 "b\r\n\x00"
	                 "c\x1b\x7f"
	                 "d\x1f",
	                 13),
	     "x"},
	    {"page bytes 0", "x", std::string("a\0b\0\0", 5)},
	    {"page bytes 0 beyond the document's limit", "x",
	     std::string(50000, 'p') + std::string(1, '\0')},
	    // The most that announcement.json, document.txt and page.txt can
	    // hold: within what build --from reads, with room to spare.
	    {"the worst case", worstDocument(), worstPage(), 100},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The document, its END_OF_TEXT, three bytes that precede the page's text, the page and
		// its END_OF_TEXT. The length 4 is needed because one of those bytes is zero and would end
		// a C string.
		std::string package = base.substr(0, documentAt) + c.document +
		                      std::string("\x1A\x01\x00\x07", 4) + c.page + "\x1A";
		// The palette starts at byte 6 with three bytes an entry, so byte 9 is the red of the
		// second. The cases that leave -1 keep the tool's own level.
		if (c.paletteLevel >= 0)
			package[6 + 3] = static_cast<char>(c.paletteLevel);
		spit(dir / "crafted.pkg", package);
		// unpack without --force refuses a folder that still holds the last case's files.
		fs::remove_all(dir / "crafted");
		Outcome r = placard(dir, {"unpack", "crafted.pkg", "crafted"});
		ASSERT_EQ(r.status, 0) << r.err;
		// Both files must stay within what build --from reads, or the folder just unpacked could
		// not be built again. The last case comes closest.
		EXPECT_LE(fs::file_size(dir / "crafted" / RECIPE_FILE), RECIPE_LONGEST);
		EXPECT_LE(fs::file_size(dir / "crafted" / PAGE_FILE), PAGE_READ_LIMIT);
		r = placard(
		    dir, {"build", "--from", "crafted", "-o", "rebuilt.pkg", "--package-only", "--force"});
		ASSERT_EQ(r.status, 0) << r.err;
		// A comparison inside EXPECT_TRUE reports just that the two differ; EXPECT_EQ would print
		// Packages of up to a megabyte and more.
		EXPECT_TRUE(slurp(dir / "rebuilt.pkg") == package);
	}
	// An edited page.txt keeps its spaces, with a word why.
	spit(dir / "crafted" / "page.txt", "changed\n");
	// The folder still holds the last case, whose announcement.json places zero bytes throughout a
	// long page. They cannot apply to the one word now in page.txt, so they are dropped with a
	// warning and the build goes on.
	const Outcome r = placard(
	    dir, {"build", "--from", "crafted", "-o", "rebuilt.pkg", "--package-only", "--force"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.err, HasSubstr("page.zeroBytes does not fit"));
}

// A folder unpacked before, with the document's hidden bytes as [offset,
// byte] pairs, builds as it did; a page that page.txt could not hold
// within what build --from reads is not unpacked at all.
TEST_F(ToolCommand, UnpackedFoldersOfEveryFormBuildBack)
{
	spit(dir / "d.txt", "d\n");
	writePpm(dir / "small.ppm", 8, 8, pixels(8, 8, [](int, int) { return Pixel{9, 9, 9}; }));
	ASSERT_EQ(placard(dir, {"build", "small.ppm", "-o", "base.pkg", "--package-only", "--document",
	                        "d.txt"})
	              .status,
	          0);
	const std::string base = slurp(dir / "base.pkg");
	const std::size_t documentAt = nlohmann::json::parse(
	    placard(dir, {"info", "base.pkg", "--json"}).out)["document"]["offset"];
	// Offsets 1 and 2 hold the bytes 01 and 02 and offset 4 holds 1f, so the record has two runs,
	// "1:0102 4:1f". The length is given outright, as in the other crafted strings.
	const std::string document("a\x01\x02"
	                           "b\x1f",
	                           5);
	// Here the byte behind the document's END_OF_TEXT is 0 and nothing follows it: a Package
	// without a page.
	const std::string package = base.substr(0, documentAt) + document + std::string("\x1A\x00", 2);
	spit(dir / "hidden.pkg", package);
	ASSERT_EQ(placard(dir, {"unpack", "hidden.pkg", "parts"}).status, 0);
	auto recipe = nlohmann::json::parse(slurp(dir / "parts" / "announcement.json"));
	EXPECT_EQ(recipe["documentHiddenBytes"], "1:0102 4:1f");
	// The same three bytes in the form of pairs, offset first and the byte in decimal: 31 is 1f.
	// The build from it must give the same Package as the runs would.
	recipe["documentHiddenBytes"] = nlohmann::json::array({{1, 1}, {2, 2}, {4, 31}});
	spit(dir / "parts" / "announcement.json", recipe.dump(2));
	Outcome r = placard(dir, {"build", "--from", "parts", "-o", "again.pkg", "--package-only"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_TRUE(slurp(dir / "again.pkg") == package);

	// In order: a run that overlaps the one before it, an odd number of digits, a byte that is no
	// control byte, an offset past the document's limit, no offset, no colon, no bytes, a digit
	// that is not hexadecimal, and pairs whose offsets go down.
	const struct {
		nlohmann::json hidden;
		const char *error;
	} bad[] = {
	    {"1:0102 2:1f", "\"2:1f\", which is not OFFSET:HEX"},
	    {"1:01020", "\"1:01020\", which is not OFFSET:HEX"},
	    {"1:20", "\"1:20\", which is not OFFSET:HEX"},
	    {"41000:01", "\"41000:01\", which is not OFFSET:HEX"},
	    {":01", "\":01\", which is not OFFSET:HEX"},
	    {"12", "\"12\", which is not OFFSET:HEX"},
	    {"12:", "\"12:\", which is not OFFSET:HEX"},
	    {"1:0x", "\"1:0x\", which is not OFFSET:HEX"},
	    {nlohmann::json::array({{2, 1}, {1, 1}}), "must be runs of OFFSET:HEX, or a list of"},
	};
	for (const auto &c : bad) {
		SCOPED_TRACE(c.hidden.dump());
		// The value replaces the good one in the same recipe, so it is the one thing wrong with
		// the folder.
		recipe["documentHiddenBytes"] = c.hidden;
		spit(dir / "parts" / "announcement.json", recipe.dump(2));
		r = placard(dir, {"build", "--from", "parts", "-o", "bad.pkg", "--package-only"});
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(c.error));
		EXPECT_FALSE(fs::exists(dir / "bad.pkg"));
	}

	// One byte more of page.txt than build --from reads.
	const std::string longPage(PAGE_READ_LIMIT, 'x');
	// PAGE_READ_LIMIT characters, and the LF that ends page.txt makes 1048577 bytes, one too many.
	// The Package itself is sound, so the refusal comes from unpack alone.
	spit(dir / "long.pkg",
	     base.substr(0, documentAt) + std::string("d\x1A\x01\x00\x07", 5) + longPage + "\x1A");
	r = placard(dir, {"unpack", "long.pkg", "long"});
	EXPECT_EQ(r.status, 1);
	EXPECT_THAT(r.err, HasSubstr("long.pkg: cannot unpack: page.txt would take 1048577 bytes, more "
	                             "than the 1048576 that placard build --from reads of it"));
	// The size is found too large before anything is written, so not even an empty folder is left.
	EXPECT_FALSE(fs::exists(dir / "long"));
}

// A page's lone CRs end its lines, and its long lines are counted as the
// screen shows them.
TEST_F(ToolCommand, APageWithLoneCrsShowsEveryLine)
{
	// The fourth line has 70 + 8 + 1 + 3 = 82 bytes but never reaches past column 70. The eight
	// backspaces go from behind column 70 back to column 63, where the z replaces a y, and the
	// bells take no column.
	spit(dir / "cr.txt", "first\rsecond\r" + std::string(70, 'x') + "\r" + std::string(70, 'y') +
	                         std::string(8, '\b') + "z\a\a\a\r");
	Outcome r =
	    placard(dir, {"build", "sky.ppm", "-o", "cr.pkg", "--package-only", "--page", "cr.txt"});
	ASSERT_EQ(r.status, 0) << r.err;
	// Counting bytes would call the fourth line longer than the screen's 80 columns, so the
	// absence of the warning shows that columns are counted.
	EXPECT_THAT(r.err, Not(HasSubstr("longer than the screen")));
	// The first key leaves the picture, the snapshot follows a little later when the page is up,
	// and the second key ends the program.
	spit(dir / "key.txt", "key a\n+10 snap\nkey a\n");
	r = placard(dir, {"render", "cr.pkg", "--input", "key.txt", "--snapshots", "crshots"});
	ASSERT_EQ(r.status, 0) << r.err;
	const auto shots = test::readSnapshots(dir / "crshots");
	// Takes the first text screen with something in its top left corner, passing over graphics
	// screens and a text screen that is still blank there.
	const auto page = std::find_if(shots.begin(), shots.end(), [](const test::Snapshot &shot) {
		return shot.text && shot.row(1).substr(0, 1) != " ";
	});
	// Without a match, page would be the end iterator and must not be read, so the test stops
	// here.
	ASSERT_NE(page, shots.end());
	EXPECT_EQ(page->row(1).substr(0, 6), "first ");
	EXPECT_EQ(page->row(2).substr(0, 7), "second ");
	EXPECT_EQ(page->row(3).substr(0, 71), std::string(70, 'x') + " ");
	// 62 y and then the z at column 63, as worked out for the fourth line above.
	EXPECT_EQ(page->row(4).substr(0, 63), std::string(62, 'y') + "z");
	// A line that the screen shows wider than 80 columns is still named.
	spit(dir / "wide.txt", std::string(79, 'w') + "\a\a" + "ww\n");
	r = placard(dir,
	            {"build", "sky.ppm", "-o", "wide.pkg", "--package-only", "--page", "wide.txt"});
	// 79 + 2 = 81 columns are shown, one too many; the two bells in between do not count.
	EXPECT_THAT(r.err, HasSubstr("line 1 is longer than the screen's 80 columns"));
}

// Goes through what a person may type or try: misspelt commands and options, a file of the wrong
// kind, BIOS mode numbers, colour names, and the first screen as a PNG.
TEST_F(ToolCommand, CommandsAPersonLooksFor)
{
	Outcome r = placard(dir, {"bild", "x"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("bild is not a command; the nearest is build"));

	// The literal is split because E is a hexadecimal digit: in one piece, "\x7FELF" would take
	// the E into the escape.
	spit(dir / "program", "\x7F"
	                      "ELF and more bytes");
	r = placard(dir, {"info", "program"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	// Compared whole, to show that nothing else is printed. A Package starts with its video mode,
	// so the first byte, 0x7F or 127, already rules the file out.
	EXPECT_EQ(r.err, "placard: program: neither an announcement nor a Package: its first byte, "
	                 "127, is not a video mode (a program)\n");

	r = placard(dir, {"modes"});
	EXPECT_EQ(r.status, 0);
	EXPECT_THAT(r.out, HasSubstr("  16   10h   640 x 350        16  fixed: the 16 EGA colours"));
	EXPECT_THAT(r.out, HasSubstr("  25   kit   640 x 480       256  own palette, 256 entries"));
	// Modes 19 and 20 show the same screen; the table tells them apart.
	EXPECT_THAT(r.out, HasSubstr("  19   13h   320 x 200"));
	EXPECT_THAT(r.out, HasSubstr("  20   kit   320 x 200"));
	EXPECT_THAT(r.out, HasSubstr("19 is the BIOS's mode 13h, 20 the kit's"));

	// A mistyped option is named with the nearest that the command has.
	r = placard(dir, {"build", "sky.ppm", "-o", "x", "--fti"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--fti is not an option of build; the nearest is --fit"));
	// The option's name ends at the equals sign, so the message names --inptu and not --inptu=a.
	r = placard(dir, {"render", "x", "--snapshots", "s", "--inptu=a"});
	EXPECT_THAT(r.err, HasSubstr("--inptu is not an option of render; the nearest is --input"))
	    << r.err;
	// BIOS mode numbers in hexadecimal, with a note of the kit's number.
	for (const char *hex : {"13h", "0x13", "13H"}) {
		// The three spellings mean 0x13, which is 19 in decimal. They share one output, hence
		// --force.
		r = placard(dir, {"build", "sky.ppm", "-o", "m19", "--mode", hex, "--fit", "--force"});
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_THAT(r.err, HasSubstr("BIOS mode 13h is video mode 19 (320 x 200, 256 colours)"));
		EXPECT_THAT(r.out, HasSubstr("mode 19, picture 320 x 200"));
	}
	// 14h can be read as a number but belongs to no mode here, 3 is a plain number outside the
	// list, and the last two are not numbers at all: a wrong letter behind 13, and a prefix
	// without digits.
	const std::pair<const char *, const char *> badModes[] = {
	    {"14h", "BIOS mode 14h names no video mode here"},
	    {"3", "mode 3 is not a video mode"},
	    {"13x", "give a video mode number"},
	    {"0x", "give a video mode number"},
	};
	for (const auto &[mode, message] : badModes) {
		r = placard(dir, {"build", "sky.ppm", "-o", "bad", "--mode", mode});
		EXPECT_EQ(r.status, 2) << mode;
		EXPECT_THAT(r.err, HasSubstr(message));
	}
	r = placard(dir, {"build", "sky.ppm", "-o", "bad", "--fit", "--crop"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--fit and --crop each choose how the picture is scaled"));
	// One check for the four bad modes and for --fit with --crop, which were all given the same
	// output name.
	EXPECT_FALSE(exists("bad"));

	// Colour names in the window's options; an inverted window is refused.
	r = placard(dir, {"build", "sky.ppm", "-o", "ann", "--mode", "13", "--fit", "--document",
	                  "doc.txt", "--window-color", "blue", "--text-color", "Yellow"});
	ASSERT_EQ(r.status, 0) << r.err;
	const auto j = nlohmann::json::parse(placard(dir, {"info", "ann", "--json"}).out);
	// The names become mode 13's colour numbers, 1 and 14, and the capital in "Yellow" makes no
	// difference.
	EXPECT_EQ(j["window"]["colors"]["window"], 1);
	EXPECT_EQ(j["window"]["colors"]["text"], 14);
	r = placard(dir, {"build", "sky.ppm", "-o", "inverted", "--document", "doc.txt", "--window",
	                  "10,10,5,5"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err,
	            HasSubstr("--window 10,10,5,5: the window is inverted: its left edge 10 lies right "
	                      "of its right edge 5"))
	    << r.err;
	EXPECT_FALSE(exists("inverted"));

	// info --check: a Package that breaks a limit.
	const std::string bytes = slurp(dir / "ann");
	// Cuts off the last three bytes, so the Package ends too early. Plain info describes it and
	// gives 0; --check turns the same finding into status 1.
	spit(dir / "cut", bytes.substr(0, bytes.size() - 3));
	EXPECT_EQ(placard(dir, {"info", "cut"}).status, 0);
	EXPECT_EQ(placard(dir, {"info", "cut", "--check"}).status, 1);
	EXPECT_EQ(placard(dir, {"info", "ann", "--check"}).status, 0);

	// The first screen as a PNG; the render preview without a script.
	r = placard(dir, {"preview", "ann", "-o", "shot.png"});
	EXPECT_EQ(r.status, 0) << r.err;
	auto png = readIndexedPng((dir / "shot.png").string());
	ASSERT_TRUE(png.has_value());
	EXPECT_EQ(png->width, 320);
	EXPECT_EQ(png->height, 200);
	// Kept to compare with the snapshot of render further down, because png is soon assigned anew.
	const std::vector<uint8_t> first = png->pixels;
	r = placard(dir, {"preview", "ann", "-o", "page.png", "--keys", "Esc"});
	EXPECT_EQ(r.status, 0) << r.err;
	png = readIndexedPng((dir / "page.png").string());
	ASSERT_TRUE(png.has_value());
	EXPECT_EQ(png->height, 400); // the text page, 25 rows of 16 pixels
	r = placard(dir, {"render", "ann", "--snapshots", "first"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	const auto shots = test::readSnapshots(dir / "first");
	// Without a script there is one snapshot, the first screen, and no word on stderr.
	ASSERT_EQ(shots.size(), 1u);
	EXPECT_FALSE(shots[0].text);
	EXPECT_EQ(shots[0].data, first); // the same screen as the preview's

	// A mode the adapter lacks: the report that the player showed.
	r = placard(dir, {"render", "ann", "--adapter", "cga", "--snapshots", "cga"});
	EXPECT_EQ(r.status, 1);
	// The player's own words go to stdout as the screen showed them; the reason in the tool's
	// terms goes to stderr.
	EXPECT_EQ(r.out, "Required video mode not supported by this computer.\nProgram halted.\n");
	EXPECT_THAT(r.err, HasSubstr("mode 13 needs the ega adapter or better; this one is cga"))
	    << r.err;
}

TEST_F(ToolCommand, HelpAndVersion)
{
	Outcome r = placard(dir, {"--version"});
	EXPECT_EQ(r.status, 0);
	// A search backwards from position 0 can match only at the start, so this asks whether the
	// output begins with the name.
	EXPECT_EQ(r.out.rfind("placard ", 0), 0u);
	for (const char *command :
	     {"build", "exe", "dos", "info", "unpack", "play", "render", "preview", "modes"}) {
		r = placard(dir, {command, "--help"});
		EXPECT_EQ(r.status, 0) << command;
		EXPECT_THAT(r.out, HasSubstr("Usage: placard " + std::string(command)));
	}
	// No command at all counts as a wrong command line, like a misspelt one.
	r = placard(dir, {});
	EXPECT_EQ(r.status, 2);
}

#if defined(PLACARD_WINDOWS_PLAYER_PATH) || defined(PLACARD_DOS_PLAYER_PATH)
// An announcement for another system (`flag`, written as `name`) beside the
// same one for Linux: the other system's player that the tool carries
// (`playerPath`) with the very Package of the Linux one; info names the
// system (`system`, `json` in --json) and unpack reads it; `command` makes
// the same file from the Linux announcement, from the other one and from
// the bare Package. Gives the announcement's bytes.
std::string expectAnnouncementFor(const fs::path &dir, const std::string &playerPath,
                                  const std::string &flag, const std::string &name,
                                  const std::string &said, const std::string &system,
                                  const std::string &json, const std::string &command)
{
	// The tool is not told this path, so finding these bytes at the front of its output shows
	// which player it carries.
	const std::string player = slurp(playerPath);
	// Shared by all three builds, so that their Packages can be compared byte for byte.
	const std::vector<std::string> recipe = {"sky.ppm", "--document", "doc.txt",
	                                         "--page",  "page.txt",   "--framed"};
	std::vector<std::string> args = {"build"};
	args.insert(args.end(), recipe.begin(), recipe.end());
	std::vector<std::string> linuxArgs = args;
	linuxArgs.insert(linuxArgs.end(), {"-o", "ann"});
	args.insert(args.end(), {flag, "-o", name});
	Outcome r = placard(dir, args);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.out, HasSubstr(name + ": " + said + " announcement of"));
	EXPECT_EQ(placard(dir, linuxArgs).status, 0);

	const std::string exe = slurp(dir / name);
	const std::string linux = slurp(dir / "ann");
	const std::size_t linuxPlayer = fs::file_size(PLACARD_PLAYER_PATH);
	EXPECT_GT(exe.size(), player.size());
	// The file is the system's player followed by the Package, and that Package equals the one
	// behind the Linux player. The system asked for must therefore change nothing in it.
	EXPECT_EQ(exe.substr(0, player.size()), player);
	EXPECT_EQ(exe.substr(player.size()), linux.substr(linuxPlayer));

	r = placard(dir, {"info", name});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.out, HasSubstr(name + ": announcement for " + system + ": a player of " +
	                             std::to_string(player.size()) + " bytes and a Package of " +
	                             std::to_string(exe.size() - player.size())));
	r = placard(dir, {"info", name, "--json"});
	EXPECT_EQ(nlohmann::json::parse(r.out)["player"], json) << r.out;
	r = placard(dir, {"info", "ann", "--json"});
	EXPECT_EQ(nlohmann::json::parse(r.out)["player"], "linux") << r.out;
	// unpack has to find the Package behind a player that is not the Linux one.
	EXPECT_EQ(placard(dir, {"unpack", name, "parts"}).status, 0);
	EXPECT_EQ(slurp(dir / "parts" / "page.txt"), "Thanks ☺\nbye\n");

	std::vector<std::string> bare = recipe;
	bare.insert(bare.begin(), "build");
	bare.insert(bare.end(), {"--package-only", "-o", "bare", "--force"});
	EXPECT_EQ(placard(dir, bare).status, 0);
	// The source may have the Linux player, the other system's own or none. In each case the old
	// player is dropped and the result must equal the file that build made directly.
	for (const std::string &from : {std::string("ann"), name, std::string("bare")}) {
		r = placard(dir, {command, from, "-o", "AGAIN.EXE", "--force"});
		EXPECT_EQ(r.status, 0) << from << ": " << r.err;
		EXPECT_EQ(slurp(dir / "AGAIN.EXE"), exe) << from;
	}
	// By now dir also holds "ann", the file called name, "bare" and the folder "parts", which the
	// tests that call this go on to use.
	return exe;
}

#endif

#ifdef PLACARD_WINDOWS_PLAYER_PATH
// The Windows player that the tool carries is the one the build made.
TEST_F(ToolCommand, AnnouncementsForWindows)
{
	const std::string exe =
	    expectAnnouncementFor(dir, PLACARD_WINDOWS_PLAYER_PATH, "--windows", "ann.exe", "Windows",
	                          "Windows", "windows", "exe");
	EXPECT_THAT(placard(dir, {"build", "sky.ppm", "--windows", "-o", "w.exe"}).err,
	            Not(HasSubstr("ends in .exe")));
	// A name without .exe is warned about.
	Outcome r = placard(dir, {"exe", "ann", "-o", "again"});
	// The name brings a warning, not a failure, and the file is written with its execute bits as a
	// Linux announcement is.
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err,
	            HasSubstr("again: Windows runs a program only from a name that ends in .exe"))
	    << r.err;
	struct stat st {};
	ASSERT_EQ(stat((dir / "again").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);

	struct Case {
		std::vector<std::string> args;
		int status;
		std::string message;
	};
	// "ann" and "ann.exe" are there from expectAnnouncementFor, so the second case meets an output
	// that exists and the last one an offset far beyond the end of a real file.
	const std::vector<Case> cases = {
	    {{"build", "sky.ppm", "--windows", "--package-only", "-o", "out"},
	     2,
	     "--package-only writes no player; --windows does not apply"},
	    {{"exe", "ann", "-o", "ann.exe"}, 1, "ann.exe: exists already"},
	    {{"exe", "missing", "-o", "out"}, 1, "missing"},
	    {{"exe", "ann", "--offset", "999999999", "-o", "out"}, 1, "lies beyond the file"},
	};
	for (const Case &c : cases) {
		r = placard(dir, c.args);
		EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_FALSE(exists("out")) << c.message;
	}
}

// A player given by its path must be one for the system asked for: a
// Windows announcement is never an ELF file, nor a Linux one a PE file.
TEST_F(ToolCommand, PlayersMustMatchTheirSystem)
{
	ASSERT_EQ(placard(dir, {"build", "sky.ppm", "-o", "ann.pkg", "--package-only"}).status, 0);
	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	const std::string linuxPlayer = PLACARD_PLAYER_PATH,
	                  windowsPlayer = PLACARD_WINDOWS_PLAYER_PATH;
	// Both ways to choose a player, build and exe, with a player of the other system in each
	// direction, and a picture, which is no program of either kind.
	const std::vector<Case> cases = {
	    {{"build", "sky.ppm", "--windows", "--player", linuxPlayer, "-o", "out.exe"},
	     ": a program for Linux (ELF), not a player for Windows (PE)"},
	    {{"exe", "ann.pkg", "--player", linuxPlayer, "-o", "out.exe"},
	     ": a program for Linux (ELF), not a player for Windows (PE)"},
	    {{"build", "sky.ppm", "--player", windowsPlayer, "-o", "out.exe"},
	     ": a program for Windows (PE), not a player for Linux (ELF)"},
	    {{"exe", "ann.pkg", "--player", "sky.ppm", "-o", "out.exe"},
	     "sky.ppm: not a program, so not a player for Windows (PE)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		const Outcome r = placard(dir, c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_FALSE(exists("out.exe"));
	}
	// The same command with a player that matches succeeds, so it was the kind of player that was
	// refused, not the use of --player.
	EXPECT_EQ(placard(dir, {"exe", "ann.pkg", "--player", windowsPlayer, "-o", "out.exe"}).status,
	          0);
}
#else
// The counterpart for a tool built without that player: the Linux build still works, while build
// --windows and exe both end with status 1 and write nothing.
TEST_F(ToolCommand, WithoutAWindowsPlayerWindowsIsRefusedPlainly)
{
	ASSERT_EQ(placard(dir, {"build", "sky.ppm", "-o", "ann"}).status, 0);
	for (const std::vector<std::string> &args :
	     {std::vector<std::string>{"build", "sky.ppm", "--windows", "-o", "ann.exe"},
	      std::vector<std::string>{"exe", "ann", "-o", "ann.exe"}}) {
		const Outcome r = placard(dir, args);
		EXPECT_EQ(r.status, 1) << args[0];
		EXPECT_THAT(r.err, HasSubstr("this build of placard has no Windows player"));
		EXPECT_FALSE(exists("ann.exe")) << args[0];
	}
}
#endif

#ifdef PLACARD_DOS_PLAYER_PATH
// The DOS player that the tool carries is the one the build made.
TEST_F(ToolCommand, AnnouncementsForDos)
{
	// Leaves "ann" and the folder "parts" behind; the names tried below need both.
	expectAnnouncementFor(dir, PLACARD_DOS_PLAYER_PATH, "--dos", "HELLO.EXE", "DOS", "DOS", "dos",
	                      "dos");
	EXPECT_THAT(placard(dir, {"build", "sky.ppm", "--dos", "-o", "H.EXE"}).err,
	            Not(HasSubstr("short name")));
	Outcome r;

	// Names that DOS cannot run the announcement under are warned about.
	const std::vector<std::pair<std::string, bool>> names = {
	    {"SHORT.EXE", false}, {"a_1-2~3.exe", false},  {"longername.exe", true}, {"HELLO", true},
	    {"HELLO.COM", true},  {"two words.exe", true}, {"parts/SUB.EXE", false}, {".EXE", true},
	};
	// A name fits DOS with one to eight characters and .EXE in either case. "longername" has ten,
	// "two words" a space, ".EXE" nothing before the dot, and .COM is another extension. The
	// folder in parts/SUB.EXE does not count. A name that does not fit is warned about but still
	// written.
	for (const auto &[name, warned] : names) {
		r = placard(dir, {"dos", "ann", "-o", name, "--force"});
		EXPECT_EQ(r.status, 0) << name << ": " << r.err;
		EXPECT_EQ(r.err.find(name + ": DOS runs a program only from a short name") !=
		              std::string::npos,
		          warned)
		    << name << ": " << r.err;
	}

	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	// Each pairs --dos with another choice of what to write. The conflict lies in the options
	// alone, so the status is 2.
	const std::vector<Case> cases = {
	    {{"build", "sky.ppm", "--dos", "--package-only", "-o", "out"},
	     "--package-only writes no player; --dos does not apply"},
	    {{"build", "sky.ppm", "--dos", "--html", "-o", "out"},
	     "--dos and --html each choose what is written; give one"},
	    {{"build", "sky.ppm", "--dos", "--windows", "-o", "out"},
	     "--dos and --windows each choose what is written; give one"},
	};
	for (const Case &c : cases) {
		r = placard(dir, c.args);
		EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
		EXPECT_THAT(r.err, HasSubstr(c.message));
		EXPECT_FALSE(exists("out")) << c.message;
	}
}
#else
// As for Windows above: making the Linux announcement works, and both ways to a DOS one are
// refused with status 1 and no file.
TEST_F(ToolCommand, WithoutADosPlayerDosIsRefusedPlainly)
{
	ASSERT_EQ(placard(dir, {"build", "sky.ppm", "-o", "ann"}).status, 0);
	for (const std::vector<std::string> &args :
	     {std::vector<std::string>{"build", "sky.ppm", "--dos", "-o", "HELLO.EXE"},
	      std::vector<std::string>{"dos", "ann", "-o", "HELLO.EXE"}}) {
		const Outcome r = placard(dir, args);
		EXPECT_EQ(r.status, 1) << args[0];
		EXPECT_THAT(r.err, HasSubstr("this build of placard has no DOS player"));
		EXPECT_FALSE(exists("HELLO.EXE")) << args[0];
	}
}
#endif

} // namespace
} // namespace placard

#endif
