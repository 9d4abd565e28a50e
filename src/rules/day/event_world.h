// The game as the world the map-event engine reads and changes.
#pragma once

#include "rules/events/world.h"
#include "rules/game/game.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rules::game {

// The number by which the map events name the map point at `index` (its
// `kind` only tells a lantern from an event point): index + 1, 255 from
// index 254 on.
constexpr std::uint8_t point_number(std::size_t index) {
    return static_cast<std::uint8_t>(index < 254 ? index + 1 : 255);
}

// Experience for one squad unit, clamped to 0..2147483647; a level gained is
// reported, chronicled for the hero and followed by automatic promotion.
// An index past the squad does nothing.
void unit_gains(Game& game, std::size_t index, std::int64_t amount);

// Changes the kind of the holder's unit at the index, keeping its wounds in
// proportion. The kind is not checked.
void retype_unit(Game& game, events::ArmyRef holder, std::size_t index, content::UnitId kind);

// Reveals the fog around a cell (the radius at least 1), queues the reveal
// and notes the newly visible cells with no showing number yet.
void reveal_area(Game& game, std::int32_t column, std::int32_t row, std::int32_t radius);

// Puts an army on the map: whether it is active now, with its index in
// `armies`.
std::pair<bool, std::optional<ArmyIndex>> activate(Game& game, std::uint8_t army);

// A unit of the kind joins the squad, taken from the army's troops when
// `from_army` and the army has one; a full squad first sends its weakest
// unit away. An unknown kind does nothing.
void add_unit(Game& game, content::UnitId kind, std::uint8_t named, bool from_army,
              std::uint8_t army);

// Takes an army off the map (or out of the respawn list) into the inactive
// list; a ship marker instead takes the hero's ship away.
void deactivate_army(Game& game, std::uint8_t army);

// The unit's tactical value without a defence bonus.
std::int64_t strength_of(const content::Content& content, const units::Unit& unit);

// Whether a unit of strength `s` is weak beside `strengths`: four times it
// is below the sum of the two middle values. An empty list makes none weak.
bool is_weak(std::int64_t s, std::vector<std::int64_t> strengths);

}  // namespace rules::game

namespace rules::script {

// The map-event engine's questions about one game: they change nothing, so
// they serve a read-only game too. Unknown numbers answer false or none.
class GameQuestions : public events::EventWorld {
  public:
    explicit GameQuestions(const game::Game& game) : view_(game) {}

    std::uint64_t now() final;
    std::uint8_t hero_archetype() final;
    std::int32_t hero_level() final;
    std::uint32_t hero_hp() final;
    std::int32_t gold() final;
    std::int32_t mana() final;
    std::uint32_t squad_count() final;
    std::int64_t army_strength() final;
    std::optional<events::BuildingState> building_state(std::uint16_t building) final;
    std::vector<events::UnitRecord> player_units() final;
    std::vector<std::vector<events::UnitRecord>> faction_units(std::uint8_t faction) final;
    events::PlayerItems player_items() final;
    std::vector<std::uint8_t> faction_worn_items(std::uint8_t faction) final;
    bool player_defeated(std::uint8_t army) final;
    bool army_beaten_by_anyone(std::uint8_t army) final;
    bool army_active(std::uint8_t army) final;
    bool army_inactive(std::uint8_t army) final;
    bool army_at_home(std::uint8_t army) final;
    std::optional<events::Place> place() final;
    std::optional<events::Place> point() final;
    bool hero_alone() final;
    bool build() final;
    bool has_spells(events::ArmyRef army, bool one_slot, std::int32_t slot,
                    std::span<const std::uint8_t> spells) final;
    bool army_at(std::uint8_t army, std::int32_t column, std::int32_t row) final;

  protected:
    const game::Game& view_;
};

// The map-event engine's view of one game. Unknown numbers make an
// operation do nothing.
class GameWorld final : public GameQuestions {
  public:
    explicit GameWorld(game::Game& game) : GameQuestions(game), game_(game) {}

    void add_experience(std::int32_t amount) override;
    void add_gold(std::int32_t change) override;
    void add_mana(std::int32_t change) override;
    void add_unit(std::uint8_t kind, std::uint8_t named, bool from_army,
                  std::uint8_t army) override;
    void arrange_joined(bool was_alone) override;
    void remove_unit(std::size_t slot, bool named, bool to_army, std::uint8_t army) override;
    void give_item(std::uint8_t artefact) override;
    bool take_item(std::uint8_t artefact) override;
    void learn_spell(std::uint8_t spell) override;
    void apply_spell(std::uint8_t spell) override;
    void activate_army(std::uint8_t army) override;
    void deactivate_army(std::uint8_t army) override;
    void show_army(std::uint8_t army) override;
    void move_army_to_hero(std::uint8_t army) override;
    void light_lantern(std::uint16_t lantern) override;
    void shown_by(std::uint16_t event) override;
    void change_patrol(std::uint8_t army, std::int8_t change) override;
    void set_hero_class(std::uint8_t class_code) override;
    void start_battle(std::uint8_t army) override;
    void delay_player(std::uint32_t minutes) override;
    void equip_unit(events::ArmyRef army, std::uint8_t slot, std::uint32_t artefacts) override;
    void replace_unit(events::ArmyRef army, std::uint8_t slot, std::uint8_t kind) override;
    void set_army_speed(events::ArmyRef army, std::int32_t change) override;
    void set_faction(events::ArmyRef army, std::uint8_t faction) override;
    void set_relation(events::ArmyRef army, std::uint8_t towards, std::uint16_t attitude) override;
    void set_spells(events::ArmyRef army, std::optional<std::uint8_t> slot,
                    std::array<std::uint8_t, 4> spells) override;
    void set_named_unit(events::ArmyRef army, std::uint8_t slot, std::uint8_t character,
                        std::uint8_t code) override;
    void give_unit_xp(events::ArmyRef army, std::optional<std::uint8_t> slot,
                      std::int16_t experience) override;
    void forget_spell(std::uint8_t spell) override;
    void set_army_model(events::ArmyRef army, std::uint8_t figure) override;
    std::int32_t random(std::int32_t lo, std::int32_t hi) override;
    void set_army_target(std::uint8_t army, std::int32_t column, std::int32_t row) override;
    void teleport_player(std::int32_t column, std::int32_t row) override;

  private:
    game::Game& game_;
};

// The world for checks that only ask (the meeting checks over a read-only
// game): any change is a programming fault and panics.
class GameReader final : public GameQuestions {
  public:
    using GameQuestions::GameQuestions;

    void add_experience(std::int32_t amount) override;
    void add_gold(std::int32_t change) override;
    void add_mana(std::int32_t change) override;
    void add_unit(std::uint8_t kind, std::uint8_t named, bool from_army,
                  std::uint8_t army) override;
    void arrange_joined(bool was_alone) override;
    void remove_unit(std::size_t slot, bool named, bool to_army, std::uint8_t army) override;
    void give_item(std::uint8_t artefact) override;
    bool take_item(std::uint8_t artefact) override;
    void learn_spell(std::uint8_t spell) override;
    void apply_spell(std::uint8_t spell) override;
    void activate_army(std::uint8_t army) override;
    void deactivate_army(std::uint8_t army) override;
    void show_army(std::uint8_t army) override;
    void move_army_to_hero(std::uint8_t army) override;
    void light_lantern(std::uint16_t lantern) override;
    void shown_by(std::uint16_t event) override;
    void change_patrol(std::uint8_t army, std::int8_t change) override;
    void set_hero_class(std::uint8_t class_code) override;
    void start_battle(std::uint8_t army) override;
    void delay_player(std::uint32_t minutes) override;
    void equip_unit(events::ArmyRef army, std::uint8_t slot, std::uint32_t artefacts) override;
    void replace_unit(events::ArmyRef army, std::uint8_t slot, std::uint8_t kind) override;
    void set_army_speed(events::ArmyRef army, std::int32_t change) override;
    void set_faction(events::ArmyRef army, std::uint8_t faction) override;
    void set_relation(events::ArmyRef army, std::uint8_t towards, std::uint16_t attitude) override;
    void set_spells(events::ArmyRef army, std::optional<std::uint8_t> slot,
                    std::array<std::uint8_t, 4> spells) override;
    void set_named_unit(events::ArmyRef army, std::uint8_t slot, std::uint8_t character,
                        std::uint8_t code) override;
    void give_unit_xp(events::ArmyRef army, std::optional<std::uint8_t> slot,
                      std::int16_t experience) override;
    void forget_spell(std::uint8_t spell) override;
    void set_army_model(events::ArmyRef army, std::uint8_t figure) override;
    std::int32_t random(std::int32_t lo, std::int32_t hi) override;
    void set_army_target(std::uint8_t army, std::int32_t column, std::int32_t row) override;
    void teleport_player(std::int32_t column, std::int32_t row) override;
};

}  // namespace rules::script
