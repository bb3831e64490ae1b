// SPDX-License-Identifier: MIT
#include "hosts/sdl/x11_window_watch.h"

#include <SDL_syswm.h>

#include <atomic>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's handlers are plain functions: what they need lives here, for the
// one watch there is.
std::atomic<Display*> display{nullptr};
std::atomic<unsigned long> watched{0};
std::atomic<bool> lost{false};
XErrorHandler previousError = nullptr;
XIOErrorHandler previousConnection = nullptr;
std::function<void()> connectionLost;

extern "C" int NoteError(Display* server, XErrorEvent* error) {
    // A request about the window crossed its destruction: expected, once
    // it has gone, for every request SDL still makes.
    if (lost || (watched != 0 && error->resourceid == watched)) {
        lost = true;
        return 0;
    }
    return previousError != nullptr ? previousError(server, error) : 0;
}

extern "C" int NoteConnectionLost(Display* server) {
    lost = true;
    if (connectionLost) connectionLost();
    return previousConnection != nullptr ? previousConnection(server) : 0;
}
#endif

}  // namespace

X11WindowWatch::X11WindowWatch() {
#if defined(SDL_VIDEO_DRIVER_X11)
    previousError = XSetErrorHandler(NoteError);
    previousConnection = XSetIOErrorHandler(NoteConnectionLost);
#endif
}

X11WindowWatch::~X11WindowWatch() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL has closed the display by now: nothing more can come.
    XSetErrorHandler(previousError);
    XSetIOErrorHandler(previousConnection);
    connectionLost = nullptr;
    display = nullptr;
    watched = 0;
    lost = false;
#endif
}

void X11WindowWatch::Watch(SDL_Window* window, std::function<void()> onConnectionLost) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    connectionLost = std::move(onConnectionLost);
    display = info.info.x11.display;
    watched = info.info.x11.window;
    // The server's word that the window was destroyed comes as an X event
    // that SDL passes on only when asked to.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
    (void)onConnectionLost;
#endif
}

void X11WindowWatch::Take(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && watched != 0 && x.xdestroywindow.window == watched) lost = true;
#else
    (void)event;
#endif
}

bool X11WindowWatch::WindowLost() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    return lost;
#else
    return false;
#endif
}

void X11WindowWatch::Sync() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* server = display) XSync(server, False);
#endif
}

void X11WindowWatch::BeforeWindowDestroyed() {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* server = display;
    if (server == nullptr || watched == 0) return;
    // A window destroyed unseen answers with an error, which marks it lost.
    XWindowAttributes attributes{};
    if (!lost && XGetWindowAttributes(server, watched, &attributes) == 0) lost = true;
    if (!lost) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.send_event = True;
    unmapped.xunmap.display = server;
    unmapped.xunmap.event = watched;
    unmapped.xunmap.window = watched;
    XPutBackEvent(server, &unmapped);
#endif
}
