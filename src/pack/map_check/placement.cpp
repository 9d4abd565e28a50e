/*
 * Checks where things stand on one map and what they contain: buildings, armies, objects, lanterns
 * and the hero, reported as findings with a line and a hint. Both entry points wrap the shared
 * context in a Checker, which picks the severity and turns cells into terrain. check_placement
 * fills a Placement as it goes: buildings claim footprint cells first, and the hero, objects,
 * armies and lanterns are then looked up among those cells, so buildings must come first.
 * check_hero_and_objects needs no footprints and can run on its own. Troop lists from garrisons,
 * armies and the hero go through check_troops. A finding rarely stops the pass, so one run reports
 * as much as it can.
 */
#include "pack/map_check/placement.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include "pack/aliases/refs.h"
#include "pack/compile/compile.h"
#include "pack/load/load.h"
#include "pack/map/kinds.h"
#include "pack/map_check/map_check.h"
#include "rules/map/map.h"

namespace pack::map_check {

namespace {

using diag::Severity;

// Blocked is land that cannot be walked on. It is kept apart from Water because ships and bridges
// are accepted on water but not on blocked ground.
enum class Ground { Water, Blocked, Walkable };

// A code above 15 counts as deep sea.
Ground ground_of(std::uint8_t code) {
    // Codes 0 to 2 are water, and 3, 9 and 15 are blocked, which leaves 4 to 8 and 10 to 14
    // walkable. A code of 16 therefore comes out as Water, not as Blocked.
    if (code <= 2 || code > 15) return Ground::Water;
    if (code == 3 || code == 9 || code == 15) return Ground::Blocked;
    return Ground::Walkable;
}

std::string ticked(std::string_view s) {
    return "`" + std::string(s) + "`";
}

std::string cell_text(std::int64_t x, std::int64_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Pairs one map's context with its report, so the checks below need not pass file, imported flag
// and terrain around. It holds references only: the context and its report must outlive it.
class Checker {
  public:
    explicit Checker(const MapContext& c) : c_(c), report_(*c.report) {}

    // For faults that stay errors even on an imported map, such as unknown words, repeated ids and
    // cells off the map.
    void error(std::optional<std::uint32_t> line, std::string message,
               std::optional<std::string> hint) {
        report_.push(Severity::Error, c_.file, line, std::move(message), std::move(hint));
    }
    // For faults an imported map may carry: a warning there, an error on any other map. These are
    // pushed one by one, unlike those sent through gathered.
    void softened(std::optional<std::uint32_t> line, std::string message, std::string hint) {
        report_.push(c_.imported ? Severity::Warning : Severity::Error, c_.file, line,
                     std::move(message), std::move(hint));
    }
    // For placement faults that can repeat many times on an imported map. The kind is the plural
    // phrase that groups them and where is the cell within the group, so findings of one sort must
    // share the exact same kind text. The warning flag sets the severity on a map that is not
    // imported.
    void gathered(std::optional<std::uint32_t> line, std::string message, std::string kind,
                  std::string hint, std::string where, bool warning) {
        imported_warn(c_.gathered, report_, c_.imported, c_.file,
                      MapFinding{std::move(message), line, std::move(kind), std::move(hint),
                                 std::move(where), warning});
    }

    // The outside finding when the cell lies outside the map.
    bool outside(map::Cell cell, std::string_view what, std::optional<std::uint32_t> line) {
        // The size is exclusive: on a map 64 wide, x = 63 is inside and x = 64 is reported. The
        // size comes from the context, not from the grid, so this works without a terrain. Callers
        // use a true result to skip tests that need a cell on the map.
        if (cell.x < c_.width && cell.y < c_.height) return false;
        error(line,
              std::string(what) + " at " + cell_text(cell.x, cell.y) + " is outside the map (" +
                  std::to_string(c_.width) + "\u00d7" + std::to_string(c_.height) + ")",
              "cells count from 0 at the top left");
        return true;
    }

    // The terrain code of a cell inside the map; none without a terrain.
    std::optional<std::uint8_t> code_at(std::int64_t x, std::int64_t y) const {
        // The coordinates are signed and 64 bits wide so that a negative or oversized cell is
        // turned away here, before the cast below could wrap it into a valid-looking index. An
        // empty result means "unknown", and the callers then report nothing about the ground.
        if (!c_.grid || x < 0 || y < 0 || x >= c_.grid->width || y >= c_.grid->height)
            return std::nullopt;
        // The codes lie row by row from the top left: with a width of 64, cell (3, 2) is at 2 * 64
        // + 3 = 131.
        return c_.grid
            ->codes[static_cast<std::size_t>(y) * c_.grid->width + static_cast<std::size_t>(x)];
    }
    std::optional<Ground> ground_at(std::int64_t x, std::int64_t y) const {
        const auto code = code_at(x, y);
        if (!code) return std::nullopt;
        return ground_of(*code);
    }

    // Entries carry a byte offset into the map's text; the reports want a line.
    std::uint32_t entry_line(std::size_t offset) const { return load::line_of(c_.text, offset); }

    const MapContext& c_;
    diag::Report& report_;
};

// 1 plus the line feeds before the first "[hero]"; 1 when there is none.
std::uint32_t hero_line(std::string_view text) {
    const auto at = text.find("[hero]");
    if (at == std::string_view::npos) return 1;
    return 1 + static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// Whether `ext` holds under "kam" a table whose `class` is 0 to 255.
bool has_raw_class(const std::optional<map::Ext>& ext) {
    // Each step may be missing: no ext, no kam table, or a class that is not an integer. All of
    // them give false, as do -1 and 256, because the value has to fit one byte.
    if (!ext) return false;
    const auto* kam = ext->table().get_as<::toml::table>("kam");
    if (!kam) return false;
    const auto* cls = kam->get_as<std::int64_t>("class");
    return cls && cls->get() >= 0 && cls->get() <= 255;
}

// The building whose footprint holds the cell, or none.
const std::string* owner_at(const Placement& p, map::Cell cell) {
    // Footprints are keyed by signed cells, while this cell may not have been checked against the
    // map yet. Without the limit, a coordinate such as 4294967295 would turn into -1 in the cast.
    constexpr std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    if (cell.x > most || cell.y > most) return nullptr;
    const auto it =
        p.footprints.find({static_cast<std::int32_t>(cell.x), static_cast<std::int32_t>(cell.y)});
    if (it == p.footprints.end()) return nullptr;
    // Points into the footprints map, so it is good only while that entry stays. Callers look up
    // after the buildings have all been entered.
    return &it->second;
}

// The words a map may use here. The hints in the checks below spell the same words out by hand, so
// a change to a list needs the same change in its hint.
constexpr std::array<std::string_view, 4> FACTIONS{"player", "ally", "neighbour", "enemy"};
constexpr std::array<std::string_view, 7> MODELS{"feudal",      "bandits", "peasants", "inactive",
                                                 "necromancer", "ghosts",  "zombies"};
constexpr std::array<std::string_view, 4> SHIPS{"none", "hero", "pirate", "merchant"};

template <class List>
bool in(const List& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// "{whose} is {value}: the game plays {min} to {max}", `whose` naming the
// key and its entry.
std::string unplayed_text(const std::string& whose, const map::Unplayed& u) {
    return whose + " is " + std::to_string(u.value) + ": the game plays " +
           std::to_string(u.plays.min) + " to " + std::to_string(u.plays.max);
}

std::string played_hint(const map::Unplayed& u) {
    return "the game reads it in 16 bits: give " + std::string(u.key) + " from " +
           std::to_string(u.plays.min) + " to " + std::to_string(u.plays.max);
}

// Bridges are excused from the footprint ground test and from the water test on their own cell,
// but not from the test for blocked ground there.
bool is_bridge(std::string_view type) {
    return type == "stone_bridge" || type == "wooden_bridge";
}

// Checks one building and claims its footprint cells in p. Its own cell is the bottom right
// corner: the footprint grows left and up from it. An unknown type or faction is reported and the
// checks go on.
void check_building(Checker& k, Placement& p, const map::BuildingSpec& b, std::size_t index,
                    std::uint32_t line) {
    const std::string who = "building " + ticked(b.id);
    // A repeated id is reported and the later index replaces the earlier one, so the id leads to
    // the last building that has it.
    if (!p.building_ids.insert_or_assign(b.id, index).second)
        k.error(line, "building id " + ticked(b.id) + " is listed twice",
                "give each building its own id");
    const map::BuildingKind* kind = map::building_kind(b.type);
    if (!kind) {
        std::string types;
        for (const auto& t : map::BUILDING_KINDS)
            types += (types.empty() ? "" : ", ") + std::string(t.name);
        k.error(line, "building type " + ticked(b.type) + " is unknown", "use one of: " + types);
    }
    if (!in(FACTIONS, b.faction))
        k.error(line, who + ": faction " + ticked(b.faction) + " is unknown",
                "use player, ally, neighbour or enemy");
    // Off the map there is no footprint to claim, and the garrison and the recruits of such a
    // building are not checked either.
    if (k.outside(b.cell, who, line)) return;

    // An explicit size wins, then the default for the type; a type with neither covers one cell.
    map::Cell size{1, 1};
    if (b.size)
        size = *b.size;
    else if (auto d = compile::default_footprint(b.type))
        size = {d->first, d->second};
    const bool bridge = is_bridge(b.type);
    // A size out of range claims no cells, which also keeps the loops below to at most 9 columns
    // by 9 rows. The building's own cell, garrison and recruits are still checked.
    if (size.x < 1 || size.x > 9 || size.y < 1 || size.y > 9) {
        k.error(line,
                who + ": size " + std::to_string(size.x) + "\u00d7" + std::to_string(size.y) +
                    " is outside 1 to 9",
                "a footprint is 1 to 9 cells a side: size = [width, height]");
    } else {
        // A footprint wider than it is tall takes one more row at the top. A size of 3 by 2 at
        // (10, 10) gives 3 rows and covers x 8 to 10 and y 8 to 10, nine cells; 2 by 3 gets no
        // extra row and covers six.
        const std::int32_t rows = static_cast<std::int32_t>(size.y + (size.y < size.x ? 1 : 0));
        const auto x = static_cast<std::int32_t>(b.cell.x);
        const auto y = static_cast<std::int32_t>(b.cell.y);
        // Ends both loops at the first cell past the edge, so the fault is reported once. Cells
        // claimed before that stay claimed: 3 by 2 at (1, 5) claims (1, 5) and (0, 5), then stops
        // at x = -1.
        bool past_edge = false;
        for (std::int32_t row = 0; row < rows && !past_edge; ++row) {
            for (std::int32_t col = 0; col < static_cast<std::int32_t>(size.x); ++col) {
                const SignedCell cell{x - col, y - row};
                if (cell.x < 0 || cell.y < 0) {
                    k.error(line, who + ": its footprint goes past the top or left edge",
                            "move the building's cell down or right, or make it smaller");
                    past_edge = true;
                    break;
                }
                // Without a terrain the ground is unknown and only the overlap test below applies.
                // This is a warning where the map is not imported, unlike the test of the
                // building's own cell further down.
                const auto ground = k.ground_at(cell.x, cell.y);
                if (ground && !bridge && *ground != Ground::Walkable)
                    k.gathered(line,
                               who + ": its footprint covers water or blocked ground at " +
                                   cell_text(cell.x, cell.y),
                               "buildings' footprints cover water or blocked ground",
                               "the cell would be paved into a road: make the footprint smaller "
                               "or move the building",
                               cell_text(cell.x, cell.y), true);
                // The first building on a cell enters it. If the cell is taken, the overlap is
                // reported unless the holder has the same id, which was already reported as a
                // duplicate.
                auto [it, fresh] = p.footprints.try_emplace(cell, b.id);
                if (!fresh) {
                    if (it->second != b.id)
                        k.gathered(line,
                                   who + " overlaps building " + ticked(it->second) + " at " +
                                       cell_text(cell.x, cell.y),
                                   "buildings overlap",
                                   "one building per cell: move one of them or make it smaller",
                                   cell_text(cell.x, cell.y), false);
                    // The later building takes the cell over, so later lookups name the last
                    // building listed there.
                    it->second = b.id;
                }
            }
        }
    }

    // The building's own cell is judged more strictly than the rest of the footprint. It is also
    // the first cell of a valid footprint, so a house on water gets both the footprint warning and
    // this finding.
    if (const auto ground = k.ground_at(b.cell.x, b.cell.y)) {
        const std::string where = cell_text(b.cell.x, b.cell.y);
        if (*ground == Ground::Water && !bridge)
            k.gathered(line, who + " stands on water", "buildings stand on water",
                       "only bridges stand on water: move the building onto land", where, false);
        else if (*ground == Ground::Blocked)
            k.gathered(line, who + " stands on blocked ground", "buildings stand on blocked ground",
                       "a building needs ground a walker can stand on", where, false);
    }

    // A garrison follows the same slot rules as an army, but an empty one is accepted here.
    check_troops(b.garrison, *k.c_.units, k.c_.file, line, who, k.report_, k.c_.install_units);
    if (b.recruit.size() >= 7)
        k.error(line, who + " recruits " + std::to_string(b.recruit.size()) + " kinds: six at most",
                "keep six recruit slots");
    // The recruits are checked one by one even when there are too many. Only the unit is resolved
    // here: the hero class and install tests of check_troops are not applied to recruits.
    for (const map::RecruitSpec& r : b.recruit) {
        if (auto unit = compile::unit_of(r.unit, *k.c_.units); !unit)
            k.error(line, who + ": recruit: " + unit.error(),
                    "name a ka: unit or a unit of this package");
        // Equal numbers pass: a start of 5 with a maximum of 5 is a full stock, while 6 with 5 is
        // reported.
        if (r.max < r.start)
            k.softened(line,
                       who + ": recruit " + ticked(r.unit) + " starts with " +
                           std::to_string(r.start) + " and holds " + std::to_string(r.max) +
                           " at most",
                       "the stock at the start is at most the maximum");
    }
}

// Checks one army. What it is made of comes first and needs no position; the tests after the
// outside check need a cell on the map and the footprints of all buildings.
void check_army(Checker& k, Placement& p, const map::ArmySpec& a, std::size_t index,
                std::uint32_t line) {
    const std::string who = "army " + ticked(a.id);
    const std::string where = cell_text(a.cell.x, a.cell.y);
    if (!p.army_ids.insert_or_assign(a.id, index).second)
        k.error(line, "army id " + ticked(a.id) + " is listed twice", "give each army its own id");
    // "player" is in FACTIONS because buildings may have it, so it has to be caught before the
    // list lookup, which would accept it.
    if (a.faction == "player")
        k.gathered(line, who + " is the player's", "armies are the player's",
                   "the hero is the player's army: a player army is not a map army", where, false);
    else if (!in(FACTIONS, a.faction))
        k.error(line, who + ": faction " + ticked(a.faction) + " is unknown",
                "use player, ally, neighbour or enemy");
    if (!in(MODELS, a.model))
        k.error(line, who + ": model " + ticked(a.model) + " is unknown",
                "use one of: feudal, bandits, peasants, inactive, necromancer, ghosts, zombies");
    // A missing ship reads as "none", so the tests below need only one word for an army on foot.
    const std::string ship = a.ship.value_or("none");
    if (!in(SHIPS, ship))
        k.error(line, who + ": ship " + ticked(ship) + " is unknown",
                "use none, hero, pirate or merchant");
    // check_troops accepts an empty list, so the rule that an army needs troops is kept here.
    if (a.troops.empty())
        k.gathered(line, who + " has no troops", "armies have no troops",
                   "give it one to six troop slots", where, false);
    check_troops(a.troops, *k.c_.units, k.c_.file, line, who, k.report_, k.c_.install_units);
    for (const map::Unplayed& u : map::unplayed(a))
        k.softened(line, unplayed_text("the " + std::string(u.key) + " of " + who, u),
                   played_hint(u));
    // Leaders are counted before the outside check, so the leader of an army off the map still
    // counts towards the limit of 32.
    if (a.leader) {
        ++p.leaders;
        if (auto unit = compile::unit_of(a.leader->unit, *k.c_.units); !unit)
            k.error(line, who + ": leader: " + unit.error(),
                    "name a ka: unit or a unit of this package");
        if (a.leader->level == 0) k.error(line, who + ": leader level 0", "levels start at 1");
    }
    // An army off the map gets no entry in p.placed.
    if (k.outside(a.cell, who, line)) return;

    if (const auto owner = owner_at(p, a.cell))
        k.gathered(line, who + " stands inside building " + ticked(*owner) + "'s footprint",
                   "armies stand inside buildings' footprints",
                   "move it onto a cell no building covers", where, false);
    // True when the army's cell or one of its eight neighbours belongs to a building. The search
    // stops at the first hit. At (0, 0) the neighbours at -1 are turned down before the lookup.
    bool near = false;
    for (std::int64_t dy = -1; dy <= 1 && !near; ++dy)
        for (std::int64_t dx = -1; dx <= 1 && !near; ++dx) {
            const std::int64_t x = std::int64_t{a.cell.x} + dx;
            const std::int64_t y = std::int64_t{a.cell.y} + dy;
            near =
                x >= 0 && y >= 0 &&
                p.footprints.contains({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    // Recorded before the ground tests, so an army on bad ground is still listed.
    p.placed.push_back({a.id, line, near});

    // At most one finding comes out, and the order decides which: an army with a ship on blocked
    // ground is told about the ship, not about the ground. A ship on water and an army on foot on
    // walkable ground pass.
    if (const auto ground = k.ground_at(a.cell.x, a.cell.y)) {
        const bool has_ship = ship != "none";
        if (*ground == Ground::Water && !has_ship)
            k.softened(line, who + " stands on water without a ship",
                       "set ship = \"pirate\" (or hero, merchant), or move it onto land");
        else if (*ground != Ground::Water && has_ship)
            k.softened(line, who + " has a ship but stands on land",
                       "a ship sails water: move it or drop the ship");
        else if (*ground == Ground::Blocked)
            k.softened(line, who + " stands on blocked ground",
                       "move it onto ground a walker can stand on");
    }
}

}  // namespace

// The slot rules shared by garrisons, armies and the hero. The owner opens each message and the
// line is that of the owner's entry, so all slots of one owner report the same line. An empty list
// passes.
void check_troops(const std::vector<map::TroopSpec>& slots, const UnitIds& units,
                  std::string_view file, std::optional<std::uint32_t> line, std::string_view owner,
                  diag::Report& report, const std::set<std::uint32_t>* install_units) {
    const auto error = [&](std::string message, std::string hint) {
        report.push(Severity::Error, file, line, std::move(message), std::move(hint));
    };
    const std::string who(owner);
    if (slots.size() > 6)
        error(who + " has " + std::to_string(slots.size()) + " troop slots: six at most",
              "merge the kinds into six slots");
    // Slots beyond the sixth are still checked, so their own faults show in the same run.
    for (const map::TroopSpec& slot : slots) {
        const std::string troop = who + ": troop " + ticked(slot.unit);
        // One finding at most comes from this chain. The order matters: the later branches read
        // the unit number, which exists only once the name has been resolved.
        if (auto unit = compile::unit_of(slot.unit, units); !unit)
            error(troop + ": " + unit.error(), "name a ka: unit or a unit of this package");
        else if (*unit >= 1 && *unit <= 3)
            error(troop + " is a hero class",
                  "hero classes are not troops: use a unit such as ka:swordsman");
        else if (const auto ref = refs::parse(slot.unit);
                 install_units && ref && std::holds_alternative<refs::Alias>(*ref) &&
                 !install_units->contains(*unit))
            error(troop + ": the install has no unit " + std::to_string(*unit) +
                      " (`ka:" + std::get<refs::Alias>(*ref).alias + "`)",
                  "use a unit the install has, or play the package on an install with it");
        // Level and count are tested apart from the unit and from each other, so a slot with an
        // unknown unit, level 0 and count 0 gives three findings.
        if (slot.level == 0)
            error(troop + " has level 0", "levels start at 1 (the first level the game shows)");
        if (slot.count == 0) error(troop + " has count 0", "a slot with no units is left out");
    }
}

// Checks the hero's start, classes, troops and numbers, then the objects' kinds and the ground
// they stand on. Whether they stand in a building's footprint is left to check_placement, which
// has the footprints.
void check_hero_and_objects(const MapContext& context, const map::MapFile& map) {
    Checker k(context);
    const map::HeroSpec& hero = map.hero;
    // May be empty when no line is exactly the table's header; the findings below are then
    // reported without a line.
    const auto table = table_line(context.text, "hero");
    if (!k.outside(hero.cell, "the hero's start", hero_line(context.text))) {
        // Reached only for a start inside the map. Without a terrain there is no code and the
        // start is not judged.
        if (const auto code = k.code_at(hero.cell.x, hero.cell.y);
            code && ground_of(*code) != Ground::Walkable)
            k.softened(table,
                       "the hero starts on " +
                           std::string(rules::map::surface_key(*code).value_or("deep_sea")) +
                           " (no walking there)",
                       "start him on land");
    }
    for (std::size_t i = 0; i < hero.classes.size(); ++i) {
        const std::string& cls = hero.classes[i];
        // An unknown class is reported as unknown each time and never as a repeat. For a known
        // one, only the classes before it are searched: in knight, ranger, knight the third finds
        // the first and is reported, while the first is not.
        if (!in(map::HERO_CLASSES, cls))
            k.error(table, "hero class " + ticked(cls) + " is unknown",
                    "use knight, archmage or ranger");
        else if (std::find(hero.classes.begin(), hero.classes.begin() + i, cls) !=
                 hero.classes.begin() + i)
            k.error(table, "hero class " + ticked(cls) + " is listed twice", std::nullopt);
    }
    if (hero.classes.empty())
        k.error(table, "the hero is offered no class",
                "list one or more of: knight, archmage, ranger");
    check_troops(hero.troops, *context.units, context.file, table, "the hero", *context.report,
                 context.install_units);
    for (const map::Unplayed& u : map::unplayed(hero))
        k.softened(table, unplayed_text("the hero's " + std::string(u.key), u), played_hint(u));

    for (const auto& entry : map.object) {
        const map::ObjectSpec& o = entry.value;
        const std::uint32_t line = k.entry_line(entry.span.begin);
        // An object with a kind is named by the package's words; one without is raw and must bring
        // its own class and sprite.
        if (o.kind) {
            if (!map::object_kind(*o.kind)) {
                k.error(line, "object kind " + ticked(*o.kind) + " is unknown",
                        "use one of: hills, mountains, stones, trees, dead_trees, thicket");
                // Skips the position tests for this object. The faults of a raw object below do
                // not, so it can also be reported for its cell.
                continue;
            }
            if (o.ext) {
                k.error(line, "object.ext.kam is only for a raw object",
                        "drop the ext.kam table (or write the object raw)");
                continue;
            }
        } else {
            // The compiler reads `class` straight from the object.ext.kam table.
            if (!has_raw_class(o.ext))
                k.error(line, "a raw object needs `object.ext.kam` with `class` (0..255)",
                        "an object kept raw writes class = <n> under object.ext.kam");
            if (!o.sprite)
                k.error(line, "a raw object needs a sprite",
                        "write `sprite = <n>` \u2014 the ka's picture id");
        }
        if (k.outside(o.cell, "an object", line)) continue;
        // Only water is a fault: objects may stand on blocked ground. An unknown ground does not
        // equal Water, so nothing is reported without a terrain.
        if (k.ground_at(o.cell.x, o.cell.y) == Ground::Water)
            k.gathered(line, "an object on water at " + cell_text(o.cell.x, o.cell.y),
                       "objects stand on water", "trees and hills stand on land: move it",
                       cell_text(o.cell.x, o.cell.y), false);
    }
}

// Runs the placement checks in the order they depend on each other and returns what was gathered:
// ids, footprints, placed armies and the number of leaders.
Placement check_placement(const MapContext& context, const map::MapFile& map) {
    Checker k(context);
    Placement p;
    // All buildings go in before anything is looked up; otherwise an army or a lantern would miss
    // the buildings listed after it.
    for (std::size_t i = 0; i < map.building.size(); ++i)
        check_building(k, p, map.building[i].value, i, k.entry_line(map.building[i].span.begin));

    // The hero's cell has not been checked against the map here. Footprints hold only cells inside
    // the map, so a start outside it finds no owner and is not reported a second time.
    if (const auto owner = owner_at(p, map.hero.cell))
        k.softened(table_line(context.text, "hero"),
                   "the hero starts inside building " + ticked(*owner) + "'s footprint",
                   "start him on a cell no building covers");
    for (const auto& entry : map.object)
        if (const auto owner = owner_at(p, entry.value.cell)) {
            const std::string where = cell_text(entry.value.cell.x, entry.value.cell.y);
            k.gathered(
                k.entry_line(entry.span.begin),
                "an object at " + where + " is inside building " + ticked(*owner) + "'s footprint",
                "objects stand inside buildings' footprints",
                "it is drawn over the building: move it off the footprint", where, true);
        }

    // 255 armies pass and 256 are reported. The finding concerns the whole map and so has no line;
    // the armies are still checked one by one.
    if (map.army.size() >= 256)
        k.error(std::nullopt, std::to_string(map.army.size()) + " armies: a map holds 255 at most",
                "an army is one byte in the file");
    for (std::size_t i = 0; i < map.army.size(); ++i)
        check_army(k, p, map.army[i].value, i, k.entry_line(map.army[i].span.begin));
    // Read after the army loop, which does the counting: 32 pass, 33 are reported.
    if (p.leaders > 32)
        k.error(std::nullopt,
                std::to_string(p.leaders) + " named leaders: a scenario holds 32 at most",
                "keep up to 32 named characters");

    for (const auto& entry : map.point) {
        const map::PointSpec& pt = entry.value;
        const std::uint32_t line = k.entry_line(entry.span.begin);
        // 24 passes and 25 is reported. The radius is tested before the cell, so a lantern off the
        // map can get both findings.
        if (pt.radius >= 25)
            k.softened(line,
                       "a lantern's radius is " + std::to_string(pt.radius) + " cells: 24 at most",
                       "use a radius from 0 to 24");
        // A lantern's ground is not tested: on the map, only a building's footprint is in its way.
        if (k.outside(pt.cell, "a lantern", line)) continue;
        if (const auto owner = owner_at(p, pt.cell))
            k.gathered(line, "a lantern stands inside building " + ticked(*owner) + "'s footprint",
                       "lanterns stand inside buildings' footprints",
                       "move it onto a cell no building covers", cell_text(pt.cell.x, pt.cell.y),
                       false);
    }
    return p;
}

}  // namespace pack::map_check
