/*
 * Answers the world map screen's questions about a frame from values and callbacks it passes in,
 * with no state kept between calls. The photo functions run in order: the first decides whether
 * the mode starts, the second works out its start values. Drawing and the idle test are separate
 * and act only on their arguments.
 */
#include "ui/map/pan_world.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/utf8.h"
#include "ui/draw/pan.h"

namespace ui::pan {

// The order of the tests is the rule: a running photo mode refuses everything, and a set request
// comes next, so it enters even while a dialog is queued or input is blocked.
PhotoEntry photo_entry(const PhotoAsk& ask) {
    PhotoEntry out;
    if (ask.mode) return out;
    if (ask.request) {
        out.enter = true;
        out.clear_request = true;
        return out;
    }
    if (ask.dialog_queued || ask.blocked || ask.swallowed) return out;
    // An outside tap, Escape or Back counts only under this binding; with Photo on another key
    // they start nothing.
    const bool back_binding = ask.photo_key == ESCAPE_KEY || ask.photo_key == BACK_KEY;
    out.enter = ask.photo_key_pressed ||
                (back_binding && (ask.outside_tap || ask.escape_pressed || ask.back_pressed));
    return out;
}

PhotoStart photo_start(const PhotoView& view, const Env& env) {
    const auto text = [&](const char* name) { return env ? env(name) : std::nullopt; };
    const auto as_view = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    PhotoStart out;
    out.camera = view.camera;
    if (view.glide && view.glide->progress < 0.15f) {
        const Glide& g = *view.glide;
        // With start x 0, target x 10 and progress 0.075, t is 0.5 and the camera x is 5.
        const float t = std::clamp(g.progress / 0.15f, 0.0f, 1.0f);
        out.camera = {g.start.x + (g.target.x - g.start.x) * t,
                      g.start.y + (g.target.y - g.start.y) * t};
    }
    // The string needs a name of its own, because as_view returns a view into it that view_pitch
    // reads on the next line.
    const auto pitch = text("MORVEK_VIEW_PITCH");
    out.view_pitch = view_pitch(as_view(pitch));
    out.view_yaw = view.yaw;
    const auto photo = text("MORVEK_SCENE_PHOTO_PITCH");
    out.pitch = photo_pitch(as_view(photo), out.view_pitch);
    const auto yaw = text("MORVEK_SCENE_PHOTO_YAW");
    out.yaw = photo_yaw(as_view(yaw), view.yaw_shown);
    // A zoom that is not a finite number keeps the current one.
    const auto zoom = parse_f32(as_view(text("MORVEK_SCENE_PHOTO_ZOOM")));
    out.zoom = zoom && std::isfinite(*zoom) ? *zoom : view.zoom;
    const auto strip = text("MORVEK_SCENE_PHOTO_STRIP");
    // Unset or any text but "0" shows the strip, while the shot below needs exactly "1".
    out.strip = !strip || base::unicode::trim(*strip) != "0";
    const auto shot = text("MORVEK_SCENE_PHOTO_SHOT");
    out.shot = shot && base::unicode::trim(*shot) == "1";
    return out;
}

bool draw_world_map(bool photo_mode, const WorldView& view) {
    return unpanned([&] {
        // The photo frame is called only in photo mode, and its false answer keeps the world frame
        // from being called at all.
        const bool world = !photo_mode || (view.photo_frame && view.photo_frame());
        if (!world || !view.world_frame || !view.world_frame()) return false;
        if (view.clear_targeting) view.clear_targeting();
        return true;
    });
}

bool map_idle(const IdleAsk& ask, const std::optional<ViewState>& last) {
    if (ask.key_pressed || ask.press_arrived || ask.left_held || ask.touch_held) return false;
    if (ask.wheel_moved && !ask.control_held) return false;
    if (ask.right_down || ask.dialog_queued || ask.moving) return false;
    // The comparison is exact, so the smallest change of a float makes the frame count as active.
    return last && *last == ask.view;
}

}  // namespace ui::pan
