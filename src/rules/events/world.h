// What the map-event engine reads and changes of the game: the world
// interface, the unit view it uses, army references and the events' own
// random draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/events/state.h"

namespace rules::events {

// One unit as the engine sees it.
struct UnitRecord {
    std::uint32_t kind = 0;  // unit kind id
    std::uint32_t hp = 0;    // hit points
    std::uint8_t named = 0;  // named-character code; 0 for an ordinary unit
    std::uint8_t added = 0;  // 1 when its wage kind is 3: a map event added it
    friend bool operator==(const UnitRecord&, const UnitRecord&) = default;
};

// Whether the player owns a building, and its owner colour.
struct BuildingState {
    bool owned = false;
    std::uint8_t colour = 0;
    friend bool operator==(const BuildingState&, const BuildingState&) = default;
};

// The artefacts in the pack and those worn by the squad's units.
struct PlayerItems {
    std::vector<std::uint8_t> pack;
    std::vector<std::uint8_t> worn;
};

// An army reference: the low byte is a tag. Tag 0 is the player's squad,
// tag 1 the army in bits 8 to 15, tag 2 the garrison of the building in
// bits 16 to 31.
using ArmyRef = std::uint32_t;

// The reference an event's signed 16-bit argument names: 0 the squad, 1 to
// 255 that army, -N building N; 256 and above name none.
constexpr std::optional<ArmyRef> army_ref(std::int16_t value) {
    if (value == 0) return ArmyRef{0};
    if (value > 0 && value <= 255) return ArmyRef{1} | (static_cast<ArmyRef>(value) << 8);
    if (value < 0) return ArmyRef{2} | (static_cast<ArmyRef>(-std::int32_t{value}) << 16);
    return std::nullopt;
}

// An optional unit slot from a 16-bit argument: negative means every unit
// (none); others are clamped to 255.
constexpr std::optional<std::uint8_t> unit_slot(std::int16_t value) {
    if (value < 0) return std::nullopt;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// The slot `find_unit` chooses, searching from the last slot down to
// `first`: code 255 the last unit without a named code, 254 the last such
// unit a map event added (these two never choose slot 0); otherwise the last
// unit named `name` when it is not 0, else the last unnamed unit of kind
// `code`.
std::optional<std::size_t> find_unit(std::span<const UnitRecord> units, std::uint8_t code,
                                     std::uint8_t name, std::size_t first);

// One draw in lo..hi of the map events' generator, whose state the game
// keeps: state × 23479589 + 328221219 (mod 2^32), drawn again while the
// state is not below 4294967295 − (4294967295 mod c), c = hi − lo + 1 as
// 32 bits; lo + state mod c. c = 0 gives lo and leaves the state alone.
std::int32_t random_draw(std::uint32_t& state, std::int64_t lo, std::int64_t hi);

// The game as the map events see it. The engine calls these only while it
// runs one entry point and keeps no result across calls; the order of the
// calls is part of its behaviour. Changes of what does not exist do nothing.
class EventWorld {
  public:
    virtual ~EventWorld() = default;

    // Game time in whole minutes; a negative clock reads 0.
    virtual std::uint64_t now() = 0;
    virtual std::uint8_t hero_archetype() = 0;
    // The hero's level minus 1.
    virtual std::int32_t hero_level() = 0;
    virtual std::uint32_t hero_hp() = 0;
    virtual std::int32_t gold() = 0;
    virtual std::int32_t mana() = 0;
    // Units in the squad, the hero included.
    virtual std::uint32_t squad_count() = 0;
    virtual std::int64_t army_strength() = 0;
    // None when there is no such building.
    virtual std::optional<BuildingState> building_state(std::uint16_t building) = 0;
    // The squad in slot order; slot 0 is the hero.
    virtual std::vector<UnitRecord> player_units() = 0;
    // One list per army of the faction.
    virtual std::vector<std::vector<UnitRecord>> faction_units(std::uint8_t faction) = 0;
    virtual PlayerItems player_items() = 0;
    virtual std::vector<std::uint8_t> faction_worn_items(std::uint8_t faction) = 0;
    virtual bool player_defeated(std::uint8_t army) = 0;
    virtual bool army_beaten_by_anyone(std::uint8_t army) = 0;
    virtual bool army_active(std::uint8_t army) = 0;
    virtual bool army_inactive(std::uint8_t army) = 0;
    // True also when the army has no home or does not exist.
    virtual bool army_at_home(std::uint8_t army) = 0;
    // The building the hero is in, else the point under him.
    virtual std::optional<Place> place() = 0;
    // The point under the hero.
    virtual std::optional<Place> point() = 0;
    virtual void add_experience(std::int32_t amount) = 0;
    // Gold and mana stay within 0 to 2147483647.
    virtual void add_gold(std::int32_t change) = 0;
    virtual void add_mana(std::int32_t change) = 0;
    virtual void add_unit(std::uint8_t kind, std::uint8_t named, bool from_army,
                          std::uint8_t army) = 0;
    virtual bool hero_alone() = 0;
    // Places newly joined units in the formation when the squad was alone.
    virtual void arrange_joined(bool was_alone) = 0;
    virtual void remove_unit(std::size_t slot, bool named, bool to_army, std::uint8_t army) = 0;
    virtual void give_item(std::uint8_t artefact) = 0;
    // From the pack first, else from a unit wearing it.
    virtual bool take_item(std::uint8_t artefact) = 0;
    virtual void learn_spell(std::uint8_t spell) = 0;
    // Casts the spell on the player.
    virtual void apply_spell(std::uint8_t spell) = 0;
    virtual void activate_army(std::uint8_t army) = 0;
    virtual void deactivate_army(std::uint8_t army) = 0;
    virtual void show_army(std::uint8_t army) = 0;
    virtual void move_army_to_hero(std::uint8_t army) = 0;
    virtual void light_lantern(std::uint16_t lantern) = 0;
    // Marks what was just revealed as shown by the event.
    virtual void shown_by(std::uint16_t event) = 0;
    virtual void change_patrol(std::uint8_t army, std::int8_t change) = 0;
    virtual void set_hero_class(std::uint8_t class_code) = 0;
    // Activates the army and starts a battle with it.
    virtual void start_battle(std::uint8_t army) = 0;
    virtual void delay_player(std::uint32_t minutes) = 0;
    // Four artefact codes, the first in the low byte.
    virtual void equip_unit(ArmyRef army, std::uint8_t slot, std::uint32_t artefacts) = 0;
    virtual void replace_unit(ArmyRef army, std::uint8_t slot, std::uint8_t kind) = 0;
    virtual void set_army_speed(ArmyRef army, std::int32_t change) = 0;
    virtual void set_faction(ArmyRef army, std::uint8_t faction) = 0;
    virtual void set_relation(ArmyRef army, std::uint8_t towards, std::uint16_t attitude) = 0;
    virtual void set_spells(ArmyRef army, std::optional<std::uint8_t> slot,
                            std::array<std::uint8_t, 4> spells) = 0;
    // `code` is the named character's unit kind; 0 when the scenario has none.
    virtual void set_named_unit(ArmyRef army, std::uint8_t slot, std::uint8_t character,
                                std::uint8_t code) = 0;
    virtual void give_unit_xp(ArmyRef army, std::optional<std::uint8_t> slot,
                              std::int16_t experience) = 0;
    // The content's `variant_rules` flag.
    virtual bool build() = 0;
    // Whether the addressed units know every listed spell.
    virtual bool has_spells(ArmyRef army, bool one_slot, std::int32_t slot,
                            std::span<const std::uint8_t> spells) = 0;
    // Removes every copy from the hero's book.
    virtual void forget_spell(std::uint8_t spell) = 0;
    virtual void set_army_model(ArmyRef army, std::uint8_t figure) = 0;
    // A draw in lo..hi of the map events' generator.
    virtual std::int32_t random(std::int32_t lo, std::int32_t hi) = 0;
    virtual void set_army_target(std::uint8_t army, std::int32_t column, std::int32_t row) = 0;
    virtual bool army_at(std::uint8_t army, std::int32_t column, std::int32_t row) = 0;
    virtual void teleport_player(std::int32_t column, std::int32_t row) = 0;
};

}  // namespace rules::events
