// placard: the authoring tool. Builds announcements from a picture, a
// document and a page, and describes, unpacks and presents them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "pc/settings.h"
#include "tool/build.h"
#include "tool/exe.h"
#include "tool/inspect.h"
#include "tool/kit_modes.h"
#include "tool/names.h"
#include "tool/present.h"
#include "tool/record.h"
#include "tool/tool_error.h"
#include "tool/verify.h"
#include "tool/web_page.h"

#ifndef PLACARD_VERSION
// The version shown when the build defines none. A definition from the build has to be a string,
// since runTool appends it to one.
#define PLACARD_VERSION "0"
#endif

namespace {

using namespace placard;

// Handed to runBuild, runExe and unpackPackage as their callback for warnings. It writes to
// stderr, so a warning does not mix with what a command prints on stdout.
void warn(const std::string &message)
{
	std::fprintf(stderr, "placard: warning: %s\n", message.c_str());
}

// For an option that the command does not have: the nearest one it has,
// as "placard: --fti is not an option of build; the nearest is --fit".
std::string unknownOptionHint(CLI::App &app, int argc, char **argv)
{
	// Called without a filter, get_subcommands gives the subcommands found on the command line.
	// This works after a failed parse too, because the command was recognised before its unknown
	// option was refused. With no command there is nothing to compare with, and the empty result
	// sends runTool back to CLI11's own message.
	CLI::App *command = nullptr;
	for (CLI::App *sub : app.get_subcommands())
		command = sub;
	if (!command)
		return "";
	// The names are collected from the command itself, so an option added in runTool is suggested
	// without a change here. get_lnames gives long names without their dashes, which are put back
	// to compare like with like.
	std::vector<std::string> names;
	for (const CLI::Option *option : command->get_options())
		for (const std::string &n : option->get_lnames())
			names.push_back("--" + n);
	// The words start at 2, behind the program and the command. A word needs at least three
	// characters, which passes over a lone -- and leaves room for a name; a mistyped short option
	// gives the empty result.
	for (int i = 2; i < argc; ++i) {
		std::string word = argv[i];
		if (word.size() < 3 || word.compare(0, 2, "--") != 0)
			continue;
		// For --fti=1 only --fti is compared and named. A word without = is kept whole, since find
		// then gives npos.
		word = word.substr(0, word.find('='));
		if (std::find(names.begin(), names.end(), word) == names.end())
			return word + " is not an option of " + command->get_name() + "; the nearest is " +
			       nearestName(word, names) + " (placard " + command->get_name() +
			       " --help lists them)";
	}
	return "";
}

// What play and render have in common. The options are bound to the fields of o by reference, so o
// must still exist when app.parse runs; runTool keeps both objects on its own stack for that.
void addPresentOptions(CLI::App *cmd, PresentOptions &o)
{
	cmd->add_option("FILE", o.file, "An announcement or a bare Package")->required()->type_name("");
	cmd->add_option("--offset", o.offset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	cmd->add_option("--adapter", o.adapter,
	                "The emulated adapter: " + adapterNames() + " (PLACARD_ADAPTER)")
	    ->type_name("KIND");
	cmd->add_flag("--no-mouse", o.noMouse, "Present without a mouse (PLACARD_MOUSE=off)");
}

// One text for each window colour, in the order of windowColorOption and build.colors: runTool
// indexes all three with the same number. A colour added to WINDOW_COLOR_COUNT needs its text
// here, or that loop reads past the end.
constexpr const char *COLOR_HELP[] = {
    "The window's face: an index, a colour name or #rrggbb (default white)",
    "The document's text (default black)",
    "The help band (default white)",
    "The help text (default black)",
    "The frame of a framed window (default black)",
    "The shadow of a framed window (default dark grey)",
};

constexpr const char *COLOR_FOOTER =
    "Colours: an index of the mode's colours, a colour name, or #rrggbb: kept exactly in a\n"
    "palette that placard makes, else the nearest colour. Colour names: black, blue, green, cyan,\n"
    "red, magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan,\n"
    "light-red, light-magenta, yellow, white.";

// The whole run: the commands and their options are set up, the command
// line is parsed and the command carried out.
int runTool(int argc, char **argv)
{
	// CLI11 keeps references to the variables named in add_option and add_flag and fills them
	// during app.parse. They are therefore declared at the level of this function, outside inner
	// blocks, and the commands read them only after the parse has succeeded.
	CLI::App app{"placard: makes self-presenting announcements from a picture, a document and a "
	             "closing page,\n"
	             "and describes, unpacks and presents them."};
	app.name("placard");
	app.set_version_flag("--version", std::string("placard ") + PLACARD_VERSION);
	// Exactly one command is required, so the chain of tests after the parse finds one and only
	// one set.
	app.require_subcommand(1);

	BuildOptions build;
	CLI::App *buildCmd =
	    app.add_subcommand("build", "Build an announcement (the player with a Package behind it)");
	buildCmd
	    ->add_option("IMAGE", build.image, "The picture: PNG, JPEG, BMP, GIF (first frame) or TGA")
	    ->type_name("");
	buildCmd->add_option("-o,--output", build.output, "The file to write")
	    ->required()
	    ->type_name("OUT");
	// The mode is taken as text, because 13h is not a number to CLI11. It is converted after the
	// parse by parseModeArgument, whose errors and note name the option themselves.
	std::optional<std::string> modeText;
	buildCmd
	    ->add_option("--mode", modeText,
	                 "The kit video mode (default 25, 640 x 480 with 256 colours; art: 24, "
	                 "640 x 400); 13h or 0x13 names a BIOS mode")
	    ->type_name("N");
	buildCmd->add_flag("--art", build.art,
	                   "IMAGE is text art (ANSI, ASCII, NFO) whatever its name; .ans files are "
	                   "art without it");
	buildCmd->add_option("--art-top", build.artTop, "Art: the first row shown (default 1)")
	    ->type_name("ROW");
	buildCmd->add_flag("--fit", build.fit,
	                   "Scale the picture to fill the screen, with the proportions it has as a "
	                   "4:3 monitor shows the mode");
	buildCmd->add_flag("--crop", build.crop,
	                   "Scale the picture to cover the screen at its proportions and cut the rest");
	buildCmd->add_flag("--no-upscale", build.noUpscale,
	                   "With --fit or --crop: keep a smaller picture at its size");
	buildCmd
	    ->add_option("--position", build.position,
	                 "Where the picture goes on the screen: center, top-left, top, top-right, "
	                 "left, right, bottom-left, bottom or bottom-right")
	    ->type_name("WHERE");
	buildCmd
	    ->add_option("--background", build.background,
	                 "The colour around the picture and under its transparent parts: an index, "
	                 "a colour name or #rrggbb (default black)")
	    ->type_name("COLOUR");
	buildCmd
	    ->add_option("--dither", build.dither,
	                 "How colours are mixed: floyd (default), ordered (a Bayer pattern) or none")
	    ->type_name("HOW");
	buildCmd->add_flag("--no-dither", build.noDither,
	                   "Map colours without dithering (--dither none)");
	buildCmd->add_option("--document", build.document, "The document for the text window")
	    ->type_name("FILE");
	buildCmd->add_option("--page", build.page, "The closing text page")->type_name("FILE");
	buildCmd
	    ->add_option("--encoding", build.encoding,
	                 "The texts' encoding: utf-8, cp437 or auto (default: UTF-8 when valid, "
	                 "else code page 437)")
	    ->type_name("ENC");
	buildCmd->add_flag("--replace", build.replace,
	                   "Put \"?\" for characters that the player cannot show");
	// Two flags for one setting with three states: --wrap, --no-wrap or neither. They are combined
	// after the parse, where giving both is refused.
	bool wrap = false, noWrap = false;
	buildCmd->add_flag("--wrap", wrap,
	                   "Wrap the document's lines at spaces to the window's width (the default "
	                   "but with --from)");
	buildCmd->add_flag("--no-wrap", noWrap, "Keep the document's lines as they are");
	buildCmd->add_flag("--no-reflow", build.noReflow,
	                   "Wrap a document wider than the window line by line, without joining "
	                   "its paragraphs");
	buildCmd->add_flag("--keep-line-ends", build.keepLineEnds,
	                   "Keep the page's CR LF after a line of exactly 80 characters (the page "
	                   "then shows a blank row after it)");
	buildCmd->add_flag("--keep-tabs", build.keepTabs,
	                   "Keep the document's tabs, which the window shows as 5 spaces, instead of "
	                   "spaces to stops of 8");
	buildCmd
	    ->add_option("--window", build.window,
	                 "The window rectangle in pixels (default: the lower half of the screen)")
	    ->type_name("L,T,R,B");
	buildCmd->add_flag("--framed", build.framed, "Give the window a frame and a drop shadow");
	buildCmd
	    ->add_option("--help-band", build.helpBand,
	                 "Where the help band goes: top, bottom or none (default)")
	    ->type_name("WHERE");
	for (std::size_t i = 0; i < WINDOW_COLOR_COUNT; ++i)
		buildCmd->add_option(windowColorOption(i), build.colors[i], COLOR_HELP[i])
		    ->type_name("COLOUR");
	buildCmd
	    ->add_option("--page-colors", build.pageColors,
	                 "The page's colours: 0-7 and 0-15, or names (default 0,7)")
	    ->type_name("BG,TEXT");
	buildCmd->add_flag("--page-blink", build.pageBlink, "Blinking page text");
	buildCmd->add_flag("--package-only", build.packageOnly,
	                   "Write the bare Package, without the player");
	buildCmd->add_flag("--html", build.html,
	                   "Write one web page that presents the announcement in a browser");
	buildCmd->add_option("--title", build.title, "The web page's title (default: OUT's name)")
	    ->type_name("TEXT");
	buildCmd->add_flag("--force", build.force, "Replace an existing output file");
	buildCmd->add_option("--from", build.from, "Build from a folder that placard unpack wrote")
	    ->type_name("DIR");
	// The footer is put together while the commands are set up, in every run, so its mode list
	// comes from the kit's table and cannot fall behind it.
	buildCmd->footer(kitModeSummary() + "\n" + COLOR_FOOTER);
	buildCmd
	    ->add_option("--player", build.player,
	                 "The player to use instead of the one installed with placard")
	    ->type_name("PATH");
	buildCmd->add_flag("--windows", build.windows,
	                   "An announcement for Windows: the Package behind the Windows player "
	                   "(name it NAME.exe)");

	ExeOptions exe;
	CLI::App *exeCmd = app.add_subcommand(
	    "exe", "Make an announcement for Windows from an announcement or a bare Package");
	exeCmd->add_option("ANNOUNCEMENT", exe.input, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	exeCmd->add_option("-o,--output", exe.output, "The .exe to write")
	    ->required()
	    ->type_name("OUT");
	exeCmd->add_option("--offset", exe.offset, "Read the Package from this byte of ANNOUNCEMENT")
	    ->type_name("N");
	exeCmd
	    ->add_option("--player", exe.player,
	                 "The Windows player to use instead of the one placard carries")
	    ->type_name("PATH");
	exeCmd->add_flag("--force", exe.force, "Replace an existing output file");

	// json chooses the form of the description and check adds a test of the exit status, so the
	// two can be given together.
	bool json = false, check = false;
	std::string infoFile;
	// Left without a value unless --offset is given, so that an explicit offset of 0 differs from
	// none.
	std::optional<uint32_t> infoOffset;
	CLI::App *infoCmd = app.add_subcommand("info", "Describe an announcement or a bare Package");
	infoCmd->add_option("FILE", infoFile, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	infoCmd->add_option("--offset", infoOffset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	infoCmd->add_flag("--json", json, "Describe it as JSON");
	infoCmd->add_flag("--check", check, "Exit with 1 when the Package breaks any limit");

	std::string verifyFile;
	CLI::App *verifyCmd = app.add_subcommand(
	    "verify", "Check that an announcement's player is one that placard carries, byte for "
	              "byte, and that its Package keeps every limit");
	verifyCmd->add_option("FILE", verifyFile, "An announcement or a web page")
	    ->required()
	    ->type_name("");

	PreviewOptions preview;
	CLI::App *previewCmd = app.add_subcommand(
	    "preview", "Write the screen as the presentation first waits for input, as a PNG");
	previewCmd->add_option("FILE", preview.file, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	previewCmd->add_option("-o,--output", preview.output, "The PNG to write")
	    ->required()
	    ->type_name("PNG");
	previewCmd
	    ->add_option("--keys", preview.keys,
	                 "Keys to press first, by name: Down,PgDn,Esc (as the input script's key)")
	    ->type_name("KEYS");
	previewCmd->add_option("--offset", preview.offset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	previewCmd->add_option("--adapter", preview.adapter, "The emulated adapter: " + adapterNames())
	    ->type_name("KIND");
	previewCmd->add_flag("--no-mouse", preview.noMouse, "Present without a mouse");
	previewCmd->add_flag("--force", preview.force, "Replace an existing PNG");

	RecordOptions record;
	CLI::App *recordCmd = app.add_subcommand(
	    "record", "Record the presentation as a GIF, an MP4 or a WebM, for sharing");
	recordCmd->add_option("FILE", record.file, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	recordCmd
	    ->add_option("-o,--output", record.output, "The recording: OUT.gif, OUT.mp4 or OUT.webm")
	    ->required()
	    ->type_name("OUT");
	recordCmd
	    ->add_option("--script", record.script,
	                 "Play this input script (a poll is 1/100 s) instead of the tour")
	    ->type_name("SCRIPT");
	recordCmd
	    ->add_option("--seconds", record.seconds,
	                 "The tour scrolls the document for at most N seconds (default 60)")
	    ->type_name("N");
	recordCmd
	    ->add_option(
	        "--scale", record.scale,
	        "Each pixel of the picture N pixels wide (default 2 for 320-pixel modes, else 1)")
	    ->type_name("N");
	recordCmd->add_option("--offset", record.offset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	recordCmd->add_option("--adapter", record.adapter, "The emulated adapter: " + adapterNames())
	    ->type_name("KIND");
	recordCmd->add_flag("--no-mouse", record.noMouse, "Present without a mouse");
	recordCmd->add_flag("--force", record.force, "Replace an existing output file");

	CLI::App *modesCmd =
	    app.add_subcommand("modes", "List the video modes, their colours and adapters");

	std::string unpackFile, unpackDir;
	std::optional<uint32_t> unpackOffset;
	bool unpackForce = false;
	CLI::App *unpackCmd = app.add_subcommand(
	    "unpack", "Take an announcement apart into a folder that build --from takes");
	unpackCmd->add_option("FILE", unpackFile, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	unpackCmd->add_option("DIR", unpackDir, "The folder to write (made if missing)")
	    ->required()
	    ->type_name("");
	unpackCmd->add_option("--offset", unpackOffset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	unpackCmd->add_flag("--force", unpackForce, "Replace files that exist in DIR");

	HtmlOptions html;
	CLI::App *htmlCmd = app.add_subcommand(
	    "html", "Write one web page that presents an announcement or a bare Package");
	htmlCmd->add_option("FILE", html.file, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	htmlCmd->add_option("-o,--output", html.output, "The page to write")
	    ->required()
	    ->type_name("OUT");
	htmlCmd->add_option("--offset", html.offset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	htmlCmd->add_option("--title", html.title, "The page's title (default: FILE's name)")
	    ->type_name("TEXT");
	htmlCmd->add_flag("--force", html.force, "Replace an existing output file");

	// play and render fill the same type and end in the same runPresent. What sets them apart is
	// headless, with --display offered only by play and --input and --snapshots only by render.
	PresentOptions play;
	CLI::App *playCmd = app.add_subcommand("play", "Present an announcement or a bare Package");
	addPresentOptions(playCmd, play);
	playCmd->add_option("--display", play.display, displayKindNames() + " (PLACARD_DISPLAY)")
	    ->type_name("KIND");

	PresentOptions render;
	// Set before the parse and bound to no option, so the command line cannot change it.
	render.headless = true;
	CLI::App *renderCmd =
	    app.add_subcommand("render", "Present on the headless display with an input script");
	addPresentOptions(renderCmd, render);
	renderCmd
	    ->add_option("--input", render.input,
	                 "The input script (none: the screen as the presentation first waits, then "
	                 "the end)")
	    ->type_name("SCRIPT");
	renderCmd->add_option("--snapshots", render.snapshots, "The folder for the snapshots")
	    ->required()
	    ->type_name("DIR");

	// A mistyped command is caught before the parse, which allows the nearest name to be given. A
	// first argument with a dash is left to the parser, so --version and --help work without a
	// command.
	if (argc > 1 && argv[1][0] != '-') {
		std::vector<std::string> names;
		// With a filter, get_subcommands looks at all the commands defined, where the call without
		// one gives only those parsed; none has been parsed yet at this point.
		for (const CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; }))
			names.push_back(sub->get_name());
		if (std::find(names.begin(), names.end(), argv[1]) == names.end()) {
			std::fprintf(stderr,
			             "placard: %s is not a command; the nearest is %s (placard --help "
			             "lists them)\n",
			             argv[1], nearestName(argv[1], names).c_str());
			return EXIT_USAGE;
		}
	}

	try {
		app.parse(argc, argv);
	} catch (const CLI::ExtrasError &e) {
		// ExtrasError is a kind of ParseError, so it has to be caught first. CLI11 throws it for
		// words left over, which may also be a surplus file name; the hint is then empty and the
		// plain message follows.
		if (const std::string hint = unknownOptionHint(app, argc, argv); !hint.empty()) {
			std::fprintf(stderr, "placard: %s\n", hint.c_str());
			return EXIT_USAGE;
		}
		std::fprintf(stderr, "placard: %s (--help lists the options)\n", e.what());
		return EXIT_USAGE;
	} catch (const CLI::ParseError &e) {
		// CLI11 reports --help and --version by throwing as well, with exit code 0. app.exit
		// prints the text that was asked for and returns the status.
		if (e.get_exit_code() == 0)
			return app.exit(e); // --help, --version
		// A usage error is one of placard's messages, as every other.
		std::fprintf(stderr, "placard: %s (--help lists the options)\n", e.what());
		return EXIT_USAGE;
	}

	try {
		// An App converts to true when its command was on the command line. Work starts only now,
		// after all the options have been parsed.
		if (*buildCmd) {
			if (wrap && noWrap)
				throw UsageError("--wrap and --no-wrap contradict each other");
			// build.wrap is assigned only when one of the flags was given. Without them it keeps
			// the value BuildOptions starts with, which leaves the default open. With --no-wrap
			// alone, wrap is false, which is the value wanted.
			if (wrap || noWrap)
				build.wrap = wrap;
			if (modeText) {
				std::string note;
				build.mode = parseModeArgument(*modeText, note);
				if (!note.empty())
					std::fprintf(stderr, "placard: note: %s\n", note.c_str());
			}
			runBuild(build, warn);
		} else if (*exeCmd) {
			runExe(exe, warn);
		} else if (*infoCmd) {
			// file and info below refer into c, so it has to live as long as they are used.
			const CheckedFile c = checkFile(infoFile, infoOffset);
			const LoadedPackage &file = c.file;
			const PackageInfo &info = c.info;
			// A file that is no Package is refused on stderr before anything is printed, so stdout
			// gets no description, or JSON, of it.
			if (const auto why = notAPackage(file, info)) {
				std::fprintf(stderr, "placard: %s\n", why->c_str());
				return EXIT_FAILED;
			}
			std::cout << (json ? describeJson(file, info, &c.verdict)
			                   : describeText(file, info, &c.verdict));
			// Tested after the output, so a Package with problems is still described in full
			// before the status reports it.
			if (check && !info.problems.empty())
				return EXIT_FAILED;
		} else if (*verifyCmd) {
			// verify, play, render, preview and record return a status of their own; build, exe,
			// unpack, html and modes reach the 0 at the end unless something is thrown.
			return runVerify(verifyFile);
		} else if (*unpackCmd) {
			const LoadedPackage file = loadPackageFile(unpackFile, unpackOffset);
			unpackPackage(file, inspectPackage(file), unpackDir, unpackForce, warn);
			std::printf("%s: unpacked into %s\n", unpackFile.c_str(), unpackDir.c_str());
		} else if (*htmlCmd) {
			runHtml(html);
		} else if (*playCmd) {
			return runPresent(play);
		} else if (*renderCmd) {
			return runPresent(render);
		} else if (*previewCmd) {
			return runPreview(preview);
		} else if (*recordCmd) {
			return runRecord(record);
		} else if (*modesCmd) {
			std::fputs(describeModes().c_str(), stdout);
		}
	} catch (const ToolError &e) {
		// The handlers go from special to general: ToolError brings its own status, and bad_alloc
		// is a std::exception, so it must stand before that one to get its own message.
		std::fprintf(stderr, "placard: %s\n", e.what());
		return e.status();
	} catch (const std::bad_alloc &) {
		std::fputs("placard: out of memory\n", stderr);
		return EXIT_FAILED;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
		return EXIT_FAILED;
	}
	return 0;
}

} // namespace

// Whatever fails, also in setting up the commands, ends with one line and a
// defined status.
int main(int argc, char **argv)
{
	// runTool handles the errors of parsing and of the commands itself. This outer try is for the
	// part before, where options and help texts are built and an allocation can fail; an exception
	// leaving main would end in std::terminate without a status.
	try {
		return runTool(argc, argv);
	} catch (const std::bad_alloc &) {
		std::fputs("placard: out of memory\n", stderr);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
	}
	return EXIT_FAILED;
}
