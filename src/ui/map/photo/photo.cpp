/*
 * Turns one frame of photo mode's input into a new camera state, and turns a finished picture into
 * a uniquely named PNG file. The stepping half does no drawing and no file work: it changes the
 * state it is given and returns what the caller must carry out, namely leaving, a pan in pixels or
 * a shot. The saving half shares nothing with it, encodes first, then picks a name, writes a
 * temporary and gives it that name. Errors come back as text for the player.
 */
#include "ui/map/photo/photo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "runtime/diag.h"

namespace ui::photo {

namespace {

constexpr float MOVE_SLOP = 4.0f;

// Brings an angle into (-180, 180]: 190 becomes -170 and -180 becomes 180. After fmod the value
// lies within one turn of zero, so a single correction is enough; a value that is not finite
// becomes 0, since fmod could not repair it.
float wrap_yaw(float yaw) {
    if (!std::isfinite(yaw)) return 0.0f;
    yaw = std::fmod(yaw, 360.0f);
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw <= -180.0f) yaw += 360.0f;
    return yaw;
}

// The distance is measured in a straight line and must exceed the limit: a move of (4, 0) is still
// a tap, one of (3, 3), about 4.24, is a drag.
bool moved_past_slop(gfx::Vec2 a, gfx::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y) > MOVE_SLOP;
}

}  // namespace

Strip strip_layout(float w, float h, float inset, float dp, float k) {
    Strip s;
    if (dp > 0.0f) {
        const float top = h - inset - 10.0f * dp - 48.0f * dp;
        // Three equal buttons share what the margins and two gaps of 6 dp leave. At w = 360 and dp
        // = 1, b is about 106.7, the buttons start at 14, 126.7 and 239.3, and the last ends at
        // 346, inside a box that runs from 10 to 350. A screen narrower than 40 dp gives width 0,
        // not a negative one.
        const float b = std::max(0.0f, (w - 20.0f * dp - 12.0f * dp - 8.0f * dp) / 3.0f);
        const float xs[3] = {14.0f * dp, 20.0f * dp + b, 26.0f * dp + 2.0f * b};
        for (int i = 0; i < 3; ++i) s.buttons[i] = {xs[i], top, b, 48.0f * dp};
        s.box = {10.0f * dp, top - 4.0f * dp, w - 20.0f * dp, 56.0f * dp};
        return s;
    }
    // The desktop strip has fixed widths and stays at the left. In units of k the buttons span 16
    // to 120, 126 to 222 and 228 to 324 within a box from 10 to 330, whose lower edge ends 4 above
    // the inset.
    const float top = h - inset - 40.0f * k;
    s.buttons[SHOT] = {16.0f * k, top, 104.0f * k, 30.0f * k};
    s.buttons[HIDE] = {126.0f * k, top, 96.0f * k, 30.0f * k};
    s.buttons[EXIT] = {228.0f * k, top, 96.0f * k, 30.0f * k};
    s.box = {10.0f * k, top - 6.0f * k, 320.0f * k, 42.0f * k};
    return s;
}

// Each way of leaving returns at once, before the drag, angles, zoom or queued shot are touched,
// so a leaving frame never pans or shoots.
Outcome step(State& st, const Input& in) {
    Outcome out;
    // The press that opened photo mode is not read again in its first frame;
    // a back that a window over photo mode takes closes that window alone.
    const bool back =
        !in.opened_now && in.keys_free && (in.back || (in.photo_key && in.photo_key_is_back));
    // Leaving.
    if (in.clicked[EXIT] && st.strip) {
        out.leave = true;
        return out;
    }
    // With the strip hidden, back does not leave; it falls through and brings the strip back
    // further down.
    if (back && st.strip) {
        out.leave = true;
        return out;
    }
    if (!in.opened_now && in.keys_free && in.photo_key && !in.photo_key_is_back) {
        out.leave = true;
        return out;
    }

    // The strip and the drags.
    bool tap = false;
    gfx::Vec2 turn{0.0f, 0.0f};
    // A drag under way is finished before a new press is looked at, so a release and a fresh press
    // in one frame can end one drag and begin the next.
    if (st.drag.phase != Drag::NONE) {
        const bool down = st.drag.turn ? in.middle_down || in.touch_turn_down : in.left_down;
        if (!down) {
            // Only a left press that never passed the slop is a tap; a turn press released early
            // does nothing.
            if (!st.drag.turn && st.drag.phase == Drag::PENDING) tap = true;
            st.drag.phase = Drag::NONE;
        } else {
            if (st.drag.phase == Drag::PENDING && moved_past_slop(in.pointer, st.drag.start))
                st.drag.phase = Drag::MOVING;
            if (st.drag.phase == Drag::MOVING) {
                // The movement is taken from the last frame, not from the start of the press. With
                // pointer x at 0, 3 and then 5, the drag begins at 5 and pans by 2, so the view
                // does not jump by the slop.
                const gfx::Vec2 d{in.pointer.x - st.drag.last.x, in.pointer.y - st.drag.last.y};
                if (st.drag.turn)
                    turn = d;
                else
                    out.pan = d;
            }
            // Updated while pending too, which is what drops the movement made inside the slop.
            st.drag.last = in.pointer;
        }
    }
    if (st.drag.phase == Drag::NONE && in.keys_free && !(st.strip && in.over_strip)) {
        if (in.left_pressed || in.middle_pressed || in.touch_turn_pressed) {
            // When both buttons go down in one frame the left one wins and the drag pans.
            st.drag = Drag{in.pointer, in.pointer, !in.left_pressed, Drag::PENDING};
            if (in.left_released && !in.left_down) {
                // Pressed and released within one frame.
                tap = true;
                st.drag.phase = Drag::NONE;
            }
        }
    }
    if (!st.strip && (tap || back)) st.strip = true;
    if (st.strip && in.clicked[HIDE]) st.strip = false;

    // Keys and the state update.
    const float dt = std::clamp(std::isfinite(in.dt) ? in.dt : 0.0f, 0.0f, 0.1f);
    const auto axis = [](bool plus, bool minus) {
        return static_cast<float>(plus) - static_cast<float>(minus);
    };
    out.pan.x += in.touch_pan.x;
    out.pan.y += in.touch_pan.y;
    float key_yaw = 0.0f, key_pitch = 0.0f;
    float steps = 0.0f;
    // Blocked keys also stop the wheel, but touch movement and a drag already begun still count.
    if (in.keys_free) {
        key_yaw = axis(in.yaw_up, in.yaw_down) * 90.0f * dt;
        key_pitch = axis(in.pitch_up, in.pitch_down) * 40.0f * dt;
        // Keys subtract because the view centre moves against the pan: holding right gives a
        // negative pan and the centre goes right. With dt capped at 0.1, one frame moves at most
        // 60 pixels.
        out.pan.x -= axis(in.right, in.left) * 600.0f * dt;
        out.pan.y -= axis(in.down, in.up) * 600.0f * dt;
        steps = in.wheel + axis(in.zoom_in, in.zoom_out);
    }
    st.yaw = wrap_yaw(st.yaw + key_yaw + 0.4f * turn.x + in.twist);
    const float pitch = st.pitch + key_pitch + 0.25f * turn.y + 0.25f * in.touch_drag_y;
    // Clamp would pass a NaN through, so it is caught first and becomes the lowest pitch.
    st.pitch = std::isnan(pitch) ? 8.0f : std::clamp(pitch, 8.0f, 89.9f);
    const float lower = in.lower;
    // Steps multiply, so one step in and one out cancel: 1 becomes 1.1 and then 1 again.
    float zoom = st.zoom * std::pow(1.1f, steps);
    if (!std::isfinite(zoom)) zoom = std::max(lower, 1.0f);
    // The upper bound is applied last, so 8 holds even if the lower bound were greater.
    st.zoom = std::min(std::max(zoom, lower), 8.0f);
    out.shot = st.shot || (in.keys_free && in.shot_key) || (st.strip && in.clicked[SHOT]);
    // Cleared once read, so a queued shot is taken a single time.
    st.shot = false;
    return out;
}

float lower_zoom(float view_w, float view_h, float cols, float rows, bool hex, float u) {
    const float row_h = hex ? 0.8660254f : 0.6875f;
    const float map_w = cols * 32.0f * u;
    const float map_h = rows * row_h * 32.0f * u;
    const auto good = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!good(view_w) || !good(view_h) || !good(map_w) || !good(map_h)) return 0.2f;
    // Half the zoom at which the whole map fits, kept between 0.01 and 0.2. A 1280 × 720 view over
    // 200 × 100 square tiles with u = 0.9375 has a map 6000 × 2062.5 pixels; the width decides,
    // fit is about 0.213 and the bound about 0.107.
    const float fit = std::clamp(std::min(view_w / map_w, view_h / map_h), 0.01f, 0.4f);
    return std::max(0.01f, fit / 2.0f);
}

std::string shot_name(std::int64_t unix_seconds, int n) {
    using namespace std::chrono;
    const sys_seconds at{seconds{unix_seconds}};
    // Rounding down, not toward zero, keeps the time of day from going negative for times before
    // 1970.
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> t{at - day};
    std::string name =
        fmt::format("morvek-{:04}-{:02}-{:02}-{:02}-{:02}-{:02}", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                    t.hours().count(), t.minutes().count(), t.seconds().count());
    if (n > 1) name += fmt::format("-{}", n);
    return name + ".png";
}

base::Result<std::string, std::string> save_shot(gfx::Image picture,
                                                 const std::filesystem::path& folder,
                                                 std::int64_t unix_seconds) {
    // The picture is taken by value, so changing its alpha here does not reach the caller's image.
    picture.make_opaque();
    auto bytes = gfx::encode_png(picture);
    if (!bytes) return base::err(bytes.error());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return base::err(folder.string() + ": " + ec.message());
    // Whatever stands at a name, a pipe, a device or a folder too, takes it.
    // The temporary is made for the first name nothing stands at: the writer
    // refuses one made for a pipe's or a device's name.
    int n = 1;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    while (std::filesystem::exists(
        std::filesystem::symlink_status(folder / shot_name(unix_seconds, n), ec)))
        ++n;
    // The player's toast names the shot and the system's message; the log
    // has the failed step too.
    const std::filesystem::path first = folder / shot_name(unix_seconds, n);
    const auto failed = [&](const base::WriteError& e) {
        diag::log("photo: " + e.text);
        return base::err(first.string() + ": " +
                         (e.code != 0 ? std::string(std::strerror(e.code)) : e.text));
    };
    // Written whole into a temporary once, then named with the first free
    // name (never over a file), so a shot appears whole or not at all.
    auto file = base::AtomicFile::create(first);
    if (!file) return failed(file.error());
    if (auto written = file->write(*bytes); !written) return failed(written.error());
    // The search goes on from the n found above; a name taken since then makes commit_new answer
    // false, and the next number is tried with the same temporary.
    for (;; ++n) {
        const std::string name = shot_name(unix_seconds, n);
        const auto placed = file->commit_new(name);
        if (!placed) return failed(placed.error());
        if (*placed) return name;
    }
}

}  // namespace ui::photo
