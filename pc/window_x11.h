// The window's X11 connection: an X error about the window (someone
// destroyed it) or the loss of the display would end the process at once
// with a message of Xlib's, losing whatever the program had not saved. Here
// they become a lost window that the front end treats like a close.
#pragma once
#include <SDL.h>

namespace pc {

// Called on the thread that met the loss. connection: the display itself is
// gone; the call never returns then, and the program ends the process
// itself once it has finished (no SDL call can be made any more).
using WindowLostFn = void (*)(bool connection);

// Installs the handlers when the window is on X11 (otherwise nothing).
void WatchX11Window(SDL_Window* window, WindowLostFn lost);

}  // namespace pc
