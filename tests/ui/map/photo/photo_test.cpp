/*
 * Checks photo mode without a window, from its per-frame input handling to the PNG files it
 * writes. The step tests feed hand-made Input frames to photo::step, which changes the State it is
 * given and reports leaving, panning and shots in its Outcome; a gesture therefore needs its
 * frames run in order on one State. The mode tests go through open and leave, which share two
 * global slots with the map view. The shot tests call save_shot on real temporary folders with a
 * fixed time, so that the file names are known beforehand.
 */
#include "ui/map/photo/photo.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/image.h"
#include "support/support.h"
#include "ui/map/camera/camera.h"
#include "ui/map/pan_world.h"
#include "ui/map/photo/photo_frame.h"
#include "ui/map/view/map_view.h"

namespace ui {
namespace {

using photo::Input;
using photo::State;

State shown_strip(bool strip) {
    State st;
    st.strip = strip;
    return st;
}

TEST(PhotoStep, LeavingAndTheStrip) {
    // One step on a fresh State. strip_after is compared only in rows that stay in photo mode;
    // once a row leaves, the strip no longer matters.
    struct Case {
        const char* name;
        bool strip;
        Input in;
        bool leave;
        bool strip_after;
    };
    Input photo_key;
    photo_key.photo_key = true;
    // The variants are copies of a base input with one or two flags changed, so a row that differs
    // in outcome from its base points at those flags.
    Input photo_key_first = photo_key;
    photo_key_first.opened_now = true;
    Input photo_key_held = photo_key;
    photo_key_held.keys_free = false;
    Input back;
    back.back = true;
    Input back_taken = back;
    back_taken.keys_free = false;
    Input photo_on_back = photo_key;
    photo_on_back.photo_key_is_back = true;
    Input photo_on_back_first = photo_on_back;
    photo_on_back_first.opened_now = true;
    // Both readings of the one key press are set here, as Photo and as Back. Neither may act in
    // the opening frame, or the press that opens photo mode would close it at once.
    photo_on_back_first.back = true;
    Input exit;
    exit.clicked[photo::EXIT] = true;
    Input hide;
    hide.clicked[photo::HIDE] = true;
    const Case cases[] = {
        {"the Photo key leaves", true, photo_key, true, true},
        {"not in the opening frame", true, photo_key_first, false, true},
        {"nor while a widget holds the keys", true, photo_key_held, false, true},
        {"back with the strip hidden shows it", false, back, false, true},
        {"back with the strip shown leaves", true, back, true, true},
        {"a back a window over photo mode takes stays there", true, back_taken, false, true},
        {"and shows no hidden strip", false, back_taken, false, false},
        {"a Photo key on Back shows the strip", false, photo_on_back, false, true},
        {"a Photo key on Back then leaves", true, photo_on_back, true, true},
        {"but not in the opening frame", true, photo_on_back_first, false, true},
        {"the exit button leaves", true, exit, true, true},
        {"the hide button hides", true, hide, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State st = shown_strip(c.strip);
        EXPECT_EQ(photo::step(st, c.in).leave, c.leave);
        if (!c.leave) {
            EXPECT_EQ(st.strip, c.strip_after);
        }
    }
}

// The same State goes through both steps: the first back is used up by showing the strip, and only
// the second finds it shown and leaves.
TEST(PhotoStep, EscapeTwiceFromAHiddenStripLeaves) {
    State st = shown_strip(false);
    Input esc;
    esc.back = true;
    EXPECT_FALSE(photo::step(st, esc).leave);
    EXPECT_TRUE(st.strip);
    EXPECT_TRUE(photo::step(st, esc).leave);
}

// Feeds pointer frames with the left button down, then releases it.
photo::Outcome drag_frames(State& st, const std::vector<gfx::Vec2>& points, gfx::Vec2* pan) {
    // points must not be empty, since the release reuses the last one. The pans are added to *pan,
    // which the caller has to zero first; the release frame's own pan is only in the returned
    // Outcome.
    for (std::size_t i = 0; i < points.size(); ++i) {
        Input in;
        in.pointer = points[i];
        // Only the first frame carries the press edge; the later ones just hold the button, so
        // they continue one drag instead of starting new ones.
        in.left_pressed = i == 0;
        in.left_down = true;
        const photo::Outcome out = photo::step(st, in);
        pan->x += out.pan.x;
        pan->y += out.pan.y;
    }
    Input up;
    up.pointer = points.back();
    up.left_released = true;
    return photo::step(st, up);
}

TEST(PhotoStep, AJiggleIsATapAndADragPans) {
    State st = shown_strip(false);
    gfx::Vec2 pan{};
    // No point is more than about 3 pixels from the press at (100, 100), so the release counts as
    // a tap and shows the hidden strip.
    drag_frames(st, {{100, 100}, {102, 101}, {103, 100}, {100, 103}}, &pan);
    EXPECT_EQ(pan, (gfx::Vec2{0, 0}));
    EXPECT_TRUE(st.strip);

    st = shown_strip(false);
    pan = {};
    // The second point is 3 pixels from the press and pans nothing. The third is 10 away and pans
    // by its step from the second, 7; the last adds 20 and -10. The sum is 27 and -10: the first 3
    // pixels are not made up for.
    drag_frames(st, {{100, 100}, {103, 100}, {110, 100}, {130, 90}}, &pan);
    // Nothing moves until past 4 pixels, then each frame's delta.
    EXPECT_EQ(pan, (gfx::Vec2{27, -10}));
    // The strip is still hidden, so the release at the end of a drag is not taken for a tap.
    EXPECT_FALSE(st.strip);
}

TEST(PhotoStep, TouchGestures) {
    // A long press (the touch layer's second press) turns as the middle
    // button does.
    State st;
    st.yaw = 0.0f;
    st.pitch = 40.0f;
    Input press;
    press.pointer = {100, 100};
    press.touch_turn_pressed = press.touch_turn_down = true;
    photo::step(st, press);
    EXPECT_TRUE(st.drag.turn);
    Input held = press;
    // The press flag lasts one frame; the down flag alone keeps the turn going. The 50 pixels
    // moved then give 50 x 0.4 = 20 degrees of yaw.
    held.touch_turn_pressed = false;
    held.pointer = {150, 100};
    photo::step(st, held);
    EXPECT_NEAR(st.yaw, 0.4f * 50.0f, 1e-4);
    // There is no release flag for this gesture: a frame without touch_turn_down is what ends the
    // drag.
    Input lifted;
    lifted.pointer = held.pointer;
    photo::step(st, lifted);
    EXPECT_EQ(st.drag.phase, photo::Drag::NONE);

    // A swipe pans with the keys, a twist turns in degrees, two fingers
    // moving up or down tilt.
    st = State{};
    // All the gestures arrive in one frame and must add up without disturbing each other. The
    // right key takes 30 pixels off the swipe's 12 in 0.05 s, a rate of 600 a second, leaving -18.
    // The twist adds its 30 degrees to yaw 10, and 20 pixels of two-finger movement tilt by 5, a
    // quarter degree each.
    st.yaw = 10.0f;
    st.pitch = 40.0f;
    Input touch;
    touch.touch_pan = {12, -5};
    touch.twist = 30.0f;
    touch.touch_drag_y = 20.0f;
    touch.right = true;
    touch.dt = 0.05f;
    const photo::Outcome out = photo::step(st, touch);
    EXPECT_NEAR(out.pan.x, 12.0f - 30.0f, 1e-4);
    EXPECT_NEAR(out.pan.y, -5.0f, 1e-4);
    EXPECT_NEAR(st.yaw, 40.0f, 1e-4);
    EXPECT_NEAR(st.pitch, 45.0f, 1e-4);
}

TEST(PhotoStep, AnglesAndZoomStayInBounds) {
    State st;
    st.pitch = 80.0f;
    st.yaw = 170.0f;
    Input in;
    in.dt = 0.1f;
    in.pitch_up = true;
    in.yaw_up = true;
    // The lower zoom bound comes in with each Input, while the upper one, 8, and the pitch limits,
    // 8 and 89.9, hold without being passed.
    in.lower = 0.05f;
    in.wheel = 100.0f;
    // Fifty frames of 0.1 s at 90 degrees a second turn by 450 degrees, so yaw crosses the 180
    // mark twice and the wrap is tested more than once.
    for (int i = 0; i < 50; ++i) photo::step(st, in);
    EXPECT_FLOAT_EQ(st.pitch, 89.9f);
    EXPECT_GT(st.yaw, -180.0f);
    EXPECT_LE(st.yaw, 180.0f);
    EXPECT_FLOAT_EQ(st.zoom, 8.0f);
    in.wheel = -1000.0f;
    in.pitch_up = false;
    in.pitch_down = true;
    for (int i = 0; i < 50; ++i) photo::step(st, in);
    EXPECT_FLOAT_EQ(st.pitch, 8.0f);
    EXPECT_FLOAT_EQ(st.zoom, 0.05f);
    // One frame of a held key past 180 wraps to the negative side.
    State wrap;
    wrap.yaw = 179.0f;
    Input e;
    e.yaw_up = true;
    e.dt = 0.1f;
    // 179 + 90 x 0.1 = 188, which becomes 188 - 360 = -172.
    photo::step(wrap, e);
    EXPECT_FLOAT_EQ(wrap.yaw, -172.0f);
}

TEST(PhotoStep, AQueuedShotIsTakenOnce) {
    State st;
    st.shot = true;
    // The flag in State is a request: step passes it on in the Outcome and clears it, so the next
    // frame does not take the shot again.
    EXPECT_TRUE(photo::step(st, {}).shot);
    EXPECT_FALSE(photo::step(st, {}).shot);
}

TEST(PhotoZoom, LowerBound) {
    // A map with no width has no fit to compute, and the bound is the plain 0.2.
    EXPECT_FLOAT_EQ(photo::lower_zoom(1280, 760, 0, 10, false, 1), 0.2f);
    // A large map: the fit is clamped to 0.01, halved is below 0.01.
    EXPECT_FLOAT_EQ(photo::lower_zoom(100, 100, 10000, 10000, true, 1), 0.01f);
    // Square rows: the height decides, 760 / (100 × 0.6875 × 32), halved.
    EXPECT_FLOAT_EQ(photo::lower_zoom(1280, 760, 100, 100, false, 1), 760.0f / 2200.0f / 2.0f);
    // A small map fits at above 0.4: the bound is 0.2.
    EXPECT_FLOAT_EQ(photo::lower_zoom(1280, 760, 10, 10, true, 1), 0.2f);
}

TEST(PhotoMode, LeavingRestoresTheView) {
    world_view::MapView view;
    // Set before open, because this is the value that leave must bring back; the change to (40,
    // 30) stands for panning in photo mode.
    view.view_override = gfx::Vec2{12, 7};
    photo::open(view, pan::PhotoStart{});
    ASSERT_TRUE(photo::MODE.slot());
    ASSERT_TRUE(world_view::PHOTO_MODE.slot());
    view.view_override = gfx::Vec2{40, 30};
    photo::leave(view);
    EXPECT_EQ(view.view_override, (gfx::Vec2{12, 7}));
    EXPECT_FALSE(photo::MODE.slot());
    EXPECT_FALSE(world_view::PHOTO_MODE.slot());

    world_view::MapView hero_view;
    photo::open(hero_view, pan::PhotoStart{});
    // This view had no override when photo mode opened, so leave must clear the one set meanwhile
    // rather than keep it.
    hero_view.view_override = gfx::Vec2{3, 3};
    photo::leave(hero_view);
    EXPECT_FALSE(hero_view.view_override);
}

TEST(PhotoShot, Names) {
    // Time 0 gives midnight of 1970-01-01, so the name is written in UTC. Without a second
    // argument there is no number suffix.
    EXPECT_EQ(photo::shot_name(0), "morvek-1970-01-01-00-00-00.png");
    EXPECT_EQ(photo::shot_name(1798111805, 2), "morvek-2026-12-24-11-30-05-2.png");
}

// The alpha is 0 throughout, to show that a saved shot comes out opaque. The single red corner
// shows a picture that was flipped or mirrored.
gfx::Image marked_picture() {
    gfx::Image img;
    img.width = 4;
    img.height = 3;
    img.bytes.assign(4 * 3 * 4, 0);
    for (std::size_t i = 0; i < img.bytes.size(); i += 4) img.bytes[i + 2] = 200;  // blue, alpha 0
    img.bytes[0] = 255;  // the top-left marker: red
    return img;
}

std::vector<unsigned char> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PhotoShot, TwoShotsInOneSecondNeverOverwrite) {
    testing_support::TempDir dir;
    // Neither "a" nor "photos" exists yet, so the first shot also has to make the whole path.
    const std::filesystem::path folder = dir / "a" / "photos";
    const auto first = photo::save_shot(marked_picture(), folder, 1798111805);
    const auto second = photo::save_shot(marked_picture(), folder, 1798111805);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*first, "morvek-2026-12-24-11-30-05.png");
    EXPECT_EQ(*second, "morvek-2026-12-24-11-30-05-2.png");
    for (const std::string& name : {*first, *second}) {
        SCOPED_TRACE(name);
        // The raw header is read for the stored format: 8 signature bytes, 8 of chunk length and
        // type, and 8 of width and height put the bit depth at offset 24 and the colour type at
        // 25.
        const std::vector<unsigned char> raw = file_bytes(folder / name);
        ASSERT_GT(raw.size(), 26u);
        EXPECT_EQ(raw[24], 8);  // bit depth
        EXPECT_EQ(raw[25], 6);  // RGBA
        const auto img = gfx::read_png(folder / name);
        ASSERT_TRUE(img) << img.error();
        // pixel packs red in the top byte and alpha in the lowest: ff, 00, c8 (200), ff. The alpha
        // was 0 in the source, so the final ff comes from saving.
        EXPECT_EQ(img->pixel(0, 0), 0xff00c8ffu);
        EXPECT_EQ(img->pixel(3, 2), 0x0000c8ffu);
    }
}

// What stands at the first name of a shot: it takes that name like a file.
struct AtFirstName {
    const char* name;
    // Makes the entry; a reason to skip, or "".
    std::function<std::string(const std::filesystem::path&)> make;
    // The type the entry must still have after the shot.
    std::filesystem::file_type kind;
};

// GoogleTest prints parameters with this; otherwise it would fall back to dumping the struct's
// bytes.
std::ostream& operator<<(std::ostream& out, const AtFirstName& c) {
    return out << c.name;
}

class PhotoShotAtATakenName : public ::testing::TestWithParam<AtFirstName> {};

// The shot goes to the "-2" name, with no temporary left, and the entry at
// the first name is left as it was.
TEST_P(PhotoShotAtATakenName, GoesToTheNextFreeName) {
    const AtFirstName& c = GetParam();
    testing_support::TempDir dir;
    const std::filesystem::path folder = dir / "photos";
    std::filesystem::create_directories(folder);
    const std::filesystem::path first = folder / "morvek-2026-12-24-11-30-05.png";
    // An entry that cannot be made here, such as a device node without the needed rights, skips
    // the row instead of failing it.
    if (const std::string skip = c.make(first); !skip.empty()) GTEST_SKIP() << skip;
    const auto got = photo::save_shot(marked_picture(), folder, 1798111805);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, "morvek-2026-12-24-11-30-05-2.png");
    EXPECT_TRUE(gfx::read_png(folder / *got));
    // symlink_status looks at the entry itself without following a link or opening it, which
    // matters for a pipe, where opening to read can block.
    EXPECT_EQ(std::filesystem::symlink_status(first).type(), c.kind);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{first.filename(), *got}));
}

INSTANTIATE_TEST_SUITE_P(
    PhotoShot, PhotoShotAtATakenName,
    ::testing::Values(
        AtFirstName{"Fifo",
                    [](const std::filesystem::path& p) {
                        return std::string(::mkfifo(p.c_str(), 0600) == 0 ? "" : "mkfifo failed");
                    },
                    std::filesystem::file_type::fifo},
        AtFirstName{"NullDevice",
                    [](const std::filesystem::path& p) {
                        return testing_support::make_char_device(p, 1, 3);
                    },
                    std::filesystem::file_type::character},
        AtFirstName{"Socket",
                    [](const std::filesystem::path& p) { return testing_support::make_socket(p); },
                    std::filesystem::file_type::socket},
        AtFirstName{"Folder",
                    [](const std::filesystem::path& p) {
                        // A failure here throws, so the empty string is returned only when the
                        // folder was made.
                        std::filesystem::create_directory(p);
                        return std::string();
                    },
                    std::filesystem::file_type::directory}),
    [](const ::testing::TestParamInfo<AtFirstName>& row) { return std::string(row.param.name); });

TEST(PhotoShot, AFolderThatCannotBeMadeFails) {
    testing_support::TempDir dir;
    // The temporary stream closes at the end of this statement, so "taken" is a finished regular
    // file before save_shot tries to make a folder below it.
    std::ofstream(dir / "taken") << "a file";
    const auto got = photo::save_shot(marked_picture(), dir / "taken" / "photos", 0);
    ASSERT_FALSE(got);
    // The failure comes back as a value, not an exception, and its text has to name the folder,
    // since it is what the player gets to read.
    EXPECT_NE(got.error().find("photos"), std::string::npos);
}

}  // namespace
}  // namespace ui
