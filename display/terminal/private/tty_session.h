// The controlling terminal while a presentation runs on it: raw mode, the
// alternate screen, mouse reporting, and the restoration of all of it on
// every way out, signals and crashes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace placard::terminal {

// What the signal handlers saw since the last look.
struct SignalNews {
	bool resized = false;    // SIGWINCH
	bool continued = false;  // SIGCONT: back from a stop, the terminal may have been reset
	int terminateSignal = 0; // SIGINT, SIGTERM or SIGHUP
};

class TtySession {
public:
	// Takes over the terminal of standard input and output (or /dev/tty).
	// Only one session exists at a time. Null with `error` set when there
	// is no usable terminal.
	static std::unique_ptr<TtySession> open(bool mouse, std::string &error);
	~TtySession();
	TtySession(const TtySession &) = delete;
	TtySession &operator=(const TtySession &) = delete;

	int inputFd() const { return inputFd_; }
	// What the terminal sent, without waiting whatever the terminal's
	// settings: the byte count, 0 when nothing waits, -1 when the terminal
	// has gone away.
	long readAvailable(uint8_t *buffer, size_t size) const;
	// Becomes readable when a signal has news.
	int wakeFd() const;
	// The terminal's size in cells; false when it cannot be had.
	bool size(int &cols, int &rows) const;
	// The window's size in pixels as the kernel has it (0 x 0 where the
	// terminal does not say).
	void pixelSize(int &width, int &height) const;
	// Writes all of `bytes` (dropped where the terminal has gone away).
	void write(std::string_view bytes) const;
	SignalNews takeSignalNews();
	// Raw mode and the screen modes again, after a stop.
	void reenter();
	// Images are drawn, sixel or kitty ones: every restore clears them
	// (kitty's deleted), and with sixel the cursor stays beside an image
	// so that one at the bottom does not scroll the screen.
	void drawImages(bool kitty);
	// The terminal as it was before open: images gone, main screen, cursor
	// shown, mouse reporting off, attributes reset, the saved terminal
	// settings. Input
	// still unread is discarded. Safe to call more than once.
	void restore();

private:
	TtySession() = default;
	int inputFd_ = -1;
	int outputFd_ = -1;
	int ownedFd_ = -1; // /dev/tty, when opened here
	bool active_ = false;
};

} // namespace placard::terminal
