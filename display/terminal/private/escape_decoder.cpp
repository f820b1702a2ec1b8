// The terminal input decoder: one item (key, sequence, mouse report,
// character) at a time from the front of the bytes held.
#include "display/terminal/private/escape_decoder.h"

#include <array>

#include "pc/cp437.h"

namespace placard::terminal {

InputEvent InputEvent::key(uint8_t code)
{
	InputEvent e;
	e.kind = InputEventKind::Key;
	e.code = code;
	return e;
}

InputEvent InputEvent::extended(uint8_t scanCode)
{
	InputEvent e;
	e.kind = InputEventKind::ExtendedKey;
	e.code = scanCode;
	return e;
}

InputEvent InputEvent::ctrlBreak()
{
	InputEvent e;
	e.kind = InputEventKind::CtrlBreak;
	return e;
}

InputEvent InputEvent::mouse(MouseAction action, int col, int row, MouseButton button)
{
	InputEvent e;
	e.kind = InputEventKind::Mouse;
	e.action = action;
	e.col = col;
	e.row = row;
	e.button = button;
	return e;
}

namespace {

constexpr uint8_t ESC = 0x1b; // the byte that starts an escape sequence
// A control sequence longer than this is not one that a terminal sends as
// input: it is dropped.
constexpr size_t MAX_SEQUENCE = 48;
constexpr size_t INCOMPLETE = 0;

// Up to four numeric parameters of a control sequence; absent ones are 0.
struct Params {
	std::array<int, 4> values{};
	int count = 0;
	bool privateMarker = false; // '<', '=', '>' or '?' before the numbers
};

Params parseParams(const uint8_t *p, size_t n)
{
	Params params;
	size_t i = 0;
	if (i < n && p[i] >= 0x3c && p[i] <= 0x3f) {
		params.privateMarker = true;
		++i;
	}
	int current = 0;
	bool any = false;
	for (; i < n; ++i) {
		const uint8_t c = p[i];
		if (c >= '0' && c <= '9') {
			current = current > 10000 ? current : current * 10 + (c - '0');
			any = true;
		} else if (c == ';' || c == ':') {
			if (params.count < 4)
				params.values[static_cast<size_t>(params.count++)] = current;
			current = 0;
			any = true;
		}
	}
	if (any && params.count < 4)
		params.values[static_cast<size_t>(params.count++)] = current;
	return params;
}

MouseButton buttonOf(int code)
{
	switch (code & 3) {
	case 1:
		return MouseButton::Middle;
	case 2:
		return MouseButton::Right;
	default:
		return MouseButton::Left;
	}
}

// A mouse report with button code `cb` (the xterm encoding) at (col, row).
void mouseReport(int cb, int col, int row, bool release, bool x10, std::vector<InputEvent> &events)
{
	if (col < 1 || row < 1)
		return;
	if ((cb & 64) != 0) {
		if ((cb & 32) != 0 || release)
			return;
		if ((cb & 3) == 0)
			events.push_back(InputEvent::mouse(MouseAction::WheelUp, col, row));
		else if ((cb & 3) == 1)
			events.push_back(InputEvent::mouse(MouseAction::WheelDown, col, row));
		return;
	}
	if ((cb & 128) != 0)
		return; // buttons 8 to 11
	if ((cb & 32) != 0) {
		events.push_back(InputEvent::mouse(MouseAction::Move, col, row));
		return;
	}
	if ((cb & 3) == 3) {
		// X10 reports a release without saying which button; SGR never
		// sends a press of "no button".
		if (x10)
			events.push_back(InputEvent::mouse(MouseAction::ReleaseAll, col, row));
		return;
	}
	events.push_back(InputEvent::mouse(release ? MouseAction::Release : MouseAction::Press, col,
	                                   row, buttonOf(cb)));
}

// The extended key of "ESC [ n ~" (also '$', '^' and '@', which rxvt uses
// for the shifted and control forms); 0 for none.
uint8_t tildeKey(int n)
{
	switch (n) {
	case 1:
	case 7:
		return scan::HOME;
	case 2:
		return scan::INSERT;
	case 3:
		return scan::DELETE;
	case 4:
	case 8:
		return scan::END;
	case 5:
		return scan::PAGE_UP;
	case 6:
		return scan::PAGE_DOWN;
	case 11:
	case 12:
	case 13:
	case 14:
	case 15:
		return static_cast<uint8_t>(scan::F1 + (n - 11));
	case 17:
	case 18:
	case 19:
	case 20:
	case 21:
		return static_cast<uint8_t>(scan::F1 + 5 + (n - 17));
	default:
		return 0;
	}
}

// The extended key named by a final letter of CSI or SS3; 0 for none.
uint8_t letterKey(uint8_t final)
{
	switch (final) {
	case 'A':
	case 'a':
		return scan::UP;
	case 'B':
	case 'b':
		return scan::DOWN;
	case 'C':
	case 'c':
		return scan::RIGHT;
	case 'D':
	case 'd':
		return scan::LEFT;
	case 'H':
		return scan::HOME;
	case 'F':
		return scan::END;
	case 'P':
	case 'Q':
	case 'R':
	case 'S':
		return static_cast<uint8_t>(scan::F1 + (final - 'P'));
	default:
		return 0;
	}
}

// "ESC [ ..." from p[0] = ESC; p[1] = '['.
size_t decodeCsi(const uint8_t *p, size_t n, std::vector<InputEvent> &events)
{
	if (n < 3)
		return INCOMPLETE;
	if (p[2] == 'M') {
		// X10 mouse: three bytes, each 32 more than its value.
		if (n < 6)
			return INCOMPLETE;
		mouseReport(p[3] - 32, p[4] - 32, p[5] - 32, false, true, events);
		return 6;
	}
	if (p[2] == '[') {
		// Linux console F1 to F5: ESC [ [ A to E.
		if (n < 4)
			return INCOMPLETE;
		if (p[3] >= 'A' && p[3] <= 'E')
			events.push_back(InputEvent::extended(static_cast<uint8_t>(scan::F1 + (p[3] - 'A'))));
		return 4;
	}
	size_t i = 2;
	for (; i < n && i < MAX_SEQUENCE; ++i) {
		const uint8_t c = p[i];
		if (c >= 0x40 && c <= 0x7e)
			break;
		// rxvt ends shifted keys with '$', which is otherwise an
		// intermediate byte.
		if (c == '$' && i > 2)
			break;
		if (c < 0x20 || c > 0x7e)
			return i; // not a sequence: drop what came so far
	}
	if (i >= MAX_SEQUENCE)
		return i;
	if (i >= n)
		return INCOMPLETE;
	const uint8_t final = p[i];
	const Params params = parseParams(p + 2, i - 2);
	const size_t used = i + 1;
	if (p[2] == '<') {
		if ((final == 'M' || final == 'm') && params.count == 3)
			mouseReport(params.values[0], params.values[1], params.values[2], final == 'm', false,
			            events);
		return used;
	}
	if (params.privateMarker)
		return used; // a report (device attributes, ...), not a key
	uint8_t key = 0;
	if (final == '~' || final == '$' || final == '^' || final == '@')
		key = params.count > 0 ? tildeKey(params.values[0]) : 0;
	else if (final == 'Z')
		key = scan::SHIFT_TAB;
	else
		key = letterKey(final);
	if (key != 0)
		events.push_back(InputEvent::extended(key));
	return used;
}

// "ESC O x" from p[0] = ESC; p[1] = 'O'.
size_t decodeSs3(const uint8_t *p, size_t n, std::vector<InputEvent> &events)
{
	if (n < 3)
		return INCOMPLETE;
	const uint8_t c = p[2];
	if (c < 0x20 || c > 0x7e) {
		// Alt+O and then something else.
		events.push_back(InputEvent::key(charcode::ESC));
		events.push_back(InputEvent::key('O'));
		return 2;
	}
	if (c == 'M')
		events.push_back(InputEvent::key(charcode::ENTER)); // keypad Enter
	else if (c >= 'p' && c <= 'y')
		events.push_back(InputEvent::key(static_cast<uint8_t>('0' + (c - 'p')))); // keypad digits
	else if (const uint8_t key = letterKey(c); key != 0)
		events.push_back(InputEvent::extended(key));
	return 3;
}

size_t utf8Length(uint8_t lead)
{
	if (lead >= 0xc2 && lead <= 0xdf)
		return 2;
	if (lead >= 0xe0 && lead <= 0xef)
		return 3;
	if (lead >= 0xf0 && lead <= 0xf4)
		return 4;
	return 0;
}

size_t decodeUtf8(const uint8_t *p, size_t n, std::vector<InputEvent> &events)
{
	const size_t length = utf8Length(p[0]);
	if (length == 0)
		return 1; // not a lead byte: dropped
	char32_t c = p[0] & (0x7f >> length);
	for (size_t i = 1; i < length; ++i) {
		if (i >= n)
			return INCOMPLETE;
		if ((p[i] & 0xc0) != 0x80)
			return i; // cut short: drop what came so far
		c = (c << 6) | (p[i] & 0x3f);
	}
	uint8_t b = 0;
	if (unicodeToCp437(c, b) && b != 0)
		events.push_back(InputEvent::key(b));
	return length;
}

// Decodes the item at the front; returns the bytes it used, or INCOMPLETE.
size_t decodeOne(const uint8_t *p, size_t n, std::vector<InputEvent> &events)
{
	const uint8_t c = p[0];
	if (c == ESC) {
		if (n < 2)
			return INCOMPLETE;
		if (p[1] == '[')
			return decodeCsi(p, n, events);
		if (p[1] == 'O')
			return decodeSs3(p, n, events);
		// Esc then another key (what Alt+key sends): Esc is a key of its
		// own, the next byte is decoded afresh.
		events.push_back(InputEvent::key(charcode::ESC));
		return 1;
	}
	if (c >= 0x80)
		return decodeUtf8(p, n, events);
	switch (c) {
	case 0x00:
		return 1; // Ctrl+Space: a 0 would read as an extended key
	case 0x03:
		events.push_back(InputEvent::ctrlBreak());
		return 1;
	case 0x7f:
	case 0x08:
		events.push_back(InputEvent::key(charcode::BACKSPACE));
		return 1;
	default:
		events.push_back(InputEvent::key(c));
		return 1;
	}
}

} // namespace

void EscapeDecoder::feed(const uint8_t *bytes, size_t count, std::vector<InputEvent> &events)
{
	held_.insert(held_.end(), bytes, bytes + count);
	size_t start = 0;
	while (start < held_.size()) {
		const size_t used = decodeOne(held_.data() + start, held_.size() - start, events);
		if (used == INCOMPLETE)
			break;
		start += used;
	}
	held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(start));
}

void EscapeDecoder::flush(std::vector<InputEvent> &events)
{
	if (!held_.empty() && held_[0] == ESC) {
		if (held_.size() == 1) {
			events.push_back(InputEvent::key(charcode::ESC));
		} else if (held_.size() == 2 && (held_[1] == '[' || held_[1] == 'O')) {
			events.push_back(InputEvent::key(charcode::ESC));
			events.push_back(InputEvent::key(held_[1]));
		}
	}
	held_.clear();
}

} // namespace placard::terminal
