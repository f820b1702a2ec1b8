// The options of `placard build`, parsed and checked in one place before
// the build opens any file.
#include "tool/build/build_options.h"

#include <charconv>

#include "tool/art/ansi_art.h"
#include "tool/art/art_picture.h"
#include "tool/common/kit_modes.h"
#include "tool/common/tool_error.h"

namespace placard {

namespace {

// The contradictions, and what is missing.
void checkCombination(const BuildOptions &o)
{
	// After these two checks exactly one of IMAGE and --from is given. Later code relies on that
	// when it reads the image's name without a test.
	if (o.image && o.from)
		throw UsageError("give either IMAGE or --from DIR, not both");
	if (!o.image && !o.from)
		throw UsageError("no IMAGE given (or --from DIR)");
	if (o.from && (o.mode || o.fit || o.noDither || o.crop || o.noUpscale || o.position ||
	               o.background || o.dither))
		throw UsageError("--from DIR takes the mode and the picture from DIR; --mode, --fit, "
		                 "--crop, --no-upscale, --position, --background and the dithering "
		                 "options do not apply");
	if (o.from && (o.art || o.artTop))
		throw UsageError("--from DIR takes the picture from DIR; --art and --art-top do not apply");
	if (o.fit && o.crop)
		throw UsageError("--fit and --crop each choose how the picture is scaled; give one");
	if (o.output.empty())
		throw UsageError("no output given (-o OUT)");
	// From here on, no two of --html, --package-only, --windows and --dos get through together.
	if (o.html && o.packageOnly)
		throw UsageError("--html and --package-only each choose what is written; give one");
	if (o.html && o.player)
		throw UsageError("--player does not apply to --html: the page carries the web player");
	if (o.title && !o.html)
		throw UsageError("--title applies to --html only");
	if (o.windows && o.packageOnly)
		throw UsageError("--package-only writes no player; --windows does not apply");
	if (o.windows && o.html)
		throw UsageError("--windows and --html each choose what is written; give one");
	if (o.dos && o.packageOnly)
		throw UsageError("--package-only writes no player; --dos does not apply");
	// --html with --windows was refused above, so just one of them is set here and the message
	// names the right one.
	if (o.dos && (o.html || o.windows))
		throw UsageError(std::string("--dos and ") + (o.html ? "--html" : "--windows") +
		                 " each choose what is written; give one");
}

// Takes exactly four whole numbers parted by single commas, each in the signed 16-bit range.
// Negative edges pass, since a window may lie partly off the screen; a space or anything after the
// last number is refused.
std::array<int, 4> parseRect(const std::string &text)
{
	std::array<int, 4> v{};
	const char *p = text.data(), *end = text.data() + text.size();
	for (int i = 0; i < 4; ++i) {
		const auto r = std::from_chars(p, end, v[i]);
		// The end is tested before the character is read, so "4,227" fails at its second number
		// for want of a comma.
		if (r.ec != std::errc() || v[i] < -32768 || v[i] > 32767 ||
		    (i < 3 && (r.ptr == end || *r.ptr != ',')) || (i == 3 && r.ptr != end))
			throw UsageError("--window " + text +
			                 ": give LEFT,TOP,RIGHT,BOTTOM in pixels, for instance 4,227,636,470");
		p = r.ptr + 1;
	}
	return v;
}

// Without either option the picture is dithered by Floyd. --no-dither together with --dither none
// is accepted, as both say the same.
Dither parseDither(const BuildOptions &o)
{
	if (!o.dither)
		return o.noDither ? Dither::None : Dither::Floyd;
	Dither dither = Dither::Floyd;
	if (*o.dither == "floyd")
		dither = Dither::Floyd;
	else if (*o.dither == "ordered")
		dither = Dither::Ordered;
	else if (*o.dither == "none")
		dither = Dither::None;
	else
		throw UsageError("--dither " + *o.dither + ": give floyd, ordered or none");
	if (o.noDither && dither != Dither::None)
		throw UsageError("--no-dither and --dither " + *o.dither + " contradict each other");
	return dither;
}

PlacementOptions parsePlacement(const BuildOptions &o)
{
	PlacementOptions place;
	place.fit = o.fit;
	place.crop = o.crop;
	place.upscale = !o.noUpscale;
	// A scaled picture is centred; one at its own size stays at the top
	// left, where the Package draws it, unless a place or a background is
	// asked for.
	place.position = o.fit || o.crop || o.background ? Position::Center : Position::TopLeft;
	// Overwrites the default position chosen above, so this must come before fullScreen is worked
	// out from the final position.
	if (o.position && !parsePosition(*o.position, place.position))
		throw UsageError("--position " + *o.position + ": give one of " + positionNames());
	// --fit alone centres the picture and so fills the screen; an explicit top left without a
	// background leaves this off, just as giving no position does.
	place.fullScreen = o.background.has_value() || place.position != Position::TopLeft;
	return place;
}

// The background: a colour index names the colour that the mode starts
// with there.
void parseBackground(const BuildOptions &o, const KitMode &mode, ResolvedBuild &r)
{
	if (!o.background)
		return;
	const ColorChoice c = parseColorChoice(*o.background, "--background");
	if (c.index) {
		// Must come before the palette is indexed: in a mode of 16 colours 15 is the last index
		// taken.
		if (*c.index >= mode.colors)
			throw UsageError("--background " + c.text + ": mode " + std::to_string(mode.code) +
			                 " has " + std::to_string(mode.colors) + " colours");
		r.background = startPalette(mode)[static_cast<std::size_t>(*c.index)];
		r.backgroundIndex = *c.index;
	} else {
		r.background = *c.rgb;
	}
}

// A negative placement means that the name is unknown; 0 is a valid one.
int parseHelpBand(const std::string &text)
{
	if (const int placement = helpPlacementNamed(text); placement >= 0)
		return placement;
	throw UsageError("--help-band " + text + ": give top, bottom or none");
}

} // namespace

// False with --from, where there is no image name to look at.
bool artPicture(const BuildOptions &o)
{
	return o.image && (o.art || isAnsiArtName(*o.image));
}

std::string rectText(const std::array<int, 4> &r)
{
	return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
	       std::to_string(r[3]);
}

// Returns the end of a sentence that the caller begins with "the window", or an empty string when
// the window shows at least one pixel. Equal edges are allowed, as both edges belong to the
// window.
std::string windowFault(const std::array<int, 4> &rect, const KitMode &mode)
{
	const auto [left, top, right, bottom] = rect;
	if (left > right)
		return "is inverted: its left edge " + std::to_string(left) +
		       " lies right of its right edge " + std::to_string(right);
	if (top > bottom)
		return "is inverted: its top edge " + std::to_string(top) + " lies below its bottom edge " +
		       std::to_string(bottom);
	// The edges are in order by now, so these four tests suffice. On a screen 640 wide, a window
	// from 600 to 700 passes because part of it shows, while one whose left edge is 640 lies just
	// past the last column, 639.
	if (right < 0 || bottom < 0 || left > mode.width - 1 || top > mode.height - 1)
		return "lies wholly outside mode " + std::to_string(mode.code) + "'s screen of " +
		       std::to_string(mode.width) + " x " + std::to_string(mode.height);
	return "";
}

// The mode for art without --mode: 24, whose 640 x 400 are 80 x 25 cells;
// art wider than 80 columns (an NFO of long lines) the smallest mode of 256
// colours that shows its columns, 800 or 1024 pixels across.
int artMode(const BuildOptions &o)
{
	TextOptions text;
	if (o.encoding && !parseTextEncoding(*o.encoding, text.encoding, text.charset))
		return ART_MODE; // refused below
	// Reads and plays the whole file just to learn its width. An unreadable file gives 0 columns,
	// which fit the first mode tried, and the error is left to the build.
	const int columns = artColumns(*o.image, text);
	// Counts 8 pixels a column, smallest mode first: 80 columns need 640 and stay in the first
	// mode, 81 need 648 and move on to the 800 wide one, 128 need 1024.
	for (const int code : {ART_MODE, 26, 27})
		if (const KitMode *mode = findKitMode(code); mode && columns * 8 <= mode->width)
			return code;
	// Reached by art too wide for all three modes, for instance 160 columns with 1280 pixels.
	return ART_MODE;
}

// Keeps the options as given beside their parsed values, for the build consults both.
// Contradictions and bad values throw; options that merely do nothing are warned of at the end,
// once nothing more can be refused.
ResolvedBuild resolveBuildOptions(const BuildOptions &o, const WarningSink &warn,
                                  const WarningSink &note)
{
	ResolvedBuild r;
	r.given = o;
	if (o.wrap && o.noWrap)
		throw UsageError("--wrap and --no-wrap contradict each other");
	if (o.mode) {
		std::string said;
		r.mode = parseModeArgument(*o.mode, said);
		if (!said.empty())
			note(said);
	}
	// Must come before the mode is chosen, since artMode needs an image name.
	checkCombination(o);
	if (!o.from && !r.mode)
		r.mode = artPicture(o) ? artMode(o) : DEFAULT_MODE;
	// Without --from the mode is known, and with it what needs the mode.
	const KitMode *mode = r.mode ? findKitMode(*r.mode) : nullptr;

	r.place = parsePlacement(o);
	r.dither = parseDither(o);
	// With --from the mode is still unknown, but a background was refused there already. A code
	// that names no mode is skipped here and refused by chooseMode.
	if (mode)
		parseBackground(o, *mode, r);

	if (o.helpBand)
		r.helpPlacement = parseHelpBand(*o.helpBand);
	if (o.window) {
		r.window = parseRect(*o.window);
		// A window that shows nothing is refused; from an unpacked folder,
		// once its mode is known.
		if (mode && o.document)
			if (const std::string why = windowFault(*r.window, *mode); !why.empty())
				throw UsageError("--window " + rectText(*r.window) + ": the window " + why +
				                 "; give LEFT,TOP,RIGHT,BOTTOM within the screen");
	}
	// The same index picks the option's text, its parsed slot and the option name used in
	// messages.
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		if (o.colors[i])
			r.colors[i] = parseColorChoice(*o.colors[i], windowColorOption(i));
	if (o.pageColors)
		r.pageColors = parsePageColors(*o.pageColors);
	// An unknown encoding made artMode fall back to its default without a word; this is where it
	// is reported.
	if (o.encoding && !parseTextEncoding(*o.encoding, r.encoding, r.charset))
		throw UsageError("--encoding " + *o.encoding +
		                 ": give utf-8, cp437, auto or an encoding that iconv knows (iconv -l "
		                 "lists them: latin1, cp1252, cp850, iso-8859-2, koi8-r, ...)");
	// Left at its default when neither option is given. Both together were refused at the top, so
	// --wrap alone decides the value.
	if (o.wrap || o.noWrap)
		r.wrap = o.wrap;

	if (o.pageTop && *o.pageTop < 1)
		throw UsageError("--page-top " + std::to_string(*o.pageTop) + ": give a row from 1");
	if (o.pageTop && !o.page)
		warn("--page-top has no effect without --page");
	// The image name can be read here because --art-top with --from was refused earlier.
	if (o.artTop && !artPicture(o))
		warn("--art-top has no effect: " + *o.image + " is not art (--art takes it as art)");
	if (o.noUpscale && !o.fit && !o.crop)
		warn("--no-upscale has no effect without --fit or --crop");
	return r;
}

} // namespace placard
