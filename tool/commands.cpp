// The options of each subcommand, declared into the struct that its run
// takes, and the table of the subcommands.
#include "tool/commands.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "pc/settings.h"
#include "tool/build/build.h"
#include "tool/common/kit_modes.h"
#include "tool/inspect/inspect.h"
#include "tool/inspect/verify.h"
#include "tool/players/exe.h"
#include "tool/record/present.h"
#include "tool/record/record.h"
#include "tool/studio/studio.h"
#include "tool/web/web_page.h"

namespace placard {

namespace {

// Messages go to standard error because a command's output may itself be going to standard output.
void warn(const std::string &message)
{
	std::fprintf(stderr, "placard: warning: %s\n", message.c_str());
}

void note(const std::string &message)
{
	std::fprintf(stderr, "placard: note: %s\n", message.c_str());
}

// The options that several commands share, each declared here only.

// The announcement or bare Package that the command reads (FILE, or as
// `name` calls it), and --offset, where in it the Package begins.
void addPackageInput(CLI::App &command, std::string &file, std::optional<uint32_t> &offset,
                     const std::string &name = "FILE")
{
	// The parser keeps a reference to `file` and `offset` and fills them in when it parses, so
	// both must outlive this call. A name without dashes makes the option positional.
	command.add_option(name, file, "An announcement or a bare Package")->required()->type_name("");
	command.add_option("--offset", offset, "Read the Package from this byte of " + name)
	    ->type_name("N");
}

// Makes -o required for each command that calls it, so none of them falls back to a default file
// name.
void addOutput(CLI::App &command, std::string &output, const std::string &help,
               const std::string &type = "OUT")
{
	// Every command that writes one file writes it to standard output for -.
	const std::string withDash = help.find("standard output") == std::string::npos
	                                 ? help + " (- for standard output)"
	                                 : help;
	// A help text that already speaks of standard output is left alone, as in preview and record,
	// which name the format written there. "The file to write" becomes "The file to write (- for
	// standard output)".
	command.add_option("-o,--output", output, withDash)->required()->type_name(type);
}

// The flag is only recorded here; whether a file may be replaced is decided by the run that gets
// the struct.
void addForce(CLI::App &command, bool &force,
              const std::string &help = "Replace an existing output file")
{
	command.add_flag("--force", force, help);
}

// --adapter and --no-mouse; `environment`: with the settings they stand
// for in the help.
void addAdapter(CLI::App &command, std::optional<std::string> &adapter, bool &noMouse,
                bool environment)
{
	// The kinds in the help come from adapterNames(), but the value is stored as plain text: the
	// parser does not compare it with that list.
	command
	    .add_option("--adapter", adapter,
	                "The emulated adapter: " + adapterNames() +
	                    (environment ? " (PLACARD_ADAPTER)" : ""))
	    ->type_name("KIND");
	command.add_flag("--no-mouse", noMouse,
	                 std::string("Present without a mouse") +
	                     (environment ? " (PLACARD_MOUSE=off)" : ""));
}

// Entry i describes the option windowColorOption(i), and addWindowOptions reads WINDOW_COLOR_COUNT
// entries, so a new role needs its text here at the same position. The defaults named in these
// texts repeat DEFAULT_COLORS of the window plan and have to change with it.
constexpr const char *COLOR_HELP[] = {
    "The window's face: an index, a colour name or #rrggbb (default white)",
    "The document's text (default black)",
    "The help band (default white)",
    "The help text (default black)",
    "The frame of a framed window (default black)",
    "The shadow of a framed window (default dark grey)",
};

// The lines are broken by hand, so an added colour name may need the breaks moved.
constexpr const char *COLOR_FOOTER =
    "Colours: an index of the mode's colours, a colour name, or #rrggbb: kept exactly in a\n"
    "palette that placard makes, else the nearest colour. Colour names: black, blue, green, cyan,\n"
    "red, magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan,\n"
    "light-red, light-magenta, yellow, white.";

// build: how the picture is made.
void addPictureOptions(CLI::App &cmd, BuildOptions *o)
{
	// Each option writes to a field of its own and none excludes another here. --fit together with
	// --crop therefore passes the parser, and resolveBuildOptions receives both.
	cmd.add_option("--mode", o->mode,
	               "The video mode (default 25, 640 x 480 with 256 colours; art: 24, "
	               "640 x 400); 13h or 0x13 names a BIOS mode")
	    ->type_name("N");
	cmd.add_flag("--art", o->art,
	             "IMAGE is text art (ANSI, ASCII, NFO) whatever its name; .ans files are "
	             "art without it");
	cmd.add_option("--art-top", o->artTop, "Art: the first row shown (default 1)")
	    ->type_name("ROW");
	cmd.add_flag("--fit", o->fit,
	             "Scale the picture to fill the screen, with the proportions it has as a "
	             "4:3 monitor shows the mode");
	cmd.add_flag("--crop", o->crop,
	             "Scale the picture to cover the screen at its proportions and cut the rest");
	cmd.add_flag("--no-upscale", o->noUpscale,
	             "With --fit or --crop: keep a smaller picture at its size");
	cmd.add_option("--position", o->position,
	               "Where the picture goes on the screen: center, top-left, top, top-right, "
	               "left, right, bottom-left, bottom or bottom-right")
	    ->type_name("WHERE");
	cmd.add_option("--background", o->background,
	               "The colour around the picture and under its transparent parts: an index, "
	               "a colour name or #rrggbb (default black)")
	    ->type_name("COLOUR");
	cmd.add_option("--dither", o->dither,
	               "How colours are mixed: floyd (default), ordered (a Bayer pattern) or none")
	    ->type_name("HOW");
	// Sets its own flag and leaves o->dither as it was, so the two have to be reconciled after
	// parsing.
	cmd.add_flag("--no-dither", o->noDither, "Map colours without dithering (--dither none)");
}

// build: the document and the page as texts.
void addTextOptions(CLI::App &cmd, BuildOptions *o)
{
	cmd.add_option("--document", o->document, "The document for the text window")
	    ->type_name("FILE");
	cmd.add_option("--page", o->page, "The closing text page")->type_name("FILE");
	cmd.add_option("--page-top", o->pageTop,
	               "A page longer than the screen: the first of the 24 rows shown (default 1)")
	    ->type_name("ROW");
	cmd.add_option("--encoding", o->encoding,
	               "The texts' encoding: utf-8, cp437, auto (default: UTF-8 when valid, else "
	               "code page 437 or Windows-1252 by their bytes) or any that iconv knows "
	               "(latin1, cp850, koi8-r, ...)")
	    ->type_name("ENC");
	cmd.add_flag("--replace", o->replace, "Put \"?\" for characters that the player cannot show");
	// --wrap and --no-wrap are two flags because giving neither is a third case: the default then
	// depends on --from.
	cmd.add_flag("--wrap", o->wrap,
	             "Wrap the document's lines at spaces to the window's width (the default "
	             "but with --from)");
	cmd.add_flag("--no-wrap", o->noWrap, "Keep the document's lines as they are");
	cmd.add_flag("--no-reflow", o->noReflow,
	             "Wrap a document wider than the window line by line, without joining "
	             "its paragraphs");
	cmd.add_flag("--keep-line-ends", o->keepLineEnds,
	             "Keep the page's CR LF after a line of exactly 80 characters (the page "
	             "then shows a blank row after it)");
	cmd.add_flag("--keep-tabs", o->keepTabs,
	             "Keep the document's tabs, which the window shows as 5 spaces, instead of "
	             "spaces to stops of 8");
}

// build: the text window and the page's colours.
void addWindowOptions(CLI::App &cmd, BuildOptions *o)
{
	// Left out, o->window stays empty, and planWindow takes the recipe's rectangle or works one
	// out from the mode.
	cmd.add_option("--window", o->window,
	               "The window rectangle in pixels (default: the lower half of the screen)")
	    ->type_name("L,T,R,B");
	cmd.add_flag("--framed", o->framed, "Give the window a frame and a drop shadow");
	cmd.add_option("--help-band", o->helpBand,
	               "Where the help band goes: top, bottom or none (default)")
	    ->type_name("WHERE");
	// One index picks the option's name, its field and its help text. planWindow reads o.colors by
	// the same index, so the three orders must agree.
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		cmd.add_option(windowColorOption(i), o->colors[i], COLOR_HELP[i])->type_name("COLOUR");
	cmd.add_option("--page-colors", o->pageColors,
	               "The page's colours: 0-7 and 0-15, or names (default 0,7)")
	    ->type_name("BG,TEXT");
	cmd.add_flag("--page-blink", o->pageBlink, "Blinking page text");
}

// The parser refers to the fields of *o and writes them after this function has returned. From
// then on the returned run holds the only shared_ptr to them, so the caller must keep that run
// until the command line is parsed. The same holds for the other declare functions that bind
// options.
CommandRun declareBuild(CLI::App &cmd)
{
	const auto o = std::make_shared<BuildOptions>();
	// Not marked required, unlike the input of the other commands, because --from can name a
	// folder to build from. A command line without IMAGE therefore gets past the parser.
	cmd.add_option("IMAGE", o->image, "The picture: PNG, JPEG, BMP, GIF (first frame) or TGA")
	    ->type_name("");
	addOutput(cmd, o->output, "The file to write");
	addPictureOptions(cmd, o.get());
	addTextOptions(cmd, o.get());
	addWindowOptions(cmd, o.get());
	cmd.add_flag("--package-only", o->packageOnly, "Write the bare Package, without the player");
	cmd.add_flag("--html", o->html,
	             "Write one web page that presents the announcement in a browser");
	cmd.add_option("--title", o->title, "The web page's title (default: OUT's name)")
	    ->type_name("TEXT");
	addForce(cmd, o->force);
	cmd.add_option("--from", o->from, "Build from a folder that placard unpack wrote")
	    ->type_name("DIR");
	// The mode summary is built when the command is declared, not when its help is asked for, so
	// its cost falls on every declaration of build.
	cmd.footer(kitModeSummary() + "\n" + COLOR_FOOTER);
	cmd.add_option("--player", o->player,
	               "The player to use instead of the one installed with placard")
	    ->type_name("PATH");
	// --windows, --dos, --html and --package-only are independent flags to the parser; a
	// combination of them reaches resolveBuildOptions unfiltered.
	cmd.add_flag("--windows", o->windows,
	             "An announcement for Windows: the Package behind the Windows player "
	             "(name it NAME.exe)");
	cmd.add_flag("--dos", o->dos,
	             "An announcement for DOS: the Package behind the DOS player "
	             "(name it NAME.EXE, at most 8 characters before the dot)");
	return [o] {
		// Every option is checked before the build opens a file.
		const ResolvedBuild resolved = resolveBuildOptions(*o, warn, note);
		// Failures in the build steps leave by exception, as the ToolError and UsageError of
		// planWindow do, so getting past this call means status 0.
		runBuild(resolved, warn);
		return 0;
	};
}

// Shares ExeOptions and runExe with declareDos; here `dos` keeps the value that the struct gives
// it.
CommandRun declareExe(CLI::App &cmd)
{
	const auto o = std::make_shared<ExeOptions>();
	addPackageInput(cmd, o->input, o->offset, "ANNOUNCEMENT");
	addOutput(cmd, o->output, "The .exe to write");
	cmd.add_option("--player", o->player,
	               "The Windows player to use instead of the one placard carries")
	    ->type_name("PATH");
	addForce(cmd, o->force);
	return [o] {
		runExe(*o, warn);
		return 0;
	};
}

CommandRun declareDos(CLI::App &cmd)
{
	const auto o = std::make_shared<ExeOptions>();
	// Set before parsing and bound to no option, so the command line cannot change it. It is what
	// makes runExe produce the DOS form instead of the Windows one.
	o->dos = true;
	addPackageInput(cmd, o->input, o->offset, "ANNOUNCEMENT");
	addOutput(cmd, o->output, "The .EXE to write");
	cmd.add_option("--player", o->player,
	               "The DOS player to use instead of the one placard carries")
	    ->type_name("PATH");
	addForce(cmd, o->force);
	return [o] {
		runExe(*o, warn);
		return 0;
	};
}

CommandRun declareVerify(CLI::App &cmd)
{
	// A single string needs no options struct, but it is shared for the same reason: the parser
	// writes to it after this function returns.
	const auto file = std::make_shared<std::string>();
	cmd.add_option("FILE", *file, "An announcement or a web page")->required()->type_name("");
	// The exit status is that of runVerify, so a failed check can reach the shell without an
	// exception.
	return [file] { return runVerify(*file); };
}

CommandRun declareInfo(CLI::App &cmd)
{
	const auto o = std::make_shared<InfoOptions>();
	addPackageInput(cmd, o->file, o->offset);
	cmd.add_flag("--json", o->json, "Describe it as JSON");
	// Takes effect through the status that runInfo returns, which the run below passes on
	// unchanged.
	cmd.add_flag("--check", o->check, "Exit with 1 when the Package breaks any limit");
	return [o] { return runInfo(*o); };
}

CommandRun declarePreview(CLI::App &cmd)
{
	const auto o = std::make_shared<PreviewOptions>();
	addPackageInput(cmd, o->file, o->offset);
	addOutput(cmd, o->output,
	          "The picture to write: .png (or none) or .jpg (.jpeg) names its format; - standard "
	          "output (PNG)",
	          "PICTURE");
	cmd.add_option("--keys", o->keys,
	               "Keys to press first, by name: Down,PgDn,Esc (as the input script's key)")
	    ->type_name("KEYS");
	// False leaves PLACARD_ADAPTER and PLACARD_MOUSE out of the help; play and render pass true
	// and name them.
	addAdapter(cmd, o->adapter, o->noMouse, false);
	addForce(cmd, o->force, "Replace an existing picture");
	return [o] { return runPreview(*o); };
}

CommandRun declareRecord(CLI::App &cmd)
{
	const auto o = std::make_shared<RecordOptions>();
	addPackageInput(cmd, o->file, o->offset);
	addOutput(cmd, o->output,
	          "The recording: OUT.gif, OUT.mp4 or OUT.webm; - a GIF on standard output");
	cmd.add_option("--script", o->script,
	               "Play this input script (a poll is 1/100 s) instead of the tour")
	    ->type_name("SCRIPT");
	// Bounds the tour only, so it has no bearing on a recording that --script drives.
	cmd.add_option("--seconds", o->seconds,
	               "The tour scrolls the document for at most N seconds (default 60)")
	    ->type_name("N");
	cmd.add_option(
	       "--scale", o->scale,
	       "Each pixel of the picture N pixels wide (default 2 for 320-pixel modes, else 1)")
	    ->type_name("N");
	addAdapter(cmd, o->adapter, o->noMouse, false);
	addForce(cmd, o->force);
	return [o] { return runRecord(*o); };
}

// Takes no options, so the parameter is unnamed and the run captures nothing.
CommandRun declareModes(CLI::App &)
{
	return [] {
		// fputs adds no line end, so the text from describeModes has to bring its own.
		std::fputs(describeModes().c_str(), stdout);
		return 0;
	};
}

CommandRun declareUnpack(CLI::App &cmd)
{
	const auto o = std::make_shared<UnpackOptions>();
	addPackageInput(cmd, o->file, o->offset);
	// Positionals are filled in the order they are declared, so this must stay after
	// addPackageInput: in "unpack a b", a is FILE and b is DIR.
	cmd.add_option("DIR", o->folder, "The folder to write (made if missing)")
	    ->required()
	    ->type_name("");
	addForce(cmd, o->force, "Replace files that exist in DIR");
	return [o] {
		runUnpack(*o, warn);
		return 0;
	};
}

CommandRun declareHtml(CLI::App &cmd)
{
	const auto o = std::make_shared<HtmlOptions>();
	addPackageInput(cmd, o->file, o->offset);
	addOutput(cmd, o->output, "The page to write");
	cmd.add_option("--title", o->title, "The page's title (default: FILE's name)")
	    ->type_name("TEXT");
	addForce(cmd, o->force);
	// runHtml gets no warning sink, unlike runUnpack and runExe.
	return [o] {
		runHtml(*o);
		return 0;
	};
}

// Uses the same PresentOptions and runPresent as render. `headless` is left alone here, and
// --display is offered because there is a display to choose.
CommandRun declarePlay(CLI::App &cmd)
{
	const auto o = std::make_shared<PresentOptions>();
	addPackageInput(cmd, o->file, o->offset);
	addAdapter(cmd, o->adapter, o->noMouse, true);
	cmd.add_option("--display", o->display, displayKindNames() + " (PLACARD_DISPLAY)")
	    ->type_name("KIND");
	return [o] { return runPresent(*o); };
}

CommandRun declareRender(CLI::App &cmd)
{
	const auto o = std::make_shared<PresentOptions>();
	// Fixed before parsing, as render has no option for it; this is what sets its run apart from
	// play's.
	o->headless = true;
	addPackageInput(cmd, o->file, o->offset);
	addAdapter(cmd, o->adapter, o->noMouse, true);
	cmd.add_option("--input", o->input,
	               "The input script (none: the screen as the presentation first waits, then "
	               "the end)")
	    ->type_name("SCRIPT");
	// Required, while --input is not: without a script there is still the first waiting screen to
	// show.
	cmd.add_option("--snapshots", o->snapshots, "The folder for the snapshots")
	    ->required()
	    ->type_name("DIR");
	return [o] { return runPresent(*o); };
}

CommandRun declareStudio(CLI::App &cmd)
{
	const auto o = std::make_shared<StudioOptions>();
	// The name in brackets is only a suggestion in the help; addOutput still requires -o.
	addOutput(cmd, o->output, "The page to write (placard-studio.html)");
	addForce(cmd, o->force);
	return [o] {
		runStudio(*o);
		return 0;
	};
}

// The order of the rows is the order in --help. A new command needs its declare function above
// this table and a row in it; nothing else in this file registers one.
constexpr Command COMMANDS[] = {
    {"build", "Build an announcement (the player with a Package behind it)", declareBuild},
    {"exe", "Make an announcement for Windows from an announcement or a bare Package", declareExe},
    {"dos", "Make an announcement for DOS from an announcement or a bare Package", declareDos},
    {"info", "Describe an announcement or a bare Package", declareInfo},
    {"verify",
     "Check that an announcement's player is one that placard carries, byte for byte, and that "
     "its Package keeps every limit",
     declareVerify},
    {"preview", "Write the screen as the presentation first waits for input, as a PNG or a JPEG",
     declarePreview},
    {"record", "Record the presentation as a GIF, an MP4 or a WebM, for sharing", declareRecord},
    {"modes", "List the video modes, their colours and adapters", declareModes},
    {"unpack", "Take an announcement apart into a folder that build --from takes", declareUnpack},
    {"html", "Write one web page that presents an announcement or a bare Package", declareHtml},
    {"studio",
     "Write the studio: one web page that makes announcements in a browser, with nothing "
     "installed",
     declareStudio},
    {"play", "Present an announcement or a bare Package", declarePlay},
    {"render", "Present on the headless display with an input script", declareRender},
};

} // namespace

// The span refers to a constant array with static storage, so callers may keep it for as long as
// the program runs.
std::span<const Command> toolCommands()
{
	return COMMANDS;
}

} // namespace placard
