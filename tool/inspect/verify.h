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
// web page that this placard makes (its Package inflated into a private
// temporary file).
struct CheckedFile {
	LoadedPackage file;
	PackageInfo info;
	Verdict verdict;
};

// Where the Package is in the file at `path`, whatever this placard made
// of it: an announcement for Linux, Windows or DOS (by its player's stamped
// offset), a web page (its Package inflated, a piece at a time, into a
// private temporary file that has no name, and mapped; `webPage` is set),
// or a bare Package. `offset` overrides the stamp and reads the file as it
// stands, even a web page.
// Throws ToolError where the file cannot be read.
LoadedPackage findPackage(const std::string &path, std::optional<uint32_t> offset,
                          bool *webPage = nullptr);

// The Package of any kind of announcement (findPackage), read
// (readAnnouncement): the AnnouncementOpener that the command line gives
// the commands that make something of it.
Announcement openAnnouncement(const std::string &path, std::optional<uint32_t> offset);

// The same, read but not refused where it is no Package: play and render
// present the bytes as the player would, its report of a mode it cannot
// show (and their status 1) included.
Announcement findAnnouncement(const std::string &path, std::optional<uint32_t> offset);

// Throws ToolError where the file cannot be read.
CheckedFile checkFile(const std::string &path, std::optional<uint32_t> offset);

// The whole `placard verify` command: its report on stdout; 0 when the
// announcement is verified, else 1.
int runVerify(const std::string &path);

} // namespace placard
