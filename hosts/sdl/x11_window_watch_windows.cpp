// SPDX-License-Identifier: MIT
// Windows has no X server: a window closed from outside reaches SDL as a
// close request, and the watch has nothing to add.

#include "hosts/sdl/x11_window_watch.h"

X11WindowWatch::X11WindowWatch() = default;

X11WindowWatch::~X11WindowWatch() = default;

void X11WindowWatch::Watch(SDL_Window*, std::function<void()>) {}

void X11WindowWatch::Take(const SDL_Event&) {}

bool X11WindowWatch::WindowLost() const { return false; }

void X11WindowWatch::Sync() {}

void X11WindowWatch::BeforeWindowDestroyed() {}
