// The ground cache's check after a scroll step: the shifted and refilled
// cache against the ground drawn afresh, compared pixel by pixel inside the
// view and logged. Runs only while MORVEK_SCROLL_CHECK is set.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "gfx/image.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "rules/map/flow.h"
#include "ui/map/camera/camera.h"
#include "ui/map/ground/terrain_layer.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

// How two pictures differ inside the view: the pixels whose four bytes are
// not all equal, the largest colour difference among them, and how many
// differ by more than 1.
struct ScrollDiff {
    std::size_t differ = 0;
    int worst = 0;
    std::size_t many = 0;
    bool operator==(const ScrollDiff&) const = default;
};

// Compares two pictures of one size (top row first) within the view
// rectangle `view` (logical pixels) at display scale `scale`.
ScrollDiff compare_view(const gfx::Image& a, const gfx::Image& b, gfx::Rect view, float scale);

// "scroll check: origin <origin> <n> px differ in the view (worst level <w>,
// <m> by more than 1)".
std::string scroll_check_line(std::optional<terrain::Scroll> origin, const ScrollDiff& diff);

// Draws the ground of `camera` afresh (its plain pass, and the overlay pass
// when `overlay`) into a target of the cache's size, compares it with the
// cache inside the view and logs the line.
void scroll_check(const rules::game::Game& game, terrain::TerrainLayer& layer, const Camera& camera,
                  const gfx::Texture& cache, bool overlay, std::span<const rules::flow::Dir> flow);

}  // namespace ui::world_view
