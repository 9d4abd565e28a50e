/*
 * Turns a won map's state into a record and lays that record over a freshly built game of the next
 * map. next_map copies the state whole; apply_carry_over drops what the new map's own switches
 * refuse. from_campaign refuses missing ids first, builds the game without starting it, applies
 * the record and runs the script last, so the first events meet the carried hero, gold and flags.
 * The record stays in the new game, and restart feeds it through from_campaign again.
 */
#include "rules/script/campaign.h"

#include "base/utf8.h"
#include "ka/kam.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/script/run.h"
#include "runtime/search.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace rules::script {

namespace {

// The map's carry-over switches: keep gold, mana, fame, experience and
// level, personal artefacts, the whole inventory, the whole army.
enum Keep : std::size_t { Gold, Mana, Fame, Experience, Artefacts, Inventory, WholeArmy };

// Without a script no switch can refuse anything, so all seven are on. Otherwise the script's
// first seven carried bytes are read in the order of Keep, and any non-zero byte means keep.
std::array<bool, 7> keeps(const game::Game& game) {
    std::array<bool, 7> on{};
    on.fill(true);
    if (!game.script) return on;
    const auto& bytes = (*game.script)->carried_bytes;
    for (std::size_t i = 0; i < on.size(); ++i) on[i] = bytes[i] != 0;
    return on;
}

// Any archetype other than 2 or 3, zero included, counts as a Knight.
content::HeroClass class_of(std::uint8_t archetype) {
    if (archetype == 2) return content::HeroClass::Archmage;
    if (archetype == 3) return content::HeroClass::Ranger;
    return content::HeroClass::Knight;
}

std::uint8_t class_index(content::HeroClass cls) {
    return static_cast<std::uint8_t>(static_cast<content::HeroClass::Value>(cls));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a leading run of ASCII digits from `at`.
std::size_t digits(std::string_view s, std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && is_digit(s[at + n])) ++n;
    return n;
}

// A file name without its folder part and its last extension.
std::string_view stem(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "a.b.map" gives "a.b"; a dot at the very start is part of
    // the name.
    if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    return name;
}

// Makes a new shared copy with the rules applied; the content passed in stays as it was for its
// other holders.
std::shared_ptr<const content::Content> with_rules(const content::Content& content,
                                                   const content::ExperimentalRules& rules) {
    return std::make_shared<const content::Content>(content.with_experimental(rules));
}

}  // namespace

std::string branch_name(std::string_view title, std::int16_t first, std::int16_t second) {
    const std::string_view t = base::unicode::trim(title);
    std::string out = std::to_string(first) + "-" + std::to_string(second);
    const std::size_t a = digits(t, 0);
    // The size test comes before t[a], since a title of digits alone would be read past its end.
    if (a == 0 || a >= t.size() || t[a] != '-') return out;
    const std::size_t b = digits(t, a + 1);
    if (b == 0) return out;
    // For "3-2 Forest" with 4 and 1, a and b are both 1, so the text from index 3 on is kept and
    // the result is "4-1 Forest".
    out.append(t.substr(a + 1 + b));
    return out;
}

std::optional<NextMap> next_map(const game::Game& game) {
    if (!game.script) return std::nullopt;
    const events::EventEngine& engine = **game.script;
    if (!engine.saved.ended || !std::holds_alternative<events::Victory>(*engine.saved.ended))
        return std::nullopt;
    NextMap next;
    // A chosen branch only renumbers the carried text and so always yields a name; without a
    // branch the text itself is the name and must not be blank.
    if (engine.saved.branch) {
        next.name = branch_name(engine.carried_text, engine.saved.branch->first,
                                engine.saved.branch->second);
    } else {
        next.name = std::string(base::unicode::trim(engine.carried_text));
        if (next.name.empty()) return std::nullopt;
    }
    next.experimental = game.experimental;
    next.branch = engine.saved.branch;
    next.gold = game.gold;
    next.mana = game.mana;
    next.fame = true;
    if (!game.squad.empty()) {
        next.hero = game.squad[0];
        // The unit's own spell cells are emptied; the game's spells travel separately in
        // next.spells.
        next.hero.spells.fill(std::nullopt);
        next.army = std::vector<units::Unit>(game.squad.begin() + 1, game.squad.end());
    } else {
        // An empty army is still a present one: if the next map keeps the whole army, its own
        // starting units give way to nobody.
        next.army = std::vector<units::Unit>{};
    }
    next.spells = game.spells;
    next.hero_items = true;
    next.inventory = game.pack;
    next.flags = events::flags_text(engine.saved.flags);
    next.hero_class = class_of(game.archetype);
    next.hero_name = game.hero_name;
    next.figure = game.hero_figure;
    next.journal = game.journal;
    next.chronicle = game.chronicle.with_texts(game);
    return next;
}

std::optional<std::size_t> find_next_map(std::string_view name,
                                         std::span<const std::string> installed) {
    if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    const std::string want = search::fold(stem(name));
    // Names made of dots mean no file; ".." arrives here as ".", because stem takes its last dot
    // for an extension.
    if (want.empty() || want == "." || want == "..") return std::nullopt;
    for (std::size_t i = 0; i < installed.size(); ++i)
        if (search::fold(stem(installed[i])) == want) return i;
    return std::nullopt;
}

// Needs a game whose squad already has its hero at index 0, and whose script has not run yet if
// its first events are to see the carried state.
void apply_carry_over(game::Game& game, const NextMap& next) {
    const std::array<bool, 7> keep = keeps(game);
    const std::uint64_t now = game.clock.whole();

    game.experimental = next.experimental;
    // Replaced before the unit lookups and the health limit below, so those follow the record's
    // rules.
    game.content = with_rules(*game.content, next.experimental);
    if (game.script) (*game.script)->set_flag_string(next.flags);
    if (next.hero_name) game.hero_name = next.hero_name;
    game.hero_figure = next.figure;

    game.journal = next.journal;
    // The higher chapter number separates the new map's entries from those of earlier maps, whose
    // event numbers may be the same.
    game.journal.chapter = next.journal.chapter + 1;
    game.journal.name_chapter(game.world.title);
    game.chronicle = next.chronicle;
    game.chronicle.start(game.world.title, now);

    const bool whole_army = keep[WholeArmy] && next.army.has_value();
    // This reference holds only until the squad grows: push_back below may move the units, so the
    // hero is fetched again afterwards.
    units::Unit& hero = game.squad[0];
    units::Unit carried = next.hero;
    // A hero kind the content lacks is swapped for the kind the new game gave its hero, so later
    // lookups find a unit.
    if (!game.content->try_unit(carried.def)) carried.def = hero.def;
    // When the map's own units stay, the hero takes the slot the map gave him; with the whole army
    // he keeps his carried one.
    if (!whole_army) carried.slot = hero.slot;
    hero = std::move(carried);

    if (next.gold && keep[Gold]) game.gold = *next.gold;
    if (next.mana && keep[Mana]) game.mana = *next.mana;
    // Experience and spells go together: if either is refused or absent, the hero restarts at
    // level 1 and the game keeps the spells it was built with.
    if (!keep[Experience] || !next.spells) {
        hero.level = 1;
        hero.xp = 0;
    } else {
        game.spells = *next.spells;
    }
    if (!keep[Artefacts] || !next.hero_items) hero.items.fill(std::nullopt);
    if (keep[Inventory] && next.inventory) game.pack = *next.inventory;
    if (whole_army) {
        game.squad.erase(game.squad.begin() + 1, game.squad.end());
        for (const units::Unit& u : *next.army) {
            // The dead are left behind.
            if (u.hp <= 0) continue;
            units::Unit joined = u;
            // Pay times from the old map's clock mean nothing here, so each unit joins as paid up
            // at the new map's present time.
            joined.last_paid = now;
            joined.unpaid = false;
            game.squad.push_back(std::move(joined));
        }
    }

    units::Unit& h = game.squad[0];
    // Runs after level and items are settled, since losing either can lower the maximum below the
    // carried health.
    h.hp = std::min(h.hp, h.max_hp(*game.content));
    for (std::size_t i = 1; i < game.squad.size(); ++i) game::auto_promote_unit(game, i);
}

map_refs::Unknown lacking(const ka::kam::Scenario& scenario, const content::Content& content,
                          const NextMap& next) {
    // The lists start with what the map lacks, and the record's ids join them for one final check
    // by collect. The new map's switches are not consulted, so an unknown item in the pack counts
    // even where the pack would be dropped.
    map_refs::Unknown known_not = map_refs::unknown(scenario, content);
    std::vector<std::uint32_t> units = std::move(known_not.units);
    std::vector<std::uint32_t> items = std::move(known_not.items);
    units.push_back(next.hero_class.hero_unit().value);
    const auto add_items = [&](const units::Unit& u) {
        for (const auto& cell : u.items)
            if (cell) items.push_back(cell->value);
        for (const content::ItemId p : u.potions) items.push_back(p.value);
    };
    // The carried hero's own kind gives way to the class's when missing.
    add_items(next.hero);
    if (next.inventory) {
        for (const pack::Cell& c : next.inventory->cells)
            if (c) items.push_back(c->value);
    }
    if (next.army) {
        for (const units::Unit& u : *next.army) {
            units.push_back(u.def.value);
            add_items(u);
        }
    }
    return map_refs::collect(units, items, content);
}

game::Made from_campaign(std::shared_ptr<const content::Content> content,
                         const ka::kam::Scenario& scenario, const NextMap& next) {
    if (map_refs::Unknown unknown = lacking(scenario, *content, next); !unknown.empty())
        return base::err(game::Refused{std::move(unknown)});
    game::Made made = game::unstarted(with_rules(*content, next.experimental), scenario,
                                      class_index(next.hero_class));
    if (!made) return made;
    game::Game& g = *made;
    apply_carry_over(g, next);
    g.carried = game::Boxed<NextMap>(next);
    std::vector<game::Event> first = run_script(g);
    // Appended, so events already waiting keep their place ahead of the script's.
    g.pending.insert(g.pending.end(), std::make_move_iterator(first.begin()),
                     std::make_move_iterator(first.end()));
    return made;
}

game::Made restart(const game::Game& game, std::shared_ptr<const content::Content> content,
                   const ka::kam::Scenario& scenario) {
    auto rebuilt = with_rules(*content, game.experimental);
    game::Made made = [&] {
        // The kept record describes the state on arrival, so nothing gained on the current map
        // comes along.
        if (game.carried) return from_campaign(rebuilt, scenario, **game.carried);
        game::Made fresh =
            game::from_scenario(rebuilt, scenario, class_index(class_of(game.archetype)));
        if (fresh) fresh->hero_name = game.hero_name;
        return fresh;
    }();
    if (!made) return made;
    game::Game& g = *made;
    // A game without an origin leaves the rebuilt one's in place.
    if (game.origin) g.origin = game.origin;
    g.campaign = game.campaign;
    g.map_bytes = game.map_bytes;
    return made;
}

}  // namespace rules::script
