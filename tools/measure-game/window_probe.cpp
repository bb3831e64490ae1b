// SPDX-License-Identifier: MIT
#include "tools/measure-game/window_probe.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <stdexcept>

#include "hosts/common/picture_layout.h"

namespace {

// A window that goes away between finding and reading it is an ordinary
// event here, not a reason to end the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The match is exact, including case. A window without a name is an ordinary "no". Xlib allocates
// the title, so the comparison is made before XFree releases it.
bool NamedAs(Display* display, Window window, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(display, window, &title) == 0 || title == nullptr) return false;
    const bool same = name == title;
    XFree(title);
    return same;
}

// Goes depth first and tests a window's name before its children, so an outer window wins over one
// nested in it. The window passed in is not itself tested. A window that is not viewable is
// skipped with everything below it, since nothing inside it can be on screen. A failed query gives
// no result, and the caller's loop moves on to the next sibling.
std::optional<Window> Search(Display* display, Window under, const std::string& name) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        if (NamedAs(display, children[i], name)) {
            found = children[i];
        } else {
            found = Search(display, children[i], name);
        }
    }
    // The list is Xlib's to allocate and ours to free; it is null when there are no children.
    if (children != nullptr) XFree(children);
    return found;
}

// Scales one colour field to 0..255, whatever its width. For mask 0xF800 the shift is 11 and the
// maximum 31, so a field of 31 gives 255 and one of 16 gives 131. The mask's bits must be
// contiguous for the maximum to be right.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no lowest bit for the loop below to find.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return static_cast<unsigned>(value * 255 / max);
}

}  // namespace

// Centred loosely on 0x55, 0xFF, 0xFF, the second colour of the palette in CgaScreen. The upper
// limit on red keeps white out, the lower one pure cyan.
bool IsLightCyan(int r, int g, int b) { return r > 40 && r < 130 && g > 215 && b > 215; }

XConnection::XConnection() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("no X display (DISPLAY is not set or not reachable)");
    // The handler belongs to the whole process, not to this connection. Xlib's default one would
    // end the program on the first error.
    XSetErrorHandler(IgnoreXError);
}

// Anything still using this display, such as a FastGrabber, which calls Xlib when it is destroyed,
// has to be gone before this runs.
XConnection::~XConnection() { XCloseDisplay(display_); }

std::optional<Window> FindWindow(Display* display, const std::string& name) {
    return Search(display, DefaultRootWindow(display), name);
}

namespace {

// Copies the image into tightly packed rows, so the result does not depend on the image's memory
// afterwards. The common layout is read straight from the bytes; any other goes through XGetPixel
// and the channel masks, which is slower but copes with other depths and byte orders.
WindowGrab ToPicture(const XImage* image) {
    WindowGrab picture;
    picture.Width = image->width;
    picture.Height = image->height;
    picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            auto& out = picture.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) + static_cast<std::size_t>(x)];
            if (direct) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(image->data) + y * image->bytes_per_line + 4 * x;
                // In this layout the bytes in memory run blue, green, red, unused. Rows are
                // stepped by bytes_per_line, as they may be padded.
                out = {p[2], p[1], p[0]};
            } else {
                const unsigned long pixel = XGetPixel(const_cast<XImage*>(image), x, y);
                out = {static_cast<std::uint8_t>(Channel(pixel, image->red_mask)),
                       static_cast<std::uint8_t>(Channel(pixel, image->green_mask)),
                       static_cast<std::uint8_t>(Channel(pixel, image->blue_mask))};
            }
        }
    }
    return picture;
}

}  // namespace

std::optional<WindowGrab> Grab(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // The window can vanish or change after its attributes were read; the failed request then ends
    // up here as a null image.
    if (image == nullptr) return std::nullopt;
    WindowGrab picture = ToPicture(image);
    XDestroyImage(image);
    return picture;
}

FastGrabber::FastGrabber(Display* display, Window window)
    : display_(display), window_(window), shared_(XShmQueryExtension(display) == True) {}

FastGrabber::~FastGrabber() { Release(); }

// The order matters: the server is told to detach, and XSync waits until it has, before the
// mapping and its descriptor go. Both pointers are reset, so a second call does nothing and Fetch
// knows to build a new image.
void FastGrabber::Release() {
    if (shm_ != nullptr) {
        auto* info = static_cast<XShmSegmentInfo*>(shm_);
        XShmDetach(display_, info);
        XSync(display_, False);
        shmdt(info->shmaddr);
        delete info;
        shm_ = nullptr;
    }
    if (image_ != nullptr) {
        image_->data = nullptr;  // the segment, already detached
        XDestroyImage(image_);
        image_ = nullptr;
    }
}

// Fills image_ with the window's present contents. The segment is kept from call to call and
// rebuilt only when the window's size changes, so each successful call overwrites the previous
// picture.
bool FastGrabber::Fetch() {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0 || attributes.map_state != IsViewable) return false;
    if (image_ != nullptr && (image_->width != attributes.width || image_->height != attributes.height)) Release();
    if (image_ == nullptr) {
        auto* info = new XShmSegmentInfo{};
        // This makes only the image's header, with no pixel memory yet; its bytes_per_line then
        // gives the size of the segment. The image refers to info, so info has to live as long as
        // it does.
        image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr, info,
                                 static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
        if (image_ == nullptr) {
            delete info;
            return false;
        }
        info->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
                             IPC_CREAT | 0600);
        info->shmaddr = image_->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
        info->readOnly = False;
        XShmAttach(display_, info);
        // The server must have attached before the segment is marked for removal on the next line.
        XSync(display_, False);
        shmctl(info->shmid, IPC_RMID, nullptr);  // gone once both sides let go
        shm_ = info;
    }
    return XShmGetImage(display_, window_, image_, 0, 0, AllPlanes) != False;
}

std::optional<WindowGrab> FastGrabber::Grab() {
    // The qualified name picks the free function; a plain Grab would be this method again.
    if (!shared_) return ::Grab(display_, window_);
    if (!Fetch()) return std::nullopt;
    return ToPicture(image_);
}

// Counts inside the shared segment, without building a picture first. An empty result means the
// window could not be read, while 0 means it was read and had no such pixel.
std::optional<int> FastGrabber::LightCyanNow() {
    // The order of the tests matters: image_ may be used only after Fetch has succeeded.
    const bool direct = shared_ && Fetch() && image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
                        image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF && image_->byte_order == LSBFirst;
    if (!direct) {
        const auto picture = Grab();
        if (!picture) return std::nullopt;
        return LightCyanPixels(*picture);
    }
    int count = 0;
    for (int y = 0; y < image_->height; ++y) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(image_->data) + y * image_->bytes_per_line;
        for (int x = 0; x < image_->width; ++x, p += 4) count += IsLightCyan(p[2], p[1], p[0]);
    }
    return count;
}

// Undoes the scaling of the 320 by 200 picture in the window and returns one palette index, 0 to
// 3, for each of its pixels, row by row. An empty picture area gives all zeros.
std::vector<std::uint8_t> CgaScreen(const WindowGrab& picture) {
    static constexpr std::array<std::array<int, 3>, 4> Palette{{{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};
    const PictureRect area = LayOutPicture(picture.Width, picture.Height, 320, 200).Target;
    std::vector<std::uint8_t> screen(320 * 200, 0);
    if (area.Width == 0 || area.Height == 0) return screen;
    for (int row = 0; row < 200; ++row) {
        const int y = area.Y + (2 * row + 1) * area.Height / 400;
        for (int column = 0; column < 320; ++column) {
            const int x = area.X + (2 * column + 1) * area.Width / 640;
            const auto& rgb = picture.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width) + static_cast<std::size_t>(x)];
            int best = 0;
            // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first
            // colour is always taken; on a tie the lower index stays.
            int bestDistance = 1 << 30;
            for (int c = 0; c < 4; ++c) {
                int distance = 0;
                for (int k = 0; k < 3; ++k) distance += (rgb[static_cast<std::size_t>(k)] - Palette[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]) *
                                                        (rgb[static_cast<std::size_t>(k)] - Palette[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = c;
                }
            }
            screen[static_cast<std::size_t>(row) * 320 + static_cast<std::size_t>(column)] = static_cast<std::uint8_t>(best);
        }
    }
    return screen;
}

// Covers the whole window, including whatever surrounds the picture area.
int LightCyanPixels(const WindowGrab& picture) {
    int count = 0;
    for (const auto& rgb : picture.Pixels) count += IsLightCyan(rgb[0], rgb[1], rgb[2]);
    return count;
}
