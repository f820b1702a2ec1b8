// The X server's error for a message that SDL sent to its own window after
// the window was gone, which must not end the program. Used by the window
// display before it starts SDL, and by the test of it.
#pragma once

namespace placard {

// Where Xlib can be loaded (libX11.so.6, the library that SDL's X11 video
// driver loads too), sets an Xlib error handler that ignores BadWindow for
// X_SendEvent and hands every other error to the handler it replaced
// (Xlib's own, which ends the program). Call before SDL_Init, so that SDL
// keeps it as the handler it puts back when it closes its connections.
// Does nothing the second time, or where there is no libX11.
void ignoreMessagesToGoneWindows();

} // namespace placard
