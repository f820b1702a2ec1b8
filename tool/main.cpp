// placard: the authoring tool. Builds announcements from a picture, a
// document and a page, and describes, unpacks and presents them.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "tool/commands.h"
#include "tool/common/names.h"
#include "tool/common/tool_error.h"
#include "tool/players/player_files.h"

#ifndef PLACARD_VERSION
// The version shown when the build defines none. A definition from the build has to be a string,
// since runTool appends it to one.
#define PLACARD_VERSION "0"
#endif

namespace {

using namespace placard;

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

// For a word that is no command: the nearest one, as "placard: bild is not
// a command; the nearest is build"; nothing for a command.
std::optional<std::string> unknownCommandHint(CLI::App &app, int argc, char **argv)
{
	if (argc < 2 || argv[1][0] == '-')
		return std::nullopt;
	std::vector<std::string> names;
	for (const CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; }))
		names.push_back(sub->get_name());
	if (std::find(names.begin(), names.end(), argv[1]) != names.end())
		return std::nullopt;
	return std::string(argv[1]) + " is not a command; the nearest is " +
	       nearestName(argv[1], names) + " (placard --help lists them)";
}

// Parses the command line; the status to end with when that ends the run
// (--help, --version, or a usage error, said as one of placard's messages).
std::optional<int> parseCommandLine(CLI::App &app, int argc, char **argv)
{
	try {
		app.parse(argc, argv);
		return std::nullopt;
	} catch (const CLI::ExtrasError &e) {
		if (const std::string hint = unknownOptionHint(app, argc, argv); !hint.empty()) {
			std::fprintf(stderr, "placard: %s\n", hint.c_str());
			return EXIT_USAGE;
		}
		std::fprintf(stderr, "placard: %s (--help lists the options)\n", e.what());
	} catch (const CLI::ParseError &e) {
		if (e.get_exit_code() == 0)
			return app.exit(e); // --help, --version
		std::fprintf(stderr, "placard: %s (--help lists the options)\n", e.what());
	}
	return EXIT_USAGE;
}

// Carries out a command's run: a failure ends with one line and its status.
int runCommand(const CommandRun &run)
{
	try {
		return run();
	} catch (const ToolError &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
		return e.status();
	} catch (const std::bad_alloc &) {
		std::fputs("placard: out of memory\n", stderr);
	} catch (const std::exception &e) {
		std::fprintf(stderr, "placard: %s\n", e.what());
	}
	return EXIT_FAILED;
}

// The whole run: the commands of the table with their options, the command
// line parsed, and the command that it names carried out.
int runTool(int argc, char **argv)
{
	CLI::App app{"placard: makes self-presenting announcements from a picture, a document and a "
	             "closing page,\n"
	             "and describes, unpacks and presents them."};
	app.name("placard");
	// -V as well, as most tools have it; the players are looked up only
	// when it is asked for.
	app.set_version_flag("-V,--version", [] {
		return std::string("placard ") + PLACARD_VERSION + "\n" + carriedPlayersReport();
	});
	app.require_subcommand(1);
	std::vector<std::pair<const CLI::App *, CommandRun>> runs;
	for (const Command &command : toolCommands()) {
		CLI::App *sub = app.add_subcommand(command.name, command.summary);
		runs.emplace_back(sub, command.declare(*sub));
	}

	if (const auto hint = unknownCommandHint(app, argc, argv)) {
		std::fprintf(stderr, "placard: %s\n", hint->c_str());
		return EXIT_USAGE;
	}
	if (const auto status = parseCommandLine(app, argc, argv))
		return *status;
	for (const auto &[sub, run] : runs)
		if (sub->parsed())
			return runCommand(run);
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
