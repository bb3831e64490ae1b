// SPDX-License-Identifier: MIT
#pragma once
// Looks at the game's window from outside, through the X server, as a
// screenshot tool would: finds it by its title and reads its picture back.

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class XConnection {
public:
    XConnection();  // DISPLAY; throws std::runtime_error without one
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection();
    Display* Get() const { return display_; }

private:
    Display* display_ = nullptr;
};

// A grab: the picture a window shows, copied off the display as RGB.
struct WindowGrab {
    int Width = 0;
    int Height = 0;
    std::vector<std::array<std::uint8_t, 3>> Pixels;  // row by row
};

// The visible window titled `name`, if there is one.
std::optional<Window> FindWindow(Display* display, const std::string& name);
// Its contents, or nothing if it went away or is not shown.
std::optional<WindowGrab> Grab(Display* display, Window window);

// Reads one window again and again through shared memory when the server
// offers it, which is many times faster than through the connection: for
// telling when a picture first appears.
class FastGrabber {
public:
    FastGrabber(Display* display, Window window);
    FastGrabber(const FastGrabber&) = delete;
    FastGrabber& operator=(const FastGrabber&) = delete;
    ~FastGrabber();
    std::optional<WindowGrab> Grab();
    // The light cyan pixels now on the window, counted in place.
    std::optional<int> LightCyanNow();

private:
    bool Fetch();
    void Release();
    Display* display_;
    Window window_;
    bool shared_;
    XImage* image_ = nullptr;
    void* shm_ = nullptr;  // the segment's info, when shared memory is in use
};

// The 320x200 graphics screen read back from the picture, one CGA colour
// number 0..3 (the game's palette: black, cyan, magenta, white) per pixel,
// from the middle of each pixel of the 4:3 area.
std::vector<std::uint8_t> CgaScreen(const WindowGrab& picture);

// Pixels near light cyan: the introduction's prompt line is written in it.
bool IsLightCyan(int r, int g, int b);
int LightCyanPixels(const WindowGrab& picture);
