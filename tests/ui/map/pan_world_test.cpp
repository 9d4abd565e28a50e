// The world map screen's unpanned frame: when photo mode starts and with
// what, the scene's frames drawn with panning off, and the idle mark.
#include "ui/map/pan_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/pan.h"
#include "ui/draw/pan_fake.h"

namespace {

namespace pan = ui::pan;

// The Photo key in the cases below unless a case binds another one.
constexpr ui::keymap::KeyCode P = 'P';

// The Photo key starts photo mode unless the mode is on already, a dialog is queued, or input is
// blocked or swallowed. A request is weaker than the running mode but passes a dialog that stops
// the key.
TEST(WorldMapPhoto, Entry) {
    struct Case {
        const char* what;
        pan::PhotoAsk ask;
        bool enter;
    };
    // Starts from a default ask with Photo bound to P and lets the case change just what it is
    // about.
    const auto ask = [](auto&& set) {
        pan::PhotoAsk a;
        a.photo_key = P;
        set(a);
        return a;
    };
    const Case cases[] = {
        {"nothing", ask([](auto&) {}), false},
        {"the Photo key", ask([](auto& a) { a.photo_key_pressed = true; }), true},
        {"already on", ask([](auto& a) { a.mode = a.photo_key_pressed = a.request = true; }),
         false},
        {"a dialog", ask([](auto& a) { a.dialog_queued = a.photo_key_pressed = true; }), false},
        {"blocked", ask([](auto& a) { a.blocked = a.photo_key_pressed = true; }), false},
        {"swallowed", ask([](auto& a) { a.swallowed = a.photo_key_pressed = true; }), false},
        {"a request under a dialog", ask([](auto& a) { a.request = a.dialog_queued = true; }),
         true},
        {"Escape, Photo on P", ask([](auto& a) { a.escape_pressed = a.outside_tap = true; }),
         false},
        {"a tap, Photo on Escape", ask([](auto& a) {
             // Escape, Back and a tap outside stand for one another. With Photo bound to Escape, a
             // tap outside therefore starts photo mode, while with Photo on P the same tap does
             // nothing.
             a.photo_key = pan::ESCAPE_KEY;
             a.outside_tap = true;
         }),
         true},
        {"Back, Photo on Escape", ask([](auto& a) {
             a.photo_key = pan::ESCAPE_KEY;
             a.back_pressed = true;
         }),
         true},
        {"Escape, Photo on Back", ask([](auto& a) {
             a.photo_key = pan::BACK_KEY;
             a.escape_pressed = true;
         }),
         true},
        {"Escape, Photo on the platform's Back 0xff04", ask([](auto& a) {
             // The platform's own code for Back has to be recognised next to BACK_KEY, or this
             // binding would miss Escape.
             a.photo_key = 0xff04;
             a.escape_pressed = true;
         }),
         true},
        {"a tap under a dialog, Photo on Back", ask([](auto& a) {
             // Coming in through a tap does not get round the dialog rule.
             a.photo_key = pan::BACK_KEY;
             a.outside_tap = a.dialog_queued = true;
         }),
         false},
    };
    for (const Case& c : cases) {
        const pan::PhotoEntry got = pan::photo_entry(c.ask);
        EXPECT_EQ(got.enter, c.enter) << c.what;
        // The request is used up only by an entry that happens. In the case where the mode is
        // already on, the request is set but must not be reported for clearing.
        EXPECT_EQ(got.clear_request, c.enter && c.ask.request) << c.what;
    }
}

// Builds a lookup over a fixed set of variables, so the tests never depend on the real
// environment. The map is captured by value because the argument is gone once this returns.
pan::Env env(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        if (auto it = values.find(name); it != values.end()) return it->second;
        return std::nullopt;
    };
}

TEST(WorldMapPhoto, StartValues) {
    pan::PhotoView view;
    view.camera = {100, 200};
    view.yaw = 30;
    view.yaw_shown = 200;
    view.zoom = 1.5f;

    const pan::PhotoStart plain = pan::photo_start(view, nullptr);
    // The shown yaw of 200 is brought into the half turn either side of zero: 200 - 360 = -160.
    // The view's own yaw of 30 is passed on as it is. Without a lookup the pitch is 55, the strip
    // is on and no shot is taken.
    EXPECT_EQ(plain, (pan::PhotoStart{{100, 200}, 55, 30, 55, -160, 1.5f, true, false}));

    // Early in a glide the camera is taken between its start and target.
    view.glide = pan::Glide{{0, 0}, {10, 20}, 0.075f};
    // A progress of 0.075 is half of the 0.15 over which the start is blended, so the camera is
    // halfway from (0, 0) to (10, 20).
    EXPECT_EQ(pan::photo_start(view, nullptr).camera, (gfx::Vec2{5, 10}));
    view.glide->progress = 0.15f;
    // From 0.15 on the glide no longer matters: the result is the view's own camera, not the
    // glide's target (10, 20).
    EXPECT_EQ(pan::photo_start(view, nullptr).camera, (gfx::Vec2{100, 200}));
    view.glide->progress = -1.0f;
    // Progress below zero is held at the start of the glide and does not run backwards past it.
    EXPECT_EQ(pan::photo_start(view, nullptr).camera, (gfx::Vec2{0, 0}));
    view.glide.reset();

    // The values carry spaces and a line break on purpose, as they are trimmed before being read.
    // The general pitch variable applies when the photo one is absent.
    const pan::PhotoStart set = pan::photo_start(view, env({
                                                           {"MORVEK_VIEW_PITCH", " 40 "},
                                                           {"MORVEK_SCENE_PHOTO_YAW", "540"},
                                                           {"MORVEK_SCENE_PHOTO_ZOOM", " 2.5"},
                                                           {"MORVEK_SCENE_PHOTO_STRIP", " 0 "},
                                                           {"MORVEK_SCENE_PHOTO_SHOT", "1\n"},
                                                       }));
    // 540 - 360 = 180, and a half turn stays positive. The yaw variable replaces the shown yaw
    // alone, so the 30 remains.
    EXPECT_EQ(set, (pan::PhotoStart{{100, 200}, 40, 30, 40, 180, 2.5f, false, true}));

    struct Text {
        const char* name;
        const char* value;
        float pitch, zoom;
        bool strip, shot;
    };
    // Pitch is held between 8 and 75, so 2 becomes 8 and 90 becomes 75. Text that is no finite
    // number is ignored and the default or the view's zoom stands. The switches want an exact
    // digit: "00" does not turn the strip off, and neither "yes" nor "11" asks for a shot.
    for (const Text& t : {
             Text{"MORVEK_SCENE_PHOTO_PITCH", "2", 8, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_PITCH", "nan", 55, 1.5f, true, false},
             Text{"MORVEK_VIEW_PITCH", "nan", 55, 1.5f, true, false},
             Text{"MORVEK_VIEW_PITCH", "90", 75, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_ZOOM", "x", 55, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_ZOOM", "inf", 55, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_ZOOM", "0.25", 55, 0.25f, true, false},
             Text{"MORVEK_SCENE_PHOTO_STRIP", "00", 55, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_STRIP", "", 55, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_SHOT", "yes", 55, 1.5f, true, false},
             Text{"MORVEK_SCENE_PHOTO_SHOT", "11", 55, 1.5f, true, false},
         }) {
        // One variable is set at a time, so the other three results must keep their defaults.
        const pan::PhotoStart got = pan::photo_start(view, env({{t.name, t.value}}));
        EXPECT_EQ(got.pitch, t.pitch) << t.name << "=" << t.value;
        EXPECT_EQ(got.zoom, t.zoom) << t.name << "=" << t.value;
        EXPECT_EQ(got.strip, t.strip) << t.name << "=" << t.value;
        EXPECT_EQ(got.shot, t.shot) << t.name << "=" << t.value;
    }
}

// The world view's frames, recorded.
struct Frames {
    // The callbacks in the order they ran, the two frames followed by the state of panning at that
    // moment.
    std::vector<std::string> calls;
    bool want_world = false;  // from the photo frame
    bool change = false;      // from the world frame
    // The callbacks hold a pointer to this object, so it must outlive the view and stay where it
    // is. The answers are read when a callback runs, so they may be set before or after this call.
    pan::WorldView view() {
        pan::WorldView v;
        v.photo_frame = [this] {
            calls.push_back("photo");
            calls.push_back(pan::ON.slot() ? "panned" : "unpanned");
            return want_world;
        };
        v.world_frame = [this] {
            calls.push_back("world");
            calls.push_back(pan::ON.slot() ? "panned" : "unpanned");
            return change;
        };
        v.clear_targeting = [this] { calls.push_back("clear"); };
        return v;
    }
};

// In photo mode the photo frame runs first, and the world frame follows only if it asks for that.
// Outside photo mode the world frame runs alone. Targeting is cleared last, and only after a world
// frame that reported a change.
TEST(WorldMapFrame, WhichFramesAreDrawn) {
    using Calls = std::vector<std::string>;
    struct Case {
        bool photo, want_world, change;
        Calls calls;
    };
    for (const Case& c : {
             Case{false, false, false, Calls{"world", "unpanned"}},
             Case{false, false, true, Calls{"world", "unpanned", "clear"}},
             Case{true, false, true, Calls{"photo", "unpanned"}},
             Case{true, true, false, Calls{"photo", "unpanned", "world", "unpanned"}},
             Case{true, true, true, Calls{"photo", "unpanned", "world", "unpanned", "clear"}},
         }) {
        Frames frames;
        frames.want_world = c.want_world;
        frames.change = c.change;
        // The result is the world frame's change. The third case sets a change but never runs the
        // world frame, and its two recorded calls keep the expected answer false.
        EXPECT_EQ(pan::draw_world_map(c.photo, frames.view()), c.change && c.calls.size() > 2);
        EXPECT_EQ(frames.calls, c.calls) << c.photo << c.want_world << c.change;
    }
    // The do-nothing world view asks for nothing.
    EXPECT_FALSE(pan::draw_world_map(true, {}));
    EXPECT_FALSE(pan::draw_world_map(false, {}));
}

// A 64 x 48 window under the UI scale 0.1 (a 96 x 72 design area), panned.
TEST(WorldMapFrame, SceneAtWindowCoordinatesInAPannedFrame) {
    ASSERT_TRUE(gfx_test::open_test_window(64, 48));
    gfx::next_frame();
    gfx::set_default_camera();
    gfx::clear_background(gfx::BLACK);
    pan::FrameInput in;
    in.w = 64;
    in.h = 48;
    in.k = 0.1f;
    in.bar = 8;
    in.enabled = true;
    // Moves panned content 10 to the right and 10 up, unlike the scene, which must stay put.
    in.movement = {10, -10};
    pan_test::FakeInput input;
    pan::begin_frame(in, input);
    // Without a pan camera the checks below would pass for an ordinary frame and show nothing.
    ASSERT_TRUE(pan::CAMERA.slot());

    pan::WorldView view;
    view.world_frame = [] {
        // Drawn from inside the world frame, where panning is off, so window coordinates apply
        // directly.
        gfx::draw_rectangle(40, 30, 4, 4, {0, 1, 0, 1});
        return false;
    };
    EXPECT_FALSE(pan::draw_world_map(false, view));
    // Panning has to be back on after the scene, since what is drawn later in the frame is still
    // meant to move.
    EXPECT_TRUE(pan::ON.slot());
    EXPECT_TRUE(pan::CAMERA.slot());
    // A frame that ends abnormally leaves panning as it was.
    view.world_frame = []() -> bool { throw std::runtime_error("world frame"); };
    // The exception reaches the caller as it was thrown, and panning is restored on the way out.
    EXPECT_THROW(pan::draw_world_map(false, view), std::runtime_error);
    EXPECT_TRUE(pan::ON.slot());
    EXPECT_TRUE(pan::CAMERA.slot());
    // Drawn with panning on again: the square at (20, 20) lands at (30, 10), so the pixel at (31,
    // 11) lies inside it.
    gfx::draw_rectangle(20, 20, 4, 4, {1, 0, 0, 1});
    pan::end_frame();

    const gfx::Image shot = gfx::read_screen();
    // The screen is read in physical pixels, which can be denser than window coordinates, so
    // sample points are scaled before the lookup.
    const float s = gfx::dpi_scale();
    const auto at = [&](float x, float y) {
        // Alpha is the lowest byte of the packed pixel. Shifting it out leaves red, green and blue
        // to compare.
        return shot.pixel(static_cast<std::uint32_t>(x * s), static_cast<std::uint32_t>(y * s)) >>
               8;
    };
    EXPECT_EQ(at(41, 31), 0x00ff00u);  // the scene where it was drawn
    EXPECT_EQ(at(31, 11), 0xff0000u);  // panned content moved by (10, -10)
    *pan::PAN.slot().borrow() = pan::Pan{};
    gfx::close_window();
}

// A frame is idle when no input is at work, nothing moves, no dialog waits and the view equals
// that of the last frame. Even half a degree of shown yaw counts as a change.
TEST(WorldMapIdle, OnlyAStillFrame) {
    pan::ViewState still{{1, 2}, {300, 200}, 55, 10, 12};
    const std::optional<pan::ViewState> last = still;
    struct Case {
        const char* what;
        // The setters capture nothing, so they convert to plain function pointers.
        void (*set)(pan::IdleAsk&);
        bool idle;
    };
    const Case cases[] = {
        {"still", [](pan::IdleAsk&) {}, true},
        {"a key", [](pan::IdleAsk& a) { a.key_pressed = true; }, false},
        {"a press", [](pan::IdleAsk& a) { a.press_arrived = true; }, false},
        {"a left drag", [](pan::IdleAsk& a) { a.left_held = true; }, false},
        {"a touch", [](pan::IdleAsk& a) { a.touch_held = true; }, false},
        {"the wheel", [](pan::IdleAsk& a) { a.wheel_moved = true; }, false},
        {"the wheel under a control",
         [](pan::IdleAsk& a) { a.wheel_moved = a.control_held = true; }, true},
        {"the right button", [](pan::IdleAsk& a) { a.right_down = true; }, false},
        {"a dialog", [](pan::IdleAsk& a) { a.dialog_queued = true; }, false},
        {"moving", [](pan::IdleAsk& a) { a.moving = true; }, false},
        {"the pointer", [](pan::IdleAsk& a) { a.view.pointer.x += 1; }, false},
        {"the yaw shown", [](pan::IdleAsk& a) { a.view.yaw_shown += 0.5f; }, false},
        {"the watched point", [](pan::IdleAsk& a) { a.view.watched.y = 3; }, false},
    };
    // Each case begins with a fresh ask whose view matches the last one, so a single change
    // decides the answer. The wheel does not count while a control is held, hence the one case
    // besides the still frame that is idle.
    for (const Case& c : cases) {
        pan::IdleAsk ask;
        ask.view = still;
        c.set(ask);
        EXPECT_EQ(pan::map_idle(ask, last), c.idle) << c.what;
    }
    pan::IdleAsk first;
    first.view = still;
    // With no earlier view to compare against, even an untouched frame is not idle.
    EXPECT_FALSE(pan::map_idle(first, std::nullopt));  // no last frame yet
}

}  // namespace
