// Two per-thread caches the map's drawing asks every frame: the frames of an
// older-game animation by name, made into textures once per chrome state
// (failures included), and the flow field of the tile map in use, built once
// per map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "rules/map/flow.h"
#include "runtime/local.h"
#include "ui/draw/sharp_cell.h"

namespace rules::game {
struct Game;
}
namespace rules::map {
class TileMap;
}

namespace ui::world_view {

// The frames of Graphics/<name> as textures with linear filtering; frames
// made for additive drawing carry their brightness as alpha. None when the
// animation is missing, empty or unreadable (logged once), and while no
// install is chosen (then nothing is kept, so it is tried again later).
std::optional<std::vector<gfx::Texture>> art_frames(std::string_view name);

// A flow field shared read-only by the passes that draw with it.
using SharedFlow = std::shared_ptr<const std::vector<rules::flow::Dir>>;

// The stored field and its key.
struct FlowSlot {
    std::uint64_t key = 0;
    SharedFlow field;
};
inline constinit local::Local<sharp::Cell<FlowSlot>> FLOW{[] { return sharp::Cell<FlowSlot>{}; }};

// The key of a tile map's flow field: SipHash-1-3 under zero keys of its
// width, height and generation, little-endian.
std::uint64_t flow_key(const rules::map::TileMap& map);

// The game's flow field while live water is on and the map moves; none
// otherwise. Built again whenever the key changes; one field is kept.
SharedFlow map_flow(const rules::game::Game& game);

}  // namespace ui::world_view
