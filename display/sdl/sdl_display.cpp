// The SDL2 window display: shows the emulated screen in a window (or full
// screen) as a 4:3 PC monitor showed it, reads the keyboard and the mouse,
// sounds the beep, and sleeps on its events while the program waits.
//
// Time. The frames and the sleeps follow the shared FramePacer: a changed
// screen is shown no sooner than one display refresh after the last frame,
// so a held mouse button scrolls one line per frame and a picture is seen to
// build up only as fast as it is drawn; a poll of a waiting program blocks
// in SDL_WaitEventTimeout, so a presentation waiting for a key costs no CPU.
//
// Mouse. No pointer is shown. While the window has the focus SDL's relative
// mode delivers motion, which reaches the machine in pixels of the current
// mode at a fixed rate (MOUSE_COUNTS_PER_PIXEL, see MotionScaler); SDL's own
// scaling of relative motion by the shown size is switched off, so that a
// hand's movement scrolls the same whatever the window's size.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "display/beep_sound.h"
#include "display/display_factory.h"
#include "display/frame_pacer.h"
#include "display/idle_wait.h"
#include "display/sdl/private/key_map.h"
#include "display/sdl/private/screen_textures.h"
#include "display/sdl/private/sdl_library.h"
#include "display/sdl/private/x11_errors.h"
#include "display/view_geometry.h"

namespace placard {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_REFRESH_HZ = 60;
// How long the audio device stays open after its last beep has played.
constexpr auto AUDIO_LINGER = std::chrono::milliseconds(300);
constexpr auto LONGEST_DRAIN_AT_END = std::chrono::seconds(2);
constexpr int AUDIO_RATE = 48000;

const auto BEEP_DURATION = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(static_cast<double>(BEEP_DURATION_NUM) / BEEP_DURATION_DEN));

std::string programFileName()
{
	char self[4096];
	const ssize_t n = readlink("/proc/self/exe", self, sizeof self);
	if (n <= 0)
		return "Placard";
	const std::string path(self, static_cast<size_t>(n));
	const std::string name = path.substr(path.rfind('/') + 1);
	return name.empty() ? "Placard" : name;
}

// Whether the renderer's OpenGL is rasterised by the CPU (Mesa's llvmpipe,
// softpipe, swrast).
bool rasterisesOnTheCpu(SDL_Renderer *renderer)
{
	SDL_RendererInfo info{};
	if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
	    std::string_view(info.name).substr(0, 6) != "opengl")
		return false;
	using GetString = const unsigned char *(*)(unsigned int);
	constexpr unsigned int GL_RENDERER_NAME = 0x1F01; // GL_RENDERER
	const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
	const unsigned char *name = getString != nullptr ? getString(GL_RENDERER_NAME) : nullptr;
	if (name == nullptr)
		return false;
	const std::string_view glRenderer(reinterpret_cast<const char *>(name));
	for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
		if (glRenderer.find(software) != std::string_view::npos)
			return true;
	return false;
}

class SdlDisplay final : public Display, private FramePacer::Steps {
public:
	explicit SdlDisplay(const Settings &settings) : aspect_(settings.aspect), scale_(settings.scale)
	{
	}
	~SdlDisplay() override;
	SdlDisplay(const SdlDisplay &) = delete;
	SdlDisplay &operator=(const SdlDisplay &) = delete;

	bool open(const std::string &title, std::string &error);

	void start(const Screen &screen, InputSink &input) override;
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override;
	void beep() override;
	void modeChanged(const Screen &screen) override;
	void finish(const Screen &screen, int exitCode) override;
	bool hasFeature(DisplayFeature feature) const override;
	const char *name() const override { return displayKindName(DisplayKind::Sdl); }

private:
	// The pacer's steps.
	bool pumpEvents(InputSink &input) override;
	void waitForEvents(InputSink &input, Clock::time_point until) override;
	void presentFrame(const Screen &screen, bool blinkOn) override;
	Clock::time_point tidy(Clock::time_point now) override;

	bool handleEvent(const SDL_Event &event, InputSink &input);
	bool handleKey(const SDL_KeyboardEvent &key, InputSink &input);
	bool handleButton(const SDL_MouseButtonEvent &button, InputSink &input);
	bool hasFocus() const;
	void toggleFullscreen();

	void updateRefreshRate();
	// The usable part of the desktop the window is on.
	SDL_Rect usableDesktop() const;
	// Grows the window for a mode that its size would show smaller than
	// it is, while it has the size the display gave it.
	void sizeWindowFor(const Screen &screen);

	bool openAudio();
	void closeDrainedAudio(Clock::time_point now);

	Aspect aspect_ = Aspect::Monitor;
	Scale scale_ = Scale::Sharp;
	WindowSize givenSize_; // the size the display last gave the window
	SDL_Window *window_ = nullptr;
	SDL_Renderer *renderer_ = nullptr;
	std::unique_ptr<ScreenTextures> textures_;
	bool texturesValid_ = false;
	uint64_t texturesChanges_ = 0;

	FramePacer pacer_;
	MotionScaler motion_;

	bool audioFailed_ = false;
	SDL_AudioDeviceID audio_ = 0;
	std::vector<int16_t> beepBuffer_;
	Clock::time_point audioBusyUntil_{};
};

SdlDisplay::~SdlDisplay()
{
	if (audio_ != 0)
		SDL_CloseAudioDevice(audio_);
	textures_.reset();
	if (renderer_ != nullptr)
		SDL_DestroyRenderer(renderer_);
	if (window_ != nullptr)
		SDL_DestroyWindow(window_);
	SDL_Quit();
}

bool SdlDisplay::open(const std::string &title, std::string &error)
{
	SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
	const std::string windowTitle = title.empty() ? programFileName() : title;
	SDL_SetHint(SDL_HINT_APP_NAME, windowTitle.c_str());
	// Before SDL starts, so that SDL puts this handler back when it closes
	// its connections to the X server (see x11_errors.cpp).
	ignoreMessagesToGoneWindows();
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		error = std::string("cannot open a window: ") + SDL_GetError();
		return false;
	}
	// Without a window system SDL falls back on drivers that show nothing
	// to anybody (and cannot sleep on events): no window then.
	const std::string driver =
	    SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
	if (driver.empty() || driver == "offscreen" || driver == "dummy") {
		error = "cannot open a window: no window system to show it on";
		return false;
	}
	const SDL_Rect desktop = usableDesktop();
	const WindowSize size = comfortableWindowSize(desktop.w, desktop.h);
	window_ = SDL_CreateWindow(windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
	                           size.w, size.h,
	                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
	if (window_ == nullptr) {
		error = std::string("cannot open a window: ") + SDL_GetError();
		return false;
	}
	givenSize_ = size;
	SDL_SetWindowMinimumSize(window_, 320, 240);
	renderer_ = SDL_CreateRenderer(window_, -1, 0);
	// OpenGL drawn by the CPU (Mesa's llvmpipe, as in a virtual X server
	// or a machine without a graphics driver) costs more for every frame
	// than SDL's own software renderer presenting straight to the X server:
	// a blinking text page would use several per cent of a core. Such a
	// renderer is swapped for the software one, unless SDL's own setting
	// asks for a particular renderer.
	if (renderer_ != nullptr && rasterisesOnTheCpu(renderer_) &&
	    SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
		SDL_DestroyRenderer(renderer_);
		SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
		renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
	}
	if (renderer_ == nullptr) {
		error = std::string("cannot draw in the window: ") + SDL_GetError();
		return false;
	}
	textures_ = std::make_unique<ScreenTextures>(renderer_);
	SDL_ShowCursor(SDL_DISABLE);
	updateRefreshRate();
	return true;
}

SDL_Rect SdlDisplay::usableDesktop() const
{
	SDL_Rect desktop{0, 0, 1024, 768};
	const int index = window_ != nullptr ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
	if (SDL_GetDisplayUsableBounds(index, &desktop) != 0)
		SDL_GetDisplayBounds(index, &desktop);
	return desktop;
}

void SdlDisplay::sizeWindowFor(const Screen &screen)
{
	// Only larger: the window keeps its size for the smaller modes after
	// (the text page), and a size the person chose, full screen or a
	// maximised window, stays as it is.
	constexpr Uint32 NOT_OURS =
	    SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED;
	if (window_ == nullptr || (SDL_GetWindowFlags(window_) & NOT_OURS) != 0)
		return;
	int w = 0;
	int h = 0;
	SDL_GetWindowSize(window_, &w, &h);
	if (w != givenSize_.w || h != givenSize_.h)
		return;
	const SDL_Rect desktop = usableDesktop();
	const WindowSize size =
	    windowSizeForMode(desktop.w, desktop.h, screen.width, screen.height, aspect_);
	if (size.w <= w && size.h <= h)
		return;
	SDL_SetWindowSize(window_, size.w, size.h);
	SDL_SetWindowPosition(window_,
	                      SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(window_)),
	                      SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(window_)));
	SDL_GetWindowSize(window_, &givenSize_.w, &givenSize_.h);
}

void SdlDisplay::start(const Screen &screen, InputSink &input)
{
	SDL_ShowWindow(window_);
	SDL_RaiseWindow(window_);
	SDL_SetRelativeMouseMode(SDL_TRUE);
	modeChanged(screen);
	pumpEvents(input);
	pacer_.showFrame(*this, screen);
}

void SdlDisplay::poll(const Screen &screen, InputSink &input, const PollInfo &info)
{
	pacer_.poll(*this, screen, input, info);
}

Clock::time_point SdlDisplay::tidy(Clock::time_point now)
{
	closeDrainedAudio(now);
	return audio_ != 0 ? audioBusyUntil_ + AUDIO_LINGER : Clock::time_point::max();
}

bool SdlDisplay::pumpEvents(InputSink &input)
{
	bool delivered = false;
	SDL_Event event;
	while (SDL_PollEvent(&event) != 0)
		delivered = handleEvent(event, input) || delivered;
	return delivered;
}

void SdlDisplay::waitForEvents(InputSink &input, Clock::time_point until)
{
	const int timeout = millisecondsUntil(until);
	if (timeout <= 0) {
		pumpEvents(input);
		return;
	}
	SDL_Event event;
	if (SDL_WaitEventTimeout(&event, timeout) == 0)
		return;
	handleEvent(event, input);
	pumpEvents(input);
}

bool SdlDisplay::handleEvent(const SDL_Event &event, InputSink &input)
{
	switch (event.type) {
	case SDL_QUIT:
		// Closing the window ends the program at once, as Ctrl-Break does.
		input.ctrlBreakNow();
		return false;
	case SDL_WINDOWEVENT:
		switch (event.window.event) {
		case SDL_WINDOWEVENT_CLOSE:
			input.ctrlBreakNow();
			break;
		case SDL_WINDOWEVENT_SIZE_CHANGED:
		case SDL_WINDOWEVENT_DISPLAY_CHANGED:
			updateRefreshRate();
			pacer_.repaintNeeded();
			break;
		case SDL_WINDOWEVENT_EXPOSED:
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_RESTORED:
			pacer_.repaintNeeded();
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
			pacer_.buttons().releaseAll(input);
			break;
		default:
			break;
		}
		return false;
	case SDL_RENDER_TARGETS_RESET:
		textures_->targetsLost();
		pacer_.repaintNeeded();
		return false;
	case SDL_RENDER_DEVICE_RESET:
		textures_->texturesLost();
		pacer_.repaintNeeded();
		return false;
	case SDL_KEYDOWN:
		return handleKey(event.key, input);
	case SDL_TEXTINPUT: {
		const std::vector<uint8_t> codes = mapTextInput(event.text.text);
		for (const uint8_t code : codes)
			input.pushKey(code);
		return !codes.empty();
	}
	case SDL_MOUSEMOTION: {
		if (!hasFocus())
			return false;
		int dx = 0;
		int dy = 0;
		motion_.scale(event.motion.xrel, event.motion.yrel, dx, dy);
		if (dx == 0 && dy == 0)
			return false;
		input.moveMouse(dx, dy);
		return true;
	}
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		return handleButton(event.button, input);
	default:
		return false;
	}
}

bool SdlDisplay::handleKey(const SDL_KeyboardEvent &key, InputSink &input)
{
	const KeyAction action = mapKeyDown(key.keysym.sym, key.keysym.mod);
	if (action.kind == KeyActionKind::ToggleFullscreen) {
		if (key.repeat == 0)
			toggleFullscreen();
		return false;
	}
	// Close does not come from this map: a closed window comes as SDL_QUIT.
	return giveKeyToProgram(action, input);
}

bool SdlDisplay::handleButton(const SDL_MouseButtonEvent &button, InputSink &input)
{
	size_t index = 0;
	switch (button.button) {
	case SDL_BUTTON_LEFT:
		index = 0;
		break;
	case SDL_BUTTON_RIGHT:
		index = 1;
		break;
	case SDL_BUTTON_MIDDLE:
		index = 2;
		break;
	default:
		return false;
	}
	const bool down = button.state == SDL_PRESSED;
	// A click that only brings the window the focus is not the program's.
	if (down && !hasFocus())
		return false;
	return pacer_.buttons().change(index, down, input);
}

bool SdlDisplay::hasFocus() const
{
	return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlDisplay::toggleFullscreen()
{
	const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
	SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
	pacer_.repaintNeeded();
}

void SdlDisplay::modeChanged(const Screen &screen)
{
	sizeWindowFor(screen);
	motion_.reset();
	texturesValid_ = false;
	pacer_.modeChanged();
}

void SdlDisplay::updateRefreshRate()
{
	SDL_DisplayMode mode{};
	int hz = DEFAULT_REFRESH_HZ;
	const int index = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
	if (SDL_GetCurrentDisplayMode(std::max(index, 0), &mode) == 0 && mode.refresh_rate > 0)
		hz = mode.refresh_rate;
	pacer_.setFrameInterval(
	    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz)));
}

void SdlDisplay::presentFrame(const Screen &screen, bool blinkOn)
{
	// The textures follow the screen's changes; a blink edge alone only
	// picks the other phase's texture (see ScreenTextures).
	if (!texturesValid_ || texturesChanges_ != screen.changes) {
		textures_->update(screen);
		texturesValid_ = true;
		texturesChanges_ = screen.changes;
	}
	int outputW = 0;
	int outputH = 0;
	SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
	textures_->draw(screen, blinkOn, outputW, outputH, aspect_, scale_);
	SDL_RenderPresent(renderer_);
}

void SdlDisplay::beep()
{
	if (!openAudio())
		return;
	// Queued: BELs in a row sound one after another while the program goes on.
	if (SDL_QueueAudio(audio_, beepBuffer_.data(),
	                   static_cast<Uint32>(beepBuffer_.size() * sizeof(int16_t))) != 0)
		return;
	const Clock::time_point now = Clock::now();
	audioBusyUntil_ = std::max(audioBusyUntil_, now) + BEEP_DURATION;
}

bool SdlDisplay::openAudio()
{
	if (audio_ != 0)
		return true;
	if (audioFailed_)
		return false;
	// The device is opened at the first beep and closed once the beeps have
	// played: an open device keeps a thread feeding it silence.
	if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		audioFailed_ = true;
		return false;
	}
	SDL_AudioSpec wanted{};
	wanted.freq = AUDIO_RATE;
	wanted.format = AUDIO_S16SYS;
	wanted.channels = 1;
	wanted.samples = 1024;
	SDL_AudioSpec got{};
	audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
	if (audio_ == 0) {
		audioFailed_ = true;
		return false;
	}
	beepBuffer_ = beepSamples(got.freq);
	SDL_PauseAudioDevice(audio_, 0);
	return true;
}

void SdlDisplay::closeDrainedAudio(Clock::time_point now)
{
	if (audio_ == 0 || now < audioBusyUntil_ + AUDIO_LINGER || SDL_GetQueuedAudioSize(audio_) != 0)
		return;
	SDL_CloseAudioDevice(audio_);
	audio_ = 0;
}

void SdlDisplay::finish(const Screen &, int)
{
	// Let the last beeps sound out before the window goes.
	if (audio_ == 0)
		return;
	const int left =
	    millisecondsUntil(std::min(audioBusyUntil_, Clock::now() + LONGEST_DRAIN_AT_END));
	if (left > 0)
		SDL_Delay(static_cast<Uint32>(left));
}

bool SdlDisplay::hasFeature(DisplayFeature feature) const
{
	switch (feature) {
	case DisplayFeature::Fullscreen:
	case DisplayFeature::AspectCorrection:
		return true;
	case DisplayFeature::Sound:
		if (audio_ != 0)
			return true;
		return !audioFailed_ &&
		       (SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0);
	}
	return false;
}

} // namespace

std::unique_ptr<Display> makeSdlDisplay(const Settings &settings, const std::string &title,
                                        std::string &error)
{
	if (!loadSdlLibrary(error))
		return nullptr;
	auto display = std::make_unique<SdlDisplay>(settings);
	if (!display->open(title, error))
		return nullptr;
	return display;
}

} // namespace placard
