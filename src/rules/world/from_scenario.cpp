// Building a world from an older-game map.
#include <algorithm>
#include <cstdlib>

#include "base/num.h"
#include "ka/kam.h"
#include "rules/ai/wear.h"
#include "rules/world/world.h"

namespace rules::world {

namespace {

using ka::kam::Building;
using ka::kam::Scenario;

// This leader value stands for no unit: army_of enters no leader troop for it and sets ship_marker
// instead.
constexpr std::uint8_t SHIP_MARKER = 254;
constexpr std::uint8_t ARCHMAGE = 2;

// Codes 3 to 15 are land; 0 to 2 and those from 16 up count as water.
bool is_water_code(std::uint8_t code) {
    return code <= 2 || code > 15;
}

// The tile map: the terrain codes made exactly width × height, the objects
// decorated.
map::TileMap tile_map(const Scenario& s) {
    std::int32_t w = base::sat_narrow<std::int32_t>(s.header.width);
    std::int32_t h = base::sat_narrow<std::int32_t>(s.header.height);
    // The product is taken in 64 bits from the header's own values, before any narrowing. A map
    // above MAX_CELLS becomes an empty 0 × 0 map, so the resize below never asks for more than
    // that many codes.
    if (std::uint64_t{s.header.width} * s.header.height > ka::kam::MAX_CELLS) w = h = 0;
    std::vector<std::uint8_t> codes = s.terrain;
    // Surplus codes are cut off and missing ones become 0, so from_codes gets exactly one code per
    // cell.
    codes.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::vector<map::MapObject> objects;
    objects.reserve(s.objects.size());
    for (const ka::kam::Object& o : s.objects) {
        map::MapObject m;
        m.x = o.x;
        m.y = o.y;
        m.number = o.picture;
        m.kind = o.object_class;
        map::decorate(m);
        objects.push_back(m);
    }
    return map::TileMap::from_codes(map::Grid::Square, w, h, std::move(codes), std::move(objects));
}

std::int32_t top_price(const content::Content& content) {
    std::int32_t top = 0;
    for (const auto& item : content.items()) top = std::max(top, item.cost);
    return top;
}

// Gives each item to the troop that gains most from wearing it (the first on
// ties); an item nobody gains from goes to the pool while it holds fewer
// than twelve.
template <class Pool, class Add>
void give_out(const content::Content& content, std::vector<Troop>& troops,
              const std::vector<ItemId>& items, Pool& pool, Add add) {
    // Items are handed out one at a time in list order, and what a troop received earlier is on it
    // when the next item is tried.
    for (const ItemId item : items) {
        std::optional<std::size_t> best;
        std::int64_t best_gain = 0;
        for (std::size_t i = 0; i < troops.size(); ++i) {
            // The item is tried on a copy, so troops that do not win it stay unchanged; the winner
            // puts it on for real after the loop.
            Troop copy = troops[i];
            if (!ai::wear(content, copy, item)) continue;
            const auto [bare, now] = ai::tactical_modes(content, copy, 0);
            // Both figures come from the copy with the item already on. Since best_gain starts at
            // 0 and the test is strict, a gain of 0 or less never wins: gains of 5, 8 and 8 pick
            // the second troop.
            const std::int64_t gain = std::int64_t{now} - bare;
            if (gain > best_gain) {
                best_gain = gain;
                best = i;
            }
        }
        if (best) {
            ai::wear(content, troops[*best], item);
        } else if (pool.size() < 12) {
            // Once the pool holds twelve, an item nobody gains from is dropped. The add callback
            // exists because the pools differ: treasure takes the ItemId itself, an army's items
            // take its value.
            add(item);
        }
    }
}

// Keeps the order and any duplicates, and skips zero slots and ids the content does not know.
std::vector<ItemId> known_items(const content::Content& content,
                                std::span<const std::uint16_t> slots) {
    std::vector<ItemId> out;
    for (const std::uint16_t v : slots) {
        if (v != 0 && content.try_item(ItemId(v)) != nullptr) out.emplace_back(v);
    }
    return out;
}

// Turns one building record into a location. The id is the list index plus 1, which is how the
// map's own links count. Units that find no place are added to dropped, never reset here, so one
// counter serves the whole scenario. paid_at is the world's start.
Location location_of(const Building& b, std::size_t index, std::size_t building_count,
                     const content::Content& content, std::uint64_t paid_at,
                     std::uint64_t& dropped) {
    Location l;
    l.id = static_cast<std::uint16_t>(index + 1);
    // Kind numbers from 16 up are all taken as a smithy.
    l.kind = b.kind < 16 ? static_cast<LocationKind>(b.kind) : LocationKind::Smithy;
    l.name = ka::kam::collapse_spaces(b.name);
    l.owner_name = ka::kam::collapse_spaces(b.owner_name);
    l.description = ka::kam::collapse_spaces(b.description);
    l.anchor = {b.x, b.y};
    l.tile = l.anchor;
    // A zero size becomes 1, because a footprint with no columns or rows would not even contain
    // its anchor.
    l.size = {b.size_x == 0 ? 1 : b.size_x, b.size_y == 0 ? 1 : b.size_y};
    l.picture = {b.picture_type, b.variant};
    if (b.owner == 0) {
        l.owner = PlayerOwner{};
    } else if (b.owner == 255) {
        l.owner = NeutralOwner{};
    } else {
        l.owner = ArmyOwner{b.owner};
    }
    for (std::size_t i = 0; i < 4; ++i) l.relations[i] = static_cast<std::uint8_t>(b.rel[i]);
    l.attitude = b.rel[0];
    l.faction = b.faction;
    l.has_barracks = b.has_barracks != 0;
    l.gold_income = b.gold;
    l.gold_max = b.gold_max;
    l.mana_income = b.mana;
    l.mana_max = b.mana_max;
    if (l.kind == LocationKind::Village) {
        l.tribute_gold = l.gold_income;
        l.tribute_mana = l.mana_income;
    }
    l.garrison_defence = b.defence;
    l.recruit_all_types = b.all_types != 0;
    for (const std::uint8_t s : b.spells) {
        if (s != 0) l.spells.push_back(s);
    }
    // The stored count is capped at the array's size, so a larger number in the map cannot lead
    // the loop past the end.
    const std::size_t events = std::min<std::size_t>(b.local_event_count, b.local_events.size());
    for (std::size_t i = 0; i < events; ++i) {
        if (b.local_events[i] != 0) l.events.push_back(b.local_events[i]);
    }
    // Links count from 1 with 0 for none, while l.linked is an index from 0. With 3 buildings a
    // link of 3 becomes index 2, and a link of 4 leaves the field unset.
    if (b.linked != 0 && std::size_t{b.linked} - 1 < building_count) l.linked = b.linked - 1;

    // Only these four kinds take a garrison from the map; for the others b.gar is ignored. The
    // ruins branch further down relies on l.garrison being filled here.
    switch (l.kind) {
        case LocationKind::Town:
        case LocationKind::Castle:
        case LocationKind::Fort:
        case LocationKind::Ruins: {
            PlacedTroops placed = place_troops(content, {}, entries_of(b.gar));
            for (Troop& t : placed.troops) t.last_paid = paid_at;
            l.garrison = std::move(placed.troops);
            dropped += placed.dropped;
            break;
        }
        default:
            break;
    }

    const bool any_recruit = std::any_of(b.barracks.begin(), b.barracks.end(),
                                         [](const auto& r) { return r.kind != 0; });
    // Filled slots are enough: recruits are read even when the has_barracks flag is 0.
    if (b.has_barracks != 0 || any_recruit) {
        for (std::size_t p = 0; p < b.barracks.size(); ++p) {
            const ka::kam::BarracksSlot& r = b.barracks[p];
            if (r.kind == 0 || content.try_unit(UnitId(r.kind)) == nullptr) continue;
            // The slot number is the position in the map's list, not in l.recruits, so skipping an
            // unknown unit in slot 1 still leaves the next one in slot 2. The ceiling is raised to
            // the start count when the map gives less.
            l.recruits.push_back(Recruit{UnitId(r.kind), std::int32_t{r.start},
                                         std::max<std::int32_t>(r.most, r.start), 0,
                                         static_cast<std::uint8_t>(p)});
        }
    }

    const std::span<const std::uint16_t> goods(b.items.data(), GOODS_SLOTS);
    if (l.kind == LocationKind::Town || l.kind == LocationKind::Market ||
        l.kind == LocationKind::Church) {
        const bool known = !known_items(content, goods).empty();
        // A shop needs at least one known item or a nonzero random count; otherwise l.shop stays
        // unset.
        if (known || b.random != 0) {
            Shop shop;
            // Pushes one entry per place, empty ones included, so each good keeps its position.
            for (std::size_t p = 0; p < SHOP_PLACES; ++p) {
                if (p < goods.size() && goods[p] != 0 &&
                    content.try_item(ItemId(goods[p])) != nullptr) {
                    shop.places.push_back(Good{ItemId(goods[p]), true});
                } else {
                    shop.places.emplace_back();
                }
            }
            shop.random = b.random;
            std::int32_t lo = b.price_min;
            std::int32_t hi = b.price_max;
            // Fits the range for random goods to the dearest known item. With a top of 500, the
            // range 100 to 800 becomes 100 to 500, 600 to 800 becomes 0 to 500, and 0 to 0 becomes
            // 0 to 500. Without random goods the map's range stays as it is.
            if (b.random != 0) {
                const std::int32_t top = top_price(content);
                hi = std::min(hi, top);
                if (hi <= lo) lo = 0;
                if (hi == 0) hi = top;
            }
            shop.price = {lo, hi};
            shop.timer = 1;
            l.shop = std::move(shop);
        }
    }

    if (l.kind == LocationKind::Ruins) {
        // For ruins the same record field that caps a shop's prices holds the gold.
        l.treasure_gold = b.price_max;
        for (const std::uint16_t v : goods) {
            // The slot is read as a signed 16-bit number and stored without its sign, so 65533
            // becomes 3. Widening before abs keeps -32768 in range. Unlike known_items, this list
            // also keeps ids the content does not know.
            if (v != 0)
                l.raw_treasure.push_back(static_cast<std::uint32_t>(
                    std::abs(std::int32_t{static_cast<std::int16_t>(v)})));
        }
        const std::vector<ItemId> items = known_items(content, goods);
        // With nobody to wear them, all known items go to the treasure, and the limit of twelve in
        // give_out does not apply.
        if (l.garrison.empty()) {
            l.treasure = items;
        } else {
            l.strengths_bare = !items.empty();
            give_out(content, l.garrison, items, l.treasure,
                     [&](ItemId item) { l.treasure.push_back(item); });
        }
    }
    return l;
}

// Picks the map figure in three steps, each overriding the one before: behaviour, then the
// leader's unit, then the ship when on water. A ship number above 3 keeps the land figure.
std::uint8_t figure_of(const ka::kam::Army& r, const content::Content& content, bool on_water) {
    std::uint8_t figure = r.behaviour == 0   ? FIGURE_KNIGHT
                          : r.behaviour == 1 ? FIGURE_ROGUE
                                             : FIGURE_PEASANT;
    const std::uint32_t leader = std::max<std::uint32_t>(r.leader, 1);
    const ka::data::UnitDef* def = content.try_unit(UnitId(leader));
    if (def != nullptr && def->nature == ka::data::Nature::Undead) {
        // This group compares the leader's number minus 1, so leader 43 is tested as 42 and gives
        // a zombie. The mage list further down compares the leader's number itself.
        const std::uint32_t b = leader - 1;
        if (b == 42 || b == 43 || b == 44 || b == 46) {
            figure = FIGURE_ZOMBIE;
        } else if (b == 50 || b == 51 || b == 52) {
            figure = FIGURE_GHOST;
        } else {
            figure = FIGURE_NECROMANT;
        }
    } else if (leader == 2 || (leader >= 26 && leader <= 34) || leader == 37 || leader == 38 ||
               leader == 39 || leader == 71 || leader == 76 || leader == 83 || leader == 84) {
        figure = FIGURE_MAGE;
    }
    if (on_water && r.ship <= 3) {
        figure = r.ship <= 1   ? FIGURE_HERO_SHIP
                 : r.ship == 2 ? FIGURE_SHIP_PIRATE
                               : FIGURE_SHIP_MERCHANT;
    }
    return figure;
}

// Needs a world whose map, relations and locations are already filled: the water test, the
// attitude and the home all read them.
Army army_of(const ka::kam::Army& r, const World& w, const content::Content& content,
             std::uint64_t paid_at, std::uint64_t& dropped) {
    const std::uint8_t leader = r.leader;
    const bool has_leader = leader != 0 && leader != SHIP_MARKER;
    Army a;

    std::vector<TroopEntry> entries;
    // The leader goes in ahead of the other entries, because the lines below treat the front troop
    // as the leader. The level is stored one lower, so 0 means level 1.
    if (has_leader) entries.push_back({leader, std::int32_t{r.leader_level_minus_one} + 1, 1});
    for (const TroopEntry& e : entries_of(r.troops)) entries.push_back(e);
    PlacedTroops placed = place_troops(content, {}, entries);
    dropped += placed.dropped;
    a.troops = std::move(placed.troops);
    for (Troop& t : a.troops) t.last_paid = paid_at;
    if (has_leader && !a.troops.empty()) a.troops.front().kind = content::WageKind::Leader;

    const std::int32_t x = r.x;
    const std::int32_t y = r.y;
    bool on_water = false;
    if (w.map.inside(x, y) && is_water_code(w.map.surface_code(x, y))) {
        const auto under = w.location_covering({x, y});
        // An army on a water code is still on foot when a bridge covers the cell.
        on_water = !(under && (w.locations[*under].kind == LocationKind::StoneBridge ||
                               w.locations[*under].kind == LocationKind::WoodenBridge));
    }
    // Afloat, a missing ship number becomes 1; on land the number is always 0, whatever the map
    // says.
    a.ship = on_water ? (r.ship == 0 ? 1 : r.ship) : 0;
    a.figure = figure_of(r, content, on_water);

    const std::uint8_t f = r.faction;
    const std::int32_t s = r.rel[0];
    if (f >= 1 && f <= 4) {
        const std::int32_t p = w.relation(1, f);
        // Here s is the army's own relation and p the one between factions 1 and f. If both are at
        // least 0 the result is their halved sum: 3 and 2 give 2. Otherwise it is p when p is -2
        // or lower, else -1: s = 1 with p = -4 gives -4, s = -3 with p = 1 gives -1.
        a.attitude = static_cast<std::int8_t>(s < 0 || p < 0 ? (p <= -2 ? p : -1) : (s + p) / 2);
    } else {
        a.attitude = static_cast<std::int8_t>(s < 0 ? -1 : s / 2);
    }

    if (r.home != 0 && std::size_t{r.home} - 1 < w.locations.size()) a.home = r.home - 1;
    a.id = r.unknown_4;
    a.uid = r.unknown_4;
    a.model = r.model;
    a.faction = f;
    a.patrols = r.patrols != 0;
    a.patrol_radius = r.radius;
    a.gold = static_cast<std::int16_t>(r.gold);
    // The stored byte is signed and subtracted from 5, with 1 as the floor: 3 gives 2, 255 reads
    // as -1 and gives 6, and 10 gives 1. An archmage's army then gets one less, again not below 1.
    std::int32_t speed = std::max(5 - std::int32_t{static_cast<std::int8_t>(r.speed)}, 1);
    if (leader == ARCHMAGE) speed = std::max(speed - 1, 1);
    a.speed = static_cast<std::uint32_t>(speed);
    a.ship_marker = leader == SHIP_MARKER;
    const auto [px, py] = w.map.center(x, y);
    a.pos = {px, py};
    a.post = {x, y};
    a.name = ka::kam::collapse_spaces(r.name);
    a.leader_name = ka::kam::collapse_spaces(r.leader_name);
    a.description = ka::kam::collapse_spaces(r.description);
    a.ai = ai::AiProfile::from_ka(r);

    if (leader != 0 && !a.troops.empty()) a.troops.front().named = r.named;

    std::vector<ItemId> items;
    // Same filter as known_items, repeated because these slots are bytes and that function takes
    // 16-bit ones.
    for (const std::uint8_t v : r.artefacts) {
        if (v != 0 && content.try_item(ItemId(v)) != nullptr) items.emplace_back(v);
    }
    give_out(content, a.troops, items, a.items,
             [&](ItemId item) { a.items.push_back(item.value); });
    if (!a.troops.empty()) {
        Troop& first = a.troops.front();
        // Counts what the front troop wears, so it has to come after give_out.
        first.personal = static_cast<std::uint8_t>(std::count_if(
            first.worn.begin(), first.worn.end(), [](const auto& c) { return c.has_value(); }));
    }

    if (r.spell != 0) {
        // For the whole game, counted from the map's own start.
        const units::SpellSlot effect{r.spell, paid_at + MAP_SPELL_SPAN};
        // Each troop takes the effect in its first empty spell slot; a troop with none left goes
        // without.
        for (Troop& t : a.troops) {
            const auto free = std::find(t.spells.begin(), t.spells.end(), std::nullopt);
            if (free != t.spells.end()) *free = effect;
        }
    }
    return a;
}

}  // namespace

// Relations and locations come first, then place_buildings, then the armies, because army_of reads
// all of these from w. The region labels are taken from the map at the end, as in World::standard.
World World::from_scenario(const Scenario& s, const content::Content& content) {
    const std::uint64_t start = std::uint64_t{s.header.clock_start} + 1;
    World w = World::empty(s.title, tile_map(s), static_cast<double>(start));

    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            w.relations[i][j] = static_cast<std::uint8_t>(s.header.attitudes[i][j]);
        }
    }
    for (const ka::kam::Event& e : s.events) {
        std::string title = e.display_title();
        const auto first = title.find_first_not_of(" \t\n\r\f\v");
        const auto last = title.find_last_not_of(" \t\n\r\f\v");
        // A blank title becomes an empty string; calling substr with npos would throw.
        title = first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
        w.event_infos.push_back({std::move(title), e.kind > 4 ? std::uint8_t{0} : e.kind});
    }
    for (const ka::kam::Point& p : s.points) {
        w.points.push_back({p.x, p.y, p.radius, p.kind, p.active != 0 && p.radius != 0});
    }
    for (const ka::kam::NamedCharacter& c : s.named_characters) w.character_names.push_back(c.name);
    // One name per army in scenario order, inactive ones included, so positions here match
    // s.armies and not w.armies.
    for (const ka::kam::Army& a : s.armies) {
        w.leader_names.push_back(ka::kam::collapse_spaces(a.leader_name));
    }

    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        w.locations.push_back(
            location_of(s.buildings[i], i, s.buildings.size(), content, start, w.dropped_units));
    }
    w.place_buildings();
    for (const ka::kam::Army& r : s.armies) {
        Army a = army_of(r, w, content, start, w.dropped_units);
        (r.inactive != 0 ? w.inactive : w.armies).push_back(std::move(a));
    }
    w.regions = w.map.regions().labels;
    return w;
}

}  // namespace rules::world
