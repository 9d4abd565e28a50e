// The spell table ("Rus_Spells.ini" and the demo's spells).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ka/data/types.h"
#include "ka/ini.h"

namespace ka::data {

enum class SpellTarget : std::uint8_t { Hero, Enemy, OneEnemy };
std::optional<SpellTarget> parse_spell_target(std::string_view text);
std::string_view to_string(SpellTarget t);

struct SpellIcon {
    // A file name inside the install, looked up through ka::files.
    std::optional<std::string> icon;
    std::optional<std::array<std::int32_t, 3>> color;
    bool operator==(const SpellIcon&) const = default;
};

struct SpellEffect {
    std::string name;
    std::array<std::int32_t, 7> values{};
    bool operator==(const SpellEffect&) const = default;
};

struct SpellDef {
    std::array<SpellIcon, 3> icons;
    std::array<std::optional<SpellEffect>, 3> effects;
    std::string name;
    std::int32_t cost_gold = 0;
    std::int32_t cost_mana = 0;
    std::optional<MagicSchool> school;
    std::optional<std::int32_t> time_work;  // hours it lasts; none acts at once
    std::optional<std::int32_t> time_cast;  // hours of game time to cast
    SpellTarget target = SpellTarget::Hero;
    std::optional<std::int32_t> delta_fixed_hits;
    std::optional<std::int32_t> delta_percent_hits;
    StatMap flat_changes;
    StatMap percent_changes;
    std::optional<std::int32_t> p_life_lose;
    Extra extra;
    std::uint32_t id = 0;  // the section's position in the file, from 1

    // Always gives a definition; its warnings are appended to `warnings`.
    static SpellDef from_section(const ini::Section& section, std::uint32_t id,
                                 std::vector<std::string>& warnings);

    bool operator==(const SpellDef&) const = default;
};

// "Name", "Type" and "CostGold" each present and non-empty.
bool is_spell(const ini::Section& section);

// Every section that is a spell, its id its position among all sections.
Loaded<std::vector<SpellDef>> parse_spells(const ini::Ini& ini);

}  // namespace ka::data
