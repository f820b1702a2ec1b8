// What the files of tool/common/ that read and write share below files.h:
// the system's errors and nodes in words, the writes and moves that every
// output takes, and the table of temporary files and folders that the
// handlers of SIGINT, SIGTERM and SIGHUP empty (files.cpp).
#pragma once

#include <sys/types.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace placard {

// The system's error in words.
std::string reason(int error = errno);

// What a node that is not a regular file is, in words ("a folder").
const char *nodeKind(mode_t mode);

// All of the bytes into `fd`, past interruptions; false on an error.
bool writeAll(int fd, const uint8_t *data, std::size_t size);

// The folder that `path` is in ("." for a bare name).
std::filesystem::path folderOf(const std::string &path);

// Flushes a folder's entries to the disk. Some file systems cannot sync a
// folder; the file itself is already on the disk then.
void syncFolder(const std::filesystem::path &folder);

constexpr std::array<int, 3> CLEANUP_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

// Signals blocked while the table changes, so that a handler never sees a
// half-written slot.
class SignalsBlocked {
public:
	SignalsBlocked()
	{
		sigset_t set;
		sigemptyset(&set);
		for (const int s : CLEANUP_SIGNALS)
			sigaddset(&set, s);
		sigprocmask(SIG_BLOCK, &set, &old_);
	}
	~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
	SignalsBlocked(const SignalsBlocked &) = delete;
	SignalsBlocked &operator=(const SignalsBlocked &) = delete;

private:
	sigset_t old_{};
};

// Lists `path` for removal by the handlers; -1 when the table is full (the
// file is then still removed on every failure but a signal).
int listTemp(const std::string &path, bool folder);
void unlistTemp(int slot);

// rename() that fails with EEXIST where `to` exists; ENOSYS where the
// system cannot (WebAssembly's file system in the studio).
int renameNoReplace(const char *from, const char *to);

// Moves the complete temporary file `temp` into place at `path`: over what
// stands there with `force`, else only where nothing does (see files.cpp).
void moveIntoPlace(const std::string &temp, const std::string &path, bool force);

} // namespace placard
