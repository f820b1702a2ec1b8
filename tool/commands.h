// The tool's subcommands: each declares its options into a struct of its
// own and gives back the run that carries it out with them.
#pragma once

#include <functional>
#include <span>

namespace CLI {
class App;
}

namespace placard {

// A subcommand's work once the command line is parsed; returns the exit
// status. It checks the options before it reads any file.
using CommandRun = std::function<int()>;

struct Command {
	const char *name;
	const char *summary;
	// Declares the options on `command` and returns the run that takes them.
	CommandRun (*declare)(CLI::App &command);
};

// Every subcommand, in the order that --help lists them.
std::span<const Command> toolCommands();

} // namespace placard
