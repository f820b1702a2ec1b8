// Documents reflowed to the window's width, and pages whose full lines do
// not show double-spaced: the rules case by case, and the GPL in a
// 320-pixel mode as a person would build it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/presentation_run.h"
#include "support/process.h"
#include "tool/text/reflow.h"

namespace fs = std::filesystem;

namespace placard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

ConvertedText document(const std::string &text)
{
	TextOptions o;
	o.kind = TextKind::Document;
	return convertText(text, "doc", o);
}

std::vector<std::string> linesOf(const ConvertedText &t)
{
	std::vector<std::string> out;
	for (const auto &l : t.lines)
		out.emplace_back(l.begin(), l.end());
	return out;
}

TEST(ToolReflow, ParagraphsJoinAndWrapByTheirKind)
{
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
		ASSERT_TRUE(widerThan(t, c.width)) << c.what;
		reflowLines(t, c.width);
		EXPECT_EQ(linesOf(t), c.lines) << c.what;
		std::string joined;
		for (std::size_t i = 0; i < c.lines.size(); ++i)
			joined += (i ? "\r\n" : "") + c.lines[i];
		EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), joined) << c.what;
	}
	// Box-drawing lines alone do not call for reflowing.
	EXPECT_FALSE(widerThan(document(std::string(20, '\xCD')), 10));
}

TEST(ToolReflow, APageLineOfEightyCharactersLosesItsLineEnd)
{
	TextOptions o;
	o.kind = TextKind::Page;
	o.encoding = TextEncoding::Cp437;
	const std::string full(80, '\xDB');
	ConvertedText page = convertText(
	    full + "\r\n" + full + "\r\nshort\r\n" + std::string(79, '-') + "\r\n" + full, "page", o);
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
		if (a.find_first_not_of(' ') == std::string::npos || start == std::string::npos)
			continue;
		const std::size_t word =
		    b.find(' ', start) == std::string::npos ? b.size() - start : b.find(' ', start) - start;
		const std::size_t used = a.find_last_not_of(' ') + 1;
		pairs += static_cast<int>(used + 1 + word) <= width;
	}
	return pairs;
}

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
	std::ofstream(dir / "art.ans") << "\x1B[1;37;44m GPL \x1B[0m\r\n";
	const auto placard = [&](const std::vector<std::string> &args) {
		return test::runProcess(dir, PLACARD_TOOL_PATH, args);
	};
	for (const bool reflow : {true, false}) {
		const std::string out = reflow ? "gpl" : "wrapped";
		std::vector<std::string> args = {"build", "art.ans", "-o",         out,         "--mode",
		                                 "19",    "--fit",   "--document", gpl.string()};
		if (!reflow)
			args.push_back("--no-reflow");
		const test::ProcessResult r = placard(args);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err.find("paragraphs reflowed") != std::string::npos, reflow) << r.err;
		ASSERT_EQ(placard({"unpack", out, out + "-parts"}).status, 0);
		const int width = nlohmann::json::parse(
		                      placard({"info", out, "--json"}).out)["document"]["windowTextWidth"]
		                      .get<int>();
		const std::vector<std::string> lines = fileLines(dir / (out + "-parts") / "document.txt");
		const int ragged = raggedPairs(lines, width);
		if (!reflow) {
			EXPECT_GT(ragged, 200); // what reflowing is for
			continue;
		}
		EXPECT_LE(ragged, 30);
		const std::string title = "GNU GENERAL PUBLIC LICENSE";
		const std::string centred(static_cast<std::size_t>(width - 26) / 2, ' ');
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines[0], centred + title);
		for (const std::string &line : lines)
			EXPECT_LE(static_cast<int>(line.size()), width) << line;
	}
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
	const auto page = [&](const std::string &ann) {
		return nlohmann::json::parse(placard({"info", ann, "--json"}).out)["page"];
	};
	EXPECT_EQ(page("kept")["textBytes"].get<int>() - page("nfo")["textBytes"].get<int>(),
	          4); // two CR LF
	// The page as the console writes it: three rows, not five.
	EXPECT_EQ(page("nfo")["rows"], 3);
	EXPECT_EQ(page("kept")["rows"], 5);
}

#endif

} // namespace
} // namespace placard
