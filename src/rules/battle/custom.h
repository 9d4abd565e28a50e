// Custom battles: two armies built from the content's unit kinds, fought
// round after round outside any game, and the lists of the set-up screen's
// unit and item pickers.
#pragma once

#include "rules/battle/battle.h"
#include "rules/content/content.h"
#include "rules/content/units.h"
#include "rules/items/item_texts.h"
#include "rules/items/items.h"
#include "rules/world/listings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rules::custom {

inline constexpr std::int32_t MIN_LEVEL = 1;
inline constexpr std::int32_t MAX_LEVEL = 30;

std::int32_t clamp_level(std::int32_t level);

// One unit of a side.
struct Pick {
    std::int32_t unit = 0;
    std::int32_t level = 1;           // 1 to 30
    std::vector<std::int32_t> items;  // in the order added
    bool operator==(const Pick&) const = default;
};

struct Setup {
    // 0 the player's army, 1 the enemy's.
    std::array<std::vector<Pick>, 2> sides;
    std::array<bool, 2> by_ai{false, true};
    bool wide = false;  // six columns instead of four

    bool operator==(const Setup&) const = default;

    static constexpr std::size_t capacity() { return 12; }

    // Three picks of the first choosable kinds on both sides.
    static Setup make(const content::Content& content);

    // False when the side is full (or not 0 or 1).
    bool add(std::size_t side, std::int32_t unit);
    void remove(std::size_t side, std::size_t pick);
    void set_level(std::size_t side, std::size_t pick, std::int32_t level);
    base::Result<void, items::EquipError> wear(const content::Content& content, std::size_t side,
                                               std::size_t pick, std::int32_t item);
    void take_off(std::size_t side, std::size_t pick, std::size_t item);
    const std::vector<Pick>& army(std::size_t side) const;
    bool ready() const;
    // Drops unknown units and items and keeps the first 12 picks.
    void fit(const content::Content& content);
    // The arranged battle; none when a side is empty.
    std::optional<battle::Battle> battle(const content::Content& content, bool expert_ai) const;
};

// The set-up of a battle's standing fighters.
Setup from_battle(const battle::Battle& b);

// The pick's unit at a cell, with the items that fit, at full health. The
// pick's kind must be in the content.
units::Unit unit(const content::Content& content, const Pick& pick, formation::Row row,
                 std::uint8_t col);

// The choosable unit kinds: base hits above 0, in content order.
std::vector<std::int32_t> choices(const content::Content& content);
std::vector<listings::PickerEntry> unit_list(const content::Content& content,
                                             std::string_view query);
// The item ids the pick's unit could wear now, in content order.
std::vector<std::int32_t> wearable(const content::Content& content, const Pick& pick);
// The items matching the query by name, item line (with bonuses as `name`
// gives them) or description.
std::vector<listings::PickerEntry> item_list(const content::Content& content, const Pick* pick,
                                             std::uint8_t tab, std::uint8_t price_order,
                                             std::string_view query,
                                             const items::BonusNamer& name = items::bonus_name);
// The item's cost, never below 0; 0 for an unknown item.
std::int32_t price(const content::Content& content, std::int32_t item);

class Session {
  public:
    std::optional<battle::PatchGlobals> saved_patch;
    Setup setup;
    std::uint32_t won = 0;
    std::uint32_t lost = 0;

    static Session make(const content::Content& content);
    // Fits the set-up and begins its battle; none when a side is empty.
    std::optional<battle::Battle> start_round(const content::Content& content, bool expert_ai);
    // Puts back the rule patch values the round started from.
    void end_round();
};

}  // namespace rules::custom
