// What the battle shows of the world map it is fought over: the map drawn
// behind it and whether the map is tilted. The map's screens answer it; the
// battle is handed their answer (through `Up`, or directly for a replay).
#pragma once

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

struct MapBehind {
    virtual ~MapBehind() = default;
    // The map behind the battle, from the cache's target, with the game bar.
    virtual void draw(const rules::game::Game& game, const ka_art::KaArt* art,
                      render_cache::Cached& cache, const assets::Assets* units) = 0;
    // Whether the map is drawn tilted.
    virtual bool tilted() const = 0;
};

}  // namespace ui::battle_view
