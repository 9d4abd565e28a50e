// One unit sheet's content for one frame, one row of its lower list, and the
// colours its texts share.
#pragma once

#include <algorithm>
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

namespace ui::unit_sheet {

inline constexpr gfx::Color PARCHMENT{0.96f, 0.91f, 0.76f, 1.0f};
inline constexpr gfx::Color LOWER{1.0f, 0.33f, 0.25f, 1.0f};
inline constexpr gfx::Color HIGHER{0.45f, 0.7f, 1.0f, 1.0f};
inline constexpr gfx::Color WAGE{1.0f, 0.7f, 0.25f, 1.0f};
inline constexpr gfx::Color ABILITY{155.0f / 255.0f, 1.0f, 155.0f / 255.0f, 1.0f};
inline constexpr gfx::Color HERO{230.0f / 255.0f, 230.0f / 255.0f, 130.0f / 255.0f, 1.0f};
inline constexpr gfx::Color GOLD{1.0f, 0.86f, 0.35f, 1.0f};
// The gold as the older game's bitmap faces show it.
inline constexpr gfx::Color NATIVE_GOLD{1.0f, 1.0f, 155.0f / 255.0f, 1.0f};

// What the caller shows of one unit this frame; it borrows the name and both
// stats blocks, which must outlive the call.
struct Sheet {
    // Extra coloured lines after the stat lines (effects in battle, potions).
    std::vector<std::pair<std::string, gfx::Color>> lines;
    std::array<std::optional<std::uint32_t>, 6> worn{};
    std::string_view name;
    // As shown now (battle effects in); the maximum hits come from here.
    const rules::units::Stats* shown = nullptr;
    // The unit's own; its abilities give the traits. In battle both blocks
    // carry the building's defence bonus already.
    const rules::units::Stats* stats = nullptr;
    std::uint32_t unit = 0;
    std::uint32_t level = 0;
    std::uint32_t xp = 0;
    std::uint32_t xp_next = 0;
    std::int32_t hp = 0;
    std::int32_t bleeding = 0;
    std::int32_t power = 0;  // magic power now
    std::int32_t wage = 0;   // 0: none shown
    std::int32_t building_defence = 0;
    bool named = false;  // title in gold
    bool second_row = false;
    bool unpaid = false;
    std::optional<rules::content::HeroClass> hero_class;
};

// The sheet of `unit` as it stands: worn items, `name`, `stats` as both
// blocks, kind, level, experience, hits and magic power; the rest unset.
inline Sheet of_unit(const rules::units::Unit& unit, const rules::content::Content& content,
                     std::string_view name, const rules::units::Stats& stats) {
    Sheet sheet;
    for (std::size_t c = 0; c < sheet.worn.size(); ++c)
        if (unit.items[c]) sheet.worn[c] = unit.items[c]->value;
    sheet.name = name;
    sheet.shown = &stats;
    sheet.stats = &stats;
    sheet.unit = unit.def.value;
    sheet.level = static_cast<std::uint32_t>(std::max(unit.level, 0));
    sheet.xp = static_cast<std::uint32_t>(std::max(unit.xp, 0));
    sheet.xp_next = static_cast<std::uint32_t>(std::max(unit.xp_to_next(content), 0));
    sheet.hp = unit.hp;
    sheet.power = stats[ka::data::Stat::MagicPower];
    return sheet;
}

// A row of the sheet's list: a wrapped line of the description or a trait;
// the first row of a trait carries the trait's title, which picks its icon.
struct ListRow {
    std::string text;
    std::optional<std::string> icon;
    gfx::Color color;
    bool operator==(const ListRow&) const = default;
};

}  // namespace ui::unit_sheet
