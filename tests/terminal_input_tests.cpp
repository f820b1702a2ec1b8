// The terminal input decoder: key sequences of the common terminals, mouse
// reports, UTF-8, split sequences and the lone Esc.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "display/terminal/private/escape_decoder.h"

namespace placard::terminal {

// GoogleTest finds this overload by argument-dependent lookup and uses it to print events in
// failed comparisons. The casts to int make codes and buttons print as numbers.
void PrintTo(const InputEvent &e, std::ostream *os)
{
	*os << "{kind " << static_cast<int>(e.kind) << " code " << int(e.code) << " action "
	    << static_cast<int>(e.action) << " button " << int(e.button) << " at " << e.col << ","
	    << e.row << "}";
}

namespace {

using E = InputEvent;

// Feeds everything at once to a fresh decoder, then flushes it, so the result includes what the
// decoder would still hold back at the end, such as a lone Esc.
std::vector<InputEvent> decode(const std::string &bytes)
{
	EscapeDecoder decoder;
	std::vector<InputEvent> events;
	decoder.feed(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), events);
	decoder.flush(events);
	return events;
}

struct Case {
	const char *name;
	// A std::string rather than a char pointer, because one case contains a zero byte and must
	// give its length explicitly.
	std::string bytes;
	std::vector<InputEvent> events;
};

TEST(TerminalInput, SequencesBecomeKeysAndMouseReports)
{
	// Extended codes are PC scan codes, so Up is 72 whichever sequence brought it, and modifiers
	// such as the 5 in "1;5B" are dropped. In SGR reports, 32 added to the button number marks
	// motion, 64 and 65 are the wheel, and a final m instead of M is a release. X10 reports add 32
	// to each value: in " #$" the bytes 32, 35 and 36 mean button 0, column 3, row 4. X10 doesn't
	// say which button was let go, hence ReleaseAll.
	const std::vector<Case> cases = {
	    {"xterm arrows",
	     "\x1b[A\x1b[B\x1b[C\x1b[D",
	     {E::extended(72), E::extended(80), E::extended(77), E::extended(75)}},
	    {"application arrows",
	     "\x1bOA\x1bOB\x1bOC\x1bOD",
	     {E::extended(72), E::extended(80), E::extended(77), E::extended(75)}},
	    {"modified arrow", "\x1b[1;5B", {E::extended(80)}},
	    {"xterm Home End",
	     "\x1b[H\x1b[F\x1bOH\x1bOF",
	     {E::extended(71), E::extended(79), E::extended(71), E::extended(79)}},
	    {"vt220 editing keys",
	     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
	     {E::extended(71), E::extended(82), E::extended(83), E::extended(79), E::extended(73),
	      E::extended(81)}},
	    {"rxvt Home End", "\x1b[7~\x1b[8~", {E::extended(71), E::extended(79)}},
	    {"rxvt shifted and control forms", "\x1b[5$\x1b[6^", {E::extended(73), E::extended(81)}},
	    {"F1 to F4 as SS3",
	     "\x1bOP\x1bOQ\x1bOR\x1bOS",
	     {E::extended(59), E::extended(60), E::extended(61), E::extended(62)}},
	    {"F1 to F5 vt220",
	     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
	     {E::extended(59), E::extended(60), E::extended(61), E::extended(62), E::extended(63)}},
	    {"F6 to F10",
	     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
	     {E::extended(64), E::extended(65), E::extended(66), E::extended(67), E::extended(68)}},
	    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {E::extended(59), E::extended(63)}},
	    {"modified F1", "\x1b[1;2P", {E::extended(59)}},
	    {"Shift+Tab", "\x1b[Z", {E::extended(15)}},
	    {"unknown sequences are dropped", "\x1b[200~x\x1b[?1;2c\x1b[I", {E::key('x')}},
	    {"Enter, Tab, both Backspaces",
	     "\r\t\x7f\x08",
	     {E::key(13), E::key(9), E::key(8), E::key(8)}},
	    {"Ctrl+C is Ctrl-Break", "a\x03", {E::key('a'), E::ctrlBreak()}},
	    {"Ctrl+Space gives no 0", std::string("\0b", 2), {E::key('b')}},
	    {"Ctrl+letter", "\x01\x1a", {E::key(1), E::key(26)}},
	    {"Esc then a key (Alt+x)", "\x1bx", {E::key(27), E::key('x')}},
	    {"two Esc", "\x1b\x1b", {E::key(27), E::key(27)}},
	    {"Esc before a sequence", "\x1b\x1b[A", {E::key(27), E::extended(72)}},
	    {"lone Esc at the end", "\x1b", {E::key(27)}},
	    {"Alt+[ at the end", "\x1b[", {E::key(27), E::key('[')}},
	    {"Alt+O at the end", "\x1bO", {E::key(27), E::key('O')}},
	    {"UTF-8 to code page 437",
	     "\xc3\xa9\xe2\x86\x93\xe2\x95\x90",
	     {E::key(0x82), E::key(25), E::key(0xcd)}},
	    {"UTF-8 outside code page 437 is ignored",
	     "\xe2\x82\xac"
	     "a",
	     {E::key('a')}},
	    {"broken UTF-8 is dropped", "\xc3(\xff", {E::key('(')}},
	    {"SGR press, motion, release",
	     "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;6m",
	     {E::mouse(MouseAction::Press, 10, 5, MouseButton::Left),
	      E::mouse(MouseAction::Move, 11, 5),
	      E::mouse(MouseAction::Release, 11, 6, MouseButton::Left)}},
	    {"SGR right and middle buttons",
	     "\x1b[<2;1;1M\x1b[<1;1;1M",
	     {E::mouse(MouseAction::Press, 1, 1, MouseButton::Right),
	      E::mouse(MouseAction::Press, 1, 1, MouseButton::Middle)}},
	    {"SGR motion without button", "\x1b[<35;200;60M", {E::mouse(MouseAction::Move, 200, 60)}},
	    {"SGR wheel",
	     "\x1b[<64;3;4M\x1b[<65;3;4M",
	     {E::mouse(MouseAction::WheelUp, 3, 4), E::mouse(MouseAction::WheelDown, 3, 4)}},
	    {"X10 press and release",
	     "\x1b[M #$\x1b[M##$",
	     {E::mouse(MouseAction::Press, 3, 4, MouseButton::Left),
	      E::mouse(MouseAction::ReleaseAll, 3, 4)}},
	    {"unfinished sequence is dropped", "\x1b[1;", {}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(decode(c.bytes), c.events) << c.name;
}

TEST(TerminalInput, SequencesSplitAcrossReadsAreHeldBack)
{
	// Each entry is one complete sequence, so no proper prefix of it may yield an event.
	const std::vector<std::string> whole = {"\x1b[A",       "\x1b[21~", "\x1b[<0;120;45M",
	                                        "\xe2\x86\x93", "\x1bOP",   "\x1b[M #$"};
	for (const std::string &bytes : whole) {
		const std::vector<InputEvent> expected = decode(bytes);
		// An empty expectation would let the comparison below pass without proving anything.
		ASSERT_FALSE(expected.empty());
		// Tries every inner cut; "\x1b[A" is split after 1 and after 2 bytes. The second leaves
		// Esc and '[', which a flush would turn into two keys, but without a flush they must wait
		// for the rest.
		for (size_t cut = 1; cut < bytes.size(); ++cut) {
			EscapeDecoder decoder;
			std::vector<InputEvent> events;
			decoder.feed(reinterpret_cast<const uint8_t *>(bytes.data()), cut, events);
			EXPECT_TRUE(events.empty()) << "cut " << cut << " of " << bytes.size();
			EXPECT_TRUE(decoder.pending());
			decoder.feed(reinterpret_cast<const uint8_t *>(bytes.data()) + cut, bytes.size() - cut,
			             events);
			EXPECT_EQ(events, expected) << "cut " << cut;
			EXPECT_FALSE(decoder.pending());
		}
	}
}

TEST(TerminalInput, LoneEscWaitsForTheTimeout)
{
	EscapeDecoder decoder;
	std::vector<InputEvent> events;
	const uint8_t esc = 0x1b;
	decoder.feed(&esc, 1, events);
	EXPECT_TRUE(events.empty());
	EXPECT_TRUE(decoder.pending());
	// The flush stands for the timeout: the decoder itself has no clock here, and its caller
	// decides that no more bytes are coming.
	decoder.flush(events);
	EXPECT_EQ(events, std::vector<InputEvent>{E::key(27)});
	EXPECT_FALSE(decoder.pending());
	// After the flush the decoder starts afresh.
	events.clear();
	// Had the Esc still been remembered, these two bytes would complete an Up arrow, extended code
	// 72, instead of giving two plain keys.
	const std::string up = "[A";
	decoder.feed(reinterpret_cast<const uint8_t *>(up.data()), up.size(), events);
	EXPECT_EQ(events, (std::vector<InputEvent>{E::key('['), E::key('A')}));
}

TEST(TerminalInput, OverlongSequenceDoesNotHoldInputForever)
{
	EscapeDecoder decoder;
	std::vector<InputEvent> events;
	// A sequence with 100 parameter digits and its final byte. There is no flush afterwards, so
	// the decoder has to give up on the sequence by itself.
	std::string bytes = "\x1b[" + std::string(100, '1') + "q";
	decoder.feed(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), events);
	// What follows the cut is read as keys; nothing is held back.
	EXPECT_FALSE(decoder.pending());
	ASSERT_FALSE(events.empty());
	EXPECT_EQ(events.back(), E::key('q'));
}

TEST(TerminalInput, AnyBytesGiveOnlyValidEvents)
{
	// Random bytes in random pieces, with many Esc and '[' among them.
	const std::set<int> scanCodes = {15, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
	                                 71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
	// The fixed seed makes each run produce the same bytes, so a failure can be repeated.
	std::mt19937 random(437);
	// One decoder serves all rounds, so a sequence begun in one piece may be continued or broken
	// by the next.
	EscapeDecoder decoder;
	std::vector<InputEvent> events;
	for (int round = 0; round < 2000; ++round) {
		// From 0 to 11 bytes; an empty feed is part of the test.
		std::vector<uint8_t> bytes(random() % 12);
		for (uint8_t &b : bytes) {
			// Esc, '[' and '<' each get one chance in eight, and the other five give a random
			// byte. Uniform bytes would seldom form the start of a sequence.
			const unsigned pick = random() % 8;
			b = pick == 0   ? 0x1b
			    : pick == 1 ? '['
			    : pick == 2 ? '<'
			                : static_cast<uint8_t>(random());
		}
		decoder.feed(bytes.data(), bytes.size(), events);
		// Flushing only in some rounds tests both ways on: partial input that is carried over and
		// partial input that is forced out.
		if (round % 7 == 0)
			decoder.flush(events);
	}
	// Forces out whatever the last round left, so that nothing may be pending and those events are
	// checked too.
	decoder.flush(events);
	EXPECT_FALSE(decoder.pending());
	ASSERT_FALSE(events.empty());
	for (const InputEvent &e : events) {
		if (e.kind == InputEventKind::Key) {
			EXPECT_NE(e.code, 0) << "a 0 would read as the start of an extended key";
		}
		// The set holds exactly the scan codes that the sequence table above expects: Shift+Tab,
		// F1 to F10, and the arrow and editing keys.
		if (e.kind == InputEventKind::ExtendedKey) {
			EXPECT_TRUE(scanCodes.count(e.code) == 1) << int(e.code);
		}
		// Mouse positions count from 1. Random X10 bytes can fall below that: a column byte of 32
		// stands for 0, and such a report must not come out as an event with that position.
		if (e.kind == InputEventKind::Mouse) {
			EXPECT_GE(e.col, 1);
			EXPECT_GE(e.row, 1);
		}
	}
}

} // namespace
} // namespace placard::terminal
