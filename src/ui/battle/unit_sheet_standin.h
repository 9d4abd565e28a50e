// Stands in for the unit sheet until it lands: the record the evolution
// tree fills for its focused kind, drawn as a plain panel with the name and
// a few numbers. The unit sheet's own `Sheet`, `draw` and `draw_band`
// replace it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/types.h"
#include "rules/content/content.h"
#include "rules/content/units.h"

namespace ui::assets {
class Assets;
}

namespace ui::standin::unit_sheet {

struct Sheet {
    std::vector<std::pair<std::string, gfx::Color>> lines;
    std::array<std::optional<std::uint32_t>, 6> worn{};
    std::string_view name;
    const rules::units::Stats* shown = nullptr;
    const rules::units::Stats* stats = nullptr;
    std::uint32_t unit = 0;
    std::uint32_t level = 0;
    std::uint32_t xp = 0;
    std::uint32_t xp_next = 0;
    std::int32_t hp = 0;
    std::int32_t bleeding = 0;
    std::int32_t power = 0;
    std::int32_t wage = 0;
    std::int32_t building_defence = 0;
    bool named = false;
    bool second_row = false;
    bool unpaid = false;
    std::optional<rules::content::HeroClass> hero_class;
};

// The full sheet and its band form, in the current face.
void draw(const assets::Assets& assets, const rules::content::Content& content, gfx::Rect area,
          const Sheet& sheet);
void draw_band(const assets::Assets& assets, const rules::content::Content& content, gfx::Rect area,
               const Sheet& sheet);

}  // namespace ui::standin::unit_sheet
