// The program driver: opens the own file at the Package, checks and sets
// the video mode, has the picture drawn, follows the section codes to the
// text window, the wait over the picture and the text page, and ends in
// 80 x 25 text mode.
#include "driver/driver.h"

#include <cstdlib>

#include "package/presentation.h"
#include "picture/picture_decoder.h"
#include "platform/graphics_kit.h"
#include "platform/text_console.h"
#include "textpage/text_page.h"
#include "viewer/text_viewer.h"

namespace placard {

namespace {

constexpr int LAST_NON_SVGA_MODE = 23;

// The record comes through the buffer byte by byte, refilling where it
// crosses a fill.
void readTextWindowSpec(Presentation &p)
{
	TextWindowSpecBytes bytes{};
	for (uint8_t &b : bytes)
		b = p.stream.nextByte();
	p.window = decodeTextWindowSpec(bytes);
}

// Steps past the document to the code that follows its END_OF_TEXT.
void skipToEndOfText(Presentation &p)
{
	PackageStream &s = p.stream;
	while (s.readPosition < s.fillCount && s.blockBuffer[s.readPosition] != END_OF_TEXT)
		++s.readPosition;
	if (s.readPosition < s.fillCount) {
		s.nextByte();
		p.sectionCode = s.nextByte();
	} else {
		// The document has no END_OF_TEXT within the fill: nothing more
		// follows, and no code is taken from beyond the filled bytes.
		p.sectionCode = END_OF_TEXT;
	}
}

[[noreturn]] void shutdown(Presentation &p)
{
	p.stream.close();
	p.kit.mouseFinish();
	p.kit.setMode(3);
	p.console.setTextBackground(0);
	p.console.setTextColor(7);
	p.console.clearWindow();
	p.console.endProgram(0);
	std::abort(); // endProgram does not return
}

} // namespace

void reportUnsupportedMode(Presentation &p)
{
	p.kit.setMode(3);
	p.console.setTextBackground(0);
	p.console.setTextColor(7);
	p.console.clearWindow();
	p.console.writeLine("");
	p.console.writeLine("Required video mode not supported by this computer.");
	p.console.writeLine("Program halted.");
	p.console.endProgram(UNSUPPORTED_MODE_STATUS);
	std::abort(); // endProgram does not return
}

void runPresentation(Presentation &p)
{
	GraphicsKit &kit = p.kit;
	PackageStream &stream = p.stream;

	p.endOfText = false;
	stream.open(p.packageOffset);

	// The header comes straight from the file; a byte the file does not
	// deliver stays 0. checkValue holds in turn the byte count of the
	// modeCode read, the result of detectSvga and the result of testMode.
	PictureHeaderBytes header{};
	int16_t checkValue = static_cast<int16_t>(stream.readDirectByte(header[0]));
	p.modeCode = header[0];
	if (p.modeCode > LAST_NON_SVGA_MODE)
		checkValue = static_cast<int16_t>(kit.detectSvga(0));
	if (checkValue < 1)
		reportUnsupportedMode(p);
	checkValue = static_cast<int16_t>(kit.testMode(p.modeCode, 1));
	if (checkValue < 1)
		reportUnsupportedMode(p);
	kit.setMode(p.modeCode);

	p.mouseButtons = static_cast<int16_t>(kit.mouseInit());
	p.mousePresent = p.mouseButtons > 0;
	while (p.mouseButtons > 0)
		kit.mouseState(p.mouseX, p.mouseY, p.mouseButtons);

	for (size_t i = 1; i < header.size(); ++i)
		stream.readDirectByte(header[i]);
	const PictureHeader h = decodePictureHeader(header);
	p.pictureWidth = h.pictureWidth;
	p.pictureHeight = h.pictureHeight;
	p.paletteCount = h.paletteCount;

	drawPicture(p);

	p.sectionCode = stream.nextByte();
	if (p.sectionCode == SECTION_TEXT_WINDOW) {
		readTextWindowSpec(p);
		if (stream.pastEnd) {
			// The Package ends inside the window's record: no window opens,
			// the picture waits and nothing more follows.
			p.sectionCode = END_OF_TEXT;
			waitForKeyOrClick(p);
		} else {
			stream.realignForText();
			runTextViewer(p);
			skipToEndOfText(p);
		}
	} else {
		waitForKeyOrClick(p);
	}

	if (p.sectionCode == SECTION_TEXT_PAGE)
		showTextPage(p);

	shutdown(p);
}

} // namespace placard
