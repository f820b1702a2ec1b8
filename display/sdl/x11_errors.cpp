// The one X error that the window display ignores. SDL 2.26 wakes its own
// wait for events by sending a message to its window over a second
// connection to the X server; it does so for every key or mouse event that
// arrives while it waits, the last key of the presentation among them. The
// window is then destroyed over the first connection, and the X server may
// take that first: it answers the message with BadWindow, which reaches
// the second connection only when SDL closes it at the end, and Xlib's own
// handler then ends the program with status 1 and "BadWindow (invalid
// Window parameter) ... X_SendEvent" after a presentation that went well.
// A busy machine makes that order likelier. The message woke nobody by
// then, so its error is dropped; any other error is Xlib's as before.
#include "display/sdl/private/x11_errors.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace placard {

namespace {

using ErrorHandler = int (*)(Display *, XErrorEvent *);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// The handler that ours replaced. Xlib calls a handler with no data of the
// caller's, so this is the process's one copy, set once.
ErrorHandler &replacedHandler()
{
	static ErrorHandler replaced = nullptr;
	return replaced;
}

int ignoreGoneWindowMessages(Display *display, XErrorEvent *error)
{
	if (error->error_code == BadWindow && error->request_code == X_SendEvent)
		return 0;
	const ErrorHandler replaced = replacedHandler();
	return replaced != nullptr ? replaced(display, error) : 0;
}

} // namespace

void ignoreMessagesToGoneWindows()
{
	static bool installed = false;
	if (installed)
		return;
	installed = true;
	// Kept loaded: SDL loads the same library, and the handler lives in it.
	void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
	if (xlib == nullptr)
		return;
	const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
	if (setHandler == nullptr)
		return;
	replacedHandler() = setHandler(ignoreGoneWindowMessages);
}

} // namespace placard
