// The text window's layout, drawn once before the first page: the help band
// with its centred help line, then the window's face, and for a framed
// window its shadow and frame. Coordinates are 16-bit signed, as given in
// the Package; whatever falls off the screen is clipped by the kit.
#include "viewer/text_window.h"

#include <cstring>

#include "package/presentation.h"
#include "platform/graphics_kit.h"
#include "platform/signed_word.h"
#include "platform/video_modes.h"

namespace placard {

// Bytes 25 and 24 are the down and up arrows of the PC character set.
const char HELP_SHORT[] = "Use \x19 & \x18 to scroll. [Esc] when done.";
const char HELP_LONG[] =
    "Use \x19 or \x18 or mouse to scroll.  Press [Esc] or right mouse button when done.";

namespace {

// The 320-pixel-wide modes take the short help text.
bool isNarrowMode(int mode)
{
	const KitMode *m = findKitMode(mode);
	return m != nullptr && m->width == 320;
}

void setHelpLine(Presentation &p, const char *text)
{
	p.lineBuffer.clear();
	for (const char *c = text; *c != '\0'; ++c)
		p.lineBuffer.append(static_cast<uint8_t>(*c));
}

} // namespace

void drawTextWindow(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	const TextWindowSpec &w = p.window;

	kit.setColor(w.helpBandColor);
	p.lineHeight = lineHeightForMode(kit.getMode());
	const int lineHeight = p.lineHeight;
	if (w.helpPlacement == 1) {
		kit.fillRect(0, s16(kit.getMaxX()), 0, s16(lineHeight));
		kit.moveTo(4, s16(lineHeight - 1));
	}
	if (w.helpPlacement == 2) {
		kit.fillRect(0, s16(kit.getMaxX()), s16(kit.getMaxY() - lineHeight), s16(kit.getMaxY()));
		kit.moveTo(4, s16(kit.getMaxY() - 1));
	}
	kit.setColor(w.helpTextColor);

	setHelpLine(p, isNarrowMode(kit.getMode()) ? HELP_SHORT : HELP_LONG);
	// Centre with spaces, alternately at the end and in front. The limit
	// only matters on screens wider than any mode of the kit.
	const int16_t room = s16(kit.getMaxX() - 8);
	while (s16(8 * p.lineBuffer.length) < room && p.lineBuffer.length < LINE_LIMIT) {
		p.lineBuffer.append(' ');
		if (s16(8 * p.lineBuffer.length) < room)
			p.lineBuffer.prepend(' ');
	}
	// Only the two band placements have a place for the help line.
	if (w.helpPlacement == 1 || w.helpPlacement == 2)
		kit.drawText(p.lineBuffer.chars.data(), p.lineBuffer.length);

	p.visibleLines = visibleLines(w, lineHeight);

	if (w.framed) {
		kit.setColor(w.shadowColor);
		kit.fillRect(s16(w.left + 8), w.right, s16(w.top + 8), w.bottom);
		kit.setColor(w.windowColor);
		kit.fillRect(w.left, s16(w.right - 8), w.top, s16(w.bottom - 8));
		kit.setColor(w.frameColor);
		kit.drawBox(s16(w.left + 3), s16(w.right - 11), s16(w.top + 3), s16(w.bottom - 11));
	} else {
		kit.setColor(w.windowColor);
		kit.fillRect(w.left, w.right, w.top, w.bottom);
	}
}

LineSlot lineSlot(const Presentation &p, int i)
{
	const TextWindowSpec &w = p.window;
	const int h = p.lineHeight;
	LineSlot slot;
	if (w.framed) {
		slot.minx = s16(w.left + 8);
		slot.maxx = s16(w.right - 16);
		slot.miny = s16(w.top + 9 + h * (i - 1));
		slot.maxy = s16(w.top + 8 + h * i);
		slot.textX = s16(w.left + 8);
		slot.textY = s16(w.top + 8 + h * i);
	} else {
		slot.minx = w.left;
		slot.maxx = w.right;
		slot.miny = s16(w.top + 1 + h * (i - 1));
		slot.maxy = s16(w.top + h * i);
		slot.textX = s16(w.left + 4);
		slot.textY = s16(w.top + h * i);
	}
	return slot;
}

} // namespace placard
