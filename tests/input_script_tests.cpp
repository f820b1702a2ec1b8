// The headless input script: its line forms, the poll arithmetic of `+N`,
// the errors for bad lines, and how events reach the input sink.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/headless/private/input_script.h"
#include "support/fakes.h"

namespace placard {
namespace {

// One event as a short text, so that expectations read as a table.
std::string describe(const ScriptEvent &e)
{
	// The due poll comes first, then the action with its values. Numbers are cast to int so that a
	// byte-sized field prints as a number and not as a character.
	std::ostringstream out;
	out << e.due << ' ';
	switch (e.action) {
	case ScriptAction::Keys:
		out << "keys";
		// The step through uint8_t keeps bytes above 127 positive where char is signed: code 255
		// prints as 255, not -1.
		for (char c : e.keys)
			out << ' ' << static_cast<int>(static_cast<uint8_t>(c));
		break;
	case ScriptAction::ExtendedKey:
		out << "ext " << static_cast<int>(e.scanCode);
		break;
	case ScriptAction::Move:
		out << "move " << e.dx << ' ' << e.dy;
		break;
	case ScriptAction::Press:
		out << "press " << static_cast<int>(e.button);
		break;
	case ScriptAction::Release:
		out << "release " << static_cast<int>(e.button);
		break;
	case ScriptAction::Break:
		out << "break";
		break;
	case ScriptAction::Snap:
		out << "snap";
		break;
	}
	return out.str();
}

// Parses a script that must be valid and describes its events in order. The message after
// EXPECT_EQ is built only when the check fails, and only then does error hold a value to read.
std::vector<std::string> parsed(std::string_view text)
{
	std::vector<ScriptEvent> events;
	const auto error = parseInputScript(text, events);
	EXPECT_EQ(error, std::nullopt) << "line " << error->line << ": " << error->message;
	std::vector<std::string> out;
	for (const auto &e : events)
		out.push_back(describe(e));
	return out;
}

using Lines = std::vector<std::string>;

TEST(InputScript, EachEventForm)
{
	// No line has a step, so each falls 50 polls after the one before, and the first at 50. Named
	// keys without a character become extended scan codes, the space at the end of the text line
	// is kept, and the buttons are the bits 1, 2 and 4.
	EXPECT_EQ(parsed("key a\n"
	                 "key Esc\n"
	                 "key Up\n"
	                 "code 0\n"
	                 "code 255\n"
	                 "ext 59\n"
	                 "text Hi there \n"
	                 "move -5 +7\n"
	                 "press left\n"
	                 "release right\n"
	                 "press middle\n"
	                 "break\n"
	                 "snap\n"),
	          (Lines{"50 keys 97", "100 keys 27", "150 ext 72", "200 keys 0", "250 keys 255",
	                 "300 ext 59", "350 keys 72 105 32 116 104 101 114 101 32", "400 move -5 7",
	                 "450 press 1", "500 release 2", "550 press 4", "600 break", "650 snap"}));
}

TEST(InputScript, KeyNames)
{
	struct Case {
		const char *line;
		const char *event;
	};
	// Names match in either case, but a single character is taken exactly, so A is 65. After key,
	// # and + are plain characters and start neither a comment nor a step. F1 to F10 are the scan
	// codes 59 to 68.
	const Case cases[] = {
	    {"key !", "keys 33"},        {"key ~", "keys 126"},    {"key #", "keys 35"},
	    {"key +", "keys 43"},        {"key A", "keys 65"},     {"key Esc", "keys 27"},
	    {"key ESC", "keys 27"},      {"key Enter", "keys 13"}, {"key Tab", "keys 9"},
	    {"key backspace", "keys 8"}, {"key Space", "keys 32"}, {"key Up", "ext 72"},
	    {"key Down", "ext 80"},      {"key left", "ext 75"},   {"key Right", "ext 77"},
	    {"key Home", "ext 71"},      {"key End", "ext 79"},    {"key PgUp", "ext 73"},
	    {"key pgdn", "ext 81"},      {"key Ins", "ext 82"},    {"key Del", "ext 83"},
	    {"key F1", "ext 59"},        {"key f2", "ext 60"},     {"key F9", "ext 67"},
	    {"key F10", "ext 68"},
	};
	// The +0 puts each event at poll 0, so the expected text needs only that prefix.
	for (const Case &c : cases)
		EXPECT_EQ(parsed(std::string("+0 ") + c.line), Lines{std::string("0 ") + c.event})
		    << c.line;
}

TEST(InputScript, StepsCommentsAndBlankLines)
{
	// Comments and blank lines do not move the clock. The running poll is 7, 7 again for +0, 57
	// after the default step, 57 for the second +0 and 180 after +123. Tabs, repeated spaces and a
	// carriage return around the words are skipped, and the last line needs no newline.
	EXPECT_EQ(parsed("# a comment\n"
	                 "\n"
	                 "   \t\n"
	                 "  # an indented comment\n"
	                 "+7 snap\n"
	                 "+0 key a\n"
	                 "snap\n"
	                 "\t+0\tkey   b  \r\n"
	                 "+123 snap"),
	          (Lines{"7 snap", "7 keys 97", "57 snap", "57 keys 98", "180 snap"}));
	EXPECT_EQ(parsed("snap\n+0 snap\n"), (Lines{"50 snap", "50 snap"}));
	EXPECT_EQ(parsed("+0 press left\n+0 snap\n+1 snap\n"),
	          (Lines{"0 press 1", "0 snap", "1 snap"}));
	EXPECT_EQ(parsed(""), Lines{});
	// The first three bytes are a UTF-8 byte order mark, which must not keep the # from starting a
	// comment.
	EXPECT_EQ(parsed("\xEF\xBB\xBF# only a comment\n\n"), Lines{});
}

TEST(InputScript, TextKeepsTheRestOfTheLineAfterOneSpace)
{
	// The first space only ends the word text, so the second one is typed as 32, and the # further
	// on is typed too. A carriage return at the end of the line belongs to the line ending and is
	// dropped.
	EXPECT_EQ(parsed("+0 text  a#b"), (Lines{"0 keys 32 97 35 98"}));
	EXPECT_EQ(parsed("+0 text x\r\n"), (Lines{"0 keys 120"}));
	EXPECT_EQ(parsed("+0 TEXT key a"), (Lines{"0 keys 107 101 121 32 97"}));
}

TEST(InputScript, BadLinesNameTheirLine)
{
	struct Case {
		const char *script;
		int line;
		const char *message;
	};
	const Case cases[] = {
	    {"snap\n\n# c\njump\n", 4, "unknown event 'jump'"},
	    {"keys a", 1, "unknown event 'keys'"},
	    {"snap\nkey", 2, "key needs one key name"},
	    {"key a b", 1, "key needs one key name"},
	    {"key Escape", 1, "unknown key 'Escape'"},
	    {"key F11", 1, "unknown key 'F11'"},
	    {"key \xC3\xA9", 1, "unknown key '\xC3\xA9'"},
	    {"code 256", 1, "code '256' is not a number from 0 to 255"},
	    {"code -1", 1, "code '-1' is not a number from 0 to 255"},
	    {"code 0x41", 1, "code '0x41' is not a number from 0 to 255"},
	    {"code", 1, "code needs one number from 0 to 255"},
	    {"ext 300", 1, "ext '300' is not a number from 0 to 255"},
	    {"ext 1 2", 1, "ext needs one number from 0 to 255"},
	    {"move 5", 1, "move needs two numbers, DX and DY"},
	    {"move 1 two", 1, "move 'two' is not a number from -32768 to 32767"},
	    {"move 40000 0", 1, "move '40000' is not a number from -32768 to 32767"},
	    {"press", 1, "press needs one button: left, right or middle"},
	    {"release both", 1, "unknown button 'both': use left, right or middle"},
	    {"break now", 1, "break takes nothing after it, found 'now'"},
	    {"snap 2", 1, "snap takes nothing after it, found '2'"},
	    {"text", 1, "text needs a string after one space"},
	    {"text ", 1, "text needs a string after one space"},
	    {"text caf\xC3\xA9", 1, "text holds a character that is not ASCII"},
	    {"+x snap", 1, "'+x' is not '+' and a number of polls"},
	    {"+ snap", 1, "'+' is not '+' and a number of polls"},
	    {"+-3 snap", 1, "'+-3' is not '+' and a number of polls"},
	    {"+5snap", 1, "'+5snap' is not '+' and a number of polls"},
	    {"-5 snap", 1, "unknown event '-5'"},
	    {"snap\n+5", 2, "'+5' has no event after it"},
	    {"+99999999999999999999 snap", 1, "'+99999999999999999999' is more than 100000000 polls"},
	    {"+100000001 snap", 1, "'+100000001' is more than 100000000 polls"},
	    {"snap\r\nsnap\r\nbad\r\n", 3, "unknown event 'bad'"},
	};
	for (const Case &c : cases) {
		std::vector<ScriptEvent> events;
		const auto error = parseInputScript(c.script, events);
		// This has to be an ASSERT, since the next two checks read through error and must not run
		// when it is empty.
		ASSERT_TRUE(error.has_value()) << c.script;
		EXPECT_EQ(error->line, c.line) << c.script;
		EXPECT_EQ(error->message, c.message) << c.script;
	}
}

// Gives each test its own script file on disk. SetUp creates it empty and TearDown deletes it, so
// tests can write it as often as they need.
class ScriptFile : public testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/placard-script-XXXXXX";
		// mkstemp both creates and opens the file, and fills in the real name in the array. Only
		// the name is wanted, so the descriptor is closed at once and write opens the file again
		// by path.
		const int fd = mkstemp(pattern);
		ASSERT_GE(fd, 0);
		close(fd);
		path_ = pattern;
	}
	void TearDown() override { std::filesystem::remove(path_); }
	// Replaces the whole content. The temporary stream is flushed and closed when the statement
	// ends, so a read that follows sees all of it; binary mode keeps the line endings as given.
	void write(const std::string &text) { std::ofstream(path_, std::ios::binary) << text; }

	std::string path_;
};

TEST_F(ScriptFile, IsReadAndParsed)
{
	write("+2 key a\nsnap\n");
	std::vector<ScriptEvent> events;
	ASSERT_EQ(readInputScript(path_, events), std::nullopt);
	ASSERT_EQ(events.size(), 2u);
	// Due at 2 + 50 = 52. The event also remembers the script line it came from, counted from 1.
	EXPECT_EQ(describe(events[1]), "52 snap");
	EXPECT_EQ(events[1].line, 2);
}

TEST_F(ScriptFile, ErrorsNameTheFileAndTheLine)
{
	write("snap\n# fine\n\n\n\n\njump\n");
	std::vector<ScriptEvent> events;
	EXPECT_EQ(readInputScript(path_, events),
	          "input script " + path_ + " line 7: unknown event 'jump'");

	// Opening and reading fail separately, and such errors name the file but no line. A directory
	// can be opened, yet reading it fails, which is how /tmp reaches the second message.
	EXPECT_EQ(readInputScript(path_ + ".missing", events),
	          "input script " + path_ + ".missing: cannot open it: No such file or directory");
	EXPECT_EQ(readInputScript("/tmp", events), "input script /tmp: cannot read it: Is a directory");
}

using test::RecordingSink;

TEST(InputScript, EventsReachTheSink)
{
	std::vector<ScriptEvent> events;
	// One text line is a single event that sends two keys. A key with a scan code goes through the
	// sink's ext call, and snap leaves nothing in the log.
	ASSERT_EQ(parseInputScript("text ab\nkey PgDn\ncode 0\nmove 3 -4\npress right\nrelease right\n"
	                           "break\nsnap\n",
	                           events),
	          std::nullopt);
	RecordingSink sink;
	// The events are applied one after another without regard to their due polls; waiting for
	// those is the display's work.
	for (const auto &e : events)
		applyScriptEvent(e, sink);
	EXPECT_EQ(sink.log, "key 97;key 98;ext 81;key 0;move 3 -4;down 2;up 2;break;");
}

} // namespace
} // namespace placard
