// Xlib's handlers are reached through the libX11 that SDL itself has loaded:
// the program does not link it.
#include "pc/window_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

namespace pc {

namespace {

// The window watched and whom to tell of its loss: set once by
// WatchX11Window, read by Xlib's handlers.
struct Watch {
    WindowLostFn onLost = nullptr;
    ::Window window = 0;
};

Watch& watch() {
    static Watch w;
    return w;
}

int OnXError(Display*, XErrorEvent* e) {
    // Requests that name the window fail from the moment it was destroyed;
    // other errors are not worth ending the program for.
    if (e->resourceid == watch().window) watch().onLost(false);
    return 0;
}

int OnXioError(Display*) {
    // Xlib ends the process when this returns: it must not.
    watch().onLost(true);
    for (;;) pause();
}

}  // namespace

void WatchX11Window(SDL_Window* window, WindowLostFn lost) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    using SetError = XErrorHandler (*)(XErrorHandler);
    using SetIOError = XIOErrorHandler (*)(XIOErrorHandler);
    auto setError = reinterpret_cast<SetError>(dlsym(lib, "XSetErrorHandler"));
    auto setIOError = reinterpret_cast<SetIOError>(dlsym(lib, "XSetIOErrorHandler"));
    if (setError && setIOError) {
        watch().onLost = lost;
        watch().window = info.info.x11.window;
        setError(OnXError);
        setIOError(OnXioError);
    }
    dlclose(lib);  // it stays loaded: SDL holds it
}

}  // namespace pc
