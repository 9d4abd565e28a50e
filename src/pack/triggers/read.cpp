/*
 * Reads single TOML values and small tables into typed story values, or refuses them with a
 * message and a hint. The readers are layered: str_of and int_of check the TOML type, name_of,
 * place_of and the reference readers add rules on top, and the holder readers combine those with
 * keys of the surrounding table. A refusal from a lower layer is handed up as it is, so the
 * innermost mistake is the one reported. check_args and kind_of look at a table's keys instead of
 * its values.
 */
#include "pack/triggers/read.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "pack/aliases/refs.h"
#include "pack/vocab/closest.h"
#include "pack/vocab/vocab.h"

namespace pack::triggers {

namespace {

std::string ticked(std::string_view s) {
    return "`" + std::string(s) + "`";
}

// Compares whole words byte by byte, so case matters.
bool among(std::span<const std::string_view> words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Takes the text by value so that a valid name is handed back without a second copy.
Read<std::string> name_text(std::string text, std::string_view what) {
    if (!is_name(text))
        return bad(ticked(text) + " is not a valid " + std::string(what) + " name",
                   "use lowercase letters, digits and _");
    return text;
}

// The numbers of a place's array, up to the first that is no whole number.
Read<std::vector<std::int64_t>> coordinates_of(const ::toml::node& value) {
    const auto* array = value.as_array();
    if (!array) return bad("a place is [x, y] or [x, y, w, h]", "e.g. `at = [12, 7]`");
    std::vector<std::int64_t> out;
    out.reserve(array->size());
    for (const ::toml::node& element : *array) {
        // A fraction or a text stops the reading here, before place_of looks at how many numbers
        // there are.
        auto n = int_of(element, "a coordinate");
        if (!n) return base::unexpected(std::move(n.error()));
        out.push_back(*n);
    }
    return out;
}

constexpr std::string_view FACTION_HINT = "use one of player, ally, neighbour, enemy";
// The position of a word is its value: faction_of adds it to 1 and towards_of to 0, so "neighbour"
// at index 2 is faction 3 and side 2. A new order here would change both readers.
constexpr std::array<std::string_view, 4> SIDE_WORDS = {"player", "ally", "neighbour", "enemy"};

// Held as pairs because the codes have a gap: peasants is 6 and necromancer 10, so a position
// could not stand for the code.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 9> MODELS = {{
    {"knight", model::KNIGHT},
    {"archmage", model::ARCHMAGE},
    {"ranger", model::RANGER},
    {"feudal", model::FEUDAL},
    {"bandits", model::BANDITS},
    {"peasants", model::PEASANTS},
    {"necromancer", model::NECROMANCER},
    {"ghosts", model::GHOSTS},
    {"zombies", model::ZOMBIES},
}};

constexpr std::array<std::pair<std::string_view, Compare>, 6> COMPARISONS = {{
    {"==", Compare::Eq},
    {"!=", Compare::Ne},
    {"<", Compare::Lt},
    {"<=", Compare::Le},
    {">", Compare::Gt},
    {">=", Compare::Ge},
}};

// The keys that give a kind's arguments: a table holding only these names no
// kind, and its word for the suggestion is empty.
constexpr std::array<std::string_view, 37> ARGUMENT_KEYS = {
    "value",  "op",     "at",     "faction",  "to",        "of",       "in",
    "unit",   "named",  "class",  "spell",    "all",       "building", "army",
    "item",   "min",    "max",    "minutes",  "permanent", "towards",  "troops",
    "model",  "choice", "event",  "garrison", "percent",   "go_to",    "go_to_building",
    "follow", "patrol", "attack", "clear",    "next",      "var",      "title",
    "text",   "rules"};

// A reference read with `what`; a base reference of another kind than
// `wanted` is refused.
Read<refs::Ref> ref_of(const ::toml::node& value, std::string_view what,
                       std::string_view parse_hint, refs::Alias::Kind wanted,
                       std::string_view not_message, std::string_view not_hint) {
    // Three refusals are possible, in this order: the value is no text, the text is no reference,
    // or the alias is of the wrong kind. The caller supplies the wording for each, which lets
    // units and items share the steps.
    auto text = str_of(value, what);
    if (!text) return base::unexpected(std::move(text.error()));
    auto ref = refs::parse(*text);
    if (!ref) return bad(std::move(ref.error()), std::string(parse_hint));
    // Only an alias has a kind to compare with `wanted`; another reference is returned without
    // this check.
    if (const auto* a = std::get_if<refs::Alias>(&*ref); a && a->kind != wanted)
        return bad(ticked(refs::to_string(*ref)) + std::string(not_message), std::string(not_hint));
    return std::move(*ref);
}

}  // namespace

std::string joined(std::span<const std::string_view> words, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The separator goes before each word but the first, so one word stands alone and no words
        // give an empty text.
        if (i > 0) out += between;
        out += words[i];
    }
    return out;
}

bool is_name(std::string_view s) {
    // all_of is true for an empty range, so emptiness needs its own test. The explicit ranges keep
    // the answer independent of the locale, and a capital, a hyphen or a colon is refused.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

Read<std::string> str_of(const ::toml::node& value, std::string_view what) {
    if (const auto* s = value.as_string()) return s->get();
    return bad(std::string(what) + " must be text in quotes", "write it as a string");
}

Read<std::int64_t> int_of(const ::toml::node& value, std::string_view what) {
    // as_integer gives null for a TOML float, so `3.0` is refused instead of being rounded.
    if (const auto* i = value.as_integer()) return i->get();
    return bad(std::string(what) + " must be a whole number",
               "write e.g. `" + std::string(what) + " = 3`");
}

Read<std::string> name_of(const ::toml::node& value, std::string_view what) {
    auto text = str_of(value, what);
    if (!text) return text;
    return name_text(std::move(*text), what);
}

Read<bool> flag_of(const ::toml::table& table, std::string_view kind) {
    const ::toml::node* v = table.get("value");
    // Leaving the key out means the plain, positive form; only a written `value = false` asks for
    // the absence.
    if (!v) return true;
    if (const auto* b = v->as_boolean()) return b->get();
    return bad(ticked(kind) + "'s `value` is true or false", "`value = false` for the absence");
}

Read<const ::toml::node*> need(const ::toml::table& table, std::string_view kind,
                               std::string_view key) {
    // The pointer is borrowed from `table` and is good only while that table lives. It is never
    // null in a successful result.
    if (const ::toml::node* v = table.get(key)) return v;
    return bad(ticked(kind) + " needs " + ticked(key),
               "add `" + std::string(key) + " = \u2026` to the table");
}

Read<Compare> cmp_of(std::string_view text) {
    // The whole text must match, so "<=" cannot be taken for "<" although "<" stands earlier in
    // the list.
    for (const auto& [word, cmp] : COMPARISONS)
        if (word == text) return cmp;
    return bad(ticked(text) + " is not a comparison", "use ==, !=, <, <=, >, or >=");
}

Read<CellOrArea> place_of(const ::toml::node& value) {
    // Elements are read before they are counted, so `[1, "a", 3]` is refused for its second
    // element and not for its length.
    auto numbers = coordinates_of(value);
    if (!numbers) return base::unexpected(std::move(numbers.error()));
    const std::vector<std::int64_t>& n = *numbers;
    // Stored in 32 bits: a larger number would wrap round to another place.
    const auto fits = [](std::int64_t v, std::int64_t min) { return v >= min && v <= INT32_MAX; };
    // Called only on numbers that `fits` has accepted, so the cast keeps their value.
    const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    // The length is tested first, which keeps the indexing in bounds. `[12, 7]` gives a cell,
    // while `[12, -7]` fails here and then fails the next test by its length.
    if (n.size() == 2 && fits(n[0], 0) && fits(n[1], 0)) return Cell{i32(n[0]), i32(n[1])};
    // The last two numbers are a size, not a second corner: `[10, 5, 4, 3]` starts at 10, 5 and is
    // 4 wide and 3 high. `[10, 5, 0, 3]` is refused because an area has at least one cell each
    // way.
    if (n.size() == 4 && fits(n[0], 0) && fits(n[1], 0) && fits(n[2], 1) && fits(n[3], 1))
        return rules::triggers::Area{i32(n[0]), i32(n[1]), i32(n[2]), i32(n[3])};
    return bad("a place is [x, y] (not negative) or [x, y, w, h] (w and h at least 1)",
               "e.g. `at = [12, 7]` or `at = [10, 5, 4, 3]`");
}

Read<CellOrArea> at_of(const ::toml::table& table, std::string_view kind) {
    auto at = need(table, kind, "at");
    if (!at) return base::unexpected(std::move(at.error()));
    // The first star opens the result and the second follows the node pointer that need returned.
    return place_of(**at);
}

Read<refs::Ref> unit_ref(const ::toml::node& value) {
    return ref_of(value, "a unit", "a unit is ka:<alias> or a package's unit id",
                  refs::Alias::Kind::Unit, " is not a unit", "use ka:<alias> for a unit");
}

Read<refs::Ref> item_ref(const ::toml::node& value) {
    return ref_of(value, "an item", "an item is ka:item/<alias> or a package's item id",
                  refs::Alias::Kind::Item, " is not an item", "use ka:item/<alias> for an item");
}

Read<std::vector<refs::Ref>> units_of(const ::toml::node& value) {
    const auto* array = value.as_array();
    if (!array)
        return bad("`troops` is a list of units",
                   R"(e.g. `troops = ["ka:swordsman", "ka:archer"]`)");
    std::vector<refs::Ref> out;
    out.reserve(array->size());
    // An empty list runs no step and gives an empty result, not a refusal.
    for (const ::toml::node& element : *array) {
        auto ref = unit_ref(element);
        if (!ref) return base::unexpected(std::move(ref.error()));
        out.push_back(std::move(*ref));
    }
    return out;
}

Read<std::uint8_t> faction_of(const ::toml::node& value) {
    // A text is settled in this branch, as a side word or a refusal, so `"2"` in quotes is never
    // read as a number.
    if (const auto* s = value.as_string()) {
        const std::string& text = s->get();
        for (std::size_t i = 0; i < SIDE_WORDS.size(); ++i)
            if (text == SIDE_WORDS[i]) return static_cast<std::uint8_t>(faction::PLAYER + i);
        return bad(ticked(text) + " is not a faction", std::string(FACTION_HINT));
    }
    auto n = int_of(value, "a faction");
    if (!n) return base::unexpected(std::move(n.error()));
    // The range is checked on the full 64-bit number, before the cast. Cast first, 257 would
    // become 1 and pass as the player.
    if (*n < faction::PLAYER || *n > faction::ENEMY)
        return bad("a faction is 1 to 4", std::string(FACTION_HINT));
    return static_cast<std::uint8_t>(*n);
}

Read<Side> towards_of(const ::toml::node& value) {
    auto text = str_of(value, "`towards`");
    if (!text) return base::unexpected(std::move(text.error()));
    // Unlike faction_of this takes words only, and it counts from 0: "player" is side 0 here but
    // faction 1 there.
    for (std::size_t i = 0; i < SIDE_WORDS.size(); ++i)
        if (*text == SIDE_WORDS[i]) return static_cast<Side>(side::PLAYER + i);
    return bad(ticked(*text) + " is not a side", std::string(FACTION_HINT));
}

Read<std::uint8_t> model_code(std::string_view text) {
    for (const auto& [name, code] : MODELS)
        if (name == text) return code;
    return bad(ticked(text) + " is not an army model",
               "use one of knight, archmage, ranger, feudal, bandits, peasants, necromancer, "
               "ghosts, zombies");
}

Read<Holder> holder_of(const ::toml::node& value, std::string_view what) {
    auto text = str_of(value, what);
    if (!text) return base::unexpected(std::move(text.error()));
    // The fixed words are tested before army names. Both are valid names themselves, so "player"
    // or "pack" can never reach the army case below.
    if (*text == "player") return holder::Player{};
    if (*text == "pack") return holder::Pack{};
    constexpr std::string_view NAMED = "named:";
    // A colon is not allowed in a name, so this prefix cannot clash with an army's name.
    // "named:mira" gives the name "mira", and "named:" alone is refused because the rest is empty.
    if (std::string_view(*text).starts_with(NAMED)) {
        auto name = name_text(text->substr(NAMED.size()), "named character");
        if (!name) return base::unexpected(std::move(name.error()));
        return holder::Named{std::move(*name)};
    }
    // Whatever is left must be an army's name. Only its spelling is judged here, not whether such
    // an army is declared.
    auto army = name_text(std::move(*text), "army");
    if (!army) return base::unexpected(std::move(army.error()));
    return holder::Army{std::move(*army)};
}

Read<Holder> holder_key(const ::toml::table& table, std::string_view kind, std::string_view key,
                        const Holder& default_) {
    const ::toml::node* by_key = table.get(key);
    const ::toml::node* garrison = table.get("garrison");
    // Both keys together are refused before either is read, so a bad value in one of them does not
    // show first.
    if (by_key && garrison)
        return bad(ticked(kind) + " takes " + ticked(key) + " or `garrison`, not both",
                   "pick one holder");
    if (garrison) {
        auto building = name_of(*garrison, "building");
        if (!building) return base::unexpected(std::move(building.error()));
        return holder::Garrison{std::move(*building)};
    }
    if (by_key) return holder_of(*by_key, ticked(key));
    // The default is used only when both keys are absent; a key that is present but does not read
    // is a refusal.
    return default_;
}

Read<Holder> positional_holder(const ::toml::table& table, std::string_view kind,
                               const ::toml::node& value) {
    const auto* text = value.as_string();
    // Another type than text leaves this false, and holder_of then reports the type if there is no
    // `garrison` key.
    const bool says_garrison = text && text->get() == "garrison";
    // The word and the key must come together: the key with another word is refused here, and the
    // word without the key below.
    if (const ::toml::node* garrison = table.get("garrison")) {
        if (!says_garrison)
            return bad(ticked(kind) + " with `garrison` is written `" + std::string(kind) +
                           R"( = "garrison"`)",
                       R"(the building goes in `garrison = "<id>"`)");
        auto building = name_of(*garrison, "building");
        if (!building) return base::unexpected(std::move(building.error()));
        return holder::Garrison{std::move(*building)};
    }
    // Without this test holder_of would accept "garrison" as the name of an army.
    if (says_garrison)
        return bad("`" + std::string(kind) + R"( = "garrison"` needs `garrison = "<building>"`)",
                   R"(name the building in `garrison = "<id>"`)");
    return holder_of(value, ticked(kind));
}

Read<refs::Ref> spell_ref(const ::toml::node& value) {
    auto text = str_of(value, "a spell");
    if (!text) return base::unexpected(std::move(text.error()));
    auto ref = refs::parse(*text);
    if (!ref) return bad(std::move(ref.error()), "a spell is ka:spell/<alias>");
    // Stricter than ref_of: the reference must be an alias and of kind Spell, so a package's
    // reference is refused along with unit and item aliases.
    if (const auto* a = std::get_if<refs::Alias>(&*ref); a && a->kind == refs::Alias::Kind::Spell)
        return std::move(*ref);
    return bad(ticked(refs::to_string(*ref)) + " is not a base spell",
               "spells of a package are not in format 1: use ka:spell/<alias>");
}

Read<VarValue> value2_of(const ::toml::node& value) {
    // Accepts the same two types as parse_vars, so a value given here can have the type of any
    // declared variable.
    if (const auto* i = value.as_integer()) return VarValue{i->get()};
    if (const auto* b = value.as_boolean()) return VarValue{b->get()};
    return bad("a variable's value is a whole number or true/false",
               "e.g. `value = 3` or `value = true`");
}

Read<Entity> entity_of(const ::toml::table& table, std::string_view what,
                       const ::toml::node& value) {
    auto id = name_of(value, what);
    if (!id) return base::unexpected(std::move(id.error()));
    // Starts as an army, which is the meaning when `of` is absent; `of = "army"` passes the tests
    // below and leaves it so.
    Entity out{action::Of::Army, std::move(*id)};
    if (const ::toml::node* of = table.get("of")) {
        auto text = str_of(*of, "`of`");
        if (!text) return base::unexpected(std::move(text.error()));
        if (*text == "building")
            out.of = action::Of::Building;
        else if (*text != "army")
            return bad("`of` is army or building, not " + ticked(*text),
                       R"(e.g. `of = "building"`)");
    }
    return out;
}

Read<std::vector<Cell>> patrol_points(const ::toml::node& value) {
    constexpr std::string_view HINT = "e.g. `patrol = [[4, 5], [9, 5]]`";
    const auto* array = value.as_array();
    if (!array) return bad("`patrol` is a list of cells", std::string(HINT));
    std::vector<Cell> out;
    out.reserve(array->size());
    for (const ::toml::node& element : *array) {
        auto place = place_of(element);
        if (!place) return base::unexpected(std::move(place.error()));
        // place_of also accepts areas, so `[4, 5, 2, 2]` reads well there and is turned down here.
        const auto* cell = std::get_if<Cell>(&*place);
        if (!cell) return bad("a patrol point is one cell", std::string(HINT));
        out.push_back(*cell);
    }
    return out;
}

Read<void> check_args(const ::toml::table& table, std::string_view kind_key,
                      std::span<const std::string_view> allowed) {
    // The first stray key in the table's order is reported, and the rest wait until it is mended.
    for (auto&& [k, v] : table) {
        const std::string_view key = k.str();
        if (key == kind_key || among(allowed, key)) continue;
        std::string hint;
        // The hint falls back in steps: a near match, then the full list of allowed keys, then a
        // plain statement when none are allowed.
        if (const auto near = closest(key, allowed))
            hint = "did you mean " + ticked(*near) + "?";
        else if (!allowed.empty())
            hint = ticked(kind_key) + " takes: " + joined(allowed, ", ");
        else
            hint = ticked(kind_key) + " takes no other keys";
        return bad(ticked(key) + " is not a key of " + ticked(kind_key), std::move(hint));
    }
    return {};
}

Read<std::string_view> kind_of(const ::toml::table& table, std::span<const std::string_view> names,
                               std::string_view noun) {
    std::vector<std::string_view> found;
    for (auto&& [k, v] : table) {
        const auto it = std::find(names.begin(), names.end(), k.str());
        // Keeps the entry of `names`, not the table's key, so the returned view does not depend on
        // the table's lifetime.
        if (it != names.end()) found.push_back(*it);
    }
    // Argument keys do not count, so a table with one kind and several arguments still passes
    // here. Strays among them are check_args's concern.
    if (found.size() == 1) return found[0];
    const std::string n(noun);
    if (found.size() > 1)
        return bad("a " + n + " names one kind, not " + joined(found, " and "),
                   "split it into one table per " + n);
    // No kind was found, so this looks for the word the writer most likely meant as one: the first
    // key that is not a known argument. With `at` and `hero_att` in the table, `at` is skipped and
    // `hero_att` is reported.
    std::string_view word;
    for (auto&& [k, v] : table) {
        if (!among(ARGUMENT_KEYS, k.str())) {
            word = k.str();
            break;
        }
    }
    std::string hint;
    // The suggestion is searched among the kinds only; without a near one the hint lists them all.
    if (const auto near = vocab::nearest(word, names))
        hint = "did you mean " + ticked(*near) + "?";
    else
        hint = "the " + n + "s are: " + joined(names, ", ");
    return bad("unknown " + n + " " + ticked(word), std::move(hint));
}

}  // namespace pack::triggers
