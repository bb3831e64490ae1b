#include "tools/measure-game/key_latency.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "hosts/common/picture_layout.h"
#include "tools/measure-game/window_probe.h"

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The paddle's bottom row on the 320x200 screen: a solid line of colour 2
// (light magenta) 21 pixels wide, between the walls.
constexpr int PaddleRow = 181;
constexpr int WallEnd = 8, WallStart = 312;
constexpr int PaddleMinWidth = 15;
// Pictures come at most about 60 a second; bands closer than this are one.
constexpr double SamePicture = 5.0;

// One row of the window through shared memory: cheap enough to read after
// every picture without slowing the X server down.
class RowGrabber {
public:
    RowGrabber(Display* display, Window window) : display_(display), window_(window) {}
    RowGrabber(const RowGrabber&) = delete;
    RowGrabber& operator=(const RowGrabber&) = delete;
    ~RowGrabber() { Release(); }

    // Row y of a window `width` wide, as 0x00RRGGBB; false when it is not shown.
    bool Grab(int y, int width, std::vector<std::uint32_t>& row) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) == 0 || attributes.map_state != IsViewable) return false;
        if (image_ != nullptr && image_->width != width) Release();
        if (image_ == nullptr && !Make(attributes, width)) return false;
        if (XShmGetImage(display_, window_, image_, 0, y, AllPlanes) == False) return false;
        row.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(XGetPixel(image_, x, 0)) & 0xFFFFFFu;
        return true;
    }

private:
    bool Make(const XWindowAttributes& attributes, int width) {
        image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &info_,
                                 static_cast<unsigned>(width), 1);
        if (image_ == nullptr) return false;
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line), IPC_CREAT | 0600);
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        XShmAttach(display_, &info_);
        XSync(display_, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
        return true;
    }
    void Release() {
        if (image_ == nullptr) return;
        XShmDetach(display_, &info_);
        XSync(display_, False);
        shmdt(info_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }

    Display* display_;
    Window window_;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_{};
};

bool IsPaddleColour(std::uint32_t rgb) {
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 128 && b >= 128 && g < 128;
}

// The paddle's left edge in screen pixels (fractions where the smooth
// scaling blends it), or nothing when no paddle is on that row.
std::optional<double> PaddleAt(const std::vector<std::uint32_t>& row, const PictureRect& area) {
    const auto toScreen = [&](int x) { return static_cast<double>(x - area.X) * 320.0 / area.Width; };
    int x = area.X + area.Width * WallEnd / 320;
    const int end = area.X + area.Width * WallStart / 320;
    while (x < end) {
        if (!IsPaddleColour(row[static_cast<std::size_t>(x)])) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < end && IsPaddleColour(row[static_cast<std::size_t>(x)])) ++x;
        if (toScreen(x) - toScreen(first) >= PaddleMinWidth) return toScreen(first);
    }
    return std::nullopt;
}

void TypeKey(Display* display, KeySym symbol, bool shifted) {
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(display, symbol);
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XFlush(display);
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

void Report(const char* what, const std::vector<double>& values) {
    if (values.empty()) return;
    std::printf("key to picture, %s: median %.1f ms, p90 %.1f ms, min %.1f, max %.1f (%zu keys)\n", what,
                Percentile(values, 0.5), Percentile(values, 0.9), *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), values.size());
}

}  // namespace

int MeasureKeyLatency(int count) {
    const XConnection x;
    Display* display = x.Get();
    int event = 0, error = 0, major = 0, minor = 0;
    if (XTestQueryExtension(display, &event, &error, &major, &minor) == False) {
        throw std::runtime_error("the X server has no test extension to type with");
    }
    int damageEvent = 0, damageError = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError) == False) {
        throw std::runtime_error("the X server has no damage extension to see pictures come with");
    }
    const auto window = FindWindow(display, "ZubZab");
    if (!window) throw std::runtime_error("no window titled ZubZab");
    XSetInputFocus(display, *window, RevertToParent, CurrentTime);
    // The server tells of every part of the window that a picture changed,
    // the moment it has it: a new picture is seen without reading it.
    const Damage damage = XDamageCreate(display, *window, XDamageReportRawRectangles);
    RowGrabber grabber(display, *window);
    std::vector<std::uint32_t> row;
    std::mt19937 random(13);

    // Two readings of "shows its effect", from the same keys:
    // - off course: the first new picture in which the paddle has not gone
    //   on as it would have without the key. Between two pictures (16.7 ms
    //   or more apart) the paddle makes two moves or more, so a picture in
    //   which it has come less than 1.5 pixels further is the key's doing.
    //   (Where pictures come closer, as through a renderer that is not held
    //   to the window's pace, this reading means less.)
    // - turned: the first picture in which it has moved the other way.
    std::vector<double> offCourse, turned;
    int missed = 0, spoilt = 0;
    long pictures = 0;
    const double started = NowMs();
    double lastPaddleSeen = started, lastGameKey = 0, nextKeyAt = started + 500;
    double last = 0;     // where the paddle is in the newest picture
    bool seen = false;   // last holds a position
    double before = 0;   // and in the picture before it
    bool beforeSeen = false;
    double pictureAt = -1e9;
    int direction = 0;   // +1 right, -1 left, 0 not known yet
    bool waiting = false, offCourseSeen = false;
    double keyAt = 0;
    int waitingFor = 0;  // the direction the key asked for

    const auto dropSample = [&](bool spoiltByGame) {
        if (!waiting) return;
        if (spoiltByGame) ++spoilt; else ++missed;
        if (offCourseSeen) offCourse.pop_back();
        waiting = false;
    };

    while (static_cast<int>(turned.size()) < count && NowMs() - started < 240000) {
        // Wait for the server's word of a picture, or the time of the next key.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (XPending(display) == 0) poll(&connection, 1, 1);
        bool picture = false;
        while (XPending(display) > 0) {
            XEvent report;
            XNextEvent(display, &report);
            if (report.type == damageEvent + XDamageNotify) picture = true;
        }
        const double now = NowMs();
        if (picture) {
            // A picture comes as several bands; what comes within a few
            // milliseconds of its first band belongs to it.
            const bool continued = now - pictureAt < SamePicture;
            if (!continued) {
                ++pictures;
                pictureAt = now;
                if (seen) {
                    before = last;
                    beforeSeen = true;
                }
            }
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, *window, &attributes);
            const PictureRect area = LayOutPicture(attributes.width, attributes.height, 320, 200).Target;
            if (area.Width <= 0) break;
            const int y = area.Y + (2 * PaddleRow + 1) * area.Height / 400;
            if (!grabber.Grab(y, attributes.width, row)) break;
            const std::optional<double> at = PaddleAt(row, area);
            if (!at) {
                dropSample(true);  // the title, or a game being set up
                seen = beforeSeen = false;
                direction = 0;
            } else {
                lastPaddleSeen = now;
                if (beforeSeen && std::abs(*at - before) > 6) {
                    dropSample(true);  // a new attempt put the paddle back
                    direction = 0;
                    beforeSeen = false;
                } else if (beforeSeen && direction != 0) {
                    const double advance = (*at - before) * direction;
                    if (waiting && !offCourseSeen && advance < 1.5) {
                        offCourse.push_back(pictureAt - keyAt);
                        offCourseSeen = true;
                    }
                    if (waiting && (*at - before) * waitingFor > 0) {
                        if (!offCourseSeen) offCourse.push_back(pictureAt - keyAt);
                        turned.push_back(pictureAt - keyAt);
                        std::printf("key %zu: off course after %.1f ms, turned after %.1f ms\n", turned.size(), offCourse.back(),
                                    turned.back());
                        waiting = false;
                        nextKeyAt = now + 250 + static_cast<double>(random() % 200);
                    }
                }
                if (!waiting && beforeSeen && *at != before) direction = *at > before ? 1 : -1;
                last = *at;
                seen = true;
            }
        }
        if (waiting && now - keyAt > 500) dropSample(false);
        // The title stands still: start the next game (x is no key in play).
        if (now - lastPaddleSeen > 1500 && now - lastGameKey > 1500) {
            dropSample(true);
            TypeKey(display, XK_x, false);
            lastGameKey = now;
        }
        // A steering key against the paddle's way, at a time of its own,
        // away from the walls where the paddle turns by itself.
        if (!waiting && seen && direction != 0 && now >= nextKeyAt && last > 60 && last < 240) {
            waitingFor = -direction;
            offCourseSeen = false;
            keyAt = NowMs();
            TypeKey(display, waitingFor < 0 ? XK_k : XK_m, true);
            waiting = true;
        }
    }
    XDamageDestroy(display, damage);
    if (turned.empty()) {
        std::printf("key to picture: no samples (%d keys without a turn seen, %d spoilt by a new attempt)\n", missed, spoilt);
        return 1;
    }
    Report("off course (the first picture with the paddle not where it would be without the key)", offCourse);
    Report("turned (the first picture with the paddle moved the other way)", turned);
    std::printf("(%d keys without a turn within 500 ms, %d spoilt by a new attempt; %.1f pictures a second)\n", missed, spoilt,
                static_cast<double>(pictures) * 1000.0 / (NowMs() - started));
    return static_cast<int>(turned.size()) < count ? 1 : 0;
}
