// Parsing the headless input script and carrying out its events.
#include "display/headless/private/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/pc_keys.h"

#ifdef _WIN32
#include "pc/wide_text.h"
#endif

namespace placard {

namespace {

// Far beyond any run; keeps the poll arithmetic clear of overflow.
constexpr uint64_t MAX_DUE = 1'000'000'000'000'000;

// Carriage returns and line feeds don't count as blanks, so the line splitting in parseInputScript
// has to strip them first.
bool isBlank(char c)
{
	return c == ' ' || c == '\t';
}

// Folds only A to Z by hand, so the result doesn't depend on the locale and bytes above 127 must
// match exactly. "pgup" matches "PgUp".
bool sameName(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i) {
		auto lower = [](char c) {
			return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
		};
		if (lower(a[i]) != lower(b[i]))
			return false;
	}
	return true;
}

std::string_view skipBlanks(std::string_view s)
{
	size_t i = 0;
	while (i < s.size() && isBlank(s[i]))
		++i;
	return s.substr(i);
}

// Splits off the first word (up to a blank or the end).
std::string_view takeWord(std::string_view &s)
{
	size_t i = 0;
	while (i < s.size() && !isBlank(s[i]))
		++i;
	std::string_view word = s.substr(0, i);
	// The blank after the word stays at the front of s. The text event relies on this, because it
	// drops exactly one blank itself.
	s = s.substr(i);
	return word;
}

std::vector<std::string_view> words(std::string_view s)
{
	std::vector<std::string_view> out;
	// Skipping blanks before each word means takeWord removes at least one character every time,
	// so the loop ends. Trailing blanks add no empty word.
	for (s = skipBlanks(s); !s.empty(); s = skipBlanks(s))
		out.push_back(takeWord(s));
	return out;
}

// Accepts a number only if it fills the whole string and lies in low..high; value is untouched on
// failure. The names in the callers' messages come from this strictness: "12x" and "300" for 0 to
// 255 both fail.
template <typename T>
bool parseNumber(std::string_view s, T &value, T low, T high)
{
	// std::from_chars takes a minus sign but no plus, so one plus is dropped here. "+5" gives 5,
	// while "+-5" and "++5" keep their plus and fail below, as does a lone "+".
	if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
		s.remove_prefix(1);
	if (s.empty())
		return false;
	T parsed{};
	const auto result = std::from_chars(s.data(), s.data() + s.size(), parsed);
	// Overflow of T shows up in ec, and trailing characters show up as ptr stopping short of the
	// end; the range test alone would catch neither.
	if (result.ec != std::errc() || result.ptr != s.data() + s.size() || parsed < low ||
	    parsed > high)
		return false;
	value = parsed;
	return true;
}

// The code is a character code in PLAIN_KEYS but a scan code in EXTENDED_KEYS, so an entry must
// stay in the table that matches its kind.
struct NamedKey {
	std::string_view name{};
	uint8_t code = 0;
};

// Found names become a one-character Keys event, delivered like typed text.
constexpr NamedKey PLAIN_KEYS[] = {
    {"Esc", charcode::ESC},     {"Enter", charcode::ENTER},
    {"Tab", charcode::TAB},     {"Backspace", charcode::BACKSPACE},
    {"Space", charcode::SPACE},
};

// Counts n from 1 and relies on the scan codes following F1 without gaps: function(10) is scan::F1
// + 9.
constexpr uint8_t function(int n)
{
	return static_cast<uint8_t>(scan::F1 + n - 1);
}

// Found names become an ExtendedKey event, which carries a scan code instead of characters.
constexpr NamedKey EXTENDED_KEYS[] = {
    {"Up", scan::UP},        {"Down", scan::DOWN},      {"Left", scan::LEFT},
    {"Right", scan::RIGHT},  {"Home", scan::HOME},      {"End", scan::END},
    {"PgUp", scan::PAGE_UP}, {"PgDn", scan::PAGE_DOWN}, {"Ins", scan::INSERT},
    {"Del", scan::DELETE},   {"F1", function(1)},       {"F2", function(2)},
    {"F3", function(3)},     {"F4", function(4)},       {"F5", function(5)},
    {"F6", function(6)},     {"F7", function(7)},       {"F8", function(8)},
    {"F9", function(9)},     {"F10", function(10)},
};

struct NamedButton {
	std::string_view name{};
	MouseButton button = MouseButton::Left;
};

constexpr NamedButton BUTTONS[] = {
    {"left", MouseButton::Left}, {"right", MouseButton::Right}, {"middle", MouseButton::Middle}};

std::string quoted(std::string_view s)
{
	return "'" + std::string(s) + "'";
}

// Parses the event of one line (after any `+N`) into `event`; returns what
// is wrong with it.
std::optional<std::string> parseEvent(std::string_view rest, ScriptEvent &event)
{
	const std::string_view verb = takeWord(rest);

	// Handled before the rest is split into words, since splitting would lose the blanks. "text  a
	// " with two blanks after the verb types a blank, an a and a blank.
	if (sameName(verb, "text")) {
		// The string is the rest of the line after one blank, kept as it is.
		if (rest.size() < 2)
			return "text needs a string after one space";
		const std::string_view string = rest.substr(1);
		for (char c : string) {
			// char may be signed, in which case a byte such as 200 reads as -56 and would pass the
			// test without the cast.
			if (static_cast<unsigned char>(c) > 127)
				return "text holds a character that is not ASCII";
		}
		event.action = ScriptAction::Keys;
		event.keys = std::string(string);
		return std::nullopt;
	}

	const std::vector<std::string_view> args = words(rest);

	if (sameName(verb, "key")) {
		if (args.size() != 1)
			return "key needs one key name";
		const std::string_view name = args[0];
		// A single printable character stands for itself with its case kept, so "key a" and "key
		// A" differ although the key names below ignore case.
		if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
			event.action = ScriptAction::Keys;
			event.keys = std::string(name);
			return std::nullopt;
		}
		for (const auto &key : PLAIN_KEYS) {
			if (sameName(name, key.name)) {
				event.action = ScriptAction::Keys;
				event.keys = std::string(1, static_cast<char>(key.code));
				return std::nullopt;
			}
		}
		for (const auto &key : EXTENDED_KEYS) {
			if (sameName(name, key.name)) {
				event.action = ScriptAction::ExtendedKey;
				event.scanCode = key.code;
				return std::nullopt;
			}
		}
		return "unknown key " + quoted(name);
	}

	// Both take a raw number: code sends it as a character, ext as a scan code. Zero is allowed,
	// because keys is walked by its length and not up to a terminator.
	if (sameName(verb, "code") || sameName(verb, "ext")) {
		const bool extended = sameName(verb, "ext");
		const std::string what = extended ? "ext" : "code";
		if (args.size() != 1)
			return what + " needs one number from 0 to 255";
		int value = 0;
		if (!parseNumber(args[0], value, 0, 255))
			return what + " " + quoted(args[0]) + " is not a number from 0 to 255";
		if (extended) {
			event.action = ScriptAction::ExtendedKey;
			event.scanCode = static_cast<uint8_t>(value);
		} else {
			event.action = ScriptAction::Keys;
			event.keys = std::string(1, static_cast<char>(value));
		}
		return std::nullopt;
	}

	if (sameName(verb, "move")) {
		if (args.size() != 2)
			return "move needs two numbers, DX and DY";
		// Both numbers are parsed before the event is touched, and the message quotes the one that
		// failed.
		int d[2] = {0, 0};
		for (size_t i = 0; i < 2; ++i) {
			if (!parseNumber(args[i], d[i], -32768, 32767))
				return "move " + quoted(args[i]) + " is not a number from -32768 to 32767";
		}
		event.action = ScriptAction::Move;
		event.dx = d[0];
		event.dy = d[1];
		return std::nullopt;
	}

	if (sameName(verb, "press") || sameName(verb, "release")) {
		const bool press = sameName(verb, "press");
		const std::string what = press ? "press" : "release";
		if (args.size() != 1)
			return what + " needs one button: left, right or middle";
		for (const auto &button : BUTTONS) {
			if (sameName(args[0], button.name)) {
				event.action = press ? ScriptAction::Press : ScriptAction::Release;
				event.button = button.button;
				return std::nullopt;
			}
		}
		return "unknown button " + quoted(args[0]) + ": use left, right or middle";
	}

	// These take no arguments, and anything after them is an error, so a trailing "# note" is
	// refused too; comments need a line of their own.
	if (sameName(verb, "break") || sameName(verb, "snap")) {
		const bool isBreak = sameName(verb, "break");
		if (!args.empty())
			return std::string(isBreak ? "break" : "snap") + " takes nothing after it, found " +
			       quoted(args[0]);
		event.action = isBreak ? ScriptAction::Break : ScriptAction::Snap;
		return std::nullopt;
	}

	return "unknown event " + quoted(verb);
}

} // namespace

std::optional<ScriptError> parseInputScript(std::string_view text, std::vector<ScriptEvent> &events)
{
	events.clear();
	// Left in place, the mark would become part of the first word and make the first line an
	// unknown event.
	if (text.substr(0, 3) == "\xEF\xBB\xBF")
		text.remove_prefix(3); // a UTF-8 byte order mark
	uint64_t previousDue = 0;
	int lineNumber = 0;
	while (!text.empty()) {
		// Blank and comment lines are counted too, so the number in an error matches what an
		// editor shows. They don't advance the due poll.
		++lineNumber;
		const size_t end = text.find('\n');
		std::string_view line = text.substr(0, end);
		// The last line may lack a newline; text then becomes empty and the loop ends.
		text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
		// Files with CRLF line ends would otherwise type a carriage return at the end of each text
		// event and fail to match words such as "snap".
		if (!line.empty() && line.back() == '\r')
			line.remove_suffix(1);

		std::string_view rest = skipBlanks(line);
		if (rest.empty() || rest[0] == '#')
			continue;

		uint64_t step = DEFAULT_SCRIPT_STEP;
		if (rest[0] == '+') {
			const std::string_view prefix = takeWord(rest);
			const std::string_view digits = prefix.substr(1);
			// parseNumber would accept a second sign, as in "++5". With only digits let through
			// here, its failure below can only mean that the number is too large, which is what
			// that message says.
			const bool allDigits =
			    !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
			if (!allDigits)
				return ScriptError{lineNumber,
				                   quoted(prefix) + " is not '+' and a number of polls"};
			if (!parseNumber(digits, step, uint64_t{0}, MAX_SCRIPT_STEP))
				return ScriptError{lineNumber, quoted(prefix) + " is more than " +
				                                   std::to_string(MAX_SCRIPT_STEP) + " polls"};
			if (previousDue + step > MAX_DUE)
				return ScriptError{lineNumber, quoted(prefix) + " is too large"};
			rest = skipBlanks(rest);
			if (rest.empty())
				return ScriptError{lineNumber, quoted(prefix) + " has no event after it"};
		}

		ScriptEvent event;
		event.line = lineNumber;
		// Steps add up from event to event. The lines "key a", "+10 snap" and "snap" are due at
		// polls 50, 60 and 110. With "+0" an event shares the poll of the one before it, so due
		// never decreases along the vector.
		event.due = previousDue + step;
		if (auto message = parseEvent(rest, event))
			return ScriptError{lineNumber, *message};
		previousDue = event.due;
		events.push_back(std::move(event));
	}
	return std::nullopt;
}

namespace {

// The script's bytes, at most one past MAX_SCRIPT_BYTES (a device or a pipe
// has no size to look at, so the reads keep to the limit too); false with
// errno set when the file cannot be read.
#ifdef _WIN32
bool readScriptBytes(std::FILE *file, std::string &text)
{
	char buffer[65536];
	size_t n = 0;
	// Whole buffers are appended, so text can pass the limit by up to one buffer; the caller only
	// needs to see that it did.
	while (text.size() <= MAX_SCRIPT_BYTES && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
		text.append(buffer, n);
	return std::ferror(file) == 0;
}
#else
// Straight into the string, sized by the file where it has a size.
bool readScriptBytes(int fd, uint64_t size, std::string &text)
{
	// One byte more than the size, to see the end in the same read.
	text.resize(static_cast<size_t>(size > 0 ? size + 1 : 4096));
	size_t length = 0;
	for (;;) {
		if (length == text.size()) {
			// A full buffer past the limit ends the read, which leaves text one byte too long for
			// the caller to notice. Below that the buffer doubles, as for a pipe: 4096, 8192 and
			// so on, capped at the limit plus one.
			if (length > MAX_SCRIPT_BYTES)
				break;
			text.resize(std::min<size_t>(2 * length, MAX_SCRIPT_BYTES + 1));
		}
		// A read may return fewer bytes than asked for, so only a result of 0 counts as the end;
		// an interrupted call is simply repeated.
		const ssize_t got = ::read(fd, text.data() + length, text.size() - length);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			text.clear();
			return false;
		}
		if (got == 0)
			break;
		length += static_cast<size_t>(got);
	}
	// Cuts off the unused, zero-filled part of the buffer, which would otherwise be parsed as
	// script text.
	text.resize(length);
	return true;
}
#endif

} // namespace

std::optional<std::string> readInputScript(const std::string &path,
                                           std::vector<ScriptEvent> &events)
{
	const std::string where = "input script " + path;
#ifdef _WIN32
	// The path is UTF-8; fopen would take it in the ANSI code page.
	std::FILE *file = _wfopen(toWide(path).c_str(), L"rb");
	if (file == nullptr)
		return where + ": cannot open it: " + std::strerror(errno);
	struct stat st {};
	const bool sized = ::fstat(::fileno(file), &st) == 0;
#else
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return where + ": cannot open it: " + std::strerror(errno);
	struct stat st {};
	const bool sized = ::fstat(fd, &st) == 0;
#endif
	// A size of 0 also stands for unknown, as for a pipe or a failed fstat; the limit is then
	// enforced while reading.
	const uint64_t size = sized && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
	std::string text;
	bool read = false;
	int readErrno = 0;
	if (size <= MAX_SCRIPT_BYTES) {
#ifdef _WIN32
		read = readScriptBytes(file, text);
#else
		read = readScriptBytes(fd, size, text);
#endif
		// Saved at once, because closing the file may change errno before the message is built.
		readErrno = errno;
	}
#ifdef _WIN32
	std::fclose(file);
#else
	::close(fd);
#endif
	// This test must come before the one on read: a file whose size is over the limit was never
	// read, so read is still false and errno says nothing about it.
	if (size > MAX_SCRIPT_BYTES || text.size() > MAX_SCRIPT_BYTES)
		return where + ": larger than " + std::to_string(MAX_SCRIPT_BYTES) +
		       " bytes (16 MiB), the most a script may be";
	if (!read)
		return where + ": cannot read it: " + std::strerror(readErrno);
	if (auto error = parseInputScript(text, events))
		return where + " line " + std::to_string(error->line) + ": " + error->message;
	return std::nullopt;
}

void applyScriptEvent(const ScriptEvent &event, InputSink &input)
{
	switch (event.action) {
	case ScriptAction::Keys:
		// The cast turns a negative char back into its code: "code 200" may be stored as -56 and
		// is pushed as 200.
		for (char c : event.keys)
			input.pushKey(static_cast<uint8_t>(c));
		break;
	case ScriptAction::ExtendedKey:
		input.pushExtendedKey(event.scanCode);
		break;
	case ScriptAction::Move:
		input.moveMouse(event.dx, event.dy);
		break;
	case ScriptAction::Press:
		input.setButton(event.button, true);
		break;
	case ScriptAction::Release:
		input.setButton(event.button, false);
		break;
	case ScriptAction::Break:
		input.ctrlBreak();
		break;
	// Nothing goes to the input here; a caller that wants a picture must look for this action
	// itself.
	case ScriptAction::Snap:
		break;
	}
}

} // namespace placard
