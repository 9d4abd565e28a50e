/*
 * Turns the zoom, a wanted centre and the view switches into one Camera, then answers through it
 * where a map point falls on the screen and which cell lies under the pointer. Inputs::now gathers
 * the switches, where a recognised environment word outranks the display mirrors. looking_in
 * clamps the centre to the map, fills the flat scroll fields and adds a TiltCamera for a tilted
 * view. The flat fields are filled in both cases, because tile_under_mouse turns a tilted hit back
 * into a flat position before it looks up the cell. The two hero tunes are process-wide and are
 * copied in and out under a lock.
 */
#include "ui/map/camera/camera.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "base/utf8.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/draw/memo.h"
#include "ui/draw/pan.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/map/camera/trailer_cam.h"

namespace ui::world_view {

namespace {

using view25::TiltCamera;
using view25::TiltKind;

// Tangent of half the 35 degree field of view. It gives the eye distance at which a map unit at
// the target spans tile_px pixels: a view 720 high at 32 pixels per unit gives 360 / (0.3153 *
// 32), about 35.7 units.
constexpr float TAN_17_5 = 0.3152988f;

bool one_of(std::optional<std::string_view> v, std::initializer_list<std::string_view> words) {
    if (!v) return false;
    return std::find(words.begin(), words.end(), *v) != words.end();
}

// The result borrows the characters of `s`, so that string must outlive it.
std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Sizes that are negative or not numbers become 0.
float size_of(float v) {
    return v > 0.0f ? v : 0.0f;
}

// Callers pass half of a field of view clamped to 5..120 degrees, so the cosine stays at 0.5 or
// more and the quotient is finite.
float tan_deg(float degrees) {
    const auto t = memo::sin_cos(degrees);
    return t.sin / t.cos;
}

// NaN marks a yaw that has not been set yet; the starting yaw stands in for it.
float shown_yaw() {
    const float y = TILT_YAW_SHOWN.slot();
    return std::isnan(y) ? tilt_yaw_start() : y;
}

// The bottom bar's height in the usual view.
float bar_of(const Camera::Inputs& in) {
    if (in.photo || (in.trailer && in.trailer_bar_hidden)) return 0.0f;
    // over_map rounds the same product, so the view's lower edge and the bar's upper edge fall on
    // the same pixel.
    return std::round(chrome::bar_k() * 80.0f);
}

// Keeps the centre `a` pixels from the near edge and `b` from the far one: a map of 1000 with
// margins of 400 allows 400..600. On a map too small for both margins the upper limit is raised to
// `a`, so 600 gives 400, whereas with `extend` such a map is centred at 300. Otherwise `extend`
// lets the centre go seven cells further: cells of 32 widen 400..600 to 176..824.
float clamp_axis(float c, float a, float b, float map, float cell, bool extend) {
    if (!extend) return std::clamp(c, a, std::max(a, map - b));
    if (map <= a + b) return map / 2.0f;
    return std::clamp(c, a - 7.0f * cell, map - b + 7.0f * cell);
}

// The clamp margins (left/up, right/down) in map units of the free tilted
// camera: the ground box its probe shows round the target.
std::pair<gfx::Vec2, gfx::Vec2> probe_margins(gfx::Rect rect, float d0, float yaw) {
    // The probe takes the pitch, yaw, field of view and distance that looking_in gives the free
    // camera, so the margins match what that camera shows.
    TiltCamera probe;
    probe.distance = d0;
    probe.pitch = std::clamp(tilt_pitch(), 5.0f, 89.9f);
    probe.yaw = yaw;
    probe.fov = 35.0f;
    const auto bl = probe.pick({rect.x, rect.y + rect.h}, rect);
    const auto br = probe.pick({rect.x + rect.w, rect.y + rect.h}, rect);
    const auto top = probe.pick({rect.x + rect.w / 2.0f, rect.y}, rect);
    const auto bottom = probe.pick({rect.x + rect.w / 2.0f, rect.y + rect.h}, rect);
    // Half the ground width along the bottom edge, which is the nearest row in view; it stays 0
    // when a bottom corner misses the ground.
    float half = 0.0f;
    if (bl && br) half = std::hypot(br->x - bl->x, br->y - bl->y) / 2.0f;
    const auto t = memo::sin_cos(yaw);
    const gfx::Vec2 u{-t.sin, -t.cos};  // the view's forward direction
    const gfx::Vec2 v{t.cos, -t.sin};
    // A top edge above the horizon hits no ground, so REACH bounds the view ahead.
    const float ahead = top ? std::max(0.0f, top->x * u.x + top->y * u.y) : view25::REACH;
    const float back = bottom ? std::max(0.0f, -(bottom->x * u.x + bottom->y * u.y)) : 0.0f;
    gfx::Vec2 lo{0.0f, 0.0f};
    gfx::Vec2 hi{0.0f, 0.0f};
    bool first = true;
    // The seen ground is a rectangle turned by the yaw, and its upright bounding box gives the
    // margins. At yaw 0 with 10 ahead, 6 back and a half width of 8, the box runs from (-8, -10)
    // to (8, 6), so the margins are (8, 10) and (8, 6).
    for (const float f : {ahead, -back}) {
        for (const float s : {half, -half}) {
            const gfx::Vec2 p{f * u.x + s * v.x, f * u.y + s * v.y};
            lo = first ? p : gfx::Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = first ? p : gfx::Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)};
            first = false;
        }
    }
    return {{-lo.x, -lo.y}, {hi.x, hi.y}};
}

// Places the eye at `p` itself, so `tile_px` and `h` affect only the distance. A camera override
// replaces the first-person tune as a whole: its absent pitch, field of view and yaw fall back to
// 2, 55 and the shown yaw, not to the tune.
TiltCamera eyes_camera(const Camera::Inputs& in, gfx::Vec2 p, float tile_px, float h) {
    const float yaw = shown_yaw();
    const view25::TrailerCam* o = camera_override(in);
    float pitch = 2.0f;
    float fov = 55.0f;
    float cam_yaw = yaw;
    float height = 0.0f;
    std::optional<view25::Bend> bend;
    if (o) {
        pitch = o->pitch.value_or(2.0f);
        fov = o->fov.value_or(55.0f);
        cam_yaw = o->yaw.value_or(yaw);
        height = std::max(o->height, 0.0f);
        if (o->bend > 0.0f) {
            view25::Bend b;
            b.flat = std::max(o->flat, 0.0f);
            b.radius = std::max(o->radius, 0.01f);
            // The bend formulas divide by the cosine of this angle, so it must stay short of 90
            // degrees on either side.
            b.angle = std::clamp(o->down ? -o->bend : o->bend, -89.0f, 89.0f);
            bend = b;
        }
    } else {
        const view25::CameraTune tune = tunes()[1];
        pitch = tune.pitch;
        fov = tune.fov;
        height = std::max(tune.height, 0.0f);
        view25::Bend b;
        // Dividing by the strength makes a stronger tune bend more sharply: strength 2 turns a
        // radius of 24 into 12. Negative angles bend the ground down, positive ones curl it up.
        switch (far_ground_mode(in)) {
            case 1:
                b.radius = 60.0f / tune.strength;
                b.angle = -60.0f;
                break;
            case 2:
                b.radius = view25::globe_radius::ENV.get().value_or(150.0f) / tune.strength;
                b.angle = -89.0f;
                b.globe = true;
                break;
            default:
                b.radius = 24.0f / tune.strength;
                b.angle = 78.0f;
                break;
        }
        b.flat = std::max(tune.flat, 0.0f);
        b.radius = std::max(b.radius, 0.01f);
        bend = b;
    }
    TiltCamera cam;
    cam.kind = TiltKind::Eye;
    // Positive pitch looks down. The eye may also look up to 30 degrees above level, which the
    // orbiting set-ups do not allow.
    cam.pitch = std::clamp(pitch, -30.0f, 89.9f);
    cam.fov = std::clamp(fov, 5.0f, 120.0f);
    cam.yaw = cam_yaw;
    cam.eye_point = {p.x, height, p.y};
    cam.target = p;
    // In the Eye kind this does not move the eye; it feeds the far plane and the length of the
    // pick ray.
    cam.distance = (h / 2.0f) / (tan_deg(cam.fov / 2.0f) * tile_px);
    if (bend) {
        // with_horizon measures along the bend's yaw from its centre, so both must be set before
        // the call.
        bend->center = p;
        bend->yaw = cam.yaw;
        cam.bend = bend->with_horizon(cam.eye_point);
    }
    return cam;
}

}  // namespace

gfx::Vec2 hero_point(const rules::game::Game& game) {
    const auto [x, y] = rules::game::hero_shown_point(game);
    return {x, y};
}

// --- Inputs and switches -----------------------------------------------------------

Camera::Inputs Camera::Inputs::now() {
    Inputs in;
    in.view = view_of(view_env::ENV.get());
    in.horizon = view_of(far_ground::ENV.get());
    const display::MapSwitches& m = display::map_switches();
    in.tilt = m.tilt_view;
    in.first = m.first_person;
    in.eyes = m.eyes;
    in.far = m.far_ground;
    in.extend_edge = m.extend_edge;
    in.photo = PHOTO_MODE.slot();
    in.trailer = ui::trailer::working();
    // The run's settings are read only while a run works; otherwise the trailer fields keep their
    // defaults.
    if (in.trailer) {
        const ui::trailer::Runtime& r = ui::trailer::RUNTIME.slot();
        in.trailer_flat = r.flat_shot;
        in.trailer_bar_hidden = r.bar_hidden;
        in.trailer_edges_free = r.edges_free;
        in.trailer_centre = r.centre;
        in.trailer_cam = r.camera.get();
    }
    const auto& env_cam = trailer_env::TRAILER.get();
    in.env_cam = env_cam ? &*env_cam : nullptr;
    return in;
}

// A trailer run decides first, then the environment word, then the setting. A word that is not
// listed falls through to the setting.
bool tilt_view(const Camera::Inputs& in) {
    if (in.trailer) return !in.trailer_flat;
    if (one_of(in.view, {"25d", "eyes", "first", "third", "fp-eyes", "fp-chase"})) return true;
    if (in.view == "flat") return false;
    return in.tilt;
}

// Once the environment word is set it decides alone: "25d" gives a tilted view without the hero
// camera even when the setting asks for it.
bool first_person(const Camera::Inputs& in) {
    if (!tilt_view(in)) return false;
    if (!in.view) return in.first;
    return one_of(in.view, {"eyes", "first", "third", "fp-eyes", "fp-chase"});
}

// A camera override settles this before first_person is asked, so its `eyes` flag counts whatever
// the hero switches say.
bool eyes_view(const Camera::Inputs& in) {
    if (in.trailer && in.trailer_cam) return in.trailer_cam->eyes;
    if (in.env_cam) return in.env_cam->eyes;
    if (!first_person(in)) return false;
    if (!in.view) return in.eyes;
    return one_of(in.view, {"eyes", "fp-eyes"});
}

// The environment word wins when it is recognised after trimming; otherwise the setting applies,
// and a setting other than 1 or 2 counts as 0.
std::uint8_t far_ground_mode(const Camera::Inputs& in) {
    if (in.horizon) {
        const std::string_view h = base::unicode::trim(*in.horizon);
        if (h == "1" || h == "down") return 1;
        if (h == "up") return 0;
        if (h == "globe") return 2;
    }
    return in.far == 1 || in.far == 2 ? in.far : 0;
}

const view25::TrailerCam* camera_override(const Camera::Inputs& in) {
    if (in.trailer && in.trailer_cam) return in.trailer_cam;
    return in.env_cam;
}

// The forms without arguments gather all the inputs for a single answer. looking_in passes one
// Inputs along instead, so its decisions agree with one another.
bool tilt_view() {
    return tilt_view(Camera::Inputs::now());
}
bool first_person() {
    return first_person(Camera::Inputs::now());
}
bool eyes_view() {
    return eyes_view(Camera::Inputs::now());
}
std::uint8_t far_ground_mode() {
    return far_ground_mode(Camera::Inputs::now());
}

// fmod keeps the sign, hence the two corrections: -190 becomes 170, 270 becomes -90, and 540
// becomes 180, which stays as it is. Infinity and NaN give 0.
float yaw_start_of(std::optional<std::string_view> raw) {
    float v = pan::parse_f32(raw).value_or(0.0f);
    if (!std::isfinite(v)) return 0.0f;
    v = std::fmod(v, 360.0f);
    if (v < 0.0f) v += 360.0f;
    if (v > 180.0f) v -= 360.0f;
    return v;
}

float tilt_yaw_start() {
    return yaw_start_of(env::read_var("MORVEK_VIEW_YAW", false));
}

float tilt_pitch() {
    const float set = TILT_PITCH.slot();
    if (!std::isnan(set)) return std::clamp(set, 35.0f, 75.0f);
    return pan::view_pitch(env::read_var("MORVEK_VIEW_PITCH", false));
}

// Both tunes change under one lock, so a reader cannot get the new one of a pair with the old
// other.
void set_tunes(const view25::CameraTune& third, const view25::CameraTune& first) {
    std::lock_guard lock(TUNES.lock);
    TUNES.third = third;
    TUNES.first = first;
}

std::array<view25::CameraTune, 2> tunes() {
    std::lock_guard lock(TUNES.lock);
    return {TUNES.third, TUNES.first};
}

// Bits compare exactly: a NaN equals itself, which it would not as a float. The third-person
// tune's five numbers come first, then the first-person tune's.
std::array<std::uint32_t, 10> curve_bits() {
    const auto [third, first] = tunes();
    std::array<std::uint32_t, 10> out{};
    std::size_t i = 0;
    for (const view25::CameraTune& t : {third, first}) {
        for (const float v : {t.flat, t.strength, t.height, t.pitch, t.fov})
            out[i++] = std::bit_cast<std::uint32_t>(v);
    }
    return out;
}

// --- Building the camera ---------------------------------------------------------

Camera Camera::looking_at(const rules::game::Game& game, float zoom, gfx::Vec2 centre) {
    const Inputs in = Inputs::now();
    gfx::Rect rect;
    if (const auto& watch = WATCH_AREA.slot()) {
        // A watch area is taken as it stands; the bottom bar's height is subtracted only from the
        // whole window.
        rect = *watch;
    } else {
        rect = {0.0f, 0.0f, frame_state::screen_w(), frame_state::screen_h() - bar_of(in)};
    }
    rect.w = size_of(rect.w);
    rect.h = size_of(rect.h);
    return looking_in(in, game, zoom, centre, rect);
}

Camera Camera::looking_in(const rules::game::Game& game, float zoom, gfx::Vec2 centre,
                          gfx::Rect rect) {
    return looking_in(Inputs::now(), game, zoom, centre, rect);
}

Camera Camera::looking_in(const Inputs& in, const rules::game::Game& game, float zoom,
                          gfx::Vec2 centre, gfx::Rect rect) {
    const rules::map::TileMap& map = game.world.map;
    const float w = size_of(rect.w);
    const float h = size_of(rect.h);
    rect.w = w;
    rect.h = h;
    // 1-3: the centre, photo mode, the scale.
    if (in.trailer && in.trailer_centre)
        centre = {(*in.trailer_centre)[0], (*in.trailer_centre)[1]};
    const float scale = display::SCALE.load();
    // A stored scale that is not positive does not count as set, and the fitted scale takes its
    // place.
    const float k = scale > 0.0f ? scale : chrome::fit_k();
    Camera cam;
    // At k 1 and zoom 1 a map unit is 0.9375 * 32 = 30 pixels.
    cam.tile_px = k * 0.9375f * zoom * 32.0f;
    cam.square = map.grid.kind() == rules::map::Grid::Square;
    const float t = cam.tile_px;
    const float row = cam.square ? rules::map::SQUARE_ROW : rules::map::HEX_ROW;
    const float d0 = (h / 2.0f) / (TAN_17_5 * t);
    const bool tilted = in.photo || tilt_view(in);
    const bool hero = first_person(in);
    const view25::TrailerCam* over = camera_override(in);
    // 4: the clamp margins in pixels.
    gfx::Vec2 a{w / 2.0f, h / 2.0f};
    // Half the view on each side keeps the view's edges on the map. Only the free tilted camera
    // needs other margins, as it sees further ahead than behind. Views below one pixel skip the
    // probe, whose projection divides by the height.
    gfx::Vec2 b = a;
    if (!in.photo && tilted && !hero && !over && w >= 1.0f && h >= 1.0f) {
        const auto [lo, hi] = probe_margins(rect, d0, shown_yaw());
        a = {lo.x * t, lo.y * t};
        b = {hi.x * t, hi.y * t};
    }
    // 5: the edge clamp.
    gfx::Vec2 c{centre.x * t + 0.5f * t, centre.y * t + 0.5f * row * t};
    // The half cell is added so that the clamp measures from the map's edge, and the scroll takes
    // it out again. With 32 pixels per unit, a view 800 wide and centre.x 20, c.x is 656 and, if
    // the clamp leaves it, scroll.x is 240; screen_at then puts x 20 at 640 - 240 = 400, the
    // middle.
    if (!(in.trailer && in.trailer_edges_free)) {
        const float mw = static_cast<float>(map.width) * t;
        const float mh = static_cast<float>(map.height) * row * t;
        c.x = clamp_axis(c.x, a.x, b.x, mw, t, in.extend_edge);
        c.y = clamp_axis(c.y, a.y, b.y, mh, row * t, in.extend_edge);
    }
    // 6: the flat fields.
    cam.scroll = {c.x - w / 2.0f - 0.5f * t, c.y - h / 2.0f - 0.5f * row * t};
    cam.origin = {rect.x, rect.y};
    cam.size = {w, h};
    cam.area = {rect.x, rect.y, w, h + bar_of(in)};
    // 7: flat, or the tilted set-ups.
    if (w < 1.0f || h < 1.0f || !tilted) return cam;
    // The clamped centre back in map units, so the cameras aimed at it obey the map's edges too.
    const gfx::Vec2 g{(c.x - 0.5f * t) / t, (c.y - 0.5f * row * t) / t};
    const view25::Viewport vp = cam.viewport();
    TiltCamera tilt;
    bool boxed = false;
    if (in.photo) {
        tilt.target = g;
        tilt.distance = d0;
        tilt.pitch = std::clamp(in.photo->pitch, 5.0f, 89.9f);
        tilt.yaw = in.photo->yaw;
        tilt.fov = 35.0f;
    } else if (eyes_view(in)) {
        // The eye stands at the hero's own point, or at the trailer's centre, and not at the
        // clamped `g`; near the map's edge the two differ.
        const gfx::Vec2 p = in.trailer ? centre : hero_point(game);
        tilt = eyes_camera(in, p, t, h);
    } else if (hero) {
        tilt = TiltCamera::first_person(g, t, h, shown_yaw(), far_ground_mode(in), tunes()[0]);
    } else {
        const float fov = std::clamp(over && over->fov ? *over->fov : 35.0f, 5.0f, 120.0f);
        const float fitted = (h / 2.0f) / (tan_deg(fov / 2.0f) * t);
        ui::trailer::FITTED.slot() = fitted;
        tilt.target = g;
        tilt.fov = fov;
        // An explicit distance wins over a zoom. The zoom multiplies the distance, so 2 puts the
        // eye twice as far away.
        tilt.distance = over && over->dist   ? *over->dist
                        : over && over->zoom ? *over->zoom * fitted
                                             : fitted;
        tilt.pitch = std::clamp(over && over->pitch ? *over->pitch : tilt_pitch(), 5.0f, 89.9f);
        tilt.yaw = over && over->yaw ? *over->yaw : shown_yaw();
        if (over && over->bend > 0.0f) {
            view25::Bend bend;
            bend.center = g;
            bend.yaw = tilt.yaw;
            bend.flat = over->flat;
            bend.radius = std::max(over->radius, 0.01f);
            bend.angle = std::min(over->bend, 89.0f);
            tilt.bend = bend;
            const auto s = memo::sin_cos(tilt.yaw);
            // This axis points back towards the eye, opposite to the view's forward direction, so
            // `behind` counts positive along it and `ahead` negative. At yaw 0 with behind 5,
            // ahead 40 and width 20, the box spans x -20..20 and y -40..5 round `g`.
            const gfx::Vec2 u{s.sin, s.cos};
            const gfx::Vec2 v{s.cos, -s.sin};
            float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const float f : {over->behind, -over->ahead}) {
                for (const float side : {over->width, -over->width}) {
                    const float x = g.x + f * u.x + side * v.x;
                    const float y = g.y + f * u.y + side * v.y;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
            cam.footprint = cam.bar_footprint = {x0, y0, x1 - x0, y1 - y0};
            boxed = true;
        }
    }
    cam.tilt = tilt;
    // 12: the footprints.
    if (!boxed) {
        cam.footprint = tilt.ground_footprint(vp, {rect.x, rect.y, w, h});
        // Both footprints use the same viewport, so the projection is the same and the second
        // merely reaches down under the bar.
        cam.bar_footprint = tilt.ground_footprint(vp, cam.area);
    }
    return cam;
}

// --- Queries -----------------------------------------------------------------------

gfx::Vec2 Camera::screen_at(gfx::Vec2 p) const {
    if (!tilt) return {origin.x + tile_px * p.x - scroll.x, origin.y + tile_px * p.y - scroll.y};
    gfx::Vec3 world{p.x, 0.0f, p.y};
    if (tilt->bend && tilt->bend->globe) world = tilt->bend->point(p);
    const gfx::Mat4 m = tilt->view_proj(viewport());
    // The matrix is stored by columns, so its first row is elements 0, 4, 8 and 12. The depth row
    // is left out because only the screen position is needed.
    const float cx = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    const float cy = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    const float cw = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    // Dividing by a negative w would mirror a point behind the eye into the view.
    if (cw <= 0.0f) return BEHIND_EYE;
    return {origin.x + size.x * (cx / cw + 1.0f) / 2.0f,
            origin.y + size.y * (1.0f - cy / cw) / 2.0f};
}

std::optional<rules::map::Tile> Camera::tile_under_mouse() const {
    const auto& over = widgets::POINTER.slot();
    const gfx::Vec2 pointer = over ? *over : input::mouse_position();
    if (!over_map(pointer.x, pointer.y)) return std::nullopt;
    gfx::Vec2 q = pointer;
    if (tilt) {
        const auto hit = tilt->pick(pointer, viewport());
        if (!hit) return std::nullopt;
        // The hit becomes the screen position it would have in the flat view, so one cell lookup
        // below serves both views.
        q = {origin.x + tile_px * hit->x - scroll.x, origin.y + tile_px * hit->y - scroll.y};
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    }
    const rules::map::Grid grid(square ? rules::map::Grid::Square : rules::map::Grid::Hex);
    return rules::map::Grid::tile_at(grid, (q.x - area.x + scroll.x) / tile_px,
                                     (q.y - area.y + scroll.y) / tile_px);
}

bool Camera::over_map(float x, float y) const {
    // The negated test also turns away NaN coordinates.
    if (!(x >= area.x && x <= area.x + area.w && y >= area.y && y <= area.y + area.h)) return false;
    const float screen_w = frame_state::screen_w();
    const float screen_h = frame_state::screen_h();
    const float k = chrome::bar_k();
    const float bar = std::round(k * 80.0f);
    const display::Insets insets = display::safe_insets();
    const float inner = screen_w - insets.left - insets.right;
    // The bar is at most 960 scaled pixels wide and centred between the insets, so the map beside
    // it still takes the pointer. On a 1920 by 1080 screen at scale 1 without insets it covers x
    // 480..1440 from y 1000 down.
    const float width = std::min(std::round(k * 960.0f), inner);
    const float left = std::round((inner - width) / 2.0f + insets.left);
    const bool on_bar = y >= screen_h - bar && x >= left && x <= left + width;
    return !on_bar;
}

}  // namespace ui::world_view
