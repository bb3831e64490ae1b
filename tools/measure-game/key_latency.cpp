// SPDX-License-Identifier: MIT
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

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <optional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "hosts/common/picture_layout.h"
#include "tools/measure-game/click_pairing.h"
#include "tools/measure-game/monitor_recorder.h"
#include "tools/measure-game/window_probe.h"

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Waits at most `waitMs` for the X server's word, and takes all it has
// said: true when a damage report (a new picture) was among it.
bool PictureReported(Display* display, int damageEvent, int waitMs) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (XPending(display) == 0) poll(&connection, 1, waitMs);
    bool picture = false;
    while (XPending(display) > 0) {
        XEvent report;
        XNextEvent(display, &report);
        if (report.type == damageEvent + XDamageNotify) picture = true;
    }
    return picture;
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
        if (!GrabBand(y, width, 1)) return false;
        row.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = Pixel(x, 0);
        return true;
    }
    // Rows y.. y + height - 1, read afterwards with Pixel.
    bool GrabBand(int y, int width, int height) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) == 0 || attributes.map_state != IsViewable) return false;
        if (image_ != nullptr && (image_->width != width || image_->height != height)) Release();
        if (image_ == nullptr && !Make(attributes, width, height)) return false;
        return XShmGetImage(display_, window_, image_, 0, y, AllPlanes) != False;
    }
    std::uint32_t Pixel(int x, int y) const { return static_cast<std::uint32_t>(XGetPixel(image_, x, y)) & 0xFFFFFFu; }

private:
    bool Make(const XWindowAttributes& attributes, int width, int height) {
        image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, &info_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr) return false;
        info_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height),
                             IPC_CREAT | 0600);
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
        const bool picture = PictureReported(display, damageEvent, 1);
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

namespace {

constexpr double SinkRate = 48000;
// A sample this loud after this many quiet ones starts a click.
constexpr int Loud = 1000;
constexpr int QuietBefore = 240;

// The sink's samples, each given its time on the steady clock, in two ways.
// - By their arrival, through standard input (raw 16-bit mono at 48 kHz,
//   from a recorder with small fragments) or from the server: the recorder
//   holds samples back a little and unevenly, and an idle sink may send
//   nothing for a while, so a sample's time is the earliest that the reads
//   of the half second after it put it at, as the sink's pace is the system
//   clock's. That is when the sink let the sample be seen, which may be
//   before it played it: a sink that hands over its period whole shows its
//   first sample a period early.
// - Recorded from the server itself (MonitorRecorder), by the server's own
//   timing: when the sink played it.
class SinkClock {
public:
    SinkClock() : reader_([this] { Read(); }) {}
    SinkClock(const std::string& source, int fragmentMs)
        : recorder_(std::make_unique<MonitorRecorder>(
              source, fragmentMs, [this](std::span<const std::int16_t> samples, double arrivedMs, double playedMs) {
                  const std::lock_guard<std::mutex> lock(mutex_);
                  const long long first = samples_;
                  for (const std::int16_t sample : samples) Take(sample);
                  reads_.push_back({arrivedMs, samples_, first, playedMs});
              })) {}
    SinkClock(const SinkClock&) = delete;
    SinkClock& operator=(const SinkClock&) = delete;
    ~SinkClock() {
        recorder_.reset();
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }
    // Where every click started in the sink by the reads' arrivals, on the
    // steady clock (ms).
    std::vector<double> Onsets() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> times;
        auto read = reads_.begin();
        for (long long sample : onsets_) {
            while (read != reads_.end() && read->Samples <= sample) ++read;
            double earliest = 1e300;
            for (auto later = read; later != reads_.end() && later->Samples - sample < SinkRate / 2; ++later) {
                earliest = std::min(earliest, later->AtMs - static_cast<double>(later->Samples - sample) * 1000.0 / SinkRate);
            }
            if (earliest < 1e300) times.push_back(earliest);
        }
        return times;
    }
    // The same by the server's timing, where it was given (empty otherwise;
    // NaN for a click whose read the server did not time).
    std::vector<double> PlayedOnsets() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> times;
        if (!recorder_) return times;
        auto read = reads_.begin();
        for (long long sample : onsets_) {
            while (read != reads_.end() && read->Samples <= sample) ++read;
            if (read == reads_.end()) break;
            times.push_back(read->PlayedMs + static_cast<double>(sample - read->First) * 1000.0 / SinkRate);
        }
        return times;
    }
    long long Samples() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }

private:
    void Read() {
        std::array<std::int16_t, 4096> block{};
        while (!stop_) {
            pollfd input{0, POLLIN, 0};
            if (poll(&input, 1, 50) <= 0) continue;
            const ssize_t got = read(0, block.data(), sizeof block);
            const double now = NowMs();
            if (got <= 0) return;
            const std::lock_guard<std::mutex> lock(mutex_);
            const long long first = samples_;
            for (ssize_t i = 0; i < got / 2; ++i) Take(block[static_cast<std::size_t>(i)]);
            reads_.push_back({now, samples_, first, std::nan("")});
        }
    }
    void Take(std::int16_t sample) {
        if (std::abs(static_cast<int>(sample)) >= Loud) {
            if (quiet_ >= QuietBefore) onsets_.push_back(samples_);
            quiet_ = 0;
        } else {
            ++quiet_;
        }
        ++samples_;
    }

    std::mutex mutex_;
    std::vector<long long> onsets_;
    long long samples_ = 0;
    long long quiet_ = QuietBefore;
    struct Arrival {
        double AtMs;
        long long Samples;  // all read by then
        long long First;    // the read's first sample
        double PlayedMs;    // when the sink played that one, by the server
    };
    std::vector<Arrival> reads_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<MonitorRecorder> recorder_;
    std::thread reader_;
};

// The part of the screen that the probe reads: the playfield, down to the
// paddle's bottom row.
constexpr int BandTop = 4;
constexpr int BallLowest = 174;  // the paddle's image starts at row 175
constexpr int BounceFrom = 165;  // a ball turning lower than this turned on the paddle

bool IsBallColour(std::uint32_t rgb) {
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return g >= 128 && b >= 128 && r < 128;
}
bool IsBackground(std::uint32_t rgb) { return rgb == 0; }

struct BandView {
    std::optional<double> BallX, BallY;  // the ball's left column and bottom row, screen pixels
    std::optional<double> PaddleLeft;
};

// The screen's pixels in the band, from the middle of each.
class BandPixels {
public:
    bool Read(RowGrabber& grabber, const PictureRect& area, int windowWidth) {
        const auto windowY = [&](int row) { return area.Y + (2 * row + 1) * area.Height / 400; };
        const int top = windowY(BandTop);
        if (!grabber.GrabBand(top, windowWidth, windowY(PaddleRow) - top + 1)) return false;
        for (int row = BandTop; row <= PaddleRow; ++row) {
            for (int column = 0; column < 320; ++column) {
                At(column, row) = grabber.Pixel(area.X + (2 * column + 1) * area.Width / 640, windowY(row) - top);
            }
        }
        return true;
    }
    std::uint32_t& At(int column, int row) { return pixels_[static_cast<std::size_t>((row - BandTop) * 320 + column)]; }

private:
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(320 * (PaddleRow - BandTop + 1));
};

// The ball is a 2x2 block of its colour with background all round it (or
// the paddle just under it); the level's drawings in that colour are larger.
bool BallAt(BandPixels& pixels, int column, int row) {
    for (int dy = -1; dy <= 2; ++dy) {
        for (int dx = -1; dx <= 2; ++dx) {
            const bool inside = dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1;
            const std::uint32_t rgb = pixels.At(column + dx, row + dy);
            if (dy == 2 && IsPaddleColour(rgb)) continue;
            if (inside ? !IsBallColour(rgb) : !IsBackground(rgb)) return false;
        }
    }
    return true;
}

BandView ReadBand(BandPixels& pixels) {
    BandView view;
    for (int row = BandTop + 1; row < BallLowest; ++row) {
        for (int column = WallEnd; column < WallStart; ++column) {
            if (!IsBallColour(pixels.At(column, row)) || !BallAt(pixels, column, row)) continue;
            view.BallX = column;
            view.BallY = row + 1;
        }
    }
    int run = 0;
    for (int column = WallEnd; column < WallStart && !view.PaddleLeft; ++column) {
        run = IsPaddleColour(pixels.At(column, PaddleRow)) ? run + 1 : 0;
        if (run >= PaddleMinWidth) view.PaddleLeft = column - run + 1;
    }
    return view;
}

// One bounce as the window showed it: the first picture with the ball
// risen again, and the first picture of the row it turned on, when one
// showed it (ShowsTurningStep).
struct BounceSeen {
    double RisenAtMs = 0;
    std::optional<double> TurningAtMs;
};

// Keeps the ball in play: the paddle is turned towards where the ball comes
// down, and every turn of a falling ball near the paddle is a bounce.
class Player {
public:
    explicit Player(Display* display) : display_(display) {}

    // A new look at the band at `at` (ms), if it shows a bounce.
    std::optional<BounceSeen> Look(const BandView& view, double at) {
        if (view.PaddleLeft) {
            if (paddleSeen_ && *view.PaddleLeft != paddleLeft_) paddleWay_ = *view.PaddleLeft > paddleLeft_ ? 1 : -1;
            paddleLeft_ = *view.PaddleLeft;
            paddleSeen_ = true;
        }
        if (!view.BallY || !view.BallX) {
            // Hidden (the paddle drawn over it, a turn below the band): the
            // pictures before and after it do not tell its steps between.
            ballMissed_ = true;
            return std::nullopt;
        }
        std::optional<BounceSeen> bounce;
        if (ballSeen_) {
            // One picture on from the last: a ball put back for a new attempt is not.
            const bool near = std::abs(*view.BallY - ballY_) <= 4 && std::abs(*view.BallX - ballX_) <= 4;
            if (*view.BallY < ballY_ && falling_ && near && ballY_ >= BounceFrom) {
                bounce = BounceSeen{at, std::nullopt};
                if (!ballMissed_ && ShowsTurningStep(static_cast<int>(ballX_), static_cast<int>(ballY_), static_cast<int>(*view.BallX),
                                     static_cast<int>(*view.BallY))) {
                    bounce->TurningAtMs = rowSince_;
                }
            }
            if (*view.BallY != ballY_) falling_ = *view.BallY > ballY_;
            if (*view.BallX != ballX_) ballWay_ = *view.BallX > ballX_ ? 1 : -1;
        }
        if (!ballSeen_ || ballMissed_ || *view.BallY != ballY_ || *view.BallX != ballX_) rowSince_ = at;
        ballMissed_ = false;
        ballX_ = *view.BallX;
        ballY_ = *view.BallY;
        ballSeen_ = true;
        Steer(at);
        return bounce;
    }

private:
    void Steer(double at) {
        if (!paddleSeen_ || paddleWay_ == 0 || at - lastKey_ < 60) return;
        double target = ballX_;
        if (falling_) {
            target += ballWay_ * (BallLowest - ballY_);
            if (target < WallEnd + 1) target = 2 * (WallEnd + 1) - target;
            if (target > WallStart - 1) target = 2 * (WallStart - 1) - target;
        }
        const double centre = paddleLeft_ + 11;
        if (std::abs(target - centre) < 4) return;
        const int want = target > centre ? 1 : -1;
        if (want == paddleWay_) return;
        TypeKey(display_, want < 0 ? XK_k : XK_m, true);
        paddleWay_ = want;
        lastKey_ = at;
    }

    Display* display_;
    bool paddleSeen_ = false, ballSeen_ = false;
    double paddleLeft_ = 0, ballX_ = 0, ballY_ = 0;
    double rowSince_ = 0;  // the first picture of the ball where it is now
    bool ballMissed_ = false;  // the last look did not find the ball
    int paddleWay_ = 0, ballWay_ = 0;
    bool falling_ = false;
    double lastKey_ = 0;
};

}  // namespace

int MeasureClickLatency(int count, double seconds, const std::string& monitor, int fragmentMs) {
    std::optional<SinkClock> sink;
    if (monitor.empty()) {
        sink.emplace();
    } else {
        sink.emplace(monitor, fragmentMs);
    }
    const XConnection x;
    Display* display = x.Get();
    int damageEvent = 0, damageError = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError) == False) {
        throw std::runtime_error("the X server has no damage extension to see pictures come with");
    }
    const auto window = FindWindow(display, "ZubZab");
    if (!window) throw std::runtime_error("no window titled ZubZab");
    XSetInputFocus(display, *window, RevertToParent, CurrentTime);
    const Damage damage = XDamageCreate(display, *window, XDamageReportRawRectangles);
    RowGrabber grabber(display, *window);
    BandPixels pixels;
    Player player(display);
    std::vector<BounceSeen> bounces;
    const bool trace = std::getenv("ZUBZAB_MEASURE_TRACE") != nullptr;
    const double started = NowMs();
    double pictureAt = -1e9, lastPaddleSeen = started, lastGameKey = 0;
    while (static_cast<int>(bounces.size()) < count && NowMs() - started < seconds * 1000) {
        const bool picture = PictureReported(display, damageEvent, 5);
        const double now = NowMs();
        if (picture) {
            if (now - pictureAt >= SamePicture) pictureAt = now;
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, *window, &attributes);
            const PictureRect area = LayOutPicture(attributes.width, attributes.height, 320, 200).Target;
            if (area.Width <= 0) break;
            if (!pixels.Read(grabber, area, attributes.width)) break;
            const std::optional<BandView> view = ReadBand(pixels);
            if (view->PaddleLeft) lastPaddleSeen = now;
            if (trace && view->BallY) std::fprintf(stderr, "ball %.1f %.0f %.0f paddle %.0f\n", now - started, *view->BallX, *view->BallY, view->PaddleLeft.value_or(-1));
            if (const std::optional<BounceSeen> bounce = player.Look(*view, pictureAt)) bounces.push_back(*bounce);
        }
        if (now - lastPaddleSeen > 1500 && now - lastGameKey > 1500) {
            TypeKey(display, XK_x, false);
            lastGameKey = now;
        }
    }
    XDamageDestroy(display, damage);
    usleep(400000);  // the last click's way through the server
    const std::vector<double> arrived = sink->Onsets();
    const std::vector<double> played = sink->PlayedOnsets();
    const bool byServer = !played.empty() && std::none_of(played.begin(), played.end(), [](double t) { return std::isnan(t); });
    const std::vector<double>& onsets = byServer ? played : arrived;
    std::vector<double> turning, risen, risenAfterTurning;
    for (const BounceSeen& bounce : bounces) {
        risen.push_back(bounce.RisenAtMs);
        if (bounce.TurningAtMs) {
            turning.push_back(*bounce.TurningAtMs);
            risenAfterTurning.push_back(bounce.RisenAtMs - *bounce.TurningAtMs);
        }
    }
    const ClickPairing pairing = PairClicks(turning, onsets);
    const std::vector<double>& latencies = pairing.LatenciesMs;
    if (trace) {
        for (const BounceSeen& bounce : bounces) {
            std::fprintf(stderr, "bounce %.1f turning %.1f\n", bounce.RisenAtMs - started,
                         bounce.TurningAtMs.value_or(started - 1) - started);
        }
        for (std::size_t i = 0; i < arrived.size(); ++i) {
            std::fprintf(stderr, "click %.1f played %.1f\n", arrived[i] - started,
                         (i < played.size() ? played[i] : std::nan("")) - started);
        }
    }
    std::printf("picture to sound: %zu bounces seen, %zu with a picture of the turning step, %zu of those paired with their "
                "click in the sink, %zu with none, %zu left out as the ball touched something for steps around it (%lld "
                "samples recorded; clicks timed %s)\n",
                bounces.size(), turning.size(), latencies.size(), pairing.Unheard, pairing.Ambiguous, sink->Samples(),
                byServer ? "as the sink played them, by the server's timing" : "by the reads' arrival");
    if (latencies.empty()) return 1;
    for (std::size_t i = 0; i < latencies.size(); ++i) std::printf("bounce %zu: %.1f ms\n", i + 1, latencies[i]);
    const auto figure = [](const char* what, const std::vector<double>& values, const char* unit = "bounces") {
        if (values.empty()) return;
        std::printf("%s: median %.1f ms, p90 %.1f ms, min %.1f, max %.1f (%zu %s)\n", what, Percentile(values, 0.5),
                    Percentile(values, 0.9), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()), values.size(), unit);
    };
    figure("picture to sound (the turning step's first picture to the click's first sample)", latencies);
    // What a measurement by the first picture with the ball risen and by the
    // reads' arrival leaves out, in its two parts.
    figure("by the reads' arrival, the turning step's picture to the click", PairClicks(turning, arrived).LatenciesMs);
    const std::vector<double> before = PairClicks(risen, arrived).LatenciesMs;
    for (std::size_t i = 0; i < before.size(); ++i) std::printf("risen and arrived, bounce %zu: %.1f ms\n", i + 1, before[i]);
    figure("by the reads' arrival, the first picture with the ball risen to the click", before);
    figure("the first picture with the ball risen, after the turning step's", risenAfterTurning);
    if (byServer) {
        std::vector<double> later;
        for (std::size_t i = 0; i < played.size() && i < arrived.size(); ++i) {
            later.push_back(played[i] - arrived[i]);
            std::printf("played after arrival, click %zu: %.1f ms\n", i + 1, later.back());
        }
        figure("a click played after the reads' arrival put it", later, "clicks");
    }
    return 0;
}
