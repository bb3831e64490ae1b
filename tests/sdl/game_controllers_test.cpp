// SPDX-License-Identifier: MIT
// Game controllers as keys: SDL's own virtual controller, its buttons and
// its stick, through the translation into the machine's key buffer; and
// controllers that are plugged in and out while the program runs.

#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/sdl/game_controllers.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_host.h"
#include "hosts/sdl/window_link.h"

namespace {

TEST(ControllerButtons, AreTheKeysOfThePromptsAndOfPlay) {
    std::vector<SDL_GameControllerButton> unused;
    // Walks all of SDL's button numbers, not just the mapped ones, so the default case also checks
    // that the rest make no key.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        const auto key = ControllerButtonKey(button);
        switch (button) {
            case SDL_CONTROLLER_BUTTON_A:
            case SDL_CONTROLLER_BUTTON_START: EXPECT_EQ(key, EnterKey) << b; break;
            case SDL_CONTROLLER_BUTTON_B:
            case SDL_CONTROLLER_BUTTON_BACK: EXPECT_EQ(key, EscKey) << b; break;
            case SDL_CONTROLLER_BUTTON_X: EXPECT_EQ(key, (KeyStroke{'y', 21})) << b; break;
            case SDL_CONTROLLER_BUTTON_Y: EXPECT_EQ(key, (KeyStroke{'n', 49})) << b; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: EXPECT_EQ(key, (KeyStroke{0, 75})) << b; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: EXPECT_EQ(key, (KeyStroke{0, 77})) << b; break;
            default: EXPECT_FALSE(key.has_value()) << "button " << b << " makes a key"; break;
        }
    }
}

// A side is entered 16000 or more from the centre and left for the centre only below 8000. In
// between the side before is kept, so a stick trembling near one threshold does not press its key
// over and over.
TEST(ControllerStick, CountsAsPushedBeyondItsDeadZoneOnly) {
    using enum StickSide;
    struct Move {
        StickSide Before;
        Sint16 X;
        StickSide After;
    };
    // The values stand on both sides of each threshold and at the two ends of Sint16. From Left,
    // an x of 8000 still gives Left: too far out for Centre, yet short of the 16000 that makes it
    // Right.
    const Move moves[] = {
        {Centre, 0, Centre},        {Centre, -7999, Centre},   {Centre, -15999, Centre}, {Centre, -16000, Left},
        {Centre, 15999, Centre},    {Centre, 16000, Right},    {Centre, -32768, Left},   {Centre, 32767, Right},
        {Left, -15999, Left},       {Left, -8000, Left},       {Left, -7999, Centre},    {Left, 16000, Right},
        {Right, 8000, Right},       {Right, 7999, Centre},     {Right, -16000, Left},    {Left, 8000, Left},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(StickSideAfter(m.Before, m.X), m.After) << "from " << int(m.Before) << " to x " << m.X;
    }
}

// SDL's virtual controller, with the buttons and axes of a game controller.
class VirtualController : public ::testing::Test {
protected:
    void SetUp() override { Attach(GameControllerDesc("virtual test controller")); }

    static SDL_VirtualJoystickDesc GameControllerDesc(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        // SDL turns down a description whose version it does not know.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        return desc;
    }
    void TearDown() override {
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    }

    // Pump has to come before the lookup: it hands the plugged-in event to controllers_, which
    // opens the device, and SDL_JoystickFromInstanceID finds only opened joysticks. The pointer is
    // borrowed, so the fixture never closes it.
    void Attach(const SDL_VirtualJoystickDesc& desc) {
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        Pump();
        joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
        ASSERT_NE(joystick_, nullptr) << "the controller was not opened when it was plugged in";
    }
    void Detach() {
        SDL_JoystickDetachVirtual(device_);
        // Keeps TearDown from detaching a second time; the joystick pointer is dropped too, as it
        // is not to be used once controllers_ lets the device go.
        device_ = -1;
        joystick_ = nullptr;
        Pump();
    }

    // Lets SDL see the controller's state and hands every event to the
    // controllers, and their keys on to the game's side.
    void Pump() {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            for (const KeyStroke key : controllers_.Translate(event)) link_.PostKey(key);
        }
    }
    void Press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
        // Without a Pump between the two calls SDL would see only the final, released state, and
        // the press would never become an event.
        Pump();
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
        Pump();
    }
    void Stick(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        Pump();
    }
    // The keys that the game finds in its buffer after its next delay.
    std::vector<KeyStroke> KeysInTheBuffer() {
        Machine machine;
        SpeakerOutput silent(SpeakerOutput::Card::None);
        WindowHost host(link_, silent);
        // Posted keys wait in link_ until the host sleeps; this delay brings them into the new
        // machine's buffer, which starts out empty.
        host.Sleep(machine, 1);
        std::vector<KeyStroke> keys;
        while (!machine.Keys.Empty()) keys.push_back(machine.Keys.Pop());
        return keys;
    }

    GameControllers controllers_;
    WindowLink link_;
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualController, ButtonsAndTheStickReachTheKeyBufferAsKeys) {
    const int open = controllers_.Open();
    // At least one rather than exactly one, since real controllers may be connected as well.
    ASSERT_GE(open, 1);
    for (const auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                              SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                              SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                              SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_GUIDE,
                              SDL_CONTROLLER_BUTTON_LEFTSHOULDER}) {
        Press(button);
    }
    // The left stick across its dead zone, and back; the right stick and
    // the left one's up and down turn nothing.
    for (const Sint16 x : {-5000, -20000, -12000, -30000, -3000, 25000, 9000, 20000, -16000, 0}) {
        // Three keys come of these ten moves: -20000 enters Left, -12000 and -30000 stay there,
        // -3000 returns to the centre, 25000 enters Right, 9000 and 20000 stay, and -16000 crosses
        // straight to Left.
        Stick(SDL_CONTROLLER_AXIS_LEFTX, x);
    }
    Stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, -30000);
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000);

    const KeyStroke y{'y', 21}, n{'n', 49};
    // The first eight keys come from the buttons, one for a press and none for its release, and
    // the last three from the left stick.
    EXPECT_EQ(KeysInTheBuffer(), (std::vector<KeyStroke>{EnterKey, EscKey, y, n, EnterKey, EscKey, LeftKey, RightKey,
                                                         LeftKey, RightKey, LeftKey}));
}

TEST_F(VirtualController, ControllersPluggedInAndOutAreTakenAndLetGo) {
    // The later counts are compared with this one, so other connected controllers do not upset the
    // test.
    const int open = controllers_.Open();
    Detach();
    EXPECT_EQ(controllers_.Open(), open - 1) << "the controller pulled out is still held";

    Attach(GameControllerDesc("another virtual controller"));
    EXPECT_EQ(controllers_.Open(), open);
    Press(SDL_CONTROLLER_BUTTON_X);
    // Just the one key: plugging in and out leaves none behind, and the new controller's buttons
    // are heard.
    EXPECT_EQ(KeysInTheBuffer(), (std::vector<KeyStroke>{KeyStroke{'y', 21}}));
}

}  // namespace
