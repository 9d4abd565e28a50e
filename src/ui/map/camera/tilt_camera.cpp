/*
 * Does the geometry of the tilted view: where the eye stands, the matrix that projects the world,
 * and the way back from a screen point to the ground. World y is height, and the map's y is world
 * z. The ground is a plane or a Bend, whose profile is level first, then an arc, then a straight
 * slope; map coordinates count distance along that surface. Bend::point lays a map point on the
 * bent ground, and pick reverses it by marching a ray down to the surface. The footprints and the
 * ground homography are built on pick in turn.
 */
#include "ui/map/camera/tilt_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "ui/core/switches.h"
#include "ui/draw/memo.h"

namespace ui::view25 {

namespace {

constexpr float RAD = 0.017453292f;  // one degree
constexpr float INF = std::numeric_limits<float>::infinity();

glm::vec3 to_glm(gfx::Vec3 v) {
    return {v.x, v.y, v.z};
}
gfx::Vec3 of_glm(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
// Both matrix types are used as 16 floats stored by columns, so they are copied without
// transposing.
gfx::Mat4 of_glm(const glm::mat4& m) {
    gfx::Mat4 out{};
    const float* p = glm::value_ptr(m);
    std::copy(p, p + 16, out.begin());
    return out;
}
glm::mat4 to_glm(const gfx::Mat4& m) {
    return glm::make_mat4(m.data());
}

// The bend's forward axis on the map.
gfx::Vec2 forward_of(float yaw) {
    // Yaw 0 faces smaller map y, (0, -1), and yaw 90 faces smaller x, (-1, 0).
    const auto t = memo::sin_cos(yaw);
    return {-t.sin, -t.cos};
}

float dot(gfx::Vec2 a, gfx::Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The arc's limit in radians, its sine and cosine, and the side it bends to.
struct Arc {
    float a = 0.0f;
    float sin_a = 0.0f;
    float cos_a = 1.0f;
    float sigma = 1.0f;
};
// Splits the signed angle into a size and a side, so that one set of formulas serves both
// directions: -60 gives a limit of 1.047 radians and a side of -1.
Arc arc_of(const Bend& b) {
    const float deg = std::fabs(b.angle);
    const auto t = memo::sin_cos(deg);
    return {deg * RAD, t.sin, t.cos, b.angle < 0.0f ? -1.0f : 1.0f};
}

// The bent ground's height at a distance `q` from the centre measured on the
// unbent plane (forward for the along-view bend, radial for the globe).
float height_at_plane(const Bend& b, const Arc& arc, float q) {
    if (q <= b.flat) return 0.0f;
    const float arc_end = b.flat + b.radius * arc.sin_a;
    if (q <= arc_end) {
        // On the arc q - flat = radius * sin(theta). With flat 4, radius 24 and angle 78, q 16
        // gives theta 30 degrees and a height of about 3.2. The min keeps rounding from pushing
        // asin out of its domain.
        const float theta = std::asin(std::min((q - b.flat) / b.radius, 1.0f));
        return arc.sigma * b.radius * (1.0f - std::cos(theta));
    }
    // Beyond the arc the ground runs on straight at the limiting angle, and e is the length of
    // that slope. The division needs an angle below 90 degrees.
    const float e = (q - arc_end) / arc.cos_a;
    return arc.sigma * (b.radius * (1.0f - arc.cos_a) + e * arc.sin_a);
}

// The ground distance along the bend of a plane distance on the forward axis.
float ground_of_plane(const Bend& b, const Arc& arc, float q) {
    // Inverts the `along` part of Bend::profile: with flat 4 and radius 24, plane distance 16 is 4
    // + 24 * 0.5236, about 16.57, along the ground.
    if (q <= b.flat) return q;
    const float arc_end = b.flat + b.radius * arc.sin_a;
    if (q <= arc_end) return b.flat + b.radius * std::asin(std::min((q - b.flat) / b.radius, 1.0f));
    return b.flat + b.radius * arc.a + (q - arc_end) / arc.cos_a;
}

// The horizon distance of a globe bend in the unit direction `f`.
float globe_horizon(const Bend& b, const Arc& arc, gfx::Vec2 f) {
    if (!b.eye) return INF;
    const gfx::Vec2 rel{b.eye->x - b.center.x, b.eye->z - b.center.y};
    // Works in the upright plane through `f`, where the arc's centre lies `radius` below the edge
    // of the level part; m and x are the eye's offsets from that centre, forward and up.
    const float m = dot(rel, f) - b.flat;
    const float x = b.eye->y + b.radius;
    const float o = std::sqrt(x * x + m * m);
    // The line of sight touches the circle at the eye's own angle plus acos(radius / o). An eye 2
    // above the middle of a globe with radius 150 and flat 0 sees acos(150 / 152) = 0.1624
    // radians, about 24.4 units of ground. An eye on or inside the circle has no tangent, so the
    // whole arc counts.
    const float angle = b.radius >= o ? arc.a : std::atan2(m, x) + std::acos(b.radius / o);
    return b.flat + b.radius * std::clamp(angle, 0.0f, arc.a);
}

// The first t in [0, end] at which `below(t)` holds, marched in steps of 0.1
// and refined by 40 halvings; none when the ray stays above.
template <class Below>
std::optional<float> march(float end, Below&& below) {
    // Written negated so that a NaN end is refused as well.
    if (!(end >= 0.0f)) return std::nullopt;
    float last = 0.0f;
    for (std::uint32_t i = 0;; ++i) {
        // Multiplying the index avoids the rounding that repeated adding would build up, and the
        // min makes `end` itself the last sample.
        const float t = std::min(static_cast<float>(i) * 0.1f, end);
        if (below(t)) {
            if (i == 0) return t;
            // `lo` stays above the ground and `hi` on or below it, so the returned `hi` satisfies
            // `below`.
            float lo = last;
            float hi = t;
            for (int k = 0; k < 40; ++k) {
                const float mid = (lo + hi) * 0.5f;
                (below(mid) ? hi : lo) = mid;
            }
            return hi;
        }
        if (t >= end) return std::nullopt;
        last = t;
    }
}

struct Screen {
    bool behind = false;
    gfx::Vec2 at;
};
Screen project(const glm::mat4& vp, const Viewport& v, glm::vec3 p) {
    const glm::vec4 c = vp * glm::vec4(p, 1.0f);
    // A w of 0 or less lies behind the eye, and dividing by it would give a mirrored or infinite
    // position.
    if (c.w <= 0.0f) return {true, {}};
    return {false, {v.x + v.w * (c.x / c.w + 1.0f) / 2.0f, v.y + v.h * (1.0f - c.y / c.w) / 2.0f}};
}

// Pulls `p` to within REACH of `c`.
gfx::Vec2 pull_in(gfx::Vec2 c, gfx::Vec2 p) {
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > REACH)) return p;
    return {c.x + dx * REACH / len, c.y + dy * REACH / len};
}

// Starts inside out, so the first point sets all four sides. The rectangle means something only
// after `any` is true.
struct Box {
    float x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
    bool any = false;
    void add(gfx::Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        any = true;
    }
    gfx::Rect rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

}  // namespace

// --- Bend --------------------------------------------------------------------

Bend::Profile Bend::profile(float s) const {
    // Distances before the end of the level part pass unchanged, and so do negative ones, which
    // lie behind the centre.
    if (s <= flat) return {s, 0.0f};
    const Arc arc = arc_of(*this);
    // Distance walked along an arc divided by its radius is the angle turned. With flat 4 and
    // radius 24, s 16.57 gives 0.5236 radians, plane distance 16 and height 3.2, the reverse of
    // the example in height_at_plane.
    const float theta = (s - flat) / radius;
    if (theta <= arc.a) {
        return {flat + radius * std::sin(theta), arc.sigma * radius * (1.0f - std::cos(theta))};
    }
    const float e = (theta - arc.a) * radius;
    return {flat + radius * arc.sin_a + e * arc.cos_a,
            arc.sigma * (radius * (1.0f - arc.cos_a) + e * arc.sin_a)};
}

gfx::Vec3 Bend::point(gfx::Vec2 p) const {
    const gfx::Vec2 u = forward_of(yaw);
    const gfx::Vec2 rel{p.x - center.x, p.y - center.y};
    if (!globe) {
        // The bend curls along the view only: the offset splits into a forward part, which goes
        // through the profile, and a sideways part, which is kept. Points beyond the horizon are
        // held at it.
        const float a = dot(rel, u);
        const gfx::Vec2 side{rel.x - a * u.x, rel.y - a * u.y};
        const Profile pr = profile(std::min(a, horizon));
        return {center.x + pr.along * u.x + side.x, pr.height, center.y + pr.along * u.y + side.y};
    }
    const float m = std::sqrt(rel.x * rel.x + rel.y * rel.y);
    // The centre itself has no direction, so the forward axis stands in and the division by zero
    // is avoided.
    const gfx::Vec2 dir = m <= 0.000000001f ? u : gfx::Vec2{rel.x / m, rel.y / m};
    const Profile pr = profile(std::min(m, horizon_at(p)));
    return {center.x + pr.along * dir.x, pr.height, center.y + pr.along * dir.y};
}

// The along-view bend has one horizon for its whole width. The globe's differs by direction,
// because the eye need not stand above its centre.
float Bend::horizon_at(gfx::Vec2 p) const {
    if (!globe) return horizon;
    if (!eye) return INF;
    const gfx::Vec2 rel{p.x - center.x, p.y - center.y};
    const float sq = rel.x * rel.x + rel.y * rel.y;
    gfx::Vec2 f = forward_of(yaw);
    if (!(sq < 1e-12f)) {
        const float m = std::sqrt(sq);
        f = {rel.x / m, rel.y / m};
    }
    return globe_horizon(*this, arc_of(*this), f);
}

// Returns a copy that knows where the ground turns out of sight from `at`. Centre, yaw, flat,
// radius and angle must be final by then, since the result is computed from them.
Bend Bend::with_horizon(gfx::Vec3 at) const {
    Bend out = *this;
    const gfx::Vec2 u = forward_of(yaw);
    if (globe) {
        out.eye = at;
        out.horizon = globe_horizon(out, arc_of(out), u);
        return out;
    }
    // Ground that does not bend down keeps the horizon it had.
    if (angle >= 0.0f) return out;
    const Arc arc = arc_of(*this);
    const float g = (at.x - center.x) * u.x + (at.z - center.y) * u.y;
    // A ground point faces the eye while the vector from it to the eye has a positive part along
    // the surface normal, which leans forward by the ground's tilt. Past the arc the tilt stays at
    // the limit.
    const auto visible = [&](float s) {
        const Profile pr = profile(s);
        const float tilt = std::clamp((s - flat) / radius, 0.0f, arc.a);
        return (at.y - pr.height) * std::cos(tilt) + (g - pr.along) * std::sin(tilt) > 0.0f;
    };
    // One step turns the arc by 1/16 radian, about 3.6 degrees, whatever the radius.
    const float step = radius * 0.0625f;
    const float last_s = flat + 4000.0f;
    float last_visible = flat;
    for (std::uint64_t i = 0;; ++i) {
        const float s = flat + static_cast<float>(i) * step;
        if (s > last_s) return out;
        if (!visible(s)) {
            // Ground already hidden at the first sample puts the horizon at the end of the level
            // part. Otherwise the halving returns `lo`, the side still visible.
            float lo = i == 0 ? s : last_visible;
            float hi = s;
            for (int k = 0; k < 40; ++k) {
                const float mid = (lo + hi) * 0.5f;
                (visible(mid) ? lo : hi) = mid;
            }
            out.horizon = lo;
            return out;
        }
        last_visible = s;
    }
}

// --- TiltCamera ----------------------------------------------------------------

gfx::Vec3 TiltCamera::eye() const {
    if (kind == TiltKind::Eye) return eye_point;
    // At distance 10, pitch 30 and yaw 0 the eye stands 5 up and 8.66 towards larger map y, so it
    // looks towards smaller y.
    const auto p = memo::sin_cos(pitch);
    const auto y = memo::sin_cos(yaw);
    return {target.x + distance * p.cos * y.sin, distance * p.sin,
            target.y + distance * p.cos * y.cos};
}

gfx::Mat4 TiltCamera::view_proj(const Viewport& viewport) const {
    const glm::vec3 e = to_glm(eye());
    const auto p = memo::sin_cos(pitch);
    const auto y = memo::sin_cos(yaw);
    // An orbiting camera looks at its target; an eye has no point to look at and takes its
    // direction from pitch and yaw alone.
    const glm::vec3 dir = kind == TiltKind::Orbit ? glm::vec3(target.x, 0.0f, target.y) - e
                                                  : -glm::vec3(y.sin * p.cos, p.sin, y.cos * p.cos);
    const glm::vec3 f = glm::normalize(dir);
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 s = glm::cross(f, up);
    const float s_len = glm::length(s);
    // Straight down: the side is the yaw's right hand.
    s = s_len > 1e-12f ? s / s_len : glm::vec3(y.cos, 0.0f, -y.sin);
    const glm::vec3 u = glm::cross(s, f);
    glm::mat4 view(1.0f);
    // glm indexes the column first, so these lines write the side, up and backward axes as the
    // rows of the rotation. The last column then moves the eye to the origin.
    view[0][0] = s.x;
    view[1][0] = s.y;
    view[2][0] = s.z;
    view[0][1] = u.x;
    view[1][1] = u.y;
    view[2][1] = u.z;
    view[0][2] = -f.x;
    view[1][2] = -f.y;
    view[2][2] = -f.z;
    view[3][0] = -glm::dot(s, e);
    view[3][1] = -glm::dot(u, e);
    view[3][2] = glm::dot(f, e);

    // The orbit's near plane scales with its distance; an eye's distance does not place it, so it
    // gets a fixed near plane.
    const float near = kind == TiltKind::Orbit ? 0.01f * distance : 0.05f;
    // pick limits its march with the same number.
    const float far = (distance + REACH) * 4.0f;
    const auto h = memo::sin_cos(fov / 2.0f);
    const float t = h.sin / h.cos;
    const float aspect = viewport.w / viewport.h;
    glm::mat4 proj(0.0f);
    proj[0][0] = 1.0f / (aspect * t);
    proj[1][1] = 1.0f / t;
    proj[2][2] = -(far + near) / (far - near);
    proj[2][3] = -1.0f;
    proj[3][2] = -(2.0f * far * near) / (far - near);
    return of_glm(proj * view);
}

Ray TiltCamera::ray(gfx::Vec2 screen, const Viewport& viewport) const {
    const glm::mat4 inv = glm::inverse(to_glm(view_proj(viewport)));
    const float nx = 2.0f * (screen.x - viewport.x) / viewport.w - 1.0f;
    const float ny = 1.0f - 2.0f * (screen.y - viewport.y) / viewport.h;
    // Depths -1 and 1 are the near and far planes of view_proj. The ray therefore starts on the
    // near plane and not at the eye, and t in pick counts from there.
    glm::vec4 n = inv * glm::vec4(nx, ny, -1.0f, 1.0f);
    glm::vec4 f = inv * glm::vec4(nx, ny, 1.0f, 1.0f);
    const glm::vec3 a = glm::vec3(n) / n.w;
    const glm::vec3 b = glm::vec3(f) / f.w;
    return {of_glm(a), of_glm(glm::normalize(b - a))};
}

std::optional<gfx::Vec2> TiltCamera::pick(gfx::Vec2 screen, const Viewport& viewport) const {
    const Ray r = ray(screen, viewport);
    const gfx::Vec3 o = r.origin;
    const gfx::Vec3 d = r.dir;
    if (!bend) {
        // Level and rising rays never meet the plane, and a nearly level one would hit it absurdly
        // far away.
        if (!(d.y < -0.000001f)) return std::nullopt;
        const float t = -o.y / d.y;
        if (!(t >= 0.0f)) return std::nullopt;
        return gfx::Vec2{o.x + t * d.x, o.z + t * d.z};
    }
    const Bend& b = *bend;
    const Arc arc = arc_of(b);
    const float far = (distance + REACH) * 4.0f;
    if (b.globe) {
        const float ox = o.x - b.center.x;
        const float oz = o.z - b.center.y;
        // In plan the bent globe stays within this radius, so the ray need be marched only until
        // it leaves the upright cylinder of that size. The quadratic below finds the exit.
        const float rim = b.flat + b.radius;
        const float a = d.x * d.x + d.z * d.z;
        const float inside = ox * ox + oz * oz;
        float end = far;
        // A vertical ray never crosses the cylinder's wall: it is inside for its whole length or
        // misses.
        if (a < 0.000001f * 0.000001f) {
            if (inside > rim * rim) return std::nullopt;
        } else {
            const float half_b = ox * d.x + oz * d.z;
            const float disc = half_b * half_b - a * (inside - rim * rim);
            if (!(disc >= 0.0f)) return std::nullopt;
            const float exit = (-half_b + std::sqrt(disc)) / a;
            if (!(exit >= 0.0f)) return std::nullopt;
            end = std::min(end, exit);
        }
        // From under the level cap the first sample would already count as below ground, so such a
        // ray is turned away before the march.
        if (inside <= b.flat * b.flat && o.y < 0.0f) return std::nullopt;
        const auto below = [&](float t) {
            const float x = ox + t * d.x;
            const float z = oz + t * d.z;
            return o.y + t * d.y <= height_at_plane(b, arc, std::sqrt(x * x + z * z));
        };
        const auto t = march(end, below);
        if (!t) return std::nullopt;
        const gfx::Vec2 off{ox + *t * d.x, oz + *t * d.z};
        const float q = std::sqrt(off.x * off.x + off.y * off.y);
        const float s =
            q <= b.flat ? q
                        : b.flat + b.radius * std::asin(std::min((q - b.flat) / b.radius, 1.0f));
        const gfx::Vec2 flat_at{b.center.x + off.x, b.center.y + off.y};
        // The ray can also reach ground beyond the horizon, which is hidden and does not count as
        // a hit.
        if (s > b.horizon_at(flat_at)) return std::nullopt;
        if (q <= 0.000000001f) return flat_at;
        // Keeps the direction and stretches the plane distance to the ground distance: with flat 0
        // and radius 40, q 20 becomes about 20.94.
        return gfx::Vec2{b.center.x + off.x * s / q, b.center.y + off.y * s / q};
    }
    const gfx::Vec2 u = forward_of(b.yaw);
    // Forward distance gained per unit of the ray. The march needs it positive, so rays that do
    // not run forward along the bend find nothing.
    const float rate = d.x * u.x + d.z * u.y;
    if (!(rate > 0.000001f)) return std::nullopt;
    const gfx::Vec2 rel{o.x - b.center.x, o.z - b.center.y};
    const float f0 = dot(rel, u);
    float end = far;
    // The horizon is a distance along the ground, so the profile turns it into a plane distance
    // before it can limit the ray.
    if (std::isfinite(b.horizon)) end = std::min(end, (b.profile(b.horizon).along - f0) / rate);
    const auto below = [&](float t) {
        return o.y + t * d.y <= height_at_plane(b, arc, f0 + t * rate);
    };
    const auto t = march(end, below);
    if (!t) return std::nullopt;
    const float s = ground_of_plane(b, arc, f0 + *t * rate);
    if (s > b.horizon) return std::nullopt;
    const gfx::Vec2 at{rel.x + *t * d.x, rel.y + *t * d.z};
    const float along = dot(at, u);
    // Replaces the forward part of the hit with the ground distance and keeps the sideways part,
    // which undoes Bend::point.
    return gfx::Vec2{b.center.x + at.x - along * u.x + s * u.x,
                     b.center.y + at.y - along * u.y + s * u.y};
}

// Turns by the yaw alone, without scale or foreshortening, and screen_of_ground undoes it: at yaw
// 90 the offset (1, 0) becomes (0, -1) and turns back into (1, 0).
gfx::Vec2 TiltCamera::ground_of_screen(float a, float b) const {
    const auto t = memo::sin_cos(yaw);
    return {a * t.cos + b * t.sin, b * t.cos - a * t.sin};
}

gfx::Vec2 TiltCamera::screen_of_ground(float a, float b) const {
    const auto t = memo::sin_cos(yaw);
    return {a * t.cos - b * t.sin, a * t.sin + b * t.cos};
}

gfx::Rect TiltCamera::ground_footprint(const Viewport& viewport, const gfx::Rect& rect) const {
    Box box;
    // A globe is covered by a square round its centre that holds the farthest of 64 sampled
    // horizons, capped at REACH. It does not depend on `rect`.
    if (bend && bend->globe) {
        float m = 0.0f;
        const Arc arc = arc_of(*bend);
        for (int j = 0; j < 64; ++j) {
            const auto t = memo::sin_cos(static_cast<float>(j) * (360.0f / 64.0f));
            m = std::max(m, globe_horizon(*bend, arc, {t.sin, t.cos}));
        }
        m = std::min(m, REACH);
        return {bend->center.x - m, bend->center.y - m, 2.0f * m, 2.0f * m};
    }
    if (bend) {
        const auto sample = [&](float x, float y) {
            if (const auto p = pick({x, y}, viewport)) box.add(pull_in(target, *p));
        };
        // The view's edges are curves on bent ground, so its corners alone would not bound it;
        // nine points on each edge are picked, and those that miss are left out.
        for (int i = 0; i <= 8; ++i) {
            const float f = static_cast<float>(i) / 8.0f;
            sample(rect.x + rect.w * f, rect.y);
            sample(rect.x + rect.w, rect.y + rect.h * f);
            sample(rect.x + rect.w * f, rect.y + rect.h);
            sample(rect.x, rect.y + rect.h * f);
        }
        if (!box.any) return {target.x, target.y, 0.0f, 0.0f};
        return box.rect();
    }
    // On a plane, straight edges stay straight, so the four corners bound the view.
    const gfx::Vec2 corners[4] = {{rect.x, rect.y},
                                  {rect.x + rect.w, rect.y},
                                  {rect.x + rect.w, rect.y + rect.h},
                                  {rect.x, rect.y + rect.h}};
    for (const gfx::Vec2& c : corners) {
        if (const auto p = pick(c, viewport)) {
            box.add(pull_in(target, *p));
            continue;
        }
        // A corner above the horizon still has a heading, and a point REACH away from the target
        // in that heading stands in for the missing hit.
        const Ray r = ray(c, viewport);
        const float len = std::sqrt(r.dir.x * r.dir.x + r.dir.z * r.dir.z);
        if (len > 0.0f && std::isfinite(len)) {
            box.add({target.x + REACH * r.dir.x / len, target.y + REACH * r.dir.z / len});
        } else {
            box.add(target);
        }
    }
    return box.rect();
}

TiltCamera TiltCamera::first_person(gfx::Vec2 centre, float tile_px, float view_h, float yaw,
                                    std::uint8_t far_ground, const CameraTune& tune) {
    const auto half = memo::sin_cos(tune.fov / 2.0f);
    const float tan_half = half.sin / half.cos;
    // The hero is to appear a third of the half height below the middle, at y 400 in a view 600
    // high. This is the angle between that point and the view's axis.
    const float a3 = std::atan(tan_half / 3.0f);
    const float p = tune.pitch;
    const auto sp = memo::sin_cos(p);
    const float g = std::tan(a3 + p * RAD);
    // The first factor is the distance at which a map unit spans tile_px pixels. The divisor turns
    // depth at the hero into distance to the target, so at height 1 the hero has the flat view's
    // scale and at height 2 half of it.
    const float d = (0.5f * view_h / (tan_half * tile_px)) * tune.height /
                    (sp.sin * sp.sin + sp.sin * sp.cos / g);
    const auto sy = memo::sin_cos(yaw);
    // Ground distance from the hero to the point on the view's axis, which lies further ahead; the
    // target is moved forward by it.
    const float back = d * sp.cos - d * sp.sin / g;
    TiltCamera cam;
    cam.kind = TiltKind::Orbit;
    cam.target = {centre.x - back * sy.sin, centre.y - back * sy.cos};
    cam.distance = d;
    cam.pitch = p;
    cam.yaw = yaw;
    cam.fov = tune.fov;
    Bend bend;
    bend.yaw = yaw;
    bend.flat = std::max(tune.flat, 0.0f);
    bend.center = cam.target;
    if (far_ground == 1) {
        bend.radius = 60.0f / tune.strength;
        bend.angle = -60.0f;
    } else if (far_ground == 2) {
        bend.radius = globe_radius::ENV.get().value_or(40.0f) / tune.strength;
        bend.angle = -89.0f;
        bend.globe = true;
        // The globe is centred on the hero, while the other two bends start from the target ahead
        // of him.
        bend.center = centre;
    } else {
        bend.radius = 24.0f / tune.strength;
        bend.angle = 78.0f;
    }
    bend.radius = std::max(bend.radius, 0.01f);
    // cam.eye() depends on the target, distance, pitch and yaw set above. The upward curl takes no
    // horizon.
    cam.bend = far_ground == 1 || far_ground == 2 ? bend.with_horizon(cam.eye()) : bend;
    return cam;
}

// --- Homography, north, billboards ----------------------------------------------

std::optional<gfx::Vec2> Homography::apply(gfx::Vec2 s) const {
    const float x = h[0] * s.x + h[1] * s.y + h[2];
    const float y = h[3] * s.x + h[4] * s.y + h[5];
    const float z = h[6] * s.x + h[7] * s.y + h[8];
    // Here the screen point lies on the line that maps to infinity, so it has no ground position.
    if (std::fabs(z) <= 0.000000001f) return std::nullopt;
    return gfx::Vec2{x / z, y / z};
}

// Finds the eight free numbers of the map from screen to ground, the ninth being fixed at 1.
// Multiplying out the division gives two linear equations for each pair of points, hence eight
// rows with the right side in column 8.
std::optional<Homography> solve_homography(const std::array<gfx::Vec2, 4>& screen,
                                           const std::array<gfx::Vec2, 4>& ground) {
    double m[8][9];
    for (int i = 0; i < 4; ++i) {
        const double sx = screen[i].x;
        const double sy = screen[i].y;
        const double gx = ground[i].x;
        const double gy = ground[i].y;
        const double r0[9] = {sx, sy, 1, 0, 0, 0, -gx * sx, -gx * sy, gx};
        const double r1[9] = {0, 0, 0, sx, sy, 1, -gy * sx, -gy * sy, gy};
        std::copy(r0, r0 + 9, m[2 * i]);
        std::copy(r1, r1 + 9, m[2 * i + 1]);
    }
    for (int c = 0; c < 8; ++c) {
        // Takes the largest remaining entry as pivot to limit rounding. A pivot near zero or NaN
        // means the points do not fix a map, for instance when corners coincide.
        int best = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[best][c])) best = r;
        if (!(std::fabs(m[best][c]) >= 1e-12)) return std::nullopt;
        if (best != c) std::swap(m[best], m[c]);
        // Clears the column above the pivot as well as below, so the matrix ends up diagonal and
        // each unknown is a single division.
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = m[r][c] / m[c][c];
            if (f == 0.0) continue;
            for (int k = c; k < 9; ++k) m[r][k] -= f * m[c][k];
        }
    }
    Homography out;
    for (int i = 0; i < 8; ++i) out.h[i] = static_cast<float>(m[i][8] / m[i][i]);
    out.h[8] = 1.0f;
    return out;
}

std::optional<Homography> ground_homography(const TiltCamera& camera, const Viewport& v) {
    const std::array<gfx::Vec2, 4> corners = {
        gfx::Vec2{v.x, v.y}, {v.x + v.w, v.y}, {v.x + v.w, v.y + v.h}, {v.x, v.y + v.h}};
    std::array<gfx::Vec2, 4> ground;
    for (int i = 0; i < 4; ++i) {
        const auto g = camera.pick(corners[i], v);
        // A single corner without ground, such as one above the horizon, leaves too few pairs.
        if (!g) return std::nullopt;
        ground[i] = *g;
    }
    return solve_homography(corners, ground);
}

std::optional<gfx::Vec2> north_on_screen(const TiltCamera& camera, const Viewport& viewport) {
    gfx::Vec2 anchor = camera.target;
    if (camera.kind == TiltKind::Eye) {
        const auto t = memo::sin_cos(camera.yaw);
        // The eye set-up in the camera code puts the target at the eye's own map point, so the
        // anchor moves 3 units forward to lie in front of the eye.
        anchor = {anchor.x - 3.0f * t.sin, anchor.y - 3.0f * t.cos};
    }
    const glm::mat4 vp = to_glm(camera.view_proj(viewport));
    const Screen a = project(vp, viewport, {anchor.x, 0.0f, anchor.y});
    // North is smaller map y, so the direction on the screen is that of a step of one unit from
    // the anchor.
    const Screen b = project(vp, viewport, {anchor.x, 0.0f, anchor.y - 1.0f});
    if (a.behind || b.behind) return std::nullopt;
    const float dx = b.at.x - a.at.x;
    const float dy = b.at.y - a.at.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Two points that project onto each other give a zero vector, which differs from none, the
    // answer for points behind the eye.
    if (!(len > 0.0f) || !std::isfinite(len)) return gfx::Vec2{0.0f, 0.0f};
    return gfx::Vec2{dx / len, dy / len};
}

gfx::Mat4 billboard_model_about_at(gfx::Vec2 anchor, gfx::Vec2 pivot, float tile_px, float pitch,
                                   float yaw, float k, gfx::Vec3 at) {
    const float s = k / tile_px;
    const auto p = memo::sin_cos(pitch);
    const auto y = memo::sin_cos(yaw);
    // The image's x axis runs along the camera's right and its y axis along the camera's down, so
    // the sprite faces the view squarely. `c3` then puts the anchor pixel at `at`.
    const glm::vec3 c0 = s * glm::vec3(y.cos, 0.0f, -y.sin);
    const glm::vec3 c1 = s * glm::vec3(y.sin * p.sin, -p.cos, y.cos * p.sin);
    const glm::vec3 c3 = to_glm(at) - anchor.x * c0 - anchor.y * c1;
    glm::mat4 a(0.0f);
    a[0] = glm::vec4(c0, 0.0f);
    a[1] = glm::vec4(c1, 0.0f);
    a[3] = glm::vec4(c3, 1.0f);
    glm::mat4 b(1.0f);
    // Scaling by k about the anchor would carry the pivot away, and this shift holds it in place:
    // with k 2 and the pivot 10 pixels from the anchor, the shift is -5 and 2 * (10 - 5) is 10
    // again.
    b[3] = glm::vec4((1.0f / k - 1.0f) * (pivot.x - anchor.x),
                     (1.0f / k - 1.0f) * (pivot.y - anchor.y), 0.0f, 1.0f);
    return of_glm(a * b);
}

gfx::Mat4 billboard_model_about(float x, float y, gfx::Vec2 anchor, gfx::Vec2 pivot, float tile_px,
                                float pitch, float yaw, float k) {
    const gfx::Vec3 at{(x + anchor.x) / tile_px, 0.0f, (y + anchor.y) / tile_px};
    return billboard_model_about_at(anchor, pivot, tile_px, pitch, yaw, k, at);
}

}  // namespace ui::view25
