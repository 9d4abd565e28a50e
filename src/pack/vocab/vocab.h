// The vocabulary of the package story language: its 14 events, 10
// conditions and 31 actions with the values and keys each takes, as
// constant data; and the nearest-word lookup of the suggestions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pack::vocab {

enum class Section : std::uint8_t { Event, Condition, Action };

// The forms a value of the story language takes.
enum class Form : std::uint8_t {
    Id,        // a name of lowercase letters, digits and "_"; `noun` says of what
    Int,       // a whole number
    Range,     // a whole number from `min` to `max`
    Bool,      // true or false
    Text,      // any text
    Cell,      // [x, y]
    Place,     // [x, y] or [x, y, w, h]
    VarValue,  // a whole number or true/false, of the variable's type
    Holder,    // "player", "pack", an army id, "named:" and an id, or "garrison"
    Unit,      // a unit reference
    Item,      // an item reference
    Spell,     // a spell reference
    Units,     // a list of unit references
    Faction,   // player, ally, neighbour or enemy
    OneOf,     // one of `words`
    Model,     // an army model name
    Cells,     // a list of cells
    Rules,     // battle rules: "ka" or "lua:<script>"
    Target,    // an army id, or "hero"
    Figure,    // "default", a unit reference, or a table with `model`
    Event,     // no value of its own: the key `event` names the entry
};

struct ValueKind {
    Form form = Form::Int;
    std::string_view noun{};                    // Id
    std::int64_t min = 0;                       // Range
    std::int64_t max = 0;                       // Range
    std::span<const std::string_view> words{};  // OneOf
};

// A further key an entry takes.
struct Key {
    std::string_view name;
    ValueKind value;
    std::optional<std::string_view> default_;  // the value taken when it is left out
    bool required = false;
};

struct Entry {
    std::string_view name;  // the word written in the file
    Section section = Section::Event;
    ValueKind value;  // of the value under the entry's own key
    std::span<const Key> keys{};
    std::span<const std::string_view> aliases{};  // words the suggestions answer with `name`
    std::string_view description;
    std::string_view example;  // one table as a file writes it
};

// The events, then the conditions, then the actions, each in the order of
// their reference (the actions in that order, not the kind detection's).
extern const std::array<Entry, 55> ENTRIES;

// The candidate, or the name of an entry among the candidates by one of its
// aliases, at the least edit distance below 4 from `word`: candidates first,
// in order, then the aliases of the entries in table order; a later one wins
// only when strictly nearer.
std::optional<std::string_view> nearest(std::string_view word,
                                        std::span<const std::string_view> candidates);

}  // namespace pack::vocab
