// UTF-8 documents and pages into code page 437 and back: the characters
// that map, the ones the player cannot show, and where errors point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tool/common/tool_error.h"
#include "tool/text/reflow.h"
#include "tool/text/text_conversion.h"

namespace placard {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
	std::vector<uint8_t> out;
	for (int v : values)
		out.push_back(static_cast<uint8_t>(v));
	return out;
}

ConvertedText convert(std::string_view text, TextKind kind = TextKind::Document,
                      TextEncoding encoding = TextEncoding::Auto, bool replace = false)
{
	TextOptions o;
	o.kind = kind;
	o.encoding = encoding;
	o.replace = replace;
	return convertText(text, "doc.txt", o);
}

std::string errorOf(std::string_view text, TextKind kind,
                    TextEncoding encoding = TextEncoding::Auto)
{
	try {
		convert(text, kind, encoding);
	} catch (const ToolError &e) {
		return e.what();
	}
	return "";
}

bool warned(const ConvertedText &t, const std::string &part)
{
	for (const std::string &w : t.warnings)
		if (w.find(part) != std::string::npos)
			return true;
	return false;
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
			const ConvertedText t = convert(c.utf8, kind);
			EXPECT_EQ(t.bytes, bytes({c.byte})) << c.utf8;
			EXPECT_EQ(textToUtf8(t.bytes, kind), std::string(c.utf8) + "\n") << c.utf8;
		}
	}
}

TEST(ToolText, LinesAreJoinedByCrLfAndTabsGoToStopsOfEight)
{
	const ConvertedText t = convert("\xEF\xBB\xBFone\r\n\ttwo\nab\tc\n\nfour\n");
	EXPECT_EQ(textToUtf8(t.bytes, TextKind::Document), "one\n        two\nab      c\n\nfour\n");
	EXPECT_EQ(t.lines.size(), 5u);
	EXPECT_EQ(std::vector<uint8_t>(t.bytes.begin(), t.bytes.begin() + 5),
	          bytes({'o', 'n', 'e', 13, 10}));
	EXPECT_TRUE(convert("").bytes.empty());
	TextOptions keep;
	keep.keepTabs = true;
	const ConvertedText kept = convertText("\ttwo\n", "x", keep);
	EXPECT_EQ(kept.bytes, bytes({9, 't', 'w', 'o'}));
	EXPECT_EQ(kept.tabsKept, 1);
}

TEST(ToolText, EveryLineEndEndsALineInADocumentAndInAPage)
{
	// A lone CR (old Macintosh files), LF and CR LF each end a line; the
	// lines are joined by CR LF, so that a page shows every one of them.
	for (const TextKind kind : {TextKind::Document, TextKind::Page})
		for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp437}) {
			const ConvertedText t = convert("ab\rcd\ref\r", kind, encoding);
			EXPECT_EQ(t.bytes, bytes({'a', 'b', 13, 10, 'c', 'd', 13, 10, 'e', 'f'}));
			EXPECT_EQ(convert("a\r\nb\nc\r\rd", kind, encoding).lines.size(), 5u);
		}
}

TEST(ToolText, RecordedLineEndsGiveBackTheBytes)
{
	const std::vector<uint8_t> original = bytes({'a', 13, 'b', 10, 'c', 13, 10, 13, 'd'});
	const std::vector<LineEnd> ends = lineEndsOf(original);
	EXPECT_EQ(ends, (std::vector<LineEnd>{LineEnd::Cr, LineEnd::Lf, LineEnd::CrLf, LineEnd::Cr}));
	for (const TextKind kind : {TextKind::Document, TextKind::Page}) {
		ConvertedText t = convert(textToUtf8(original, kind), kind);
		RecordedLineEnds recorded;
		recorded.each = ends;
		recorded.listed = true;
		ASSERT_TRUE(applyLineEnds(t, recorded));
		EXPECT_EQ(t.bytes, original);
		recorded.each.pop_back(); // one too few for the lines: CR LF stays
		EXPECT_FALSE(applyLineEnds(t, recorded));
	}
	ConvertedText t = convert("x\ny\nz\n");
	RecordedLineEnds allLf;
	allLf.all = LineEnd::Lf;
	EXPECT_TRUE(applyLineEnds(t, allLf));
	EXPECT_EQ(t.bytes, bytes({'x', 10, 'y', 10, 'z'}));
}

TEST(ToolText, AnsiCursorForwardStopsAtTheRightMargin)
{
	struct Case {
		std::string text;
		std::size_t spaces; // between the text and "x"
	};
	const std::vector<Case> cases = {
	    {"Title\x1B[79Cx", 74}, // to column 80, where ANSI.SYS stops
	    {"Title\x1B[3Cx", 3},
	    {"\x1B[Cx", 1},
	    {"\x1B[200Cx", 79},
	    {std::string(79, '-') + "\x1B[5Cx", 0},
	    {"\x1B[99999999999999999999Cx", 79},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const ConvertedText t = convert(c.text, TextKind::Page);
		const std::vector<uint8_t> &line = t.lines.at(0);
		const auto x = std::find(line.begin(), line.end(), 'x');
		ASSERT_NE(x, line.end());
		const auto blanks = std::count(line.begin(), x, ' ');
		EXPECT_EQ(static_cast<std::size_t>(blanks), c.spaces);
		EXPECT_EQ(t.lines.size(), 1u);
	}
}

TEST(ToolText, Utf16WithAByteOrderMarkIsReadAsUtf16)
{
	const auto utf16 = [](std::u16string_view text, bool little) {
		std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
		for (const char16_t u : text) {
			const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 255);
			out += little ? std::string{lo, hi} : std::string{hi, lo};
		}
		return out;
	};
	for (const bool little : {true, false}) {
		SCOPED_TRACE(little ? "LE" : "BE");
		const ConvertedText t = convert(utf16(u"Grüße\r\n\U0001F600", little), TextKind::Document,
		                                TextEncoding::Auto, true);
		EXPECT_EQ(t.bytes, bytes({'G', 'r', 0x81, 0xE1, 'e', 13, 10, '?'}));
		EXPECT_TRUE(warned(t, little ? "read as UTF-16 LE" : "read as UTF-16 BE"));
		// A broken character is named with its byte.
		EXPECT_THAT(
		    errorOf(utf16(u"ab\xD800", little), TextKind::Page),
		    HasSubstr("UTF-16 text (by its byte order mark) broken at byte 6: a first half"));
		EXPECT_THAT(errorOf(utf16(u"ab", little) + "c", TextKind::Page),
		            HasSubstr("ends in the middle"));
	}
	// --encoding cp437 takes the bytes as they are.
	EXPECT_EQ(convert("\xFF\xFE"
	                  "a",
	                  TextKind::Page, TextEncoding::Cp437)
	              .bytes,
	          bytes({255, 254, 'a'}));
}

TEST(ToolText, SymbolsBelow32ShowOnThePageButNotInTheWindow)
{
	// ↑ is byte 24: the page shows it, the window leaves such bytes out.
	EXPECT_EQ(convert("↑♥", TextKind::Page).bytes, bytes({24, 3}));
	EXPECT_THAT(errorOf("ok ↑", TextKind::Document), HasSubstr("byte 24"));
	// → is byte 26, END_OF_TEXT, and • byte 7, the beep: both get plain forms.
	EXPECT_EQ(convert("→•", TextKind::Page).bytes, bytes({'-', '>', 249}));
	// The page keeps the beep and spaces out a tab to the next stop of 8.
	EXPECT_EQ(convert("a\x07\tb", TextKind::Page).bytes,
	          bytes({'a', 7, ' ', ' ', ' ', ' ', ' ', ' ', ' ', 'b'}));
}

TEST(ToolText, TypographicCharactersGetPlainFormsAndAreCounted)
{
	struct Case {
		const char *utf8;
		const char *plain;
	};
	const std::vector<Case> cases = {
	    {"“a” ‘b’", "\"a\" 'b'"},    {"x—y–z", "x-y-z"},      {"wait…", "wait..."},
	    {"a\u2009b\u200Bc", "a bc"}, {"→ ⇒", "-> =>"},        {"© ™", "(c) TM"},
	    {"„low‟", "\"low\""},        {"• item", "\xF9 item"},
	};
	for (const Case &c : cases) {
		const ConvertedText t = convert(c.utf8);
		EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), c.plain) << c.utf8;
		EXPECT_GT(t.typographic, 0) << c.utf8;
		EXPECT_TRUE(warned(t, "doc.txt: ")) << c.utf8;
	}
	const ConvertedText t = convert("“Quoted” — done…");
	EXPECT_EQ(t.typographic, 4);
	EXPECT_TRUE(warned(t, "4 typographic characters written in plain code page 437 forms: “ as \""))
	    << t.warnings.back();
}

TEST(ToolText, EveryUnshownCharacterIsReportedInOneMessage)
{
	std::string text;
	for (int i = 1; i <= 15; ++i)
		text += "line ☃ and ♥\n";
	const std::string e = errorOf(text, TextKind::Document);
	EXPECT_EQ(e.rfind("doc.txt: 30 characters that the text window cannot show", 0), 0u) << e;
	EXPECT_THAT(e, HasSubstr("doc.txt line 1, column 6: U+2603 has no code page 437 character"));
	EXPECT_THAT(e, HasSubstr("doc.txt line 1, column 12: U+2665 is code page 437 byte 3"));
	EXPECT_THAT(e, HasSubstr("doc.txt line 10, column 12"));
	EXPECT_THAT(e, Not(HasSubstr("doc.txt line 11,"))); // 20 shown
	EXPECT_THAT(e, HasSubstr("and 10 more, 30 in all"));

	const ConvertedText t = convert(text, TextKind::Document, TextEncoding::Auto, true);
	EXPECT_EQ(t.replaced, 30);
	EXPECT_EQ(std::count(t.bytes.begin(), t.bytes.end(), '?'), 30);
	EXPECT_TRUE(warned(t, "doc.txt: 30 characters that the text window cannot show became"));
	EXPECT_TRUE(warned(t, "doc.txt line 3, column 6"));
}

TEST(ToolText, ErrorsNameTheLineAndColumnUnlessReplaced)
{
	struct Case {
		const char *text;
		TextEncoding encoding;
		const char *where;
	};
	const std::vector<Case> cases = {
	    {"ab\ncd☃", TextEncoding::Auto,
	     "doc.txt line 2, column 3: U+2603 has no code page 437 character"},
	    {"x\r\n\r\n  \x01", TextEncoding::Auto,
	     "doc.txt line 3, column 3: the control character U+0001"},
	    {"ok\n\xC3(", TextEncoding::Utf8,
	     "doc.txt line 2, column 1: the byte 195 is not valid UTF-8"},
	    {"日本", TextEncoding::Auto, "doc.txt: 2 characters"},
	    {"ok\n\x03!", TextEncoding::Cp437,
	     "doc.txt line 2, column 1: the byte 3 (♥) is below 32, which the text window"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(errorOf(c.text, TextKind::Document, c.encoding).rfind(c.where, 0), 0u)
		    << errorOf(c.text, TextKind::Document, c.encoding);
	const ConvertedText t = convert("a☃b日", TextKind::Document, TextEncoding::Auto, true);
	EXPECT_EQ(t.bytes, bytes({'a', '?', 'b', '?'}));
	EXPECT_EQ(t.replaced, 2);
}

// A text as the scene's files hold it: code page 437, lines ended by CR LF
// or a lone LF or CR, ANSI colour codes, a Ctrl-Z and a SAUCE record with a
// comment block.
TEST(ToolText, Cp437WithCtrlZSauceAndAnsiBecomesItsBytes)
{
	std::string sauce = "SAUCE00" + std::string(97, ' ');
	sauce += std::string(1, '\x01') + std::string(23, '\0'); // one comment line
	ASSERT_EQ(sauce.size(), 128u);
	const std::string comment = "COMNT" + std::string(64, 'c');
	const std::string file = std::string("\xC9\xCD\xBB\r\n\x1B[1;33;44m\xBA\x03\x1B[2C\xBA\n"
	                                     "\xC8\xCD\xBC\rend\r\n\x1A") +
	                         comment + sauce;
	const ConvertedText t = convert(file, TextKind::Page);
	EXPECT_EQ(t.encoding, TextEncoding::Cp437);
	EXPECT_EQ(t.bytes, bytes({0xC9, 0xCD, 0xBB, 13,   10,   0xBA, 3,  ' ', ' ', 0xBA,
	                          13,   10,   0xC8, 0xCD, 0xBC, 13,   10, 'e', 'n', 'd'}));
	EXPECT_EQ(t.escapes, 2);
	EXPECT_TRUE(warned(t, "doc.txt: read as code page 437"));
	EXPECT_TRUE(warned(t, "2 ANSI escape sequences removed"));
	EXPECT_TRUE(warned(t, "set with --page-colors"));
	EXPECT_EQ(t.warnings.size(), 2u); // the Ctrl-Z and the SAUCE record go without a word

	// The same bytes named as UTF-8 are an error; text after a Ctrl-Z that
	// is not a SAUCE record is dropped with a warning.
	EXPECT_THAT(errorOf(file, TextKind::Page, TextEncoding::Utf8), HasSubstr("not valid UTF-8"));
	const ConvertedText cut = convert("kept\n\x1Alost\n", TextKind::Page);
	EXPECT_EQ(cut.bytes, bytes({'k', 'e', 'p', 't'}));
	EXPECT_TRUE(warned(cut, "ends at the Ctrl-Z (byte 26) on line 2; 5 bytes after it"));
	// Valid UTF-8 is read as UTF-8, without a note: it is what a text is
	// taken to be.
	const ConvertedText utf8 = convert("é", TextKind::Page);
	EXPECT_EQ(utf8.encoding, TextEncoding::Utf8);
	EXPECT_TRUE(utf8.warnings.empty());
}

// Texts in the other encodings of the field, and characters that code page
// 437 lacks: each comes out as the nearest code page 437 text, with a
// warning that says what was done.
TEST(ToolText, EveryEncodingBecomesTheNearestCodePage437Text)
{
	struct Case {
		const char *name;
		std::string text;
		std::string charset; // for --encoding; empty: found by the bytes
		std::string cp437;
		TextEncoding read;
		std::vector<std::string> warnings;
	};
	const std::vector<Case> cases = {
	    {"Latin-1",
	     "Caf\xE9 cr\xE8me \xFC"
	     "ber na\xEFve",
	     "",
	     "Caf\x82 cr\x8Ame \x81"
	     "ber na\x8Bve",
	     TextEncoding::Windows1252,
	     {"doc.txt: read as Windows-1252 (Latin-1): it is not UTF-8"}},
	    {"Windows-1252 punctuation",
	     "\x93"
	     "Caf\xE9\x94 \x96 ok",
	     "",
	     "\"Caf\x82\" - ok",
	     TextEncoding::Windows1252,
	     {"read as Windows-1252", "3 typographic characters written in plain code page 437 forms"}},
	    {"an NFO stays code page 437",
	     "\xDB\xDB\xB2\xB1 caf\x82 \xC9\xCD\xBB\r\n\xB3 T\xE1 \xB3",
	     "",
	     "\xDB\xDB\xB2\xB1 caf\x82 \xC9\xCD\xBB\r\n\xB3 T\xE1 \xB3",
	     TextEncoding::Cp437,
	     {"read as code page 437"}},
	    {"German in code page 437",
	     "f\x81r Stra\xE1"
	     "e",
	     "",
	     "f\x81r Stra\xE1"
	     "e",
	     TextEncoding::Cp437,
	     {"read as code page 437"}},
	    {"a Czech changelog",
	     "  * Ondřej Nový, Erdős: 5 €",
	     "",
	     "  * Ondrej Novy, Erd\x94s: 5 EUR",
	     TextEncoding::Utf8,
	     {"3 characters that code page 437 lacks written as the nearest it has: ř as r, ý "
	      "as y, ő as ö",
	      "1 typographic character"}},
	    {"decomposed accents",
	     "café über",
	     "",
	     "caf\x82 \x81"
	     "ber",
	     TextEncoding::Utf8,
	     {"2 accents written as separate marks joined to their letters (Unicode NFC)"}},
	    {"KOI8-R",
	     "\xF0\xD2\xC9\xD7\xC5\xD4",
	     "koi8-r",
	     "Privet",
	     TextEncoding::Named,
	     {"6 characters that code page 437 lacks"}},
	    {"ISO 8859-2", "\xF8\xE9", "ISO-8859-2", "r\x82", TextEncoding::Named, {"ř as r"}},
	    {"code page 850", "\x9B\x82", "cp850", "o\x82", TextEncoding::Named, {"ø as o"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TextOptions o;
		if (!c.charset.empty()) {
			ASSERT_TRUE(parseTextEncoding(c.charset, o.encoding, o.charset));
		}
		const ConvertedText t = convertText(c.text, "doc.txt", o);
		EXPECT_EQ(std::string(t.bytes.begin(), t.bytes.end()), c.cp437);
		EXPECT_EQ(t.encoding, c.read);
		EXPECT_EQ(t.warnings.size(), c.warnings.size());
		for (const std::string &w : c.warnings)
			EXPECT_TRUE(warned(t, w)) << w << " in\n" << ::testing::PrintToString(t.warnings);
	}
	// A byte that the named encoding lacks is an error that names it; an
	// encoding that iconv does not know is refused.
	TextOptions o;
	ASSERT_TRUE(parseTextEncoding("cp1252", o.encoding, o.charset));
	try {
		convertText("ok \x81", "doc.txt", o);
		ADD_FAILURE() << "no error";
	} catch (const ToolError &e) {
		EXPECT_THAT(e.what(), HasSubstr("doc.txt: the byte 129 at offset 3 is not cp1252"));
	}
	EXPECT_FALSE(parseTextEncoding("klingon", o.encoding, o.charset));
}

TEST(ToolText, WrappingBreaksAtSpacesWithinTheWidth)
{
	struct Case {
		const char *text;
		int width;
		std::vector<std::string> lines;
	};
	const std::vector<Case> cases = {
	    {"aaa bbb ccc ddd", 7, {"aaa bbb", "ccc ddd"}},
	    {"aaa bbb ccc ddd", 15, {"aaa bbb ccc ddd"}},
	    {"abcdefghijklmno", 10, {"abcdefghij", "klmno"}},
	    {"  aa bb cc dd", 8, {"  aa bb", "  cc dd"}},
	    {"one  two", 4, {"one", "two"}},
	    {"short\nx y z w", 3, {"sho", "rt", "x y", "z w"}},
	};
	for (const Case &c : cases) {
		ConvertedText t = convert(c.text);
		wrapLines(t, c.width);
		std::vector<std::string> got;
		for (const auto &l : t.lines)
			got.emplace_back(l.begin(), l.end());
		EXPECT_EQ(got, c.lines) << c.text;
	}
	// A kept tab counts five.
	TextOptions keep;
	keep.keepTabs = true;
	ConvertedText t = convertText("\tab cd", "x", keep);
	EXPECT_EQ(wrapLines(t, 8), 1);
	EXPECT_EQ(t.lines.size(), 2u);
	EXPECT_EQ(t.bytes, bytes({9, 'a', 'b', 13, 10, 'c', 'd'}));
	// A tab wider than the room after the indent still moves on.
	ConvertedText indented = convertText("    \tx y", "x", keep);
	EXPECT_EQ(wrapLines(indented, 8), 1);
	EXPECT_EQ(indented.bytes,
	          bytes({' ', ' ', ' ', ' ', 9, 13, 10, ' ', ' ', ' ', ' ', 'x', ' ', 'y'}));
	ConvertedText last = convertText("    \t", "x", keep);
	EXPECT_EQ(wrapLines(last, 8), 1);
	EXPECT_EQ(last.bytes, bytes({' ', ' ', ' ', ' ', 9}));
}

} // namespace
} // namespace placard
