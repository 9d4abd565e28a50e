// Stand-in for what the scene asks of the world map screen until the screen
// lands: its showings (places being revealed), the hero's window, the route
// arrows, the flow field, the trailer camera and the scroll check, each
// answering none or doing nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "rules/map/flow.h"
#include "rules/map/map.h"
#include "ui/map/scene/slots.h"

namespace rules::game {
struct Game;
}
namespace ui::ka_art {
class KaArt;
}
namespace ui::view25 {
struct TrailerCam;
}

namespace ui::world_view {

// A place being revealed on the map: the fields the scene reads.
struct Showing {
    // RGBA, one pixel per cell of the fog's grid.
    std::optional<std::vector<std::uint8_t>> mask;
    bool fading = false;    // dissolving in since `start`
    double start = 0.0;     // seconds of the map view's clock
    std::uint8_t kind = 0;  // 4: an empty showing
    // The darkness of each cell before the showing, and what is left of it.
    std::vector<std::uint8_t> full;
    std::vector<std::uint8_t> left;
    // The cells being revealed with their distance from the centre, and the
    // farthest distance the reveal reaches.
    struct Entry {
        std::uint32_t cell = 0;
        float distance = 0.0f;
    };
    std::vector<Entry> entries;
    float reach = 0.0f;
    // This showing's number, never given to another in the run.
    std::uint64_t serial = next_serial();
    static std::uint64_t next_serial();
};

// The showings in progress with the time they are read at.
struct Reveals {
    std::span<const std::shared_ptr<const Showing>> list;
    double now = 0.0;
};

// The hero figure's screen window in the hero camera; none.
std::optional<HeroWindow> hero_on_screen(const rules::game::Game& game, const ka_art::KaArt* art,
                                         const Camera& camera);
// Draws route arrows along the cells; nothing.
void draw_route(const rules::game::Game& game, std::span<const rules::map::Tile> cells,
                const Camera& camera);
// The flow field of the map while live water is on; none.
const std::vector<rules::flow::Dir>* map_flow(const rules::game::Game& game);
// The trailer camera in force; none.
const view25::TrailerCam* trailer();
// Compares the scrolled and refilled ground cache with the ground drawn
// afresh (with the overlay when `overlay`) and logs the difference; nothing.
void scroll_check(const rules::game::Game& game, const Camera& camera, const gfx::Texture& cache,
                  bool overlay);

}  // namespace ui::world_view
