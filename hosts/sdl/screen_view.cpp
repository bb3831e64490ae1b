/*
 * Opens the game's window and draws finished pictures in it. The constructor brings up video,
 * window and renderer in that order, each needing the one before, and throws DisplayUnavailable if
 * one fails. Show then uploads the whole picture into source_, enlarges it by whole numbers into
 * scaled_ and stretches that onto the window, or makes one smooth copy where targets_ is false or
 * scaled_ could not be made. Both textures are kept between calls and made again when their size
 * changes or ForgetTextures has dropped them.
 */
#include "hosts/sdl/screen_view.h"

#include <algorithm>

namespace {

// 960x720: three times the width of the graphics screen, at 4:3.
constexpr int DefaultWidth = 960;
constexpr int DefaultHeight = 720;

// Reads SDL's latest error, so call it straight after the call that failed, before another SDL
// call can replace the text.
std::string Failure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// A window that fits on the desktop: the default, or the largest 4:3 size
// that leaves room for the desktop's panels.
void InitialSize(int& width, int& height) {
    // The default is set first, so it stands when the desktop's size cannot be read.
    width = DefaultWidth;
    height = DefaultHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // Nine tenths of the usable desktop. For 1024x768 the room is 921x691, too narrow for 960; the
    // height becomes min(691, 690) = 690 and the width 920.
    const int roomWidth = usable.w * 9 / 10;
    const int roomHeight = usable.h * 9 / 10;
    if (width <= roomWidth && height <= roomHeight) return;
    height = std::min(roomHeight, roomWidth * 3 / 4);
    width = height * 4 / 3;
}

}  // namespace

// A throw at any step frees what was already made. Members go in reverse order of declaration:
// textures, renderer, window, then the video subsystem, so keep that order in the class.
ScreenView::ScreenView() {
    video_ = SdlSubsystem(SDL_INIT_VIDEO);
    if (!video_) throw DisplayUnavailable(Failure("cannot reach a display"));
    // Without a display SDL falls back to drawing into memory, where nobody
    // could see or play the game.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        throw DisplayUnavailable("no display server found, only SDL's " + driver + " video driver");
    }

    int width = 0, height = 0;
    InitialSize(width, height);
    window_.reset(SDL_CreateWindow("ZubZab", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) throw DisplayUnavailable(Failure("cannot open a window"));
    SDL_SetWindowMinimumSize(window_.get(), 320, 240);

    // Never wait for the monitor's refresh: a present must not stretch the
    // game's delays.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL reads the hint when it creates a renderer, so it has to be set before this. A renderer
    // that can draw into textures is asked for first; failing that, any will do.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    targets_ = static_cast<bool>(renderer_);
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) throw DisplayUnavailable(Failure("cannot draw in the window"));
    targets_ = targets_ && SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;

    // Shows black until the first picture comes.
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
}

void ScreenView::PrepareSource(int width, int height) {
    // The size is recorded even when creation fails; the test of source_ itself makes the next
    // call try again.
    if (source_ && width == sourceWidth_ && height == sourceHeight_) return;
    source_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, width, height));
    sourceWidth_ = width;
    sourceHeight_ = height;
    if (source_) SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
}

// The size depends on the picture and on the window's prescale factors, so resizing the window can
// call for a new texture.
void ScreenView::PrepareScaled(int width, int height) {
    if (scaled_ && width == scaledWidth_ && height == scaledHeight_) return;
    scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height));
    scaledWidth_ = width;
    scaledHeight_ = height;
    if (scaled_) SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
}

void ScreenView::Show(const RgbImage& picture) {
    SDL_Renderer* renderer = renderer_.get();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    int outputWidth = 0, outputHeight = 0;
    // The size in pixels, which on a high-DPI display can be larger than the window's nominal
    // size.
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureLayout layout = LayOutPicture(outputWidth, outputHeight, picture.Width, picture.Height);
    PrepareSource(picture.Width, picture.Height);
    // Without a texture or any room for the picture, the cleared black window is still presented.
    if (source_ && layout.Target.Width > 0 && layout.Target.Height > 0) {
        // Three bytes to a pixel with no padding between rows: a 320-pixel row is 960 bytes.
        SDL_UpdateTexture(source_.get(), nullptr, picture.Rgb.data(), picture.Width * 3);
        const SDL_Rect target{layout.Target.X, layout.Target.Y, layout.Target.Width, layout.Target.Height};
        if (targets_) PrepareScaled(picture.Width * layout.PrescaleX, picture.Height * layout.PrescaleY);
        if (targets_ && scaled_) {
            // With prescale factors of 3 and 3, a 320x200 picture fills a 960x600 texture in
            // hard-edged blocks; the second copy smooths only the remaining stretch to the target.
            SDL_SetRenderTarget(renderer, scaled_.get());
            SDL_RenderCopy(renderer, source_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, scaled_.get(), nullptr, &target);
        } else {
            // Without drawing into textures: smooth all the way, still 4:3.
            SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, source_.get(), nullptr, &target);
            // The texture is kept for later calls, and the whole-number step needs its nearest
            // mode back.
            SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
        }
    }
    SDL_RenderPresent(renderer);
}

void ScreenView::ToggleFullScreen() {
    // The state is read from the window rather than remembered here. `full` is the state before
    // the switch, so when it is true the window is leaving full screen and the pointer comes back.
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The mouse pointer has no business over a full-screen game.
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

void ScreenView::SetTitle(const char* title) { SDL_SetWindowTitle(window_.get(), title); }

// Only the textures go; the renderer stays. The Prepare methods find the pointers empty at the
// next Show, which uploads the whole picture anyway.
void ScreenView::ForgetTextures() {
    source_.reset();
    scaled_.reset();
}
