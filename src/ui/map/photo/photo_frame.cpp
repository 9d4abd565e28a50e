/*
 * Runs photo mode on screen, from opening to leaving, and saves its shots in the background. Each
 * frame gathers input into one struct, lets the stepping function change the state, copies zoom
 * and angles to the world view, applies the pan, and then draws the world, takes a shot if one is
 * due, and adds the strip and toasts. That order matters, as a shot must see the world without the
 * interface over it. Shots travel as jobs: a thread writes the file and sends the result through a
 * channel, and a later poll on the drawing side turns it into toasts.
 */
#include "ui/map/photo/photo_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/thread.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/window.h"

#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"
#include "ui/art/assets.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/draw/crt.h"
#include "ui/draw/map_scale.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/keymap.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/cursor.h"
#include "ui/kit/widgets/button.h"
#include "ui/map/camera/camera.h"
#include "ui/map/photo/photo.h"
#include "ui/map/scene/scene.h"
#include "ui/map/view/map_view.h"
#include "ui/map/view/toasts.h"
#include "ui/text/text.h"

namespace ui::photo {

namespace {

namespace keys = widgets::keys;

constexpr keymap::KeyCode SPACE = 0x20;
constexpr gfx::Color CLEAR{10.0f / 255.0f, 12.0f / 255.0f, 10.0f / 255.0f, 1.0f};
constexpr gfx::Color STRIP_FILL{0.12f, 0.11f, 0.10f, 0.55f};
constexpr gfx::Color LABEL{1.0f, 0.98f, 0.94f, 1.0f};

// The order must match SHOT, HIDE and EXIT, since the same index picks the rectangle, the click
// and the label. The texts are also the keys handed to the translation.
const char* const LABELS[3] = {"Shot", "Hide the strip", "Exit photo mode"};

// A key counts as down either from the input layer or from the widgets' list of held keys, so both
// sources drive the camera alike.
bool down(keymap::KeyCode key) {
    if (input::is_key_down(key)) return true;
    for (const widgets::Held& h : widgets::HELD.slot())
        if (h.key == key) return true;
    return false;
}

// The world view reads photo mode's angles from this slot, not from the state, so it must be
// refreshed after each change of pitch or yaw and before a camera is built.
void sync_camera(const State& st) {
    world_view::PHOTO_MODE.slot() = world_view::PhotoAngles{st.pitch, st.yaw};
}

// A free centre wins when the view has one; otherwise the view looks at the game's own position.
// The first pan in photo mode therefore starts from that position and leaves a free centre behind.
gfx::Vec2 look_point(const rules::game::Game& game, const world_view::MapView& view) {
    return view.view_override.value_or(gfx::Vec2{game.pos.first, game.pos.second});
}

using ShotResult = base::Result<std::string, std::string>;

// A shot being encoded and written on its own thread.
struct ShotJob {
    // Shared, because the writing thread holds the channel as well and sends into it.
    std::shared_ptr<base::Channel<ShotResult>> done;
    base::Thread thread;
    // Kept for the toast, which is made long after the shot was taken.
    std::filesystem::path folder;
};

// Kept apart from the mode's state, so a shot still being written outlives leaving photo mode and
// can be collected afterwards.
constinit local::Local<std::vector<ShotJob>> JOBS{[] { return std::vector<ShotJob>{}; }};

void failed_toast(world_view::MapView& view, const std::string& error, double now) {
    world_view::push_toast(
        view.toasts, i18n::fill(i18n::tr("The shot was not saved: {error}"), {{"error", error}}),
        now);
}

void shot_toasts(world_view::MapView& view, const ShotResult& saved,
                 const std::filesystem::path& folder, double now) {
    if (!saved) {
        failed_toast(view, saved.error(), now);
        return;
    }
    world_view::push_toast(view.toasts,
                           i18n::fill(i18n::tr("Shot saved: {file}"), {{"file", *saved}}), now);
    // Only the desktop layout names the folder; with dp above 0 the file's name is all the player
    // sees.
    if (display::DP.load() <= 0.0f)
        world_view::push_toast(
            view.toasts,
            i18n::fill(i18n::tr("Photos folder: {folder}"), {{"folder", folder.string()}}), now);
}

// Takes the picture on this thread and hands its encoding and writing to a
// thread of its own, so that the frames go on meanwhile; the toasts come
// when it is written (`collect_shots`).
void take_shot(world_view::MapView& view, double now) {
    // The picture is read at once, while the frame holds only the world; the screen itself is read
    // when there is no target image.
    std::optional<gfx::Image> picture = crt::target_image();
    if (!picture) picture = gfx::read_screen();
    const std::optional<platform::Path> dir = platform::app_dir();
    if (!dir) {
        failed_toast(view, "no folder for the photos", now);
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(*dir) / "photos";
    // The time is fixed here, so the file is named after the moment of the shot even if the thread
    // starts late.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    auto done = base::make_channel<ShotResult>();
    // The thread's function takes a copy of this pointer, not the picture itself. The image thus
    // stays within reach if no thread can be started, and a function object that must be copyable
    // can still carry it.
    auto shared = std::make_shared<gfx::Image>(std::move(*picture));
    // Copied before the thread starts, so the thread never reads the slot itself; an empty
    // function is skipped.
    std::function<void()> hold = detail::BEFORE_WRITE.slot();
    auto thread = base::try_spawn("photo", [done, shared, folder, seconds, hold] {
        if (hold) hold();
        done->send(save_shot(std::move(*shared), folder, seconds));
    });
    if (!thread) {
        // No thread to be had: written here, at the frame's cost.
        shot_toasts(view, save_shot(std::move(*shared), folder, seconds), folder, now);
        return;
    }
    JOBS.slot().push_back(ShotJob{std::move(done), std::move(*thread), folder});
}

}  // namespace

// Looks at each job once without waiting for it: one with no result yet stays for a later call.
// Jobs may finish in any order, and their toasts follow the order of the list within one call.
void collect_shots(world_view::MapView& view, double now) {
    auto& jobs = JOBS.slot();
    for (auto it = jobs.begin(); it != jobs.end();) {
        std::optional<ShotResult> result = it->done->try_recv();
        if (!result) {
            ++it;
            continue;
        }
        // Sending the result is the thread's last step, so the join has next to nothing to wait
        // for. A failed join replaces the result, and the shot is then reported as not saved.
        if (auto joined = it->thread.join(); !joined) result = base::err(joined.error());
        shot_toasts(view, *result, it->folder, now);
        // Erasing already yields the next job, which is why the iterator is advanced by hand only
        // for jobs that stay.
        it = jobs.erase(it);
    }
}

// A job counts until collect_shots has taken its result, not merely until its file is written.
bool shots_pending() {
    return !JOBS.slot().empty();
}

void open(world_view::MapView& view, const pan::PhotoStart& start) {
    State st;
    // Remembered even when there is no free centre, so that leave can bring back exactly that.
    st.saved_centre = view.view_override;
    // Limited here as well as in step, because sync_camera hands the pitch to the world view
    // before the first step runs.
    st.pitch = std::isnan(start.pitch) ? 8.0f : std::clamp(start.pitch, 8.0f, 89.9f);
    st.yaw = start.yaw;
    st.zoom = start.zoom;
    st.strip = start.strip;
    st.shot = start.shot;
    MODE.slot() = st;
    sync_camera(st);
}

void leave(world_view::MapView& view) {
    // The centre must be put back before the next line destroys the state holding it. Without a
    // running mode the view stays as it is.
    if (MODE.slot()) view.view_override = MODE.slot()->saved_centre;
    MODE.slot().reset();
    world_view::PHOTO_MODE.slot().reset();
}

// Answers whether the normal world frame should be drawn: true when photo mode is off or ends in
// this frame, false once the scene has been drawn here.
bool photo_frame(rules::game::Game& game, const assets::Assets* assets, world_view::MapView& view,
                 bool opened_now) {
    if (!MODE.slot()) return true;
    // A reference into the slot, which leave empties; nothing may use it after that call.
    State& st = *MODE.slot();
    const float w = gfx::screen_width();
    const float h = gfx::screen_height();
    const float dp = display::DP.load();
    const float k = chrome::k();
    const Strip strip = strip_layout(w, h, display::safe_insets().bottom, dp, k);

    // The input.
    Input in;
    in.opened_now = opened_now;
    in.keys_free = !widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot();
    in.back = widgets::OUTSIDE_TAP.slot() || input::is_key_pressed(keys::ESCAPE) ||
              input::is_key_pressed(keys::BACK);
    const keymap::KeyCode photo_key = keymap::key(keymap::Action::Photo);
    in.photo_key_is_back = photo_key == keys::ESCAPE || photo_key == keys::BACK;
    in.photo_key = input::is_key_pressed(photo_key);
    // With the strip hidden these keep their defaults, so no button can be clicked or hovered.
    std::array<widgets::ButtonFlags, 3> flags{};
    if (st.strip)
        for (int i = 0; i < 3; ++i) {
            flags[i] = widgets::button_state(strip.buttons[i], true);
            in.clicked[i] = flags[i].clicked;
        }
    in.pointer = widgets::pointer();
    // The right and lower edges lie outside, so a pointer exactly at box.x + box.w is not over the
    // strip.
    in.over_strip = in.pointer.x >= strip.box.x && in.pointer.x < strip.box.x + strip.box.w &&
                    in.pointer.y >= strip.box.y && in.pointer.y < strip.box.y + strip.box.h;
    in.left_pressed = input::is_mouse_button_pressed(input::Button::Left);
    in.left_down = input::is_mouse_button_down(input::Button::Left);
    in.left_released = input::is_mouse_button_released(input::Button::Left);
    in.middle_pressed = input::is_mouse_button_pressed(input::Button::Middle);
    in.middle_down = input::is_mouse_button_down(input::Button::Middle);
    {
        const input::InputFrame& touch = input::STATE.slot().frame;
        in.touch_turn_pressed = touch.right_pressed;
        in.touch_turn_down = touch.right_down;
        in.touch_pan = touch.pan;
        in.touch_drag_y = touch.drag2.y;
        // The touch layer gives radians and step wants degrees: a quarter turn of pi / 2 becomes
        // 90.
        in.twist = touch.twist * 180.0f / std::numbers::pi_v<float>;
    }
    in.dt = clock::frame_dt();
    in.yaw_up = down(keys::E);
    in.yaw_down = down(keys::Q);
    in.pitch_up = down(keys::PAGE_DOWN);
    in.pitch_down = down(keys::PAGE_UP);
    in.right = down(keys::RIGHT);
    in.left = down(keys::LEFT);
    in.down = down(keys::DOWN);
    in.up = down(keys::UP);
    in.wheel = input::mouse_wheel().y;
    in.zoom_in = input::zoom_pressed(true);
    in.zoom_out = input::zoom_pressed(false);
    // Photo mode on Space: the press that opened it is no shot.
    const bool opening_space = opened_now && photo_key == SPACE;
    in.shot_key = (input::is_key_pressed(SPACE) && !opening_space) ||
                  input::is_key_pressed(keys::RETURN) || input::is_key_pressed(keys::KP_ENTER);
    {
        // A camera at zoom 1 serves only to learn the view's size and whether the tiles are
        // square; it draws nothing.
        const world_view::Camera probe = world_view::Camera::looking_at(game, 1.0f, {});
        const auto& map = game.world.map;
        in.lower = lower_zoom(
            probe.size.x, probe.size.y, static_cast<float>(map.width),
            static_cast<float>(map.height), !probe.square,
            (display::SCALE.load() > 0.0f ? display::SCALE.load() : chrome::fit_k()) * 0.9375f);
    }

    // All input must be gathered by now, and everything below reads the state as this call leaves
    // it.
    const Outcome out = step(st, in);
    if (out.leave) {
        // The press that ends photo mode does nothing on the map below.
        leave(view);
        widgets::SWALLOWED.slot() = true;
        // The world frame is wanted again at once, so the frame that ends the mode still draws a
        // map.
        return true;
    }
    // The strip is tested after the step, so a click that hid it leaves no button looking pressed.
    for (int i = 0; i < 3; ++i) st.held[i] = st.strip && flags[i].down;
    view.zoom = st.zoom;
    sync_camera(st);

    // The pan.
    if (out.pan.x != 0.0f || out.pan.y != 0.0f) {
        const world_view::Camera cam =
            world_view::Camera::looking_at(game, st.zoom, look_point(game, view));
        const gfx::Vec2 centre = look_point(game, view);
        // Pixels become tiles: at 32 pixels a tile, a pan of 64 is 2 tiles.
        gfx::Vec2 d{out.pan.x / cam.tile_px, out.pan.y / cam.tile_px};
        if (cam.tilt) {
            const float pitch = cam.tilt->pitch * std::numbers::pi_v<float> / 180.0f;
            // A tilted view squeezes the ground vertically by the sine of the pitch. At 30 degrees
            // the sine is 0.5, so 64 pixels cover 4 tiles instead of 2; the floor of 0.01 avoids a
            // division by zero.
            d.y = out.pan.y / (cam.tile_px * std::max(0.01f, std::sin(pitch)));
            const float yaw = cam.tilt->yaw * std::numbers::pi_v<float> / 180.0f;
            const float c = std::cos(yaw), s = std::sin(yaw);
            // Turns the movement from screen axes to map axes. At a yaw of 90 degrees a sideways
            // pan of (2, 0) becomes (0, 2) on the map.
            d = {d.x * c - d.y * s, d.x * s + d.y * c};
        }
        // Subtracted, so that the ground follows the pointer.
        view.view_override = gfx::Vec2{centre.x - d.x, centre.y - d.y};
    }

    // 1-3. The swipe areas, the clear, the world.
    input::swipe_area({0.0f, 0.0f, w, h}, {2});
    if (st.strip) input::swipe_area(strip.box, {4});
    gfx::clear_background(CLEAR);
    const double now = clock::now();
    // Built anew after the pan and zoom, so this frame already shows them.
    const world_view::Camera camera =
        world_view::Camera::looking_at(game, view.zoom, look_point(game, view));
    // Null when there are no assets or they hold no art, and passed on to draw_world as such.
    const ka_art::KaArt* art = assets && assets->art ? &*assets->art : nullptr;
    map_scale::draw(display::map_switches().map_scale, CLEAR, [&] {
        world_view::SceneArgs args;
        args.assets = assets;
        world_view::draw_world(game, art, camera, args);
    });

    // 4. The shot, before any interface.
    if (out.shot) take_shot(view, now);

    // 5. The strip.
    if (st.strip) {
        gfx::draw_rectangle(strip.box.x, strip.box.y, strip.box.w, strip.box.h, STRIP_FILL);
        for (int i = 0; i < 3; ++i) {
            const gfx::Rect& b = strip.buttons[i];
            chrome::marble_frame(b, true, st.held[i], flags[i].hovered);
            const std::string label(i18n::tr(LABELS[i]));
            // The label shrinks to fit its button.
            float size = dp > 0.0f ? 16.0f * dp : 16.0f * k;
            const float wide = widgets::measure(label, size).width;
            const float room = b.w - 8.0f * (dp > 0.0f ? dp : k);
            // A label 120 wide with room for 96 goes from size 16 to 12.8. The test for a positive
            // width prevents dividing by zero when a tiny button leaves negative room.
            if (wide > room && wide > 0.0f) size *= std::max(0.0f, room) / wide;
            widgets::text_centered(label, b.x + b.w / 2.0f, b.y + b.h / 2.0f + size * 0.35f, size,
                                   LABEL);
        }
    }

    // 6. The cursor: the program's own over a button, else the system's
    // pointer unless the touchpad hides it off screen.
    const bool on_button = st.strip && std::any_of(flags.begin(), flags.end(),
                                                   [](const auto& f) { return f.hovered; });
    if (!on_button && !(touchpad::OFFSCREEN.slot() && touchpad::SETTING.slot().value_or(false)))
        cursor::slots().want = cursor::NONE;

    // 7. The toasts, with those of the shots written since the last frame.
    collect_shots(view, now);
    // Toasts stand above the strip while it shows and drop near the screen's edge once it is
    // hidden.
    const float bottom = st.strip ? strip.box.y - 8.0f * k : h - 14.0f * k;
    world_view::draw_toasts(view.toasts, now, bottom, dp > 0.0f, 16.0f * dp);
    while (view.toasts.size() > world_view::MAX_TOASTS) view.toasts.pop_front();
    return false;
}

}  // namespace ui::photo
