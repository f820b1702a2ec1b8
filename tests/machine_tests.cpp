// The machine: runs and exit status, the poll clock, the keyboard queue,
// Ctrl-Break, the mouse and the display's part in them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace placard {
namespace {

// Records what the machine tells it and feeds input at given polls.
class RecordingDisplay final : public Display {
public:
	void start(const Screen &, InputSink &input) override
	{
		events.push_back("start");
		if (atStart)
			atStart(input);
	}
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override
	{
		polls.push_back(info);
		changesSeen.push_back(screen.changes);
		const auto it = script.find(info.number);
		if (it != script.end())
			it->second(input);
	}
	void beep() override { events.push_back("beep"); }
	void modeChanged(const Screen &screen) override
	{
		events.push_back("mode " + std::to_string(screen.mode));
	}
	void finish(const Screen &screen, int code) override
	{
		events.push_back("finish " + std::to_string(code));
		finalScreen = screen;
	}
	const char *name() const override { return "recording"; }

	std::function<void(InputSink &)> atStart;
	std::map<uint64_t, std::function<void(InputSink &)>> script; // by poll number
	std::vector<PollInfo> polls;
	std::vector<uint64_t> changesSeen;
	std::vector<std::string> events;
	Screen finalScreen;
};

class MachineTest : public ::testing::Test {
protected:
	int run(const std::function<void(GraphicsKit &, TextConsole &)> &program)
	{
		Machine machine(settings, display);
		return machine.run(program);
	}

	Settings settings;
	RecordingDisplay display;
};

TEST_F(MachineTest, RunGivesTheExitStatusAndTheDisplayItsEnds)
{
	EXPECT_EQ(run([](GraphicsKit &, TextConsole &) {}), 0);
	EXPECT_EQ(display.events, (std::vector<std::string>{"start", "finish 0"}));
	display.events.clear();
	EXPECT_EQ(run([](GraphicsKit &kit, TextConsole &console) {
		          kit.setMode(19);
		          console.endProgram(7);
		          kit.setMode(3); // not reached
	          }),
	          7);
	EXPECT_EQ(display.events, (std::vector<std::string>{"start", "mode 19", "finish 7"}));
	EXPECT_EQ(display.finalScreen.mode, 19);
	// A display may end the program from a poll.
	display.events.clear();
	display.script[2] = [](InputSink &) { throw ProgramEnded{3}; };
	EXPECT_EQ(run([](GraphicsKit &, TextConsole &console) { console.readKey(); }), 3);
	EXPECT_EQ(display.events.back(), "finish 3");
}

TEST_F(MachineTest, ManyMachinesOneAfterAnotherStartAlike)
{
	for (int i = 0; i < 20; ++i) {
		Machine machine(settings, display);
		const Screen &s = machine.screen();
		EXPECT_EQ(s.mode, 3);
		EXPECT_EQ(s.kind, ScreenKind::Text);
		EXPECT_EQ(s.changes, 0u);
		EXPECT_EQ(s.palette[1], (Rgb6{0, 0, 42}));
		EXPECT_EQ(machine.polls(), 0u);
		EXPECT_EQ(machine.console().textAttribute(), 0x07);
		EXPECT_EQ(machine.kit().getMode(), 3);
		machine.run([i](GraphicsKit &kit, TextConsole &console) {
			kit.setMode(19 + i % 5);
			console.setTextColor(i);
			console.writeString("x");
			console.keyPressed();
		});
		EXPECT_EQ(machine.polls(), 1u);
	}
}

TEST_F(MachineTest, PollsAreNumberedAndCountIdlePolls)
{
	display.script[3] = [](InputSink &in) { in.pushKey('a'); };
	display.script[8] = [](InputSink &in) { in.moveMouse(1, 0); };
	run([](GraphicsKit &kit, TextConsole &console) {
		int16_t x = 0, y = 0, b = 0;
		console.keyPressed(); // 1
		console.keyPressed(); // 2
		console.keyPressed(); // 3: a key arrives
		console.readKey();    // 4: taken after this poll, which it waited through
		console.keyPressed(); // 5
		kit.setMode(19);
		console.keyPressed();    // 6: the screen changed before it
		console.keyPressed();    // 7
		kit.mouseState(x, y, b); // 8: the mouse moves
		kit.mouseState(x, y, b); // 9
		kit.mouseState(x, y, b); // 10
		console.keyPressed();    // 11
	});
	std::vector<uint64_t> numbers, idle;
	for (const PollInfo &p : display.polls) {
		numbers.push_back(p.number);
		idle.push_back(p.idlePolls);
	}
	EXPECT_EQ(numbers, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
	// A poll with a key waiting is no idle poll.
	EXPECT_EQ(idle, (std::vector<uint64_t>{0, 1, 2, 0, 0, 1, 0, 1, 0, 1, 2}));
}

// A display may block only while the program plainly waits: not while keys
// are queued, and not from taking a key until the screen changes (the
// redraw that the key brings), so that a key pressed meanwhile is neither
// slow to come nor emptied away with the typed-ahead ones.
TEST_F(MachineTest, APollIsAWaitOnlyWhenNothingIsQueuedOrBeingActedOn)
{
	display.script[2] = [](InputSink &in) {
		in.pushKey('a');
		in.pushExtendedKey(80);
	};
	run([](GraphicsKit &kit, TextConsole &console) {
		console.keyPressed(); // 1: waiting
		console.keyPressed(); // 2: waiting, the keys arrive
		console.keyPressed(); // 3: three codes queued
		console.readKey();    // 4
		console.readKey();    // 5
		console.readKey();    // 6: one code still queued here
		console.keyPressed(); // 7: acting on the key, not redrawn yet
		kit.setMode(19);
		console.keyPressed(); // 8: redrawn: waiting again
		console.writeString("x");
		console.keyPressed(); // 9
	});
	std::vector<bool> waiting;
	for (const PollInfo &p : display.polls)
		waiting.push_back(p.waiting);
	EXPECT_EQ(waiting,
	          (std::vector<bool>{true, true, false, false, false, false, false, true, true}));

	// A key that brings no redraw at all keeps it from waiting only a
	// while.
	display.polls.clear();
	display.script.clear();
	display.script[1] = [](InputSink &in) { in.pushKey('b'); };
	run([](GraphicsKit &, TextConsole &console) {
		console.readKey();
		for (int i = 0; i < 2000; ++i)
			console.keyPressed();
	});
	ASSERT_EQ(display.polls.size(), 2001u);
	EXPECT_FALSE(display.polls[500].waiting);
	EXPECT_TRUE(display.polls[2000].waiting);
}

// The kit marks its drawing lazily; the display must still see the change
// count move at the first poll after any painting call, and at the end.
TEST_F(MachineTest, EveryPollAfterDrawingSeesTheChange)
{
	const uint8_t text[] = "x";
	const std::vector<std::function<void(GraphicsKit &)>> draws = {
	    [](GraphicsKit &kit) { kit.point(1, 1); },
	    [](GraphicsKit &kit) { kit.drawTo(5, 0); },
	    [](GraphicsKit &kit) { kit.drawTo(9, 9); },
	    [](GraphicsKit &kit) { kit.fillRect(0, 3, 0, 3); },
	    [&](GraphicsKit &kit) {
		    kit.moveTo(20, 20);
		    kit.drawText(text, 1);
	    },
	};
	run([&](GraphicsKit &kit, TextConsole &console) {
		kit.setMode(19);
		kit.setColor(1);
		for (const auto &draw : draws) {
			console.keyPressed();
			console.keyPressed(); // nothing drawn since the one before
			draw(kit);
		}
		console.keyPressed();
		kit.point(2, 2);
	});
	const std::vector<uint64_t> &seen = display.changesSeen;
	ASSERT_EQ(seen.size(), 2 * draws.size() + 1);
	for (size_t i = 0; i < draws.size(); ++i) {
		EXPECT_EQ(seen[2 * i + 1], seen[2 * i]) << "before draw " << i;
		EXPECT_GT(seen[2 * i + 2], seen[2 * i + 1]) << "after draw " << i;
	}
	EXPECT_GT(display.finalScreen.changes, seen.back());
}

TEST_F(MachineTest, KeysAndExtendedKeysWaitInOrder)
{
	display.script[2] = [](InputSink &in) {
		in.pushKey('a');
		in.pushExtendedKey(72);
		in.pushKey(27);
	};
	display.script[10] = [](InputSink &in) { in.pushKey(0x0D); };
	std::vector<int> got;
	std::vector<bool> pressed;
	run([&](GraphicsKit &, TextConsole &console) {
		pressed.push_back(console.keyPressed()); // 1
		pressed.push_back(console.keyPressed()); // 2: three keys arrive
		for (int i = 0; i < 4; ++i)
			got.push_back(console.readKey());    // 3 to 6
		pressed.push_back(console.keyPressed()); // 7
		got.push_back(console.readKey());        // polls 8, 9, 10
		pressed.push_back(console.keyPressed()); // 11
	});
	EXPECT_EQ(got, (std::vector<int>{'a', 0, 72, 27, 0x0D}));
	EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false}));
	EXPECT_EQ(display.polls.size(), 11u);
}

TEST_F(MachineTest, CtrlBreakInTextModeWritesCaretCAndEnds)
{
	display.script[2] = [](InputSink &in) {
		in.pushKey('x');
		in.ctrlBreak();
		in.pushKey('y');
	};
	bool sawBreak = false;
	bool after = false;
	int16_t mx = -1, my = -1, mb = -1;
	Machine machine(settings, display);
	const int code = machine.run([&](GraphicsKit &kit, TextConsole &console) {
		console.setTextColor(14);
		console.gotoXY(5, 3);
		console.writeString("ab");
		EXPECT_EQ(kit.mouseInit(), 3);
		console.keyPressed();            // 1
		sawBreak = console.keyPressed(); // 2: keyPressed is true from now on
		console.readKey();               // acts on it before the waiting keys
		after = true;
	});
	EXPECT_EQ(code, 255);
	EXPECT_TRUE(sawBreak);
	EXPECT_FALSE(after);
	const Screen &s = machine.screen();
	EXPECT_EQ(s.cell(7, 3), (TextCell{'^', 0x0E}));
	EXPECT_EQ(s.cell(8, 3), (TextCell{'C', 0x0E}));
	EXPECT_EQ(s.cell(9, 3).ch, ' ');
	EXPECT_EQ(s.cursorCol, 1);
	EXPECT_EQ(s.cursorRow, 4);
	EXPECT_EQ(display.finalScreen.cell(8, 3).ch, 'C');
	// The keys were discarded and the mouse released.
	EXPECT_FALSE(machine.console().keyPressed());
	machine.kit().mouseState(mx, my, mb);
	EXPECT_EQ(mx, 0);
	EXPECT_EQ(my, 0);
}

TEST_F(MachineTest, CtrlBreakActsAtTheNextOutput)
{
	display.script[1] = [](InputSink &in) { in.ctrlBreak(); };
	Machine machine(settings, display);
	const int code = machine.run([&](GraphicsKit &, TextConsole &console) {
		console.keyPressed();
		console.writeLine("never");
	});
	EXPECT_EQ(code, 255);
	EXPECT_EQ(machine.screen().cell(1, 1).ch, '^');
	EXPECT_EQ(machine.screen().cell(2, 1).ch, 'C');
	EXPECT_EQ(machine.screen().cell(3, 1).ch, ' ');
	EXPECT_EQ(machine.screen().cursorRow, 2);
}

TEST_F(MachineTest, CtrlBreakInGraphicsModeWritesNothing)
{
	display.script[1] = [](InputSink &in) { in.ctrlBreakNow(); };
	Machine machine(settings, display);
	const int code = machine.run([&](GraphicsKit &kit, TextConsole &console) {
		kit.setMode(18);
		console.writeString("ab");
		console.readKey();
	});
	EXPECT_EQ(code, 255);
	const Screen &s = machine.screen();
	EXPECT_EQ(s.cell(1, 1).ch, 'a');
	EXPECT_EQ(s.cell(3, 1).ch, ' ');
	EXPECT_EQ(s.cursorCol, 3);
	for (uint8_t p : s.pixels)
		ASSERT_EQ(p, 0);
}

TEST_F(MachineTest, BeepsReachTheDisplayAndTheScreen)
{
	Machine machine(settings, display);
	machine.run([](GraphicsKit &, TextConsole &console) { console.writeString("\a-\a"); });
	EXPECT_EQ(machine.screen().beeps, 2u);
	EXPECT_EQ(display.events, (std::vector<std::string>{"start", "beep", "beep", "finish 0"}));
}

struct MouseReading {
	int x, y, buttons;
	bool operator==(const MouseReading &) const = default;
};

std::ostream &operator<<(std::ostream &os, const MouseReading &m)
{
	return os << "(" << m.x << ", " << m.y << ", " << m.buttons << ")";
}

TEST_F(MachineTest, TheMouseStaysOnTheScreenAndReportsOnlyWhenSetUp)
{
	display.atStart = [](InputSink &in) { in.setButton(MouseButton::Right, true); };
	display.script[2] = [](InputSink &in) { in.moveMouse(-1000, 5); };
	display.script[3] = [](InputSink &in) {
		in.moveMouse(100000, 100000);
		in.setButton(MouseButton::Left, true);
		in.setButton(MouseButton::Middle, true);
	};
	display.script[4] = [](InputSink &in) {
		in.setButton(MouseButton::Right, false);
		in.moveMouse(-10, -20);
	};
	std::vector<MouseReading> seen;
	std::vector<int> inits;
	run([&](GraphicsKit &kit, TextConsole &) {
		const auto read = [&] {
			int16_t x = -1, y = -1, b = -1;
			kit.mouseState(x, y, b);
			seen.push_back({x, y, b});
		};
		read(); // 1: not set up yet
		kit.setMode(18);
		inits.push_back(kit.mouseInit());
		read(); // 2
		read(); // 3
		read(); // 4
		kit.mouseMoveTo(-5, 700);
		read(); // 5
		kit.mouseMoveTo(100, 200);
		read(); // 6
		kit.setMode(19);
		read(); // 7: setMode undid the set-up
		inits.push_back(kit.mouseInit());
		read(); // 8
		kit.mouseFinish();
		read(); // 9
		kit.setMode(3);
		inits.push_back(kit.mouseInit());
		read(); // 10
	});
	EXPECT_EQ(inits, (std::vector<int>{3, 3, 3}));
	const std::vector<MouseReading> want = {
	    {0, 0, 0},     {0, 244, 2}, {639, 479, 7}, {629, 459, 5}, {0, 479, 5},
	    {100, 200, 5}, {0, 0, 0},   {159, 99, 5},  {0, 0, 0},     {319, 99, 5},
	};
	EXPECT_EQ(seen, want);
}

TEST_F(MachineTest, WithoutAMouseThereIsNothingToRead)
{
	settings.mouse = false;
	display.atStart = [](InputSink &in) { in.setButton(MouseButton::Left, true); };
	display.script[1] = [](InputSink &in) { in.moveMouse(30, 30); };
	int init = 0;
	int16_t x = -1, y = -1, b = -1;
	run([&](GraphicsKit &kit, TextConsole &) {
		kit.setMode(18);
		init = kit.mouseInit();
		kit.mouseMoveTo(10, 10);
		kit.mouseState(x, y, b);
	});
	EXPECT_EQ(init, -1);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(b, 0);
}

} // namespace
} // namespace placard
