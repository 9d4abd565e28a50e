// The lines of a spell's hint: what it changes, the life lost and the time
// an effect has left. Every word comes from the caller's lookup of the older
// game's text keys ("SHit", "cDay", ...); only signs, numbers, blanks,
// ", ", ": " and "%" are this module's own.
#pragma once

#include "ka/data/spells.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules::spell_hint {

// A text key to its text.
using Lookup = std::function<std::string(std::string_view key)>;

struct EffectEntry {
    std::string text;
    bool positive = false;  // the value is above zero
    bool operator==(const EffectEntry&) const = default;
};

// The effect lines: hit changes, the fixed then the percent stat changes,
// then the leader's life.
std::vector<EffectEntry> effect_entries(const ka::data::SpellDef& spell, const Lookup& text);
// "LifeLost: p %", when p is above 0 and the spell drains life.
std::optional<std::string> life_lost_line(const ka::data::SpellDef& spell, std::int32_t percent,
                                          const Lookup& text);
// The time-left line; 40000 minutes or more reads as "for all time".
std::string time_left_line(std::uint64_t minutes, const Lookup& text);
// Days and hours in words; under an hour its own text.
std::string duration_words(std::uint64_t minutes, const Lookup& text);

}  // namespace rules::spell_hint
