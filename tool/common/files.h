// Files of the authoring tool: reading inputs with a limit, writing outputs
// so that they appear complete or not at all and never destroy what they
// must not replace, and finding the player. Written in files.cpp (the
// outputs and the player), file_reading.cpp, folder_output.cpp and
// scratch_folder.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace placard {

// The most the tool reads of an image file.
constexpr std::size_t IMAGE_READ_LIMIT = std::size_t(256) << 20;

// Reads at most `limit` bytes of a regular file or a pipe. A folder, a
// device or a socket, and a file larger than `limit`, are errors at once.
// Throws ToolError naming the file.
std::vector<uint8_t> readFileBytes(const std::string &path, std::size_t limit);
std::string readTextFile(const std::string &path, std::size_t limit);

// What an output is made of, given piece by piece to `write`, so that a
// large output need not be in memory as a whole. `write` throws ToolError
// when the file cannot take the bytes.
using ByteWriter = std::function<void(std::span<const uint8_t>)>;
using FileFiller = std::function<void(const ByteWriter &write)>;

// A file's bytes without reading them all into memory: mapped, so that only
// the pages looked at are read. Throws ToolError naming the file.
class MappedFile {
public:
	static std::shared_ptr<const MappedFile> open(const std::string &path);
	// Bytes held in memory instead (the fuzzers, the tests).
	static std::shared_ptr<const MappedFile> of(std::vector<uint8_t> bytes);
	// Bytes that the tool makes itself and reads as it reads a file (a web
	// page's Package, inflated): written by `fill` into a private file that
	// has no name (in TMPDIR, else /tmp), which is then mapped. Blocks of
	// zeros are left as holes. Nothing is left behind on any failure, signal
	// or kill. `what` names the bytes in errors; throws ToolError.
	static std::shared_ptr<const MappedFile> made(const std::string &what, const FileFiller &fill);
	~MappedFile();
	MappedFile(const MappedFile &) = delete;
	MappedFile &operator=(const MappedFile &) = delete;

	std::span<const uint8_t> bytes() const { return {data_, size_}; }
	// The pages of these bytes are not needed for a while: the memory they
	// take is given back (they are read again when looked at).
	void forget(std::size_t from, std::size_t n) const;

private:
	MappedFile() = default;
	// `size` bytes of `fd` mapped; a ToolError that begins with `failure`
	// when they cannot be.
	static std::shared_ptr<const MappedFile> mapped(int fd, std::size_t size,
	                                                const std::string &failure);
	const uint8_t *data_ = nullptr;
	std::size_t size_ = 0;
	void *mapping_ = nullptr;
	std::vector<uint8_t> held_;
};

// Fails early (ToolError) when `path` may not be written: it is something
// other than a regular file or a symbolic link (a folder, a device, a FIFO,
// a socket), it exists and `force` is not given, or it is the same file as
// one of `inputs`. A symbolic link is replaced itself, its target untouched.
void checkOutput(const std::string &path, bool force, const std::vector<std::string> &inputs);

// The output name "-": standard output, for every command that writes one
// file. It must not be a terminal (checkOutput refuses it), and what the
// command says of its output goes to standard error instead
// (summaryStream).
constexpr const char *STANDARD_OUTPUT_NAME = "-";
bool isStandardOutput(const std::string &path);
// Where a command prints the line that sums up its output: standard
// output, or standard error when the output itself goes there.
std::FILE *summaryStream(const std::string &output);

// Writes `bytes` to a file beside `path` that has no name yet (O_TMPFILE),
// or where the file system has none, to a temporary file beside it; flushes
// it to the disk and gives it its name (mode 0755 when `executable`).
// Without `force` this fails when anything stands at `path` by then. On
// failure, and on SIGINT, SIGTERM, SIGHUP and SIGXFSZ, nothing is left
// behind; after a kill -9 an unnamed file leaves nothing either, and a
// temporary file is removed by the next write of the same output once it
// is a day old.
void writeFileAtomically(const std::string &path, std::span<const uint8_t> bytes, bool executable,
                         bool force, const std::vector<std::string> &inputs = {});
void writeFileAtomically(const std::string &path, const FileFiller &fill, bool executable,
                         bool force, const std::vector<std::string> &inputs = {});
// (With `path` "-" both write to standard output, as they go.)

// The files of one output folder, written together: all of them or none.
// Into a folder that does not exist yet the files go into a temporary
// folder beside it that is renamed into place; into an existing folder each
// file goes to a temporary file beside its place, and all are moved into
// place once every one is written.
class FolderOutput {
public:
	FolderOutput(const std::string &folder, bool force, std::vector<std::string> inputs);
	~FolderOutput(); // removes whatever was not committed
	FolderOutput(const FolderOutput &) = delete;
	FolderOutput &operator=(const FolderOutput &) = delete;

	// Fails early when `name` may not be written in the folder.
	void check(const std::string &name) const;
	void add(const std::string &name, std::span<const uint8_t> bytes);
	void commit();

	struct Staged {
		std::string name;
		std::string temp;
	};

private:
	std::string folder_;
	bool force_ = false;
	std::vector<std::string> inputs_;
	std::string tempFolder_; // set when the folder is new
	std::vector<Staged> staged_;
	std::vector<int> slots_; // in the table that the signal handlers empty
	bool committed_ = false;
};

// A private folder for the temporary files of a run (in TMPDIR, else /tmp),
// removed with the files named in it when it goes, and by the handlers of
// SIGINT, SIGTERM and SIGHUP; one that a SIGKILL left there goes when the
// next one is made.
class ScratchFolder {
public:
	ScratchFolder(); // throws ToolError
	~ScratchFolder();
	ScratchFolder(const ScratchFolder &) = delete;
	ScratchFolder &operator=(const ScratchFolder &) = delete;

	// The path of the file `name` in the folder, which is removed with it.
	std::string file(const std::string &name);

private:
	std::string folder_;
	std::vector<std::string> files_;
	std::vector<int> slots_;
	int lock_ = -1; // the folder, locked while it is in use
};

// The running program's own file.
std::string ownExecutablePath();

// The player that announcements carry: `override` when given, else beside
// this program, where `cmake --install` puts it, or in the build tree.
// Throws ToolError saying where it looked.
std::string findPlayer(const std::optional<std::string> &override);

} // namespace placard
