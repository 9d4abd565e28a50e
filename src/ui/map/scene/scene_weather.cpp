/*
 * Builds the weather record of one frame and hands it to the weather pass. The record is put
 * together in a chain of checks: the switches, the art and its terrain layer, the masks, the
 * levels and the projection can each end it with none, and then nothing is drawn. The small
 * functions before it are plain calculations on their arguments. Fog and hour come from slots that
 * outlive the frame, with the whole map and the game clock to fall back on.
 */
#include "ui/map/scene/scene_weather.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/fog_shown.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/map_caches.h"
#include "ui/map/sky/daylight.h"
#include "ui/map/sky/holiday.h"

namespace ui::world_view {

// The product of two smooth steps: a rise from 7 to 11 and a fall from 16 to 19. It is 1 between
// 11 and 16 and 0 before 7 and after 19; at hour 9 the rise is half way and gives 0.5, at 17.5 the
// fall does the same.
float weather_sun(float hour) {
    const float s1 = std::clamp((hour - 16.0f) / 3.0f, 0.0f, 1.0f);
    const float s2 = std::clamp((hour - 7.0f) / 4.0f, 0.0f, 1.0f);
    return (1.0f - (3.0f - 2.0f * s1) * s1 * s1) * (3.0f - 2.0f * s2) * s2 * s2;
}

CellBox weather_range(std::optional<CellBox> explored, bool same_size, std::int32_t w,
                      std::int32_t h) {
    // The explored box counts fog cells, which match map cells only while both grids have one
    // size.
    if (!same_size) return {0, 0, w, h};
    return explored.value_or(CellBox{});
}

std::optional<weather::Projection> weather_projection(const Camera& camera) {
    // A bent view is projected like a flat one. The offset is in tiles: scroll 320, origin 64 and
    // tiles of 32 px give 8.
    if (!camera.tilt || camera.tilt->bend) {
        const float t = camera.tile_px;
        return weather::FlatView{
            t, {(camera.scroll.x - camera.origin.x) / t, (camera.scroll.y - camera.origin.y) / t}};
    }
    const std::optional<view25::Homography> h =
        view25::ground_homography(*camera.tilt, camera.viewport());
    if (!h) return std::nullopt;
    return weather::Homography{h->h};
}

std::optional<weather::WeatherParams> weather_params(const rules::game::Game& game,
                                                     const ka_art::KaArt* art, const Camera& camera,
                                                     const FrameLight& light) {
    const bool holiday_snow =
        holiday::ON.slot() && holiday::MOD_RUNNING.slot() && display::map_switches().snowfall;
    // Holiday snow opens the pass even with the weather off, but no grid other than the square one
    // gets any.
    if (!(weather::on() || holiday_snow) || !camera.square) return std::nullopt;
    if (art == nullptr) return std::nullopt;
    terrain::TerrainLayer* layer = terrain::layer_of(*art);
    if (layer == nullptr) return std::nullopt;
    const rules::map::TileMap& map = game.world.map;
    // The span below points into this object, so it must stay alive until the masks are made.
    const SharedFlow flow_field = map_flow(game);
    const std::span<const rules::flow::Dir> flow =
        flow_field ? std::span<const rules::flow::Dir>(*flow_field)
                   : std::span<const rules::flow::Dir>{};
    // A negative size would wrap to a huge unsigned number, hence the floor of 0.
    const auto w = static_cast<std::uint32_t>(std::max(map.width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(map.height, 0));
    const std::optional<terrain::WeatherMasks> masks =
        layer->weather_masks(map.codes, w, h, terrain::MapExtras{flow, map.generation});
    if (!masks) return std::nullopt;
    const double now = map_anim::now();
    const weather::Schedule schedule = weather::Schedule::of(masks->seed);
    // The schedule takes the clock in days, so 2160 minutes are 1.5.
    const std::optional<weather::Levels> levels =
        weather::frame_levels(schedule, game.clock.minutes / 1440.0, now);
    if (!levels) return std::nullopt;

    weather::WeatherParams p;
    const rules::fog::Fog& fog = game.fog;
    // Stays the whole map when the fog is off, has no cells or yields no layer.
    CellBox visible{0, 0, map.width, map.height};
    if (fog.enabled && fog.width >= 1 && fog.height >= 1) {
        const std::vector<rules::map::Tile> hidden = rules::game::unshown_cells(game);
        minimap::FogShown& shown = minimap::SHOWN.slot();
        if (std::optional<minimap::FogLayer> l = shown.layer(fog, hidden)) {
            p.fog = l->texture;
            visible =
                weather_range(l->not_black, fog.width == map.width && fog.height == map.height,
                              map.width, map.height);
        }
    }
    const std::optional<weather::Projection> projection = weather_projection(camera);
    if (!projection) return std::nullopt;
    const std::optional<float> last = daylight::LAST_HOUR.slot();
    // Without a last hour the clock decides: minute 2000 leaves 560 of its day, about 9.33 hours.
    const float hour =
        last ? *last : static_cast<float>(std::fmod(game.clock.minutes, 1440.0) / 60.0);
    p.projection = *projection;
    p.weather_mask = masks->weather;
    p.lowland_mask = masks->lowland;
    p.map_size = {static_cast<float>(map.width), static_cast<float>(map.height)};
    p.dest = camera.area;
    p.visible = visible;
    p.boxes = masks->boxes;
    p.levels = *levels;
    // Wrapped before the cast to float, which would lose fine steps as the time grows.
    p.phase = static_cast<float>(std::fmod(now, 32.0));
    p.tint = light.colour.value_or(gfx::Vec3{1.0f, 1.0f, 1.0f});
    p.layers = display::DP.load() > 0.0f ? 2.0f : 3.0f;
    // The factor is 1/32, so a tile of 48 px gives a zoom of 1.5.
    p.zoom = camera.tile_px * 0.03125f;
    p.sun = weather_sun(hour);
    p.row_height = 0.6875f;
    p.menu = false;
    return p;
}

void draw_weather(const rules::game::Game& game, const ka_art::KaArt* art, const Camera& camera,
                  const FrameLight& light) {
    if (const std::optional<weather::WeatherParams> p = weather_params(game, art, camera, light))
        weather::draw(*p);
}

}  // namespace ui::world_view
