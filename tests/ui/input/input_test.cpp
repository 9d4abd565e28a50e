// The merged input layer: merging, the virtual pointer, the faked finger,
// injected keys and the queries.
#include "ui/input/input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "input_fixture.h"
#include "ui/input/pointer_trackers.h"

namespace {

using ui::input::InputFrame;
using ui::input::KeyEvent;
namespace input = ui::input;

// Key codes in the input layer's own numbering. FrameworkKeysInTheLayersCodes checks that gfx::Key
// values are translated into it.
constexpr input::KeyCode ESCAPE = 0xff1b;
constexpr input::KeyCode RETURN = 0xff0d;

// The first argument is the touch frame and the second the pad's. Keys are joined, wheel, pan and
// rotate steps are added up, and button flags set on either side survive, while scroll and pointer
// are taken whole from one side.
TEST(InputMerge, TouchFrameOverPadFrame) {
    InputFrame a;
    InputFrame p;
    a.keys = {{RETURN, true, true, false}};
    p.keys = {{ESCAPE, true, true, false}};
    p.scroll = {0.5f, -0.5f};
    a.wheel = 1.0f;
    p.wheel = 2.0f;
    a.pan = {1, 2};
    p.pan = {3, 4};
    a.rotate_steps = 1;
    p.rotate_steps = 2;
    // Only the pad has a pointer in the first merge, so it passes through. Once the touch frame
    // has one too, further down, the touch pointer wins.
    p.pointer = gfx::Vec2{7, 8};
    a.left_pressed = true;
    p.right_down = true;
    InputFrame m = input::merge(a, p);
    ASSERT_EQ(m.keys.size(), 2u);
    EXPECT_EQ(m.keys[0].key, ESCAPE);               // the pad's first
    EXPECT_EQ(m.scroll, (gfx::Vec2{0.5f, -0.5f}));  // a zero touch scroll leaves the pad's
    EXPECT_EQ(m.wheel, 3.0f);
    EXPECT_EQ(m.pan, (gfx::Vec2{4, 6}));
    EXPECT_EQ(m.rotate_steps, 3);
    EXPECT_EQ(m.pointer, (gfx::Vec2{7, 8}));
    EXPECT_TRUE(m.left_pressed && m.right_down);
    // Any non-zero touch scroll replaces the pad's whole.
    a.scroll = {0.0f, 0.25f};
    a.pointer = gfx::Vec2{1, 1};
    m = input::merge(a, p);
    EXPECT_EQ(m.scroll, (gfx::Vec2{0.0f, 0.25f}));
    EXPECT_EQ(m.pointer, (gfx::Vec2{1, 1}));
}

// The largest coordinate is the size minus one, so x 900 in a window 800 wide gives 799. A size of
// zero must give 0 and not -1.
TEST(InputClamp, OnePixelInsideAndZeroWindows) {
    EXPECT_EQ(input::clamp_to_window({900, 700}, {800, 600}), (gfx::Vec2{799, 599}));
    EXPECT_EQ(input::clamp_to_window({-5, 3}, {800, 600}), (gfx::Vec2{0, 3}));
    EXPECT_EQ(input::clamp_to_window({5, 3}, {0, 0}), (gfx::Vec2{0, 0}));
    // Each axis is clamped by itself: the NaN width sends x to 0, while y keeps its 3 within the
    // height of 10.
    EXPECT_EQ(input::clamp_to_window({5, 3}, {NAN, 10}), (gfx::Vec2{0, 3}));
}

class InputLayer : public ui_test::InputTest {};

TEST_F(InputLayer, FirstKeyEventCountsAndInjectedKeysLastOneFrame) {
    input::begin_frame({});
    auto& s = input::STATE.slot();
    // Two events for one key in one frame, the release first. The down and pressed queries answer
    // from that first event and do not look on to the press behind it.
    s.frame.keys = {{RETURN, false, false, true}, {RETURN, true, true, false}};
    EXPECT_FALSE(input::is_key_down(RETURN));
    EXPECT_FALSE(input::is_key_pressed(RETURN));
    EXPECT_EQ(input::get_keys_released(), std::vector<input::KeyCode>{RETURN});

    // Injected after begin_frame, so it waits for the next one. It then lasts a single frame and
    // counts as pressed but not as down, since no key is physically held.
    s.injected_keys.push_back('K');
    EXPECT_FALSE(input::is_key_pressed('K'));  // seen next frame
    next();
    input::begin_frame({});
    EXPECT_TRUE(input::is_key_pressed('K'));
    EXPECT_FALSE(input::is_key_down('K'));
    EXPECT_EQ(input::get_keys_pressed(), std::vector<input::KeyCode>{'K'});
    next();
    input::begin_frame({});
    EXPECT_FALSE(input::is_key_pressed('K'));
}

TEST_F(InputLayer, FrameworkKeysInTheLayersCodes) {
    press(gfx::Key::Escape);
    // Letters have upper-case codes in the layer, so the key made from 'y' is asked for as 'Y'.
    press(gfx::char_key('y'));
    input::begin_frame({});
    EXPECT_TRUE(input::is_key_pressed(ESCAPE));
    EXPECT_TRUE(input::is_key_down('Y'));
    EXPECT_EQ(input::get_keys_pressed(), (std::vector<input::KeyCode>{ESCAPE, 'Y'}));
    // HELD takes effect when a query is called, without a new begin_frame: the frame that has just
    // reported both keys now reports none.
    input::HELD.slot() = true;
    EXPECT_FALSE(input::is_key_pressed(ESCAPE));
    EXPECT_TRUE(input::get_keys_pressed().empty());
    EXPECT_FALSE(input::any_press());
}

TEST_F(InputLayer, PadReadingNeedsFocus) {
    // Static so that the captureless lambda below can read it. It outlives the test, so it is set
    // back to true at the end in case the test is repeated in the same process.
    static bool focused = true;
    auto& src = input::SOURCES.slot();
    src.pad = [] {
        ui::gamepad::PadReading r;
        // In the mapping in force here SOUTH acts as the left mouse button and START as Escape,
        // which is what the checks look for.
        r.buttons = ui::gamepad::SOUTH | ui::gamepad::START;
        return std::optional{r};
    };
    src.focused = [] { return focused; };
    input::begin_frame({});
    EXPECT_TRUE(input::is_mouse_button_pressed(input::Button::Left));
    EXPECT_TRUE(input::is_key_pressed(ESCAPE));
    next();
    // The pad source goes on reporting both buttons down. Losing the focus must still count as
    // letting go, so the left button and Escape come out as released instead of just vanishing or
    // staying held.
    focused = false;
    input::begin_frame({});
    EXPECT_TRUE(input::is_mouse_button_released(input::Button::Left));
    EXPECT_FALSE(input::is_mouse_button_down(input::Button::Left));
    EXPECT_EQ(input::get_keys_released(), std::vector<input::KeyCode>{ESCAPE});
    focused = true;
}

TEST_F(InputLayer, VirtualPointerFollowsThePadUntilTheMouseMoves) {
    // This first frame records where the mouse is. Later frames compare against it to tell whether
    // the mouse moved, and the virtual pointer sets out from here.
    in().mouse = {100, 100};
    input::begin_frame({});
    EXPECT_EQ(input::mouse_position(), (gfx::Vec2{100, 100}));
    input::SOURCES.slot().pad = [] {
        ui::gamepad::PadReading r;
        r.buttons = ui::gamepad::DPAD_RIGHT;
        return std::optional{r};
    };
    input::SOURCES.slot().focused = [] { return true; };
    next();
    input::begin_frame({});
    EXPECT_TRUE(input::STATE.slot().virtual_active);
    // Just the direction is checked: the pointer has to be to the right of the mouse's x of 100,
    // by whatever distance the frame's time step gives.
    EXPECT_GT(input::mouse_position().x, 100.0f);
    input::SOURCES.slot().pad = [] { return std::optional<ui::gamepad::PadReading>{}; };
    next();
    input::begin_frame({});
    EXPECT_TRUE(input::STATE.slot().virtual_active);  // the mouse stayed still
    next();
    in().mouse = {50, 60};
    input::begin_frame({});
    EXPECT_FALSE(input::STATE.slot().virtual_active);
    EXPECT_EQ(input::mouse_position(), (gfx::Vec2{50, 60}));
}

TEST_F(InputLayer, VirtualPointerClampsInsideTheWindow) {
    input::begin_frame({});
    auto& s = input::STATE.slot();
    s.virtual_active = true;
    // Written outside the window directly. The next begin_frame pulls x from 5000 to 799 and y
    // from -3 to 0, the same limits that clamp_to_window keeps.
    s.virtual_pointer = {5000, -3};
    next();
    input::begin_frame({});
    EXPECT_EQ(input::mouse_position(), (gfx::Vec2{W - 1, 0}));
}

TEST_F(InputLayer, DensityResizeRecentresButNotOnTheFirstFrame) {
    // With a density set, a change of screen size switches the virtual pointer on in the middle of
    // the new size, so 400 by 300 gives 200, 150. The first begin_frame has no earlier size to
    // compare with and must leave the pointer off.
    ui::display::DP.store(2.0f);
    input::begin_frame({});
    EXPECT_FALSE(input::STATE.slot().virtual_active);
    next();
    ui::frame_state::SCREEN.slot() = {400, 300, 1};
    input::begin_frame({});
    EXPECT_TRUE(input::STATE.slot().virtual_active);
    EXPECT_EQ(input::STATE.slot().virtual_pointer, (gfx::Vec2{200, 150}));
}

TEST_F(InputLayer, TouchpadModeNeedsTheOffscreenFlag) {
    ui::touchpad::SETTING.slot() = true;
    EXPECT_FALSE(ui::touchpad::enabled());
    // Set once and not repeated: the touch is still in the record after next(), so the second
    // begin_frame finds the finger as soon as the mode is on.
    in().touches = {{1, gfx::TouchPhase::Started, {10, 10}}};
    input::begin_frame({});
    EXPECT_FALSE(input::STATE.slot().finger_down);
    ui::touchpad::OFFSCREEN.slot() = true;
    EXPECT_TRUE(ui::touchpad::enabled());
    next();
    input::begin_frame({});
    const auto& s = input::STATE.slot();
    EXPECT_TRUE(s.finger_down);
    EXPECT_TRUE(s.virtual_active);  // the mode started: the pointer in the middle
    EXPECT_EQ(s.virtual_pointer, (gfx::Vec2{W / 2, H / 2}));
    // The setting and the offscreen flag are both still true here, so this shows that the faked
    // gesture mode overrules them.
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    EXPECT_FALSE(ui::touchpad::enabled());
}

TEST_F(InputLayer, FakedFingerFromTheMouse) {
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    in().mouse = {300, 200};
    button(gfx::MouseButton::Left, true);
    // Both edges are set and the button is no longer held, so the faked finger starts and ends
    // within this frame. It has used up id 1 but is not active any more.
    button(gfx::MouseButton::Left, false);  // pressed and released in one frame
    input::begin_frame({});
    EXPECT_EQ(ui::fake_touch::FINGER.slot().id, 1u);
    EXPECT_FALSE(ui::fake_touch::FINGER.slot().active);
    // The raw press is not a click in fake-touch mode; the gesture tap is.
    EXPECT_TRUE(input::is_mouse_button_pressed(input::Button::Left));
    EXPECT_TRUE(input::STATE.slot().frame.left_pressed);
    EXPECT_TRUE(input::STATE.slot().touch_lifted);

    // From here fake() is driven directly, with a finger of its own. The flags are down, pressed
    // and released: a press starts the touch, holding at the same point is stationary, holding at
    // a new point moves it, and a release ends it under the id it started with. With nothing down
    // there is no touch at all.
    ui::fake_touch::Finger f;
    auto t = ui::fake_touch::fake(f, true, true, false, {1, 1});
    EXPECT_EQ(t->phase, gfx::TouchPhase::Started);
    EXPECT_EQ(ui::fake_touch::fake(f, true, false, false, {1, 1})->phase,
              gfx::TouchPhase::Stationary);
    EXPECT_EQ(ui::fake_touch::fake(f, true, false, false, {2, 1})->phase, gfx::TouchPhase::Moved);
    t = ui::fake_touch::fake(f, false, false, true, {3, 1});
    EXPECT_EQ(t->phase, gfx::TouchPhase::Ended);
    EXPECT_EQ(t->id, 1u);
    EXPECT_FALSE(ui::fake_touch::fake(f, false, false, false, {3, 1}));
}

TEST_F(InputLayer, ButtonsWithFakeTouchIgnoreTheFramework) {
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Touchpad;
    input::begin_frame({});
    next();
    button(gfx::MouseButton::Right, true);
    input::begin_frame({});
    EXPECT_FALSE(input::is_mouse_button_pressed(input::Button::Right));
    // No begin_frame follows the change, so the queries must consult the mode when they are
    // called. The right press was in the framework's record all along and was only being ignored.
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;
    EXPECT_TRUE(input::is_mouse_button_pressed(input::Button::Right));
    input::SNAPSHOT_RIGHT.slot() = true;
    EXPECT_TRUE(input::is_mouse_button_down(input::Button::Right));
    EXPECT_FALSE(input::is_mouse_button_down(input::Button::Middle));
}

TEST_F(InputLayer, WheelAddsTheMappersNotches) {
    in().wheel = {0.0f, 1.0f};
    input::begin_frame({});
    // Written after begin_frame, which builds the frame anew. The query adds the framework's 1 to
    // these 2 and gives 3, and a turned wheel is enough for any_press with no key or button down.
    input::STATE.slot().frame.wheel = 2.0f;
    EXPECT_EQ(input::mouse_wheel(), (gfx::Vec2{0, 3}));
    EXPECT_TRUE(input::any_press());
}

TEST_F(InputLayer, SwipeAreasOnlyInGestureModeAndForOneFrame) {
    // The mode is still None, so the area is refused when it is declared and not filtered out
    // later.
    input::swipe_area({0, 0, 10, 10}, {3, 20.0f});
    EXPECT_TRUE(input::STATE.slot().swipe_areas.empty());
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    input::swipe_area({0, 0, 10, 10}, {3, 20.0f});
    // begin_frame hands the areas gathered since the last call over to swipe_areas_last. None is
    // declared before the second call, so that one leaves the list empty.
    input::begin_frame({});
    EXPECT_EQ(input::STATE.slot().swipe_areas_last.size(), 1u);
    input::begin_frame({});
    EXPECT_TRUE(input::STATE.slot().swipe_areas_last.empty());
}

TEST_F(InputLayer, HintHoverByMode) {
    input::begin_frame({});
    auto& s = input::STATE.slot();
    EXPECT_TRUE(input::hint_hover());
    s.touch_lifted = true;
    EXPECT_FALSE(input::hint_hover());
    EXPECT_FALSE(input::item_hint_hover());
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    EXPECT_FALSE(input::hint_hover());
    // touch_lifted is still set, yet in gesture mode a held finger brings the hint up all the
    // same.
    s.gestures.hold = true;
    EXPECT_TRUE(input::hint_hover());
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Touchpad;
    EXPECT_FALSE(input::hint_hover());
    // Touchpad mode goes by how long the pointer has rested. The hint was refused before this
    // source was set, and a rest of 0.35 is enough for both queries.
    input::SOURCES.slot().pointer_rest = [] { return 0.35; };
    EXPECT_TRUE(input::hint_hover());
    EXPECT_TRUE(input::item_hint_hover());
}

TEST_F(InputLayer, PanSide) {
    ui::pan::Input& side = input::pan_side();
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    // The pan interface carries the distance as the bits of a float in a 32-bit integer. Passing
    // 24 as a plain integer would be read back as a tiny fraction, so callers have to use
    // bit_cast.
    side.swipe_area({1, 2, 3, 4}, {3, std::bit_cast<std::uint32_t>(24.0f)});
    ASSERT_EQ(input::STATE.slot().swipe_areas.size(), 1u);
    EXPECT_EQ(input::STATE.slot().swipe_areas[0].data, (ui::gestures::SwipeData{3, 24.0f}));
    // The faked modes ignore the framework's buttons, so pressed() below needs the mode switched
    // off first.
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;

    in().mouse = {10, 20};
    button(gfx::MouseButton::Left, true);
    input::begin_frame({});
    EXPECT_EQ(side.pointer_y(), 20.0f);
    EXPECT_TRUE(side.pressed());
    input::HELD.slot() = true;
    EXPECT_FALSE(side.pressed());
    side.swallow();
    EXPECT_TRUE(ui::widgets::SWALLOWED.slot());
}

// On a window too small for the design area, a panned drag source (the army
// and barracks grids) is a press area for the gesture mapper, so a swipe
// there drags a card, unless units move by clicks alone.
TEST_F(InputLayer, PanDragSourcesUnlessUnitsMoveByClicks) {
    using ui::unit_drag::Controls;
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    ui::pan::FrameInput small;
    small.w = 800;
    small.h = 600;
    small.bar = 80;
    ui::pan::begin_frame(small, input::pan_side());
    const std::vector<gfx::Rect> none;
    const std::vector<gfx::Rect> one{{10, 20, 30, 40}};
    for (const auto& [controls, want] :
         {std::pair{Controls::Clicks, none}, std::pair{Controls::Drag, one},
          std::pair{Controls::Both, one}}) {
        ui::unit_drag::CONTROLS.slot() = controls;
        // Cleared by hand, because the loop calls no input::begin_frame that would move the areas
        // of the last round away.
        input::STATE.slot().swipe_areas.clear();
        ui::pan::drag_source({10, 20, 30, 40});
        std::vector<gfx::Rect> got;
        for (const auto& area : input::STATE.slot().swipe_areas) {
            EXPECT_EQ(area.data, (ui::gestures::SwipeData{4, 0.0f}));
            got.push_back(area.rect);
        }
        EXPECT_EQ(got, want) << static_cast<int>(controls);
    }
    // The pan frame is ended before its state is wiped. The fixture's reset() does not cover
    // CONTROLS, PAN or FRAME, so the test has to put them back itself.
    ui::pan::end_frame();
    ui::unit_drag::CONTROLS.slot() = Controls::Both;
    *ui::pan::PAN.slot().borrow() = {};
    ui::pan::FRAME.slot() = {};
}

// Two fingers twist in gesture mode when the frame's map is tilted (with the
// player's twist option) or in photo mode.
TEST_F(InputLayer, TwistFollowsTheMapTheFrameHands) {
    struct Case {
        bool option;
        input::MapLook map;
        bool allowed;
    };
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::Gestures;
    // The option matters for a tilted map alone: photo mode allows the twist with the option off,
    // and a plain map refuses it with the option on.
    for (const Case& c :
         {Case{true, {}, false}, Case{true, {true, false}, true}, Case{false, {true, false}, false},
          Case{false, {false, true}, true}, Case{true, {true, true}, true}}) {
        ui::gestures::TWIST.slot() = c.option;
        input::begin_frame(c.map);
        EXPECT_EQ(input::STATE.slot().gestures.twist_allowed, c.allowed)
            << c.option << c.map.tilted << c.map.photo;
        next();
    }
    // TWIST is not among the slots that the fixture's reset() clears, so it must not be left set
    // for later tests.
    ui::gestures::TWIST.slot() = false;
    ui::fake_touch::MODE.slot() = ui::fake_touch::Mode::None;
}

}  // namespace
