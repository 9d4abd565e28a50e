// The harness's action lists: one player action per line, each a JSON object
// with its kind under "op" (or an array of the kind's name and its fields).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "record/fwd.h"

namespace difftest {

// What the hero brings from the previous map of a campaign.
struct Carry {
    std::optional<std::int32_t> gold;
    std::optional<std::int32_t> mana;
    std::optional<std::int32_t> hero_level;                    // counted from 0
    std::vector<std::pair<std::int32_t, std::int32_t>> units;  // (kind, level from 0)
    std::vector<std::uint8_t> named;                           // per unit, by position; 0 ordinary
    std::vector<std::int32_t> pack;                            // item ids
    std::vector<std::int32_t> book;                            // spell ids; only with hero_level
    std::vector<std::string> flags;  // joined into the next map's flag text
    bool reveal = false;
    friend bool operator==(const Carry&, const Carry&) = default;
};

struct NewGame {
    std::string map;
    std::uint8_t hero = 0;
    std::optional<Carry> carry;
    friend bool operator==(const NewGame&, const NewGame&) = default;
};
struct ClickMap {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ClickMap&, const ClickMap&) = default;
};
struct Wait {
    std::uint32_t hours = 0;
    friend bool operator==(const Wait&, const Wait&) = default;
};
struct Key {
    std::string key;
    friend bool operator==(const Key&, const Key&) = default;
};
struct Answer {
    bool yes = false;
    friend bool operator==(const Answer&, const Answer&) = default;
};
struct Ok {
    friend bool operator==(const Ok&, const Ok&) = default;
};
struct BattleAuto {
    friend bool operator==(const BattleAuto&, const BattleAuto&) = default;
};
struct BattleAct {
    std::uint8_t side = 0;
    std::int32_t row = 0;
    std::int32_t col = 0;
    friend bool operator==(const BattleAct&, const BattleAct&) = default;
};
struct BattlePass {
    friend bool operator==(const BattlePass&, const BattlePass&) = default;
};
struct Snapshot {
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
struct Buy {
    std::uint64_t slot = 0;
    friend bool operator==(const Buy&, const Buy&) = default;
};
struct Sell {
    std::uint64_t slot = 0;
    friend bool operator==(const Sell&, const Sell&) = default;
};
struct Hire {
    std::uint64_t slot = 0;
    friend bool operator==(const Hire&, const Hire&) = default;
};
struct Heal {
    std::uint64_t unit = 0;
    friend bool operator==(const Heal&, const Heal&) = default;
};
struct Resurrect {
    std::uint64_t unit = 0;
    friend bool operator==(const Resurrect&, const Resurrect&) = default;
};
struct Learn {
    std::uint64_t slot = 0;
    friend bool operator==(const Learn&, const Learn&) = default;
};
struct Take {
    std::uint64_t slot = 0;
    friend bool operator==(const Take&, const Take&) = default;
};
struct Cast {
    std::uint64_t slot = 0;
    std::optional<std::int32_t> army;
    friend bool operator==(const Cast&, const Cast&) = default;
};
struct Equip {
    std::uint64_t slot = 0;
    std::uint64_t unit = 0;
    friend bool operator==(const Equip&, const Equip&) = default;
};

using Action =
    std::variant<NewGame, ClickMap, Wait, Key, Answer, Ok, BattleAuto, BattleAct, BattlePass,
                 Snapshot, Buy, Sell, Hire, Heal, Resurrect, Learn, Take, Cast, Equip>;

// The op names, in the order of the alternatives.
extern const std::string_view OP_NAMES[std::variant_size_v<Action>];

// The most an action list or a trace file may hold, and the end of the
// message that refuses a longer one ("{file} is larger than 256 MiB").
inline constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t{256} << 20;
inline constexpr std::string_view TOO_LARGE = " is larger than 256 MiB";

// The whole file, or the system's reason; past MAX_FILE_BYTES (an endless
// device too) the error is TOO_LARGE.
base::Result<std::string, std::string> read_text(const std::filesystem::path& path);

// One line's action; the JSON reader's message on a fault.
base::Result<Action, std::string> read_action(std::string_view line);

// The file's actions in order, or the first fault's message. With `map`, a
// new game on that map with the hero read from `hero` ("1" when absent) goes
// in front.
base::Result<std::vector<Action>, std::string> read_action_list(
    const std::filesystem::path& path, std::optional<std::string_view> map,
    std::optional<std::string_view> hero);

void to_json(record::Writer& out, const Carry& v);
bool from_json(record::Reader& in, Carry& v);
// The object form, "op" first.
std::string action_text(const Action& action);

}  // namespace difftest
