// A display back end: shows the emulated screen to a person (or records it)
// and feeds input back. Back ends know the screen and the input, nothing of
// what is being presented. The emulated PC (pc/) drives a display through
// this interface, which therefore names the PC's types without including
// them; and the list of the back ends that a run can ask for by name.
#pragma once

#include <cstdint>
#include <string_view>

namespace placard {

struct Screen;   // pc/screen.h
class InputSink; // pc/input_sink.h

// The back ends by the names that PLACARD_DISPLAY and the tool's --display
// take, `auto` (the default) first.
enum class DisplayKind { Auto, Sdl, Terminal, Headless };

struct DisplayKindName {
	std::string_view name;
	DisplayKind value = DisplayKind::Auto;
};

inline constexpr DisplayKindName DISPLAY_KINDS[] = {{"auto", DisplayKind::Auto},
                                                    {"sdl", DisplayKind::Sdl},
                                                    {"terminal", DisplayKind::Terminal},
                                                    {"headless", DisplayKind::Headless}};

enum class DisplayFeature { Fullscreen, AspectCorrection, Sound };

struct PollInfo {
	uint64_t number = 0;    // polls are numbered from 1
	uint64_t idlePolls = 0; // consecutive polls before this one that found
	                        // neither input nor a change of the screen
	// The program is plainly waiting for input: the keyboard holds nothing
	// for it, and no key was taken since the screen last changed (a pass
	// that took a key acts on it and redraws; a key that arrived in the
	// middle of it would be emptied away with the typed-ahead ones). Only
	// then may a back end block.
	bool waiting = false;
};

class Display {
public:
	virtual ~Display() = default;

	// Before the program starts: input due at once (a button held from the
	// start) goes to `input` here.
	virtual void start(const Screen &, InputSink &) {}
	// Called at every keyPressed, readKey and mouseState. Shows the screen
	// if it changed and delivers waiting input to `input`. When
	// `info.waiting`, a back end may block for a while on its events instead
	// of returning at once; otherwise it only looks.
	// May end the program by throwing ProgramEnded.
	virtual void poll(const Screen &screen, InputSink &input, const PollInfo &info) = 0;
	// A BEL was written.
	virtual void beep() {}
	// The mode changed (textures, sizes).
	virtual void modeChanged(const Screen &) {}
	// The program ends with this exit status, after its last output. May
	// throw ProgramEnded to end with another status (the last snapshot
	// could not be saved).
	virtual void finish(const Screen &, int /*exitCode*/) {}

	virtual bool hasFeature(DisplayFeature) const { return false; }
	virtual const char *name() const = 0;
};

// Thrown by endProgram (and by a back end that ends the program) to leave
// the presentation; caught where the presentation was started.
struct ProgramEnded {
	int code = 0;
};

} // namespace placard
