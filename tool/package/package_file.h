// The package file: an announcement (a player with its Package behind it)
// or a bare Package, mapped and found in it, read, and written on piece by
// piece.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tool/common/files.h"
#include "tool/package/package_reader.h"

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

} // namespace placard
