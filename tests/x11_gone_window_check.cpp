// Checks, in an X server of its own (the window test's), the one X error
// that the window display ignores: a message sent over a second connection
// to a window that the first destroyed (display/sdl/x11_errors.cpp).
//
//     x11_gone_window_check [other]
//
// Exits 0 when the BadWindow of that X_SendEvent did not end it. With
// "other", makes an error that must still end it (BadWindow for mapping
// the window that is gone) and exits 0 only if Xlib's handler did not.
#include <cstdio>
#include <string_view>

#include <X11/Xlib.h>

#include "display/sdl/private/x11_errors.h"

int main(int argc, char **argv)
{
	const bool other = argc > 1 && std::string_view(argv[1]) == "other";
	placard::ignoreMessagesToGoneWindows();
	Display *owner = XOpenDisplay(nullptr);
	Display *sender = XOpenDisplay(nullptr);
	if (owner == nullptr || sender == nullptr) {
		std::fprintf(stderr, "x11_gone_window_check: no X server\n");
		return 2;
	}
	const Window window =
	    XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 10, 10, 0, 0, 0);
	XSync(owner, False);
	XDestroyWindow(owner, window);
	XSync(owner, False); // gone before the message is sent
	if (other) {
		XMapWindow(sender, window);
	} else {
		XEvent wake{};
		wake.xclient.type = ClientMessage;
		wake.xclient.window = window;
		wake.xclient.format = 8;
		XSendEvent(sender, window, False, NoEventMask, &wake);
	}
	XSync(sender, False); // the error arrives here
	XCloseDisplay(sender);
	XCloseDisplay(owner);
	std::printf("x11_gone_window_check: went on after the error\n");
	return 0;
}
