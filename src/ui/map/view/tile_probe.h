// The tile probe's record of the map frame: where each tile's centre lies on
// the screen, for the tiles the map shows this frame. Kept while ON is set
// (tests driving the program as a player).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/types.h"
#include "runtime/local.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct Camera;

namespace tile_probe {

struct Seen {
    std::int32_t x = 0;
    std::int32_t y = 0;
    gfx::Vec2 at;  // the centre on the screen, logical pixels
    bool operator==(const Seen&) const = default;
};

inline constinit local::Local<bool> ON{[] { return false; }};
inline constinit local::Local<std::vector<Seen>> LOG{[] { return std::vector<Seen>{}; }};

// While on: the record replaced by the tiles whose centres lie over the
// map's part of the screen under `camera`.
void record(const rules::game::Game& game, const Camera& camera);

}  // namespace tile_probe
}  // namespace ui::world_view
