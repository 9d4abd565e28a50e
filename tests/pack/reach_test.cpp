// Reachability on foot over small grids: water, bridges and buildings,
// diagonal steps, ships and their goals, trigger sites and the scatter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pack/load/package.h"
#include "pack/reach/reach.h"

namespace {
namespace reach_test {

using namespace pack::reach;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Terrain codes, not costs. On the foot map plain water costs 0, which means no entry, until a
// building covers the cell.
constexpr std::uint8_t LAND = 6, WATER = 1;

// The map text always lands at maps/m/map.toml, so callers must ask for map "m". Only the first
// half of parse's result is kept; its second half is not seen by these tests.
pack::load::Package package_of(const std::string& map, Entries more = {}) {
    pack::files::Files f;
    more.emplace_back("maps/m/map.toml", map);
    for (const auto& [path, text] : more)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return pack::load::Package::parse(std::move(f)).first;
}

// A 10 × 6 grid of land split by a river in column 5.
pack::terrain::TerrainGrid river() {
    pack::terrain::TerrainGrid g{10, 6, std::vector<std::uint8_t>(60, LAND)};
    // Codes run row by row, so cell (5, 2) is index 25. Water in all six rows leaves no way round:
    // columns 0 to 4 and 6 to 9 are separate shores.
    for (std::uint32_t y = 0; y < 6; ++y) g.codes[y * 10 + 5] = WATER;
    return g;
}

// On the left shore of river(), so a site at x = 6 or more needs a crossing.
const std::string HERO = "[hero]\ncell = [1, 1]\n";

// `more` continues the same [[army]] table, so it must hold whole key lines ending in a newline,
// such as a `ship` line. Text appended after the call should open a table of its own.
std::string army(const std::string& id, int x, int y, const std::string& more = "") {
    return "[[army]]\nid = \"" + id + "\"\ncell = [" + std::to_string(x) + ", " +
           std::to_string(y) + "]\n" + more;
}

// Runs check_map without a gatherer, so each finding arrives as its own item, and returns them in
// report order. The hint is not part of the string; a test that cares for it must read the report
// itself.
std::vector<std::string> warnings(const pack::load::Package& p,
                                  const pack::terrain::TerrainGrid& g) {
    pack::diag::Report r;
    check_map(p, "m", g, r, nullptr);
    std::vector<std::string> out;
    for (const auto& d : r.items) {
        EXPECT_EQ(d.severity, pack::diag::Severity::Warning);
        out.push_back(d.file + ": " + d.message);
    }
    return out;
}

// The army at (8, 1), the mill at (9, 5) and the gate at (7, 2) lie past the river and are
// reported; the army at (3, 3) shares the hero's shore. The point at (8, 8) is below the last row,
// y = 5, and gives no warning.
TEST(PackReach, WaterWithoutABridgeCutsTheMapOff) {
    const std::string map = HERO + army("near", 3, 3) + army("far", 8, 1) +
                            "[[building]]\nid = \"mill\"\ncell = [9, 5]\n"
                            "[[point]]\nid = \"gate\"\ncell = [7, 2]\n[[point]]\ncell = [8, 8]\n";
    EXPECT_EQ(warnings(package_of(map), river()),
              (std::vector<std::string>{
                  "maps/m/map.toml: army `far` cannot be reached on foot from the hero's start",
                  "maps/m/map.toml: building `mill` cannot be reached on foot from the hero's "
                  "start",
                  "maps/m/map.toml: travel point `gate` cannot be reached on foot from the hero's "
                  "start"}));
    pack::diag::Report r;
    check_map(package_of(map), "m", river(), r, nullptr);
    // at() throws on an empty report, so a missing warning fails the test here instead of reading
    // past the end.
    EXPECT_EQ(r.items.at(0).hint,
              "walkers never cross water: a river is crossed on a bridge (a stone or wooden "
              "bridge on each water cell); move the cell, or add the bridge");
    // An imported map gathers its buildings and armies; other sites stay.
    pack::diag::ImportedWarnings gathered("m");
    pack::diag::Report imported;
    check_map(package_of(map), "m", river(), imported, &gathered);
    // Stops the test if the count is off, since the lines below index both groups.
    ASSERT_EQ(gathered.groups.size(), 2u);
    EXPECT_EQ(gathered.groups[0].what, "armies cannot be reached on foot");
    // A group keeps the cell of its first member, here that of army `far`.
    EXPECT_EQ(gathered.groups[0].first, "(8, 1)");
    EXPECT_EQ(gathered.groups[1].what, "buildings cannot be reached on foot");
    // Of the three warnings above, the army and the mill went to the groups, which leaves the
    // travel point.
    ASSERT_EQ(imported.items.size(), 1u);
}

// Army `far` at (8, 1) shows whether a building opened the river. In the zero-width case the two
// warnings are that army and the building itself, whose cell (5, 4) is still water.
TEST(PackReach, BuildingsOpenTheCellsTheyCover) {
    const std::string far = army("far", 8, 1);
    // A bridge on each water cell of a column: one is enough on the path.
    EXPECT_TRUE(warnings(package_of(HERO + far +
                                    "[[building]]\nid = \"b\"\ntype = \"stone_bridge\"\ncell = "
                                    "[5, 4]\n"),
                         river())
                    .size() == 0);
    // A wide footprint covers one row more: 3 × 1 at (6, 5) covers x 4..6, y 4..5.
    EXPECT_TRUE(warnings(package_of(HERO + far +
                                    "[[building]]\nid = \"b\"\nsize = [3, 1]\ncell = [6, 5]\n"),
                         river())
                    .empty());
    // Zero width marks nothing.
    EXPECT_EQ(warnings(package_of(HERO + far +
                                  "[[building]]\nid = \"b\"\nsize = [0, 9]\ncell = [5, 4]\n"),
                       river())
                  .size(),
              2u);
    // No size is given, so the footprint comes from the type. From (5, 5) it opens column 5
    // upwards through y = 2, for both walking and water costs; the check of row 1 pins where it
    // ends.
    auto tiles = foot_map(package_of(HERO + "[[building]]\nid = \"b\"\ntype = \"shipyard\"\ncell "
                                            "= [5, 5]\n"),
                          "m", 10, 6, river().codes);
    ASSERT_TRUE(tiles);
    for (int y = 2; y <= 5; ++y) {
        EXPECT_EQ(tiles->costs[y * 10 + 5], 3) << y;
        EXPECT_EQ(tiles->water_costs[y * 10 + 5], 3) << y;
    }
    EXPECT_EQ(tiles->costs[1 * 10 + 5], 0);
}

TEST(PackReach, DiagonalStepsConnect) {
    // Land only on the diagonal of a sea.
    pack::terrain::TerrainGrid g{4, 4, std::vector<std::uint8_t>(16, WATER)};
    // Indexes 0, 5, 10 and 15: these land cells touch at their corners only. A fill that stepped
    // in four directions would never leave (0, 0) and would report the army at (3, 3).
    for (int i = 0; i < 4; ++i) g.codes[i * 4 + i] = LAND;
    EXPECT_TRUE(warnings(package_of("[hero]\ncell = [0, 0]\n" + army("a", 3, 3)), g).empty());
}

TEST(PackReach, HexRowsStepToTheirSixNeighbours) {
    // Land at (0, 0) and (1, 1) only: corner neighbours on squares, not on
    // hex rows, where odd rows are shifted right.
    std::vector<std::uint8_t> codes(4, WATER);
    codes[0] = LAND;
    // Index 3 is cell (1, 1), as 1 * 2 + 1. On hex rows (0, 0) touches (-1, 1) and (0, 1) in the
    // row below, so (1, 1) is one cell too far right.
    codes[3] = LAND;
    // The fields are label, file, place, origin and exact. With no origin a site is judged from
    // the start passed to unreached.
    const std::vector<Site> sites{{"corner", "f", Cell{1, 1}, std::nullopt, true}};
    const auto square = rules::map::TileMap::from_codes(rules::map::Grid::Square, 2, 2, codes, {});
    EXPECT_TRUE(unreached(square, {0, 0}, sites).empty());
    const auto hex = rules::map::TileMap::from_codes(rules::map::Grid::Hex, 2, 2, codes, {});
    EXPECT_EQ(unreached(hex, {0, 0}, sites).size(), 1u);
    // The way back is tried too, because neighbour offsets differ between even and odd rows: a
    // table right for row 0 may be wrong for row 1.
    EXPECT_EQ(unreached(hex, {1, 1}, {{{"back", "f", Cell{0, 0}, std::nullopt, true}}}).size(), 1u);
}

TEST(PackReach, StorySitesAndTheirWalkers) {
    // The pirate ship gives no site, and neither does its goal or patrol below. A `ship` of "none"
    // still counts as a walker, and the army whose cell is not a pair of numbers is dropped.
    const std::string map = HERO + army("ship", 8, 2, "ship = \"pirate\"\n") +
                            army("boat", 2, 2, "ship = \"none\"\n") + army("far", 8, 4) +
                            "[[army]]\ncell = [\"x\"]\n";
    // Covers how a goal finds its walker: `far` starts from its map cell (8, 4), `new` from its
    // spawn cell (7, 5), and the unknown `ghost` has no origin, so the hero's start is used.
    // Trigger t2 names another map and is left out; t1 names none and counts.
    const std::string triggers =
        "[[trigger]]\nid = 't1'\nwhen = { event = 'hero_enters', at = [4, 4] }\n"
        "then = [{ army_goal = 'far', go_to = [9, 0] }, { army_goal = 'ship', go_to = [9, 5], "
        "patrol = [[8, 0], [9, 1]] }, { army_goal = 'ghost', go_to = [7, 3] }, "
        "{ spawn_army = 'new', at = [7, 5] }, { army_goal = 'new', go_to = [2, 5] },"
        "{ teleport_hero = [-1, 3] }, { when = { event = 'x', at = [0, 0, 3, 2] } }]\n"
        "[[trigger]]\nid = 't2'\nmap = 'other'\nwhen = { event = 'hero_enters', at = [9, 9] }\n"
        "[[trigger]]\nid = 't3'\nmap = 'm'\nwhen = { event = 'day_start', at = [6, 0] }\n"
        "then = [{ hero_at = [6, 1, 2, 2] }]\n";
    const auto p = package_of(map, {{"triggers/a.toml", triggers}});
    auto s = story(p, "m");
    // The streamed error() is evaluated only when the assertion fails, so it is not called on a
    // good result.
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->start, (Cell{1, 1}));
    std::vector<std::string> got;
    for (const Site& site : s->sites) {
        std::string t = site.label + " @";
        // A place holds either a Cell or an Area, so when this lookup gives null the std::get
        // below cannot throw.
        if (const auto* c = std::get_if<Cell>(&site.place))
            t += std::to_string(c->x) + "," + std::to_string(c->y);
        else {
            const auto& a = std::get<Area>(site.place);
            t += std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.width) +
                 "," + std::to_string(a.height);
        }
        if (site.origin)
            t += " from " + std::to_string(site.origin->x) + "," + std::to_string(site.origin->y);
        // A near site gets no suffix. Only the `day_start` cell of t3 comes out that way; the cell
        // of `hero_enters` is exact.
        t += site.exact ? " exact" : "";
        got.push_back(t);
    }
    // The order is part of the check: armies first, then triggers, with the entries under `then`
    // ahead of the trigger's own `when`. The cell (-1, 3) is still listed here, because story does
    // not know the grid's size; it is dropped when the sites are judged.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "army `boat` @2,2 exact",
                       "army `far` @8,4 exact",
                       "trigger `t1`: `go_to` @9,0 from 8,4 exact",
                       "trigger `t1`: `go_to` @7,3 exact",
                       "trigger `t1`: `at` @7,5 exact",
                       "trigger `t1`: `go_to` @2,5 from 7,5 exact",
                       "trigger `t1`: `teleport_hero` @-1,3 exact",
                       "trigger `t1`: area `at` @0,0,3,2 exact",
                       "trigger `t1`: `at` @4,4 exact",
                       "trigger `t3`: area `hero_at` @6,1,2,2 exact",
                       "trigger `t3`: `at` @6,0",
                   }));
    // Judged on the river: the goal of `far` from its own cell; the spawned
    // army's goal from its spawn cell; the cell outside the map skipped.
    EXPECT_EQ(warnings(p, river()),
              (std::vector<std::string>{
                  "maps/m/map.toml: army `far` cannot be reached on foot from the hero's start",
                  "triggers/a.toml: trigger `t1`: `go_to` cannot be reached on foot from the "
                  "hero's start",
                  "triggers/a.toml: trigger `t1`: `at` cannot be reached on foot from the hero's "
                  "start",
                  "triggers/a.toml: trigger `t1`: `go_to` cannot be reached on foot from its "
                  "army's cell",
                  "triggers/a.toml: trigger `t3`: area `hero_at` cannot be reached on foot from "
                  "the hero's start",
                  "triggers/a.toml: trigger `t3`: `at` cannot be reached on foot from the hero's "
                  "start"}));
}

// Column 4 is water in all rows, so from (0, 0) the fill covers x = 0 to 3 and never gets to the
// land at (5, 0) and (5, 1).
TEST(PackReach, ExactAndNearSitesAndAreas) {
    pack::terrain::TerrainGrid g{6, 3, std::vector<std::uint8_t>(18, LAND)};
    for (std::uint32_t y = 0; y < 3; ++y) g.codes[y * 6 + 4] = WATER;
    g.codes[2 * 6 + 5] = WATER;
    auto tiles = foot_map(package_of(HERO), "m", 6, 3, g.codes);
    ASSERT_TRUE(tiles);
    // A near site passes when a neighbour is reached: (4, 1) has (3, 1), but (5, 1) has only water
    // and unreached land around it. One reached cell is enough for an area, as (3, 0) is for x = 3
    // to 5. Places wholly off the grid are skipped, while an origin off the grid counts as
    // unreached, even with the place at (0, 0).
    const std::vector<Site> sites{
        {"exact water", "f", Cell{4, 1}, std::nullopt, true},
        {"near water", "f", Cell{4, 1}, std::nullopt, false},
        {"far side", "f", Cell{5, 0}, std::nullopt, true},
        {"near far side", "f", Cell{5, 1}, std::nullopt, false},
        {"area over both", "f", Area{3, 0, 3, 1}, std::nullopt, true},
        {"area beyond", "f", Area{5, 0, 9, 9}, std::nullopt, true},
        {"outside", "f", Cell{6, 0}, std::nullopt, true},
        {"area outside", "f", Area{-5, -5, 3, 3}, std::nullopt, true},
        {"from beyond", "f", Cell{0, 0}, Cell{5, 0}, true},
        {"start outside", "f", Cell{0, 0}, Cell{-1, 0}, true},
    };
    std::vector<std::string> labels;
    // Results keep the order of the input, which the expected list relies on.
    for (const Site& s : unreached(*tiles, {0, 0}, sites)) labels.push_back(s.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"exact water", "far side", "near far side",
                                                "area beyond", "from beyond", "start outside"}));
}

TEST(PackReach, ReadErrors) {
    pack::files::Files f;
    EXPECT_EQ(parse(f, "maps/m/map.toml").error(), "maps/m/map.toml is missing");
    // The byte 0xff cannot occur in UTF-8 text. Such a file gets the same message as one that is
    // absent.
    f.insert("a.toml", {0xff});
    EXPECT_EQ(parse(f, "a.toml").error(), "a.toml is missing");
    f.insert("b.toml", {'x', '='});
    // rfind(prefix, 0) == 0 means "starts with". The rest of the message is left open, so only the
    // file name in front is pinned.
    EXPECT_EQ(parse(f, "b.toml").error().rfind("b.toml: ", 0), 0u);
    // A cell of one number counts as no cell, and without a start story fails as a whole. One
    // unreadable trigger file does the same in the next check.
    EXPECT_EQ(story(package_of("[hero]\ncell = [1]\n"), "m").error(),
              "maps/m/map.toml: the hero has no cell");
    EXPECT_EQ(story(package_of(HERO, {{"triggers/x.toml", "= 1"}}), "m")
                  .error()
                  .rfind("triggers/x.toml: ", 0),
              0u);
    // A dotted header this long overflows the TOML library's stack unless it
    // is refused first.
    std::string header = "[a";
    // Gives 100,000 name parts, each a table inside the last, far past the limit of 256. The text
    // is otherwise valid TOML, so the depth alone causes the refusal.
    for (int i = 1; i < 100000; ++i) header += ".a";
    EXPECT_EQ(
        story(package_of(HERO, {{"triggers/story.toml", header + "]\nx = 1\n"}}), "m").error(),
        "triggers/story.toml: tables and arrays nest more than 256 deep");
}

// The older game's scatter, written out again from its description.
Scatter expected_scatter(int x, int y, int kind, int sprite) {
    const double v = std::trunc(std::cos(600.0 * x + y) * 10000.0 +
                                std::sin(800.0 * y + x) * 1000000.0 + (kind * 256 + sprite));
    // The sum can be negative. Going through int64_t makes it wrap modulo 2^32; casting a negative
    // double straight to an unsigned type is undefined. For (0, 0), kind 9, sprite 0 the seed is
    // 10000 + 0 + 2304 = 12304.
    std::uint32_t state = static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
    std::uint32_t r[3];
    for (auto& d : r) {
        // Unsigned overflow is wanted here. From seed 12304 the state becomes 2635746963, and its
        // upper bits masked to 15 give a first draw of 7450.
        state = state * 214013u + 2531011u;
        d = (state >> 16) & 0x7fff;
    }
    // 7450 & 15 is 10, so on even row 0 the first value is 28 - 10 = 18. Even rows give 13 to 28
    // and odd rows 4 to 19. The draws must be used in this order.
    const int low = static_cast<int>(r[0] & 15);
    return {y % 2 == 0 ? 28 - low : low + 4, static_cast<int>(r[1] % 11),
            static_cast<int>(r[2] % 1000)};
}

// The samples mix even and odd rows and take sprite up to 255, the most a uint8_t holds. Values
// are compared exactly, so any change to the formula or to the order of draws shows.
TEST(PackReach, TheScatterOfTreesDeadTreesAndThicket) {
    for (int kind : {9, 10, 11})
        for (const auto& [x, y, sprite] : std::vector<std::tuple<int, int, int>>{
                 {0, 0, 0}, {3, 4, 108}, {17, 9, 1}, {199, 198, 255}, {42, 7, 12}})
            EXPECT_EQ(
                scatter(x, y, static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(sprite)),
                expected_scatter(x, y, kind, sprite))
                << kind << " " << x << "," << y;
    // The foot map hands them to the tile map's objects.
    const std::string map = HERO +
                            "[[object]]\nkind = \"trees\"\ncell = [3, 1]\n"
                            "[[object]]\nkind = \"dead_trees\"\ncell = [2, 2]\nsprite = 300\n"
                            "[[object]]\nkind = \"hills\"\ncell = [0, 2]\n"
                            "[[object]]\nkind = \"hut\"\ncell = [1, 2]\n";
    auto tiles = foot_map(package_of(map), "m", 6, 3, std::vector<std::uint8_t>(18, LAND));
    ASSERT_TRUE(tiles);
    // Four objects go in and three come out. Only the count is checked here, not their scatter.
    EXPECT_EQ(tiles->objects.size(), 3u);
}

}  // namespace reach_test
}  // namespace
