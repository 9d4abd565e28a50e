// The input layer over a real window of the platform layer (offscreen
// driver): pushed events and a virtual game controller reach the queries.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/gamepad.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"

namespace {

namespace input = ui::input;

// Opens a hidden window for each test and closes it afterwards. Events enter through SDL's queue,
// gfx::next_frame gathers them into the platform layer's record, and input::begin_frame builds
// from it what the queries answer, so a test makes the two calls in that order.
class InputWindow : public ::testing::Test {
  protected:
    static constexpr int W = 320;
    static constexpr int H = 200;

    void SetUp() override {
        // SDL reads the variable when its video subsystem starts, so it has to be set before the
        // window opens. The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::WindowConfig config;
        config.width = W;
        config.height = H;
        config.hidden = true;
        config.resizable = false;
        auto opened = gfx::open_window(config);
        ASSERT_TRUE(opened) << opened.error();
        input::STATE.slot() = {};
        input::SOURCES.slot() = {};
        ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;
        gfx::next_frame();
    }
    void TearDown() override {
        input::STATE.slot() = {};
        ui::touchpad::SETTING.slot().reset();
        ui::touchpad::OFFSCREEN.slot() = false;
        gfx::close_window();
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error. SDL copies the event, so the parameter may go away after the call. A
    // failed ASSERT leaves only this helper, and the test itself goes on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
};

TEST_F(InputWindow, PushedEventsReachTheQueriesOnTheNextFrame) {
    ui::touchpad::SETTING.slot() = true;
    ui::touchpad::OFFSCREEN.slot() = true;  // touches are read in the touchpad mode
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    // SDL_Event is a union, so it is zeroed before each reuse. Otherwise bytes of the last event
    // would show up as fields of the next.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    e.key.repeat = 1;  // the system's repeat is not a press
    push(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "\xd1\x8f!");  // "я!"
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 30;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.0f;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window: 0.5 and 0.25 become 160 and 50 in a
    // window of 320 by 200.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    // SDL's touch copy of the mouse is dropped.
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;
    e.tfinger.fingerId = 8;
    push(e);
    // SDL's mouse copy of that finger is dropped.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_RIGHT;
    push(e);

    EXPECT_FALSE(input::is_key_pressed(0xff1b));
    gfx::next_frame();
    input::begin_frame({});
    EXPECT_TRUE(input::is_key_pressed(0xff1b));
    EXPECT_TRUE(input::is_key_down(0xff1b));
    // The code of the left arrow, whose only event was marked as a repeat.
    EXPECT_FALSE(input::is_key_pressed(0xff51));
    // Two characters out of three UTF-8 bytes: typed text is decoded, not handed on byte by byte.
    EXPECT_EQ(ui::widgets::typed_chars(), U"\u044f!");
    EXPECT_TRUE(input::is_mouse_button_pressed(input::Button::Left));
    EXPECT_FALSE(input::is_mouse_button_pressed(input::Button::Right));
    EXPECT_EQ(input::mouse_wheel().y, 1.0f);
    ASSERT_EQ(gfx::input().touches.size(), 1u);
    EXPECT_EQ(gfx::input().touches[0].position, (gfx::Vec2{W * 0.5f, H * 0.25f}));
    EXPECT_TRUE(input::STATE.slot().finger_down);

    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    gfx::next_frame();
    input::begin_frame({});
    EXPECT_FALSE(input::is_key_pressed(0xff1b));
    EXPECT_EQ(input::get_keys_released(), std::vector<input::KeyCode>{0xff1b});
}

// A modifier let go in the frame a key or the mouse button went down is
// still held in that frame, and let go in the next.
TEST_F(InputWindow, AKeyLetGoAfterAPressWaitsForTheNextFrame) {
    // A reference to the live record, so each check below sees the state after the latest
    // next_frame.
    const gfx::Input& in = gfx::input();
    const auto key = [&](SDL_Keycode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        push(e);
    };
    const auto frame = [] {
        gfx::next_frame();
        input::begin_frame({});
    };
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button ? "the mouse button" : "a key");
        key(SDLK_LCTRL, true);
        frame();
        ASSERT_TRUE(in.control());
        if (button) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            push(e);
        } else {
            key(SDLK_a, true);
        }
        // The press and the release of Control now wait in the same batch. If both took effect in
        // one frame, control() would already be false when the press is read, and a shortcut with
        // Control would look like the plain key.
        key(SDLK_LCTRL, false);
        frame();
        EXPECT_TRUE(button ? in.button_pressed(gfx::MouseButton::Left)
                           : in.key_pressed(gfx::Key(SDLK_a)));
        EXPECT_TRUE(in.control());
        // Nothing new was pushed: the release that was put off arrives by itself in this frame.
        frame();
        EXPECT_FALSE(in.control());
        EXPECT_EQ(in.released, std::vector<gfx::Key>{gfx::Key(SDLK_LCTRL)});
        if (button) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            push(e);
        } else {
            key(SDLK_a, false);
        }
        // The key or button let go is taken in before the other round begins with its own press of
        // Control.
        frame();
        frame();
    }
}

TEST_F(InputWindow, FocusEventsReachEveryConsumer) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
    gfx::next_frame();
    EXPECT_FALSE(gfx::window_focused());
    using gfx::WindowEvent;
    const std::vector<WindowEvent> both{WindowEvent::FocusLost, WindowEvent::Minimized};
    // Each consumer has its own list. Taking empties it for Session, so a second take gives
    // nothing, while Cursor still gets both events in their order.
    EXPECT_EQ(gfx::take_window_events(gfx::WindowEventConsumer::Session), both);
    EXPECT_TRUE(gfx::take_window_events(gfx::WindowEventConsumer::Session).empty());
    EXPECT_EQ(gfx::take_window_events(gfx::WindowEventConsumer::Cursor), both);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    gfx::next_frame();
    EXPECT_TRUE(gfx::window_focused());
}

TEST_F(InputWindow, VirtualControllerDrivesThePointer) {
    // The hidden window never has the focus SDL wants for pad events.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    EXPECT_FALSE(gfx::poll_gamepad());  // opens the controller subsystem
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    // SDL may be built without virtual joysticks, and attaching then fails. That says nothing
    // about the input layer, so the test is skipped.
    if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // The axis range is not symmetric: -32768 divided by 32767 falls slightly past -1, so the
    // result needs a clamp to be exactly -1.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    // The input layer has a focus check of its own besides SDL's hint, and without the focus it
    // would ignore the reading.
    input::SOURCES.slot().focused = [] { return true; };
    gfx::next_frame();
    const std::optional<gfx::PadState> pad = gfx::poll_gamepad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->left_x, 1.0f);
    EXPECT_EQ(pad->left_y, -1.0f);  // clamped, and up stays negative
    // Button A has index 0 in SDL, so it is the lowest bit of the mask.
    EXPECT_EQ(pad->buttons, 1u);

    input::begin_frame({});
    EXPECT_TRUE(input::is_mouse_button_pressed(input::Button::Left));
    EXPECT_TRUE(input::STATE.slot().virtual_active);

    // The controller goes away with A still down. The left button must then be released and not
    // stay stuck.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    gfx::next_frame();
    EXPECT_FALSE(gfx::poll_gamepad());
    input::begin_frame({});
    EXPECT_TRUE(input::is_mouse_button_released(input::Button::Left));
}

TEST_F(InputWindow, ClipSetsTheScissorAndRestoresTheDefault) {
    ui::pan::COVER.slot() = false;
    {
        // The position is cut to whole pixels and the size rounded up: at a scale of 1, x 10.5
        // becomes 10 and the width stays 30. The scissor lasts as long as this object, so it is
        // gone after the block.
        const ui::widgets::Clip clip({10.5f, 20.0f, 30.0f, 40.0f});
        const float s = gfx::dpi_scale();
        EXPECT_EQ(gfx::scissor(), (gfx::IRect{static_cast<std::int32_t>(10.5f * s),
                                              static_cast<std::int32_t>(20.0f * s),
                                              static_cast<std::int32_t>(std::ceil(30.0f * s)),
                                              static_cast<std::int32_t>(std::ceil(40.0f * s))}));
    }
    EXPECT_FALSE(gfx::scissor());
}

TEST_F(InputWindow, ClipShowsOnlyItsRectangleCountedFromTheTop) {
    ui::pan::COVER.slot() = false;
    gfx::clear_background(gfx::BLACK);
    {
        const ui::widgets::Clip clip({10.0f, 20.0f, 30.0f, 40.0f});
        gfx::draw_rectangle(0, 0, W, H, gfx::WHITE);
        // Flushed while the clip is alive, so that the scissor is in force when the rectangle is
        // really drawn.
        gfx::flush();
    }
    const gfx::Image shot = gfx::read_screen();
    const float s = gfx::dpi_scale();
    const auto lit = [&](float x, float y) {
        // Rows follow one another from the top with four bytes to a pixel. The first byte is
        // enough to tell white from black.
        const std::size_t at =
            (static_cast<std::size_t>(y * s) * shot.width + static_cast<std::size_t>(x * s)) * 4;
        return shot.bytes[at] > 128;
    };
    // The clip covers x 10 to 39 and y 20 to 59, since 10 + 30 = 40 and 20 + 40 = 60 are already
    // outside. The points checked lie on both sides of these edges.
    EXPECT_TRUE(lit(10, 20));
    EXPECT_TRUE(lit(39, 59));
    EXPECT_FALSE(lit(9, 20));
    EXPECT_FALSE(lit(10, 19));
    EXPECT_FALSE(lit(40, 59));
    EXPECT_FALSE(lit(10, 60));
    // Counted from the bottom, the clip would cover rows 140 to 179 of the 200, and H - 21 is 179,
    // the last of them.
    EXPECT_FALSE(lit(10, H - 21));  // where an unflipped scissor would land
}

}  // namespace
