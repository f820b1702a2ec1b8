// Finding the Package in an announcement or a bare Package file, and
// reading it.
#include "tool/package/package_file.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "package/package_offset.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/image/image_file.h"

namespace placard {

namespace {

// The stamped offset, looked for piece by piece so that a large file is
// never in memory as a whole.
bool findStampedOffset(const MappedFile &file, uint32_t &offset)
{
	constexpr std::size_t PIECE = std::size_t(8) << 20;
	// A marker and its 4-byte offset may straddle two pieces. With this much overlap, a pair that
	// starts on the last byte of a piece still lies whole within the range searched.
	constexpr std::size_t OVERLAP = PACKAGE_OFFSET_MARKER_SIZE + 4 - 1;
	const std::span<const uint8_t> bytes = file.bytes();
	for (std::size_t at = 0; at < bytes.size(); at += PIECE) {
		const std::size_t end = std::min(bytes.size(), at + PIECE + OVERLAP);
		if (findPackageOffset(bytes.data() + at, end - at, offset))
			return true;
		// Only the piece itself is given back, not the overlap, because the next search begins
		// with those bytes.
		file.forget(at, PIECE);
	}
	return false;
}

} // namespace

LoadedPackage loadPackageFile(const std::string &path, std::optional<uint32_t> offset)
{
	return loadPackage(path, MappedFile::open(path), offset);
}

LoadedPackage loadPackage(const std::string &path, std::shared_ptr<const MappedFile> mapped,
                          std::optional<uint32_t> offset)
{
	LoadedPackage file;
	file.path = path;
	file.file = std::move(mapped);
	// The span only points into the mapping and does not own it. The shared pointer stored beside
	// it keeps the bytes valid, so the two must stay together when a LoadedPackage is copied or
	// moved.
	file.bytes = file.file->bytes();
	uint32_t stamped = 0;
	if (offset) {
		// An offset equal to the file's size passes and leaves an empty Package, which notAPackage
		// reports later. Given an offset, the search for a stamp is skipped altogether, so 0 reads
		// even a player's file as a bare Package.
		if (*offset > file.bytes.size())
			throw ToolError(shown(path) + ": --offset " + std::to_string(*offset) +
			                " lies beyond the file's " + std::to_string(file.bytes.size()) +
			                " bytes");
		file.offset = *offset;
		file.announcement = *offset > 0;
	} else if (findStampedOffset(*file.file, stamped) && stamped > 0 &&
	           stamped <= file.bytes.size()) {
		// A stamp of 0 or one past the end of the file does not get here, and the file is then
		// treated as a bare Package from offset 0.
		file.offset = stamped;
		file.announcement = true;
	}
	return file;
}

PackageInfo inspectPackage(const LoadedPackage &file)
{
	// A long picture's bytes are given back as they are read.
	ReadOptions options;
	// The reader counts from the start of the Package, while forget takes a position in the file
	// and a length. Passing the Package's offset with the count gives back everything read so far
	// and leaves the player in front of it alone.
	options.readPast = [&](std::size_t past) { file.file->forget(file.offset, past); };
	PackageInfo info =
	    readPackage(file.bytes.data() + file.offset, file.bytes.size() - file.offset, options);
	// A reading cut short by the memory is no account of the Package.
	if (info.outOfMemory)
		throw std::bad_alloc();
	return info;
}

std::optional<std::string> notAPackage(const LoadedPackage &file, const PackageInfo &info)
{
	// Order matters: a player with nothing behind it is refused here, while a player with even one
	// byte behind it is accepted just below, whatever that byte is.
	if (file.announcement && info.size == 0)
		return shown(file.path) + ": a player without a Package behind it (" +
		       std::to_string(file.offset) + " bytes)";
	if (file.announcement)
		return std::nullopt;
	const std::string at = file.offset > 0 ? " at offset " + std::to_string(file.offset) : "";
	if (info.size == 0)
		return shown(file.path) + ": neither an announcement nor a Package: it is empty" + at;
	if (!info.kitMode) {
		// What it is instead, where that is plain from its first bytes.
		const std::span<const uint8_t> b(file.bytes.data() + file.offset,
		                                 file.bytes.size() - file.offset);
		const auto starts = [&](std::string_view magic) {
			// The magic's characters are compared as unsigned bytes, since char may be signed and
			// would then not equal a file byte above 127.
			return b.size() >= magic.size() &&
			       std::equal(magic.begin(), magic.end(), b.begin(),
			                  [](char m, uint8_t c) { return static_cast<uint8_t>(m) == c; });
		};
		std::string kind;
		// The literal is split because a hex escape takes as many hex digits as follow it, and the
		// E of ELF is one.
		if (starts("\x7F"
		           "ELF") ||
		    starts("MZ"))
			kind = " (a program)";
		else if (const ImageKind k = imageKindOf(b);
		         k != ImageKind::Unknown && k != ImageKind::Pnm) {
			const std::string name = imageKindName(k);
			// "an SVG", "an AVIF", "a PNG": by how the letters are said.
			const bool vowel = std::string_view("AEIOS").find(name[0]) != std::string_view::npos;
			kind =
			    std::string(vowel ? " (an " : " (a ") + name + " picture: placard build takes it)";
		}
		return shown(file.path) + ": neither an announcement nor a Package: its first byte" + at +
		       ", " + std::to_string(info.modeCode) + ", is not a video mode" + kind;
	}
	if (!info.headerComplete)
		return shown(file.path) +
		       ": neither an announcement nor a Package: " + std::to_string(info.size) + " bytes" +
		       at + " are too few for a picture header";
	return std::nullopt;
}

Announcement readAnnouncement(LoadedPackage file)
{
	Announcement a;
	// Reading comes before the move, which would leave `file` without its mapping. The problems
	// listed in the info do not make this throw; only a reason from notAPackage does.
	a.info = inspectPackage(file);
	a.file = std::move(file);
	if (const auto why = notAPackage(a.file, a.info))
		throw ToolError(*why);
	return a;
}

Announcement openStampedOrBare(const std::string &path, std::optional<uint32_t> offset)
{
	return readAnnouncement(loadPackageFile(path, offset));
}

void warnIfOnlyTheReport(const LoadedPackage &file, const PackageInfo &info,
                         const std::function<void(const std::string &)> &warn)
{
	// Mode 3 is warned about even when the table of kit modes knows it. A header cut short gives
	// no warning, whatever its mode byte.
	if (info.headerComplete && (!info.kitMode || info.modeCode == 3))
		warn(shown(file.path) + ": mode " + std::to_string(info.modeCode) +
		     " is no mode that an adapter offers to a Package: the player shows only "
		     "\"Required video mode not supported by this computer.\"");
}

void writeMapped(const MappedFile &file, std::size_t offset, std::span<const uint8_t> bytes,
                 const ByteWriter &write)
{
	constexpr std::size_t PIECE = std::size_t(4) << 20;
	for (std::size_t at = 0; at < bytes.size(); at += PIECE) {
		const std::size_t n = std::min(PIECE, bytes.size() - at);
		write(bytes.subspan(at, n));
		// `at` counts within `bytes`, but forget wants a position in the file, hence the added
		// offset. The piece is released only after write has returned, because write reads it from
		// the mapping.
		file.forget(offset + at, n);
	}
}

} // namespace placard
