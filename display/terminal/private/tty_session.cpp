// The terminal session. The signal handlers share a few plain variables
// with it and use only async-signal-safe calls (write, tcsetattr, raise,
// sigaction): SIGWINCH, SIGCONT and the first SIGINT, SIGTERM or SIGHUP
// only leave news behind and wake the poll through a pipe, so that the
// presentation ends in order; a second such signal, and every other signal
// whose default is to end the process (crashes, SIGQUIT, SIGPIPE, SIGALRM,
// SIGUSR1 and the like), restore the terminal at once and die of the
// signal; SIGTSTP restores the terminal, stops, and leaves news of the
// return.
//
// SIGKILL cannot be caught: for it a guardian, a small process forked
// before the terminal is taken over, holds the saved settings and waits on
// a pipe from the presentation. The presentation writes 'a' to it whenever
// it takes the terminal over and 'd' whenever it gives it back; when the
// pipe closes after an 'a' (the presentation died without giving the
// terminal back), the guardian restores the terminal itself.
#include "display/terminal/private/tty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace placard::terminal {

namespace {

constexpr const char ENTER_SEQUENCE[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char MOUSE_ON_SEQUENCE[] = "\x1b[?1003h\x1b[?1006h";
constexpr const char RESTORE_SEQUENCE[] =
    "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[?25h\x1b[?1049l";
// Before it, where images were drawn: the screen cleared of them, and the
// sixel cursor mode or kitty's images of the alternate screen given up.
constexpr const char SIXEL_ENTER_SEQUENCE[] = "\x1b[?8452h";
constexpr const char SIXEL_RESTORE_SEQUENCE[] = "\x1b[2J\x1b[?8452l";
constexpr const char KITTY_RESTORE_SEQUENCE[] = "\x1b[2J\x1b_Ga=d,d=A,q=2\x1b\\";

constexpr int TERMINATE_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Every other signal whose default action ends the process.
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGABRT, SIGBUS,    SIGFPE,  SIGILL,  SIGQUIT,   SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGPIPE,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                 SIGSYS,  SIGTRAP, SIGSTKFLT, SIGIO,   SIGPWR};
constexpr int MAX_HANDLED = 40;
constexpr int NEWS_SIGNALS[] = {SIGWINCH, SIGCONT};

// Shared with the signal handlers.
volatile sig_atomic_t gActive = 0;
int gInputFd = -1;
int gOutputFd = -1;
int gWakeRead = -1;
int gWakeWrite = -1;
int gGuardian = -1; // the write end of the pipe to the guardian
pid_t gGuardianPid = -1;
int gMouse = 0;
volatile sig_atomic_t gImages = 0; // 's' sixel, 'k' kitty, 0 none
termios gSaved{};
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gTerminate = 0;

struct SavedAction {
	int signal = 0;
	struct sigaction action {};
};
SavedAction gOldActions[MAX_HANDLED];
int gOldActionCount = 0;

void writeAll(int fd, const char *bytes, size_t count)
{
	// Bounded, so that a terminal that takes nothing cannot hold us.
	for (int tries = 0; count > 0 && tries < 100; ++tries) {
		const ssize_t n = ::write(fd, bytes, count);
		if (n > 0) {
			bytes += n;
			count -= static_cast<size_t>(n);
		} else if (n < 0 && errno == EAGAIN) {
			pollfd p{fd, POLLOUT, 0};
			::poll(&p, 1, 100);
		} else if (n < 0 && errno != EINTR) {
			return;
		}
	}
}

void wake()
{
	const int saved = errno;
	const char byte = 1;
	[[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);
	errno = saved;
}

// Tells the guardian that the terminal is taken over ('a') or given back
// ('d'); async-signal-safe.
void tellGuardian(char what)
{
	if (gGuardian < 0)
		return;
	const int saved = errno;
	[[maybe_unused]] const ssize_t n = ::write(gGuardian, &what, 1);
	errno = saved;
}

// What clears the images of `kind` ('s' or 'k') away; async-signal-safe.
void clearImages(int kind)
{
	if (kind == 's')
		writeAll(gOutputFd, SIXEL_RESTORE_SEQUENCE, sizeof SIXEL_RESTORE_SEQUENCE - 1);
	else if (kind == 'k')
		writeAll(gOutputFd, KITTY_RESTORE_SEQUENCE, sizeof KITTY_RESTORE_SEQUENCE - 1);
}

// The terminal back as it was; async-signal-safe.
void restoreNow()
{
	if (gActive == 0)
		return;
	gActive = 0;
	clearImages(gImages);
	writeAll(gOutputFd, RESTORE_SEQUENCE, sizeof RESTORE_SEQUENCE - 1);
	::tcsetattr(gInputFd, TCSAFLUSH, &gSaved);
	tellGuardian('d');
}

// The guardian's whole life, in the forked child: only async-signal-safe
// calls, on what it was forked with.
[[noreturn]] void guard(int fromPresentation)
{
	sigset_t all;
	sigfillset(&all);
	::sigprocmask(SIG_BLOCK, &all, nullptr);
	// Nothing of the presentation's but the terminal and the pipe.
	for (int fd = 3; fd < 1024; ++fd)
		if (fd != fromPresentation && fd != gInputFd && fd != gOutputFd)
			::close(fd);
	bool taken = false;
	int images = 0;
	char buffer[64];
	for (;;) {
		const ssize_t n = ::read(fromPresentation, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		for (ssize_t i = 0; i < n; ++i) {
			taken = buffer[i] == 'a' ? true : buffer[i] == 'd' ? false : taken;
			if (buffer[i] == 's' || buffer[i] == 'k')
				images = buffer[i];
		}
	}
	if (taken) {
		clearImages(images);
		writeAll(gOutputFd, RESTORE_SEQUENCE, sizeof RESTORE_SEQUENCE - 1);
		::tcsetattr(gInputFd, TCSAFLUSH, &gSaved);
	}
	::_exit(0);
}

// Starts the guardian; without one (no pipe, no fork) the presentation
// still runs, only a SIGKILL then leaves the terminal as it was.
void startGuardian()
{
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
		return;
	const pid_t pid = ::fork();
	if (pid == 0) {
		::close(fds[1]);
		guard(fds[0]);
	}
	::close(fds[0]);
	if (pid < 0) {
		::close(fds[1]);
		return;
	}
	gGuardian = fds[1];
	gGuardianPid = pid;
}

// The guardian told that all is well, and waited for.
void endGuardian()
{
	if (gGuardian < 0)
		return;
	tellGuardian('d');
	::close(gGuardian);
	gGuardian = -1;
	int status = 0;
	while (::waitpid(gGuardianPid, &status, 0) < 0 && errno == EINTR) {
	}
	gGuardianPid = -1;
}

void dieOf(int sig)
{
	struct sigaction def {};
	def.sa_handler = SIG_DFL;
	sigemptyset(&def.sa_mask);
	::sigaction(sig, &def, nullptr);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, sig);
	::sigprocmask(SIG_UNBLOCK, &set, nullptr);
	::raise(sig);
}

void onTerminate(int sig)
{
	if (gTerminate != 0 || gActive == 0) {
		// The first one was not acted on (or the session is over).
		restoreNow();
		dieOf(sig);
		return;
	}
	gTerminate = sig;
	wake();
}

void onCrash(int sig)
{
	restoreNow();
	dieOf(sig);
}

void onNews(int sig)
{
	if (sig == SIGWINCH)
		gResized = 1;
	else
		gContinued = 1;
	wake();
}

// Raw mode.
void enterRawMode()
{
	termios raw = gSaved;
	raw.c_iflag &=
	    ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
	raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
	raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
	raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
	raw.c_cflag |= CS8;
	raw.c_cc[VMIN] = 0;
	raw.c_cc[VTIME] = 0;
	::tcsetattr(gInputFd, TCSANOW, &raw);
}

// Raw mode, the alternate screen and mouse reporting; async-signal-safe.
void enterScreenModes()
{
	enterRawMode();
	writeAll(gOutputFd, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
	if (gImages == 's')
		writeAll(gOutputFd, SIXEL_ENTER_SEQUENCE, sizeof SIXEL_ENTER_SEQUENCE - 1);
	if (gMouse != 0)
		writeAll(gOutputFd, MOUSE_ON_SEQUENCE, sizeof MOUSE_ON_SEQUENCE - 1);
	gActive = 1;
	tellGuardian('a');
}

void onStop(int)
{
	const int saved = errno;
	restoreNow();
	struct sigaction def {};
	def.sa_handler = SIG_DFL;
	sigemptyset(&def.sa_mask);
	struct sigaction mine {};
	::sigaction(SIGTSTP, &def, &mine);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, SIGTSTP);
	::sigprocmask(SIG_UNBLOCK, &set, nullptr);
	::raise(SIGTSTP);
	// Continued, or never stopped (an orphaned process group ignores the
	// stop): the terminal as the presentation had it, redrawn in full.
	::sigaction(SIGTSTP, &mine, nullptr);
	enterScreenModes();
	gContinued = 1;
	wake();
	errno = saved;
}

void install(int sig, void (*handler)(int), int flags)
{
	if (gOldActionCount >= MAX_HANDLED)
		return;
	// A signal ignored from the start (nohup, a shell's trap '') stays
	// ignored; it cannot end the presentation.
	struct sigaction current {};
	if (sig != SIGHUP && ::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
		return;
	struct sigaction action {};
	action.sa_handler = handler;
	sigemptyset(&action.sa_mask);
	action.sa_flags = flags;
	SavedAction &saved = gOldActions[gOldActionCount++];
	saved.signal = sig;
	::sigaction(sig, &action, &saved.action);
}

void uninstall()
{
	for (int i = gOldActionCount; i-- > 0;)
		::sigaction(gOldActions[i].signal, &gOldActions[i].action, nullptr);
	gOldActionCount = 0;
}

void atExit()
{
	restoreNow();
}

} // namespace

std::unique_ptr<TtySession> TtySession::open(bool mouse, std::string &error)
{
	if (gActive != 0 || gWakeRead >= 0) {
		error = "the terminal is already in use by another presentation";
		return nullptr;
	}
	const char *term = std::getenv("TERM");
	if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
		error = "the terminal cannot place characters (TERM is " +
		        std::string(term == nullptr || *term == '\0' ? "not set" : term) + ")";
		return nullptr;
	}
	std::unique_ptr<TtySession> session(new TtySession());
	if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
		session->inputFd_ = STDIN_FILENO;
		session->outputFd_ = STDOUT_FILENO;
	} else {
		session->ownedFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (session->ownedFd_ < 0) {
			error =
			    "standard input and output are not a terminal, and /dev/tty cannot be opened (" +
			    std::string(std::strerror(errno)) + ")";
			return nullptr;
		}
		session->inputFd_ = session->ownedFd_;
		session->outputFd_ = session->ownedFd_;
	}
	if (::tcgetattr(session->inputFd_, &gSaved) != 0) {
		error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
		return nullptr;
	}
	int fds[2];
	if (::pipe(fds) != 0) {
		error = std::string("cannot make a pipe for signals: ") + std::strerror(errno);
		return nullptr;
	}
	for (const int fd : fds) {
		::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
		::fcntl(fd, F_SETFD, FD_CLOEXEC);
	}
	gWakeRead = fds[0];
	gWakeWrite = fds[1];
	gInputFd = session->inputFd_;
	gOutputFd = session->outputFd_;
	gMouse = mouse ? 1 : 0;
	gImages = 0;
	gResized = 0;
	gContinued = 0;
	gTerminate = 0;

	static bool atExitInstalled = false;
	if (!atExitInstalled) {
		std::atexit(atExit);
		atExitInstalled = true;
	}
	for (const int sig : TERMINATE_SIGNALS)
		install(sig, onTerminate, 0);
	for (const int sig : FATAL_SIGNALS)
		install(sig, onCrash, SA_RESETHAND | SA_NODEFER);
	for (const int sig : NEWS_SIGNALS)
		install(sig, onNews, SA_RESTART);
	install(SIGTSTP, onStop, SA_RESTART);

	startGuardian();
	session->reenter();
	return session;
}

TtySession::~TtySession()
{
	restore();
}

int TtySession::wakeFd() const
{
	return gWakeRead;
}

void TtySession::reenter()
{
	// Signals held off while the shared state changes.
	sigset_t all;
	sigset_t old;
	sigfillset(&all);
	::sigprocmask(SIG_BLOCK, &all, &old);
	enterScreenModes();
	active_ = true;
	::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TtySession::drawImages(bool kitty)
{
	sigset_t all;
	sigset_t old;
	sigfillset(&all);
	::sigprocmask(SIG_BLOCK, &all, &old);
	gImages = kitty ? 'k' : 's';
	tellGuardian(static_cast<char>(gImages));
	if (!kitty)
		writeAll(gOutputFd, SIXEL_ENTER_SEQUENCE, sizeof SIXEL_ENTER_SEQUENCE - 1);
	::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TtySession::pixelSize(int &width, int &height) const
{
	winsize ws{};
	width = 0;
	height = 0;
	if (::ioctl(outputFd_, TIOCGWINSZ, &ws) != 0)
		return;
	width = ws.ws_xpixel;
	height = ws.ws_ypixel;
}

bool TtySession::size(int &cols, int &rows) const
{
	winsize ws{};
	if (::ioctl(outputFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
		return false;
	cols = ws.ws_col;
	rows = ws.ws_row;
	return true;
}

long TtySession::readAvailable(uint8_t *buffer, size_t size) const
{
	pollfd p{inputFd_, POLLIN, 0};
	if (::poll(&p, 1, 0) <= 0)
		return 0;
	if ((p.revents & POLLIN) == 0)
		return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? -1 : 0;
	const ssize_t n = ::read(inputFd_, buffer, size);
	if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
		return -1; // readable but nothing there: the end of the input
	return n < 0 ? 0 : static_cast<long>(n);
}

void TtySession::write(std::string_view bytes) const
{
	writeAll(outputFd_, bytes.data(), bytes.size());
}

SignalNews TtySession::takeSignalNews()
{
	char buffer[64];
	while (::read(gWakeRead, buffer, sizeof buffer) > 0) {
	}
	SignalNews news;
	news.resized = gResized != 0;
	gResized = 0;
	news.continued = gContinued != 0;
	gContinued = 0;
	news.terminateSignal = gTerminate;
	return news;
}

void TtySession::restore()
{
	if (!active_)
		return;
	sigset_t all;
	sigset_t old;
	sigfillset(&all);
	::sigprocmask(SIG_BLOCK, &all, &old);
	restoreNow();
	uninstall();
	endGuardian();
	::close(gWakeRead);
	::close(gWakeWrite);
	gWakeRead = -1;
	gWakeWrite = -1;
	::sigprocmask(SIG_SETMASK, &old, nullptr);
	if (ownedFd_ >= 0)
		::close(ownedFd_);
	ownedFd_ = -1;
	active_ = false;
}

} // namespace placard::terminal
