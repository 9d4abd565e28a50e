/*
 * Gathers the night's lights, stores them for the frame and draws daylight over the scene.
 * set_light_frame collects places and torches through point_lights, sorts them and leaves them in
 * lights::FRAME, and draw_daylight later reads them there, so the set-up has to come first for the
 * glows to match the view. Light positions and radii are in map cells, and become pixels through
 * the camera's tile_px. The lit sizes and the glow texture are kept per thread, so repeated frames
 * don't build them again.
 */
#include "ui/map/scene/lights.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "gfx/draw.h"
#include "ka/cards.h"
#include "rules/game/figures.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/army.h"
#include "rules/world/world.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/memo.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/paint.h"
#include "ui/map/scene/glows.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/world_items.h"
#include "ui/map/sky/mist.h"

namespace ui::lights {

std::size_t budget(Quality quality, std::size_t count) {
    // Capping q at 2 keeps the unsigned subtraction from wrapping: 0, 1 and 2 give 8, 4 and 0.
    // With three lights and q at 1 the answer is 3.
    const std::size_t q = std::min<std::size_t>(static_cast<std::size_t>(quality), 2);
    return std::min(8 - 4 * q, count);
}

Quality in_force() {
    return daylight::ENV_QUALITY.get().value_or(display::map_switches().light_quality);
}

}  // namespace ui::lights

namespace ui::world_view {

namespace {

using rules::world::LocationKind;

// The area is widened by the margin on each side. A strict test leaves out points lying exactly on
// the widened edge, as places are tested; torches count there.
bool inside(gfx::Vec2 p, const gfx::Rect& area, float margin, bool strict) {
    const float x0 = area.x - margin, y0 = area.y - margin;
    const float x1 = area.x + area.w + margin, y1 = area.y + area.h + margin;
    if (strict) return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Palaces, towns, castles and forts are lit only while someone is in them.
bool lit_when_held(LocationKind kind) {
    return kind == LocationKind::Palace || kind == LocationKind::Town ||
           kind == LocationKind::Castle || kind == LocationKind::Fort;
}

// The lit size of building pictures by their triple, from the sprites' light
// points; kept per art holder.
struct LitSizes {
    std::uint64_t art = 0;
    std::unordered_map<std::uint32_t, float> radius;  // type x 256 + variant
};
inline constinit local::Local<LitSizes> LIT_SIZES{[] { return LitSizes{}; }};

std::optional<float> lit_radius(const ka_art::KaArt& art, std::pair<std::uint8_t, std::uint8_t> p) {
    LitSizes& sizes = LIT_SIZES.slot();
    const std::uint64_t serial = art_serial(&art);
    // One table is kept, so a change of art serial drops it and reads the sprites again. Callers
    // that alternate between two arts would rebuild it at each switch.
    if (sizes.art != serial) {
        sizes.art = serial;
        sizes.radius.clear();
        const ka::lights::LightMap& points = art.sprite_lights();
        for (const ka::gfx::ObjectSprite& sprite : art.object_sprites().sprites) {
            if (sprite.kind != 1) continue;
            const auto found = points.find(ka::cards::sprite_key(sprite.image));
            if (found == points.end()) continue;
            // The longer side counts, so a light of 96 by 64 gives 96 / 32 = 3 cells.
            const float side =
                static_cast<float>(std::max(found->second.w, found->second.h)) / 32.0f;
            // When several sprites share a code pair, the last one read wins.
            sizes.radius.insert_or_assign(sprite.first_code * 256 + sprite.second_code, side);
        }
    }
    const auto found = sizes.radius.find(std::uint32_t{p.first} * 256 + p.second);
    if (found == sizes.radius.end()) return std::nullopt;
    return found->second;
}

// The torch's map point for a figure standing at `at` and heading to
// `toward`.
gfx::Vec2 torch_at(const ka_art::KaArt* art, std::string_view sheet, const Camera& camera,
                   gfx::Vec2 at, std::optional<gfx::Vec2> toward) {
    const float s = camera.tile_px;
    // Without art or a sheet the figure is taken to be one cell in size.
    float f = s;
    if (art != nullptr) {
        // An eighth of the sheet's width is scaled from 32 pixels to the current cell: a 256 wide
        // sheet at 32 pixels a cell gives 32.
        if (const ka_art::OptTexture tex = art->figure_sheet(sheet))
            f = static_cast<float>(tex->width()) * 0.125f * s / 32.0f;
    }
    gfx::Vec2 h;
    if (toward) {
        h = {toward->x - at.x, toward->y - at.y};
        if (camera.tilt) h = camera.tilt->screen_of_ground(h.x, h.y);
        const float sq = h.x * h.x + h.y * h.y;
        // A target on the figure's own spot has no direction; the threshold avoids dividing by
        // zero and leaves the torch without a sideways shift.
        if (sq > 0.000001f) {
            const float n = std::sqrt(sq);
            h = {h.x / n, h.y / n};
        } else {
            h = {};
        }
    }
    const float a = 0.6f * f;
    const float b = 0.4f * a;
    // Negative y is up. With f = 32 and no heading, a is 19.2 and b is 7.68, so the torch rises
    // about 25.9 pixels, or 0.81 of a 32 pixel cell. A heading moves it by up to half of b.
    const gfx::Vec2 off{h.x * b / 2.0f, h.y * b / 2.0f - 0.8660254f * b - a};
    return {at.x + off.x / s, at.y + off.y / s};
}

}  // namespace

std::vector<lights::Light> point_lights(const rules::game::Game& game, const ka_art::KaArt* art,
                                        const Camera& camera, float night) {
    std::vector<lights::Light> out;
    const rules::map::TileMap& map = game.world.map;
    const float s = camera.tile_px;
    const auto& locations = game.world.locations;
    std::vector<bool> occupied;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const rules::world::Location& l = locations[i];
        if (l.kind == LocationKind::StoneBridge || l.kind == LocationKind::WoodenBridge) continue;
        if (!location_explored(game, i)) continue;
        if (lit_when_held(l.kind) && l.garrison.empty() && l.stationed.empty()) {
            // The occupied list is asked for only when a place of these kinds has neither garrison
            // nor stationed troops, and is then reused for later places. The index check covers a
            // list shorter than the locations.
            if (occupied.empty()) occupied = rules::game::occupied_locations(game);
            if (i >= occupied.size() || !occupied[i]) continue;
        }
        const std::int32_t w = l.size.first;
        // A place less high than wide gets one more row: 3 by 2 is averaged over 3 by 3 cells,
        // while 2 by 2 stays as it is.
        const std::int32_t h = l.size.second < w ? l.size.second + 1 : l.size.second;
        gfx::Vec2 sum;
        std::int32_t n = 0;
        // Cells are counted back from the anchor towards smaller coordinates, and the light stands
        // at the mean of their centres. The clamp bounds the work for odd sizes, and a size of
        // zero or less falls through to the anchor's own centre.
        for (std::int32_t j = 0; j < std::clamp(h, 0, 64); ++j) {
            for (std::int32_t k = 0; k < std::clamp(w, 0, 64); ++k) {
                const auto [cx, cy] = map.center(l.anchor.first - k, l.anchor.second - j);
                sum.x += cx;
                sum.y += cy;
                ++n;
            }
        }
        gfx::Vec2 pos;
        if (n > 0) {
            pos = {sum.x / static_cast<float>(n), sum.y / static_cast<float>(n)};
        } else {
            const auto [cx, cy] = map.center(l.anchor.first, l.anchor.second);
            pos = {cx, cy};
        }
        // The width, at least one cell, serves as the radius until the art supplies a lit size for
        // the picture.
        float radius = static_cast<float>(std::max(w, 1));
        if (art != nullptr) {
            if (const auto r = lit_radius(*art, l.picture)) radius = *r;
        }
        // The margin is the light's own radius in pixels, so a place just outside the view still
        // lights the part of the ground it reaches.
        if (!inside(camera.screen_at(pos), camera.area, s * radius, true)) continue;
        // The index i ties the light to its location. Torches store 0 there, so check the kind
        // before using it.
        out.push_back({lights::LightKind::Place, i, pos, radius, night});
    }

    const auto torch = [&](gfx::Vec2 at) {
        if (!inside(camera.screen_at(at), camera.area, TORCH_RADIUS * s, false)) return;
        out.push_back({lights::LightKind::Torch, 0, at, TORCH_RADIUS, night});
    };
    for (const rules::world::Army& army : game.world.armies) {
        if (army.ship != 0) continue;
        const rules::map::Tile t = army.tile(map);
        if (!game.fog.explored(t.x, t.y) || rules::game::army_hidden(game, army)) continue;
        const std::optional<rules::game::Figure> figure = rules::game::army_figure(army);
        if (!figure) continue;
        const gfx::Vec2 at = vec_of(rules::game::army_display_pos(game, army));
        std::optional<gfx::Vec2> toward;
        // An army with a path leans its torch towards the next cell; one without a path holds it
        // straight above.
        if (!army.path.empty()) {
            const auto [nx, ny] = map.center(army.path.front().first, army.path.front().second);
            toward = gfx::Vec2{nx, ny};
        }
        torch(torch_at(art, figure->name, camera, at, toward));
    }
    if (!rules::game::hero_hidden(game) && !rules::game::hero_aboard(game) && !eyes_view()) {
        const gfx::Vec2 at = vec_of(rules::game::hero_shown_point(game));
        // The heading on display is preferred, and the standing heading is used only when there is
        // none.
        std::optional<rules::game::Point> heading = rules::game::display_heading(game);
        if (!heading) heading = rules::game::standing_heading(game);
        std::optional<gfx::Vec2> toward;
        if (heading) toward = vec_of(*heading);
        torch(torch_at(art, rules::game::hero_figure(game).name, camera, at, toward));
    }
    return out;
}

void sort_lights(std::vector<lights::Light>& lights, const Camera& camera) {
    // The view's centre in map cells: scroll 320 and size 640 at 32 pixels a cell give (320 + 320)
    // / 32 = 20.
    const gfx::Vec2 c{(camera.scroll.x + camera.size.x / 2.0f) / camera.tile_px,
                      (camera.scroll.y + camera.size.y / 2.0f) / camera.tile_px};
    const auto d = [c](const lights::Light& l) {
        const float dx = l.pos.x - c.x, dy = l.pos.y - c.y;
        return dx * dx + dy * dy;
    };
    std::stable_sort(lights.begin(), lights.end(),
                     [&](const lights::Light& a, const lights::Light& b) { return d(a) < d(b); });
}

void set_light_frame(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                     const std::optional<daylight::Light>& light) {
    auto frame = lights::FRAME.slot().borrow();
    // The tint is written on both paths, so a tint from an earlier frame can't linger once the
    // light is gone.
    if (!light) {
        mist::FRAME_TINT.slot() = {1.0f, 1.0f, 1.0f};
        frame->reset();
        return;
    }
    mist::FRAME_TINT.slot() = {light->colour.r, light->colour.g, light->colour.b};
    std::vector<lights::Light> list = point_lights(game, art, camera, light->night);
    sort_lights(list, camera);
    lights::Frame& f = frame->emplace();
    f.lights = std::move(list);
    f.night = light->night;
    f.quality = lights::in_force();
}

std::optional<gfx::Vec2> light_screen(const Camera& camera, gfx::Vec2 point) {
    if (!camera.tilt || !camera.tilt->bend) {
        const gfx::Vec2 p = camera.screen_at(point);
        // screen_at marks a point behind the eye with a fixed value, which becomes none here so
        // that callers don't take it for a real position.
        if (p.x == BEHIND_EYE.x && p.y == BEHIND_EYE.y) return std::nullopt;
        return p;
    }
    const view25::Bend& bend = *camera.tilt->bend;
    const gfx::Vec2 rel{point.x - bend.center.x, point.y - bend.center.y};
    float distance = 0.0f;
    // On a globe the ground falls away in every direction, so the plain distance from the centre
    // counts. Otherwise only the reach along the yaw does: at yaw 0 that is -rel.y, negative for
    // points on the near side.
    if (bend.globe) {
        distance = std::sqrt(rel.x * rel.x + rel.y * rel.y);
    } else {
        const memo::Trig::SinCos t = memo::sin_cos(bend.yaw);
        distance = -(rel.x * t.sin + rel.y * t.cos);
    }
    if (distance > bend.horizon_at(point)) return std::nullopt;
    const gfx::Vec3 w = bend.point(point);
    const gfx::Mat4 m = camera.tilt->view_proj(camera.viewport());
    const gfx::Vec4 clip = gfx::mul(m, gfx::Vec4{w.x, w.y, w.z, 1.0f});
    // This has to come before the division below, since a point at or behind the eye would divide
    // by zero or come out mirrored.
    if (clip.w <= 0.0f) return std::nullopt;
    // Clip coordinates from -1 to 1 are spread over the camera's size. Clip y grows upwards and
    // screen y downwards, hence the minus.
    return gfx::Vec2{camera.origin.x + camera.size.x * (clip.x / clip.w + 1.0f) / 2.0f,
                     camera.origin.y + camera.size.y * (1.0f - clip.y / clip.w) / 2.0f};
}

std::vector<std::uint8_t> glow_texels() {
    std::vector<std::uint8_t> out(std::size_t{GLOW_SIDE} * GLOW_SIDE * 4);
    for (std::uint32_t y = 0; y < GLOW_SIDE; ++y) {
        for (std::uint32_t x = 0; x < GLOW_SIDE; ++x) {
            // Half a texel is added to sample at texel centres, and 32 is half of GLOW_SIDE, so u
            // runs from about -0.98 to 0.98.
            const float u = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
            const float r = 1.0f - std::min(std::sqrt(u * u + v * v), 1.0f);
            // Squaring softens the fall-off: halfway to the rim r is 0.5, which gives 63 of 255.
            // The corners lie past the rim and get 0.
            const float a = std::clamp(r * r * 255.0f, 0.0f, 255.0f);
            const std::size_t at = (std::size_t{y} * GLOW_SIDE + x) * 4;
            out[at] = 255;
            out[at + 1] = 255;
            out[at + 2] = static_cast<std::uint8_t>(a);
            out[at + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

gfx::Texture glow_texture() {
    return gfx::Texture::make(GLOW_SIDE, GLOW_SIDE, glow_texels(), gfx::Filter::Linear);
}

const gfx::Texture& shared_glow() {
    // The reference returned points into this thread's slot and holds only while the slot keeps
    // its texture.
    std::optional<gfx::Texture>& glow = GLOW_TEX.slot();
    if (!glow) glow = glow_texture();
    return *glow;
}

void draw_daylight(const rules::game::Game& game, const Camera& camera,
                   const std::optional<daylight::Light>& light) {
    if (!light) return;
    const gfx::Rect& a = camera.area;
    // The multiply comes before the glows, which would otherwise be darkened along with the scene.
    chrome::multiply([&] {
        gfx::draw_rectangle(a.x, a.y, a.w, a.h,
                            {light->colour.r, light->colour.g, light->colour.b, 1.0f});
    });
    if (light->night <= 0.01f) return;
    const gfx::Texture& glow = shared_glow();
    const map_anim::Clock& anim = map_anim::clock_state();
    // Taking the map clock's lost time off keeps the glows in step with the map's animation.
    const double t = clock::now() - anim.lost;
    auto frame = lights::FRAME.slot().borrow();
    if (!*frame) return;
    const std::span<const lights::Light> list((*frame)->lights);
    glow_blend([&] { draw_place_glows(list, camera, game, t, anim.level, glow); });
}

}  // namespace ui::world_view
