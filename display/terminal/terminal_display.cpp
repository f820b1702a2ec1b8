// The text terminal display: the emulated screen shown in a terminal (the
// text screen natively as cells, graphics modes as half blocks with their
// text as characters; or, on a terminal that draws images, every screen in
// pixels), and the terminal's keys and mouse fed back.
//
// Which of the two is asked of the terminal at the start (graphics_probe):
// sixel or kitty images where it answers for them, the half blocks where it
// does not answer in time or PLACARD_TERMINAL_GRAPHICS says so.
//
// Graphics are drawn here as upper half blocks in two colours a cell, not
// through an image-to-text library: the text laid over the picture needs
// every cell under its own control, and so does the redraw of only the
// cells that changed.
//
// Drawing: a cell frame is built from the screen when it changed, at most
// DRAW_INTERVAL apart, and only the cells that differ from what the
// terminal shows are written. Waiting: a poll that follows idle ones while
// the program plainly waits (PollInfo::waiting) blocks in poll(2) on the
// terminal and on a pipe that the signal handlers write to, until input, a
// signal, a pending redraw or the end of the lone-Esc timeout; other polls
// only look.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <poll.h>

#include "display/blink.h"
#include "display/display_factory.h"
#include "display/screen_image.h"
#include "display/terminal/private/cell_frame.h"
#include "display/terminal/private/escape_decoder.h"
#include "display/terminal/private/frame_builder.h"
#include "display/terminal/private/graphics_probe.h"
#include "display/terminal/private/image_encoders.h"
#include "display/terminal/private/pixel_painter.h"
#include "display/terminal/private/terminal_colors.h"
#include "display/terminal/private/tty_session.h"
#include "display/text_finder.h"
#include "pc/cp437.h"
#include "pc/messages.h"

namespace placard {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using terminal::InputEvent;
using terminal::InputEventKind;
using terminal::MouseAction;

constexpr milliseconds DRAW_INTERVAL{33}; // about 30 frames a second
constexpr milliseconds ESC_TIMEOUT{50};   // a lone Esc, not the start of a sequence
constexpr milliseconds IDLE_WAIT{250};    // the longest block when idle
// A program that is busy with input already delivered (reading the second
// half of an extended key, emptying the keyboard) polls a few times without
// anything new; only a longer run of idle polls is a wait for input.
constexpr uint64_t IDLE_POLLS_BEFORE_WAIT = 50;
constexpr int MIN_COLS = TEXT_COLUMNS;
// A terminal's usual 24 rows: the text screen's 25 fit when one of them is
// blank (see buildTextFrame), the pictures fit as they are.
constexpr int MIN_ROWS = TEXT_ROWS - 1;
// Leaving the message that the terminal is too small.
constexpr int TOO_SMALL_EXIT = 1;
// In text mode the mouse moves over a 640 x 200 screen, 8 x 8 pixels a cell.
constexpr int TEXT_MOUSE_CELL = 8;
// How long the terminal has to answer what it can draw: a round trip,
// even over a slow network, and short enough not to be noticed.
constexpr int PROBE_TIMEOUT_MS = 300;
// Text mode in pixels is drawn as a VGA shows it, 9 pixels a cell across.
constexpr int TEXT_CELL_WIDTH = 9;
// The text mode glyph height.
constexpr int TEXT_CELL_HEIGHT = 16;

// Where the terminal draws images: how, and the size of its cells.
struct ImageTerminal {
	terminal::GraphicsProtocol protocol = terminal::GraphicsProtocol::Blocks;
	int cellW = 0;
	int cellH = 0;
	int largestW = terminal::SIXEL_LARGEST; // the largest sixel image
	int largestH = terminal::SIXEL_LARGEST;
};

// An RGB image as indexed pixels, with a palette of the colours it has (the
// text screen has at most 17; more than 256 would share the last).
void indexColors(const ScreenImage &image, terminal::IndexedPicture &picture)
{
	picture.width = image.width;
	picture.height = image.height;
	picture.pixels.resize(image.pixels.size());
	picture.palette.fill(0);
	int count = 0;
	int last = 0;
	for (size_t i = 0; i < image.pixels.size(); ++i) {
		const uint32_t c = image.pixels[i];
		if (count == 0 || picture.palette[static_cast<size_t>(last)] != c) {
			int k = 0;
			while (k < count && picture.palette[static_cast<size_t>(k)] != c)
				++k;
			if (k == count && count < 256)
				picture.palette[static_cast<size_t>(count++)] = c;
			last = std::min(k, 255);
		}
		picture.pixels[i] = static_cast<uint8_t>(last);
	}
}

class TerminalDisplay final : public Display {
public:
	TerminalDisplay(const Settings &settings, std::unique_ptr<terminal::TtySession> session,
	                terminal::ColorDepth depth, const ImageTerminal &images,
	                std::vector<uint8_t> typedEarly)
	    : settings_(settings), session_(std::move(session)), painter_(depth),
	      typedEarly_(std::move(typedEarly))
	{
		if (images.protocol != terminal::GraphicsProtocol::Blocks) {
			pixels_.emplace(images.protocol, images.cellW, images.cellH);
			pixels_->limitImages(images.largestW, images.largestH);
			session_->drawImages(images.protocol == terminal::GraphicsProtocol::Kitty);
		}
		readSize();
	}

	~TerminalDisplay() override { session_->restore(); }

	void start(const Screen &screen, InputSink &input) override
	{
		// The keys typed while the terminal was asked what it can draw.
		if (!typedEarly_.empty()) {
			events_.clear();
			decoder_.feed(typedEarly_.data(), typedEarly_.size(), events_);
			lastByte_ = Clock::now();
			deliver(input);
			typedEarly_.clear();
		}
		readInput(input);
		draw(screen, input);
	}

	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override
	{
		bool delivered = handleSignals(input);
		delivered = readInput(input) || delivered;
		if (dirty(screen))
			drawWhenDue(screen, input);
		if (delivered || !info.waiting || info.idlePolls < IDLE_POLLS_BEFORE_WAIT)
			return;
		block(screen, input);
	}

	void beep() override { session_->write("\a"); }

	void modeChanged(const Screen &) override
	{
		mouseKnown_ = false;
		blink_.forgetScreen();
	}

	void finish(const Screen &screen, int) override
	{
		session_->restore();
		leaveTextBehind(screen);
		if (textRowsLost_)
			reportProblem("the terminal had no room for the last row of the text screen: it has " +
			              std::to_string(lostAtRows_) + " rows, the screen " +
			              std::to_string(TEXT_ROWS) + "; make it larger to see it all");
	}

	// The picture keeps the proportions of a 4:3 monitor, or square
	// pixels when the settings ask for them.
	bool hasFeature(DisplayFeature feature) const override
	{
		return feature == DisplayFeature::AspectCorrection;
	}
	const char *name() const override { return displayKindName(DisplayKind::Terminal); }

private:
	// The screen's image, its change count and the terminal's size are
	// what a frame is built from.
	bool dirty(const Screen &screen)
	{
		return frameStale_ || screen.changes != drawnChanges_ || screen.mode != drawnMode_ ||
		       (drawnAsPixels_ && blink_.phaseMoved(screen, blinkOn_, Clock::now()));
	}

	// Whether `screen` is drawn in pixels: where the terminal draws images,
	// unless it is text mode and the settings ask for characters.
	bool asPixels(const Screen &screen) const
	{
		return pixels_ && (screen.kind == ScreenKind::Graphics ||
		                   settings_.terminalText == TerminalText::Pixels);
	}

	void readSize()
	{
		int cols = 0;
		int rows = 0;
		if (session_->size(cols, rows)) {
			cols_ = cols;
			rows_ = rows;
		}
	}

	// Signals since the last look; true when they brought a change.
	bool handleSignals(InputSink &input)
	{
		const terminal::SignalNews news = session_->takeSignalNews();
		if (news.terminateSignal != 0)
			input.ctrlBreakNow();
		if (news.continued) {
			session_->reenter();
			painter_.invalidate();
			if (pixels_)
				pixels_->invalidate();
			frameStale_ = true;
		}
		if (news.resized) {
			readSize();
			painter_.invalidate();
			if (pixels_) {
				// The font may have changed with the size: the cells again,
				// where the terminal tells the window's pixels.
				int pixelW = 0;
				int pixelH = 0;
				int cellW = 0;
				int cellH = 0;
				session_->pixelSize(pixelW, pixelH);
				if (terminal::cellPixels({}, cols_, rows_, pixelW, pixelH, cellW, cellH))
					pixels_->setCellSize(cellW, cellH);
				pixels_->invalidate();
			}
			frameStale_ = true;
			mouseKnown_ = false;
		}
		return news.continued || news.resized;
	}

	// Reads what the terminal sent and delivers it; true when anything
	// was delivered.
	bool readInput(InputSink &input)
	{
		uint8_t buffer[4096];
		bool any = false;
		for (;;) {
			const long n = session_->readAvailable(buffer, sizeof buffer);
			if (n < 0)
				input.ctrlBreakNow(); // the terminal went away, as on a hang-up
			if (n <= 0)
				break;
			events_.clear();
			decoder_.feed(buffer, static_cast<size_t>(n), events_);
			lastByte_ = Clock::now();
			any = deliver(input) || any;
		}
		if (decoder_.pending() && Clock::now() - lastByte_ >= ESC_TIMEOUT) {
			events_.clear();
			decoder_.flush(events_);
			any = deliver(input) || any;
		}
		return any;
	}

	bool deliver(InputSink &input)
	{
		for (const InputEvent &e : events_) {
			switch (e.kind) {
			case InputEventKind::Key:
				input.pushKey(e.code);
				break;
			case InputEventKind::ExtendedKey:
				input.pushExtendedKey(e.code);
				break;
			case InputEventKind::CtrlBreak:
				input.ctrlBreak();
				break;
			case InputEventKind::Mouse:
				deliverMouse(e, input);
				break;
			}
		}
		return !events_.empty();
	}

	void deliverMouse(const InputEvent &e, InputSink &input)
	{
		if (!settings_.mouse)
			return;
		switch (e.action) {
		case MouseAction::WheelUp:
			input.pushExtendedKey(scan::UP);
			return;
		case MouseAction::WheelDown:
			input.pushExtendedKey(scan::DOWN);
			return;
		default:
			break;
		}
		const auto [x, y] = mousePixel(e.col, e.row);
		if (mouseKnown_ && (x != mouseX_ || y != mouseY_))
			input.moveMouse(x - mouseX_, y - mouseY_);
		mouseX_ = x;
		mouseY_ = y;
		mouseKnown_ = true;
		switch (e.action) {
		case MouseAction::Press:
			input.setButton(e.button, true);
			break;
		case MouseAction::Release:
			input.setButton(e.button, false);
			break;
		case MouseAction::ReleaseAll:
			input.setButton(MouseButton::Left, false);
			input.setButton(MouseButton::Right, false);
			input.setButton(MouseButton::Middle, false);
			break;
		default:
			break;
		}
	}

	// The mode pixel under the middle of terminal cell (col, row), from (1, 1).
	std::pair<int, int> mousePixel(int col, int row) const
	{
		if (drawnAsPixels_) {
			const auto [x, y] = pixels_->screenPixelAt(col, row);
			if (drawnKind_ == ScreenKind::Text)
				return {x / TEXT_CELL_WIDTH * TEXT_MOUSE_CELL,
				        y / TEXT_CELL_HEIGHT * TEXT_MOUSE_CELL};
			return {x, y};
		}
		if (drawnKind_ == ScreenKind::Text || area_.cols <= 0 || area_.halfRows <= 0)
			return {(col - 1) * TEXT_MOUSE_CELL, (row - 1) * TEXT_MOUSE_CELL};
		// n / d rounded down (d above 0).
		const auto below = [](long long n, long long d) {
			return static_cast<int>(n / d - (n % d < 0));
		};
		const int x = below((2LL * (col - 1 - area_.left) + 1) * drawnWidth_, 2LL * area_.cols);
		// The pixel row at the top of the cell's lower half, as laid out.
		const int lower = 2 * (row - 1 - area_.top) + 1;
		const auto &halves = layout_.halfRows;
		if (lower >= 0 && lower < static_cast<int>(halves.size()))
			return {x, halves[static_cast<size_t>(lower)].first};
		return {x, below(1LL * lower * drawnHeight_, area_.halfRows)};
	}

	void drawWhenDue(const Screen &screen, InputSink &input)
	{
		if (frameStale_ || Clock::now() - lastDraw_ >= DRAW_INTERVAL)
			draw(screen, input);
	}

	void draw(const Screen &screen, InputSink &input)
	{
		const bool pixels = asPixels(screen);
		if (pixels != drawnAsPixels_) {
			// From images to characters or back: what the terminal shows is
			// cleared, images and all.
			if (pixels) {
				pixels_->invalidate();
				session_->write("\x1b[?25l"); // the text screen's cursor, if it showed
			} else {
				painter_.invalidate();
				if (pixels_->protocol() == terminal::GraphicsProtocol::Kitty)
					session_->write(terminal::KITTY_DELETE_ALL);
			}
			drawnAsPixels_ = pixels;
		}
		if (pixels)
			drawPixels(screen);
		else
			drawCells(screen, input);
		lastDraw_ = Clock::now();
		drawnChanges_ = screen.changes;
		drawnMode_ = screen.mode;
		drawnKind_ = screen.kind;
		drawnWidth_ = screen.width;
		drawnHeight_ = screen.height;
		frameStale_ = false;
	}

	// The screen in pixels; text mode as a VGA shows it, blinking by the
	// blink clock.
	void drawPixels(const Screen &screen)
	{
		if (screen.kind == ScreenKind::Text) {
			blinkOn_ = blink_.onAt(Clock::now());
			TextRenderOptions options;
			options.cellWidth = TEXT_CELL_WIDTH;
			options.blinkOn = blinkOn_;
			options.cursorOn = blinkOn_;
			renderScreen(screen, textImage_, options);
			indexColors(textImage_, picture_);
		} else {
			picture_.width = screen.width;
			picture_.height = screen.height;
			picture_.pixels = screen.pixels;
			for (int i = 0; i < 256; ++i)
				picture_.palette[static_cast<size_t>(i)] =
				    i < screen.colorCount ? rgbOf(screen.palette[static_cast<size_t>(i)]) : 0;
		}
		if (screen.mode != drawnMode_)
			mouseKnown_ = false;
		out_.clear();
		pixels_->paint(picture_, cols_, rows_, settings_.aspect, out_);
		if (!out_.empty())
			session_->write(out_);
	}

	void drawCells(const Screen &screen, InputSink &input)
	{
		if (cols_ < MIN_COLS || rows_ < MIN_ROWS)
			waitForRoom(input);
		frame_.reset(cols_, rows_);
		if (screen.kind == ScreenKind::Text) {
			if (!buildTextFrame(screen, frame_)) {
				textRowsLost_ = true;
				lostAtRows_ = rows_;
			}
			area_ = {};
			layout_ = {};
		} else {
			buildGraphics(screen);
		}
		out_.clear();
		painter_.paint(frame_, out_);
		if (!out_.empty())
			session_->write(out_);
	}

	void buildGraphics(const Screen &screen)
	{
		const double aspect = settings_.aspect == Aspect::Square && screen.height > 0
		                          ? double(screen.width) / screen.height
		                          : 4.0 / 3.0;
		const int cellHeight =
		    screen.cellHeight == 8 || screen.cellHeight == 14 ? screen.cellHeight : 16;
		if (!finder_ || finder_->cellHeight() != cellHeight)
			finder_.emplace(terminal::kitFont(cellHeight));
		const std::vector<terminal::FoundText> texts =
		    finder_->find(screen.pixels, screen.width, screen.height);
		const terminal::PictureArea area = terminal::widenForText(
		    terminal::fitPicture(cols_, rows_, aspect), texts, screen.width, cols_);
		if (area != area_ || screen.mode != drawnMode_)
			mouseKnown_ = false;
		area_ = area;
		std::array<uint32_t, 256> palette{};
		for (int i = 0; i < 256; ++i)
			palette[static_cast<size_t>(i)] =
			    i < screen.colorCount ? rgbOf(screen.palette[static_cast<size_t>(i)]) : 0;
		layout_ = buildGraphicsFrame(screen, palette, area_, texts, cellHeight, frame_);
	}

	// While the terminal is too small: the message, and a wait for a
	// resize. Esc or q leaves (status 1); Ctrl+C and the terminating
	// signals end the program as always.
	void waitForRoom(InputSink &input)
	{
		while (cols_ < MIN_COLS || rows_ < MIN_ROWS) {
			frame_.reset(cols_, rows_);
			terminal::buildTooSmallFrame(cols_, rows_, MIN_COLS, MIN_ROWS, frame_);
			out_.clear();
			painter_.paint(frame_, out_);
			session_->write(out_);
			waitForEvents(-1, input);
			handleSignals(input);
			uint8_t buffer[256];
			for (;;) {
				const long n = session_->readAvailable(buffer, sizeof buffer);
				if (n < 0)
					input.ctrlBreakNow();
				if (n <= 0)
					break;
				events_.clear();
				decoder_.feed(buffer, static_cast<size_t>(n), events_);
				leaveOnRequest(input);
				lastByte_ = Clock::now();
			}
			// A lone Esc is told from the start of a sequence by the pause
			// after it.
			if (decoder_.pending()) {
				const auto left = lastByte_ + ESC_TIMEOUT - Clock::now();
				if (left > Clock::duration::zero())
					waitForEvents(static_cast<int>(std::chrono::ceil<milliseconds>(left).count()),
					              input);
				if (Clock::now() - lastByte_ >= ESC_TIMEOUT) {
					events_.clear();
					decoder_.flush(events_);
					leaveOnRequest(input);
				}
			}
		}
		painter_.invalidate();
		frameStale_ = true;
	}

	// Ctrl+C among the events ends the program, Esc or q leaves the
	// message.
	void leaveOnRequest(InputSink &input)
	{
		for (const InputEvent &e : events_) {
			if (e.kind == InputEventKind::CtrlBreak)
				input.ctrlBreakNow();
			if (e.kind == InputEventKind::Key &&
			    (e.code == charcode::ESC || e.code == 'q' || e.code == 'Q'))
				throw ProgramEnded{TOO_SMALL_EXIT};
		}
	}

	// Blocks for at most `timeoutMs` (-1: no limit) until the terminal or
	// the signal pipe has something. A terminal that has gone away ends
	// the program as a hang-up does.
	void waitForEvents(int timeoutMs, InputSink &input)
	{
		pollfd fds[2] = {{session_->inputFd(), POLLIN, 0}, {session_->wakeFd(), POLLIN, 0}};
		const int n = ::poll(fds, 2, timeoutMs);
		if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
			input.ctrlBreakNow();
	}

	// The idle wait: until input or a signal, or until a redraw or the
	// lone-Esc timeout is due.
	void block(const Screen &screen, InputSink &input)
	{
		const Clock::time_point now = Clock::now();
		Clock::duration wait = IDLE_WAIT;
		if (dirty(screen))
			wait = std::min<Clock::duration>(wait, lastDraw_ + DRAW_INTERVAL - now);
		else if (drawnAsPixels_ && blink_.screenBlinks(screen))
			wait = std::min<Clock::duration>(wait, blink_.nextEdge(now) - now);
		if (decoder_.pending())
			wait = std::min<Clock::duration>(wait, lastByte_ + ESC_TIMEOUT - now);
		const auto ms = std::chrono::ceil<milliseconds>(wait).count();
		waitForEvents(ms < 0 ? 0 : static_cast<int>(ms), input);
		handleSignals(input);
		readInput(input);
		if (dirty(screen))
			drawWhenDue(screen, input);
	}

	// After the end, the last text screen stays on the terminal below
	// the prompt where it was, as on a PC: the lines down to the last one
	// with something on it (none after a normal end, which clears it).
	void leaveTextBehind(const Screen &screen)
	{
		if (screen.kind != ScreenKind::Text)
			return;
		int last = 0;
		for (int row = 1; row <= TEXT_ROWS; ++row)
			for (int col = 1; col <= TEXT_COLUMNS; ++col)
				if (cp437ToUnicode(screen.cell(col, row).ch) != U' ')
					last = row;
		std::string text;
		for (int row = 1; row <= last; ++row) {
			std::string line;
			size_t kept = 0;
			for (int col = 1; col <= TEXT_COLUMNS; ++col) {
				const char32_t c = cp437ToUnicode(screen.cell(col, row).ch);
				appendUtf8(line, c);
				if (c != U' ')
					kept = line.size();
			}
			line.resize(kept);
			text += line;
			text += '\n';
		}
		if (!text.empty())
			session_->write(text);
	}

	Settings settings_;
	std::unique_ptr<terminal::TtySession> session_;
	terminal::Painter painter_;
	std::vector<uint8_t> typedEarly_;
	std::optional<terminal::PixelPainter> pixels_; // where the terminal draws images
	terminal::IndexedPicture picture_;
	ScreenImage textImage_;
	BlinkClock blink_;
	bool blinkOn_ = true;
	bool drawnAsPixels_ = false; // the last frame went to the terminal as an image
	terminal::EscapeDecoder decoder_;
	std::vector<InputEvent> events_;
	std::optional<terminal::TextFinder> finder_;
	terminal::CellFrame frame_;
	terminal::PictureArea area_;
	terminal::RowLayout layout_;
	std::string out_;
	int cols_ = MIN_COLS;
	int rows_ = MIN_ROWS;
	bool frameStale_ = true;
	uint64_t drawnChanges_ = 0;
	int drawnMode_ = -1;
	ScreenKind drawnKind_ = ScreenKind::Text;
	int drawnWidth_ = TEXT_COLUMNS;
	int drawnHeight_ = TEXT_ROWS;
	Clock::time_point lastDraw_{};
	Clock::time_point lastByte_{};
	bool textRowsLost_ = false; // a text screen was shown without a row of it
	int lostAtRows_ = 0;
	bool mouseKnown_ = false;
	int mouseX_ = 0;
	int mouseY_ = 0;
};

} // namespace

std::unique_ptr<Display> makeTerminalDisplay(const Settings &settings, std::string &error)
{
	auto session = terminal::TtySession::open(settings.mouse, error);
	if (!session)
		return nullptr;
	const auto depth = terminal::colorDepthFor(std::getenv("COLORTERM"), std::getenv("TERM"));
	ImageTerminal images;
	terminal::AnswerReader answers;
	if (settings.terminalGraphics != TerminalGraphics::Blocks) {
		terminal::probeGraphics(*session, PROBE_TIMEOUT_MS, answers);
		int cols = 0;
		int rows = 0;
		int pixelW = 0;
		int pixelH = 0;
		session->pixelSize(pixelW, pixelH);
		const bool known =
		    session->size(cols, rows) && terminal::cellPixels(answers.answers(), cols, rows, pixelW,
		                                                      pixelH, images.cellW, images.cellH);
		images.protocol =
		    terminal::chooseProtocol(settings.terminalGraphics, answers.answers(), known);
		if (answers.answers().sixelMaxW > 0 && answers.answers().sixelMaxH > 0) {
			images.largestW = answers.answers().sixelMaxW;
			images.largestH = answers.answers().sixelMaxH;
		}
		if (!known && images.protocol != terminal::GraphicsProtocol::Blocks) {
			// Asked for by hand on a terminal that does not tell: the cells
			// of the common fonts.
			images.cellW = 10;
			images.cellH = 20;
		}
	}
	return std::make_unique<TerminalDisplay>(settings, std::move(session), depth, images,
	                                         answers.keys());
}

} // namespace placard
