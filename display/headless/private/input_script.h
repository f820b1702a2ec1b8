// The headless display's input script: one event a line, each due at a
// poll counted from the line before it, carried out through an InputSink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/input_sink.h"

namespace placard {

// Without a `+N` prefix a line is due this many polls after the one before.
constexpr uint64_t DEFAULT_SCRIPT_STEP = 50;
// The most polls a `+N` prefix may give, and the largest script file.
constexpr uint64_t MAX_SCRIPT_STEP = 100'000'000;
constexpr uint64_t MAX_SCRIPT_BYTES = uint64_t(16) << 20;

enum class ScriptAction { Keys, ExtendedKey, Move, Press, Release, Break, Snap };

struct ScriptEvent {
	int line = 0;     // line number in the script, from 1
	uint64_t due = 0; // the poll at whose start it is carried out
	ScriptAction action = ScriptAction::Snap;
	std::string keys;     // Keys: character codes, in order
	uint8_t scanCode = 0; // ExtendedKey
	int dx = 0;           // Move
	int dy = 0;
	MouseButton button = MouseButton::Left; // Press, Release
};

struct ScriptError {
	int line = 0;
	std::string message;
};

// Parses the whole script; on a bad line returns its number and what is
// wrong, and leaves `events` unspecified.
std::optional<ScriptError> parseInputScript(std::string_view text,
                                            std::vector<ScriptEvent> &events);

// Reads and parses the script file. The message names the file, and the
// line for a line that does not parse.
std::optional<std::string> readInputScript(const std::string &path,
                                           std::vector<ScriptEvent> &events);

void applyScriptEvent(const ScriptEvent &event, InputSink &input);

} // namespace placard
