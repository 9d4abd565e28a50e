// The panes of the hero window: the hero's sheet with the worn items and the
// pack (left and middle columns), the item description box and the
// treasury. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "ui/battle/sheet/record.h"
#include "ui/windows/hero/hero_window.h"

namespace ui::items_view {

// A unit sheet's coloured extra lines: none without potions, else one line
// naming the drunk potions in order, a potion drunk twice named twice.
std::vector<std::pair<std::string, gfx::Color>> potion_status(
    const rules::content::Content& content, std::span<const rules::content::ItemId> potions);

// The sheet of squad member 0, holding the copy of the unit, its name and
// stats the sheet points into.
struct HeroSheet {
    explicit HeroSheet(const rules::game::Game& game);
    HeroSheet(const HeroSheet&) = delete;
    HeroSheet& operator=(const HeroSheet&) = delete;

    rules::units::Unit unit;
    std::string name;
    rules::units::Stats stats;
    unit_sheet::Sheet sheet;
};

// The hero sheet, the divider and the pack, with their clicks applied to the
// game; `hovered` is the item under the pointer on either.
void sheet_and_pack(HeroFrame& in, screens::Hero& page, const HeroLayout& l,
                    std::optional<std::uint32_t>& hovered);

// The treasury's label and value texts, rows 0 to 3.
struct TreasuryRow {
    std::string label;
    std::string value;
    bool operator==(const TreasuryRow&) const = default;
};
std::array<TreasuryRow, 4> treasury_rows(const rules::game::Game& game);

// The item description box: the hovered item's text while nothing is
// carried and the hint rule allows it, else the empty box.
void description_box(const HeroFrame& in, const HeroLayout& l,
                     std::optional<std::uint32_t> hovered);
// The four framed treasury rows.
void treasury(const rules::game::Game& game, const HeroLayout& l);

}  // namespace ui::items_view
