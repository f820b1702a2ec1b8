// Writing snapshots of the emulated screen: the exact .screen file and a
// .png picture of it, each put into place whole by a rename.
#include "display/headless/private/snapshot_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/headless/private/png_writer.h"
#include "display/headless/private/snapshot_files.h"

namespace placard {

namespace {

// Turns each screen into a numbered pair of files, the exact contents and a picture. prepare is
// meant to run once before the first save: it makes the folder and deletes files whose names match
// the writer's own pattern, so old numbers do not mix with new ones. save then takes the next
// number, encodes both files in memory, writes them under temporary names and renames them. The
// naming in save and the test in isSnapshotName must change together, or leftovers will no longer
// be recognised.
constexpr const char *PART_SUFFIX = ".part";

// Names this writer gives its files: 0001.screen, 0001.png, and the
// temporary .0001.screen.part while one is being written.
bool isSnapshotName(std::string name)
{
	// Strips the leading dot and the suffix: .0001.png.part has 14 characters, and the 14 - 1 - 5
	// = 8 after the dot are 0001.png. Requiring more than the suffix's length keeps that
	// subtraction from going below zero.
	if (name.size() > std::strlen(PART_SUFFIX) && name.ends_with(PART_SUFFIX) && name[0] == '.')
		name = name.substr(1, name.size() - 1 - std::strlen(PART_SUFFIX));
	size_t digits = 0;
	while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
		++digits;
	// snapshotNumber pads to four digits but grows from 10000 on, so longer numbers are accepted
	// and shorter ones are not.
	if (digits < 4)
		return false;
	const std::string rest = name.substr(digits);
	return rest == ".screen" || rest == ".png";
}

// The file's number, at least four digits. (No printf here: on Windows it
// would bring the C library's whole formatter into the player.)
std::string snapshotNumber(unsigned n)
{
	const std::string digits = std::to_string(n);
	return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// A space and the number.
void appendNumber(std::string &out, long long n)
{
	out += ' ';
	out += std::to_string(n);
}

std::optional<std::string> writePng(const std::string &path, const Screen &screen)
{
	const std::string png = encodeScreenPng(screen);
	if (png.empty())
		return "no picture of the screen to write to " + path;
	return snapshot_files::writeWhole(path, png);
}

} // namespace

std::string encodeScreenFile(const Screen &screen)
{
	std::string out;
	if (screen.kind == ScreenKind::Graphics) {
		const int width = std::max(screen.width, 0);
		const int height = std::max(screen.height, 0);
		out = "PLACARD-SCREEN 1 graphics";
		for (const long long v : {0LL + screen.mode, 0LL + width, 0LL + height, 0LL + screen.beeps})
			appendNumber(out, v);
		out += '\n';
		for (int v = 0; v < 256; ++v) {
			const Rgb6 c = v < screen.colorCount ? screen.palette[static_cast<size_t>(v)] : Rgb6{};
			out.push_back(static_cast<char>(std::min<uint8_t>(c.r, 63)));
			out.push_back(static_cast<char>(std::min<uint8_t>(c.g, 63)));
			out.push_back(static_cast<char>(std::min<uint8_t>(c.b, 63)));
		}
		// Exactly WIDTH x HEIGHT bytes, whatever the pixel buffer holds.
		const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
		const size_t have = std::min(count, screen.pixels.size());
		out.append(reinterpret_cast<const char *>(screen.pixels.data()), have);
		out.append(count - have, '\0');
	} else {
		out = "PLACARD-SCREEN 1 text 3 80 25";
		appendNumber(out, screen.cursorCol);
		appendNumber(out, screen.cursorRow);
		out += screen.cursorVisible() ? " on" : " off";
		appendNumber(out, screen.beeps);
		out += '\n';
		for (const TextCell &cell : screen.cells) {
			out.push_back(static_cast<char>(cell.ch));
			out.push_back(static_cast<char>(cell.attr));
		}
	}
	return out;
}

std::optional<std::string> SnapshotWriter::prepare()
{
	const std::string where = "snapshot folder " + folder_;
	if (auto error = snapshot_files::makeFolder(folder_, where))
		return error;
	std::vector<std::string> names;
	const std::optional<std::string> error = snapshot_files::listFolder(folder_, where, names);
	// Names gathered before a listing error are still cleaned up, and the error is returned
	// afterwards.
	for (const std::string &name : names) {
		if (isSnapshotName(name))
			snapshot_files::removeFile(snapshot_files::join(folder_, name));
	}
	return error;
}

std::optional<std::string> SnapshotWriter::save(const Screen &screen)
{
	// Counted up before anything can fail, so the first snapshot is 0001 and a failed save uses up
	// its number.
	const std::string number = snapshotNumber(++count_);
	using snapshot_files::join;
	const std::string png = join(folder_, number + ".png");
	const std::string screenFile = join(folder_, number + ".screen");
	// The temporary files lie in the same folder as the final ones, so the rename stays on one
	// file system and need not copy.
	const std::string pngPart = join(folder_, "." + number + ".png" + PART_SUFFIX);
	const std::string screenPart = join(folder_, "." + number + ".screen" + PART_SUFFIX);

	// The .screen file is what tests read: it is saved even when the
	// picture cannot be.
	std::optional<std::string> pngError = writePng(pngPart, screen);
	if (!pngError)
		pngError = snapshot_files::moveIntoPlace(pngPart, png);
	std::optional<std::string> screenError =
	    snapshot_files::writeWhole(screenPart, encodeScreenFile(screen));
	if (!screenError)
		screenError = snapshot_files::moveIntoPlace(screenPart, screenFile);
	// When both files fail, only the .screen error is returned.
	return screenError ? screenError : pngError;
}

} // namespace placard
