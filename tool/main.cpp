// placard: the authoring tool. Builds announcements from a picture, a
// document and a page, and describes, unpacks and presents them.
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "tool/build.h"
#include "tool/exe.h"
#include "tool/inspect.h"
#include "tool/present.h"
#include "tool/tool_error.h"

#ifndef PLACARD_VERSION
#define PLACARD_VERSION "0"
#endif

namespace {

using namespace placard;

void warn(const std::string &message)
{
	std::fprintf(stderr, "placard: warning: %s\n", message.c_str());
}

void addPresentOptions(CLI::App *cmd, PresentOptions &o)
{
	cmd->add_option("FILE", o.file, "An announcement or a bare Package")->required()->type_name("");
	cmd->add_option("--offset", o.offset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	cmd->add_option("--adapter", o.adapter,
	                "The emulated adapter: cga, ega, vga or svga (PLACARD_ADAPTER)")
	    ->type_name("KIND");
	cmd->add_flag("--no-mouse", o.noMouse, "Present without a mouse (PLACARD_MOUSE=off)");
}

constexpr const char *COLOR_HELP[] = {
    "The window's face: an index or #rrggbb (default white)",
    "The document's text (default black)",
    "The help band (default white)",
    "The help text (default black)",
    "The frame of a framed window (default black)",
    "The shadow of a framed window (default dark grey)",
};

constexpr const char *BUILD_FOOTER =
    "Modes: 4, 5 (320 x 200, 4 colours), 6 (640 x 200, 2), 13 (320 x 200, 16), 14 (640 x 200, "
    "16),\n"
    "16 (640 x 350, 16), 17 (640 x 480, 2), 18 (640 x 480, 16), 19, 20 (320 x 200, 256),\n"
    "21 (320 x 400, 256), 22 (320 x 240, 256), 23 (320 x 480, 256), 24 (640 x 400, 256),\n"
    "25 (640 x 480, 256), 26 (800 x 600, 256), 27 (1024 x 768, 256), 28 (800 x 600, 16),\n"
    "29 (1024 x 768, 16). From mode 18 up the picture gets a palette of its own.\n"
    "Colours: an index of the mode's colours, or #rrggbb: kept exactly in a palette that\n"
    "placard makes, else the nearest colour. Page colour names: black, blue, green, cyan,\n"
    "red, magenta, brown, light-grey, dark-grey, light-blue, light-green, light-cyan,\n"
    "light-red, light-magenta, yellow, white.";

} // namespace

int main(int argc, char **argv)
{
	CLI::App app{"placard: makes self-presenting announcements from a picture, a document and a "
	             "closing page,\n"
	             "and describes, unpacks and presents them."};
	app.name("placard");
	app.set_version_flag("--version", std::string("placard ") + PLACARD_VERSION);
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
	buildCmd
	    ->add_option("--mode", build.mode,
	                 "The kit video mode (default 25, 640 x 480 with 256 colours)")
	    ->type_name("N");
	buildCmd->add_flag(
	    "--fit", build.fit,
	    "Scale a picture larger than the screen down to it, as a 4:3 monitor shows it");
	buildCmd->add_flag("--no-dither", build.noDither, "Map colours without dithering");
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
	bool wrap = false, noWrap = false;
	buildCmd->add_flag("--wrap", wrap,
	                   "Wrap the document's lines at spaces to the window's width (the default "
	                   "but with --from)");
	buildCmd->add_flag("--no-wrap", noWrap, "Keep the document's lines as they are")
	    ->excludes("--wrap");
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
	buildCmd->add_flag("--force", build.force, "Replace an existing output file");
	buildCmd->add_option("--from", build.from, "Build from a folder that placard unpack wrote")
	    ->type_name("DIR");
	buildCmd->footer(BUILD_FOOTER);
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

	bool json = false;
	std::string infoFile;
	std::optional<uint32_t> infoOffset;
	CLI::App *infoCmd = app.add_subcommand("info", "Describe an announcement or a bare Package");
	infoCmd->add_option("FILE", infoFile, "An announcement or a bare Package")
	    ->required()
	    ->type_name("");
	infoCmd->add_option("--offset", infoOffset, "Read the Package from this byte of FILE")
	    ->type_name("N");
	infoCmd->add_flag("--json", json, "Describe it as JSON");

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

	PresentOptions play;
	CLI::App *playCmd = app.add_subcommand("play", "Present an announcement or a bare Package");
	addPresentOptions(playCmd, play);
	playCmd
	    ->add_option("--display", play.display, "auto, sdl, terminal or headless (PLACARD_DISPLAY)")
	    ->type_name("KIND");

	PresentOptions render;
	render.headless = true;
	CLI::App *renderCmd =
	    app.add_subcommand("render", "Present on the headless display with an input script");
	addPresentOptions(renderCmd, render);
	renderCmd->add_option("--input", render.input, "The input script (none: an empty script)")
	    ->type_name("SCRIPT");
	renderCmd->add_option("--snapshots", render.snapshots, "The folder for the snapshots")
	    ->required()
	    ->type_name("DIR");

	try {
		app.parse(argc, argv);
	} catch (const CLI::ParseError &e) {
		const int status = app.exit(e);
		return status == 0 ? 0 : EXIT_USAGE;
	}

	try {
		if (*buildCmd) {
			if (wrap || noWrap)
				build.wrap = wrap;
			runBuild(build, warn);
		} else if (*exeCmd) {
			runExe(exe, warn);
		} else if (*infoCmd) {
			const LoadedPackage file = loadPackageFile(infoFile, infoOffset);
			const PackageInfo info = inspectPackage(file);
			std::cout << (json ? describeJson(file, info) : describeText(file, info));
		} else if (*unpackCmd) {
			const LoadedPackage file = loadPackageFile(unpackFile, unpackOffset);
			unpackPackage(file, inspectPackage(file), unpackDir, unpackForce, warn);
			std::printf("%s: unpacked into %s\n", unpackFile.c_str(), unpackDir.c_str());
		} else if (*playCmd) {
			return runPresent(play);
		} else if (*renderCmd) {
			return runPresent(render);
		}
	} catch (const ToolError &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
		return e.status();
	} catch (const std::exception &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
		return EXIT_FAILED;
	}
	return 0;
}
