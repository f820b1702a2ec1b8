// The Windows window display: shows the emulated screen in a window (or
// full screen with Alt+Enter) as a 4:3 PC monitor showed it, reads the
// keyboard and the mouse, sounds the beep, and sleeps on its messages while
// the program waits. Plain Win32 and GDI, so that an announcement for
// Windows stays small and needs nothing that Windows does not have.
//
// Messages. The window procedure only notes what came (keys, motion,
// buttons, a close) and poll() hands it to the machine afterwards: the
// program may end in the middle of that (Ctrl-Break, the window closed),
// and an exception must not unwind through Windows' own frames.
//
// Time. The frames and the sleeps follow the shared FramePacer, as in the
// SDL display: a poll of a waiting program sleeps in
// MsgWaitForMultipleObjectsEx, and a changed screen is shown no sooner than
// one display refresh after the last frame.
//
// Mouse. No pointer is shown. Motion comes as raw input (WM_INPUT), in
// mouse counts, which reach the machine at MOUSE_COUNTS_PER_PIXEL whatever
// the window's size; while the window is active the hidden pointer is kept
// inside it, so that clicks stay the program's.
//
// Scaling. As PLACARD_SCALE says (planScale): sharp enlarges by whole
// multiples with nearest neighbour into a bitmap, and GDI's HALFTONE stretch
// takes it smoothly the rest of the way; nearest and integer are one
// nearest-neighbour stretch. HALFTONE is slow (wine's takes a few tens of
// milliseconds for a window's worth), so its result is kept for each blink
// phase: a blinking page that has not changed costs one copy an edge.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "display/display_factory.h"
#include "display/frame_pacer.h"
#include "display/idle_wait.h"
#include "display/screen_image.h"
#include "display/view_geometry.h"
#include "display/win32/private/key_map.h"
#include "display/win32/private/wave_beep.h"
#include "pc/wide_text.h"

namespace placard {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_REFRESH_HZ = 60;
constexpr int TEXT_CELL_WIDTH = 9;
constexpr auto LONGEST_DRAIN_AT_END = std::chrono::seconds(2);
constexpr int MIN_CLIENT_W = 320;
constexpr int MIN_CLIENT_H = 240;
constexpr const wchar_t *WINDOW_CLASS = L"PlacardScreen";

// What the window procedure noted for the machine.
struct Noted {
	enum class Kind { Key, ExtendedKey, CtrlBreak, Motion, Button, ReleaseButtons, Close };
	Kind kind = Kind::Key;
	uint8_t code = 0;
	int dx = 0;
	int dy = 0;
	size_t button = 0;
	bool down = false;
};

// A BITMAPINFO with room for a whole palette.
struct PaletteBitmapInfo {
	BITMAPINFOHEADER header{};
	std::array<RGBQUAD, 256> colors{};
};

// A bitmap of the display's kind with a memory DC to draw into it,
// released with it.
class MemoryBitmap {
public:
	MemoryBitmap() = default;
	~MemoryBitmap() { release(); }
	MemoryBitmap(const MemoryBitmap &) = delete;
	MemoryBitmap &operator=(const MemoryBitmap &) = delete;

	bool fits(int w, int h) const { return dc != nullptr && w_ == w && h_ == h; }
	// A new bitmap of `w` x `h` like `like`'s; false when GDI has no room.
	bool make(HDC like, int w, int h)
	{
		release();
		dc = CreateCompatibleDC(like);
		bitmap_ = dc != nullptr ? CreateCompatibleBitmap(like, w, h) : nullptr;
		if (bitmap_ == nullptr) {
			release();
			return false;
		}
		old_ = SelectObject(dc, bitmap_);
		w_ = w;
		h_ = h;
		return true;
	}
	void release()
	{
		if (dc != nullptr) {
			if (old_ != nullptr)
				SelectObject(dc, old_);
			DeleteDC(dc);
		}
		if (bitmap_ != nullptr)
			DeleteObject(bitmap_);
		dc = nullptr;
		bitmap_ = nullptr;
		old_ = nullptr;
		w_ = 0;
		h_ = 0;
	}

	HDC dc = nullptr;

private:
	HBITMAP bitmap_ = nullptr;
	HGDIOBJ old_ = nullptr;
	int w_ = 0;
	int h_ = 0;
};

class Win32Display final : public Display, private FramePacer::Steps {
public:
	explicit Win32Display(const Settings &settings)
	    : aspect_(settings.aspect), scale_(settings.scale)
	{
	}
	~Win32Display() override;
	Win32Display(const Win32Display &) = delete;
	Win32Display &operator=(const Win32Display &) = delete;

	bool open(const std::string &title, std::string &error);

	void start(const Screen &screen, InputSink &input) override;
	void poll(const Screen &screen, InputSink &input, const PollInfo &info) override;
	void beep() override;
	void modeChanged(const Screen &screen) override;
	void finish(const Screen &screen, int exitCode) override;
	bool hasFeature(DisplayFeature feature) const override;
	const char *name() const override { return "window"; }

	LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
	static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

	// The pacer's steps. pumpEvents runs the window's waiting messages,
	// then hands what they brought to the machine.
	bool pumpEvents(InputSink &input) override;
	void waitForEvents(InputSink &input, Clock::time_point until) override;
	void presentFrame(const Screen &screen, bool blinkOn) override;
	Clock::time_point tidy(Clock::time_point now) override;
	bool deliverNoted(InputSink &input);

	void noteKey(const KeyAction &action, bool repeat);
	void noteRawInput(LPARAM handle);
	void noteButton(HWND window, size_t index, bool down, WPARAM held);
	void confinePointer(bool confine);
	void toggleFullscreen();
	// Makes the window larger for a mode that its size would show smaller
	// than it is (1024 x 768), as long as the window has the size it was
	// given.
	void sizeWindowFor(const Screen &screen);

	void prepareFrame(const Screen &screen, bool blink);
	void paint(HDC dc);
	// The frame enlarged by whole multiples to `w` x `h` in sharp_.
	bool prepareSharp(HDC dc, int w, int h);
	// The sharp view of the frame as shown, made where it is not kept.
	const MemoryBitmap *finishedSharp(HDC dc, const ScalePlan &plan);
	void updateRefreshRate();

	Aspect aspect_ = Aspect::Monitor;
	Scale scale_ = Scale::Sharp;
	HWND window_ = nullptr;
	bool active_ = false;
	bool fullscreen_ = false;
	// The client size the window was last given; one the person chose
	// stays as it is.
	WindowSize givenSize_{};
	WINDOWPLACEMENT windowedPlacement_{};
	LONG_PTR windowedStyle_ = 0;

	std::vector<Noted> noted_;
	CharacterDecoder characters_;
	MotionScaler motion_;
	bool absoluteKnown_ = false; // raw input that reports positions, not motion
	LONG absoluteX_ = 0;
	LONG absoluteY_ = 0;

	// The frame as shown: the mode's pixels through the palette, or the
	// text screen as 32-bit pixels.
	PaletteBitmapInfo bitmap_{};
	std::vector<uint8_t> frameBits_;
	int frameW_ = 0;
	int frameH_ = 0;
	ScreenImage textImage_;
	bool frameValid_ = false;
	uint64_t frameVersion_ = 0; // bumped by every new frame
	uint64_t frameChanges_ = 0;
	bool frameBlinkOn_ = true;

	FramePacer pacer_;

	// The whole-multiple stage of sharp scaling, made again when the frame
	// or its size changes.
	MemoryBitmap sharp_;
	uint64_t sharpVersion_ = 0;
	// The finished sharp view for each blink phase (off, on), as made from
	// the screen of `changes`.
	struct Finished {
		MemoryBitmap bitmap;
		bool valid = false;
		uint64_t changes = 0;
	};
	std::array<Finished, 2> finished_{};

	mutable WaveBeep sound_; // opened when first asked for
};

Win32Display::~Win32Display()
{
	confinePointer(false);
	if (window_ != nullptr) {
		SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
		DestroyWindow(window_);
	}
}

// Windows that scale a program's windows for a high-DPI screen blur them;
// this display scales the screen itself. SetProcessDpiAwarenessContext is
// looked up, as Windows before 10 lacks it.
void askForOwnScaling()
{
	using SetContext = BOOL(WINAPI *)(HANDLE);
	HMODULE user32 = GetModuleHandleW(L"user32.dll");
	if (user32 != nullptr) {
		const auto setContext = reinterpret_cast<SetContext>(
		    reinterpret_cast<void *>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
		// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
		if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(-4)))
			return;
	}
	SetProcessDPIAware();
}

bool Win32Display::open(const std::string &title, std::string &error)
{
	askForOwnScaling();
	HINSTANCE instance = GetModuleHandleW(nullptr);
	WNDCLASSEXW windowClass{};
	windowClass.cbSize = sizeof windowClass;
	windowClass.style = CS_HREDRAW | CS_VREDRAW;
	windowClass.lpfnWndProc = windowProc;
	windowClass.hInstance = instance;
	windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
	windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
	windowClass.lpszClassName = WINDOW_CLASS;
	if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
		error = "cannot open a window: its class cannot be registered";
		return false;
	}

	RECT work{0, 0, 1024, 768};
	SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
	const WindowSize size = comfortableWindowSize(work.right - work.left, work.bottom - work.top);
	constexpr DWORD STYLE = WS_OVERLAPPEDWINDOW;
	RECT frame{0, 0, size.w, size.h};
	AdjustWindowRectEx(&frame, STYLE, FALSE, 0);
	const int frameW = frame.right - frame.left;
	const int frameH = frame.bottom - frame.top;
	const int x = work.left + std::max(0L, (work.right - work.left - frameW) / 2);
	const int y = work.top + std::max(0L, (work.bottom - work.top - frameH) / 2);

	const std::wstring windowTitle = title.empty() ? moduleTitle() : toWide(title);
	window_ = CreateWindowExW(0, WINDOW_CLASS, windowTitle.c_str(), STYLE, x, y, frameW, frameH,
	                          nullptr, nullptr, instance, this);
	if (window_ == nullptr) {
		error = "cannot open a window";
		return false;
	}
	givenSize_ = size;
	// Raw mouse motion, while the window is in the foreground.
	RAWINPUTDEVICE mouse{};
	mouse.usUsagePage = 0x01; // generic desktop
	mouse.usUsage = 0x02;     // mouse
	mouse.hwndTarget = window_;
	RegisterRawInputDevices(&mouse, 1, sizeof mouse);
	updateRefreshRate();
	return true;
}

LRESULT CALLBACK Win32Display::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCCREATE) {
		const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
		SetWindowLongPtrW(window, GWLP_USERDATA,
		                  reinterpret_cast<LONG_PTR>(create->lpCreateParams));
	}
	auto *self = reinterpret_cast<Win32Display *>(GetWindowLongPtrW(window, GWLP_USERDATA));
	if (self == nullptr)
		return DefWindowProcW(window, message, wParam, lParam);
	return self->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32Display::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	switch (message) {
	case WM_KEYDOWN:
	case WM_SYSKEYDOWN: {
		const KeyModifiers modifiers{(GetKeyState(VK_SHIFT) & 0x8000) != 0,
		                             (GetKeyState(VK_CONTROL) & 0x8000) != 0,
		                             (GetKeyState(VK_MENU) & 0x8000) != 0};
		const KeyAction action = mapVirtualKey(static_cast<uint16_t>(wParam), modifiers);
		if (action.kind == KeyActionKind::None) {
			// Alt+Space and the like stay Windows' own.
			if (message == WM_SYSKEYDOWN && wParam != VK_F10)
				return DefWindowProcW(window, message, wParam, lParam);
			return 0;
		}
		noteKey(action, (lParam & (1L << 30)) != 0);
		return 0;
	}
	case WM_CHAR:
		for (const uint8_t code : characters_.take(static_cast<uint16_t>(wParam)))
			noted_.push_back({Noted::Kind::Key, code});
		return 0;
	case WM_SYSCHAR:
		// Alt with a character: no menu to open, and no warning sound.
		return 0;
	case WM_SYSCOMMAND:
		// Alt (or F10) alone would put the window into menu mode, where the
		// next Down opens the system menu instead of scrolling.
		if ((wParam & 0xFFF0) == SC_KEYMENU)
			return 0;
		break;
	case WM_INPUT:
		noteRawInput(lParam);
		return DefWindowProcW(window, message, wParam, lParam);
	case WM_LBUTTONDOWN:
	case WM_LBUTTONUP:
		noteButton(window, 0, message == WM_LBUTTONDOWN, wParam);
		return 0;
	case WM_RBUTTONDOWN:
	case WM_RBUTTONUP:
		noteButton(window, 1, message == WM_RBUTTONDOWN, wParam);
		return 0;
	case WM_MBUTTONDOWN:
	case WM_MBUTTONUP:
		noteButton(window, 2, message == WM_MBUTTONDOWN, wParam);
		return 0;
	case WM_MOUSEACTIVATE:
		// A click that only brings the window forward is not the program's.
		if (LOWORD(lParam) == HTCLIENT)
			return MA_ACTIVATEANDEAT;
		break;
	case WM_SETCURSOR:
		if (LOWORD(lParam) == HTCLIENT) {
			SetCursor(nullptr);
			return TRUE;
		}
		break;
	case WM_ACTIVATE:
		active_ = LOWORD(wParam) != WA_INACTIVE;
		if (!active_)
			noted_.push_back({Noted::Kind::ReleaseButtons});
		absoluteKnown_ = false;
		confinePointer(active_);
		break;
	case WM_SIZE:
	case WM_MOVE:
		if (active_)
			confinePointer(true);
		pacer_.repaintNeeded();
		break;
	case WM_DISPLAYCHANGE:
		updateRefreshRate();
		pacer_.repaintNeeded();
		break;
	case WM_DPICHANGED: {
		const auto *suggested = reinterpret_cast<const RECT *>(lParam);
		SetWindowPos(window, nullptr, suggested->left, suggested->top,
		             suggested->right - suggested->left, suggested->bottom - suggested->top,
		             SWP_NOZORDER | SWP_NOACTIVATE);
		return 0;
	}
	case WM_GETMINMAXINFO: {
		auto *limits = reinterpret_cast<MINMAXINFO *>(lParam);
		RECT frame{0, 0, MIN_CLIENT_W, MIN_CLIENT_H};
		AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
		                   0);
		limits->ptMinTrackSize.x = frame.right - frame.left;
		limits->ptMinTrackSize.y = frame.bottom - frame.top;
		return 0;
	}
	case WM_ERASEBKGND:
		return 1; // paint() covers the whole client area
	case WM_PAINT: {
		PAINTSTRUCT ps;
		HDC dc = BeginPaint(window, &ps);
		paint(dc);
		EndPaint(window, &ps);
		return 0;
	}
	case WM_CLOSE:
		// Closing the window ends the program at once, as Ctrl-Break does;
		// the window itself goes with the display.
		noted_.push_back({Noted::Kind::Close});
		return 0;
	default:
		break;
	}
	return DefWindowProcW(window, message, wParam, lParam);
}

void Win32Display::noteKey(const KeyAction &action, bool repeat)
{
	switch (action.kind) {
	case KeyActionKind::None:
		break;
	case KeyActionKind::Character:
		noted_.push_back({Noted::Kind::Key, action.code});
		break;
	case KeyActionKind::Extended:
		noted_.push_back({Noted::Kind::ExtendedKey, action.code});
		break;
	case KeyActionKind::CtrlBreak:
		noted_.push_back({Noted::Kind::CtrlBreak});
		break;
	case KeyActionKind::ToggleFullscreen:
		if (!repeat)
			toggleFullscreen();
		break;
	case KeyActionKind::Close:
		noted_.push_back({Noted::Kind::Close});
		break;
	}
}

void Win32Display::noteRawInput(LPARAM handle)
{
	RAWINPUT raw{};
	UINT size = sizeof raw;
	if (GetRawInputData(reinterpret_cast<HRAWINPUT>(handle), RID_INPUT, &raw, &size,
	                    sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
		return;
	if (raw.header.dwType != RIM_TYPEMOUSE || !active_)
		return;
	const RAWMOUSE &mouse = raw.data.mouse;
	LONG dx = mouse.lLastX;
	LONG dy = mouse.lLastY;
	if ((mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0) {
		// Tablets and remote desktops report where the pointer is: the
		// motion is the step from the last report, in the same units.
		const LONG x = mouse.lLastX;
		const LONG y = mouse.lLastY;
		dx = absoluteKnown_ ? x - absoluteX_ : 0;
		dy = absoluteKnown_ ? y - absoluteY_ : 0;
		absoluteX_ = x;
		absoluteY_ = y;
		absoluteKnown_ = true;
	}
	if (dx != 0 || dy != 0)
		noted_.push_back({Noted::Kind::Motion, 0, static_cast<int>(dx), static_cast<int>(dy)});
}

void Win32Display::noteButton(HWND window, size_t index, bool down, WPARAM held)
{
	// The window keeps the mouse while a button is down, so that the
	// release comes here wherever it happens.
	if (down)
		SetCapture(window);
	else if ((held & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)
		ReleaseCapture();
	Noted noted{Noted::Kind::Button};
	noted.button = index;
	noted.down = down;
	noted_.push_back(noted);
}

// While the window is active the hidden pointer stays inside its client
// area, so that a click cannot land on another program's window.
void Win32Display::confinePointer(bool confine)
{
	if (!confine || window_ == nullptr) {
		ClipCursor(nullptr);
		return;
	}
	RECT client;
	GetClientRect(window_, &client);
	POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
	MapWindowPoints(window_, nullptr, corners, 2);
	const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
	ClipCursor(&area);
}

void Win32Display::toggleFullscreen()
{
	if (!fullscreen_) {
		MONITORINFO monitor{};
		monitor.cbSize = sizeof monitor;
		windowedPlacement_.length = sizeof windowedPlacement_;
		if (!GetWindowPlacement(window_, &windowedPlacement_) ||
		    !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
			return;
		windowedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
		SetWindowLongPtrW(window_, GWL_STYLE, windowedStyle_ & ~WS_OVERLAPPEDWINDOW);
		const RECT &area = monitor.rcMonitor;
		SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
		             area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
		fullscreen_ = true;
	} else {
		SetWindowLongPtrW(window_, GWL_STYLE, windowedStyle_);
		SetWindowPlacement(window_, &windowedPlacement_);
		SetWindowPos(window_, nullptr, 0, 0, 0, 0,
		             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
		fullscreen_ = false;
	}
	pacer_.repaintNeeded();
}

void Win32Display::start(const Screen &screen, InputSink &input)
{
	ShowWindow(window_, SW_SHOWNORMAL);
	SetForegroundWindow(window_);
	modeChanged(screen);
	pumpEvents(input);
	pacer_.showFrame(*this, screen);
}

void Win32Display::poll(const Screen &screen, InputSink &input, const PollInfo &info)
{
	pacer_.poll(*this, screen, input, info);
}

Clock::time_point Win32Display::tidy(Clock::time_point now)
{
	sound_.tidy(now);
	return sound_.open() ? sound_.busyUntil() + WaveBeep::LINGER : Clock::time_point::max();
}

bool Win32Display::pumpEvents(InputSink &input)
{
	MSG message;
	while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
		TranslateMessage(&message);
		DispatchMessageW(&message);
	}
	return deliverNoted(input);
}

void Win32Display::waitForEvents(InputSink &input, Clock::time_point until)
{
	const auto timeout = static_cast<DWORD>(millisecondsUntil(until));
	if (timeout > 0)
		MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
	pumpEvents(input);
}

bool Win32Display::deliverNoted(InputSink &input)
{
	bool delivered = false;
	// Taken out first: what the machine does may end the program here.
	std::vector<Noted> noted;
	noted.swap(noted_);
	for (const Noted &n : noted) {
		switch (n.kind) {
		case Noted::Kind::Key:
			input.pushKey(n.code);
			delivered = true;
			break;
		case Noted::Kind::ExtendedKey:
			input.pushExtendedKey(n.code);
			delivered = true;
			break;
		case Noted::Kind::CtrlBreak:
			input.ctrlBreak();
			delivered = true;
			break;
		case Noted::Kind::Motion: {
			int dx = 0;
			int dy = 0;
			motion_.scale(n.dx, n.dy, dx, dy);
			if (dx != 0 || dy != 0) {
				input.moveMouse(dx, dy);
				delivered = true;
			}
			break;
		}
		case Noted::Kind::Button:
			delivered = pacer_.buttons().change(n.button, n.down, input) || delivered;
			break;
		case Noted::Kind::ReleaseButtons:
			pacer_.buttons().releaseAll(input);
			break;
		case Noted::Kind::Close:
			input.ctrlBreakNow();
		}
	}
	return delivered;
}

void Win32Display::sizeWindowFor(const Screen &screen)
{
	// Only larger: the window keeps its size for the smaller modes after
	// (the text page), and full screen or a maximised window stays as it is.
	if (window_ == nullptr || fullscreen_ || IsZoomed(window_) || IsIconic(window_))
		return;
	RECT client{};
	GetClientRect(window_, &client);
	if (client.right - client.left != givenSize_.w || client.bottom - client.top != givenSize_.h)
		return;
	MONITORINFO monitor{};
	monitor.cbSize = sizeof monitor;
	RECT work{0, 0, 1024, 768};
	if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
		work = monitor.rcWork;
	else
		SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
	// The room for the picture: the work area less the window's frame.
	const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
	RECT border{0, 0, 0, 0};
	AdjustWindowRectEx(&border, style, FALSE, 0);
	const int borderW = border.right - border.left;
	const int borderH = border.bottom - border.top;
	const WindowSize size =
	    windowSizeForMode(work.right - work.left - borderW, work.bottom - work.top - borderH,
	                      screen.width, screen.height, aspect_);
	if (size.w <= givenSize_.w && size.h <= givenSize_.h)
		return;
	const int frameW = size.w + borderW;
	const int frameH = size.h + borderH;
	const int x = work.left + std::max(0, static_cast<int>(work.right - work.left) - frameW) / 2;
	const int y = work.top + std::max(0, static_cast<int>(work.bottom - work.top) - frameH) / 2;
	SetWindowPos(window_, nullptr, x, y, frameW, frameH, SWP_NOZORDER | SWP_NOACTIVATE);
	GetClientRect(window_, &client);
	givenSize_ = {client.right - client.left, client.bottom - client.top};
}

void Win32Display::modeChanged(const Screen &screen)
{
	sizeWindowFor(screen);
	motion_.reset();
	frameValid_ = false;
	for (Finished &finished : finished_)
		finished.valid = false;
	pacer_.modeChanged();
}

void Win32Display::updateRefreshRate()
{
	int hz = DEFAULT_REFRESH_HZ;
	HDC dc = GetDC(window_);
	if (dc != nullptr) {
		const int refresh = GetDeviceCaps(dc, VREFRESH);
		// 0 and 1 stand for the hardware's default rate.
		if (refresh > 1)
			hz = refresh;
		ReleaseDC(window_, dc);
	}
	pacer_.setFrameInterval(
	    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz)));
}

void Win32Display::prepareFrame(const Screen &screen, bool blink)
{
	BITMAPINFOHEADER &header = bitmap_.header;
	header = BITMAPINFOHEADER{};
	header.biSize = sizeof header;
	header.biPlanes = 1;
	header.biCompression = BI_RGB;
	if (screen.kind == ScreenKind::Graphics && screen.width > 0 && screen.height > 0) {
		// The mode's own pixels through its palette: Windows does the rest.
		frameW_ = screen.width;
		frameH_ = screen.height;
		const size_t stride = (static_cast<size_t>(frameW_) + 3) & ~size_t{3};
		frameBits_.assign(stride * static_cast<size_t>(frameH_), 0);
		const size_t have = std::min(screen.pixels.size(), static_cast<size_t>(frameW_) * frameH_);
		for (size_t row = 0; row * frameW_ < have; ++row)
			std::memcpy(frameBits_.data() + row * stride, screen.pixels.data() + row * frameW_,
			            std::min<size_t>(frameW_, have - row * frameW_));
		for (size_t v = 0; v < bitmap_.colors.size(); ++v) {
			const Rgb6 c = static_cast<int>(v) < screen.colorCount ? screen.palette[v] : Rgb6{};
			bitmap_.colors[v] = RGBQUAD{widenLevel(c.b), widenLevel(c.g), widenLevel(c.r), 0};
		}
		header.biBitCount = 8;
		header.biClrUsed = 256;
	} else {
		TextRenderOptions options;
		options.cellWidth = TEXT_CELL_WIDTH;
		options.blinkOn = blink;
		options.cursorOn = blink;
		renderScreen(screen, textImage_, options);
		frameW_ = textImage_.width;
		frameH_ = textImage_.height;
		// 0x00RRGGBB words are the bytes of a 32-bit DIB in little-endian
		// order.
		const size_t bytes = textImage_.pixels.size() * sizeof(uint32_t);
		frameBits_.resize(bytes);
		if (bytes > 0)
			std::memcpy(frameBits_.data(), textImage_.pixels.data(), bytes);
		header.biBitCount = 32;
	}
	header.biWidth = frameW_;
	header.biHeight = -frameH_; // rows from the top
}

void Win32Display::presentFrame(const Screen &screen, bool blink)
{
	if (!frameValid_ || frameChanges_ != screen.changes ||
	    (pacer_.blink().screenBlinks(screen) && frameBlinkOn_ != blink)) {
		prepareFrame(screen, blink);
		++frameVersion_;
		frameValid_ = true;
		frameChanges_ = screen.changes;
		frameBlinkOn_ = blink;
	}
	HDC dc = GetDC(window_);
	if (dc != nullptr) {
		paint(dc);
		ReleaseDC(window_, dc);
	}
	ValidateRect(window_, nullptr);
}

void Win32Display::paint(HDC dc)
{
	RECT client;
	GetClientRect(window_, &client);
	const int clientW = client.right - client.left;
	const int clientH = client.bottom - client.top;
	const ScalePlan plan =
	    frameValid_ ? planScale(clientW, clientH, frameW_, frameH_, aspect_, scale_) : ScalePlan{};
	const ViewRect &view = plan.view;
	// The border around the screen is black, as the monitor's was.
	const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
	const std::array<RECT, 4> borders = {{
	    {0, 0, clientW, view.y},
	    {0, view.y + view.h, clientW, clientH},
	    {0, view.y, view.x, view.y + view.h},
	    {view.x + view.w, view.y, clientW, view.y + view.h},
	}};
	for (const RECT &border : borders) {
		if (border.right > border.left && border.bottom > border.top)
			FillRect(dc, &border, black);
	}
	if (view.w <= 0 || view.h <= 0 || frameBits_.empty())
		return;
	if (plan.smooth()) {
		if (const MemoryBitmap *finished = finishedSharp(dc, plan)) {
			BitBlt(dc, view.x, view.y, view.w, view.h, finished->dc, 0, 0, SRCCOPY);
			return;
		}
	}
	// Nearest neighbour straight to the view (at a whole multiple, each
	// pixel of the mode a block of whole screen pixels).
	SetStretchBltMode(dc, COLORONCOLOR);
	StretchDIBits(dc, view.x, view.y, view.w, view.h, 0, 0, frameW_, frameH_, frameBits_.data(),
	              reinterpret_cast<const BITMAPINFO *>(&bitmap_), DIB_RGB_COLORS, SRCCOPY);
}

bool Win32Display::prepareSharp(HDC dc, int w, int h)
{
	if (sharp_.fits(w, h) && sharpVersion_ == frameVersion_)
		return true;
	if (!sharp_.fits(w, h) && !sharp_.make(dc, w, h))
		return false;
	SetStretchBltMode(sharp_.dc, COLORONCOLOR);
	StretchDIBits(sharp_.dc, 0, 0, w, h, 0, 0, frameW_, frameH_, frameBits_.data(),
	              reinterpret_cast<const BITMAPINFO *>(&bitmap_), DIB_RGB_COLORS, SRCCOPY);
	sharpVersion_ = frameVersion_;
	return true;
}

const MemoryBitmap *Win32Display::finishedSharp(HDC dc, const ScalePlan &plan)
{
	const ViewRect &view = plan.view;
	Finished &finished = finished_[frameBlinkOn_ ? 1 : 0];
	if (finished.valid && finished.changes == frameChanges_ && finished.bitmap.fits(view.w, view.h))
		return &finished.bitmap;
	finished.valid = false;
	if (!prepareSharp(dc, plan.sharpW, plan.sharpH))
		return nullptr;
	if (!finished.bitmap.fits(view.w, view.h) && !finished.bitmap.make(dc, view.w, view.h))
		return nullptr;
	// Whole blocks of pixels first, then smoothly the rest of the way, so
	// that every pixel of the mode keeps its edges.
	SetStretchBltMode(finished.bitmap.dc, HALFTONE);
	SetBrushOrgEx(finished.bitmap.dc, 0, 0, nullptr);
	StretchBlt(finished.bitmap.dc, 0, 0, view.w, view.h, sharp_.dc, 0, 0, plan.sharpW, plan.sharpH,
	           SRCCOPY);
	finished.valid = true;
	finished.changes = frameChanges_;
	return &finished.bitmap;
}

void Win32Display::beep()
{
	sound_.beep();
}

void Win32Display::finish(const Screen &, int)
{
	// Let the last beeps sound out before the window goes.
	if (!sound_.open())
		return;
	const auto left = static_cast<DWORD>(
	    millisecondsUntil(std::min(sound_.busyUntil(), Clock::now() + LONGEST_DRAIN_AT_END)));
	if (left > 0)
		Sleep(left);
}

bool Win32Display::hasFeature(DisplayFeature feature) const
{
	switch (feature) {
	case DisplayFeature::Fullscreen:
	case DisplayFeature::AspectCorrection:
		return true;
	case DisplayFeature::Sound:
		return sound_.available();
	}
	return false;
}

} // namespace

std::unique_ptr<Display> makeWin32Display(const Settings &settings, const std::string &title,
                                          std::string &error)
{
	auto display = std::make_unique<Win32Display>(settings);
	if (!display->open(title, error))
		return nullptr;
	return display;
}

} // namespace placard
