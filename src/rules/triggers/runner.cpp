/*
 * Runs the attached story: a game event becomes a moment in a queue, triggers are matched against
 * it and filtered by conditions and chance, and their actions may queue further moments for the
 * same run. Variables, fired ids, waiting dialogs and the random state live in game.triggers,
 * while the story is only read. attach_story has to come first, since without a story an event
 * gives nothing. Arrivals and lost buildings wait in game.triggers until drain_story_moments feeds
 * them through the same path.
 */
#include "rules/triggers/runner.h"

#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/triggers/actions.h"
#include "runtime/diag.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace rules::triggers {

using ::pack::triggers::VarValue;

namespace {

// The package vocabulary's names of the events, in `When` order.
constexpr std::array<std::string_view, 13> WHEN_NAMES = {
    "game_start",           "day_start",     "week_start",        "new_moon",      "hero_enters",
    "hero_enters_building", "army_defeated", "building_captured", "building_lost", "army_arrives",
    "dialog_choice",        "var_changed",   "hero_meets_army"};
// Checks the count alone; the order must be kept by hand, since a trace line picks its name by the
// moment's index in `When`.
static_assert(WHEN_NAMES.size() == std::variant_size_v<When>);

// An area is half-open: x 3 with w 2 holds tiles 3 and 4 but not 5. The 64-bit sums keep the far
// edge from wrapping.
bool inside(const CellOrArea& place, map::Tile t) {
    if (const auto* c = std::get_if<Cell>(&place)) return c->x == t.x && c->y == t.y;
    const auto& a = std::get<Area>(place);
    return std::int64_t{a.x} <= t.x && t.x < std::int64_t{a.x} + a.w && std::int64_t{a.y} <= t.y &&
           t.y < std::int64_t{a.y} + a.h;
}

// The cell a raised hero moment carries (an area counts by its corner).
map::Tile cell_of(const CellOrArea& place) {
    if (const auto* c = std::get_if<Cell>(&place)) return {c->x, c->y};
    const auto& a = std::get<Area>(place);
    return {a.x, a.y};
}

template <class T>
bool compare(Compare op, const T& a, const T& b) {
    switch (op) {
        case Compare::Eq:
            return a == b;
        case Compare::Ne:
            return a != b;
        case Compare::Lt:
            return a < b;
        case Compare::Le:
            return a <= b;
        case Compare::Gt:
            return a > b;
        case Compare::Ge:
            return a >= b;
    }
    return false;
}

// Values of different types never compare, so even Ne is false for the number 1 against true. Two
// booleans allow Eq and Ne alone.
bool compare_values(Compare op, const VarValue& current, const VarValue& wanted) {
    const auto* ci = std::get_if<std::int64_t>(&current.value);
    const auto* wi = std::get_if<std::int64_t>(&wanted.value);
    if (ci && wi) return compare(op, *ci, *wi);
    const auto* cb = std::get_if<bool>(&current.value);
    const auto* wb = std::get_if<bool>(&wanted.value);
    if (cb && wb && (op == Compare::Eq || op == Compare::Ne)) return compare(op, *cb, *wb);
    return false;
}

bool is_squad_holder(const Who& who) {
    return std::holds_alternative<Player>(who) || std::holds_alternative<Pack>(who);
}

// Searches the inactive armies too, so one of them still counts as alive for ArmyAlive. The
// pointer goes into the game's own lists and must not be kept across a change to them.
const world::Army* army_by_code(const game::Game& game, std::uint8_t code) {
    for (const auto* list : {&game.world.armies, &game.world.inactive})
        for (const auto& a : *list)
            if (a.id == code) return &a;
    return nullptr;
}

const world::Location* building_by_number(const game::Game& game, std::uint16_t number) {
    for (const auto& l : game.world.locations)
        if (l.id == number) return &l;
    return nullptr;
}

bool has_troop(const std::vector<world::Troop>& troops, std::uint8_t named, std::uint32_t unit) {
    return std::any_of(troops.begin(), troops.end(), [&](const world::Troop& t) {
        return t.named == named && t.unit.value == unit && !t.died_at;
    });
}

// A holder other than an army or a garrison falls through to the squad, where a unit needs hp
// above 0. A missing army or building counts as the unit being absent, which makes a condition
// with value false hold.
bool named_present(const game::Game& game, const HasNamedUnit& c) {
    if (const auto* a = std::get_if<Army>(&c.holder)) {
        const auto* army = army_by_code(game, a->code);
        return army != nullptr && has_troop(army->troops, c.named, c.unit);
    }
    if (const auto* g = std::get_if<Garrison>(&c.holder)) {
        const auto* l = building_by_number(game, g->building);
        return l != nullptr && has_troop(l->garrison, c.named, c.unit);
    }
    return std::any_of(game.squad.begin(), game.squad.end(), [&](const units::Unit& u) {
        return u.named == c.named && u.def.value == c.unit && u.hp > 0;
    });
}

template <std::size_t N>
bool wears(const std::array<std::optional<content::ItemId>, N>& cells, std::uint32_t item) {
    return std::any_of(cells.begin(), cells.end(),
                       [&](const auto& c) { return c && c->value == item; });
}

// Player and Pack both cover the pack cells and all that the squad wears; Named covers what the
// first squad unit with that code wears. Neither hp nor a death time matters here, unlike in
// named_present.
bool item_held(const game::Game& game, const HasItem& c) {
    if (is_squad_holder(c.holder)) {
        const auto& cells = game.pack.cells;
        if (std::any_of(cells.begin(), cells.end(),
                        [&](const auto& cell) { return cell && cell->value == c.item; }))
            return true;
        return std::any_of(game.squad.begin(), game.squad.end(),
                           [&](const units::Unit& u) { return wears(u.items, c.item); });
    }
    if (const auto* n = std::get_if<Named>(&c.holder)) {
        for (const auto& u : game.squad)
            if (u.named == n->code) return wears(u.items, c.item);
        return false;
    }
    if (const auto* a = std::get_if<Army>(&c.holder)) {
        const auto* army = army_by_code(game, a->code);
        return army != nullptr &&
               std::find(army->items.begin(), army->items.end(), c.item) != army->items.end();
    }
    const auto* l = building_by_number(game, std::get<Garrison>(c.holder).building);
    if (l == nullptr) return false;
    if (std::any_of(l->garrison.begin(), l->garrison.end(),
                    [&](const world::Troop& t) { return wears(t.worn, c.item); }))
        return true;
    return std::any_of(l->treasure.begin(), l->treasure.end(),
                       [&](content::ItemId i) { return i.value == c.item; });
}

// Gathers the spell slots of the holder's units, then tests them together. A spell with until 600
// still runs at minute 599 and is over at 600.
bool spell_held(const game::Game& game, const HasSpell& c) {
    const std::uint64_t now = current_minute(game);
    std::vector<const std::array<std::optional<units::SpellSlot>, 4>*> units;
    if (const auto* a = std::get_if<Army>(&c.holder)) {
        if (const auto* army = army_by_code(game, a->code))
            for (const auto& t : army->troops) units.push_back(&t.spells);
    } else if (const auto* g = std::get_if<Garrison>(&c.holder)) {
        if (const auto* l = building_by_number(game, g->building))
            for (const auto& t : l->garrison) units.push_back(&t.spells);
    } else {
        const auto* n = std::get_if<Named>(&c.holder);
        for (const auto& u : game.squad)
            if (n == nullptr || u.named == n->code) units.push_back(&u.spells);
    }
    auto running = [&](const auto* slots) {
        return std::any_of(slots->begin(), slots->end(), [&](const auto& s) {
            return s && s->spell == c.spell && s->until > now;
        });
    };
    // all_of is true for an empty list, so without the first test an unknown army would pass as
    // having the spell on all its units.
    if (c.all) return !units.empty() && std::all_of(units.begin(), units.end(), running);
    return std::any_of(units.begin(), units.end(), running);
}

std::string value_text(const VarValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v.value)) return std::to_string(*i);
    return std::get<bool>(v.value) ? "true" : "false";
}

}  // namespace

std::uint64_t current_minute(const game::Game& game) {
    return game.clock.whole();
}

// An empty story detaches and leaves variables and random state alone. Otherwise a value already
// in the game wins over the declared one, so attaching again does not reset progress.
void attach_story(game::Game& game, std::shared_ptr<const Story> story) {
    if (!story || (story->triggers.empty() && story->dialogs.empty())) {
        game.story.reset();
        return;
    }
    // The map is sorted by name: initial values enter in ascending order.
    for (const auto& [name, decl] : story->vars)
        if (!game.triggers.vars.contains(name)) game.triggers.vars.emplace(name, decl.initial);
    // Reads the seed through `story`, so it must come before the move that empties the pointer.
    game.triggers.rng = attached_rng(game.triggers.rng, story->seed);
    game.story = std::move(story);
}

std::vector<game::Event> story_events(game::Game& game, const When& when,
                                      std::optional<std::uint16_t> building) {
    if (!game.story) return {};
    // Held for the run: no action detaches the story under it.
    const std::shared_ptr<const Story> story = game.story;
    return run_queue_counted(game, *story, Queue{Moment{when, building}}).events;
}

bool matches(const When& trigger, const Moment& moment) {
    // Equal indexes mean the same event type, which lets std::get below take the moment's value
    // without throwing.
    if (trigger.index() != moment.when.index()) return false;
    return std::visit(
        [&](const auto& t) -> bool {
            using T = std::decay_t<decltype(t)>;
            const auto& m = std::get<T>(moment.when);
            if constexpr (std::is_same_v<T, HeroEnters>) {
                return inside(t.place, cell_of(m.place));
            } else if constexpr (std::is_same_v<T, HeroEntersBuilding> ||
                                 std::is_same_v<T, BuildingCaptured> ||
                                 std::is_same_v<T, BuildingLost>) {
                return t.building == m.building;
            } else if constexpr (std::is_same_v<T, ArmyDefeated> ||
                                 std::is_same_v<T, HeroMeetsArmy>) {
                return t.army == m.army;
            } else if constexpr (std::is_same_v<T, ArmyArrives>) {
                if (t.army != m.army) return false;
                // A cell is compared with the cell in the moment, a building with the number
                // carried beside the event. A trigger with neither takes any arrival of that army.
                if (const auto* cell = std::get_if<Cell>(&t.where))
                    return std::holds_alternative<Cell>(m.where) &&
                           std::get<Cell>(m.where) == *cell;
                if (const auto* b = std::get_if<OfBuilding>(&t.where))
                    return moment.building == b->number;
                return true;
            } else if constexpr (std::is_same_v<T, DialogChoice>) {
                return t.dialog == m.dialog && t.choice == m.choice;
            } else if constexpr (std::is_same_v<T, VarChanged>) {
                return t.var == m.var;
            } else {
                return true;
            }
        },
        trigger);
}

// Works first in, first out: a moment queued by an action waits until the current one has passed
// all triggers. Conditions are tested just before a trigger's own actions, so a later trigger sees
// what an earlier one changed.
RunResult run_queue_counted(game::Game& game, const Story& story, Queue queue) {
    RunResult out;
    std::size_t counter = 0;
    while (!queue.empty()) {
        Moment moment = std::move(queue.front());
        queue.pop_front();
        // Ends runs that would feed themselves, such as two triggers that keep changing each
        // other's variable. The + 1 counts the moment already popped: 3 still queued are logged as
        // 4.
        if (counter == RUN_LIMIT) {
            diag::log("package triggers: loop guard reached, " + std::to_string(queue.size() + 1) +
                      " moments left for the next");
            queue.clear();
            break;
        }
        ++counter;
        for (const Trigger& t : story.triggers) {
            if (!matches(t.when, moment)) continue;
            if (t.once && game.triggers.fired.contains(t.id)) continue;
            // all_of stops at the first false condition, so a Random after it is not evaluated,
            // and the trigger's chance is tried last. Reordering these tests could change the
            // outcome for the same seed.
            if (!std::all_of(t.conds.begin(), t.conds.end(),
                             [&](const Cond& c) { return holds(game, story, c); }))
                continue;
            if (t.chance <= 99 && !chance_holds(game.triggers.rng, t.chance)) continue;
            // Marked before the actions, so whatever they set off already finds the trigger spent.
            if (t.once) game.triggers.fired.insert(t.id);
            note(game, {"fired", t.id + " " + std::string(WHEN_NAMES[moment.when.index()])});
            for (const Act& a : t.acts) act(game, story, a, queue);
            out.fired = true;
        }
    }
    // The exchange empties the waiting list, so a dialog is handed out once, even when the loop
    // guard cut the run short.
    for (auto& d : std::exchange(game.triggers.dialogs, {})) out.events.emplace_back(std::move(d));
    return out;
}

// The game's value wins over the story's initial one. A name found in neither gives nothing, and a
// Var condition on it is false.
std::optional<VarValue> var_value(const game::Game& game, const Story& story,
                                  const std::string& name) {
    if (const auto it = game.triggers.vars.find(name); it != game.triggers.vars.end())
        return it->second;
    if (const auto it = story.vars.find(name); it != story.vars.end()) return it->second.initial;
    return std::nullopt;
}

bool holds(game::Game& game, const Story& story, const Cond& cond) {
    return std::visit(
        [&](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Var>) {
                const auto current = var_value(game, story, c.name);
                return current && compare_values(c.compare, *current, c.value);
            } else if constexpr (std::is_same_v<T, Random>) {
                return chance_holds(game.triggers.rng, c.percent);
            } else if constexpr (std::is_same_v<T, HeroAt>) {
                return inside(c.place, game::tile(game));
            } else if constexpr (std::is_same_v<T, ArmyAt>) {
                // Looks at active armies alone: an inactive one is at no place, though
                // army_by_code would find it.
                for (const auto& a : game.world.armies)
                    if (a.id == c.army) return inside(c.at, a.tile(game.world.map));
                return false;
            } else if constexpr (std::is_same_v<T, HasNamedUnit>) {
                return named_present(game, c) == c.value;
            } else if constexpr (std::is_same_v<T, HasItem>) {
                return item_held(game, c);
            } else if constexpr (std::is_same_v<T, Gold>) {
                return compare(c.compare, std::int64_t{game.gold}, c.amount);
            } else if constexpr (std::is_same_v<T, ArmyAlive>) {
                return (army_by_code(game, c.army) != nullptr) == c.value;
            } else if constexpr (std::is_same_v<T, BuildingOwner>) {
                const auto* l = building_by_number(game, c.building);
                return l != nullptr && l->faction == c.faction;
            } else {
                return spell_held(game, c);
            }
        },
        cond);
}

// Setting the value a variable already has does nothing, which keeps a trigger that sets its own
// variable from raising VarChanged without end. A change is queued, not run at once. The trace
// comes first because `value` is moved away afterwards.
void set_var(game::Game& game, const Story& story, const std::string& name, VarValue value,
             Queue& queue) {
    const auto current = var_value(game, story, name);
    if (current && *current == value) return;
    note(game, {"var", name + " = " + value_text(value)});
    game.triggers.vars.insert_or_assign(name, std::move(value));
    queue.push_back(Moment{VarChanged{name}, std::nullopt});
}

void note(game::Game& game, Trace trace) {
    if (game.triggers.trace)
        game.triggers.trace->emplace_back(current_minute(game), std::move(trace));
}

// Falls back to the key itself, both without a story and for a missing text.
std::string story_text(const game::Game& game, const std::string& key) {
    if (!game.story) return key;
    const auto it = game.story->texts.find(key);
    return it != game.story->texts.end() ? it->second : key;
}

// Each list is taken out whole before its events run, so an arrival recorded meanwhile waits for
// the next call, while a building lost during the arrivals is still handled in this one.
void drain_story_moments(game::Game& game, std::vector<game::Event>& out) {
    auto append = [&](std::vector<game::Event> events) {
        for (auto& e : events) out.push_back(std::move(e));
    };
    const auto arrivals = std::exchange(game.triggers.arrivals, {});
    if (!arrivals.empty()) {
        const double before = game.clock.minutes;
        for (const auto& a : arrivals) {
            // Triggers see the minute of the arrival: with the clock at 130.5 and an arrival at
            // 120, spell ends and trace times are judged at 120. The saved 130.5 is put back after
            // the last arrival.
            game.clock.minutes = static_cast<double>(a.minutes);
            note(game, {"arrival", std::to_string(a.army)});
            append(story_events(game, ArmyArrives{a.army, Cell{a.x, a.y}}, a.building));
        }
        game.clock.minutes = before;
    }
    for (const std::uint16_t id : std::exchange(game.triggers.lost_buildings, {}))
        append(story_events(game, BuildingLost{id}));
}

}  // namespace rules::triggers
