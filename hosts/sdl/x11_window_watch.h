// SPDX-License-Identifier: MIT
#pragma once
// What SDL does not tell of an X11 window: that it was destroyed from
// outside (xdotool windowclose, a window manager that destroys it) or that
// the connection to the X server was cut (a client killed). Xlib's own
// answer to either is to print an error and end the process with status 1;
// the program instead ends as the close button ends it. On another video
// system (Wayland) the watch does nothing.

#include <SDL.h>

#include <functional>

class X11WindowWatch {
public:
    // Installs the X error handlers. Made before SDL opens the display, so
    // that SDL keeps them as the ones it passes errors on to.
    X11WindowWatch();
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // Watches `window`, once it is open. `connectionLost` is called on the
    // thread that finds the connection cut, and must end the process: Xlib
    // cannot go on after it.
    void Watch(SDL_Window* window, std::function<void()> connectionLost);
    // An event SDL passed on as SDL_SYSWMEVENT, looked at for the window's end.
    void Take(const SDL_Event& event);
    // The window is gone: the server said so, or an error named it. From
    // then on, errors about it are ignored.
    bool WindowLost() const;
    // Sends what is queued and takes in the errors it brings.
    void Sync();

    // To be called just before the watched window is destroyed. SDL first
    // hides a window it takes for shown, and waits for the server's word
    // that it is unmapped. Under a window manager, a window destroyed from
    // outside can be taken for shown again after its end (the manager's
    // last change to its state comes after the unmap, and the gone
    // window's state reads as visible); its unmap has been read already,
    // and the wait would last for ever. For a window that is gone, that
    // word is put where SDL looks for it.
    static void BeforeWindowDestroyed();
};
