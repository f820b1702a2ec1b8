// Documents reflowed to the window's width, and pages whose full lines do
// not show double-spaced: the rules case by case, and the GPL in a
// 320-pixel mode as a person would build it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "pc/cp437.h"
#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/art/art_picture.h"
#include "tool/package/package_reader.h"
#include "tool/text/reflow.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds the reflow tests' input. The kind is set to Document and the other options keep their
// defaults; the tests then work on the `lines` and `bytes` of the result.
ConvertedText document(const std::string &text)
{
	TextOptions o;
	o.kind = TextKind::Document;
	return convertText(text, "doc", o);
}

// Turns the byte vectors of `t.lines` into strings that gtest can compare and print. The bytes
// stay in code page 437, so expected box characters are written as escapes such as \xDA, not as
// UTF-8.
std::vector<std::string> linesOf(const ConvertedText &t)
{
	std::vector<std::string> out;
	for (const auto &l : t.lines)
		out.emplace_back(l.begin(), l.end());
	return out;
}

TEST(ToolReflow, ParagraphsJoinAndWrapByTheirKind)
{
	// `text` goes in as UTF-8, `lines` is what must come out in code page 437, and `width` is the
	// widest line allowed, in characters. A line of exactly that width fits: "seven eight nine" is
	// 16 characters long and stays whole at width 16.
	struct Case {
		const char *what;
		std::string text;
		int width;
		std::vector<std::string> lines;
	};
	const std::vector<Case> cases = {
	    {"a paragraph joins up to a blank line; its first line keeps its indent",
	     "  one two three four five six\nseven eight nine\n\nten eleven twelve thirteen",
	     16,
	     {"  one two three", "four five six", "seven eight nine", "", "ten eleven",
	      "twelve thirteen"}},
	    {"list items stand alone; their lines keep the item's indent",
	     "- alpha beta gamma delta\n  epsilon\n- zeta eta\n\n1. one two three four\n2) five",
	     14,
	     {"- alpha beta", "  gamma delta", "  epsilon", "- zeta eta", "", "1. one two",
	      "   three four", "2) five"}},
	    {"a number inside a paragraph is a word, not an item",
	     "    a) under section\n    7.  This text goes on",
	     20,
	     {"    a) under section", "    7. This text", "    goes on"}},
	    {"an item after a line that ends in a colon",
	     "Do this long thing:\n1. first\n2. second",
	     12,
	     {"Do this long", "thing:", "1. first", "2. second"}},
	    {"a centred line is centred again",
	     "                    GNU GENERAL PUBLIC LICENSE\n"
	     "  The text of the licence is long enough to be wrapped here, and more.",
	     30,
	     {"  GNU GENERAL PUBLIC LICENSE", "  The text of the licence is",
	      "  long enough to be wrapped", "  here, and more."}},
	    {"box-drawing lines stay as they are",
	     "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510\nwords that wrap here\n",
	     10,
	     {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "words that", "wrap here"}},
	    {"a different indent starts another paragraph",
	     "  First words go on\nand on here.\n  Second starts\nthere.",
	     14,
	     {"  First words", "go on and on", "here.", "  Second", "starts there."}},
	    {"a word longer than the width is broken",
	     "abcdefghijkl mn",
	     5,
	     {"abcde", "fghij", "kl mn"}},
	};
	for (const Case &c : cases) {
		ConvertedText t = document(c.text);
		// Each case must hold a line that is too wide, or it would say nothing about reflowing. In
		// the box-drawing case that is the 20 characters of "words that wrap here" against a width
		// of 10; the box line itself has only 9.
		ASSERT_TRUE(widerThan(t, c.width)) << c.what;
		reflowLines(t, c.width);
		EXPECT_EQ(linesOf(t), c.lines) << c.what;
		// Reflowing has to rebuild `bytes` along with `lines`. The expected bytes have CR LF
		// between lines and none after the last, so a result that changed just one of the two
		// fields fails here.
		std::string joined;
		for (std::size_t i = 0; i < c.lines.size(); ++i)
			joined += (i ? "\r\n" : "") + c.lines[i];
		EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), joined) << c.what;
	}
	// Box-drawing lines alone do not call for reflowing.
	EXPECT_FALSE(widerThan(document(std::string(20, '\xCD')), 10));
}

// Prose joins; what was laid out by hand does not: a table of tabs or of
// spaces, indented commands, a short line ended on purpose.
TEST(ToolReflow, OnlyProseIsJoined)
{
	// The first paragraph is what makes this text too wide for 40 columns: its first line has 67
	// characters. The lines after it are short, and a rule that joined too freely would run them
	// together: "Jane Doe" and "12 Main Street" need just 23 columns on one line.
	const std::string readme = "The tool reads the files that you give it and writes one that "
	                           "shows\n"
	                           "them, as the old programs did, on every computer that it knows.\n"
	                           "\n"
	                           "Name\tSize\tDate\n"
	                           "foo.zip\t12 KB\t1994-03-01\n"
	                           "bar.exe\t3 KB\t1994-03-02\n"
	                           "\n"
	                           "Build it with:\n"
	                           "\n"
	                           "\tmake\n"
	                           "\tmake install\n"
	                           "\n"
	                           "Jane Doe\n"
	                           "12 Main Street\n";
	ConvertedText t = document(readme);
	ASSERT_TRUE(widerThan(t, 40));
	reflowLines(t, 40);
	// "The tool reads the files that you give" is 38 characters long, and " it" would make 41, so
	// "it" starts the next line. Tabs have become spaces up to stops of eight: "foo.zip" gets one
	// space, "12 KB" gets three and the date starts after 16 characters.
	EXPECT_EQ(linesOf(t), (std::vector<std::string>{
	                          "The tool reads the files that you give",
	                          "it and writes one that shows them, as",
	                          "the old programs did, on every computer",
	                          "that it knows.",
	                          "",
	                          "Name    Size    Date",
	                          "foo.zip 12 KB   1994-03-01",
	                          "bar.exe 3 KB    1994-03-02",
	                          "",
	                          "Build it with:",
	                          "",
	                          "        make",
	                          "        make install",
	                          "",
	                          "Jane Doe",
	                          "12 Main Street",
	                      }));
	// Lines of spaces are empty lines, whatever their length.
	const ConvertedText spaces = document("a\n" + std::string(10000, ' ') + "\nb");
	EXPECT_EQ(linesOf(spaces), (std::vector<std::string>{"a", "", "b"}));
}

TEST(ToolReflow, APageLineOfEightyCharactersLosesItsLineEnd)
{
	TextOptions o;
	o.kind = TextKind::Page;
	// The encoding is named so that the 0xDB bytes below are taken as code page 437 and the result
	// does not hang on how the encoding is detected.
	o.encoding = TextEncoding::Cp437;
	const std::string full(80, '\xDB');
	ConvertedText page = convertText(
	    full + "\r\n" + full + "\r\nshort\r\n" + std::string(79, '-') + "\r\n" + full, "page", o);
	// The two full lines at the start lose their CR LF. The line of 79 dashes is one short of the
	// row and must keep its own, or the text after it would begin in the last column of the same
	// row.
	EXPECT_EQ(dropWrappedLineEnds(page), 2); // not the last line, which has no end
	EXPECT_EQ(std::string(page.bytes.begin(), page.bytes.end()),
	          full + full + "short\r\n" + std::string(79, '-') + "\r\n" + full);
	EXPECT_EQ(page.lines.size(), 5u); // the lines as written, for the checks
}

#ifdef PLACARD_TOOL_PATH

// The pairs of lines where the second line's first word would have fitted on
// the first: what reflowing leaves ragged.
int raggedPairs(const std::vector<std::string> &lines, int width)
{
	int pairs = 0;
	for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
		const std::string &a = lines[i], &b = lines[i + 1];
		const auto start = b.find_first_not_of(' ');
		// A blank line on either side is a gap between paragraphs, not a place where a word could
		// have moved up, so the pair is not counted.
		if (a.find_first_not_of(' ') == std::string::npos || start == std::string::npos)
			continue;
		// The length of the first word of `b`: up to the next space, or to the end of the line if
		// the word is the last one.
		const std::size_t word =
		    b.find(' ', start) == std::string::npos ? b.size() - start : b.find(' ', start) - start;
		const std::size_t used = a.find_last_not_of(' ') + 1;
		// The 1 is the space that would join the two. With a width of 40, a line of 36 characters
		// followed by the word "and" gives 36 + 1 + 3 = 40, which fits and counts as ragged; one
		// of 37 gives 41 and does not.
		pairs += static_cast<int>(used + 1 + word) <= width;
	}
	return pairs;
}

// A file that cannot be opened gives an empty list rather than an error. The test below still
// fails then: the run without reflowing finds too few ragged pairs, and the reflowed one stops at
// the check for an empty list.
std::vector<std::string> fileLines(const fs::path &file)
{
	std::ifstream in(file);
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

TEST(ToolReflowBuild, TheGplReflowsInA320PixelMode)
{
	const fs::path gpl = "/usr/share/common-licenses/GPL-3";
	if (!fs::exists(gpl))
		GTEST_SKIP() << gpl << " is missing (Debian package base-files)";
	const fs::path dir = test::scratchDir("reflow");
	// The temporary stream is closed at the end of this statement, so the picture is completely
	// written before the tool is started.
	std::ofstream(dir / "art.ans") << "\x1B[1;37;44m GPL \x1B[0m\r\n";
	const auto placard = [&](const std::vector<std::string> &args) {
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	};
	// The same document is built twice, with and without reflowing. The second build shows that
	// `raggedPairs` does find ragged text, so that a low count in the first one means something.
	for (const bool reflow : {true, false}) {
		const std::string out = reflow ? "gpl" : "wrapped";
		std::vector<std::string> args = {"build", "art.ans", "-o",         out,         "--mode",
		                                 "19",    "--fit",   "--document", gpl.string()};
		if (!reflow)
			args.push_back("--no-reflow");
		const test::ProcessResult r = placard(args);
		ASSERT_EQ(r.status, 0) << r.err;
		// The note has to be there when the text was reflowed and absent when it was not;
		// comparing with `reflow` checks both.
		EXPECT_EQ(r.err.find("paragraphs reflowed") != std::string::npos, reflow) << r.err;
		ASSERT_EQ(placard({"unpack", out, out + "-parts"}).status, 0);
		// The width is asked of the built package, not written down here, so the checks below
		// follow whatever window the tool chose.
		const int width = nlohmann::json::parse(
		                      placard({"info", out, "--json"}).out)["document"]["windowTextWidth"]
		                      .get<int>();
		const std::vector<std::string> lines = fileLines(dir / (out + "-parts") / "document.txt");
		const int ragged = raggedPairs(lines, width);
		if (!reflow) {
			EXPECT_GT(ragged, 200); // what reflowing is for
			continue;
		}
		// The limit is not zero because `raggedPairs` looks at widths alone. It also counts
		// neighbours that reflowing keeps apart on purpose, such as a short list item after
		// another.
		EXPECT_LE(ragged, 30);
		const std::string title = "GNU GENERAL PUBLIC LICENSE";
		// The title has 26 characters, and half of the remaining columns go before it, rounded
		// down: 6 spaces for a width of 39. The window must be at least 26 columns wide for this
		// to hold.
		const std::string centred(static_cast<std::size_t>(width - 26) / 2, ' ');
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines[0], centred + title);
		for (const std::string &line : lines)
			EXPECT_LE(static_cast<int>(line.size()), width) << line;
	}
}

// NFOs as the scene writes them, in code page 437 and in UTF-8.
struct Nfo {
	std::string name;
	// The lines carry no line ends. They are also the expected result, so they stay in code page
	// 437 even when `utf8` is set and the file is written in UTF-8.
	std::vector<std::string> lines; // code page 437
	bool utf8 = false;

	// Gives the file's contents, with CR LF after each line, the last included. For UTF-8 each
	// byte goes through its Unicode character: 0xDB becomes U+2588, which takes three bytes. The
	// cast to uint8_t matters because a plain char may be signed, and 0xDB would then be negative.
	std::string file() const
	{
		std::string out;
		for (const std::string &l : lines) {
			if (!utf8)
				out += l;
			else
				for (const char c : l)
					appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
			out += "\r\n";
		}
		return out;
	}
};

// A boxed NFO `width` columns wide, with a logo of blocks, 30 lines long.
Nfo boxedNfo(const std::string &name, int width, bool utf8)
{
	// Fits the text between the two side borders: it is filled with spaces or cut to `width` - 2,
	// so that each line comes out exactly `width` characters long.
	const auto padded = [&](std::string inner) {
		inner.resize(static_cast<std::size_t>(width - 2), ' ');
		return "\xBA" + inner + "\xBA";
	};
	Nfo n{name, {}, utf8};
	n.lines.push_back("\xC9" + std::string(static_cast<std::size_t>(width - 2), '\xCD') + "\xBB");
	for (int i = 0; i < 8; ++i) {
		std::string logo;
		// The three pieces have 4, 3 and 3 characters, and `i` shifts their order from row to row.
		// The loop may overshoot: at width 80 the first row goes from 77 to 80 characters where 78
		// are wanted, and `padded` cuts the rest.
		for (int k = 0; static_cast<int>(logo.size()) < width - 2; ++k)
			logo += (k + i) % 3 == 0   ? "\xDB\xDB\xDC "
			        : (k + i) % 3 == 1 ? "\xDF\xB2\xB1"
			                           : "  \xB0";
		n.lines.push_back(padded(logo));
	}
	for (const char *text : {"", "  Release date ...: 1994-03-01", "  Supplier .......: the group",
	                         "", "  Notes:", "    Unpack it and run it.  That is all."})
		n.lines.push_back(padded(text));
	for (int i = 0; i < 14; ++i)
		n.lines.push_back(padded("  greetings to crew number " + std::to_string(i + 1)));
	n.lines.push_back("\xC8" + std::string(static_cast<std::size_t>(width - 2), '\xCD') + "\xBC");
	return n;
}

// A plain-ASCII logo of 70 and 71 columns over a few lines of text.
Nfo asciiNfo()
{
	Nfo n{"logo.txt", {}, false};
	const std::string parts[] = {" _____  ", "|  __ \\ ", "| |__) |",
	                             "|  ___/ ", "| |     ",  "|_|     "};
	for (int i = 0; i < 12; ++i) {
		std::string line;
		// The pieces are 8 characters each, so size / 8 is the number of the next piece and `i`
		// shifts the start. Nine pieces make 72 characters, which the resize cuts to 70 or 71.
		// Some rows, such as the third, then end in spaces, and those have to survive the build
		// too.
		while (line.size() < 70u + static_cast<std::size_t>(i % 2))
			line += parts[(line.size() / 8 + static_cast<std::size_t>(i)) % 6];
		line.resize(70u + static_cast<std::size_t>(i % 2));
		n.lines.push_back(line);
	}
	for (const char *text :
	     {"", "   presents", "",
	      "   a demo for the party, with our greetings to every crew that came along to it"})
		n.lines.push_back(text);
	return n;
}

// Every line of a real-looking NFO comes out as it went in: in the window
// (neither wrapped nor reflowed), on the page (the first screen of it, each
// line on its own row) and as the picture (each line a row of cells).
TEST(ToolReflowBuild, NfosComeOutByteForByteAsDocumentPageAndArt)
{
	const fs::path dir = test::scratchDir("nfos");
	std::ofstream(dir / "art.ans") << "art";
	// The set covers boxes of 79 and of 80 columns, the latter filling the screen's row, both
	// encodings, and a logo without any box characters. The boxes have 30 lines and so do not fit
	// on one screen; the logo's 16 do.
	const std::vector<Nfo> nfos = {boxedNfo("cp437-79.nfo", 79, false),
	                               boxedNfo("utf8-80.nfo", 80, true),
	                               boxedNfo("cp437-80.txt", 80, false), asciiNfo()};
	for (const Nfo &n : nfos) {
		SCOPED_TRACE(n.name);
		// Binary mode keeps the CR LF pairs and the code page bytes as `file` made them.
		std::ofstream(dir / n.name, std::ios::binary) << n.file();
		const std::string out = n.name + ".pkg";
		const test::ProcessResult r =
		    test::runProcess(dir, PLACARD_TOOL_PATH,
		                     {"build", "art.ans", "-o", out, "--package-only", "--document", n.name,
		                      "--page", n.name});
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_THAT(r.err, Not(HasSubstr("wrapped"))) << r.err;
		EXPECT_THAT(r.err, Not(HasSubstr("reflowed"))) << r.err;
		std::ifstream in(dir / out, std::ios::binary);
		const std::vector<uint8_t> package((std::istreambuf_iterator<char>(in)), {});
		const PackageInfo info = readPackage(package.data(), package.size());

		// The document: the lines, joined by CR LF.
		std::string joined;
		// The file ends in CR LF but the document must not, and the UTF-8 file must be back in
		// code page 437 here.
		for (std::size_t i = 0; i < n.lines.size(); ++i)
			joined += (i ? "\r\n" : "") + n.lines[i];
		EXPECT_EQ(std::string(info.document.begin(), info.document.end()), joined);

		// The page, as the console writes it: row after row, 24 of them.
		std::vector<std::string> rows(1);
		std::size_t column = 0;
		for (const uint8_t b : info.pageText) {
			if (b == 13) {
				column = 0;
			} else if (b == 10) {
				rows.emplace_back();
			} else {
				// The row is broken when an 81st character arrives, not after the 80th. A line of
				// 80 characters whose CR LF was dropped is therefore still followed by a new row,
				// and one at the very end adds no empty row.
				if (column == 80)
					rows.emplace_back(), column = 0;
				rows.back() += static_cast<char>(b);
				++column;
			}
		}
		const std::size_t shown = std::min<std::size_t>(n.lines.size(), 24);
		// This also shows that no line end follows the last row, since a line feed there would
		// have opened one more.
		ASSERT_EQ(rows.size(), shown);
		for (std::size_t i = 0; i < shown; ++i)
			EXPECT_EQ(rows[i], n.lines[i]) << "page row " << i + 1;

		// The picture: each line a row of cells.
		const ArtCells art =
		    playArtFile(n.file(), n.name, {}, [](const std::string &w) { ADD_FAILURE() << w; });
		// The CR LF at the end of the file must not add an empty row to the picture. The callback
		// above turns any warning from `playArtFile` into a failure.
		ASSERT_EQ(art.cells.rows, static_cast<int>(n.lines.size()));
		for (std::size_t i = 0; i < n.lines.size(); ++i) {
			std::string row;
			for (int c = 0; c < 80; ++c)
				row += static_cast<char>(art.cells.cells[i * 80 + static_cast<std::size_t>(c)].ch);
			// The cells lie row after row, 80 to a row, so row `i` starts at i * 80. Cells to the
			// right of a shorter line must hold spaces; the padding needs lines of at most 80
			// characters.
			EXPECT_EQ(row, n.lines[i] + std::string(80 - n.lines[i].size(), ' '))
			    << "art row " << i + 1;
		}
	}
}

// A long page shows its first 24 rows, or 24 from the row asked for.
TEST(ToolReflowBuild, ALongPageShowsTheRowsAskedFor)
{
	const fs::path dir = test::scratchDir("page-top");
	std::ofstream(dir / "art.ans") << "art";
	std::string page;
	for (int i = 1; i <= 40; ++i)
		page += "row " + std::to_string(i) + "\r\n";
	std::ofstream(dir / "long.txt") << page;
	// Runs the tool with the arguments that the three builds share, followed by `more`. The status
	// is left to the caller, because the last build is meant to fail.
	const auto build = [&](const std::string &out, std::vector<std::string> more) {
		std::vector<std::string> args = {"build",          "art.ans", "-o",      out,
		                                 "--package-only", "--page",  "long.txt"};
		args.insert(args.end(), more.begin(), more.end());
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	};
	const auto pageOf = [&](const std::string &out) {
		std::ifstream in(dir / out, std::ios::binary);
		const std::vector<uint8_t> package((std::istreambuf_iterator<char>(in)), {});
		const std::vector<uint8_t> text = readPackage(package.data(), package.size()).pageText;
		return std::string(text.begin(), text.end());
	};
	test::ProcessResult r = build("top", {});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err, HasSubstr("long.txt: the page is 40 rows long, longer than the screen's 24 "
	                             "(row 25 holds the prompt); the page shows rows 1 to 24 "
	                             "(--page-top N starts at row N)"));
	// `rfind` from position 0 can match only at the start, which makes this a test of the prefix.
	// The CR LF is part of it so that "row 10" cannot pass for "row 1".
	EXPECT_EQ(pageOf("top").rfind("row 1\r\n", 0), 0u);
	EXPECT_THAT(pageOf("top"), HasSubstr("\r\nrow 24"));
	EXPECT_THAT(pageOf("top"), Not(HasSubstr("row 25")));

	// From row 30 there are 11 rows left, fewer than a screen holds; the page simply ends early
	// and does not start higher up to fill the 24.
	r = build("end", {"--page-top", "30"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err, HasSubstr("the page shows rows 30 to 40"));
	EXPECT_EQ(pageOf("end").rfind("row 30\r\n", 0), 0u);

	// Row 41 is the first one past the end, the nearest value that has to be refused.
	r = build("beyond", {"--page-top", "41"});
	EXPECT_EQ(r.status, 2);
	EXPECT_THAT(r.err, HasSubstr("--page-top 41: long.txt has rows 1 to 40"));
}

TEST(ToolReflowBuild, AnNfoPageOfFullLinesShowsSingleSpaced)
{
	const fs::path dir = test::scratchDir("nfo");
	const std::string full(80, '\xB1');
	std::ofstream(dir / "group.nfo", std::ios::binary)
	    << full + "\r\n" + full + "\r\n  released today\r\n";
	std::ofstream(dir / "art.ans") << "art";
	const auto placard = [&](const std::vector<std::string> &args) {
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	};
	test::ProcessResult r = placard({"build", "art.ans", "-o", "nfo", "--page", "group.nfo"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err,
	            HasSubstr("group.nfo: 2 lines of exactly 80 characters written without their CR "
	                      "LF"))
	    << r.err;
	r = placard({"build", "art.ans", "-o", "kept", "--page", "group.nfo", "--keep-line-ends"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_THAT(r.err, Not(HasSubstr("exactly 80")));
	// Returns the "page" object as a value of its own, so it outlives the parsed document that it
	// was taken from.
	const auto page = [&](const std::string &ann) {
		return nlohmann::json::parse(placard({"info", ann, "--json"}).out)["page"];
	};
	EXPECT_EQ(page("kept")["textBytes"].get<int>() - page("nfo")["textBytes"].get<int>(),
	          4); // two CR LF
	// The page as the console writes it: three rows, not five.
	EXPECT_EQ(page("nfo")["rows"], 3);
	// Each full line has already moved the cursor to the next row when its CR LF moves it once
	// more: full, empty, full, empty, text.
	EXPECT_EQ(page("kept")["rows"], 5);
}

#endif

} // namespace
} // namespace placard
