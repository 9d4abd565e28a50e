// A map show: a stretch of fog the rules opened, brought out of the dark on
// the map in a ring that grows from its centre. The world map view queues
// and plays them; the scene reads them to keep their cells dark until the
// ring has passed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace rules::game {
struct Game;
struct Shown;
}  // namespace rules::game

namespace ui::world_view {

struct Showing {
    // RGBA, one pixel per fog cell, row by row: black, with the alpha that
    // laid over the present fog gives the darkness before the show.
    struct Veil {
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // When the show started (seconds of the map view's clock) and the view
    // centre then (map units).
    struct Started {
        double at = 0.0;
        gfx::Vec2 from;
    };
    // A veiled cell's index and its distance from the centre (map units).
    struct Entry {
        std::uint32_t cell = 0;
        float distance = 0.0f;
    };

    std::optional<Veil> veil;
    std::optional<Started> started;
    // The darkness of every fog cell before the stretch opened, and now.
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    // The cells whose veil starts above 0 within reach + 2.5 of the centre.
    std::vector<Entry> cells;
    std::optional<gfx::Texture> texture;  // the veil, linear filtering
    gfx::Vec2 centre;                     // the centre tile's centre, map units
    std::optional<std::uint16_t> after_window;
    // The largest distance to a cell's centre plus 3.5; 3.5 without cells.
    float reach = 3.5f;
    float radius = 0.5f;  // the stretch's radius + 0.5
    bool empty = false;   // made from no cells
    // This show's number, never given to another in the run.
    std::uint64_t serial = next_serial();

    // The show of an opened stretch of the game's fog. The texture is made
    // only while a window is open.
    static Showing make(const rules::game::Game& game, const rules::game::Shown& shown);
    static std::uint64_t next_serial();
};

// The shows in progress with the time they are read at.
struct Reveals {
    std::span<const std::shared_ptr<const Showing>> list;
    double now = 0.0;
};

}  // namespace ui::world_view
