// SPDX-License-Identifier: MIT
#include "hosts/sdl/game_controllers.h"

// Turns SDL's controller events into key strokes and keeps the open controllers in a map by
// instance id. An added event opens a controller, a removed one drops its entry, and buttons or
// stick moves count only from a pad in the map. Buttons go through a fixed table; the stick's side
// is remembered for each pad, so that holding it does not repeat the key.
std::optional<KeyStroke> ControllerButtonKey(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return ControllerKey(ControllerButton::A);
        case SDL_CONTROLLER_BUTTON_B: return ControllerKey(ControllerButton::B);
        case SDL_CONTROLLER_BUTTON_X: return ControllerKey(ControllerButton::X);
        case SDL_CONTROLLER_BUTTON_Y: return ControllerKey(ControllerButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK: return ControllerKey(ControllerButton::Back);
        case SDL_CONTROLLER_BUTTON_START: return ControllerKey(ControllerButton::Start);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return ControllerKey(ControllerButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ControllerKey(ControllerButton::DpadRight);
        default: return std::nullopt;
    }
}

GameControllers::GameControllers() : subsystem_(SDL_INIT_GAMECONTROLLER) {}

void GameControllers::Add(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SdlGameController controller(SDL_GameControllerOpen(deviceIndex));
    if (!controller) return;
    // The added event names a device index, which can change as devices come and go; the later
    // events carry the instance id, so that is the key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller.get()));
    // SDL announces the controllers present at the start as well as new
    // ones; one already open stays as it is.
    pads_.try_emplace(id, Pad{std::move(controller)});
}

std::vector<KeyStroke> GameControllers::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); return {};
        case SDL_CONTROLLERDEVICEREMOVED: pads_.erase(event.cdevice.which); return {};
        case SDL_CONTROLLERBUTTONDOWN: {
            if (!pads_.contains(event.cbutton.which)) return {};
            const auto key = ControllerButtonKey(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            if (!key) return {};
            return {*key};
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto pad = pads_.find(event.caxis.which);
            if (pad == pads_.end() || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return {};
            const StickSide side = StickSideAfter(pad->second.Stick, event.caxis.value);
            // Motion events stream while the stick moves, but only a change of side goes on. Back
            // at the centre the new side is stored without a key, so the next push to the same
            // side makes one again.
            if (side == pad->second.Stick) return {};
            pad->second.Stick = side;
            if (side == StickSide::Left) return {LeftKey};
            if (side == StickSide::Right) return {RightKey};
            return {};
        }
        default: return {};
    }
}
