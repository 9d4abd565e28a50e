// The cheat console's rules: parsing a typed line, running the command on
// the game and the battle on screen, name lookups, completion and the enemy
// routes; and the switches saved with a game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/fwd.h"
#include "rules/game/events.h"
#include "rules/map/map.h"

namespace rules::content {
class Content;
}
namespace rules::game {
struct Game;
}
namespace rules::battle {
class Battle;
}

namespace rules::cheats {

struct CheatState {
    // Set once any cheat has been used in this game; never cleared.
    bool used = false;
    // The player's army takes no damage in battle.
    bool god = false;
    // The hero walks this many times faster; 0 and 1 are normal pace.
    std::uint32_t speed = 0;
    // The hero's routes pass through anything to any cell.
    bool noclip = false;
    // Hostile armies neither attack nor chase the hero.
    bool peace = false;
    // The minimap shows the hostile armies' routes.
    bool routes = false;

    friend bool operator==(const CheatState&, const CheatState&) = default;
};

// {"used":…,"god":…,"speed":…,"noclip":…,"peace":…,"routes":…}; the first
// three are required, the others read as off when missing.
void to_json(record::Writer& out, const CheatState& v);
bool from_json(record::Reader& in, CheatState& v);

// One row of the command table: the usage text (its first word is the
// command word, never translated) and the English description.
struct Row {
    std::string_view usage;
    std::string_view description;
};
extern const Row COMMANDS[19];

// A parsed command, one alternative per table row in the table's order.
struct Cheat {
    struct Help {};
    struct Gold {
        std::int32_t amount;
    };
    struct Mana {
        std::int32_t amount;
    };
    struct Reveal {};
    struct Heal {};
    struct Xp {
        std::int32_t amount;
    };
    struct Level {
        std::int32_t level;
    };
    struct Item {
        std::string query;
    };
    struct Spell {
        std::string query;
    };
    struct Unit {
        std::string query;
        std::optional<std::int32_t> level;
    };
    struct Time {
        std::uint32_t hours;
    };
    struct Event {
        std::uint16_t number;
    };
    struct Win {};
    struct Lose {};
    struct God {};
    struct Speed {
        std::uint32_t factor;
    };
    struct Noclip {};
    struct Peace {};
    struct Routes {};

    std::variant<Help, Gold, Mana, Reveal, Heal, Xp, Level, Item, Spell, Unit, Time, Event, Win,
                 Lose, God, Speed, Noclip, Peace, Routes>
        command;

    // The command word: "help", "gold", … "routes".
    std::string_view name() const;
};

// Why a line was not taken.
struct ParseError {
    enum class Kind : std::uint8_t { Empty, Unknown, Usage };
    Kind kind = Kind::Empty;
    std::string word;   // Unknown: the first word as typed
    std::string usage;  // Usage: the command's usage text

    // The message in the language in force.
    std::string message() const;
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

base::Result<Cheat, ParseError> parse(std::string_view line);
// The usage error of the row with that command word; the help row's when no
// row has it.
ParseError usage(std::string_view word);

// What a command that succeeded gives.
struct Done {
    std::vector<std::string> lines;
    std::vector<game::Event> events;
    static Done line(std::string text);
};

// Carries a command out on the game and the battle on screen (either may be
// missing); a refusal text changes nothing.
base::Result<Done, std::string> run(const Cheat& cheat, game::Game* game, battle::Battle* battle);

// A found item, spell or unit kind.
struct Found {
    std::string name;
    std::uint32_t id = 0;
    std::size_t hits = 0;  // names that matched; 1 for a lookup by id
    friend bool operator==(const Found&, const Found&) = default;
};

base::Result<Found, std::string> find_item(const content::Content& content, std::string_view query);
base::Result<Found, std::string> find_spell(const content::Content& content,
                                            std::string_view query);
// Only kinds whose base hit points are above zero.
base::Result<Found, std::string> find_unit(const content::Content& content, std::string_view query);
// The name, and how many matched when more than one did.
std::string among(std::string_view name, std::size_t hits);

// The console's completion lists.
struct Names {
    std::vector<std::string> items;
    std::vector<std::string> spells;
    std::vector<std::string> units;
    static Names of(const content::Content& content);
};

struct Suggestion {
    std::string line;  // the whole input line taking it gives
    std::string label;
    std::string hint;  // the command's description; empty for a name
    bool ready = false;
    friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// At most 8 proposals for the line being typed.
std::vector<Suggestion> suggestions(std::string_view line, const Names& names);
// The next selected index among `count` suggestions; none when there are none.
std::optional<std::size_t> cycle(std::optional<std::size_t> selected, std::size_t count,
                                 bool forward);

// A hostile army's planned walk.
struct Route {
    std::vector<std::pair<std::int32_t, std::int32_t>> path;
    map::Tile tile;
    friend bool operator==(const Route&, const Route&) = default;
};
std::vector<Route> routes(const game::Game& game);

}  // namespace rules::cheats
