// Writes the length of a built player into the player itself: the Package
// is appended directly behind the player, so the player finds it at exactly
// its own length. Run after linking and stripping.
//
//   placard-stamp PLAYER
//
// The player holds one marked slot (see package/package_offset.h): the
// marker, then a 32-bit little-endian value that this program overwrites.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "package/package_offset.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: placard-stamp PLAYER\n");
		return 2;
	}
	const char *path = argv[1];
	std::vector<char> bytes;
	{
		std::ifstream in(path, std::ios::binary);
		if (!in) {
			std::fprintf(stderr, "placard-stamp: cannot read %s\n", path);
			return 1;
		}
		bytes.assign(std::istreambuf_iterator<char>(in), {});
	}
	const std::string marker(placard::PACKAGE_OFFSET_MARKER, placard::PACKAGE_OFFSET_MARKER_SIZE);
	std::size_t found = std::string::npos;
	const std::string_view view(bytes.data(), bytes.size());
	for (std::size_t at = view.find(marker); at != std::string::npos;
	     at = view.find(marker, at + 1)) {
		if (found != std::string::npos) {
			std::fprintf(stderr, "placard-stamp: %s holds the offset marker twice\n", path);
			return 1;
		}
		found = at;
	}
	if (found == std::string::npos || found + marker.size() + 4 > bytes.size()) {
		std::fprintf(stderr, "placard-stamp: no offset marker in %s\n", path);
		return 1;
	}
	const auto length = static_cast<uint32_t>(bytes.size());
	if (length != bytes.size()) {
		std::fprintf(stderr, "placard-stamp: %s is too large\n", path);
		return 1;
	}
	std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
	out.seekp(static_cast<std::streamoff>(found + marker.size()));
	const char value[4] = {
	    static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
	    static_cast<char>((length >> 16) & 0xFF), static_cast<char>((length >> 24) & 0xFF)};
	out.write(value, 4);
	if (!out) {
		std::fprintf(stderr, "placard-stamp: cannot write %s\n", path);
		return 1;
	}
	return 0;
}
