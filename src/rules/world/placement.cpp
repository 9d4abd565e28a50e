// Placing a map's troop requests into a formation, and the hero's start.
#include <algorithm>

#include "base/panic.h"
#include "ka/kam.h"
#include "rules/world/world.h"

namespace rules::world {

namespace {

// Whether the building starts as the player's for the class: bytes 353, 354
// and 355 of its record.
bool starts_for(const ka::kam::Building& b, std::uint8_t hero_class) {
    // The first field packs two classes, the low byte for class 0 and the high byte for class 1,
    // so 0x0100 gives the building to class 1 alone.
    switch (hero_class) {
        case 0:
            return (b.unknown_353 & 0xff) != 0;
        case 1:
            return (b.unknown_353 >> 8) != 0;
        case 2:
            return b.unknown_355 != 0;
        default:
            return false;
    }
}

// A start at (0, 0) means the class is not offered; one nonzero coordinate is enough.
bool offered(const ka::kam::HeroClass& block) {
    return block.start_x != 0 || block.start_y != 0;
}

// The class block used for a class: its own when offered, else the first
// offered one, else its own.
std::uint8_t block_for(const ka::kam::Header& header, std::uint8_t hero_class) {
    // Classes above 2 fall back to block 2, which keeps the index inside the three blocks.
    const std::uint8_t own = std::min<std::uint8_t>(hero_class, 2);
    if (offered(header.classes[own])) return own;
    for (std::uint8_t c = 0; c < 3; ++c) {
        if (offered(header.classes[c])) return c;
    }
    return own;
}

}  // namespace

// Kinds 0 to 3 and zero counts are no troops. The map stores levels one too low, so a stored 0
// becomes level 1.
std::vector<TroopEntry> entries_of(const std::array<ka::kam::TroopSlot, 6>& triples) {
    std::vector<TroopEntry> out;
    for (const ka::kam::TroopSlot& t : triples) {
        if (t.kind <= 3 || t.count == 0) continue;
        out.push_back({t.kind, std::int32_t{t.level_minus_one} + 1, t.count});
    }
    return out;
}

// Fills one slot per single troop, in entry order. With three slots free, two entries of two
// troops each place three and add one to `dropped`.
PlacedTroops place_troops(const content::Content& content, std::vector<formation::Slot> occupied,
                          const std::vector<TroopEntry>& entries) {
    const formation::Formation f = content.formation();
    const std::vector<std::uint8_t> order = f.col_order();
    const std::size_t capacity = f.capacity();
    PlacedTroops out;
    for (const TroopEntry& e : entries) {
        if (content.try_unit(UnitId(e.unit)) == nullptr) {
            // An unknown unit loses its whole count. A negative count is clipped first, or the
            // unsigned cast would add a huge number.
            out.dropped += static_cast<std::uint64_t>(std::max(e.count, 0));
            continue;
        }
        if (e.count < 1) continue;
        const std::int32_t level = std::max(e.level, 1);
        for (std::int32_t n = 0; n < e.count; ++n) {
            const auto slot =
                occupied.size() >= capacity ? std::nullopt : f.first_free(occupied, order);
            if (!slot) {
                // The loop goes on when no slot is left, so that each remaining troop is counted.
                ++out.dropped;
                continue;
            }
            occupied.push_back(*slot);
            Troop t;
            t.unit = UnitId(e.unit);
            t.level = level;
            t.slot = *slot;
            out.troops.push_back(t);
        }
    }
    return out;
}

HeroStart World::hero_start(const ka::kam::Scenario& scenario, const content::Content& content,
                            std::uint8_t hero_class) const {
    const std::uint8_t used = block_for(scenario.header, hero_class);
    const ka::kam::HeroClass& block = scenario.header.classes[used];
    const formation::Formation f = content.formation();
    const auto leader = f.first_free({}, f.col_order());
    if (!leader) base::panic("empty formation");

    HeroStart s;
    s.leader_slot = *leader;
    // The leader's slot goes in as occupied, so no troop can take it.
    s.troops = place_troops(content, {*leader}, entries_of(block.troops)).troops;
    for (const std::uint8_t item : block.artefacts) {
        if (item != 0 && content.try_item(ItemId(item)) != nullptr) s.items.emplace_back(item);
    }
    for (const std::uint8_t spell : block.spells) {
        if (spell != 0) s.spells.push_back(spell);
    }
    s.x = block.start_x;
    s.y = block.start_y;
    s.location = location_at({static_cast<std::int32_t>(s.x), static_cast<std::int32_t>(s.y)});
    // Takes the block actually used, not the class asked for, so the buildings match the position
    // and troops read above.
    s.start_buildings = start_buildings(scenario, used);
    // The map keeps 32 bits; the older game reads the low 16 as a signed number.
    s.gold = static_cast<std::int16_t>(block.gold & 0xffff);
    // Cut like the gold: 70000 becomes 4464 and 40000 becomes -25536.
    s.mana = static_cast<std::int16_t>(block.mana & 0xffff);
    s.hero_class = hero_class;
    return s;
}

std::vector<std::size_t> World::start_buildings(const ka::kam::Scenario& scenario,
                                                std::uint8_t hero_class) const {
    std::vector<std::size_t> out;
    if (hero_class < 3) {
        // The map counts this building from 1, with 0 for none, so 3 means index 2.
        const std::uint8_t s = scenario.header.classes[hero_class].start_building;
        if (s != 0 && std::size_t{s} - 1 < locations.size()) out.push_back(std::size_t{s} - 1);
    }
    const std::size_t n = std::min(scenario.buildings.size(), locations.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (starts_for(scenario.buildings[i], hero_class)) out.push_back(i);
    }
    // The class's own building may also be flagged in its record. Sorting brings the two equal
    // indices together, which `unique` needs to drop one.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace rules::world
