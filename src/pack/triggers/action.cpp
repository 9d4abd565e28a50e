/*
 * Turns the TOML table of one trigger action into a typed Action, or into a problem with a message
 * and a hint. parse_action asks kind_of which action the table holds, has its keys checked against
 * THEN_KEYS and switches on the action's index to a reader. Readers take extra keys from the table
 * and the action's own value from `own`. They return at the first failure, so the order of their
 * steps decides which of several mistakes is reported. actions_of runs this over a list, and
 * goal_of reads the goal inside `army_goal`.
 */
#include "pack/triggers/action.h"

#include <toml++/toml.h>

#include <algorithm>

namespace pack::triggers {

namespace {

using Keys = std::span<const std::string_view>;

// THEN_KEYS holds spans over these arrays, so they must keep static storage; spans over local
// arrays would dangle.
constexpr std::array<std::string_view, 1> THEN_VALUE = {"value"};
constexpr std::array<std::string_view, 3> THEN_ADD = {"value", "min", "max"};
constexpr std::array<std::string_view, 2> THEN_MIN_MAX = {"min", "max"};
constexpr std::array<std::string_view, 2> THEN_TO = {"to", "garrison"};
constexpr std::array<std::string_view, 1> THEN_NAMED = {"named"};
constexpr std::array<std::string_view, 4> THEN_SPAWN_ARMY = {"at", "faction", "model", "troops"};
constexpr std::array<std::string_view, 1> THEN_RULES = {"rules"};
constexpr std::array<std::string_view, 2> THEN_AT_TO = {"at", "to"};
constexpr std::array<std::string_view, 2> THEN_SET_FACTION = {"faction", "of"};
constexpr std::array<std::string_view, 3> THEN_SET_RELATION = {"towards", "value", "of"};
constexpr std::array<std::string_view, 3> THEN_ADD_UNITS = {"troops", "of", "garrison"};
constexpr std::array<std::string_view, 4> THEN_CAST_ON_ARMY = {"in", "minutes", "permanent",
                                                               "garrison"};
constexpr std::array<std::string_view, 1> THEN_GARRISON = {"garrison"};
constexpr std::array<std::string_view, 1> THEN_PERCENT = {"percent"};
constexpr std::array<std::string_view, 2> THEN_UNIT_MODEL = {"unit", "model"};
constexpr std::array<std::string_view, 2> THEN_IN = {"in", "garrison"};
constexpr std::array<std::string_view, 1> THEN_NEXT = {"next"};
constexpr std::array<std::string_view, 1> THEN_AT = {"at"};
constexpr std::array<std::string_view, 2> THEN_QUEST = {"title", "text"};

// The keys each action takes besides its own, in ACTIONS order.
constexpr std::array<Keys, 31> THEN_KEYS = {
    THEN_VALUE,         // set
    THEN_ADD,           // add
    THEN_MIN_MAX,       // random_var
    Keys{},             // dialog
    Keys{},             // give_gold
    THEN_TO,            // give_item
    THEN_NAMED,         // give_unit
    THEN_TO,            // give_xp
    THEN_SPAWN_ARMY,    // spawn_army
    Keys{},             // remove_army
    THEN_RULES,         // start_battle
    Keys{},             // teleport_hero
    THEN_AT_TO,         // teleport_army
    THEN_SET_FACTION,   // set_faction
    THEN_SET_RELATION,  // set_relation
    THEN_ADD_UNITS,     // add_units
    THEN_CAST_ON_ARMY,  // cast_on_army
    THEN_GARRISON,      // remove_spells
    Keys{},             // remove_spell_from_book
    THEN_NEXT,          // victory
    Keys{},             // defeat
    GOALS,              // army_goal
    THEN_PERCENT,       // army_speed
    Keys{},             // hero_figure
    THEN_UNIT_MODEL,    // army_figure
    THEN_IN,            // remove_unit
    THEN_AT,            // travel
    Keys{},             // ending
    THEN_QUEST,         // quest
    Keys{},             // complete_quest
    Keys{},             // restore_army
};

std::string backticked(std::string_view s) {
    return "`" + std::string(s) + "`";
}

// A whole number under `key` when present; none when absent.
Read<std::optional<std::int64_t>> optional_int(const ::toml::table& table, std::string_view key) {
    // Absence is a success holding an empty optional, while a present key that int_of refuses is a
    // failure. Callers therefore unwrap twice: `*min` is the optional and `**min` the number.
    const ::toml::node* v = table.get(key);
    if (!v) return std::optional<std::int64_t>{};
    auto n = int_of(*v, backticked(key));
    if (!n) return failed(n);
    return std::optional<std::int64_t>{*n};
}

// The whole number under `key`, which `kind` needs.
Read<std::int64_t> needed_int(const ::toml::table& table, std::string_view kind,
                              std::string_view key) {
    // need yields a pointer to the node: the first star of `**v` opens the result and the second
    // follows the pointer.
    auto v = need(table, kind, key);
    if (!v) return failed(v);
    return int_of(**v, backticked(key));
}

Read<void> bounds(std::int64_t min, std::int64_t max) {
    // Equal bounds pass: 5 and 5 is a range of one value, while a `min` of 5 with a `max` of 4 is
    // refused.
    if (max < min) return bad("`min` is above `max`", "swap them");
    return {};
}

// The action's own value as true: the only way `word` is written.
Read<void> written_true(const ::toml::node& own, std::string_view word) {
    // as_boolean gives null for anything but a boolean, so `victory = 1` and `victory = false` get
    // the same message.
    const auto* b = own.as_boolean();
    if (!b || !b->get())
        return bad(backticked(word) + " is written `" + std::string(word) + " = true`",
                   "the scenario ends with it");
    return {};
}

// A place that must be one cell; `message` and `hint` refuse an area.
Read<Cell> cell_of(const ::toml::node& value, std::string message, std::string hint) {
    auto place = place_of(value);
    if (!place) return failed(place);
    // get_if gives null when the place holds something other than a Cell; the caller's wording
    // then says why a single cell is needed.
    if (const auto* cell = std::get_if<Cell>(&*place)) return *cell;
    return bad(std::move(message), std::move(hint));
}

// The variable's name is the action's own value and its new content stands under `value`. A bad
// name is reported before a missing `value`.
Read<Action> read_set(const ::toml::table& table, const ::toml::node& own) {
    auto name = name_of(own, "variable");
    if (!name) return failed(name);
    auto v = need(table, "set", "value");
    if (!v) return failed(v);
    auto value = value2_of(**v);
    if (!value) return failed(value);
    return action::Set{std::move(*name), std::move(*value)};
}

Read<Action> read_add(const ::toml::table& table, const ::toml::node& own) {
    auto min = optional_int(table, "min");
    if (!min) return failed(min);
    auto max = optional_int(table, "max");
    if (!max) return failed(max);
    // Each limit may be given alone, and only a pair can contradict itself: `min = 0` passes,
    // while `min = 5, max = 2` is refused before the name or `value` is looked at.
    if (*min && *max)
        if (auto r = bounds(**min, **max); !r) return failed(r);
    auto name = name_of(own, "variable");
    if (!name) return failed(name);
    auto value = needed_int(table, "add", "value");
    if (!value) return failed(value);
    return action::Add{std::move(*name), *value, *min, *max};
}

// Unlike in `add`, both limits are required, so bounds runs unconditionally.
Read<Action> read_random_var(const ::toml::table& table, const ::toml::node& own) {
    auto min = needed_int(table, "random_var", "min");
    if (!min) return failed(min);
    auto max = needed_int(table, "random_var", "max");
    if (!max) return failed(max);
    if (auto r = bounds(*min, *max); !r) return failed(r);
    auto name = name_of(own, "variable");
    if (!name) return failed(name);
    return action::RandomVar{std::move(*name), *min, *max};
}

Read<Action> read_give_item(const ::toml::table& table, const ::toml::node& own) {
    // The holder passed last differs by action: holder::Pack{} here, but holder::Player{} for
    // `give_xp`, `cast_on_army` and `remove_unit`. Mind it when copying a reader.
    auto to = holder_key(table, "give_item", "to", holder::Pack{});
    if (!to) return failed(to);
    auto item = item_ref(own);
    if (!item) return failed(item);
    return action::GiveItem{std::move(*item), std::move(*to)};
}

Read<Action> read_give_unit(const ::toml::table& table, const ::toml::node& own) {
    // Stays empty when the key is absent; a name that is given has to pass name_of before the unit
    // is read.
    std::optional<std::string> named;
    if (const ::toml::node* n = table.get("named")) {
        auto name = name_of(*n, "named character");
        if (!name) return failed(name);
        named = std::move(*name);
    }
    auto unit = unit_ref(own);
    if (!unit) return failed(unit);
    return action::GiveUnit{std::move(*unit), std::move(named)};
}

Read<Action> read_give_xp(const ::toml::table& table, const ::toml::node& own) {
    auto to = holder_key(table, "give_xp", "to", holder::Player{});
    if (!to) return failed(to);
    auto amount = int_of(own, "`give_xp`");
    if (!amount) return failed(amount);
    return action::GiveXp{*amount, std::move(*to)};
}

Read<Action> read_spawn_army(const ::toml::table& table, const ::toml::node& own) {
    // The figure used when `model` is absent.
    std::uint8_t figure = 5;
    if (const ::toml::node* m = table.get("model")) {
        auto code = int_of(*m, "`model`");
        if (!code) return failed(code);
        // The cast turns a negative number into a huge one, so a single comparison covers both
        // ends: -1 becomes 2^64 - 1 and fails just as 13 does, while 0 and 12 pass. After it,
        // narrowing to 8 bits loses nothing.
        if (static_cast<std::uint64_t>(*code) > 12)
            return bad("`model` is a figure, 0 to 12",
                       "the figure a map army shows, e.g. `model = 5`");
        figure = static_cast<std::uint8_t>(*code);
    }
    auto id = name_of(own, "army");
    if (!id) return failed(id);
    // Each required key takes two steps that can fail, need for its presence and a converter for
    // its content, so a missing `at` and an `at` that is not one cell get different problems.
    auto at = need(table, "spawn_army", "at");
    if (!at) return failed(at);
    auto cell = cell_of(**at, "a spawned army stands on one cell", "give `at = [x, y]`");
    if (!cell) return failed(cell);
    auto f = need(table, "spawn_army", "faction");
    if (!f) return failed(f);
    auto faction = faction_of(**f);
    if (!faction) return failed(faction);
    auto t = need(table, "spawn_army", "troops");
    if (!t) return failed(t);
    auto troops = units_of(**t);
    if (!troops) return failed(troops);
    return action::SpawnArmy{std::move(*id), *cell, *faction, figure, std::move(*troops)};
}

// "ka", or "lua:" and one or more of a-z, 0-9 and "_".
bool is_rules(std::string_view rules) {
    constexpr std::string_view LUA = "lua:";
    // `ka` stands alone. Otherwise the script name is what follows the prefix, `siege` in
    // `lua:siege`, and only that part is held to the rules for names.
    if (rules == "ka") return true;
    return rules.starts_with(LUA) && is_name(rules.substr(LUA.size()));
}

Read<Action> read_start_battle(const ::toml::table& table, const ::toml::node& own) {
    auto r = need(table, "start_battle", "rules");
    if (!r) return failed(r);
    // A value that is not a string becomes an empty text, which is neither `ka` nor starts with
    // `lua:`, so it meets the same refusal as a wrongly written one.
    const auto* text = (*r)->as_string();
    std::string rules = text ? text->get() : std::string();
    if (!is_rules(rules))
        return bad("`rules` is `ka` or `lua:<script>` (a script of the package, in `scripts/`)",
                   R"(e.g. `rules = "lua:siege"`)");
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    // The rules are stored as written, prefix included, so a user of StartBattle sees `lua:siege`
    // and not `siege`.
    return action::StartBattle{std::move(*army), std::move(rules)};
}

Read<Action> read_teleport_army(const ::toml::table& table, const ::toml::node& own) {
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    const ::toml::node* at = table.get("at");
    const ::toml::node* to = table.get("to");
    // True when both keys are absent or both are given. Past this point exactly one pointer is
    // set, which lets the else branch below follow `to` without a check.
    if ((at == nullptr) == (to == nullptr))
        return bad(R"(`teleport_army` needs `at = [x, y]` or `to = "<building>"`, not both)",
                   "pick one destination");
    // `at` starts as Cell{} and keeps that value when the destination is a building, so whoever
    // uses the action has to look at `to` before relying on `at`.
    action::TeleportArmy out{std::move(*army), Cell{}, std::nullopt};
    if (at) {
        auto cell = cell_of(*at, "an army stands on one cell", "give `at = [x, y]`");
        if (!cell) return failed(cell);
        out.at = *cell;
    } else {
        auto building = name_of(*to, "building");
        if (!building) return failed(building);
        out.to = std::move(*building);
    }
    return out;
}

Read<Action> read_set_faction(const ::toml::table& table, const ::toml::node& own) {
    // An id alone does not say what kind of thing it names, so target->of travels with it into the
    // action. Moving the id out leaves `of` usable.
    auto target = entity_of(table, "set_faction", own);
    if (!target) return failed(target);
    auto f = need(table, "set_faction", "faction");
    if (!f) return failed(f);
    auto faction = faction_of(**f);
    if (!faction) return failed(faction);
    return action::SetFaction{std::move(target->id), target->of, *faction};
}

Read<Action> read_set_relation(const ::toml::table& table, const ::toml::node& own) {
    auto value = needed_int(table, "set_relation", "value");
    if (!value) return failed(value);
    // Tested on the 64-bit number, ahead of the cast to 32 bits at the end. After the cast
    // 4294967297 would be 1 and pass for a valid relation.
    if (*value < -3 || *value > 3) return bad("a relation is -3 to 3", "e.g. `value = -3`");
    auto target = entity_of(table, "set_relation", own);
    if (!target) return failed(target);
    auto t = need(table, "set_relation", "towards");
    if (!t) return failed(t);
    auto side = towards_of(**t);
    if (!side) return failed(side);
    return action::SetRelation{std::move(target->id), target->of, *side,
                               static_cast<std::int32_t>(*value)};
}

// The army, or the building whose troops `add_units` joins.
Read<Entity> add_units_target(const ::toml::table& table, const ::toml::node& own) {
    const bool garrison = table.contains("garrison");
    if (garrison && table.contains("of"))
        return bad("`add_units` takes `of` or `garrison`, not both",
                   R"(a garrison is `add_units = "garrison", garrison = "<building>"`)");
    const auto* text = own.as_string();
    // Two spellings lead here: a `garrison` key, or the word garrison as the action's own value.
    // An army whose id is `garrison` can therefore not be reached through `add_units`, as its name
    // is caught first.
    if (garrison || (text && text->get() == "garrison")) {
        // The written forms of a garrison are a holder's own.
        auto holder = positional_holder(table, "add_units", own);
        if (!holder) return failed(holder);
        // std::get throws when the variant holds another kind, so this relies on positional_holder
        // answering both spellings with a holder::Garrison or a failure. The garrison becomes a
        // building entity, so read_add_units handles both kinds of target alike. Entity takes the
        // kind first, whereas the actions take the id first.
        return Entity{action::Of::Building, std::get<holder::Garrison>(*holder).building};
    }
    return entity_of(table, "add_units", own);
}

Read<Action> read_add_units(const ::toml::table& table, const ::toml::node& own) {
    auto target = add_units_target(table, own);
    if (!target) return failed(target);
    auto t = need(table, "add_units", "troops");
    if (!t) return failed(t);
    auto troops = units_of(**t);
    if (!troops) return failed(troops);
    return action::AddUnits{std::move(target->id), target->of, std::move(*troops)};
}

Read<Action> read_cast_on_army(const ::toml::table& table, const ::toml::node& own) {
    auto in = holder_key(table, "cast_on_army", "in", holder::Player{});
    if (!in) return failed(in);
    bool permanent = false;
    if (const ::toml::node* p = table.get("permanent")) {
        const auto* b = p->as_boolean();
        if (!b) return bad("`permanent` is true or false", "e.g. `permanent = true`");
        permanent = b->get();
    }
    std::optional<std::uint64_t> minutes;
    const ::toml::node* m = table.get("minutes");
    // Exactly one of the two must settle the duration. Minutes without permanence are read here;
    // both together, or neither, reach the refusal; `permanent = true` alone skips both branches.
    // `permanent = false` counts as not given, so it is accepted beside `minutes = 120` but
    // refused alone.
    if (m && !permanent) {
        auto n = int_of(*m, "`minutes`");
        if (!n) return failed(n);
        // Refusing 0 and below here also keeps the cast to unsigned exact.
        if (*n < 1) return bad("`minutes` is at least 1", "e.g. `minutes = 120`");
        minutes = static_cast<std::uint64_t>(*n);
    } else if (m || !permanent) {
        return bad("`cast_on_army` needs `minutes = n` or `permanent = true`",
                   "pick how long the spell lasts");
    }
    auto spell = spell_ref(own);
    if (!spell) return failed(spell);
    // An empty `minutes` is how a permanent spell is stored; there is no separate flag in the
    // action.
    return action::CastOnArmy{std::move(*spell), std::move(*in), minutes};
}

Read<Action> read_army_goal(const ::toml::table& table, const ::toml::node& own) {
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    // Filled by going through GOALS rather than the table, so the message names clashing goals in
    // GOALS order. With `follow` and `patrol` both present it holds two entries and the action is
    // refused.
    std::vector<std::string_view> given;
    for (const std::string_view key : GOALS)
        if (table.contains(key)) given.push_back(key);
    if (given.empty()) return bad("`army_goal` needs one goal", "one of: " + joined(GOALS, ", "));
    if (given.size() > 1)
        return bad("`army_goal` takes one goal, not " + joined(given, " and "),
                   "split it into one action per goal");
    // Exactly one goal is left, and it is known to be both in GOALS and in the table, as goal_of
    // requires.
    auto goal = goal_of(table, given[0]);
    if (!goal) return failed(goal);
    return action::ArmyGoal{std::move(*army), std::move(*goal)};
}

Read<Action> read_army_speed(const ::toml::table& table, const ::toml::node& own) {
    auto percent = needed_int(table, "army_speed", "percent");
    if (!percent) return failed(percent);
    // Both ends are allowed: 10 and 1000 pass, 9 and 1001 do not. The range also makes the cast to
    // 32 unsigned bits below exact.
    if (*percent < 10 || *percent > 1000)
        return bad("`percent` is 10 to 1000 (100 is the normal pace)", "e.g. `percent = 150`");
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    return action::ArmySpeed{std::move(*army), static_cast<std::uint32_t>(*percent)};
}

// The model named by the text `value`.
Read<action::Model> model_of(const ::toml::node& value) {
    // `model` is a name in text here, unlike the number from 0 to 12 that `spawn_army` takes under
    // the same key; model_code turns the name into the code that action::Model holds.
    auto text = str_of(value, "`model`");
    if (!text) return failed(text);
    auto code = model_code(*text);
    if (!code) return failed(code);
    return action::Model{*code};
}

Read<Action> read_army_figure(const ::toml::table& table, const ::toml::node& own) {
    const ::toml::node* unit = table.get("unit");
    const ::toml::node* model = table.get("model");
    // This test and the next leave exactly one of the pointers set, so the else branch below may
    // follow `model` without a check.
    if (unit && model)
        return bad("`army_figure` takes `unit` or `model`, not both",
                   "pick one: a unit's picture or an army model");
    if (!unit && !model)
        return bad("`army_figure` needs `unit` or `model`",
                   R"(e.g. `unit = "ka:bandit"` or `model = "bandits"`)");
    // Starts as a default Ref, the first alternative, and is assigned in either branch before it
    // is used.
    std::variant<refs::Ref, action::Model> figure;
    if (unit) {
        auto ref = unit_ref(*unit);
        if (!ref) return failed(ref);
        figure = std::move(*ref);
    } else {
        auto m = model_of(*model);
        if (!m) return failed(m);
        figure = *m;
    }
    auto army = name_of(own, "army");
    if (!army) return failed(army);
    return action::ArmyFigure{std::move(*army), std::move(figure)};
}

Read<Action> read_hero_figure(const ::toml::node& own) {
    // Three written forms are told apart in turn: the text `default`, a table with `model`, and
    // anything else as a unit. `default` has to be caught first, or it would be handed to unit_ref
    // as the name of a unit.
    if (const auto* text = own.as_string(); text && text->get() == "default")
        return action::HeroFigure{action::DefaultFigure{}};
    if (const auto* figure = own.as_table()) {
        // check_args is given the outer table and its keys, so the keys of this nested table are
        // checked here. Doing that ahead of the lookup means a misspelt `modle` is named as a
        // wrong key, not reported as a missing `model`.
        for (auto&& [k, v] : *figure)
            if (k.str() != "model")
                return bad(
                    backticked(k.str()) + " is not a key of `hero_figure`",
                    R"(a figure table takes only `model`, e.g. `hero_figure = { model = "bandits" }`)");
        const ::toml::node* model = figure->get("model");
        if (!model) return bad("`hero_figure` needs `model`", "add `model = \u2026` to the table");
        auto m = model_of(*model);
        if (!m) return failed(m);
        return action::HeroFigure{*m};
    }
    auto unit = unit_ref(own);
    if (!unit) return failed(unit);
    return action::HeroFigure{std::move(*unit)};
}

Read<Action> read_remove_unit(const ::toml::table& table, const ::toml::node& own) {
    auto in = holder_key(table, "remove_unit", "in", holder::Player{});
    if (!in) return failed(in);
    // A holder can be of more kinds than this action takes; these two are refused here and the
    // others go into the action as they are.
    if (std::holds_alternative<holder::Pack>(*in) || std::holds_alternative<holder::Named>(*in))
        return bad("`remove_unit` takes the player's army, an army or a garrison",
                   R"(use `in = "<army id>"`, `garrison = "<building>"` or leave both out)");
    auto name = name_of(own, "named character");
    if (!name) return failed(name);
    return action::RemoveUnit{std::move(*name), std::move(*in)};
}

Read<Action> read_victory(const ::toml::table& table, const ::toml::node& own) {
    // Comes before `next`, so `victory = false` is refused even when a next map is given.
    if (auto r = written_true(own, "victory"); !r) return failed(r);
    const ::toml::node* next = table.get("next");
    // One key yields two action types: Victory without `next`, VictoryTo with the map it names.
    if (!next) return action::Victory{};
    auto map = str_of(*next, "`next`");
    if (!map) return failed(map);
    return action::VictoryTo{std::move(*map)};
}

Read<Action> read_travel(const ::toml::table& table, const ::toml::node& own) {
    // Stays empty when `at` is absent. This reader does not look up whether the map or the point
    // exists; it only takes over their texts, `at` before the map.
    std::optional<std::string> at;
    if (const ::toml::node* a = table.get("at")) {
        auto point = str_of(*a, "`at`");
        if (!point) return failed(point);
        at = std::move(*point);
    }
    auto map = str_of(own, "`travel`");
    if (!map) return failed(map);
    return action::Travel{std::move(*map), std::move(at)};
}

Read<Action> read_quest(const ::toml::table& table, const ::toml::node& own) {
    auto id = name_of(own, "quest");
    if (!id) return failed(id);
    // Both texts are required. When neither is given, `title` is the one reported, as it is
    // fetched first.
    auto t = need(table, "quest", "title");
    if (!t) return failed(t);
    auto title = str_of(**t, "`title`");
    if (!title) return failed(title);
    auto x = need(table, "quest", "text");
    if (!x) return failed(x);
    auto text = str_of(**x, "`text`");
    if (!text) return failed(text);
    return action::Quest{std::move(*id), std::move(*title), std::move(*text)};
}

Read<Action> read_restore_army(const ::toml::node& own) {
    auto holder = holder_of(own, "`restore_army`");
    if (!holder) return failed(holder);
    // RestoreArmy carries no data, so another holder could not be expressed in it; such a value is
    // refused instead of being dropped silently.
    if (!std::holds_alternative<holder::Player>(*holder))
        return bad("`restore_army` takes the hero's army only", R"(use `restore_army = "player"`)");
    return action::RestoreArmy{};
}

// Wraps a read value into the action built from it.
template <class T, class Make>
Read<Action> with(Read<T> r, Make make) {
    // `make` runs only on success and receives the value by move. parse_action uses this for
    // actions built from a single read; those with more keys or checks of their own have a reader
    // function.
    if (!r) return failed(r);
    return make(std::move(*r));
}

}  // namespace

Read<GoalSpec> goal_of(const ::toml::table& table, std::string_view key) {
    // The pointer from get is followed unchecked, so the caller must pass a key that the table
    // holds. read_army_goal ensures it by testing contains first.
    const ::toml::node& value = *table.get(key);
    if (key == "go_to") {
        auto cell = cell_of(value, "`go_to` is one cell", "give `go_to = [x, y]`");
        if (!cell) return failed(cell);
        return goal::GoTo{*cell};
    }
    if (key == "go_to_building") {
        auto building = name_of(value, "building");
        if (!building) return failed(building);
        return goal::GoToBuilding{std::move(*building)};
    }
    if (key == "follow" || key == "attack") {
        // The text `hero` leaves this default in place, and any other value is read as an army id
        // that replaces it. An army with the id `hero` can therefore not be the target of `follow`
        // or `attack`.
        goal::Target target = goal::Hero{};
        if (const auto* text = value.as_string(); !text || text->get() != "hero") {
            auto army = name_of(value, "army");
            if (!army) return failed(army);
            target = std::move(*army);
        }
        if (key == "follow") return goal::Follow{std::move(target)};
        return goal::Attack{std::move(target)};
    }
    if (key == "patrol") {
        auto cells = patrol_points(value);
        if (!cells) return failed(cells);
        // The count is tested after the cells have been read, so a failure of patrol_points is
        // reported ahead of a patrol that is too short.
        if (cells->size() < 2)
            return bad("a patrol has at least two cells", "e.g. `patrol = [[4, 5], [9, 5]]`");
        return goal::Patrol{std::move(*cells)};
    }
    // Any key not matched above ends up here, not only `clear`. A goal added to GOALS needs its
    // own branch before this point, or its value would be judged by the rule for `clear`.
    const auto* b = value.as_boolean();
    if (!b || !b->get())
        return bad("`clear` is written `clear = true`",
                   "it sends the army back to the original AI");
    return goal::Clear{};
}

Read<Action> parse_action(const ::toml::table& table) {
    auto kind = kind_of(table, ACTIONS, "action");
    if (!kind) {
        Problem p = std::move(kind.error());
        // This code is set only when the action itself could not be determined; failures of
        // check_args and of the readers are passed on through failed without it.
        p.code = "T003";
        return base::unexpected(std::move(p));
    }
    // The position in ACTIONS selects both the entry of THEN_KEYS and the case below, so all three
    // must keep the same order: `give_item` is 5 in each. Should THEN_KEYS be given too few
    // entries, it still compiles and the rest become empty key lists.
    const auto index = static_cast<std::size_t>(std::find(ACTIONS.begin(), ACTIONS.end(), *kind) -
                                                ACTIONS.begin());
    // Runs before the readers, so a problem it finds with the keys is reported ahead of one with
    // their values.
    if (auto r = check_args(table, *kind, THEN_KEYS[index]); !r) return failed(r);
    // Relies on kind_of having answered with a key of this very table; the pointer is not tested.
    const ::toml::node& own = *table.get(*kind);
    switch (index) {
        case 0:
            return read_set(table, own);
        case 1:
            return read_add(table, own);
        case 2:
            return read_random_var(table, own);
        case 3:
            return with(name_of(own, "dialog"),
                        [](std::string id) { return action::OpenDialog{std::move(id)}; });
        case 4:
            return with(int_of(own, "`give_gold`"),
                        [](std::int64_t n) { return action::GiveGold{n}; });
        case 5:
            return read_give_item(table, own);
        case 6:
            return read_give_unit(table, own);
        case 7:
            return read_give_xp(table, own);
        case 8:
            return read_spawn_army(table, own);
        case 9:
            return with(name_of(own, "army"),
                        [](std::string id) { return action::RemoveArmy{std::move(id)}; });
        case 10:
            return read_start_battle(table, own);
        case 11:
            return with(
                cell_of(own, "the hero stands on one cell", "give `teleport_hero = [x, y]`"),
                [](Cell at) { return action::TeleportHero{at}; });
        case 12:
            return read_teleport_army(table, own);
        case 13:
            return read_set_faction(table, own);
        case 14:
            return read_set_relation(table, own);
        case 15:
            return read_add_units(table, own);
        case 16:
            return read_cast_on_army(table, own);
        case 17:
            return with(positional_holder(table, "remove_spells", own),
                        [](Holder h) { return action::RemoveSpells{std::move(h)}; });
        case 18:
            return with(spell_ref(own),
                        [](refs::Ref s) { return action::RemoveSpellFromBook{std::move(s)}; });
        case 19:
            return read_victory(table, own);
        case 20:
            // Defeat carries no data, so the value is only checked for being true and then
            // dropped.
            if (auto r = written_true(own, "defeat"); !r) return failed(r);
            return action::Defeat{};
        case 21:
            return read_army_goal(table, own);
        case 22:
            return read_army_speed(table, own);
        case 23:
            return read_hero_figure(own);
        case 24:
            return read_army_figure(table, own);
        case 25:
            return read_remove_unit(table, own);
        case 26:
            return read_travel(table, own);
        case 27:
            return with(name_of(own, "dialog"),
                        [](std::string id) { return action::Ending{std::move(id)}; });
        case 28:
            return read_quest(table, own);
        case 29:
            return with(name_of(own, "quest"),
                        [](std::string id) { return action::CompleteQuest{std::move(id)}; });
        // Index 30, `restore_army`. An index without a case of its own would land here as well, so
        // a new action needs its case, or its value would be read as a holder.
        default:
            return read_restore_army(own);
    }
}

Read<std::vector<Action>> actions_of(std::span<const ::toml::table> tables) {
    std::vector<Action> out;
    out.reserve(tables.size());
    for (const ::toml::table& t : tables) {
        auto a = parse_action(t);
        // One bad action discards the whole list, so a caller gets either all actions in the order
        // of the tables or the first problem.
        if (!a) return failed(a);
        out.push_back(std::move(*a));
    }
    return out;
}

Read<std::vector<Action>> actions_of(std::span<const map::Ext> tables) {
    std::vector<Action> out;
    out.reserve(tables.size());
    for (const map::Ext& t : tables) {
        // The same walk for tables kept as map::Ext, which hand out their TOML table through
        // table(); a change to one overload belongs in the other too.
        auto a = parse_action(t.table());
        if (!a) return failed(a);
        out.push_back(std::move(*a));
    }
    return out;
}

}  // namespace pack::triggers
