// The web display: shows the emulated screen in the page's canvas, takes the
// page's keyboard and mouse events, and sounds the beep, through the page's
// host script (Module.placardHost, in host.js).
//
// Time. The frames and the sleeps follow the shared FramePacer. The page has
// one thread: a poll that sleeps gives the browser its turn (the program's
// stack is put aside by Asyncify and taken up again), and a busy program
// still sleeps for a moment every LONGEST_BUSY. A poll that finds the screen
// changed hands the picture to the page, which draws it at once, or at the
// next animation frame when it drew one since the last, so the canvas is
// drawn at most once a frame and a waiting presentation draws nothing at
// all. The program goes on after the page's turn, never inside the
// browser's rendering of a frame, which it would hold back. The first
// screen is handed over whole, so that the page's first frame shows it.
// The screen's text for the page's readers is found only when the program
// waits for input, once the picture is on the screen: finding it takes
// longer than drawing a frame.
#include "display/web/web_display.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "display/beep_sound.h"
#include "display/frame_pacer.h"
#include "display/idle_wait.h"
#include "display/screen_image.h"
#include "display/web/private/key_map.h"
#include "display/web/private/screen_text.h"

// The host's side (host.js). Events come as a type and up to three numbers,
// key events with their KeyboardEvent.code and .key.
EM_JS(void, placard_host_start, (), { Module.placardHost.start(); });
EM_JS(int, placard_host_take_event,
      (int *numbers, char *code, int codeSize, char *key, int keySize), {
	      const event = Module.placardHost.takeEvent();
	      if (!event)
		      return 0;
	      HEAP32[numbers >> 2] = event.a;
	      HEAP32[(numbers >> 2) + 1] = event.b;
	      HEAP32[(numbers >> 2) + 2] = 0;
	      stringToUTF8(event.code, code, codeSize);
	      stringToUTF8(event.key, key, keySize);
	      return event.type;
      });
EM_ASYNC_JS(void, placard_host_present,
            (const uint8_t *rgba, int width, int height, int blinkOn, int fresh), {
	            await Module.placardHost.present(HEAPU8.subarray(rgba, rgba + width * height * 4),
	                                             width, height, !!blinkOn, !!fresh);
            });
// The page keeps the two blink phases of the picture it was last given;
// showing one of those again costs no drawing here. 1 when it had it.
EM_ASYNC_JS(int, placard_host_show_phase, (int on),
            { return await Module.placardHost.showPhase(!!on); });
// The screen's text for the page's readers, and the line pitch found in it.
EM_JS(void, placard_host_text, (const char *utf8, int size, int pitch, int cellHeight), {
	Module.placardHost.text(new TextDecoder().decode(HEAPU8.subarray(utf8, utf8 + size)), pitch,
	                        cellHeight);
});
// The page asks that blinking text stay steady (prefers-reduced-motion),
// read at each picture: the setting can change while the page plays.
EM_JS(int, placard_host_steady, (), { return Module.placardHost.steady() ? 1 : 0; });
EM_ASYNC_JS(void, placard_host_wait, (double milliseconds),
            { await Module.placardHost.wait(milliseconds); });
// Resolves once the picture last handed over is on the screen.
EM_ASYNC_JS(void, placard_host_settle, (), { await Module.placardHost.settle(); });
EM_JS(int, placard_host_audio_rate, (), { return Module.placardHost.audioRate(); });
EM_JS(void, placard_host_beep, (const int16_t *samples, int count),
      { Module.placardHost.beep(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

namespace placard {

namespace {

enum class HostEvent { None = 0, Key = 1, Move = 2, Button = 3, FocusLost = 4 };

using Clock = DisplayClock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// A program that polls without waiting still lets the page have its turn
// this often, so the page never hangs.
constexpr auto LONGEST_BUSY = std::chrono::milliseconds(100);
// A wait for a blink edge lasts this much longer, so that it never ends a
// hair too early on the page's clock.
constexpr auto BLINK_EDGE_MARGIN = std::chrono::milliseconds(1);
constexpr int TEXT_CELL_WIDTH = 9;

// 0x00RRGGBB as the bytes R, G, B, A of the page's canvas (0xAABBGGRR in
// WebAssembly's little-endian memory).
constexpr uint32_t canvasPixel(uint32_t rgb)
{
	return 0xff000000u | ((rgb >> 16) & 0xffu) | (rgb & 0xff00u) | ((rgb & 0xffu) << 16);
}

class WebDisplay final : public Display, private FramePacer::Steps {
public:
	void start(const Screen &, InputSink &input) override;
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override;
	void beep() override;
	void modeChanged(const Screen &) override
	{
		pacer_.modeChanged();
		imageValid_ = false;
	}
	void finish(const Screen &screen, int exitCode) override;
	bool hasFeature(DisplayFeature feature) const override;
	const char *name() const override { return "web"; }

private:
	// The pacer's steps: the page's waiting events, a sleep that gives the
	// browser its turn, and the picture handed to the page.
	bool pumpEvents(InputSink &input) override;
	void waitForEvents(InputSink &input, Clock::time_point until) override;
	void presentFrame(const Screen &screen, bool blinkOn) override;
	bool handleKey(std::string_view code, std::string_view key, char32_t character,
	               unsigned modifiers, InputSink &input);

	// The screen's picture in the canvas's order, as big as the screen.
	const uint32_t *canvasPicture(const Screen &screen, bool blink);
	uint32_t *canvasOfSize(int width, int height);
	size_t canvasCount() const
	{
		return static_cast<size_t>(canvasWidth_) * static_cast<size_t>(canvasHeight_);
	}
	void exportText(const Screen &screen);
	bool textCurrent(const Screen &screen) const
	{
		return textValid_ && screen.changes == textChanges_;
	}

	FramePacer pacer_{
	    {.waitForFrame = false, .blinkEdgeMargin = BLINK_EDGE_MARGIN, .longestBusy = LONGEST_BUSY}};

	// The screen of the poll under way.
	const Screen *screen_ = nullptr;
	// A text screen's pixels, and the picture the page was last given: the
	// screen in the canvas's order, in room made without clearing it (each
	// pixel is written before the page reads it).
	ScreenImage image_;
	std::unique_ptr<uint32_t[]> canvas_;
	size_t canvasRoom_ = 0;
	int canvasWidth_ = 0;
	int canvasHeight_ = 0;
	bool imageValid_ = false;
	bool presented_ = false;
	Clock::time_point startedAt_{};
	uint64_t imageChanges_ = 0;
	bool steady_ = false;

	ScreenText text_;
	uint64_t textChanges_ = 0;
	bool textValid_ = false;

	int beepRate_ = 0;
	std::vector<int16_t> beepSamples_;
};

void WebDisplay::start(const Screen &, InputSink &input)
{
	// The first poll shows the screen: the page is black until then, as the
	// blank screen of the switched-on PC would show.
	placard_host_start();
	startedAt_ = Clock::now();
	pumpEvents(input);
}

void WebDisplay::poll(const Screen &screen, InputSink &input, const PollInfo &info)
{
	// Until the page shows its first picture, a program busy drawing its
	// first screen (looking at the keyboard on the way, perhaps) goes on
	// without handing over what it has so far, for a moment at most: the
	// page's first frame shows the whole screen.
	if (!presented_ && !pollMaySleep(info, false) && Clock::now() - startedAt_ < LONGEST_BUSY) {
		pumpEvents(input);
		return;
	}
	screen_ = &screen;
	pacer_.poll(*this, screen, input, info);
	screen_ = nullptr;
}

void WebDisplay::waitForEvents(InputSink &input, Clock::time_point until)
{
	// The program waits for input: the screen it shows is read out once the
	// picture is on the page.
	if (screen_ != nullptr && until > Clock::now() && !textCurrent(*screen_)) {
		placard_host_settle();
		exportText(*screen_);
	}
	placard_host_wait(
	    Milliseconds(std::max(until - Clock::now(), Clock::duration::zero())).count());
	pumpEvents(input);
}

bool WebDisplay::pumpEvents(InputSink &input)
{
	bool delivered = false;
	std::array<int, 3> numbers{};
	std::array<char, 64> code{};
	std::array<char, 64> key{};
	for (;;) {
		const auto type = static_cast<HostEvent>(
		    placard_host_take_event(numbers.data(), code.data(), static_cast<int>(code.size()),
		                            key.data(), static_cast<int>(key.size())));

		switch (type) {
		case HostEvent::None:
			return delivered;
		case HostEvent::Key:
			delivered = handleKey(code.data(), key.data(), static_cast<char32_t>(numbers[0]),
			                      static_cast<unsigned>(numbers[1]), input) ||
			            delivered;
			break;
		case HostEvent::Move:
			if (numbers[0] != 0 || numbers[1] != 0) {
				input.moveMouse(numbers[0], numbers[1]);
				delivered = true;
			}
			break;
		case HostEvent::Button:
			if (numbers[0] >= 0)
				delivered = pacer_.buttons().change(static_cast<size_t>(numbers[0]),
				                                    numbers[1] != 0, input) ||
				            delivered;
			break;
		case HostEvent::FocusLost:
			pacer_.buttons().releaseAll(input);
			break;
		}
	}
}

bool WebDisplay::handleKey(std::string_view code, std::string_view key, char32_t character,
                           unsigned modifiers, InputSink &input)
{
	// The window's own acts do not come from the page's map.
	return giveKeyToProgram(mapWebKey(code, key, character, modifiers), input);
}

void WebDisplay::presentFrame(const Screen &screen, bool phase)
{
	// The pacer's phase is the clock's even when the page keeps the text
	// steady, so that each edge asks for one picture and no more.
	// The page's reduced motion setting, as it is now.
	steady_ = placard_host_steady() != 0;
	const bool blink = phase || steady_;
	const bool fresh = !imageValid_ || screen.changes != imageChanges_;
	if (!fresh && placard_host_show_phase(blink ? 1 : 0) != 0)
		return;
	const uint32_t *pixels = canvasPicture(screen, blink);
	const size_t count = canvasCount();
	imageValid_ = true;
	imageChanges_ = screen.changes;
	// The page is black until the first picture that is not: the blank
	// screen of the switched-on PC is not handed over.
	if (!presented_ &&
	    std::none_of(pixels, pixels + count, [](uint32_t p) { return (p & 0xffffffu) != 0; }))
		return;
	presented_ = true;
	placard_host_present(reinterpret_cast<const uint8_t *>(pixels), canvasWidth_, canvasHeight_,
	                     blink ? 1 : 0, fresh ? 1 : 0);
}

const uint32_t *WebDisplay::canvasPicture(const Screen &screen, bool blink)
{
	if (screen.kind == ScreenKind::Graphics) {
		// The palette in the canvas's order, and each pixel through it: one
		// pass over the screen.
		std::array<uint32_t, 256> colours{};
		for (size_t i = 0; i < colours.size(); ++i)
			colours[i] = canvasPixel(rgbOf(screen.palette[i]));
		uint32_t *out = canvasOfSize(screen.width, screen.height);
		mapGraphics(screen, colours, out);
		return out;
	}
	TextRenderOptions options;
	options.cellWidth = TEXT_CELL_WIDTH;
	options.blinkOn = blink;
	options.cursorOn = blink;
	renderScreen(screen, image_, options);
	uint32_t *out = canvasOfSize(image_.width, image_.height);
	std::transform(image_.pixels.begin(), image_.pixels.end(), out, canvasPixel);
	return out;
}

uint32_t *WebDisplay::canvasOfSize(int width, int height)
{
	canvasWidth_ = std::max(width, 0);
	canvasHeight_ = std::max(height, 0);
	const size_t count = canvasCount();
	if (count > canvasRoom_) {
		canvas_.reset(new uint32_t[count]); // not cleared
		canvasRoom_ = count;
	}
	return canvas_.get();
}

void WebDisplay::exportText(const Screen &screen)
{
	const ShownText shown = text_.read(screen);
	textValid_ = true;
	textChanges_ = screen.changes;
	placard_host_text(shown.utf8.data(), static_cast<int>(shown.utf8.size()), shown.linePitch,
	                  screen.cellHeight);
}

void WebDisplay::beep()
{
	// No sound before the page's first gesture: browsers allow none.
	const int rate = placard_host_audio_rate();
	if (rate <= 0)
		return;
	if (rate != beepRate_) {
		beepSamples_ = beepSamples(rate);
		beepRate_ = rate;
	}
	placard_host_beep(beepSamples_.data(), static_cast<int>(beepSamples_.size()));
}

void WebDisplay::finish(const Screen &screen, int)
{
	// The last screen stays in the canvas.
	if (!pacer_.showing(screen))
		pacer_.showFrame(*this, screen);
	if (!textCurrent(screen))
		exportText(screen);
}

bool WebDisplay::hasFeature(DisplayFeature feature) const
{
	switch (feature) {
	case DisplayFeature::Fullscreen:
	case DisplayFeature::AspectCorrection:
	case DisplayFeature::Sound:
		return true;
	}
	return false;
}

} // namespace

std::unique_ptr<Display> makeWebDisplay(const Settings &)
{
	return std::make_unique<WebDisplay>();
}

} // namespace placard
