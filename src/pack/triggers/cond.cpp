/*
 * Turns one table of an `if` list into a typed condition, or into the Problem that stopped it.
 * parse_cond finds the condition word, turns it into an index, checks the table's other keys
 * against the list at that index, and hands over to the reader for that word. The word's position
 * in CONDITIONS ties everything together: IF_KEYS and the switch in parse_cond follow the same
 * order. Each reader returns at its first failure, so the order of its checks decides which
 * Problem is seen when a table has several mistakes. conds_of runs parse_cond over a whole list.
 */
#include "pack/triggers/cond.h"

#include <toml++/toml.h>

#include <algorithm>

namespace pack::triggers {

namespace {

// These lists only say which keys are allowed, not which are required. The readers decide that:
// here `op` may be left out, while read_var fails without `value`.
constexpr std::array<std::string_view, 2> IF_VAR = {"op", "value"};
constexpr std::array<std::string_view, 1> IF_ARMY_AT = {"at"};
constexpr std::array<std::string_view, 4> IF_HAS_NAMED_UNIT = {"unit", "in", "garrison", "value"};
constexpr std::array<std::string_view, 2> IF_HAS_ITEM = {"in", "garrison"};
constexpr std::array<std::string_view, 1> IF_GOLD = {"op"};
constexpr std::array<std::string_view, 1> IF_ARMY_ALIVE = {"value"};
constexpr std::array<std::string_view, 1> IF_BUILDING_OWNER = {"faction"};
constexpr std::array<std::string_view, 3> IF_HAS_SPELL = {"in", "all", "garrison"};

// The keys each condition takes besides its own.
constexpr std::array<std::span<const std::string_view>, 10> IF_KEYS = {
    IF_VAR,
    std::span<const std::string_view>{},
    {},
    IF_ARMY_AT,
    IF_HAS_NAMED_UNIT,
    IF_HAS_ITEM,
    IF_GOLD,
    IF_ARMY_ALIVE,
    IF_BUILDING_OWNER,
    IF_HAS_SPELL};

// The comparison under `op`, or `absent` without it.
Read<Compare> op_of(const ::toml::table& table, Compare absent) {
    // A missing key is no failure; each caller passes its own default, Eq for `var` and Ge for
    // `gold`. A key that is present must read as text and then as a comparison.
    const ::toml::node* op = table.get("op");
    if (!op) return absent;
    auto text = str_of(*op, "`op`");
    if (!text) return failed(text);
    return cmp_of(*text);
}

// The name comes from the value under `var` itself, the right-hand side from `value`. So `var =
// "x", value = 3` compares x for equality with 3.
Read<Cond> read_var(const ::toml::table& table, const ::toml::node& own) {
    auto op = op_of(table, Compare::Eq);
    if (!op) return failed(op);
    auto name = name_of(own, "variable");
    if (!name) return failed(name);
    auto v = need(table, "var", "value");
    if (!v) return failed(v);
    auto value = value2_of(**v);
    if (!value) return failed(value);
    return cond::Var{std::move(*name), *op, std::move(*value)};
}

Read<Cond> read_random(const ::toml::node& own) {
    auto n = int_of(own, "`random`");
    if (!n) return failed(n);
    // The cast folds both bounds into one test: a negative number wraps to a huge unsigned one, so
    // -1 is refused just as 101 is, while 0 and 100 pass. It also makes the narrowing to eight
    // bits below lossless.
    if (static_cast<std::uint64_t>(*n) > 100)
        return bad("`random` is a percent, 0 to 100", "e.g. `random = 30`");
    return cond::Random{static_cast<std::uint8_t>(*n)};
}

Read<Cond> read_army_at(const ::toml::table& table, const ::toml::node& own) {
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    auto at = at_of(table, "army_at");
    if (!at) return failed(at);
    return cond::ArmyAt{std::move(*army), *at};
}

Read<Cond> read_has_named_unit(const ::toml::table& table, const ::toml::node& own) {
    auto in = holder_key(table, "has_named_unit", "in", holder::Player{});
    if (!in) return failed(in);
    // The holder type can express more places than this condition supports, so the alternatives it
    // has no use for are refused here, before the unit is read.
    if (std::holds_alternative<holder::Pack>(*in) || std::holds_alternative<holder::Named>(*in))
        return bad("`has_named_unit` looks in the player's army, an army or a garrison",
                   R"(use `in = "<army id>"`, `garrison = "<building>"` or leave both out)");
    auto value = flag_of(table, "has_named_unit");
    if (!value) return failed(value);
    auto name = name_of(own, "named character");
    if (!name) return failed(name);
    auto u = need(table, "has_named_unit", "unit");
    if (!u) return failed(u);
    auto unit = unit_ref(**u);
    if (!unit) return failed(unit);
    return cond::HasNamedUnit{std::move(*name), std::move(*unit), std::move(*in), *value};
}

Read<Cond> read_has_item(const ::toml::table& table, const ::toml::node& own) {
    auto in = holder_key(table, "has_item", "in", holder::Player{});
    if (!in) return failed(in);
    // Unlike `has_named_unit`, the Pack holder is accepted here; only Named is refused.
    if (std::holds_alternative<holder::Named>(*in))
        return bad("`has_item` looks in the player's pack and army, an army or a garrison",
                   R"(use `in = "player"`, an army id or `garrison = "<building>"`)");
    auto item = item_ref(own);
    if (!item) return failed(item);
    return cond::HasItem{std::move(*item), std::move(*in)};
}

// Without `op` the test is "at least": `gold = 500` holds at 500 and above. This differs from
// `var`, whose default is equality.
Read<Cond> read_gold(const ::toml::table& table, const ::toml::node& own) {
    auto op = op_of(table, Compare::Ge);
    if (!op) return failed(op);
    auto amount = int_of(own, "`gold`");
    if (!amount) return failed(amount);
    return cond::Gold{*amount, *op};
}

Read<Cond> read_army_alive(const ::toml::table& table, const ::toml::node& own) {
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    auto value = flag_of(table, "army_alive");
    if (!value) return failed(value);
    return cond::ArmyAlive{std::move(*army), *value};
}

Read<Cond> read_building_owner(const ::toml::table& table, const ::toml::node& own) {
    auto building = name_of(own, "building");
    if (!building) return failed(building);
    auto f = need(table, "building_owner", "faction");
    if (!f) return failed(f);
    auto faction = faction_of(**f);
    if (!faction) return failed(faction);
    return cond::BuildingOwner{std::move(*building), *faction};
}

// No holder alternative is refused here, unlike in the readers for named units and items.
Read<Cond> read_has_spell(const ::toml::table& table, const ::toml::node& own) {
    auto in = holder_key(table, "has_spell", "in", holder::Player{});
    if (!in) return failed(in);
    // `all` stays false when left out. Only a TOML boolean is taken, so the string "true" is a
    // Problem and not a yes.
    bool all = false;
    if (const ::toml::node* a = table.get("all")) {
        const auto* b = a->as_boolean();
        if (!b) return bad("`all` is true or false", "e.g. `all = true`");
        all = b->get();
    }
    auto spell = spell_ref(own);
    if (!spell) return failed(spell);
    return cond::HasSpell{std::move(*spell), std::move(*in), all};
}

}  // namespace

// The index must stay in step across CONDITIONS, IF_KEYS and the switch. For example, `gold` is at
// index 6, so its table is checked against IF_GOLD and read by read_gold. A new condition needs an
// entry at the same position in all three.
Read<Cond> parse_cond(const ::toml::table& table) {
    auto kind = kind_of(table, CONDITIONS, "condition");
    if (!kind) {
        // The code is set only on this path; failures of check_args and of the readers below are
        // passed on without it.
        Problem p = std::move(kind.error());
        p.code = "T002";
        return base::unexpected(std::move(p));
    }
    // The search relies on kind_of returning a word from CONDITIONS; with any other word the index
    // would be 10, one past the end of IF_KEYS.
    const auto index = static_cast<std::size_t>(
        std::find(CONDITIONS.begin(), CONDITIONS.end(), *kind) - CONDITIONS.begin());
    if (auto r = check_args(table, *kind, IF_KEYS[index]); !r) return failed(r);
    // The dereference relies on the word kind_of returned being a key of this table.
    const ::toml::node& own = *table.get(*kind);
    switch (index) {
        case 0:
            return read_var(table, own);
        case 1:
            return read_random(own);
        case 2: {
            // The place is the value of `hero_at` itself, whereas `army_at` holds the army's name
            // and takes its place from a separate `at` key.
            auto at = place_of(own);
            if (!at) return failed(at);
            return cond::HeroAt{*at};
        }
        case 3:
            return read_army_at(table, own);
        case 4:
            return read_has_named_unit(table, own);
        case 5:
            return read_has_item(table, own);
        case 6:
            return read_gold(table, own);
        case 7:
            return read_army_alive(table, own);
        case 8:
            return read_building_owner(table, own);
        // This stands for index 9, `has_spell`. A word added to CONDITIONS without its own case
        // would end up here as well.
        default:
            return read_has_spell(table, own);
    }
}

// The result keeps the order of the tables, and an empty list gives an empty vector. On a failure
// the conditions already read are dropped, and only that one Problem is returned.
Read<std::vector<Cond>> conds_of(std::span<const ::toml::table> tables) {
    std::vector<Cond> out;
    out.reserve(tables.size());
    for (const ::toml::table& t : tables) {
        auto c = parse_cond(t);
        if (!c) return failed(c);
        out.push_back(std::move(*c));
    }
    return out;
}

}  // namespace pack::triggers
