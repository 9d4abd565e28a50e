/*
 * Finds unit and item ids that the given content does not define, in a scenario or in a running
 * game. The two walkers, unknown and unknown_in_game, push the ids they meet into two plain lists,
 * repeats and zeros included, and hand them to collect, which does the lookup and tidies the
 * result. Unknown::text turns that result into a translated line. A new place that can name a unit
 * or item has to be added to the matching walker, or its ids go unchecked.
 */
#include "rules/game/map_refs.h"

#include <algorithm>

#include "rules/game/game.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::map_refs {
namespace {

using ka::kam::TroopSlot;

// The kind of each troop entry whose three bytes are not all zero.
void add_troops(std::vector<std::uint32_t>& units, std::span<const TroopSlot> troops) {
    for (const TroopSlot& t : troops) {
        // An entry with kind 0 but a count of 3 still pushes its 0, which collect drops later.
        if (t.kind != 0 || t.level_minus_one != 0 || t.count != 0) units.push_back(t.kind);
    }
}

template <std::size_t N>
void add_bytes(std::vector<std::uint32_t>& out, const std::array<std::uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string join(const std::vector<std::uint32_t>& ids) {
    std::string out;
    for (std::uint32_t id : ids) {
        // The separator goes in front of each id but the first: 3 and 7 give "3, 7".
        if (!out.empty()) out += ", ";
        out += std::to_string(id);
    }
    return out;
}

void sort_unique(std::vector<std::uint32_t>& ids) {
    std::sort(ids.begin(), ids.end());
    // std::unique removes equal neighbours, which is why the sort comes first: 9, 4, 9 becomes 4,
    // 9, 9 and then 4, 9.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// What a squad or stationed unit names: its kind, worn items and potions.
void add_unit(std::vector<std::uint32_t>& units, std::vector<std::uint32_t>& items,
              const units::Unit& u) {
    units.push_back(u.def.value);
    for (const auto& cell : u.items) {
        if (cell) items.push_back(cell->value);
    }
    for (const content::ItemId p : u.potions) items.push_back(p.value);
}

// What a troop names: its kind and the items it wears.
void add_troop_list(std::vector<std::uint32_t>& units, std::vector<std::uint32_t>& items,
                    std::span<const world::Troop> troops) {
    for (const world::Troop& t : troops) {
        units.push_back(t.unit.value);
        for (const auto& cell : t.worn) {
            if (cell) items.push_back(cell->value);
        }
    }
}

void add_army(std::vector<std::uint32_t>& units, std::vector<std::uint32_t>& items,
              const world::Army& a) {
    add_troop_list(units, items, a.troops);
    items.insert(items.end(), a.items.begin(), a.items.end());
}

}  // namespace

std::string Unknown::text() const {
    // Two empty lists also end here and give the items line with an empty list filled in.
    if (units.empty()) return i18n::fill(i18n::tr("items {items}"), {{"items", join(items)}});
    if (!items.empty()) {
        return i18n::fill(i18n::tr("units {units}; items {items}"),
                          {{"units", join(units)}, {"items", join(items)}});
    }
    return i18n::fill(i18n::tr("units {units}"), {{"units", join(units)}});
}

Unknown collect(std::span<const std::uint32_t> units, std::span<const std::uint32_t> items,
                const content::Content& content) {
    Unknown out;
    for (std::uint32_t id : units) {
        // Id 0 counts as an empty slot and is never reported, so the walkers can push zeros
        // freely.
        if (id != 0 && content.try_unit(content::UnitId(id)) == nullptr) out.units.push_back(id);
    }
    for (std::uint32_t id : items) {
        if (id != 0 && content.try_item(content::ItemId(id)) == nullptr) out.items.push_back(id);
    }
    // Sorting and dropping repeats makes the result independent of the order in which the map or
    // game was walked.
    sort_unique(out.units);
    sort_unique(out.items);
    return out;
}

Unknown unknown(const ka::kam::Scenario& map, const content::Content& content) {
    std::vector<std::uint32_t> units;
    std::vector<std::uint32_t> items;

    for (const auto& a : map.armies) {
        // 254 in the leader byte marks a ship, never a unit.
        if (a.leader != 0 && a.leader != 254) units.push_back(a.leader);
        add_troops(units, a.troops);
        add_bytes(items, a.artefacts);
    }
    for (const auto& c : map.header.classes) {
        add_troops(units, c.troops);
        add_bytes(items, c.artefacts);
    }
    for (const auto& n : map.named_characters) units.push_back(n.unit_kind);
    for (const auto& b : map.buildings) {
        for (const auto& r : b.barracks) units.push_back(r.kind);
        add_troops(units, b.gar);
        // Only the goods slots name items; the other values are not read.
        items.insert(items.end(), b.items.begin(), b.items.begin() + world::GOODS_SLOTS);
    }
    for (const auto& e : map.events) {
        const auto& c = e.conditions;
        const auto& r = e.results;
        add_bytes(units, c.units);
        add_bytes(units, r.units_add);
        // 254 and 255 in the removal bytes are no unit kinds.
        for (std::uint8_t k : r.units_remove) {
            if (k <= 253) units.push_back(k);
        }
        units.push_back(r.new_hero_class);
        // Apart from 0, 200 and 201 the picture number is checked as a unit kind, so 199 is looked
        // up like any other.
        if (r.picture != 0 && r.picture != 200 && r.picture != 201) units.push_back(r.picture);
        add_bytes(items, c.artifacts);
        add_bytes(items, r.artifacts_add);
        add_bytes(items, r.artifacts_remove);
    }
    return collect(units, items, content);
}

// The lookup uses the content passed in and does not read game.content, so a game can be checked
// against a content other than its own.
Unknown unknown_in_game(const game::Game& game, const content::Content& content) {
    std::vector<std::uint32_t> units;
    std::vector<std::uint32_t> items;
    const world::World& w = game.world;

    for (const units::Unit& u : game.squad) add_unit(units, items, u);
    for (const pack::Cell& c : game.pack.cells) {
        if (c) items.push_back(c->value);
    }
    // Loading drops a held item into the pack, so it counts as well.
    if (game.held_item) items.push_back(*game.held_item);
    for (const world::Location& l : w.locations) {
        for (const world::Stationed& s : l.stationed) add_unit(units, items, s.unit);
        add_troop_list(units, items, l.garrison);
        for (const world::Recruit& r : l.recruits) units.push_back(r.unit.value);
        for (const content::ItemId t : l.treasure) items.push_back(t.value);
        if (l.shop) {
            for (const auto& g : l.shop->places) {
                if (g) items.push_back(g->item.value);
            }
        }
    }
    for (const world::Army& a : w.armies) add_army(units, items, a);
    // Inactive and respawning armies are walked too, so an unknown id is found even when its army
    // is not in w.armies.
    for (const world::Army& a : w.inactive) add_army(units, items, a);
    for (const ai::Respawn& r : w.respawns) add_army(units, items, r.army);
    add_troop_list(units, items, w.gang);
    return collect(units, items, content);
}

}  // namespace rules::map_refs
