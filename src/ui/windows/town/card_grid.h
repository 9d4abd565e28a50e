// Squads as grids of unit cards laid out by the content's formation: the
// card size, where each slot stands, the card face, what the pointer is
// over, and the unit drag the barracks and the garrison start from a card.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/content/formation.h"
#include "rules/content/units.h"
#include "rules/game/game.h"
#include "ui/input/pointer_trackers.h"

namespace ui::assets {
class Assets;
}

namespace ui::building_view {

// Card width and height, the scale, the column and row steps.
struct CardSize {
    float w = 0;
    float h = 0;
    float s = 0;
    float col_step = 0;
    float row_step = 0;
};
CardSize card_grid_size(const gfx::Rect& area, bool three_rows, std::uint32_t cols, float top);

// What the pointer is over in a grid: a unit of the drawn list, an empty
// slot, or neither.
struct GridPick {
    enum class Tag : std::uint8_t { Unit, Empty, None };
    Tag tag = Tag::None;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint64_t index = 0;

    static GridPick unit(std::uint64_t index) { return {Tag::Unit, 0, 0, index}; }
    static GridPick empty(rules::formation::Slot slot) {
        return {Tag::Empty, static_cast<std::uint8_t>(slot.row), slot.col, 0};
    }
    rules::formation::Slot slot() const {
        return {static_cast<rules::formation::Row>(row), column};
    }
    bool operator==(const GridPick&) const = default;
};

// The pane's design distance of a grid mapped onto the window's lines.
float grid_top(float top);

// Where a grid's slots stand on the screen.
struct GridLayout {
    rules::formation::Formation shape;
    CardSize size;
    gfx::Vec2 band{0, 0};  // the band's origin
    float left = 0;        // the grid's left edge
    std::uint32_t display_rows = 2;
    bool mirrored = false;  // a garrison: its front row lowest

    // The slot's card corner.
    gfx::Vec2 at(rules::formation::Slot slot) const;
    // The slot's display cell number (not mirrored).
    unsigned cell(rules::formation::Slot slot) const;
};
GridLayout grid_layout(const rules::formation::Formation& shape, const gfx::Rect& area, float top,
                       bool is_army);
// The formation's slots row by row: Front, Back, then Reserve.
std::vector<rules::formation::Slot> grid_slots(const rules::formation::Formation& shape);

// The card face of one unit at (x, y): shadow, portrait, wounds, outline,
// stat strip (none: the caller draws the strip), veil or payment badge,
// signs, spell badges.
struct CardFace {
    const rules::units::Unit* unit = nullptr;
    gfx::Vec2 at{0, 0};
    CardSize size;
    unsigned cell = 0;
    bool army = true;  // the hero's army, not a garrison
    std::uint64_t index = 0;
    std::int32_t defence = 0;  // the building's
    bool strip = true;
};
void card_portrait(const rules::game::Game& game, const assets::Assets& assets,
                   const CardFace& face);
void card_strip(const rules::game::Game& game, const CardFace& face);
void card_marks(const rules::game::Game& game, const CardFace& face);
// A sign of the card's top row: the art, else two circles.
void card_sign(const char* name, float x, float y, float d);

// Draws the grid of `units` and answers what the pointer is over; hands the
// grid to the pan as a drag area.
GridPick card_grid(const rules::game::Game& game, const assets::Assets& assets,
                   const gfx::Rect& area, float top,
                   std::span<const rules::units::Unit* const> units, bool is_army,
                   bool selected_here, std::uint64_t selected_index);

// The drag's source bytes of a list index, and back.
unit_drag::Source drag_source_of(std::uint64_t index);
std::uint64_t drag_index(const unit_drag::Source& source);

// A selecting click on a unit: starts its drag unless the controls are
// clicks only, which clear any drag.
void start_drag(const rules::units::Unit& unit, std::uint64_t index, std::uint8_t side,
                const rules::content::Content& content);
// The portrait art the dragged card follows the pointer with.
unit_drag::PortraitDraw drag_art(const assets::Assets& assets);
// Once a frame after the grids: (side, index) of a moved drag let go this
// frame, else (2, 0).
std::pair<std::uint8_t, std::uint64_t> follow(const assets::Assets& assets, float size);

}  // namespace ui::building_view
