// Writing snapshots of the emulated screen: the exact .screen file and a
// .png picture of it, each put into place whole by a rename.
#include "platform/headless/private/snapshot_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/headless/private/png_writer.h"

namespace placard {

namespace {

// Turns a Screen into a numbered pair of files in one folder. prepare makes the folder and removes
// the snapshots already there; save then encodes the screen twice, writes each result under a
// temporary name and renames it to its final one. Call prepare first, because save does not create
// the folder. Errors travel up as an optional message, where nullopt means success, and count_
// gives each pair its number.
constexpr const char *PART_SUFFIX = ".part";

// Names this writer gives its files: 0001.screen, 0001.png, and the
// temporary .0001.screen.part while one is being written.
bool isSnapshotName(std::string name)
{
	// Peels a temporary name down to the final one: .0001.png.part has 14 characters, so 14 - 1 -
	// 5 = 8 are kept from index 1, giving 0001.png. A part file left by an interrupted run is thus
	// recognised too.
	if (name.size() > std::strlen(PART_SUFFIX) && name.ends_with(PART_SUFFIX) && name[0] == '.')
		name = name.substr(1, name.size() - 1 - std::strlen(PART_SUFFIX));
	size_t digits = 0;
	while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
		++digits;
	// Four is the minimum, not the exact length: %04u pads short numbers but does not cut long
	// ones, so 10000.png counts as a snapshot and 001.png does not.
	if (digits < 4)
		return false;
	const std::string rest = name.substr(digits);
	return rest == ".screen" || rest == ".png";
}

std::string snapshotNumber(unsigned n)
{
	char buffer[16];
	std::snprintf(buffer, sizeof buffer, "%04u", n);
	return buffer;
}

std::string errnoText()
{
	return std::strerror(errno);
}

std::optional<std::string> writeWhole(const std::filesystem::path &path, const std::string &bytes)
{
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return "cannot create " + path.string() + ": " + errnoText();
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// Kept now because fclose may change errno. The close is checked as well, since buffered bytes
	// may reach the disk, and fail, only then.
	const int writeErrno = errno;
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed) {
		const std::string message =
		    "cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno);
		// A partial file is of no use, so it goes before the error is reported.
		std::remove(path.c_str());
		return message;
	}
	return std::nullopt;
}

std::optional<std::string> writePng(const std::filesystem::path &path, const Screen &screen)
{
	const std::string png = encodeScreenPng(screen);
	if (png.empty())
		return "no picture of the screen to write to " + path.string();
	return writeWhole(path, png);
}

std::optional<std::string> moveIntoPlace(const std::filesystem::path &from,
                                         const std::filesystem::path &to)
{
	std::error_code error;
	std::filesystem::rename(from, to, error);
	if (error) {
		std::filesystem::remove(from, error);
		return "cannot rename " + from.string() + " to " + to.string() + ": " + error.message();
	}
	return std::nullopt;
}

} // namespace

std::string encodeScreenFile(const Screen &screen)
{
	std::string out;
	char header[96];
	if (screen.kind == ScreenKind::Graphics) {
		const int width = std::max(screen.width, 0);
		const int height = std::max(screen.height, 0);
		std::snprintf(header, sizeof header, "PLACARD-SCREEN 1 graphics %d %d %d %u\n", screen.mode,
		              width, height, static_cast<unsigned>(screen.beeps));
		out = header;
		for (int v = 0; v < 256; ++v) {
			// The palette block is always 256 x 3 = 768 bytes: entries past the mode's colour
			// count are written as a default Rgb6, so the pixels start at a fixed distance after
			// the header line.
			const Rgb6 c = v < screen.colorCount ? screen.palette[static_cast<size_t>(v)] : Rgb6{};
			out.push_back(static_cast<char>(std::min<uint8_t>(c.r, 63)));
			out.push_back(static_cast<char>(std::min<uint8_t>(c.g, 63)));
			out.push_back(static_cast<char>(std::min<uint8_t>(c.b, 63)));
		}
		// Exactly WIDTH x HEIGHT bytes, whatever the pixel buffer holds.
		const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
		const size_t have = std::min(count, screen.pixels.size());
		// A 320 x 200 screen needs 64000 bytes: a buffer of 60000 is followed by 4000 zeros, and a
		// longer one is cut at 64000.
		out.append(reinterpret_cast<const char *>(screen.pixels.data()), have);
		out.append(count - have, '\0');
	} else {
		std::snprintf(header, sizeof header, "PLACARD-SCREEN 1 text 3 80 25 %d %d %s %u\n",
		              screen.cursorCol, screen.cursorRow, screen.cursorVisible() ? "on" : "off",
		              static_cast<unsigned>(screen.beeps));
		out = header;
		for (const TextCell &cell : screen.cells) {
			out.push_back(static_cast<char>(cell.ch));
			out.push_back(static_cast<char>(cell.attr));
		}
	}
	return out;
}

std::optional<std::string> SnapshotWriter::prepare()
{
	const std::string where = "snapshot folder " + folder_.string();
	std::error_code error;
	if (std::filesystem::exists(folder_, error) && !std::filesystem::is_directory(folder_, error))
		return where + ": cannot create it: a file of that name is in the way";
	std::filesystem::create_directories(folder_, error);
	if (error)
		return where + ": cannot create it: " + error.message();
	// If the folder cannot be opened, the iterator equals the end and the loop is skipped; the
	// check after it then reports the error. Files with other names are left alone.
	for (const auto &entry : std::filesystem::directory_iterator(folder_, error)) {
		if (isSnapshotName(entry.path().filename().string())) {
			// A separate code, so that a failed removal does not overwrite the iterator's error;
			// such a file simply stays.
			std::error_code ignored;
			std::filesystem::remove(entry.path(), ignored);
		}
	}
	if (error)
		return where + ": cannot read it: " + error.message();
	return std::nullopt;
}

std::optional<std::string> SnapshotWriter::save(const Screen &screen)
{
	// The count goes up before anything is written, so a failed save still uses up its number.
	const std::string number = snapshotNumber(++count_);
	const std::filesystem::path png = folder_ / (number + ".png");
	const std::filesystem::path screenFile = folder_ / (number + ".screen");
	// The part files sit in the same folder as the final ones, which keeps the rename within one
	// file system.
	const std::filesystem::path pngPart = folder_ / ("." + number + ".png" + PART_SUFFIX);
	const std::filesystem::path screenPart = folder_ / ("." + number + ".screen" + PART_SUFFIX);

	// The .screen file is what tests read: it is saved even when the
	// picture cannot be.
	std::optional<std::string> pngError = writePng(pngPart, screen);
	if (!pngError)
		pngError = moveIntoPlace(pngPart, png);
	std::optional<std::string> screenError = writeWhole(screenPart, encodeScreenFile(screen));
	if (!screenError)
		screenError = moveIntoPlace(screenPart, screenFile);
	// When both files fail, only the .screen error is returned.
	return screenError ? screenError : pngError;
}

} // namespace placard
