// Casting the spells of the hero's book on the world map: the checks and
// costs, the armies that may be cursed, starting a reading (recorded player
// inputs) and the queries of the spell book, the map and the army tooltip.
#pragma once

#include "base/result.h"
#include "record/names.h"
#include "rules/content/spell_records.h"
#include "rules/game/events.h"
#include "rules/game/game.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules::magic {

enum class CastError : std::uint8_t {
    NotInBook,
    NoSuchSpell,
    NotEnoughMana,
    WrongTarget,
    NotATarget,
    Busy,
};
constexpr auto record_names(const CastError*) {
    return record::names("CastError", "NotInBook", "NoSuchSpell", "NotEnoughMana", "WrongTarget",
                         "NotATarget", "Busy");
}
// The spell book's message in the language in force.
std::string_view message(CastError e);

// What a cast at once gives: the events of the time it took and how it ended.
struct Cast {
    std::vector<game::Event> events;
    CastOutcome outcome;
    bool operator==(const Cast&) const = default;
};

// The spell book's sentence for an outcome.
std::string outcome_text(const CastOutcome& outcome);

// --- Costs and the book ---

bool caster_in_army(const game::Game& game);
// (reading minutes, mana cost).
std::pair<std::int64_t, std::int32_t> cast_cost(const game::Game& game,
                                                const ka::data::SpellDef& spell);
// The reading time the spell cards show, in whole hours.
std::int32_t card_cast_hours(const game::Game& game, const ka::data::SpellDef& spell);
// Whether the book lets the spell be cast: its first place counts.
bool in_cast_reach(const game::Game& game, std::uint32_t spell);
// The book's spells in book order; ids the content lacks are skipped.
std::vector<const ka::data::SpellDef*> book(const game::Game& game);
const ka::data::SpellDef* spell(const game::Game& game, std::uint32_t id);
// No squad unit has hit points above 0.
bool army_fallen(const game::Game& game);

// --- Targets ---

bool can_curse(const game::Game& game, std::size_t army);
// Active armies (by index) that may be cursed, nearest first.
std::vector<std::size_t> spell_targets(const game::Game& game);
// Under the pointer: an army that may be cursed (its uid), one that may not
// (a refusal), or nothing to aim at.
struct CurseRefused {
    bool operator==(const CurseRefused&) const = default;
};
using CurseAim = std::variant<std::monostate, std::uint32_t, CurseRefused>;
CurseAim curse_aim(const game::Game& game, map::Tile cell);

// --- Casting ---

std::optional<CastError> check_cast(const game::Game& game, std::uint32_t spell,
                                    const CastTarget& target);
// Starts reading the spell: the outcome when it took effect at once, none
// while the reading runs. A player action.
base::Result<std::optional<CastOutcome>, CastError> begin_cast(game::Game& game,
                                                               std::uint32_t spell,
                                                               const CastTarget& target);
// Casts and passes the reading's time at once. A player action.
base::Result<Cast, CastError> cast(game::Game& game, std::uint32_t spell, const CastTarget& target);

// --- The army tooltip ---

struct SpellLine {
    std::uint32_t spell = 0;
    bool permanent = false;
    std::uint64_t until = 0;  // the latest end
    std::uint32_t units = 0;  // units having it
    std::uint32_t of = 0;     // units in the group
    bool operator==(const SpellLine&) const = default;
};
// An end at this minute or later shows as permanent (2,000 years of 360 days).
inline constexpr std::uint64_t PERMANENT_FROM = 1036800000;
std::vector<SpellLine> spell_lines(
    std::span<const std::array<std::optional<units::SpellSlot>, 4>> slots, std::uint64_t now);

}  // namespace rules::magic
