// Text files to code page 437 and back, for the document and the page.
//
// What a text file holds before the text proper is handled first: a SAUCE
// record at its end (the 128-byte trailer of the scene's art files, with
// its comment block) and everything after the first Ctrl-Z are dropped, as
// DOS programs did. Then the encoding: in code page 437 every byte stands
// for itself; in UTF-8 each character is looked up, and typographic ones
// that code page 437 lacks (curly quotes, dashes, ...) get their plain
// forms. ANSI escape sequences are removed: a page has one colour pair.
//
// The text window leaves out every byte below 32 but TAB, and END_OF_TEXT
// (26) would end the text early, so the characters that code page 437 keeps
// at codes 1 to 31 (arrows, card suits, ...) cannot appear in a document; on
// the text page they show, except those of the bytes that act (BEL, BS, LF,
// CR) and END_OF_TEXT.
#include "tool/text/text_conversion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "package/package_format.h"
#include "pc/cp437.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/text/encodings.h"
#include "tool/text/private/text_decoding.h"

namespace placard {

namespace {

constexpr int TAB_STOP = 8;
constexpr std::size_t PROBLEMS_SHOWN = 20;
constexpr std::size_t FORMS_SHOWN = 8;
constexpr std::size_t SAUCE_SIZE = 128;
constexpr std::size_t SAUCE_COMMENTS_AT = 104; // in the record: the number of comment lines
constexpr std::size_t COMMENT_LINE_SIZE = 64;
constexpr uint8_t ESCAPE = 27;
constexpr int SCREEN_COLUMNS = 80; // of the text screen that ANSI art is drawn for

// Plain forms for typographic characters that code page 437 lacks, or has
// only below 32 where a document cannot show them. Bytes of code page 437.
struct PlainForm {
	char32_t c;
	const char *form;
};
constexpr PlainForm PLAIN_FORMS[] = {
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},    {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},   {0x2212, "-"},   {0x2043, "-"},    {0x2018, "'"},   {0x2019, "'"},
    {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},    {0x00B4, "'"},   {0x201C, "\""},
    {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},   {0x2033, "\""},  {0x2039, "<"},
    {0x203A, ">"},   {0x2026, "..."}, {0x2000, " "},    {0x2001, " "},   {0x2002, " "},
    {0x2003, " "},   {0x2004, " "},   {0x2005, " "},    {0x2006, " "},   {0x2007, " "},
    {0x2008, " "},   {0x2009, " "},   {0x200A, " "},    {0x202F, " "},   {0x205F, " "},
    {0x3000, " "},   {0x200B, ""},    {0x200C, ""},     {0x200D, ""},    {0x2060, ""},
    {0xFEFF, ""},    {0x00AD, ""},    {0x2022, "\xF9"}, {0x2023, ">"},   {0x25E6, "o"},
    {0x2192, "->"},  {0x2190, "<-"},  {0x2194, "<->"},  {0x21D2, "=>"},  {0x21D0, "<="},
    {0x21D4, "<=>"}, {0x2122, "TM"},  {0x00A9, "(c)"},  {0x00AE, "(R)"}, {0x20AC, "EUR"},
};

const char *plainForm(char32_t c)
{
	for (const PlainForm &p : PLAIN_FORMS)
		if (p.c == c)
			return p.form;
	return nullptr;
}

std::string codePoint(char32_t c)
{
	char buffer[16];
	std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
	return buffer;
}

std::string plural(std::size_t n, const char *one, const char *many)
{
	return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The byte that shows character c in this kind of text; false when none.
bool mapChar(char32_t c, TextKind kind, uint8_t &b)
{
	if (c == END_OF_TEXT)
		return false;
	if (c < 32) {
		// Control characters of the file itself: the page keeps the ones
		// that act on its console (BEL, BS, CR); the document none.
		if (kind == TextKind::Page && (c == 7 || c == 8 || c == 13)) {
			b = static_cast<uint8_t>(c);
			return true;
		}
		return false;
	}
	if (!unicodeToCp437(c, b))
		return false;
	if (b >= 32)
		return true;
	if (kind == TextKind::Document)
		return false;
	if (kind == TextKind::Art) // the art player draws BEL and BS
		return b != 9 && b != 10 && b != 13 && b != END_OF_TEXT && b != ESCAPE;
	return b != 7 && b != 8 && b != 10 && b != 13 && b != END_OF_TEXT;
}

const char *whereShown(TextKind kind)
{
	return kind == TextKind::Document ? "the text window"
	       : kind == TextKind::Page   ? "the text page"
	                                  : "the art";
}

std::string whyNot(char32_t c, TextKind kind, bool cp437)
{
	uint8_t b = 0;
	const std::string where = whereShown(kind);
	if (cp437) {
		std::string glyph;
		appendUtf8(glyph, cp437ToUnicode(static_cast<uint8_t>(c)));
		return "the byte " + std::to_string(c) + " (" + glyph + ") is below 32, which " + where +
		       " does not show";
	}
	if (c < 32)
		return "the control character " + codePoint(c) + " cannot stand in " + where;
	if (unicodeToCp437(c, b))
		return codePoint(c) + " is code page 437 byte " + std::to_string(b) + ", which " + where +
		       " does not show as a character";
	return codePoint(c) + " has no code page 437 character";
}

// A byte that the document window does not show, read as code page 437.
bool documentHides(uint8_t b)
{
	return b < 32 && b != 9;
}

std::string_view dropSauce(std::string_view text, bool &dropped)
{
	dropped = false;
	if (text.size() < SAUCE_SIZE || text.substr(text.size() - SAUCE_SIZE, 7) != "SAUCE00")
		return text;
	dropped = true;
	std::size_t end = text.size() - SAUCE_SIZE;
	const std::size_t comments =
	    static_cast<uint8_t>(text[text.size() - SAUCE_SIZE + SAUCE_COMMENTS_AT]);
	const std::size_t block = 5 + COMMENT_LINE_SIZE * comments;
	if (comments > 0 && end >= block && text.substr(end - block, 5) == "COMNT")
		end -= block;
	return text.substr(0, end);
}

struct Problem {
	int line = 0;
	int column = 0;
	std::string why;
};

class Converter {
public:
	Converter(std::string_view name, const TextOptions &o) : name_(name), o_(o) {}

	ConvertedText run(std::string_view text);

private:
	void put(uint8_t b);
	void putTab();
	void endLine();
	void problem(const std::string &why);
	void convertChar(char32_t c, bool cp437);
	// At an ESC: the length of the ANSI sequence that starts there (0: none)
	// and the spaces that it stands for.
	std::size_t ansiSequence(std::string_view s, std::size_t at, int &spaces) const;
	void report();
	// The text without what is not text: a byte order mark (a text of
	// UTF-16 read as such), a SAUCE record, what follows a Ctrl-Z.
	std::string_view unwrap(std::string_view text);
	// The encoding that the text is read in, and the text in UTF-8 where it
	// was in another (Windows-1252, a charset by name); throws ToolError for
	// a text that is not UTF-8 where UTF-8 is asked for.
	TextEncoding chooseEncoding(std::string_view &text);
	// The UTF-8 text with its decomposed accents (e and U+0301) composed
	// into the letters that code page 437 has.
	std::string_view compose(std::string_view text);
	// Every character of the text into lines of code page 437.
	void convertAll(std::string_view text, bool cp437);

	// The nearest code page 437 letters for a character that it lacks;
	// false when there are none.
	bool nearestLetters(char32_t c, std::vector<uint8_t> &bytes);

	std::string name_;
	TextOptions o_;
	std::string utf16_;    // a UTF-16 text, as UTF-8
	std::string decoded_;  // a text of another encoding, as UTF-8
	std::string composed_; // the UTF-8 text, composed (NFC)
	LatinLetters latin_;
	std::vector<std::pair<char32_t, std::string>> nearestSeen_; // with their letters
	ConvertedText r_;
	std::vector<uint8_t> line_;
	int lineNumber_ = 1;
	int column_ = 0;      // of the character in the file's line
	int shownColumn_ = 0; // where the next byte lands in the shown line
	int tabsKept_ = 0;
	std::vector<Problem> problems_;
	std::vector<std::pair<char32_t, int>> forms_; // typographic characters met, with counts
};

void Converter::put(uint8_t b)
{
	line_.push_back(b);
	if (o_.kind == TextKind::Page && b == 8)
		shownColumn_ = std::max(0, shownColumn_ - 1);
	else if (o_.kind == TextKind::Page && b == 13)
		shownColumn_ = 0;
	else if (b >= 32 || (o_.kind == TextKind::Page && b != 7))
		++shownColumn_;
}

void Converter::putTab()
{
	if (o_.kind == TextKind::Document && o_.keepTabs) {
		line_.push_back(9);
		shownColumn_ += 5;
		++tabsKept_;
		return;
	}
	// The window would show five spaces, the page its glyph; spaces to the
	// next tab stop show what the file means.
	do
		line_.push_back(' ');
	while (++shownColumn_ % TAB_STOP != 0);
}

void Converter::endLine()
{
	r_.lines.push_back(std::move(line_));
	line_.clear();
	++lineNumber_;
	column_ = 0;
	shownColumn_ = 0;
}

void Converter::problem(const std::string &why)
{
	problems_.push_back({lineNumber_, column_, why});
	put('?');
}

void Converter::convertChar(char32_t c, bool cp437)
{
	if (cp437) {
		const auto b = static_cast<uint8_t>(c);
		if (o_.kind == TextKind::Document && documentHides(b))
			problem(whyNot(c, o_.kind, true));
		else
			put(b);
		return;
	}
	uint8_t b = 0;
	if (mapChar(c, o_.kind, b)) {
		put(b);
		return;
	}
	if (const char *form = plainForm(c)) {
		for (const char *p = form; *p; ++p)
			put(static_cast<uint8_t>(*p));
		++r_.typographic;
		auto seen =
		    std::find_if(forms_.begin(), forms_.end(), [c](const auto &f) { return f.first == c; });
		if (seen == forms_.end())
			forms_.push_back({c, 1});
		else
			++seen->second;
		return;
	}
	std::vector<uint8_t> letters;
	if (nearestLetters(c, letters)) {
		for (uint8_t l : letters)
			put(l);
		++r_.nearest;
		return;
	}
	problem(whyNot(c, o_.kind, false));
}

bool Converter::nearestLetters(char32_t c, std::vector<uint8_t> &bytes)
{
	const auto seen = std::find_if(nearestSeen_.begin(), nearestSeen_.end(),
	                               [c](const auto &s) { return s.first == c; });
	std::string letters;
	if (seen != nearestSeen_.end()) {
		letters = seen->second;
	} else {
		// ő as ö first, as Hungarian is written without the double acute;
		// then the letter without its accents, or read in Latin letters.
		uint8_t b = 0;
		const char32_t umlaut = withDiaeresis(c);
		if (umlaut != c && mapChar(umlaut, o_.kind, b))
			appendUtf8(letters, umlaut);
		else
			letters = latin_.of(c);
		nearestSeen_.push_back({c, letters});
	}
	if (letters.empty())
		return false;
	for (std::size_t i = 0; i < letters.size();) {
		char32_t l = 0;
		uint8_t b = 0;
		if (!decodeUtf8(letters, i, l) || !mapChar(l, o_.kind, b))
			return false;
		bytes.push_back(b);
	}
	return true;
}

std::size_t Converter::ansiSequence(std::string_view s, std::size_t at, int &spaces) const
{
	// ESC [ parameters (0x30 to 0x3F), intermediates (0x20 to 0x2F), a final
	// byte (0x40 to 0x7E).
	spaces = 0;
	if (at + 1 >= s.size() || s[at + 1] != '[')
		return 0;
	std::size_t i = at + 2;
	int number = 0;
	bool digits = false;
	while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) {
		if (s[i] >= '0' && s[i] <= '9') {
			number = std::min(number * 10 + (s[i] - '0'), 1000);
			digits = true;
		}
		++i;
	}
	while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F)
		++i;
	if (i >= s.size() || s[i] < 0x40 || s[i] > 0x7E)
		return 0;
	// Cursor forward: ANSI art uses it for runs of blanks. ANSI.SYS stops
	// the cursor at the screen's right margin, column 80.
	if (s[i] == 'C')
		spaces = std::min(digits ? std::max(number, 1) : 1,
		                  std::max(0, SCREEN_COLUMNS - 1 - shownColumn_ % SCREEN_COLUMNS));
	return i + 1 - at;
}

std::string_view Converter::unwrap(std::string_view text)
{
	// A byte order mark of UTF-16 (as Windows' Notepad writes "Unicode"):
	// the text is read as UTF-16 and goes on as UTF-8.
	const bool littleEndian = text.substr(0, 2) == "\xFF\xFE";
	const bool bomMatters = o_.encoding == TextEncoding::Auto || o_.encoding == TextEncoding::Utf8;
	if (bomMatters && (littleEndian || text.substr(0, 2) == "\xFE\xFF")) {
		utf16_ = utf16ToUtf8(text.substr(2), littleEndian, name_);
		text = utf16_;
		o_.encoding = TextEncoding::Utf8;
		r_.warnings.push_back(name_ + ": read as UTF-16" + (littleEndian ? " LE" : " BE") +
		                      ", as its byte order mark says");
	}
	bool sauce = false;
	if (o_.sauce)
		text = dropSauce(text, sauce);
	const std::size_t ctrlZ = text.find('\x1A');
	if (ctrlZ != std::string_view::npos) {
		const std::string_view after = text.substr(ctrlZ + 1);
		text = text.substr(0, ctrlZ);
		if (after.find_first_not_of(std::string_view("\x1A\r\n \0", 5)) != std::string_view::npos)
			r_.warnings.push_back(name_ + ": the text ends at the Ctrl-Z (byte 26) on line " +
			                      std::to_string(1 + std::count(text.begin(), text.end(), '\n')) +
			                      "; " + plural(after.size(), "byte", "bytes") +
			                      " after it are left out");
	}
	if (text.substr(0, 3) == "\xEF\xBB\xBF")
		text.remove_prefix(3); // a byte order mark is not text

	return text;
}

TextEncoding Converter::chooseEncoding(std::string_view &text)
{
	TextEncoding encoding = o_.encoding;
	if (encoding == TextEncoding::Windows1252 || encoding == TextEncoding::Named) {
		decoded_ = charsetToUtf8(
		    text, encoding == TextEncoding::Named ? o_.charset : std::string("WINDOWS-1252"),
		    name_);
		text = decoded_;
	}
	const bool ascii =
	    std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
	if ((encoding == TextEncoding::Auto || encoding == TextEncoding::Utf8) && !ascii) {
		const std::optional<Utf8Fault> fault = firstUtf8Fault(text);
		if (fault && encoding == TextEncoding::Utf8)
			throw ToolError(shown(name_) + " line " + std::to_string(fault->line) + ", column " +
			                std::to_string(fault->column) + ": the byte " +
			                std::to_string(fault->byte) +
			                " is not valid UTF-8 (--encoding cp437 reads the file as code page "
			                "437)");
		if (encoding == TextEncoding::Auto && !fault) {
			encoding = TextEncoding::Utf8; // what a text file is taken to be: no note
		} else if (encoding == TextEncoding::Auto && o_.kind == TextKind::Art) {
			encoding = TextEncoding::Cp437; // the scene's own: no note
		} else if (encoding == TextEncoding::Auto && readsAsWindows1252(text)) {
			decoded_ = charsetToUtf8(text, "WINDOWS-1252", name_);
			text = decoded_;
			encoding = TextEncoding::Windows1252;
			r_.warnings.push_back(name_ +
			                      ": read as Windows-1252 (Latin-1): it is not UTF-8, and its "
			                      "bytes from 128 up stand inside words as accented letters do; "
			                      "--encoding cp437 reads it as code page 437");
		} else if (encoding == TextEncoding::Auto) {
			encoding = TextEncoding::Cp437;
			r_.warnings.push_back(
			    name_ + ": read as code page 437: it is not UTF-8 (the byte " +
			    std::to_string(fault->byte) + " on line " + std::to_string(fault->line) +
			    "); --encoding utf-8 insists on UTF-8, --encoding latin1 (or any name that "
			    "iconv knows) reads another code page");
		}
	}
	if (encoding == TextEncoding::Auto)
		encoding = TextEncoding::Utf8; // plain ASCII: the same either way
	return encoding;
}

std::string_view Converter::compose(std::string_view text)
{
	composed_ = composeNfc(text);
	if (composed_ != text) {
		const auto characters = [](std::string_view u) {
			return std::count_if(u.begin(), u.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
		};
		const auto n = static_cast<std::size_t>(characters(text) - characters(composed_));
		r_.warnings.push_back(
		    name_ + ": " +
		    (n == 1 ? std::string("1 accent written as a separate mark joined to its letter")
		            : std::to_string(n) + " accents written as separate marks joined to their "
		                                  "letters") +
		    " (Unicode NFC)");
	}
	return composed_;
}

void Converter::convertAll(std::string_view text, bool cp437)
{
	for (std::size_t i = 0; i < text.size();) {
		const std::size_t at = i;
		char32_t c = 0;
		if (cp437)
			c = static_cast<uint8_t>(text[i++]);
		else if (!decodeUtf8(text, i, c))
			throw ToolError(shown(name_) + ": not valid UTF-8"); // ruled out above
		++column_;
		if (o_.kind == TextKind::Art && c < 0x80) {
			line_.push_back(static_cast<uint8_t>(c));
			if (c == '\n')
				++lineNumber_, column_ = 0;
			continue;
		}
		if (c == '\n') {
			endLine();
			continue;
		}
		if (c == '\r') {
			if (i < text.size() && text[i] == '\n')
				continue; // CR LF ends the line like LF
			// A lone CR ends a line, in a page as in a document: the line
			// ends of old Macintosh files. (The page's console would only
			// go back to column 1 with it and write the next line over this
			// one, so that only the last line of such a file showed.)
			endLine();
			continue;
		}
		if (c == ESCAPE) {
			int spaces = 0;
			if (const std::size_t n = ansiSequence(text, at, spaces)) {
				++r_.escapes;
				for (int k = 0; k < spaces; ++k)
					put(' ');
				column_ += static_cast<int>(n) - 1;
				i = at + n;
				continue;
			}
		}
		if (c == '\t') {
			putTab();
			continue;
		}
		convertChar(c, cp437);
	}
}

ConvertedText Converter::run(std::string_view text)
{
	text = unwrap(text);
	r_.encoding = chooseEncoding(text);
	const bool cp437 = r_.encoding == TextEncoding::Cp437;
	if (!cp437)
		text = compose(text);
	convertAll(text, cp437);
	// A final line break ends the last line; it does not start another.
	if (!line_.empty() || r_.lines.empty() || text.empty() ||
	    (text.back() != '\n' && text.back() != '\r'))
		r_.lines.push_back(std::move(line_));
	// A document's line of only spaces is an empty line: the window shows
	// the same, and its spaces would only take room.
	if (o_.kind == TextKind::Document)
		for (std::vector<uint8_t> &line : r_.lines)
			if (std::all_of(line.begin(), line.end(), [](uint8_t b) { return b == ' '; }))
				line.clear();
	for (std::size_t k = 0; k < r_.lines.size(); ++k) {
		if (k > 0) {
			r_.bytes.push_back(13);
			r_.bytes.push_back(10);
		}
		r_.bytes.insert(r_.bytes.end(), r_.lines[k].begin(), r_.lines[k].end());
	}
	report();
	return std::move(r_);
}

void Converter::report()
{
	if (r_.escapes > 0)
		r_.warnings.push_back(name_ + ": " +
		                      plural(static_cast<std::size_t>(r_.escapes), "ANSI escape sequence",
		                             "ANSI escape sequences") +
		                      " removed (colours and cursor moves); a page has one colour pair, "
		                      "set with --page-colors");
	if (r_.typographic > 0) {
		std::string s = name_ + ": " +
		                plural(static_cast<std::size_t>(r_.typographic), "typographic character",
		                       "typographic characters") +
		                " written in plain code page 437 forms:";
		for (std::size_t k = 0; k < forms_.size() && k < FORMS_SHOWN; ++k) {
			s += k ? ", " : " ";
			appendUtf8(s, forms_[k].first);
			const char *form = plainForm(forms_[k].first);
			s += *form ? " as " : " left out";
			for (const char *p = form; *p; ++p)
				appendUtf8(s, cp437ToUnicode(static_cast<uint8_t>(*p)));
		}
		if (forms_.size() > FORMS_SHOWN)
			s += ", ...";
		r_.warnings.push_back(s);
	}
	if (r_.nearest > 0) {
		std::string s = name_ + ": " +
		                plural(static_cast<std::size_t>(r_.nearest), "character", "characters") +
		                " that code page 437 lacks written as the nearest it has:";
		std::size_t shown = 0;
		for (const auto &[c, letters] : nearestSeen_) {
			if (letters.empty())
				continue;
			if (shown++ == FORMS_SHOWN) {
				s += ", ...";
				break;
			}
			s += shown > 1 ? ", " : " ";
			appendUtf8(s, c);
			s += " as " + letters;
		}
		r_.warnings.push_back(s);
	}
	r_.tabsKept = tabsKept_;
	if (problems_.empty())
		return;
	const std::string where = whereShown(o_.kind);
	if (problems_.size() == 1 && !o_.replace)
		throw ToolError(shown(name_) + " line " + std::to_string(problems_[0].line) + ", column " +
		                std::to_string(problems_[0].column) + ": " + problems_[0].why +
		                " (--replace puts \"?\" in its place)");
	std::string s = name_ + ": " + plural(problems_.size(), "character", "characters") + " that " +
	                where + " cannot show" +
	                (o_.replace ? " became \"?\":" : " (--replace puts \"?\" in their place):");
	for (std::size_t k = 0; k < problems_.size() && k < PROBLEMS_SHOWN; ++k)
		s += "\n  " + name_ + " line " + std::to_string(problems_[k].line) + ", column " +
		     std::to_string(problems_[k].column) + ": " + problems_[k].why;
	if (problems_.size() > PROBLEMS_SHOWN)
		s += "\n  and " + std::to_string(problems_.size() - PROBLEMS_SHOWN) + " more, " +
		     std::to_string(problems_.size()) + " in all";
	if (!o_.replace)
		throw ToolError(s);
	r_.replaced = static_cast<int>(problems_.size());
	r_.warnings.push_back(s);
}

} // namespace

bool parseTextEncoding(std::string_view text, TextEncoding &encoding, std::string &charset)
{
	std::string lower(text);
	std::transform(lower.begin(), lower.end(), lower.begin(),
	               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	charset.clear();
	if (lower == "auto") {
		encoding = TextEncoding::Auto;
	} else if (lower == "utf-8" || lower == "utf8") {
		encoding = TextEncoding::Utf8;
	} else if (lower == "cp437" || lower == "437" || lower == "ibm437") {
		encoding = TextEncoding::Cp437;
	} else if (knownCharset(std::string(text))) {
		encoding = TextEncoding::Named;
		charset = text;
	} else {
		return false;
	}
	return true;
}

ConvertedText convertText(std::string_view text, std::string_view name, const TextOptions &options)
{
	return Converter(name, options).run(text);
}

ConvertedText convertArtText(std::string_view text, std::string_view name,
                             const TextOptions &options)
{
	TextOptions o = options;
	o.kind = TextKind::Art;
	o.sauce = false;
	return Converter(name, o).run(text);
}

const char *lineEndName(LineEnd end)
{
	switch (end) {
	case LineEnd::Lf:
		return "lf";
	case LineEnd::Cr:
		return "cr";
	case LineEnd::CrLf:
		break;
	}
	return "crlf";
}

bool parseLineEnd(std::string_view name, LineEnd &end)
{
	for (const LineEnd e : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr})
		if (name == lineEndName(e)) {
			end = e;
			return true;
		}
	return false;
}

std::vector<LineEnd> lineEndsOf(const std::vector<uint8_t> &bytes)
{
	std::vector<LineEnd> ends;
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		if (bytes[i] == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
			ends.push_back(LineEnd::CrLf);
			++i;
		} else if (bytes[i] == 10) {
			ends.push_back(LineEnd::Lf);
		} else if (bytes[i] == 13) {
			ends.push_back(LineEnd::Cr);
		}
	}
	return ends;
}

bool joinWithLineEnds(ConvertedText &text, const std::vector<LineEnd> &ends)
{
	if (ends.size() + 1 != text.lines.size())
		return false;
	text.bytes.clear();
	for (std::size_t k = 0; k < text.lines.size(); ++k) {
		if (k > 0) {
			const LineEnd end = ends[k - 1];
			if (end != LineEnd::Lf)
				text.bytes.push_back(13);
			if (end != LineEnd::Cr)
				text.bytes.push_back(10);
		}
		text.bytes.insert(text.bytes.end(), text.lines[k].begin(), text.lines[k].end());
	}
	return true;
}

bool applyLineEnds(ConvertedText &text, const RecordedLineEnds &ends)
{
	if (ends.listed)
		return joinWithLineEnds(text, ends.each);
	if (ends.all && !text.lines.empty())
		joinWithLineEnds(text, std::vector<LineEnd>(text.lines.size() - 1, *ends.all));
	return true;
}

std::string textToUtf8(const std::vector<uint8_t> &bytes, TextKind kind)
{
	std::string out;
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		const uint8_t b = bytes[i];
		if (b == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
			out.push_back('\n');
			++i;
		} else if (b == 10 || b == 13) {
			// Every line end is LF in the file; lineEndsOf tells them apart.
			out.push_back('\n');
		} else if (b == 9 && kind == TextKind::Document) {
			out.push_back('\t');
		} else if (b < 32 && kind == TextKind::Document) {
			// Not shown by the window: left out.
		} else if (b == 7 || b == 8) {
			out.push_back(static_cast<char>(b));
		} else {
			appendUtf8(out, cp437ToUnicode(b));
		}
	}
	out.push_back('\n');
	return out;
}

} // namespace placard
