// The readers of the story language's values: each turns one TOML value of
// a `when`, `if` or `then` table (or the table and a key) into a typed
// value, or into a Problem with a fixed message and hint. `what` and `kind`
// are the caller's wordings, used exactly as given (backquotes included).
// Every reader is a pure function and none throws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "rules/triggers/pack_story.h"

namespace toml {
inline namespace v3 {
class node;
class table;
}  // namespace v3
}  // namespace toml

namespace pack::triggers {

// Why a story table does not read: a message, a hint, and the code of an
// unknown event, condition or action ("T001", "T002", "T003").
struct Problem {
    std::string message;
    std::string hint;
    std::optional<std::string> code;
    bool operator==(const Problem&) const = default;
};

template <class T>
using Read = base::Result<T, Problem>;

// The refusal `message` with `hint`, without a code.
inline base::unexpected<Problem> bad(std::string message, std::string hint) {
    return base::unexpected<Problem>(Problem{std::move(message), std::move(hint), std::nullopt});
}

// Passes on the refusal of `r`.
template <class T>
base::unexpected<Problem> failed(Read<T>& r) {
    return base::unexpected<Problem>(std::move(r.error()));
}

// Factions count from 1.
namespace faction {
inline constexpr std::uint8_t PLAYER = 1;
inline constexpr std::uint8_t ALLY = 2;
inline constexpr std::uint8_t NEIGHBOUR = 3;
inline constexpr std::uint8_t ENEMY = 4;
}  // namespace faction

// The side a relation is held towards; sides count from 0.
using Side = std::uint8_t;
namespace side {
inline constexpr Side PLAYER = 0;
inline constexpr Side ALLY = 1;
inline constexpr Side NEIGHBOUR = 2;
inline constexpr Side ENEMY = 3;
}  // namespace side

// The army models that have names; codes 0, 7, 8 and 9 have none.
namespace model {
inline constexpr std::uint8_t KNIGHT = 1;
inline constexpr std::uint8_t ARCHMAGE = 2;
inline constexpr std::uint8_t RANGER = 3;
inline constexpr std::uint8_t FEUDAL = 4;
inline constexpr std::uint8_t BANDITS = 5;
inline constexpr std::uint8_t PEASANTS = 6;
inline constexpr std::uint8_t NECROMANCER = 10;
inline constexpr std::uint8_t GHOSTS = 11;
inline constexpr std::uint8_t ZOMBIES = 12;
}  // namespace model

// `words` with `between` between each two.
std::string joined(std::span<const std::string_view> words, std::string_view between);

// Whether `s` is a name of the story language: one or more of "a" to "z",
// "0" to "9" and "_".
bool is_name(std::string_view s);

// A text.
Read<std::string> str_of(const ::toml::node& value, std::string_view what);
// A whole number.
Read<std::int64_t> int_of(const ::toml::node& value, std::string_view what);
// A text that is a name.
Read<std::string> name_of(const ::toml::node& value, std::string_view what);
// The key `value` of `kind`'s table as true or false; true when absent.
Read<bool> flag_of(const ::toml::table& table, std::string_view kind);
// The value of `key`, which `kind` needs.
Read<const ::toml::node*> need(const ::toml::table& table, std::string_view kind,
                               std::string_view key);
// "==", "!=", "<", "<=", ">" or ">=".
Read<Compare> cmp_of(std::string_view text);
// [x, y], a cell, or [x, y, w, h], an area: x and y from 0, w and h from 1,
// none above 2147483647; every element is read as a whole number first.
Read<CellOrArea> place_of(const ::toml::node& value);
// The place under the key `at`, which `kind` needs.
Read<CellOrArea> at_of(const ::toml::table& table, std::string_view kind);
// A reference that is not to a base item or spell.
Read<refs::Ref> unit_ref(const ::toml::node& value);
// A reference that is not to a base unit or spell.
Read<refs::Ref> item_ref(const ::toml::node& value);
// The unit references of `troops`, up to the first that does not read.
Read<std::vector<refs::Ref>> units_of(const ::toml::node& value);
// "player", "ally", "neighbour", "enemy", or a number 1 to 4.
Read<std::uint8_t> faction_of(const ::toml::node& value);
// "player", "ally", "neighbour" or "enemy".
Read<Side> towards_of(const ::toml::node& value);
// The code of an army model's name.
Read<std::uint8_t> model_code(std::string_view text);

// The holder a text names: "player", "pack", "named:" and a character's
// name, or an army's name.
Read<Holder> holder_of(const ::toml::node& value, std::string_view what);
// The holder of `kind` from `key` ("in" or "to") or `garrison`, at most one
// of them; `default_` when neither is there.
Read<Holder> holder_key(const ::toml::table& table, std::string_view kind, std::string_view key,
                        const Holder& default_);
// The holder that `kind`'s own value names; "garrison" with the key
// `garrison` names that building's troops.
Read<Holder> positional_holder(const ::toml::table& table, std::string_view kind,
                               const ::toml::node& value);
// A spell of the base game.
Read<refs::Ref> spell_ref(const ::toml::node& value);
// A whole number or true/false.
Read<VarValue> value2_of(const ::toml::node& value);

// An army or a building, by name.
struct Entity {
    action::Of of = action::Of::Army;
    std::string id;
    bool operator==(const Entity&) const = default;
};
// The army, or with `of = "building"` the building, that the action's own
// `value` names; `what` is the action's word.
Read<Entity> entity_of(const ::toml::table& table, std::string_view what,
                       const ::toml::node& value);

// The cells of `patrol`, up to the first point that does not read or is an
// area. The count is the goal reader's to judge.
Read<std::vector<Cell>> patrol_points(const ::toml::node& value);

// Refuses a key of `table` other than `kind_key` and `allowed`, with the
// nearest allowed key as the hint.
Read<void> check_args(const ::toml::table& table, std::string_view kind_key,
                      std::span<const std::string_view> allowed);

// The one key of `table` among `names`, which names the table's kind;
// `noun` is "condition" or "action".
Read<std::string_view> kind_of(const ::toml::table& table, std::span<const std::string_view> names,
                               std::string_view noun);

}  // namespace pack::triggers
