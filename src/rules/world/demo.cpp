// The built-in demo world, "Demo kingdom".
#include <string>

#include "base/panic.h"
#include "rules/world/world.h"
#include "runtime/i18n.h"

namespace rules::world {

// World::standard finds its places by the letters C, M, A, S, +, G, B and L in this text, so
// moving a letter moves the place, and losing one makes cell_of panic. The gangs' starting cells
// are plain numbers in World::standard and do not follow the letters.
const std::string_view DEMO_MAP =
    "^^T^^^^^T^...........TTTTTTTTTTTTTTTTTTTTTTT^.^^^^.^^^^.^T^^T^^^\n"
    "^^^^^^^^T^^..........TTTTTTTTTTTTTTTTTTTTTTTT^^^^^^^...TT^TT^^^T\n"
    "T^^T^^^^^T^............TTTTTTTTT.TTTTTTTTTTT^^^^^^^^.^^^^^T^T^^T\n"
    "TTTTTTTT............M.TTTTTTTTTT.T....TTTTTT^^.^^^^^^^^^^^^^^^^^\n"
    "TTTTTTTTT............=TTTTTTTTTTT.T..TTTTTTTT.................TT\n"
    "TTTTT.TTT..TT.......=.TTTTTTTTTTT....TTTTTTTT.................TT\n"
    "TTTT.....TTTT........=.TTTTTTTT.T.....TTTTTTTT.................T\n"
    "TTTTT.C=...TT.......=..TTTTTTTTTT......TTTTTT..................T\n"
    "TTTT....==.TTTT....==.TTTTTT.TTT......TTTTTTT..................T\n"
    "TTTTT...T======...=...TTTTTTT..T......TTTTTT...................T\n"
    "TTTT....T......======T.TTTTT........=========B..................\n"
    ".T.TT.T..T..........======T...======..=..TTT..................TT\n"
    ".....TTTT...........TTTTTT=====.....T..=..............T.TTT...TT\n"
    "....TTTTT........TTTTTTTTT.=........T..=..............TTTTTTT.TT\n"
    ".....TTTTT.......T.TTTTTTTT=......TT.T.=............TTTTTTTTTTTT\n"
    "....TTTT........T.TTTTTTTT=........TTTT=............TT.TTTTTTTTT\n"
    "...TTTTTT......TTTTTTTTTTT=T......TTTTTT=T....T...TTTTTTTTTTTTT.\n"
    "TTTT.TTT.......TTTTTTTTTT=TTTT.TTTTTTTT=......TTTTTTTTTTTTTTTT.T\n"
    "TTTTT.TT.......TTTTTTTTTT=TTTTTTTTTTTTTT=.TTTTTTTTTTTTTTTTTTTTTT\n"
    "TTTTTT.T....T.TTTTTTTTTTT=TTTTTTTTTTTTT=...TTTTTTTTTTTTTTTTTTTT.\n"
    "TTTTTT...T...TTTTTTTTTTT.=TTTTTTTTTTTTT=TTTTTTTTTTTTTTTTTTTTTTTT\n"
    "TTTTTT.T.T...T.TTTTTTTT=A.TTTTTTTTTTTT=TTTTTTTTTTTTTTTTTTTTTTTTT\n"
    "TTTTTTT.....TT.TTTTT====.=TTTTTTTTTTTTT=TT==============TT..TTTT\n"
    "TTTTTTT.....TTT=====TTTT.=TTTTTTTTTTTT====.TTTTTTTTTTTT===+.TT..\n"
    "TTTTTTT.L=======TTTTTTT..T=TTTTTTTTTTTT=T.T.TTTTTTTTTTTTTT=..TT.\n"
    "TTTTTTT..TT.TTTTTTTTTTT...=TTTTTTTTTTTT==....TTTT^^^^TTTTT=...TT\n"
    ".TTTTTTTTTTTT.TTTTTTTT....T=TTTTTTTTTTTTT=...TTT.^^^^^TTTT=....T\n"
    "TTTTTTTTTTTT.TTTTTTTTT.....=..TT.TTTTTTTT=..T...^^^^^^TT..=....T\n"
    "..TTTTTTTTTT.TTTTTTTT.T.....=..TTTTTTTT.T.==.....^^^^^TTT.=.....\n"
    ".TTTTTTTTTTTTTTTTTTTT.....T.=..TTTTTTT.T.TT=T...T..TTTTTT=.....T\n"
    "..TTTTTTTTTTTTTTTTTTTTT..T.TT=TTT...T.TT.TTT=.TTTT.TT.T...=^^^..\n"
    "...TTTTTTTTTTTTTTT....TTTTTTT==TT..TTTTTTTTT=TTTTTT......=^^^^..\n"
    ".....TTTTTTTTTT.......TTTTTTTTT==.T...TTTTTTT=TTTTT......=^^^^^.\n"
    ".....T..TTTTTT.......TTTTTTTTTT.S=========TTT=TTTTT.....=..^^...\n"
    "......,,,,,,TTT......TTTTTTTTTTT..T...TTTT==T=TTTTT......=......\n"
    "..,,,,,,,,,,T,T,.....TTTTTTTTTTTTTT...TTTTT===TTTTT.....=.T.T...\n"
    ",,,,,,,,,,,T,,,,,,,...TTTT~~~~~TTT....TTTTTTT===TTTT.....=...T..\n"
    ",,,,,,,,,T,,,,,,,,,..TT~~~~~~~~~~T...TTTTTTTTTT===T.....=.......\n"
    ",,,,..,,,,T,,,,,,.,...T~~~~~~~~~~~TTT.TTTTTTTTTTTT==.....=......\n"
    ",,,,,,,,,,,,,,,,,,TTTT~~~~~~~~~~~~TTTTTT.TTTTTTTTT.=====G.......\n"
    ",,,,,,,,,.,,,,,,,,,TTT~~~~~~~~~~~~TTTTT.T....TTTTT...~~~........\n"
    "T,,T,,,,,,,,,,,T,~~~~~~~~~~~~~~~~TTTTTTT.....TTTT~~~~~~~~~~~~...\n"
    "~~T..,.,.,,,,..~~~~~~~~~~~~~~~~~~TTTTTT.......~~~~~~~~~~~~~~~~~~\n"
    "~~~~~.....T~~~~~~~~~~~~~~~~~~~~~~~~~TTT...~~~~~~~~~~~~~~~~~~~~~~\n";

namespace {

// The start: 1,200 years, 3 months and 8 hours after the calendar's zero.
constexpr double DEMO_START = 622'210'080;

// The members share one type and are filled by position from the braced list in World::standard.
// Reordering them here alone would still compile, and would put the wrong units into garrisons and
// recruit lists.
struct DemoUnits {
    UnitId spearman, archer, swordsman, healer, bandit, bandit_archer, bandit_chief;
};

// Panics with the key's name when the content lacks the unit, so the demo world needs each key it
// asks for. The dereference relies on panic not returning.
UnitId unit_by_key(const content::Content& content, std::string_view key) {
    const auto id = content.unit_by_key(key);
    if (!id) base::panic("demo unit '" + std::string(key) + "' missing");
    return *id;
}

// Scans the marks in stored order and returns the first with this letter, so a second copy of a
// letter has no effect. A letter that is not there ends in a panic, which is why no return
// follows.
TilePair cell_of(const map::TileMap& map, char letter) {
    for (const map::Mark& m : map.marks) {
        if (m.ch == static_cast<char32_t>(letter)) return {m.x, m.y};
    }
    base::panic("map has no '" + std::string(1, letter) + "'");
}

Troop recruit(UnitId unit, formation::Row row, std::uint8_t col) {
    Troop t;
    t.unit = unit;
    t.level = 1;
    t.slot = {row, col};
    return t;
}

// Shared start for each demo place: one cell in size, standing on its letter, with anchor and tile
// equal. The name is stored translated, so a later search has to translate the English name too,
// as named does in World::standard. Income, shop, recruits, spells and garrison are left to the
// caller.
Location place(const map::TileMap& map, std::string_view name, char letter, LocationKind kind,
               Owner owner, std::uint8_t faction, std::int8_t attitude,
               std::pair<std::uint8_t, std::uint8_t> picture) {
    Location l;
    l.name = std::string(i18n::tr(name));
    l.kind = kind;
    l.anchor = cell_of(map, letter);
    l.tile = l.anchor;
    l.size = {1, 1};
    l.picture = picture;
    l.owner = owner;
    l.faction = faction;
    l.attitude = attitude;
    l.relations = {1, 0, 0, 0};
    return l;
}

// The tribute equals the income, the same rule location_of follows for a scenario's villages.
void village_income(Location& l) {
    l.gold_income = l.gold_max = 10;
    l.mana_income = l.mana_max = 10;
    l.tribute_gold = l.tribute_mana = 10;
}

// Slots are numbered from 0 in list order: {spearman, archer, healer} gives slots 0, 1 and 2. The
// second field stays empty, where location_of puts the start count of a barracks slot.
std::vector<Recruit> recruits(std::initializer_list<UnitId> units) {
    std::vector<Recruit> out;
    std::uint8_t slot = 0;
    for (const UnitId u : units) out.push_back(Recruit{u, std::nullopt, 0, 0, slot++});
    return out;
}

// There are no fixed goods: each of the SHOP_PLACES places starts empty. With no items in the
// content top is 0, and so is the whole price range.
Shop castle_shop(std::int32_t top) {
    Shop s;
    s.places.assign(SHOP_PLACES, std::nullopt);
    s.random = 6;
    s.price = {0, top};
    s.timer = 1;
    return s;
}

// A bandit stronghold.
Location stronghold(const map::TileMap& map, std::string_view name, char letter,
                    std::vector<Troop> garrison, std::int32_t treasure_gold,
                    std::uint32_t loot_rolls) {
    // Faction 4 and attitude -3 are also what spawn_gang gives its armies, so a stronghold and the
    // gang based there agree.
    Location l = place(map, name, letter, LocationKind::Camp, NeutralOwner{}, 4, -3, {12, 5});
    l.garrison = std::move(garrison);
    l.treasure_gold = treasure_gold;
    l.loot_rolls = loot_rolls;
    return l;
}

}  // namespace

// Builds the places while the map is still a local, then moves map and places into the world, and
// spawns the gangs after that. The order matters: place reads letters from the map, and spawn_gang
// reads both w.locations and w.gang.
World World::standard(const content::Content& content) {
    const DemoUnits u{unit_by_key(content, "spearman"),    unit_by_key(content, "archer"),
                      unit_by_key(content, "swordsman"),   unit_by_key(content, "healer"),
                      unit_by_key(content, "bandit"),      unit_by_key(content, "bandit_archer"),
                      unit_by_key(content, "bandit_chief")};
    map::TileMap map = map::TileMap::parse(DEMO_MAP);
    std::int32_t top = 0;
    for (const auto& item : content.items()) top = std::max(top, item.cost);

    using formation::Row;
    std::vector<Location> ls;
    {
        Location l = place(map, "Oakford", 'C', LocationKind::Castle, PlayerOwner{}, 1, 3, {3, 0});
        l.gold_income = l.gold_max = 20;
        l.recruits = recruits({u.spearman, u.archer, u.healer});
        l.shop = castle_shop(top);
        ls.push_back(std::move(l));
    }
    for (const auto& [name, letter] : {std::pair<std::string_view, char>{"Millbrook", 'M'},
                                       {"Ashford", 'A'},
                                       {"Saltmarsh", 'S'}}) {
        Location l = place(map, name, letter, LocationKind::Village, NeutralOwner{}, 3, 1, {2, 6});
        village_income(l);
        ls.push_back(std::move(l));
    }
    {
        Location l = place(map, "St. Beor's church", '+', LocationKind::Church, NeutralOwner{}, 3,
                           1, {7, 4});
        l.spells = {1, 2, 4};
        ls.push_back(std::move(l));
    }
    {
        Location l =
            place(map, "Greywall", 'G', LocationKind::Castle, NeutralOwner{}, 3, 1, {3, 2});
        l.recruits = recruits({u.swordsman, u.archer, u.healer});
        l.shop = castle_shop(top);
        l.spells = {3, 5};
        ls.push_back(std::move(l));
    }
    // The last two arguments are treasure gold and loot rolls: 100 and 1 for the camp, 150 and 2
    // for the lair.
    ls.push_back(
        stronghold(map, "Bandit camp", 'B',
                   {recruit(u.bandit, Row::Front, 1), recruit(u.bandit, Row::Front, 2),
                    recruit(u.bandit, Row::Front, 3), recruit(u.bandit_archer, Row::Back, 2),
                    recruit(u.bandit_archer, Row::Back, 3)},
                   100, 1));
    ls.push_back(
        stronghold(map, "Bandit lair", 'L',
                   {recruit(u.bandit_chief, Row::Front, 2), recruit(u.bandit, Row::Front, 1),
                    recruit(u.bandit, Row::Front, 3), recruit(u.bandit_archer, Row::Back, 1),
                    recruit(u.bandit_archer, Row::Back, 3)},
                   150, 2));
    // Numbered from 1 in map order, as a scenario's locations are.
    for (std::size_t i = 0; i < ls.size(); ++i) ls[i].id = static_cast<std::uint16_t>(i + 1);

    // The start counts minutes, with months of 30 days and years of 360: 1,200 × 518,400 + 3 ×
    // 43,200 + 8 × 60 = 622,210,080. The local map is moved from here, so later lines read w.map.
    World w = World::empty(std::string(i18n::tr("Demo kingdom")), std::move(map), DEMO_START);
    w.locations = std::move(ls);
    w.demo = true;
    // The qualifier is needed, because inside a World member plain gang means the field. The field
    // must be filled before spawn_gang, which copies it into each new army.
    w.gang = world::gang(content);
    w.place_buildings();

    const auto named = [&](std::string_view english) -> std::optional<std::size_t> {
        const std::string_view shown = i18n::tr(english);
        for (std::size_t i = 0; i < w.locations.size(); ++i) {
            if (w.locations[i].name == shown) return i;
        }
        return std::nullopt;
    };
    const auto camp = named("Bandit camp");
    const auto lair = named("Bandit lair");
    if (camp && lair) {
        // spawn_gang takes an index into w.locations, not an id: the camp has index 6 and id 7.
        // The two numbers are the cell where the gang starts; its post becomes the home's tile.
        w.spawn_gang(*camp, 39, 16);
        w.spawn_gang(*lair, 14, 24);
    }
    w.regions = w.map.regions().labels;
    return w;
}

}  // namespace rules::world
