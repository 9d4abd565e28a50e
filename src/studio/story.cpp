/*
 * Describes trigger rows as data, and builds, changes and checks such rows. The constant tables
 * list, for each event, condition and action, the kind of its main value and of its arguments.
 * `new_row` looks a row up there and fills an inline table with defaults picked from an `Options`,
 * which `Options::of` collects from the package. `kind_key` goes the other way and finds the name
 * of an existing row. `validate` does not use the tables: it hands the row's text to the pack's
 * own trigger parsers, so a row built from the tables can still fail there.
 */
#include "studio/story.h"

#include <toml++/toml.h>
#include <algorithm>
#include <array>

#include "pack/aliases/aliases.h"
#include "pack/load/package.h"
#include "pack/toml/toml.h"
#include "pack/triggers/action.h"
#include "pack/triggers/cond.h"
#include "pack/triggers/event.h"
#include "studio/edit.h"

namespace studio::story {

namespace {

using K = ArgKind;
constexpr std::int64_t MILLION = 1000000;

constexpr ValueKind of(ArgKind k) {
    return ValueKind{k, 0, 0};
}
constexpr ValueKind num(std::int64_t lo, std::int64_t hi) {
    return ValueKind{K::Number, lo, hi};
}
// Arguments of one row that share a `group` are alternatives, and `new_row` writes at most one of
// them. An empty group means the argument stands alone.
constexpr ArgSpec arg(std::string_view name, ValueKind kind, std::string_view group = {},
                      bool optional = false) {
    return ArgSpec{name, kind, group, optional};
}
// An optional argument is left out of a new row; one optional member makes its whole group
// optional.
constexpr ArgSpec opt(std::string_view name, ValueKind kind, std::string_view group = {}) {
    return ArgSpec{name, kind, group, true};
}

// Events.
constexpr std::array<ArgSpec, 1> E_AT = {arg("at", of(K::CellOrArea))};
constexpr std::array<ArgSpec, 1> E_BUILDING = {arg("building", of(K::Building))};
constexpr std::array<ArgSpec, 1> E_ARMY = {arg("army", of(K::Army))};
// `dialog` must come before `choice`: `new_row` fills arguments in this order and reads the dialog
// back from the row to pick a choice that belongs to it.
constexpr std::array<ArgSpec, 2> E_CHOICE = {arg("dialog", of(K::Dialog)),
                                             arg("choice", of(K::Choice))};
constexpr std::array<ArgSpec, 1> E_VAR = {arg("var", of(K::Variable))};
constexpr std::array<ArgSpec, 3> E_ARRIVES = {arg("army", of(K::Army)),
                                              opt("at", of(K::Cell), "where"),
                                              opt("building", of(K::Building), "where")};

// An event's name is the value of the `event` key, so events have no main value here. A count
// larger than the list would still compile and leave rows with empty names, so it must match the
// entries.
constexpr std::array<RowSpec, 14> EVENT_SPECS = {{
    {"game_start", std::nullopt, {}},
    {"day_start", std::nullopt, {}},
    {"week_start", std::nullopt, {}},
    {"new_moon", std::nullopt, {}},
    {"hero_enters", std::nullopt, E_AT},
    {"hero_enters_building", std::nullopt, E_BUILDING},
    {"army_defeated", std::nullopt, E_ARMY},
    {"building_captured", std::nullopt, E_BUILDING},
    {"building_lost", std::nullopt, E_BUILDING},
    {"sim_victory", std::nullopt, {}},
    {"dialog_choice", std::nullopt, E_CHOICE},
    {"var_changed", std::nullopt, E_VAR},
    {"army_arrives", std::nullopt, E_ARRIVES},
    {"hero_meets_army", std::nullopt, E_ARMY},
}};

// Conditions.
constexpr std::array<ArgSpec, 2> C_VAR = {opt("op", of(K::Compare)), arg("value", of(K::VarValue))};
constexpr std::array<ArgSpec, 1> C_ARMY_AT = {arg("at", of(K::CellOrArea))};
// A new row gets `unit` and `in`: `garrison` is the other choice of the `holder` group, and
// `value` is optional.
constexpr std::array<ArgSpec, 4> C_NAMED = {
    arg("unit", of(K::Unit)), arg("in", of(K::Holder), "holder"),
    arg("garrison", of(K::Building), "holder"), opt("value", of(K::Bool))};
constexpr std::array<ArgSpec, 2> C_HOLDER = {arg("in", of(K::Holder), "holder"),
                                             arg("garrison", of(K::Building), "holder")};
constexpr std::array<ArgSpec, 1> C_GOLD = {opt("op", of(K::Compare))};
constexpr std::array<ArgSpec, 1> C_ALIVE = {opt("value", of(K::Bool))};
constexpr std::array<ArgSpec, 1> C_OWNER = {arg("faction", of(K::Faction))};
constexpr std::array<ArgSpec, 3> C_SPELL = {arg("in", of(K::Holder), "holder"),
                                            arg("garrison", of(K::Building), "holder"),
                                            opt("all", of(K::Bool))};

// The first field is the row's name and also its key in the TOML table; the second is the kind of
// the value under that key.
constexpr std::array<RowSpec, 10> COND_SPECS = {{
    {"var", of(K::Variable), C_VAR},
    {"random", num(0, 100), {}},
    {"hero_at", of(K::CellOrArea), {}},
    {"army_at", of(K::Army), C_ARMY_AT},
    {"has_named_unit", of(K::Named), C_NAMED},
    {"has_item", of(K::Item), C_HOLDER},
    {"gold", num(-MILLION, MILLION), C_GOLD},
    {"army_alive", of(K::Army), C_ALIVE},
    {"building_owner", of(K::Building), C_OWNER},
    {"has_spell", of(K::Spell), C_SPELL},
}};

// Actions.
constexpr std::array<ArgSpec, 1> A_SET = {arg("value", of(K::VarValue))};
constexpr std::array<ArgSpec, 3> A_ADD = {arg("value", num(-MILLION, MILLION)),
                                          opt("min", num(-MILLION, MILLION)),
                                          opt("max", num(-MILLION, MILLION))};
constexpr std::array<ArgSpec, 2> A_RANDOM = {arg("min", num(-MILLION, MILLION)),
                                             arg("max", num(-MILLION, MILLION))};
constexpr std::array<ArgSpec, 2> A_TO = {arg("to", of(K::Holder), "holder"),
                                         arg("garrison", of(K::Building), "holder")};
constexpr std::array<ArgSpec, 1> A_UNIT = {opt("named", of(K::Named))};
constexpr std::array<ArgSpec, 4> A_SPAWN = {arg("at", of(K::Cell)), arg("faction", of(K::Faction)),
                                            opt("model", num(0, 12)), arg("troops", of(K::Troops))};
constexpr std::array<ArgSpec, 1> A_BATTLE = {arg("rules", of(K::Name))};
constexpr std::array<ArgSpec, 2> A_TELEPORT = {arg("at", of(K::Cell), "dest"),
                                               arg("to", of(K::Building), "dest")};
constexpr std::array<ArgSpec, 2> A_FACTION = {arg("faction", of(K::Faction)), opt("of", of(K::Of))};
constexpr std::array<ArgSpec, 3> A_RELATION = {arg("towards", of(K::Side)),
                                               arg("value", num(-3, 3)), opt("of", of(K::Of))};
constexpr std::array<ArgSpec, 3> A_ADD_UNITS = {arg("troops", of(K::Troops)), opt("of", of(K::Of)),
                                                opt("garrison", of(K::Building))};
// There are two groups, so a new row takes the first of each, `in` and `minutes`; `minutes` starts
// at 1, the number nearest to 0 in its range.
constexpr std::array<ArgSpec, 4> A_CAST = {
    arg("in", of(K::Holder), "holder"), arg("garrison", of(K::Building), "holder"),
    arg("minutes", num(1, MILLION), "until"), arg("permanent", of(K::Flag), "until")};
constexpr std::array<ArgSpec, 1> A_REMOVE_SPELLS = {opt("garrison", of(K::Building))};
constexpr std::array<ArgSpec, 1> A_VICTORY = {opt("next", of(K::Map))};
// All six goals are alternatives. The first listed is the one a new row gets, here `go_to` with
// the cell [0, 0].
constexpr std::array<ArgSpec, 6> A_GOAL = {
    arg("go_to", of(K::Cell), "goal"),    arg("go_to_building", of(K::Building), "goal"),
    arg("follow", of(K::Target), "goal"), arg("patrol", of(K::Patrol), "goal"),
    arg("attack", of(K::Target), "goal"), arg("clear", of(K::Flag), "goal")};
constexpr std::array<ArgSpec, 1> A_SPEED = {arg("percent", num(10, 1000))};
constexpr std::array<ArgSpec, 2> A_FIGURE = {arg("unit", of(K::Unit), "figure"),
                                             arg("model", of(K::Model), "figure")};
constexpr std::array<ArgSpec, 2> A_IN = {arg("in", of(K::Holder), "holder"),
                                         arg("garrison", of(K::Building), "holder")};
constexpr std::array<ArgSpec, 1> A_TRAVEL = {opt("at", of(K::Name))};
constexpr std::array<ArgSpec, 2> A_QUEST = {arg("title", of(K::TextKey)),
                                            arg("text", of(K::TextKey))};

// `kind_key` tells a row by the first of these names found among its keys, so an argument must not
// bear the name of a row in the same section. The present argument names keep clear of them.
constexpr std::array<RowSpec, 31> ACTION_SPECS = {{
    {"set", of(K::Variable), A_SET},
    {"add", of(K::Variable), A_ADD},
    {"random_var", of(K::Variable), A_RANDOM},
    {"dialog", of(K::Dialog), {}},
    {"give_gold", num(-MILLION, MILLION), {}},
    {"give_item", of(K::Item), A_TO},
    {"give_unit", of(K::Unit), A_UNIT},
    {"give_xp", num(0, MILLION), A_TO},
    {"spawn_army", of(K::NewArmy), A_SPAWN},
    {"remove_army", of(K::Army), {}},
    {"start_battle", of(K::Army), A_BATTLE},
    {"teleport_hero", of(K::Cell), {}},
    {"teleport_army", of(K::Army), A_TELEPORT},
    {"set_faction", of(K::ArmyOrBuilding), A_FACTION},
    {"set_relation", of(K::ArmyOrBuilding), A_RELATION},
    {"add_units", of(K::ArmyOrBuilding), A_ADD_UNITS},
    {"cast_on_army", of(K::Spell), A_CAST},
    {"remove_spells", of(K::HolderOrGarrison), A_REMOVE_SPELLS},
    {"remove_spell_from_book", of(K::Spell), {}},
    {"victory", of(K::Flag), A_VICTORY},
    {"defeat", of(K::Flag), {}},
    {"army_goal", of(K::Army), A_GOAL},
    {"army_speed", of(K::Army), A_SPEED},
    {"hero_figure", of(K::Figure), {}},
    {"army_figure", of(K::Army), A_FIGURE},
    {"remove_unit", of(K::Named), A_IN},
    {"travel", of(K::Map), A_TRAVEL},
    {"ending", of(K::Dialog), {}},
    {"quest", of(K::Name), A_QUEST},
    {"complete_quest", of(K::Name), {}},
    {"restore_army", of(K::Holder), {}},
}};

toml::Value str(std::string s) {
    return toml::Value::of_string(std::move(s));
}

// Gives a reference, so the empty case needs a string that outlives the call; the static one does.
// Otherwise the result is valid only as long as `list`.
const std::string& first(const std::vector<std::string>& list) {
    static const std::string EMPTY;
    return list.empty() ? EMPTY : list.front();
}

toml::Value cell00() {
    const std::array<std::int64_t, 2> zero = {0, 0};
    return cell_value(zero);
}

// Sorting first matters: `unique` drops only equal neighbours.
void sort_unique(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

// The spans point at constants, so pointers from `spec` stay valid for the whole run.
std::span<const RowSpec> specs(Section section) {
    switch (section) {
        case Section::Event:
            return EVENT_SPECS;
        case Section::Condition:
            return COND_SPECS;
        case Section::Action:
            return ACTION_SPECS;
    }
    return {};
}

const RowSpec* spec(Section section, std::string_view name) {
    for (const RowSpec& s : specs(section))
        if (s.name == name) return &s;
    return nullptr;
}

const toml::Table* table_of(const Row& row) {
    if (row.type != toml::Value::Type::InlineTable || !row.table) return nullptr;
    return &**row.table;
}

toml::Table* table_of(Row& row) {
    if (row.type != toml::Value::Type::InlineTable || !row.table) return nullptr;
    return &**row.table;
}

std::optional<std::string> text_in(const toml::Table& table, std::string_view key) {
    const toml::Item* item = table.get(key);
    if (!item || !item->is_value() || item->kv.value.type != toml::Value::Type::String)
        return std::nullopt;
    return item->kv.value.string;
}

// Keeps the space before the closing brace in place. That space is the suffix of the last value,
// so when a new key becomes last, the suffix has to move to it: `{ a = 1 }` becomes `{ a = 1, b =
// 2 }`. Otherwise the space would stay between the 1 and the comma.
void put_arg(toml::Table& table, std::string_view key, toml::Value value) {
    // Replacing a key does not change which value is last, and an empty table has no suffix to
    // hand on.
    if (table.get(key) || table.empty()) {
        edit::put(table, key, std::move(value));
        return;
    }
    toml::Item& last = table.item_at(table.size() - 1);
    std::optional<std::string> closing;
    if (last.is_value() && last.kv.value.suffix) {
        closing = std::move(last.kv.value.suffix);
        last.kv.value.suffix = "";
    }
    edit::put(table, key, std::move(value));
    if (closing) table.get(key)->kv.value.suffix = std::move(closing);
}

Row empty_row() {
    return toml::Value::of_table(toml::Table(toml::Table::Kind::Inline));
}

// For an event the text of `event` is returned without checking it against the table. For the
// others, names are tried in table order, so a row with two of them counts as the earlier one.
std::optional<std::string> kind_key(Section section, const Row& row) {
    const toml::Table* table = table_of(row);
    if (!table) return std::nullopt;
    if (section == Section::Event) return text_in(*table, "event");
    for (const RowSpec& s : specs(section))
        if (table->get(s.name)) return std::string(s.name);
    return std::nullopt;
}

toml::Value default_value(const ValueKind& kind, std::string_view name, const Options& options,
                          std::optional<std::string_view> dialog) {
    switch (kind.kind) {
        case K::Number:
            // Picks the number nearest to 0 in the range: 1 to MILLION gives 1, 10 to 1000 gives
            // 10, -3 to 3 gives 0.
            return toml::Value::of_integer(kind.lowest > 0    ? kind.lowest
                                           : kind.highest < 0 ? kind.highest
                                                              : 0);
        case K::Bool:
            // True for an argument called `value`, false for others such as `all` of `has_spell`.
            return toml::Value::of_boolean(name == "value");
        case K::Flag:
            return toml::Value::of_boolean(true);
        case K::Cell:
        case K::CellOrArea:
            return cell00();
        case K::Patrol: {
            const std::array<std::int64_t, 2> second = {1, 0};
            return toml::Value::of_array({cell00(), cell_value(second)});
        }
        case K::Variable:
            return str(options.vars.empty() ? std::string() : options.vars.front().first);
        case K::VarValue:
            // The value of the variable the row starts with: false for a flag.
            if (!options.vars.empty() && !options.vars.front().second)
                return toml::Value::of_boolean(false);
            // Given for an integer variable, and also when there are no variables at all.
            return toml::Value::of_integer(0);
        case K::Army:
        case K::ArmyOrBuilding:
            return str(first(options.armies));
        case K::Building:
            return str(first(options.buildings));
        case K::Dialog:
            return str(first(options.dialogs));
        case K::Choice: {
            // Without a dialog there is no list to choose from. `choices_of` returns a temporary
            // list, and `str` copies the string before it goes.
            if (!dialog) return str("");
            return str(first(options.choices_of(*dialog)));
        }
        case K::Item:
            return str(first(options.items));
        case K::Unit:
            return str(first(options.units));
        case K::Troops: {
            // With no units known this is an empty array, not an array holding an empty name.
            std::vector<toml::Value> troops;
            if (!options.units.empty()) troops.push_back(str(options.units.front()));
            return toml::Value::of_array(std::move(troops));
        }
        case K::Spell:
            return str(first(options.spells));
        case K::Map:
            return str(first(options.maps));
        case K::Named:
            return str(first(options.named));
        case K::Faction:
        case K::Side:
            return str("enemy");
        case K::Compare:
            return str("==");
        case K::Model:
            return str("bandits");
        case K::Of:
            return str("army");
        case K::Holder:
        case K::HolderOrGarrison:
            // An argument called `to` starts as "pack"; `in`, and the main value of rows such as
            // `remove_spells`, start as "player".
            return str(name == "to" ? "pack" : "player");
        case K::Figure:
            return str("default");
        case K::Target:
            return str("hero");
        case K::Name:
            // One kind serves arguments with unlike meanings, so the default goes by name; `at` of
            // `travel` falls through to the empty text.
            if (name == "rules") return str("ka");
            if (name == "quest" || name == "complete_quest") return str("new_quest");
            return str("");
        case K::TextKey:
            return str("");
        case K::NewArmy:
            return str("army_new");
    }
    return str("");
}

// `dialog` is the dialog to pick a choice from when the row names none itself. A name that is not
// in the section's table gives nothing. For `dialog_choice`, with a first dialog "d1" whose first
// choice is "yes", the row gets event = "dialog_choice", dialog = "d1" and choice = "yes".
std::optional<Row> new_row(Section section, std::string_view kind, const Options& options,
                           std::optional<std::string_view> dialog) {
    const RowSpec* s = spec(section, kind);
    if (!s) return std::nullopt;
    Row row = empty_row();
    toml::Table& table = *table_of(row);
    if (section == Section::Event)
        edit::put(table, "event", str(std::string(kind)));
    else if (s->main)
        edit::put(table, kind, default_value(*s->main, kind, options, dialog));
    std::vector<std::string_view> handled;
    for (const ArgSpec& a : s->args) {
        if (a.group.empty()) {
            if (a.optional) continue;
        } else {
            if (std::find(handled.begin(), handled.end(), a.group) != handled.end()) continue;
            handled.push_back(a.group);
            // Looks at the whole group, not only at `a`, so it does not matter which member
            // carries the optional mark.
            const bool may_leave =
                std::any_of(s->args.begin(), s->args.end(),
                            [&](const ArgSpec& m) { return m.group == a.group && m.optional; });
            if (may_leave) continue;
        }
        // Read afresh for each argument, because an earlier turn may have written `dialog`. `d` is
        // a view into `own`, so `own` must stay alive until the value is made.
        const std::optional<std::string> own = text_in(table, "dialog");
        const std::optional<std::string_view> d =
            own ? std::optional<std::string_view>(*own) : dialog;
        edit::put(table, a.name, default_value(a.kind, a.name, options, d));
    }
    return row;
}

// Brings the arguments into line with the main value of `add_units` or `remove_spells`; other rows
// are left alone. With "garrison" the row needs a `garrison` building and loses `of`; with
// anything else it loses `garrison`. `building` is used only if the row has none yet.
void fix_garrison(Section section, Row& row, std::string_view building) {
    const std::optional<std::string> kind = kind_key(section, row);
    if (!kind || (*kind != "add_units" && *kind != "remove_spells")) return;
    toml::Table& table = *table_of(row);
    if (text_in(table, *kind) == "garrison") {
        if (!table.get("garrison")) put_arg(table, "garrison", str(std::string(building)));
        table.remove("of");
    } else {
        table.remove("garrison");
    }
}

std::optional<pack::triggers::Problem> validate(Section section, const Row& row) {
    // A row alone is a value, not a document, so it is given a key to make a text that parses.
    const std::string text = "x = " + row.text();
    auto doc = pack::toml::Doc::parse(text);
    if (!doc) return pack::triggers::Problem{doc.error().message, {}, std::nullopt};
    const ::toml::table* table = doc->root().get_as<::toml::table>("x");
    if (!table) return pack::triggers::Problem{"a row is a table", {}, std::nullopt};
    switch (section) {
        case Section::Event:
            if (auto r = pack::triggers::parse_event(*table); !r) return r.error();
            break;
        case Section::Condition:
            if (auto r = pack::triggers::parse_cond(*table); !r) return r.error();
            break;
        case Section::Action:
            if (auto r = pack::triggers::parse_action(*table); !r) return r.error();
            break;
    }
    return std::nullopt;
}

toml::Value cell_value(std::span<const std::int64_t> numbers) {
    std::vector<toml::Value> items;
    items.reserve(numbers.size());
    for (const std::int64_t n : numbers) items.push_back(toml::Value::of_integer(n));
    return toml::Value::of_array(std::move(items));
}

// The corners may come in any order and both belong to the area, hence the 1 added to each side.
// Corners (5, 2) and (3, 6) give [3, 2, 3, 5]: left, top, width, height.
toml::Value area_value(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    // Map cells stay far inside 32 bits, so the differences cannot overflow.
    const std::array<std::int64_t, 4> area = {
        std::max<std::int64_t>(std::min(x1, x2), 0), std::max<std::int64_t>(std::min(y1, y2), 0),
        (x2 > x1 ? x2 - x1 : x1 - x2) + 1, (y2 > y1 ? y2 - y1 : y1 - y2) + 1};
    return cell_value(area);
}

std::vector<std::string> Options::choices_of(std::string_view dialog) const {
    for (const auto& [id, list] : choices)
        if (id == dialog) return list;
    return {};
}

// Empty for an unknown name, so the caller can tell that from a variable that is no integer.
std::optional<bool> Options::var_is_int(std::string_view name) const {
    for (const auto& [var, is_int] : vars)
        if (var == name) return is_int;
    return std::nullopt;
}

// Only the map file's own armies and buildings depend on `map`; triggers and dialogs are read for
// the whole package, so armies and names from rows meant for other maps can show up too.
Options Options::of(const pack::load::Package& package, std::string_view map) {
    namespace pt = pack::triggers;
    Options o;
    for (const auto& v : package.vars)
        o.vars.emplace_back(v.value.name,
                            std::holds_alternative<std::int64_t>(v.value.initial.value));
    std::sort(o.vars.begin(), o.vars.end());

    // A map that is unknown or has no file set adds nothing here; armies can then still come from
    // actions.
    if (const auto m = package.maps.find(std::string(map));
        m != package.maps.end() && m->second.file) {
        for (const auto& a : m->second.file->army) o.armies.push_back(a.value.id);
        for (const auto& b : m->second.file->building) o.buildings.push_back(b.value.id);
    }
    // An army that an action spawns need not be in the map file, so its id is taken from the
    // action. Names of single units are gathered from the rows that mention them.
    const auto take_action = [&](const pt::Action& action) {
        if (const auto* s = std::get_if<pt::action::SpawnArmy>(&action)) o.armies.push_back(s->id);
        if (const auto* g = std::get_if<pt::action::GiveUnit>(&action); g && g->named)
            o.named.push_back(*g->named);
        if (const auto* r = std::get_if<pt::action::RemoveUnit>(&action))
            o.named.push_back(r->name);
    };
    const auto take_cond = [&](const pt::Cond& cond) {
        if (const auto* h = std::get_if<pt::cond::HasNamedUnit>(&cond)) o.named.push_back(h->name);
    };
    for (const auto& t : package.triggers) {
        for (const auto& c : t.value.if_) take_cond(c);
        for (const auto& a : t.value.then) take_action(a);
    }
    for (const auto& d : package.dialogs)
        for (const auto& choice : d.value.choice) {
            for (const auto& c : choice.if_) take_cond(c);
            for (const auto& a : choice.then) take_action(a);
        }
    // Several rows can mention one army or name, so duplicates are dropped here; buildings have a
    // single source.
    sort_unique(o.armies);
    std::sort(o.buildings.begin(), o.buildings.end());
    sort_unique(o.named);

    for (const auto& [id, entry] : package.maps) o.maps.push_back(id);
    for (const auto& d : package.dialogs) {
        o.dialogs.push_back(d.value.id);
        std::vector<std::string> ids;
        for (const auto& c : d.value.choice) ids.push_back(c.id);
        o.choices.emplace_back(d.value.id, std::move(ids));
    }
    const pack::aliases::Table& aliases = pack::aliases::table();
    // The package's own items and units go ahead of the alias names, as `default_value` takes the
    // first of the list. Spells come only from the aliases. Alias names get a prefix: `ka:item/`,
    // `ka:spell/`, and plain `ka:` for units.
    for (const auto& i : package.items) o.items.push_back(i.value.id);
    for (const auto& [name, code] : aliases.item) o.items.push_back("ka:item/" + name);
    for (const auto& u : package.units) o.units.push_back(u.value.id);
    for (const auto& [name, code] : aliases.unit) o.units.push_back("ka:" + name);
    for (const auto& [name, code] : aliases.spell) o.spells.push_back("ka:spell/" + name);
    return o;
}

}  // namespace studio::story
