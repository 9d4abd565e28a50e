// The generated decorations of the map as the scene lists them: the switch,
// the density and the cached list of the map it was built for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "rules/map/map.h"
#include "runtime/local.h"
#include "ui/map/scene/decor/scatter.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view::decor {

// The player's decor switch and density (0..3), as the display settings give them.
bool on();
float density();

// What a list was built for: the map by its generation (never shared by two
// maps), the object and location counts, the map's size and the density.
struct Key {
    std::uint64_t map = 0;
    std::uint64_t objects = 0;
    std::uint64_t locations = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t density = 0;
    bool operator==(const Key&) const = default;
};
using List = std::shared_ptr<const std::vector<rules::map::MapObject>>;
inline constinit local::Local<std::optional<std::pair<Key, List>>> LIST{
    [] { return std::optional<std::pair<Key, List>>{}; }};

Key key_of(const rules::game::Game& game, float density);
// The cached list while its key holds, else built anew; null without one.
List list(const rules::game::Game& game);

}  // namespace ui::world_view::decor
