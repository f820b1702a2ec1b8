// UTF-8 documents and pages into code page 437 and back: the characters
// that map, the ones the player cannot show, and where errors point.
#include <gtest/gtest.h>

#include "tool/text_conversion.h"
#include "tool/tool_error.h"

namespace placard {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
	std::vector<uint8_t> out;
	for (int v : values)
		out.push_back(static_cast<uint8_t>(v));
	return out;
}

std::string errorOf(std::string_view text, TextKind kind)
{
	try {
		convertText(text, "doc.txt", kind, false);
	} catch (const ToolError &e) {
		return e.what();
	}
	return "";
}

TEST(ToolText, CharactersMapToTheirCodePage437Bytes)
{
	struct Case {
		const char *utf8;
		int byte;
	};
	const std::vector<Case> cases = {
	    {"A", 'A'}, {"~", '~'}, {"⌂", 127}, {"Ç", 128}, {"é", 130}, {"ÿ", 152},      {"£", 156},
	    {"ƒ", 159}, {"ñ", 164}, {"¿", 168}, {"½", 171}, {"░", 176}, {"│", 179},      {"╣", 185},
	    {"┌", 218}, {"█", 219}, {"α", 224}, {"ß", 225}, {"π", 227}, {"∞", 236},      {"≥", 242},
	    {"÷", 246}, {"°", 248}, {"√", 251}, {"²", 253}, {"■", 254}, {"\u00A0", 255},
	};
	for (const Case &c : cases) {
		for (TextKind kind : {TextKind::Document, TextKind::Page}) {
			const ConvertedText t = convertText(c.utf8, "x", kind, false);
			EXPECT_EQ(t.bytes, bytes({c.byte})) << c.utf8;
			EXPECT_EQ(textToUtf8(t.bytes, kind), std::string(c.utf8) + "\n") << c.utf8;
		}
	}
}

TEST(ToolText, LinesAreJoinedByCrLfAndTabsKeptInTheDocument)
{
	const ConvertedText t =
	    convertText("\xEF\xBB\xBFone\r\n\ttwo\n\nfour\n", "x", TextKind::Document, false);
	EXPECT_EQ(t.bytes,
	          bytes({'o', 'n', 'e', 13, 10, 9, 't', 'w', 'o', 13, 10, 13, 10, 'f', 'o', 'u', 'r'}));
	EXPECT_EQ(t.lines.size(), 4u);
	EXPECT_EQ(textToUtf8(t.bytes, TextKind::Document), "one\n\ttwo\n\nfour\n");
	EXPECT_TRUE(convertText("", "x", TextKind::Document, false).bytes.empty());
}

TEST(ToolText, SymbolsBelow32ShowOnThePageButNotInTheWindow)
{
	// ↑ is byte 24: the page shows it, the window leaves such bytes out.
	EXPECT_EQ(convertText("↑♥", "x", TextKind::Page, false).bytes, bytes({24, 3}));
	EXPECT_NE(errorOf("ok ↑", TextKind::Document).find("byte 24"), std::string::npos);
	// → is byte 26, END_OF_TEXT, and • byte 7, the beep: neither can be shown.
	EXPECT_NE(errorOf("→", TextKind::Page), "");
	EXPECT_NE(errorOf("•", TextKind::Page), "");
	// The page keeps the beep and spaces out a tab to the next stop of 8.
	EXPECT_EQ(convertText("a\x07\tb", "x", TextKind::Page, false).bytes,
	          bytes({'a', 7, ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'b'}));
}

TEST(ToolText, ErrorsNameTheLineAndColumnUnlessReplaced)
{
	struct Case {
		const char *text;
		const char *where;
	};
	const std::vector<Case> cases = {
	    {"ab\ncd€", "doc.txt line 2, column 3: U+20AC has no code page 437 character"},
	    {"x\r\n\r\n  \x01", "doc.txt line 3, column 3: the control character U+0001"},
	    {"ok\n\xC3(", "doc.txt line 2, column 1: the byte 195 is not valid UTF-8"},
	    {"日本", "doc.txt line 1, column 1: U+65E5"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(errorOf(c.text, TextKind::Document).rfind(c.where, 0), 0u)
		    << errorOf(c.text, TextKind::Document);
	const ConvertedText t = convertText("a€b日", "x", TextKind::Document, true);
	EXPECT_EQ(t.bytes, bytes({'a', '?', 'b', '?'}));
	EXPECT_EQ(t.replaced, 2);
}

} // namespace
} // namespace placard
