/*
 * Lays the fog over the map, clears it gradually where a place is being shown, and rings a place
 * that needs no clearing. draw_fog, draw_showing and draw_known_place are the entry points; they
 * run their flat versions through the ground pass, so the same screen arithmetic serves flat and
 * tilted cameras. The mist setting decides who shows a clearing: with mist, draw_fog_flat merges
 * it into the fog layer, and without mist draw_showing_flat draws a veil over the plain fog. Both
 * must therefore agree on which modes count as mist.
 */
#include "ui/map/scene/fog.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/draw.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "runtime/frame_probe.h"
#include "ui/core/switches.h"
#include "ui/core/trailer.h"
#include "ui/display/display_follow.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/sharp.h"
#include "ui/map/scene/frame_ctx.h"
#include "ui/map/scene/slots.h"
#include "ui/map/scene/stages.h"
#include "ui/map/scene/visibility.h"
#include "ui/map/sky/mist.h"

namespace ui::world_view {

namespace {

constexpr gfx::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// Runs a flat fog routine for the camera: flat as it is; tilted under the
// ground matrix at PASS 0, as it is at 1, not at all at 2.
template <class F>
void through_pass(const Camera& camera, F&& flat) {
    ground(camera, std::forward<F>(flat));
}

}  // namespace

bool mist_on() {
    const auto mode = static_cast<std::uint8_t>(display::map_switches().mist);
    // Modes outside 1 to 3 get plain fog; draw_showing_flat tests the exact opposite, so the two
    // must change together.
    return mode >= 1 && mode <= 3;
}

float row_of(const Camera& camera) {
    // The distance between rows as a share of the tile width: at 32 pixels a tile, square rows lie
    // 22 pixels apart and the others about 27.7.
    return camera.square ? 0.6875f : 0.8660254f;
}

bool fog_wanted() {
    if (trailer_nofog::NOFOG.get()) return false;
    // Fog is left out just for a configured shot that says so; without a configuration or a shot
    // it stays.
    const auto& config = trailer::CONFIG::get();
    if (config && config->kind == trailer::Kind::Shot && config->shot && !config->shot->fog)
        return false;
    return true;
}

MapBox map_box(const Camera& camera, std::int32_t width, std::int32_t height) {
    const float z = camera.tile_px;
    const float row = row_of(camera);
    MapBox b;
    // Cell centres lie on whole numbers, so the map's edge is half a cell further out. With 100
    // columns of 32 pixels, no scroll and no origin, the box runs from -16 to 3184.
    b.left = -0.5f * z - camera.scroll.x + camera.origin.x;
    b.right = (static_cast<float>(width) - 0.5f) * z - camera.scroll.x + camera.origin.x;
    b.top = -0.5f * row * z - camera.scroll.y + camera.origin.y;
    b.bottom = (static_cast<float>(height) - 0.5f) * row * z - camera.scroll.y + camera.origin.y;
    return b;
}

gfx::Rect view_rect(const Camera& camera) {
    return {camera.origin.x, camera.origin.y, camera.size.x, camera.size.y};
}

gfx::Rect view_cells(const Camera& camera) {
    const float z = camera.tile_px;
    const float row = row_of(camera);
    // The added half moves from centre-based map positions to cells counted from the map's edge,
    // where cell 0 spans 0 to 1. A view that begins at the left edge, at scroll -0.5 tiles, so
    // starts at 0.
    return {camera.scroll.x / z + 0.5f, camera.scroll.y / (z * row) + 0.5f, camera.size.x / z,
            camera.size.y / (z * row)};
}

Camera seen_ground(const Camera& camera) {
    // A flat or bent camera is passed through unchanged; otherwise the view is replaced by the
    // stretch of ground in bar_footprint.
    if (!camera.tilt || camera.tilt->bend) return camera;
    const gfx::Rect& f = camera.bar_footprint;
    const float z = camera.tile_px;
    // An empty, infinite or NaN footprint would spoil the sizes derived from it, so the camera is
    // then kept as it is.
    if (!(std::isfinite(f.x) && std::isfinite(f.y) && f.w > 0.0f && f.h > 0.0f &&
          std::isfinite(f.w) && std::isfinite(f.h)))
        return camera;
    Camera c = camera;
    c.scroll = {f.x * z, f.y * z};
    // The origin moves by as much as the scroll, so map points keep their screen places. If the
    // scroll goes from 320 to 256, the origin goes from 0 to -64, and a point at 320 still lands
    // on 0.
    c.origin = {camera.origin.x + c.scroll.x - camera.scroll.x,
                camera.origin.y + c.scroll.y - camera.scroll.y};
    c.size = {f.w * z, f.h * z};
    return c;
}

std::vector<gfx::Rect> margins(gfx::Rect view, const MapBox& box) {
    const float vr = view.x + view.w;
    const float vb = view.y + view.h;
    // All four edges are clamped into the view, so a box wholly outside still gives strips that
    // cover the view once. With a view from 0 to 100 and a box from 10 to 80, the side strips are
    // 10 and 20 wide.
    const float xl = std::min(vr, std::max(box.left, view.x));
    const float xr = std::min(vr, std::max(view.x, box.right));
    const float yt = std::min(vb, std::max(view.y, box.top));
    const float yb = std::min(vb, std::max(box.bottom, view.y));
    std::vector<gfx::Rect> out;
    const auto add = [&](gfx::Rect r) {
        if (r.w > 0.0f && r.h > 0.0f) out.push_back(r);
    };
    // The side strips take the full height and the other two just the width between them, so no
    // corner is painted twice.
    add({view.x, view.y, xl - view.x, view.h});
    add({xr, view.y, vr - xr, view.h});
    add({xl, view.y, xr - xl, yt - view.y});
    add({xl, yb, xr - xl, vb - yb});
    return out;
}

void draw_fog_flat(const Camera& view, const rules::game::Game& game, Shows shows, double now) {
    if (!fog_wanted()) return;
    const Camera camera = seen_ground(view);
    const rules::fog::Fog& fog = game.fog;
    const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
    const MapBox box = map_box(camera, game.world.map.width, game.world.map.height);
    const gfx::Rect dest = view_rect(camera);
    const gfx::Rect cells = view_cells(camera);
    const bool extend = display::map_switches().extend_edge;
    if (!mist_on()) {
        if (!extend) {
            minimap::draw_fog_boxed(fog, hidden, box.left, box.top, box.right, box.bottom);
            // The boxed fog ends at the map's edge, so the rest of the view is blacked out
            // separately.
            for (const gfx::Rect& r : margins(dest, box))
                gfx::draw_rectangle(r.x, r.y, r.w, r.h, BLACK);
        } else {
            minimap::draw_fog_extended(fog, hidden, dest, cells);
        }
        return;
    }
    // Checked before the product below, where a negative side would turn into a huge unsigned
    // count.
    if (!fog.enabled || fog.width < 1 || fog.height < 1) return;
    const std::size_t n =
        static_cast<std::size_t>(fog.width) * static_cast<std::size_t>(fog.height);
    const std::optional<std::vector<float>> reveal = reveal_darkness(shows, n, now);
    std::optional<gfx::Texture> texture;
    // Darkness values from a running clearing are merged into a layer of their own; without them
    // the layer of the shared SHOWN slot is used. If neither yields a texture, no mist is drawn.
    if (reveal) {
        if (auto merged = minimap::fog_layer_over(fog, hidden, *reveal)) texture = merged->first;
    } else if (auto plain = minimap::SHOWN.slot().layer(fog, hidden)) {
        texture = plain->texture;
    }
    if (!texture) return;
    const bool bent = camera.tilt && camera.tilt->bend.has_value();
    const gfx::Vec3 tint = bent ? mist::FRAME_TINT.slot() : gfx::Vec3{1.0f, 1.0f, 1.0f};
    // Billows need a tilted camera; a flat one with the same setting gets the ordinary mist.
    const bool billows =
        camera.tilt.has_value() && display::map_switches().mist == mist::MistMode::Billows;
    frame_probe::time(frame_probe::Stage::Mist, [&] {
        if (billows)
            mist::draw_billows(*texture, dest, cells, 1.0f, tint);
        else
            mist::draw(*texture, dest, cells, tint);
    });
}

void draw_fog(const Camera& camera, const rules::game::Game& game, Shows shows, double now) {
    // For a tilted camera in_view calls this with a camera of its own choosing, so the step must
    // draw with c and not with the outer camera.
    const auto step = [&](const Camera& c) {
        through_pass(c, [&] { draw_fog_flat(c, game, shows, now); });
    };
    if (!camera.tilt) {
        step(camera);
        return;
    }
    in_view(camera, step);
}

std::uint8_t veil_alpha_at(std::uint8_t before, std::uint8_t after, float f) {
    const float d = std::clamp(static_cast<float>(before) * f, 0.0f, 255.0f);
    const auto target = static_cast<std::uint8_t>(d);
    // Stops where the fog beneath is already dark enough, and also keeps the division below from
    // reaching zero when after is 255.
    if (target <= after) return 0;
    // Solves for the alpha that, laid over after, gives target, rounded up so that it does not
    // fall short. With before 200, after 100 and f 0.75 the target is 150, and 50 * 255 / 155 =
    // 82.3 becomes 83.
    const double a = std::ceil((target - after) * 255.0 / (255.0 - after));
    return static_cast<std::uint8_t>(std::min(a, 255.0));
}

std::vector<std::uint8_t> veil_at(const Showing& show, double p) {
    // Starts from the stored veil and changes nothing but the alpha of the listed cells; without a
    // veil the result is empty and the bounds test skips all cells.
    std::vector<std::uint8_t> out = show.veil ? show.veil->rgba : std::vector<std::uint8_t>{};
    // Fast at first and slow at the end: halfway through, u is already 0.75.
    const double u = 1.0 - (1.0 - p) * (1.0 - p);
    for (const Showing::Entry& e : show.cells) {
        const std::size_t i = e.cell;
        if (i >= show.before.size() || i >= show.after.size() || i * 4 + 3 >= out.size()) continue;
        // The clearing spreads outwards behind a soft edge 2.5 wide. With reach 10 and u 0.75 the
        // edge is centred on 7.5: distance 6.25 is fully clear, 7.5 half veiled, 8.75 still fully
        // veiled.
        const float f =
            std::clamp(static_cast<float>((e.distance - show.reach * u) / 2.5 + 0.5), 0.0f, 1.0f);
        out[i * 4 + 3] = veil_alpha_at(show.before[i], show.after[i], f);
    }
    return out;
}

void draw_showing_flat(const Camera& camera, const rules::game::Game& game, Shows shows,
                       double now) {
    if (!fog_wanted()) return;
    const auto mode = static_cast<std::uint8_t>(display::map_switches().mist);
    const bool draw = mode == 0 || mode > 3;
    const bool extend = display::map_switches().extend_edge;
    const MapBox box = map_box(camera, game.world.map.width, game.world.map.height);
    for (const auto& shared : shows) {
        if (!shared || !shared->texture) continue;
        const Showing& show = *shared;
        gfx::Texture texture = *show.texture;
        // Before the start, and at progress 0, the texture is used as it stands; once dissolved,
        // the showing is skipped and the fog below is seen alone.
        if (show.started) {
            const double p = dissolved(show, now);
            if (p >= 1.0) continue;
            if (p > 0.0 && show.veil) texture.update(veil_at(show, p));
        }
        if (!draw) continue;
        if (!extend) {
            sharp::plain_draw();
            gfx::DrawTextureParams params;
            params.dest_size = gfx::Vec2{box.right - box.left, box.bottom - box.top};
            gfx::draw_texture_ex(texture, box.left, box.top, gfx::WHITE, params);
        } else {
            // The view can reach past the map, and clamping then carries the colour of the border
            // cells outwards instead of repeating the map.
            texture.set_wrap(gfx::Wrap::Clamp);
            const Camera seen = seen_ground(camera);
            const gfx::Rect dest = view_rect(seen);
            gfx::DrawTextureParams params;
            params.source = view_cells(seen);
            params.dest_size = gfx::Vec2{dest.w, dest.h};
            gfx::draw_texture_ex(texture, dest.x, dest.y, gfx::WHITE, params);
        }
    }
}

void draw_showing(const Camera& camera, const rules::game::Game& game, Shows shows, double now) {
    through_pass(camera, [&] { draw_showing_flat(camera, game, shows, now); });
}

std::optional<RingLook> ring_look(const Showing& show, double now) {
    // The ring is for a started showing without a texture; one with a texture has a veil to clear
    // instead.
    if (!show.started || show.texture) return std::nullopt;
    // The ring waits 0.8 s after the start and fades in over 0.3 s, so 0.95 s after the start the
    // fade is 0.5.
    const double e = now - show.started->at - 0.8;
    if (!(e >= 0.0)) return std::nullopt;
    const float a = static_cast<float>(std::min(e / 0.3, 1.0));
    // Swings between 0.5 and 1 one and a half times a second, so the ring dims but never goes out.
    const float pulse =
        static_cast<float>(0.25 * std::sin(e * 2.0 * std::numbers::pi * 1.5) + 0.75);
    return RingLook{a, pulse};
}

void draw_known_place_flat(const Showing& show, double now, const Camera& camera) {
    const std::optional<RingLook> look = ring_look(show, now);
    if (!look) return;
    const float z = camera.tile_px;
    const gfx::Vec2 c{show.centre.x * z - camera.scroll.x + camera.origin.x,
                      show.centre.y * z - camera.scroll.y + camera.origin.y};
    const float rx = z * show.radius;
    // Flattened by the row spacing, so the ring matches the map's cells and is a circle in cell
    // terms.
    const float ry = row_of(camera) * rx;
    constexpr int SEGMENTS = 72;
    const auto ellipse = [&](float width, gfx::Color colour) {
        for (int i = 0; i < SEGMENTS; ++i) {
            const double a0 = 2.0 * std::numbers::pi * i / SEGMENTS;
            const double a1 = 2.0 * std::numbers::pi * (i + 1) / SEGMENTS;
            gfx::draw_line(c.x + rx * static_cast<float>(std::cos(a0)),
                           c.y + ry * static_cast<float>(std::sin(a0)),
                           c.x + rx * static_cast<float>(std::cos(a1)),
                           c.y + ry * static_cast<float>(std::sin(a1)), width, colour);
        }
    };
    // The wider dark line goes first and shows 0.75 pixels on either side of the red one; it fades
    // in but does not pulse, which keeps the outline steady.
    ellipse(4.0f, {0.0f, 0.0f, 0.0f, 0.5f * look->fade});
    ellipse(2.5f, {0.95f, 0.15f, 0.1f, 0.9f * look->fade * look->pulse});
}

void draw_known_place(const Showing& show, double now, const Camera& camera) {
    through_pass(camera, [&] { draw_known_place_flat(show, now, camera); });
}

}  // namespace ui::world_view
