// What the battle shows of the world map it is fought over: the map drawn
// behind it and whether the map is tilted. The map's files install both
// when they are linked in; until then the backdrop is left undrawn and the
// view counts as flat.
#pragma once

#include <atomic>

#include "ui/draw/render_cache.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui::assets {
class Assets;
}

namespace ui::battle_view {

// The map behind the battle, from the cache's target, with the game bar.
using MapBackdrop = void (*)(const rules::game::Game& game, const ka_art::KaArt* art,
                             render_cache::Cached& cache, const assets::Assets* units);
inline constinit std::atomic<MapBackdrop> MAP_BACKDROP{nullptr};

// Whether the map is drawn tilted.
using TiltView = bool (*)();
inline constinit std::atomic<TiltView> TILT_VIEW{nullptr};

inline void map_backdrop(const rules::game::Game& game, const ka_art::KaArt* art,
                         render_cache::Cached& cache, const assets::Assets* units) {
    if (const MapBackdrop draw = MAP_BACKDROP.load()) draw(game, art, cache, units);
}
inline bool tilt_view() {
    const TiltView tilt = TILT_VIEW.load();
    return tilt && tilt();
}

}  // namespace ui::battle_view
