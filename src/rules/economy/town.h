// What a building offers the hero inside it: its window tabs, healing and
// raising units, learning spells, the player's garrison, the store and
// dismissing units. The queries change nothing and allocate nothing (the
// building windows ask them every frame); the actions are recorded player
// inputs, refusals included, and a refusal changes nothing else.
#pragma once

#include "base/result.h"
#include "record/names.h"
#include "rules/content/formation.h"
#include "rules/game/events.h"
#include "rules/game/game.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ka::data {
struct SpellDef;
}

namespace rules::town {

enum class Tab : std::uint8_t {
    Hall,
    Barracks,
    Garrison,
    Store,
    Market,
    Sanctuary,
    Tribute,
    Ships
};
constexpr auto record_names(const Tab*) {
    return record::names("Tab", "Hall", "Barracks", "Garrison", "Store", "Market", "Sanctuary",
                         "Tribute", "Ships");
}

// A building's tabs in window order; a fixed buffer, no allocation.
struct Tabs {
    std::array<Tab, 8> list{};
    std::uint8_t count = 0;

    bool has(Tab t) const;
    std::span<const Tab> view() const { return {list.data(), count}; }
    bool empty() const { return count == 0; }
    bool operator==(const Tabs& o) const;
};

enum class ServiceError : std::uint8_t {
    NotHere,
    CannotAfford,
    NotWounded,
    NotDead,
    SquadFull,
    GarrisonFull,
    Hero,
    Named,
    Dead,
    Unpaid,
    AlreadyKnown,
    BookFull,
    NoSuchUnit,
    PackFull,
    NoSuchItem,
};
constexpr auto record_names(const ServiceError*) {
    return record::names("ServiceError", "NotHere", "CannotAfford", "NotWounded", "NotDead",
                         "SquadFull", "GarrisonFull", "Hero", "Named", "Dead", "Unpaid",
                         "AlreadyKnown", "BookFull", "NoSuchUnit", "PackFull", "NoSuchItem");
}

// A refusal; `price` is the gold owed for `Unpaid`, else 0.
struct Refusal {
    ServiceError error = ServiceError::NotHere;
    std::int64_t price = 0;
    bool operator==(const Refusal&) const = default;
};
// The refusal's message in the language in force.
std::string message(const Refusal& r);
// The English message template ("Unpaid: {price} gold to take back.").
std::string_view message_en(ServiceError e);

// A target slot; none stands for "no slot given" (row 3 in the recording).
using Target = std::optional<formation::Slot>;

// --- Queries ---

Tabs tabs(const world::Location& place, const content::Content& content);
std::optional<Tab> first_tab(const world::Location& place, const content::Content& content);

Tabs tabs_here(const game::Game& game);
// The tab a location's window opens on; none at a shipyard while aboard.
std::optional<Tab> window_at(const game::Game& game, game::LocationIndex at);
bool heals_here(const game::Game& game);
bool resurrects_here(const game::Game& game);
std::span<const content::ItemId> store_here(const game::Game& game);
// The sanctuary's spells the content knows, in its order; empty without one.
std::vector<const ka::data::SpellDef*> spells_here(const game::Game& game);
bool knows_spell(const game::Game& game, std::uint32_t spell);
std::span<const world::Stationed> garrison_here(const game::Game& game);
std::int32_t garrison_defence_here(const game::Game& game);

// --- Actions ---

base::Result<std::vector<game::Event>, Refusal> heal(game::Game& game, std::uint64_t squad);
base::Result<std::vector<game::Event>, Refusal> resurrect(game::Game& game, std::uint64_t squad);
base::Result<void, Refusal> learn_spell(game::Game& game, std::uint32_t spell);
// Marks the stationed units whose pay lapsed; the window calls it when the
// player switches to the garrison tab.
void open_garrison(game::Game& game);
base::Result<void, Refusal> leave_in_garrison(game::Game& game, std::uint64_t squad, Target slot);
base::Result<content::ItemId, Refusal> take_from_store(game::Game& game, std::uint64_t index);
base::Result<void, Refusal> take_from_garrison(game::Game& game, std::uint64_t index, Target slot,
                                               bool pay);
base::Result<void, Refusal> swap_with_garrison(game::Game& game, std::uint64_t squad,
                                               std::uint64_t guard, bool stamp);
// Whether the stationed unit moved.
bool move_guard(game::Game& game, std::uint64_t index, formation::Slot slot);
base::Result<void, Refusal> dismiss(game::Game& game, std::uint64_t squad);

}  // namespace rules::town
