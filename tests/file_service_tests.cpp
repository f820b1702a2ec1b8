// The console's file service on a real file and on a program image in
// memory: reads, seeks, the end of the file and silent failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "pc/machine.h"
#include "pc/private/file_service.h"
#include "support/fakes.h"

namespace placard {
namespace {

using test::QuietDisplay;

// Checks the console's file calls against 1000 known bytes, once from a disk file and once from an
// image in memory, with the same expectations for both. Byte i holds i % 256, so a value read back
// hints at its place in the file. The fixture opens the file before the test body runs, and the
// calls then build on the position the last one left. Further tests cover failed opens and how the
// program finds its own file.
std::vector<uint8_t> sampleBytes()
{
	std::vector<uint8_t> bytes(1000);
	std::iota(bytes.begin(), bytes.end(), uint8_t{0});
	return bytes;
}

// Process id and counter keep the names apart, both between test processes running at once and
// between files of one process. The file goes with the object.
class TempFile {
public:
	explicit TempFile(const std::vector<uint8_t> &bytes)
	    : path_(std::filesystem::temp_directory_path() /
	            ("placard-file-test-" + std::to_string(::getpid()) + "-" +
	             std::to_string(counter_++)))
	{
		// The stream closes when the constructor returns, so the bytes are in the file before it
		// is opened for reading.
		std::ofstream out(path_, std::ios::binary);
		out.write(reinterpret_cast<const char *>(bytes.data()),
		          static_cast<std::streamsize>(bytes.size()));
	}
	~TempFile() { std::filesystem::remove(path_); }
	std::string path() const { return path_.string(); }

private:
	static inline int counter_ = 0;
	std::filesystem::path path_;
};

enum class Where { Disk, Memory };

// Names the case in test listings instead of dumping its bytes.
void PrintTo(Where where, std::ostream *os)
{
	*os << (where == Where::Disk ? "disk" : "memory");
}

class FileServiceTest : public ::testing::TestWithParam<Where> {
protected:
	// The body runs after the members are built, so file already exists when openFile is called.
	// machine is a pointer because its image depends on the test parameter.
	FileServiceTest()
	{
		ProgramImage image;
		if (GetParam() == Where::Memory)
			image.bytes = std::make_shared<const std::vector<uint8_t>>(sampleBytes());
		machine = std::make_unique<Machine>(settings, display, image);
		machine->console().openFile(file.path());
	}
	TextConsole &console() { return machine->console(); }

	Settings settings;
	QuietDisplay display;
	TempFile file{sampleBytes()};
	std::unique_ptr<Machine> machine;
};

TEST_P(FileServiceTest, ReadsSeeksAndStopsAtTheEnd)
{
	// The filler shows whether a read writes beyond its count: after ten bytes buf[10] is still
	// 0xEE.
	std::vector<uint8_t> buf(600, 0xEE);
	EXPECT_EQ(console().filePosition(), 0u);
	EXPECT_EQ(console().blockRead(buf.data(), 10), 10u);
	EXPECT_EQ(buf[0], 0);
	EXPECT_EQ(buf[9], 9);
	EXPECT_EQ(buf[10], 0xEE);
	EXPECT_EQ(console().filePosition(), 10u);

	console().seekFile(700);
	EXPECT_EQ(console().blockRead(buf.data(), 600), 300u); // short at the end
	EXPECT_EQ(buf[0], 700 % 256);
	EXPECT_EQ(buf[299], 999 % 256);
	// The position moves by the 300 bytes delivered, not by the 600 asked for.
	EXPECT_EQ(console().filePosition(), 1000u);
	EXPECT_EQ(console().blockRead(buf.data(), 600), 0u); // nothing past it
	EXPECT_EQ(buf[0], 700 % 256);

	console().seekFile(5000); // past the end is a place too
	EXPECT_EQ(console().filePosition(), 5000u);
	EXPECT_EQ(console().blockRead(buf.data(), 1), 0u);
	// Position plus count would overflow 32 bits here: 4294967295 + 600 wraps to 599, inside the
	// file, and would deliver data.
	console().seekFile(UINT32_MAX);
	EXPECT_EQ(console().blockRead(buf.data(), 600), 0u);
	console().seekFile(999);
	EXPECT_EQ(console().blockRead(buf.data(), 1), 1u);
	EXPECT_EQ(buf[0], 999 % 256);

	console().closeFile();
	EXPECT_EQ(console().filePosition(), 0u);
	EXPECT_EQ(console().blockRead(buf.data(), 5), 0u);
}

// Reads of a few bytes and of many, in any order, deliver the file's bytes
// as they are, whatever the disk read fetched ahead of them.
TEST_P(FileServiceTest, SmallAndLargeReadsDeliverTheFilesBytes)
{
	struct Read {
		uint32_t seekTo; // UINT32_MAX: where the last read left off
		uint32_t n;
		uint32_t delivered;
	};
	const uint32_t here = UINT32_MAX;
	const std::vector<Read> reads = {
	    {0, 1, 1},    {here, 1, 1},     {here, 4, 4}, {here, 600, 600}, {here, 1, 1},
	    {510, 5, 5},  {here, 300, 300}, {3, 2, 2},    {990, 1, 1},      {here, 20, 9},
	    {here, 1, 0}, {998, 600, 2},    {1000, 1, 0}, {0, 1000, 1000},
	};
	const std::vector<uint8_t> bytes = sampleBytes();
	uint32_t position = 0;
	for (const Read &r : reads) {
		if (r.seekTo != here) {
			console().seekFile(r.seekTo);
			position = r.seekTo;
		}
		std::vector<uint8_t> buf(r.n, 0xEE);
		ASSERT_EQ(console().blockRead(buf.data(), r.n), r.delivered) << position << " " << r.n;
		EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + r.delivered, bytes.begin() + position))
		    << position << " " << r.n;
		EXPECT_TRUE(
		    std::all_of(buf.begin() + r.delivered, buf.end(), [](uint8_t b) { return b == 0xEE; }));
		position += r.delivered;
		EXPECT_EQ(console().filePosition(), position);
	}
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileServiceTest,
                         ::testing::Values(Where::Disk, Where::Memory));

TEST(FileService, FailuresAreSilentAndHarmless)
{
	Settings settings;
	QuietDisplay display;
	Machine machine(settings, display);
	TextConsole &console = machine.console();
	std::vector<uint8_t> buf(8, 0xAB);
	// Nothing open yet.
	EXPECT_EQ(console.blockRead(buf.data(), 8), 0u);
	console.openFile("/nonexistent/placard/file");
	// With the open failed there is no file to seek in, so the position stays 0.
	console.seekFile(100);
	EXPECT_EQ(console.filePosition(), 0u);
	EXPECT_EQ(console.blockRead(buf.data(), 8), 0u);
	EXPECT_EQ(buf, std::vector<uint8_t>(8, 0xAB));
	console.closeFile();
	// A directory opens but cannot be read.
	console.openFile("/");
	EXPECT_EQ(console.blockRead(buf.data(), 8), 0u);
	EXPECT_EQ(buf, std::vector<uint8_t>(8, 0xAB));
	// The console itself is unaffected.
	console.writeString("ok");
	EXPECT_EQ(machine.screen().cell(2, 1).ch, 'k');
}

TEST(FileService, ProgramPathIsTheImagesOrTheRunningProgram)
{
	Settings settings;
	QuietDisplay display;
	// A path given in the image is returned as it stands.
	Machine named(settings, display, ProgramImage{"/some/announcement", nullptr});
	EXPECT_EQ(named.console().programPath(), "/some/announcement");

	Machine running(settings, display);
	const std::string self(running.console().programPath());
	EXPECT_EQ(self, std::filesystem::canonical("/proc/self/exe").string());
	// And it reads as the file it names: an ELF executable.
	running.console().openFile(self);
	// The first byte of an ELF file is 0x7F, so the letters are compared from the second.
	uint8_t magic[4] = {};
	EXPECT_EQ(running.console().blockRead(magic, 4), 4u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(magic + 1), 3), "ELF");
}

// The program finds itself by the path it was started by, made absolute,
// else through /proc; when both fail, the reason is given.
TEST(FileService, TheOwnFileIsFoundWithoutProc)
{
	struct Case {
		const char *procLink;
		const char *startedBy;
		std::string found;
		std::string why;
	};
	const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
	const std::string relative = std::filesystem::path(PLACARD_PLAYER_PATH)
	                                 .lexically_relative(std::filesystem::current_path());
	const std::string dotted = "./" + relative;
	const std::string absolute = std::filesystem::current_path().string() + "/" + relative;
	const std::vector<Case> cases = {
	    {"/proc/self/exe", nullptr, self, ""},
	    {"/proc/self/exe", "/no/announcement", self, ""},
	    {"/no/proc/self/exe", relative.c_str(), absolute, ""},
	    {"/no/proc/self/exe", dotted.c_str(), absolute, ""},
	    {"/no/proc/self/exe", PLACARD_PLAYER_PATH, PLACARD_PLAYER_PATH, ""},
	    {"/no/proc/self/exe", nullptr, "",
	     "/no/proc/self/exe cannot be read (No such file or directory), and the system gave no "
	     "path that the program was started by"},
	    {"/no/proc/self/exe", "/no/announcement", "",
	     "/no/proc/self/exe cannot be read (No such file or directory), nor can the path it was "
	     "started by, /no/announcement (No such file or directory)"},
	};
	for (const Case &c : cases) {
		std::string why;
		EXPECT_EQ(findOwnFile(c.procLink, c.startedBy, why), c.found) << c.procLink;
		EXPECT_EQ(why, c.why);
	}
}

} // namespace
} // namespace placard
