/*
 * Draws the armies, the hero, a simple painted ship and the ring marks on the ground. For a figure
 * the game state gives position, heading and animation frame, and the figure art is tried first;
 * if it draws nothing, a painted ship or a unit picture takes its place. Idle frames are kept per
 * army in shared state, so that a figure can hold its pose while game time runs. Positions are map
 * points that pass through the camera before anything is painted.
 */
#include "ui/map/scene/figures.h"

#include <cmath>
#include <numbers>

#include "gfx/draw.h"
#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/idle.h"
#include "ui/art/assets.h"
#include "ui/display/map_anim.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/scene/standing.h"
#include "ui/map/scene/world_items.h"
#include "ui/text/text.h"

namespace ui::world_view {

namespace {

constexpr gfx::Color HULL{0.42f, 0.26f, 0.12f, 1.0f};
constexpr gfx::Color WATER_SHADOW{0.0f, 0.1f, 0.2f, 0.35f};
constexpr gfx::Color MAST{0.3f, 0.2f, 0.1f, 1.0f};
constexpr int SEGMENTS = 24;

// Point i of 24 on the ellipse: i = 6 is a quarter turn, at (c.x, c.y + ry). i = 24 comes back to
// the start, which closes the shapes built from i and i + 1.
gfx::Vec2 around(gfx::Vec2 c, float rx, float ry, int i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
    return {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
}

void filled_ellipse(gfx::Vec2 c, float rx, float ry, gfx::Color colour) {
    for (int i = 0; i < SEGMENTS; ++i)
        paint::triangle(c, around(c, rx, ry, i), around(c, rx, ry, i + 1), colour);
}

void ellipse_outline(gfx::Vec2 c, float rx, float ry, float thickness, gfx::Color colour) {
    for (int i = 0; i < SEGMENTS; ++i) {
        const gfx::Vec2 a = around(c, rx, ry, i);
        const gfx::Vec2 b = around(c, rx, ry, i + 1);
        paint::line(a.x, a.y, b.x, b.y, thickness, colour);
    }
}

// A counted wait and an endless one both mean that time passes without a path.
bool hero_waits(const rules::game::Game& game) {
    return game.wait_ticks > 0 || game.endless_wait.has_value();
}

// The walk clock of 10 frames a second over 8 columns.
std::uint32_t walk_clock() {
    // At 1.25 seconds the clock is at step 12, and 12 & 7 gives column 4. The mask needs the
    // column count to be a power of two.
    const double f = std::floor(map_anim::now() * 10.0);
    return static_cast<std::uint32_t>(sat<std::int64_t>(f) & 7);
}

}  // namespace

// Only a negative attitude gets the dark sail; zero counts with the positive ones.
gfx::Color army_sail(const rules::world::Army& army) {
    return army.attitude < 0 ? gfx::Color{0.15f, 0.12f, 0.12f, 1.0f}
                             : gfx::Color{0.92f, 0.90f, 0.82f, 1.0f};
}

std::int64_t anim_now_ms() {
    return sat<std::int64_t>(map_anim::now() * 1000.0);
}

// Picks between three sources. A standing army or one without an idle entry uses its walk frame,
// or 0 when it has none. While the hero neither travels nor waits, the idle animation runs and its
// frame is stored. Otherwise a walking army shows its walk frame, and one at rest keeps the last
// stored idle frame.
std::uint32_t army_frame(const rules::game::Game& game, const rules::world::Army& army,
                         std::int64_t now_ms) {
    const std::optional<std::uint64_t> walk = rules::game::army_walk_frame(game, army);
    const auto walking = static_cast<std::uint32_t>(walk.value_or(0));
    if (army.mind.standing) return walking;
    auto& idle = IDLE.slot();
    const auto entry = idle.find(army.uid);
    if (entry == idle.end()) return walking;
    if (game.path.empty() && !hero_waits(game)) {
        const std::int64_t elapsed = now_ms - entry->second.start;
        const std::uint8_t frame =
            army.ship != 0 ? rules::idle::ship_idle_frame(elapsed, army.idle_offset)
                           : rules::idle::idle_frame(army.figure, elapsed, army.idle_offset);
        // Stored for the branch at the end, which freezes the figure on this frame once the hero
        // moves or waits.
        entry->second.frame = frame;
        return frame;
    }
    if (walk) return walking;
    return entry->second.frame;
}

// The heading of a movement wins over the standing one; with neither it keeps its default. On foot
// a hero who is not moving shows frame 0.
HeroPose hero_pose(const rules::game::Game& game) {
    HeroPose pose;
    const std::optional<rules::game::Point> moving = rules::game::display_heading(game);
    if (moving) {
        pose.heading = vec_of(*moving);
    } else if (const auto standing = rules::game::standing_heading(game)) {
        pose.heading = vec_of(*standing);
    }
    if (rules::game::hero_aboard(game)) {
        // The ship's idle animation plays only with no path, no wait and no location entered; in
        // the other cases the ship follows the walk clock, or shows frame 0 when not moving.
        if (!game.path.empty() || hero_waits(game) || game.location) {
            pose.frame = moving ? walk_clock() : 0;
        } else {
            pose.frame = rules::idle::hero_ship_idle_frame(anim_now_ms());
        }
        return pose;
    }
    pose.frame = moving ? walk_clock() : 0;
    return pose;
}

bool eyes_camera(const Camera& camera) {
    return camera.tilt && camera.tilt->kind == view25::TiltKind::Eye;
}

void draw_army(const rules::game::Game& game, const rules::world::Army& army,
               const assets::Assets* assets, const ka_art::KaArt* art, const Camera& camera) {
    if (rules::game::army_hidden(game, army)) return;
    std::optional<gfx::Vec2> heading;
    if (!army.path.empty()) {
        // The army faces the centre of the first tile left on its path; without a path the heading
        // stays empty.
        heading = vec_of(game.world.map.center(army.path.front().first, army.path.front().second));
    }
    const gfx::Vec2 at = vec_of(rules::game::army_display_pos(game, army));
    const std::uint32_t frame = army_frame(game, army, anim_now_ms());
    const gfx::Vec2 p = flat_point(camera, at);
    const std::optional<rules::game::Figure> figure = rules::game::army_figure(army);
    if (figure && figure->ship) {
        // A figure known to be a ship falls back to the painted ship, not to the picture of a
        // unit.
        if (!draw_figure(art, figure->name, at, heading, frame, camera, true))
            draw_ship(camera, at.x, at.y, army_sail(army));
    } else if (!figure || !draw_figure(art, figure->name, at, heading, frame, camera, false)) {
        if (assets != nullptr && !army.troops.empty()) {
            assets->draw_unit(army.troops.front().unit.value, army.attitude < 0, p.x, p.y - 8.0f,
                              26.0f);
        }
    }
    // Drawn after either kind of figure, so a chasing army shows its mark even when no picture was
    // found.
    if (army.chasing) {
        widgets::text_centered("!", p.x + 14.0f, p.y - 30.0f, 26.0f,
                               {CHASE_MARK.r, CHASE_MARK.g, CHASE_MARK.b, SPRITE_VIS.slot()});
    }
}

void draw_hero(const rules::game::Game& game, const assets::Assets* assets,
               const ka_art::KaArt* art, const Camera& camera) {
    // The eye camera leaves the hero out altogether.
    if (eyes_camera(camera) || rules::game::hero_hidden(game)) return;
    const HeroPose pose = hero_pose(game);
    const gfx::Vec2 at = vec_of(rules::game::hero_shown_point(game));
    const rules::game::Figure figure = rules::game::hero_figure(game);
    if (draw_figure(art, figure.name, at, pose.heading, pose.frame, camera, figure.ship)) return;
    if (figure.ship) {
        draw_ship(camera, at.x, at.y, HERO_SAIL);
        return;
    }
    // Last resort on foot: the first member of the squad stands for the hero, and an empty squad
    // draws nothing.
    if (assets != nullptr && !game.squad.empty()) {
        const gfx::Vec2 p = flat_point(camera, at);
        assets->draw_unit(game.squad.front().def.value, false, p.x, p.y - 10.0f, 30.0f);
    }
}

void draw_ship(const Camera& camera, float x, float y, gfx::Color sail) {
    // The sizes below are for tiles of 32 pixels; at 64 pixels s is 2 and the ship doubles.
    const float s = camera.tile_px / 32.0f;
    const gfx::Vec2 p = flat_point(camera, {x, y});
    const float a = p.x;
    const float b = p.y;
    const float vis = SPRITE_VIS.slot();
    const auto faded = [vis](gfx::Color c) { return gfx::Color{c.r, c.g, c.b, c.a * vis}; };
    // Painted from the back forwards: shadow, hull, mast, sail. Each colour's alpha is multiplied
    // by the current sprite visibility, so the whole ship fades together.
    filled_ellipse({a, b + 7.0f * s + 2.0f * s}, 1.1f * 18.0f * s, 4.0f * s, faded(WATER_SHADOW));
    const float m = 18.0f * s;
    const float top = b - 1.4f * s;
    const float keel = b + 7.0f * s;
    const gfx::Color hull = faded(HULL);
    // A rectangle with a triangle at each end makes a hull that narrows downwards: at s = 1 it is
    // 36 wide at the top and 25.2 at the keel.
    paint::fill({a - 0.7f * m, top, 1.4f * m, keel - top}, hull);
    paint::triangle({a - m, top}, {a - 0.7f * m, top}, {a - 0.7f * m, keel}, hull);
    paint::triangle({a + m, top}, {a + 0.7f * m, top}, {a + 0.7f * m, keel}, hull);
    // The mast keeps a thickness of at least 1 when zoomed far out.
    paint::line(a, top, a, top - 30.0f * s, 2.0f * std::max(s, 0.5f), faded(MAST));
    paint::triangle({a + 1.0f, top - 28.0f * s}, {a + 1.0f, top - 6.0f * s},
                    {a + 16.0f * s, top - 8.0f * s}, faded(sail));
}

void draw_mark(const Camera& camera, float x, float y, std::string_view ring, gfx::Color colour) {
    const float s = camera.tile_px / 32.0f;
    const gfx::Vec2 p = flat_point(camera, {x, y});
    const std::optional<gfx::Texture> texture = chrome::win_fx(ring, 2);
    // Without the ring texture a plain outline marks the spot, slightly smaller than the ring and
    // not turning.
    if (!texture) {
        ellipse_outline(p, 15.0f * s, 10.0f * s, 1.0f, colour);
        return;
    }
    const double turns = std::floor(map_anim::now() * 10.0);
    // The ring turns in ten steps a second. 64 steps make a full turn, so one round takes 6.4
    // seconds; after 2 seconds the angle is 20 steps, about 1.96 radians. A clock value that is
    // not finite leaves the ring unturned.
    const float angle = static_cast<float>(std::isfinite(turns) ? turns : 0.0) * 0.09817477f;
    chrome::ground_ring(*texture, {p.x - 16.0f * s, p.y - 11.0f * s, 32.0f * s, 22.0f * s}, colour,
                        angle);
}

}  // namespace ui::world_view
