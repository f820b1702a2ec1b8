// `placard verify` and the verdict line of `placard info`: whether the part
// of an announcement that runs is a player this placard carries, byte for
// byte, and whether its Package keeps every limit. An announcement is a
// program from someone else; its Package is only data. When the player is
// one of ours, running it is as safe as viewing a picture.
#pragma once

#include <optional>
#include <string>

#include "tool/inspect/inspect.h"

namespace placard {

struct Verdict {
	bool webPage = false;     // a web page of ours, its Package read out of it
	std::string playerId;     // "linux", "windows", "web": ours, byte for byte; else empty
	std::string playerName;   // "the Linux player", ...
	std::string playerReport; // what the part before the Package is, in words
	bool signedFile = false;  // a Windows announcement signed with Authenticode after the build
	std::string signer;       // whom the signature names, shown; empty when unreadable
	bool packageKept = false; // a Package that passes info --check
	std::string packageReport;
	// Set when the file is neither an announcement nor a Package (a picture,
	// a text, a program without one): the one thing to say of it.
	std::optional<std::string> notAnnouncement;
	bool verified() const { return !playerId.empty() && packageKept; }
	// The whole verdict in one line, as info gives it.
	std::string line() const;
};

// A file read for info and verify: an announcement, a bare Package, or a
// web page that this placard makes (its Package decoded into memory).
struct CheckedFile {
	LoadedPackage file;
	PackageInfo info;
	Verdict verdict;
};

// Throws ToolError where the file cannot be read.
CheckedFile checkFile(const std::string &path, std::optional<uint32_t> offset);

// The whole `placard verify` command: its report on stdout; 0 when the
// announcement is verified, else 1.
int runVerify(const std::string &path);

} // namespace placard
