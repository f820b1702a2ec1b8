// The headless display driven directly: when the script's lines act, when
// snapshots are saved and what they hold, and when a finished script ends
// the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/display_factory.h"
#include "display/headless/private/headless_display.h"
#include "pc/machine.h"
#include "platform/text_console.h"
#include "support/fakes.h"
#include "support/screens.h"

namespace placard {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, with no newline translation. A file that cannot be opened
// gives an empty string, so a missing snapshot shows up as a failed comparison of its header.
std::string readFile(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// directory_iterator visits entries in no fixed order, so the names are sorted before they are
// returned; without that the comparisons with literal lists would depend on the file system.
std::vector<std::string> filesIn(const fs::path &folder)
{
	std::vector<std::string> names;
	for (const auto &entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

// Owns a fresh directory and deletes it, with all it holds, at the end of the scope. If the
// directory could not be made, path_ stays empty.
class TempFolder {
public:
	TempFolder()
	{
		// mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
		// writable array and holds the real path only after the call.
		char pattern[] = "/tmp/placard-headless-XXXXXX";
		if (mkdtemp(pattern) != nullptr)
			path_ = pattern;
	}
	~TempFolder()
	{
		// The error_code overload reports file system errors through its argument; the other one
		// would throw, and an exception leaving a destructor ends the whole test program.
		std::error_code ignored;
		fs::remove_all(path_, ignored);
	}
	const fs::path &path() const { return path_; }

private:
	fs::path path_;
};

using test::RecordingSink;

// gtest builds a new fixture for each test, so the folder, the screen and the log all start empty.
// Display and sink work on the same screen, which is how a key that reached the sink can be seen
// in a later snapshot.
class HeadlessDisplayTest : public testing::Test {
protected:
	// Parses the script and hands events and writer over to the display. The checks are EXPECT
	// because ASSERT returns without a value, which does not compile in a function that returns a
	// pointer. The writer is prepared before it is moved; an empty optional gives a display that
	// saves nothing.
	std::unique_ptr<HeadlessDisplay> make(std::string_view script, bool withSnapshots = true)
	{
		std::vector<ScriptEvent> events;
		const auto error = parseInputScript(script, events);
		EXPECT_EQ(error, std::nullopt);
		std::optional<SnapshotWriter> writer;
		if (withSnapshots) {
			writer.emplace(folder.path());
			EXPECT_EQ(writer->prepare(), std::nullopt);
		}
		return std::make_unique<HeadlessDisplay>(std::move(events), std::move(writer));
	}

	// Polls `display` from poll `from` to `to`, marking the poll number in
	// the beep count so that each snapshot tells when it was taken.
	void pollRange(Display &display, uint64_t from, uint64_t to)
	{
		// Both ends are included, so consecutive calls such as 1 to 2, 3 to 3 and 4 to 55 number
		// the polls without a gap or a repeat.
		for (uint64_t n = from; n <= to; ++n) {
			screen.beeps = static_cast<uint32_t>(n);
			display.poll(screen, sink, PollInfo{n, 0});
		}
	}

	// The header is cut at the first newline because the bytes after it are binary and may hold
	// further newlines. File numbers are padded to four digits, so snapshot 1 is read from
	// 0001.screen.
	std::string headerOf(int snapshot)
	{
		char name[16];
		std::snprintf(name, sizeof name, "%04d.screen", snapshot);
		const std::string bytes = readFile(folder.path() / name);
		return bytes.substr(0, bytes.find('\n'));
	}

	// Members are built in the order they are declared. The sink is constructed from the screen,
	// so the screen has to stand before it.
	TempFolder folder;
	Screen screen;
	RecordingSink sink{screen};
};

TEST_F(HeadlessDisplayTest, OneSnapshotAtEachDuePollBeforeItsLines)
{
	// The lines fall due at polls 3, 3, 5 and 55: +N counts from the line before, and a line
	// without a step comes 50 polls later. That makes three polls with something due, and three
	// snapshots before the final one.
	auto display = make("+3 key a\n+0 key b\n+2 snap\nkey c\n");
	display->start(screen, sink);
	pollRange(*display, 1, 2);
	EXPECT_EQ(sink.log, "");
	EXPECT_TRUE(filesIn(folder.path()).empty());

	pollRange(*display, 3, 3);
	EXPECT_EQ(sink.log, "key 97;key 98;");
	EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"0001.png", "0001.screen"}));
	// Saved before the keys: the top left cell is still blank.
	EXPECT_EQ(
	    readFile(folder.path() / "0001.screen")[sizeof("PLACARD-SCREEN 1 text 3 80 25 1 1 on 3")],
	    ' ');

	// Two lines are left in this range, the snap at poll 5 and key c at poll 55. The polls between
	// them save nothing, as the file list below shows.
	pollRange(*display, 4, 55);
	EXPECT_EQ(sink.log, "key 97;key 98;key 99;");
	display->finish(screen, 0);
	display->finish(screen, 0); // only one final snapshot
	EXPECT_EQ(filesIn(folder.path()),
	          (std::vector<std::string>{"0001.png", "0001.screen", "0002.png", "0002.screen",
	                                    "0003.png", "0003.screen", "0004.png", "0004.screen"}));
	// The last header field is the beep count, here the poll number: 3, 5 and 55. No poll happens
	// between the third snapshot and finish, so the fourth also says 55 and differs only in what
	// key c did to the screen.
	EXPECT_EQ(headerOf(1), "PLACARD-SCREEN 1 text 3 80 25 1 1 on 3");
	EXPECT_EQ(headerOf(2), "PLACARD-SCREEN 1 text 3 80 25 1 1 on 5");
	EXPECT_EQ(headerOf(3), "PLACARD-SCREEN 1 text 3 80 25 1 1 on 55");
	EXPECT_EQ(headerOf(4), "PLACARD-SCREEN 1 text 3 80 25 1 1 on 55");
	// sizeof counts the literal's closing zero, which stands in the place of the header's newline.
	// The index is therefore the first byte after the header, the character of the top left cell.
	EXPECT_EQ(
	    readFile(folder.path() / "0004.screen")[sizeof("PLACARD-SCREEN 1 text 3 80 25 1 1 on 55")],
	    'c');
	// These eight bytes are the signature that opens a PNG file.
	EXPECT_EQ(readFile(folder.path() / "0004.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(HeadlessDisplayTest, PollZeroLinesActInStartWithoutASnapshot)
{
	// The first two lines are due at poll 0, which comes before any call of poll, so start has to
	// run them. The release is due at poll 1 and is the first line to bring a snapshot, one .png
	// and one .screen file.
	auto display = make("+0 press left\n+0 move 5 -5\n+1 release left\n");
	display->start(screen, sink);
	EXPECT_EQ(sink.log, "down 1;move 5 -5;");
	EXPECT_TRUE(filesIn(folder.path()).empty());
	pollRange(*display, 1, 1);
	EXPECT_EQ(sink.log, "down 1;move 5 -5;up 1;");
	EXPECT_EQ(filesIn(folder.path()).size(), 2u);
}

TEST_F(HeadlessDisplayTest, WithoutASnapshotFolderLinesStillAct)
{
	// Without a writer neither the due line at poll 1 nor finish leaves a file, yet the break
	// still reaches the sink.
	auto display = make("+1 break\n", false);
	display->start(screen, sink);
	pollRange(*display, 1, 1);
	display->finish(screen, 255);
	EXPECT_EQ(sink.log, "break;");
	EXPECT_TRUE(filesIn(folder.path()).empty());
}

// Polls until the display ends the run; returns the poll that ended it.
uint64_t pollUntilEnded(Display &display, Screen &screen, InputSink &sink, std::string &stderrText,
                        int &status)
{
	// Capturing begins before the first poll and is closed after the catch, because the display
	// prints its message before ProgramEnded leaves poll. The counter lives outside the try block
	// so that the ending poll is still known afterwards. The upper bound stops a display that
	// never ends; status then keeps the caller's value.
	testing::internal::CaptureStderr();
	uint64_t n = 1;
	try {
		for (; n < 1'000'000; ++n)
			display.poll(screen, sink, PollInfo{n, 0});
	} catch (const ProgramEnded &ended) {
		status = ended.code;
	}
	stderrText = testing::internal::GetCapturedStderr();
	return n;
}

TEST_F(HeadlessDisplayTest, AFinishedScriptEndsTheRunTenThousandPollsAfterItsLastLine)
{
	struct Case {
		const char *script;
		uint64_t endingPoll;
	};
	// The ending poll is the last due poll plus 10,001: ten thousand polls go by and the next one
	// throws. An empty script counts as if its last line were at poll 0. For the two snap lines,
	// due at 50 and 100, that gives 10,101.
	const Case cases[] = {
	    {"", 10'001},
	    {"+0 press left\n", 10'001},
	    {"+7 key a\n+0 key b\n", 10'008},
	    {"snap\nsnap\n", 10'101},
	};
	for (const Case &c : cases) {
		auto display = make(c.script, false);
		display->start(screen, sink);
		std::string stderrText;
		// A value the display does not use here, so a run that never threw cannot pass for one
		// that ended with status 3.
		int status = -1;
		EXPECT_EQ(pollUntilEnded(*display, screen, sink, stderrText, status), c.endingPoll)
		    << c.script;
		EXPECT_EQ(status, 3);
		EXPECT_EQ(stderrText, "input script ended while waiting for input\n");
	}
}

TEST(SnapshotFile, GraphicsScreenBytes)
{
	// Mode 13, three pixels wide and two high, with 16 colours.
	Screen screen = test::graphicsScreen(13, 3, 2, 16);
	screen.palette[1] = {1, 2, 3};
	screen.palette[15] = {63, 62, 61};
	screen.palette[16] = {9, 9, 9}; // at or above the colour count: shows black
	screen.palette[255] = {63, 63, 63};
	screen.pixels = {0, 1, 15, 15, 1, 0};
	screen.beeps = 2;

	std::string expected = "PLACARD-SCREEN 1 graphics 13 3 2 2\n";
	// The palette block has 256 entries of three bytes, whatever the colour count. Entry 1 starts
	// at byte 3 and entry 15 at byte 45. Components are stored as they are, from 0 to 63, and
	// entries 16 and 255 come out as zeros although the screen sets them.
	std::string palette(768, '\0');
	palette[3] = 1, palette[4] = 2, palette[5] = 3;
	palette[45] = 63, palette[46] = 62, palette[47] = 61;
	expected += palette;
	// Pixels follow row by row, one byte each; octal 17 is colour 15. The explicit length is
	// needed because the string begins with a zero byte, where a plain literal would stop.
	expected += std::string("\0\1\17\17\1\0", 6);
	EXPECT_EQ(encodeScreenFile(screen), expected);
}

TEST(SnapshotFile, TextScreenBytes)
{
	Screen screen;
	// Columns and rows count from 1, so these are the first cell, the end of the first row and the
	// start of the last row.
	screen.cell(1, 1) = {'A', 0x1E};
	screen.cell(80, 1) = {0xDB, 0x8F};
	screen.cell(1, 25) = {0, 0x00};
	screen.cursorCol = 80;
	screen.cursorRow = 25;
	screen.beeps = 12;
	const std::string header = "PLACARD-SCREEN 1 text 3 80 25 80 25 on 12\n";
	std::string bytes = encodeScreenFile(screen);
	// 80 x 25 cells of two bytes, character then attribute, make 4000 bytes.
	ASSERT_EQ(bytes.size(), header.size() + 4000);
	EXPECT_EQ(bytes.substr(0, header.size()), header);
	const std::string cells = bytes.substr(header.size());
	EXPECT_EQ(cells.substr(0, 4), "A\x1E \x07");
	// Column 80 of row 1 lies at 79 * 2 = 158, and column 1 of row 2 follows at once, with no
	// padding between rows. Row 25 starts at 24 * 160 = 3840. An untouched cell is a space with
	// attribute 7, while a character 0 that was set stays 0.
	EXPECT_EQ(cells.substr(158, 4), "\xDB\x8F \x07");
	EXPECT_EQ(cells.substr(3840, 4), std::string("\0\0 \x07", 4));
	EXPECT_EQ(cells.substr(3998, 2), " \x07");

	// Bit 5 of the cursor start line hides the cursor on PC text hardware; the position is still
	// written, only the word changes to off.
	screen.cursorStart = 0x20;
	screen.kind = ScreenKind::Text;
	bytes = encodeScreenFile(screen);
	EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "PLACARD-SCREEN 1 text 3 80 25 80 25 off 12");
}

TEST(SnapshotFolder, IsCreatedAndClearedOfAnEarlierRun)
{
	TempFolder folder;
	const fs::path shots = folder.path() / "a" / "b";
	fs::create_directories(shots);
	// Each temporary stream closes at the end of its statement, so the files are complete before
	// prepare runs. Numbered names with four or more digits go, and so does the hidden .part file;
	// 001.png has too few digits and 0001.screen.bak has a further ending, so both stay.
	for (const char *name : {"0001.screen", "0001.png", "12345.screen", ".0002.png.part",
	                         "notes.txt", "001.png", "0001.screen.bak"})
		std::ofstream(shots / name) << "old";
	SnapshotWriter writer(shots);
	ASSERT_EQ(writer.prepare(), std::nullopt);
	EXPECT_EQ(filesIn(shots),
	          (std::vector<std::string>{"0001.screen.bak", "001.png", "notes.txt"}));

	// Neither of these two directories exists yet, so prepare has to make the parent as well.
	SnapshotWriter fresh(folder.path() / "new" / "deeper");
	ASSERT_EQ(fresh.prepare(), std::nullopt);
	EXPECT_TRUE(fs::is_directory(folder.path() / "new" / "deeper"));
}

TEST(SnapshotFolder, ThatCannotBeMadeIsAnError)
{
	TempFolder folder;
	std::ofstream(folder.path() / "file") << "x";
	SnapshotWriter writer(folder.path() / "file");
	EXPECT_EQ(writer.prepare(), "snapshot folder " + (folder.path() / "file").string() +
	                                ": cannot create it: a file of that name is in the way");
	SnapshotWriter below(folder.path() / "file" / "below");
	const auto error = below.prepare();
	ASSERT_TRUE(error.has_value());
	// Searching backwards from position 0 can match only there, so a result of 0 means the message
	// starts with this text. The rest is the system's own wording and is left open.
	EXPECT_EQ(error->rfind("snapshot folder " + (folder.path() / "file" / "below").string() +
	                           ": cannot create it: ",
	                       0),
	          0u);
}

TEST(HeadlessFactory, ReadsTheScriptAndMakesTheFolder)
{
	TempFolder folder;
	const fs::path script = folder.path() / "script";
	std::ofstream(script) << "+2 key x\n";
	Settings settings;
	settings.inputScript = script.string();
	settings.snapshotDir = (folder.path() / "shots").string();
	std::string error;
	auto display = makeHeadlessDisplay(settings, error);
	ASSERT_NE(display, nullptr) << error;
	EXPECT_STREQ(display->name(), "headless");
	EXPECT_TRUE(fs::is_directory(folder.path() / "shots"));

	Screen screen;
	RecordingSink sink(screen);
	display->start(screen, sink);
	display->poll(screen, sink, PollInfo{1, 0});
	display->poll(screen, sink, PollInfo{2, 0});
	EXPECT_EQ(sink.log, "key 120;");
	EXPECT_EQ(filesIn(folder.path() / "shots"),
	          (std::vector<std::string>{"0001.png", "0001.screen"}));

	std::ofstream(script) << "snap\n\n  # bad below\nkey Escape\n";
	EXPECT_EQ(makeHeadlessDisplay(settings, error), nullptr);
	EXPECT_EQ(error, "input script " + script.string() + " line 4: unknown key 'Escape'");
}

// On the emulated PC: the first poll that reads a key sees it, and a
// program that goes on waiting ends at the script-end poll, with the final
// snapshot saved after its last output.
TEST(HeadlessOnMachine, KeysArriveAtTheirPollAndTheWaitEndsAfterTheScript)
{
	TempFolder folder;
	std::vector<ScriptEvent> script;
	ASSERT_EQ(parseInputScript("+3 key a\n", script), std::nullopt);
	SnapshotWriter writer(folder.path());
	ASSERT_EQ(writer.prepare(), std::nullopt);
	HeadlessDisplay display(std::move(script), std::move(writer));
	Settings settings;
	// The machine drives the same display the tests above poll by hand, so poll numbers now come
	// from the program waiting for keys.
	Machine machine(settings, display);
	uint64_t keyPoll = 0;
	testing::internal::CaptureStderr();
	const int status = machine.run([&](GraphicsKit &, TextConsole &console) {
		EXPECT_EQ(console.readKey(), 'a');
		keyPoll = machine.polls();
		console.writeString("waiting");
		// No key is left in the script, so this call never returns: the display ends the run from
		// inside it, and run gives back status 3. The last line was due at poll 3, hence 3 +
		// 10,001 = 10,004 polls.
		console.readKey();
	});
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "input script ended while waiting for input\n");
	EXPECT_EQ(status, 3);
	EXPECT_EQ(keyPoll, 3u);
	EXPECT_EQ(machine.polls(), 10'004u); // the ending poll does not return
	EXPECT_EQ(filesIn(folder.path()),
	          (std::vector<std::string>{"0001.png", "0001.screen", "0002.png", "0002.screen"}));
	const std::string last = readFile(folder.path() / "0002.screen");
	EXPECT_EQ(last.substr(0, last.find('\n')), "PLACARD-SCREEN 1 text 3 80 25 8 1 on 0");
	// The literal is split because the a would otherwise be read as a further hex digit of the
	// escape before it. The seven letters of the output leave the cursor in column 8, as the
	// header says.
	EXPECT_EQ(last.substr(last.find('\n') + 1, 4), "w\x07"
	                                               "a\x07");
}

} // namespace
} // namespace placard
