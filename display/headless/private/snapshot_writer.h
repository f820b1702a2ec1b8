// Snapshots of the emulated screen: NNNN.screen, the exact contents, and
// NNNN.png beside it, the screen as a person sees it.
#pragma once

#include <optional>
#include <string>

#include "pc/screen.h"

namespace placard {

// The .screen file: one ASCII header line, then for graphics the 768
// palette levels and the pixel values, for text the 4,000 character and
// attribute bytes.
std::string encodeScreenFile(const Screen &screen);

class SnapshotWriter {
public:
	explicit SnapshotWriter(std::string folder) : folder_(std::move(folder)) {}

	// Creates the folder if it is missing and removes snapshots of an
	// earlier run from it.
	std::optional<std::string> prepare();

	// Saves the next snapshot. Each file is written under a temporary name
	// and renamed into place, the .png before the .screen, so a reader that
	// sees NNNN.screen finds both complete. Returns what went wrong.
	std::optional<std::string> save(const Screen &screen);

	unsigned saved() const { return count_; }

private:
	std::string folder_; // UTF-8
	unsigned count_ = 0;
};

} // namespace placard
