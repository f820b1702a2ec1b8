// The authoring tool's lists of the kit's modes, made from the kit's table.
#include "tool/common/kit_modes.h"

#include <gtest/gtest.h>

namespace placard {
namespace {

TEST(ToolModes, ListsForMessagesAndHelp)
{
	// A run of three modes is still spelled out (4, 5, 6); the long run 16 to 29 is given by its
	// ends.
	EXPECT_EQ(kitModeList(), "4, 5, 6, 13, 14 and 16 to 29");
	// Neighbouring modes of one size and colour count share a bracket, as 19 and 20 do; the line
	// breaks are part of the expected text.
	EXPECT_EQ(
	    kitModeSummary(),
	    "Modes: 4, 5 (320 x 200, 4 colours), 6 (640 x 200, 2), 13 (320 x 200, 16), 14 (640 "
	    "x 200, 16),\n"
	    "16 (640 x 350, 16), 17 (640 x 480, 2), 18 (640 x 480, 16), 19, 20 (320 x 200, 256),\n"
	    "21 (320 x 400, 256), 22 (320 x 240, 256), 23 (320 x 480, 256), 24 (640 x 400, 256),\n"
	    "25 (640 x 480, 256), 26 (800 x 600, 256), 27 (1024 x 768, 256), 28 (800 x 600, 16),\n"
	    "29 (1024 x 768, 16). From mode 18 up the picture gets a palette of its own.");
}

TEST(ToolModes, AdapterNeededByEachMode)
{
	// The pairs 16/17 and 23/24 pin where the adapter changes.
	const std::pair<int, const char *> cases[] = {
	    {4, "cga"},  {6, "cga"},   {13, "ega"},  {16, "ega"}, {17, "vga"},
	    {23, "vga"}, {24, "svga"}, {29, "svga"}, {7, "svga"}, // not a kit mode
	};
	// STREQ compares the characters; EXPECT_EQ would compare the pointers.
	for (const auto &[mode, adapter] : cases)
		EXPECT_STREQ(adapterNeeded(mode), adapter) << mode;
}

} // namespace
} // namespace placard
