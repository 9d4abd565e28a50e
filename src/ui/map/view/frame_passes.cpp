#include "ui/map/view/frame_passes.h"

#include <algorithm>
#include <cmath>

#include "rules/game/game.h"
#include "rules/game/step.h"
#include "rules/world/clock.h"
#include "ui/display/scale.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/view/map_view.h"

namespace ui::world_view {

namespace {

gfx::Vec2 tile_point(const rules::game::Game& game, rules::map::Tile t) {
    const auto [x, y] = game.world.map.center(t.x, t.y);
    return {x, y};
}

gfx::Vec2 centre_on_screen(const Camera& camera, rules::map::Tile t, rules::map::Grid grid) {
    const auto [x, y] = rules::map::Grid::center(grid, t.x, t.y);
    return camera.screen_at({x, y});
}

}  // namespace

void age_pings(std::deque<ClashPing>& pings, double now) {
    std::erase_if(pings, [&](const ClashPing& p) { return now - p.at > PING_LIFE; });
}

std::vector<PingLook> ping_looks(const std::deque<ClashPing>& pings, double now,
                                 const Camera& camera, std::size_t frames) {
    std::vector<PingLook> out;
    if (frames == 0) return out;
    const rules::map::Grid grid = camera.square ? rules::map::Grid::Square : rules::map::Grid::Hex;
    const float side = 1.5f * camera.tile_px;
    for (const ClashPing& p : pings) {
        const double age = now - p.at;
        const double steps = std::floor(age * 1000.0 / 30.0);
        const auto index = static_cast<std::int64_t>(std::isfinite(steps) ? steps : 0.0);
        const std::int64_t in_fifty = ((index % 50) + 50) % 50;
        const gfx::Vec2 c = centre_on_screen(camera, p.tile, grid);
        out.push_back({{c.x - side / 2.0f, c.y - side / 2.0f, side, side},
                       static_cast<std::size_t>(in_fifty) % frames,
                       static_cast<float>(std::clamp(PING_LIFE - age, 0.0, 1.0))});
    }
    return out;
}

void draw_clash_pings(std::deque<ClashPing>& pings, double now, const Camera& camera) {
    age_pings(pings, now);
    if (pings.empty()) return;
    const std::optional<std::vector<gfx::Texture>> frames = art_frames("Windows/Swords.ugs");
    if (!frames || frames->empty()) return;
    for (const PingLook& p : ping_looks(pings, now, camera, frames->size())) {
        gfx::DrawTextureParams params;
        params.dest_size = gfx::Vec2{p.rect.w, p.rect.h};
        sharp::draw((*frames)[p.frame], p.rect.x, p.rect.y, {1.0f, 1.0f, 1.0f, p.alpha}, params);
    }
}

std::optional<TravelLabel> travel_label(const rules::game::Game& game,
                                        std::span<const rules::map::Tile> path,
                                        const Camera& camera) {
    if (path.empty()) return std::nullopt;
    const std::vector<rules::map::Tile> cells(path.begin(), path.end());
    const float minutes = rules::game::travel_minutes(game, cells);
    const gfx::Vec2 p = camera.screen_at(tile_point(game, path.back()));
    return TravelLabel{rules::clock::duration_label(minutes),
                       {p.x, p.y - 14.0f / 32.0f * camera.tile_px},
                       std::round(15.0f * chrome::k())};
}

void draw_travel_time(const rules::game::Game& game, std::span<const rules::map::Tile> path,
                      const Camera& camera) {
    const std::optional<TravelLabel> label = travel_label(game, path, camera);
    if (!label) return;
    chrome::shadow_centered(label->text, label->at.x, label->at.y, label->size, TRAVEL_COLOUR);
}

}  // namespace ui::world_view
