// The tilted (2.5D) view's geometry: the perspective camera over the ground,
// the ground's bend towards a roll-up, a horizon or a globe, the projective
// map from screen pixels to ground points, and the billboards that stand
// sprites up facing the camera. Plain values and arithmetic: nothing here
// allocates or touches GL.
//
// World space is right-handed with y up: x is map x, y the height above the
// ground, z map y; lengths are map units, angles degrees. Sines and cosines
// of degrees come from `memo::TRIG`.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "gfx/types.h"
#include "settings/choices.h"

namespace ui::view25 {

// A screen rectangle in pixels.
using Viewport = gfx::Rect;

// A tilted view's ground shape: flat up to `flat` from `center`, then along
// a circular arc of `radius` up to `angle` (positive rolls up, negative
// curves down), then straight on along the arc's last tangent. Not `globe`:
// the bend runs along the view's forward axis u = -(sin yaw, cos yaw) only;
// `globe`: it runs radially round `center`.
struct Bend {
    std::optional<gfx::Vec3> eye;  // the eye the horizon is measured from
    gfx::Vec2 center;
    float yaw = 0.0f;
    float flat = 0.0f;
    float radius = 1.0f;
    float angle = 0.0f;
    float horizon = std::numeric_limits<float>::infinity();  // ground distance shown
    bool globe = false;

    // Field by field, floats compared exactly.
    bool operator==(const Bend&) const = default;

    struct Profile {
        float along = 0.0f;
        float height = 0.0f;
    };
    // Where ground distance `s` from the centre lies along the bend, and how high.
    Profile profile(float s) const;
    // The world point of ground point `p`.
    gfx::Vec3 point(gfx::Vec2 p) const;
    // The ground distance beyond which nothing is shown in the direction of `p`.
    float horizon_at(gfx::Vec2 p) const;
    // This bend with its horizon set as seen from `eye`.
    Bend with_horizon(gfx::Vec3 eye) const;
};

enum class TiltKind : std::uint8_t { Orbit = 0, Eye = 1 };

// A ray in world space: its origin and unit direction.
struct Ray {
    gfx::Vec3 origin;
    gfx::Vec3 dir;
};

// The perspective camera of the tilted view. `Orbit` looks at `target` from
// `distance` away; `Eye` looks from `eye_point` along yaw and pitch, with
// `target` the ground under it. Yaw 0 puts an orbit eye south (+z) of the
// target looking north; a positive pitch looks down.
struct TiltCamera {
    TiltKind kind = TiltKind::Orbit;
    gfx::Vec3 eye_point;  // the eye of an `Eye` camera
    std::optional<Bend> bend;
    gfx::Vec2 target;
    float distance = 1.0f;  // also sets the far plane
    float pitch = 55.0f;
    float yaw = 0.0f;
    float fov = 35.0f;

    bool operator==(const TiltCamera&) const = default;

    gfx::Vec3 eye() const;
    // Projection times view (clip z from -1 to 1), column-major.
    gfx::Mat4 view_proj(const Viewport& viewport) const;
    // The picking ray through a screen point.
    Ray ray(gfx::Vec2 screen, const Viewport& viewport) const;
    // The ground point (map units) under a screen point, or none.
    std::optional<gfx::Vec2> pick(gfx::Vec2 screen, const Viewport& viewport) const;
    // A direction between screen axes and map axes, turned by the yaw; each
    // undoes the other.
    gfx::Vec2 ground_of_screen(float a, float b) const;
    gfx::Vec2 screen_of_ground(float a, float b) const;
    // The ground box (map units) seen through `rect`, reaching at most 240
    // units from the target.
    gfx::Rect ground_footprint(const Viewport& viewport, const gfx::Rect& rect) const;

    // The hero camera behind the hero's back: `centre` shows one third of the
    // way from the view's middle to its bottom edge. `far_ground`: 0 up, 1
    // horizon, 2 globe.
    static TiltCamera first_person(gfx::Vec2 centre, float tile_px, float view_h, float yaw,
                                   std::uint8_t far_ground, const CameraTune& tune);
};

// The ground reach of footprints and of rays that miss.
inline constexpr float REACH = 240.0f;

// A screen-to-ground projective map, row by row, h22 = 1: the effects take
// its rows as the uniforms HomRow0, HomRow1 and HomRow2.
struct Homography {
    std::array<float, 9> h{};
    gfx::Vec3 row(int i) const { return {h[i * 3], h[i * 3 + 1], h[i * 3 + 2]}; }
    // The ground point of a screen point; none where |z| <= 1e-9.
    std::optional<gfx::Vec2> apply(gfx::Vec2 screen) const;
};

// The map taking four screen points to four ground points, solved in
// double precision; none when the system is singular.
std::optional<Homography> solve_homography(const std::array<gfx::Vec2, 4>& screen,
                                           const std::array<gfx::Vec2, 4>& ground);
// From the viewport's four corner picks (top-left, top-right, bottom-right,
// bottom-left); none when a corner misses the ground or the system is singular.
std::optional<Homography> ground_homography(const TiltCamera& camera, const Viewport& viewport);

// The unit screen direction (y down) of map north at the camera's anchor;
// none when the anchor or its neighbour lies behind the eye.
std::optional<gfx::Vec2> north_on_screen(const TiltCamera& camera, const Viewport& viewport);

// The model matrix standing a sprite (pixels x right, y down) on world
// point `at`, facing the view of that pitch and yaw: the anchor pixel lands
// on `at`, k scales the sprite about the pivot.
gfx::Mat4 billboard_model_about_at(gfx::Vec2 anchor, gfx::Vec2 pivot, float tile_px, float pitch,
                                   float yaw, float k, gfx::Vec3 at);
// The same for a sprite whose top-left corner is (x, y) in map pixels.
gfx::Mat4 billboard_model_about(float x, float y, gfx::Vec2 anchor, gfx::Vec2 pivot, float tile_px,
                                float pitch, float yaw, float k);

}  // namespace ui::view25
