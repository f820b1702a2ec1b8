// `placard info` and `placard unpack`: finding the Package in an announcement
// or a bare Package file, describing it, and taking it apart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tool/files.h"
#include "tool/package_reader.h"

namespace placard {

struct LoadedPackage {
	std::string path;
	std::shared_ptr<const MappedFile> file;
	std::span<const uint8_t> bytes; // the whole file, mapped
	uint32_t offset = 0;            // where the Package starts in it
	bool announcement = false;      // a player with its Package behind it
};

// An announcement when the file carries a player's stamped offset, else a
// bare Package from offset 0; `offset` overrides. Throws ToolError.
LoadedPackage loadPackageFile(const std::string &path, std::optional<uint32_t> offset);
// The same of bytes in memory, named `path`.
LoadedPackage loadPackage(const std::string &path, std::shared_ptr<const MappedFile> file,
                          std::optional<uint32_t> offset);

PackageInfo inspectPackage(const LoadedPackage &file);

// Why the file is neither an announcement nor a Package (a player without
// one, or bytes that do not begin with a kit mode); nothing when it is one.
std::optional<std::string> notAPackage(const LoadedPackage &file, const PackageInfo &info);

// Warns when the player would show only its report for this Package ("Required
// video mode not supported"): its mode is none that an adapter offers.
void warnIfOnlyTheReport(const LoadedPackage &file, const PackageInfo &info,
                         const std::function<void(const std::string &)> &warn);

// Writes `bytes`, a part of `file` from `offset`, in pieces, giving the
// memory of each piece back once written, so that a large Package is
// never in memory as a whole.
void writeMapped(const MappedFile &file, std::size_t offset, std::span<const uint8_t> bytes,
                 const ByteWriter &write);

struct Verdict;
// With a verdict (tool/verify.h), the description ends with it, and a web
// page is named as one.
std::string describeText(const LoadedPackage &file, const PackageInfo &info,
                         const Verdict *verdict = nullptr);
std::string describeJson(const LoadedPackage &file, const PackageInfo &info,
                         const Verdict *verdict = nullptr);

// Writes picture.png, document.txt, page.txt and announcement.json into
// `folder` (made if missing), all of them or none. Existing files there are
// replaced only with `force`.
void unpackPackage(const LoadedPackage &file, const PackageInfo &info, const std::string &folder,
                   bool force, const std::function<void(const std::string &)> &warn);

struct InfoOptions {
	std::string file;
	std::optional<uint32_t> offset;
	bool json = false;  // described as JSON
	bool check = false; // exit with 1 when the Package breaks a limit
};

// The whole `placard info` command; returns its exit status.
int runInfo(const InfoOptions &options);

struct UnpackOptions {
	std::string file;
	std::string folder;
	std::optional<uint32_t> offset;
	bool force = false;
};

// The whole `placard unpack` command.
void runUnpack(const UnpackOptions &options, const std::function<void(const std::string &)> &warn);

} // namespace placard
