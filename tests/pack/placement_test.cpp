// The placement checks of a map: the hero, troops, objects, buildings and
// their footprints, armies, leaders and lanterns.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pack/compile/compile.h"
#include "pack/load/package.h"
#include "pack/map_check/map_check.h"
#include "pack/map_check/placement.h"
#include "pack/terrain/terrain.h"

namespace {
namespace placement_test {

using pack::map_check::SignedCell;

const std::string MANIFEST =
    "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"Elves\"\n"
    "author = \"Ann\"\nlicense = \"MIT\"\n";
// Must stay below MANIFEST: strings built at start-up within one file are set up in the order they
// are written. The extra key marks the package as imported, which turns many findings from errors
// into warnings.
const std::string IMPORTED = MANIFEST + "imported_from = \"a.KAm\"\n";
const std::string FILE = "maps/m/map.toml";

const std::string HEAD =
    "title = \"t\"\nstart_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "victory = { kind = \"reach\", cell = [3, 3] }\n";
// The hero's table begins on line 5.
const std::string HERO = "[hero]\ncell = [1, 1]\nclasses = [\"knight\"]\ngold = 5\n";

// Terrain codes by name.
constexpr std::uint8_t SHALLOWS = 0, COAST = 1, DEEP = 2, LAVA = 3, ROAD = 4, GRASS = 6, MARSH = 8;

// One cell to repaint; cells not listed stay grass.
struct Ground {
    std::uint32_t x, y;
    std::uint8_t code;
};

// The tests fill this with designated initialisers, which must follow the order of declaration, so
// moving a field breaks the cases that name it. A map left at its defaults is expected to give no
// finding.
struct Map {
    std::string body;  // after the head and the hero
    std::vector<Ground> ground;
    bool imported = false;
    std::string hero = HERO;
    // When false, terrain.png is left out of the package, and whatever `ground` says never reaches
    // the check.
    bool picture = true;
    // Unset means no install is known, and then the presence of ka: units is not reported on. A
    // set, even a short one, turns that check on.
    std::optional<std::set<std::uint32_t>> install;  // the install's unit numbers
};

pack::terrain::TerrainGrid grid_of(const std::vector<Ground>& ground) {
    pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, GRASS)};
    // Rows lie one after another: cell (8, 9) is at 9 * 50 + 8 = 458. Both coordinates must be
    // below 50. When a cell is listed twice, the later code stays.
    for (const Ground& c : ground) g.codes[c.y * 50 + c.x] = c.code;
    return g;
}

std::pair<pack::load::Package, pack::diag::Report> parsed(const Map& m) {
    pack::files::Files f;
    const std::string text = HEAD + m.hero + m.body;
    f.insert(FILE, pack::files::Bytes(text.begin(), text.end()));
    if (m.picture) {
        // The terrain goes through the real encoder, so the checks run on a decoded picture as
        // they would for a package on disk, and not on the grid itself.
        auto png = pack::terrain::encode(grid_of(m.ground), pack::terrain::Palette{});
        f.insert("maps/m/terrain.png", pack::files::Bytes(png->begin(), png->end()));
    }
    const std::string manifest = m.imported ? IMPORTED : MANIFEST;
    f.insert("package.toml", pack::files::Bytes(manifest.begin(), manifest.end()));
    return pack::load::Package::parse(std::move(f));
}

pack::load::Package package_of(const Map& m) {
    return parsed(m).first;
}

// Leaves the diagnostic's code out, so the expected strings here end with the hint or, without
// one, with the message.
std::string shown(const pack::diag::Diagnostic& d) {
    std::string s = d.severity == pack::diag::Severity::Error ? "E " : "W ";
    s += d.file;
    if (d.line) s += ":" + std::to_string(*d.line);
    s += ": " + d.message;
    if (d.hint) s += " | " + *d.hint;
    return s;
}

// The parser's and the map's findings, leaving out the walks'.
std::vector<std::string> findings(const Map& m) {
    auto [p, r] = parsed(m);
    // Adds to the report that came from the parse, so parse findings stand first in the result. A
    // null install pointer stands for an unknown install.
    pack::map_check::check_maps(p, r, m.install ? &*m.install : nullptr);
    std::vector<std::string> out;
    for (const auto& d : r.items)
        if (d.message.find("reached on foot") == std::string::npos) out.push_back(shown(d));
    return out;
}

// The placement record of the map, its findings dropped.
pack::map_check::Placement placed(const Map& m) {
    // Calls the placement check directly, because its record of footprints and armies is not in
    // the report. The context below is the same whatever `imported`, `install` or `picture` say;
    // only the texts and the ground of m matter.
    const auto p = package_of(m);
    const auto units = pack::compile::unit_ids(p);
    const auto grid = grid_of(m.ground);
    pack::diag::Report r;
    const std::string text = HEAD + m.hero + m.body;
    // Holds pointers to units, grid and the report, so those locals have to live until the check
    // returns.
    const pack::map_check::MapContext context{FILE,  text, false, nullptr, &units,
                                              &grid, 50,   50,    &r};
    // The map's text must parse, since its file is used here without a test.
    return pack::map_check::check_placement(context, *p.maps.at("m").file);
}

std::string cell(int x, int y) {
    return "cell = [" + std::to_string(x) + ", " + std::to_string(y) + "]\n";
}
std::string building(const std::string& id, const std::string& type, int x, int y,
                     const std::string& more = "") {
    return "[[building]]\nid = \"" + id + "\"\ntype = \"" + type + "\"\nname = \"n\"\n" +
           cell(x, y) + "faction = \"ally\"\n" + more;
}
const std::string TROOPS = "troops = [{ unit = \"ka:swordsman\", count = 5 }]\n";
// Six lines plus `more`. Passing `more` replaces the default troops and doesn't add to them, so
// callers that want troops and another field write TROOPS first. With the default an army is seven
// lines long.
std::string army(const std::string& id, int x, int y, const std::string& more = TROOPS) {
    return "[[army]]\nid = \"" + id + "\"\nname = \"n\"\n" + cell(x, y) +
           "faction = \"enemy\"\nmodel = \"feudal\"\n" + more;
}

struct Case {
    std::string what;
    Map map;
    std::vector<std::string> expected;
};

// Compares whole lists, so a surplus finding or a changed order fails as surely as a missing one.
// An empty list asserts that the map is accepted.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(findings(c.map), c.expected) << c.what;
}

TEST(PackPlacement, TheHero) {
    run({
        {"a good map", {}, {}},
        {"classes in list order",
         {.hero =
              "[hero]\ncell = [1, 1]\nclasses = [\"knight\", \"knight\", \"bogus\"]\ngold = 5\n"},
         {"E " + FILE + ":5: hero class `knight` is listed twice",
          "E " + FILE + ":5: hero class `bogus` is unknown | use knight, archmage or ranger"}},
        {"no class",
         {.hero = "[hero]\ncell = [1, 1]\nclasses = []\ngold = 5\n"},
         {"E " + FILE +
          ":5: the hero is offered no class | list one or more of: knight, "
          "archmage, ranger"}},
        {"outside, as a table: the hero line, no terrain finding",
         {.ground = {{49, 1, DEEP}},
          .hero = "[hero]\ncell = [50, 1]\nclasses = [\"knight\"]\ngold = 5\n"},
         {"E " + FILE +
          ":5: the hero's start at (50, 1) is outside the map (50\u00d750) | cells "
          "count from 0 at the top left"}},
        {"outside, inline: line 1",
         {.hero = "hero = { cell = [50, 1], classes = [\"knight\"], gold = 5 }\n"},
         {"E " + FILE +
          ":1: the hero's start at (50, 1) is outside the map (50\u00d750) | cells "
          "count from 0 at the top left"}},
        {"on deep water",
         {.ground = {{1, 1, DEEP}}},
         {"E " + FILE + ":5: the hero starts on deep_sea (no walking there) | start him on land"}},
        {"on lava, imported",
         {.ground = {{1, 1, LAVA}}, .imported = true},
         {"W " + FILE +
          ":5: the hero starts on lava_fields (no walking there) | start him on "
          "land"}},
        {"no terrain: no terrain finding",
         {.ground = {{1, 1, DEEP}}, .picture = false},
         {"E maps/m/terrain.png: terrain.png is missing | paint the map's terrain: one colour per "
          "terrain kind (docs/reference/mvpack-format.md)"}},
    });
}

TEST(PackPlacement, TroopSlots) {
    // One slot over the limit, with level 0 in the fourth. Both findings are expected, so
    // exceeding the limit doesn't stop the checks of the single slots.
    const std::string seven =
        "troops = [{ unit = \"ka:swordsman\", count = 1 }, { unit = \"ka:swordsman\", count = 1 "
        "}, { unit = \"ka:swordsman\", count = 1 }, { unit = \"ka:swordsman\", count = 1, level = "
        "0 }, { unit = \"ka:swordsman\", count = 1 }, { unit = \"ka:swordsman\", count = 1 }, { "
        "unit = \"ka:swordsman\", count = 1 }]\n";
    run({
        {"seven slots, one of level 0",
         {.hero = HERO + seven},
         {"E " + FILE +
              ":5: the hero has 7 troop slots: six at most | merge the kinds into six "
              "slots",
          "E " + FILE +
              ":5: the hero: troop `ka:swordsman` has level 0 | levels start at 1 (the "
              "first level the game shows)"}},
        {"a hero class, an unknown unit, a slot of nothing",
         {.body = army("a", 5, 5,
                       "troops = [{ unit = \"ka:knight\", count = 1 }, { unit = \"nope\", level "
                       "= 0, count = 0 }]\n")},
         {"E " + FILE +
              ":9: army `a`: troop `ka:knight` is a hero class | hero classes are not "
              "troops: use a unit such as ka:swordsman",
          "E " + FILE +
              ":9: army `a`: troop `nope`: no unit `nope` in the package | name a ka: "
              "unit or a unit of this package",
          "E " + FILE +
              ":9: army `a`: troop `nope` has level 0 | levels start at 1 (the first "
              "level the game shows)",
          "E " + FILE +
              ":9: army `a`: troop `nope` has count 0 | a slot with no units is left "
              "out"}},
        {"a garrison slot of an unknown unit",
         {.body = building("g", "fort", 5, 5, "garrison = [{ unit = \"nope\", count = 1 }]\n")},
         {"E " + FILE +
          ":9: building `g`: troop `nope`: no unit `nope` in the package | name a ka: "
          "unit or a unit of this package"}},
        {"ka: units the install lacks, in the hero's, an army's and a building's slots",
         {.body = army("a", 5, 5,
                       "troops = [{ unit = \"ka:swordsman\", count = 1 }, { unit = "
                       "\"ka:bandit\", count = 1 }]\n") +
                  building("g", "fort", 9, 9, "garrison = [{ unit = \"ka:bandit\", count = 1 }]\n"),
          .hero = HERO + "troops = [{ unit = \"ka:bandit\", count = 1 }]\n",
          .install = std::set<std::uint32_t>{12}},
         {"E " + FILE +
              ":5: the hero: troop `ka:bandit`: the install has no unit 62 (`ka:bandit`) | use a "
              "unit the install has, or play the package on an install with it",
          "E " + FILE +
              ":17: building `g`: troop `ka:bandit`: the install has no unit 62 (`ka:bandit`) | "
              "use a unit the install has, or play the package on an install with it",
          "E " + FILE +
              ":10: army `a`: troop `ka:bandit`: the install has no unit 62 (`ka:bandit`) | use a "
              "unit the install has, or play the package on an install with it"}},
        {"ka: units the install has",
         {.body = army("a", 5, 5),
          .hero = HERO + "troops = [{ unit = \"ka:bandit\", count = 1 }]\n",
          .install = std::set<std::uint32_t>{12, 62}},
         {}},
        {"a hero class recruits",
         {.body = building("k", "fort", 5, 5,
                           "recruit = [{ unit = \"ka:knight\", start = 1, max = 2 }]\n")},
         {}},
    });
}

TEST(PackPlacement, Objects) {
    const auto object = [](const std::string& fields) { return "[[object]]\n" + fields; };
    // Shared by two cases. The class is checked before the sprite, and an object with no `kind`
    // counts as raw.
    const std::string raw_errors[] = {
        "E " + FILE +
            ":9: a raw object needs `object.ext.kam` with `class` (0..255) | an object "
            "kept raw writes class = <n> under object.ext.kam",
        "E " + FILE +
            ":9: a raw object needs a sprite | write `sprite = <n>` \u2014 the ka's "
            "picture id"};
    // Wrong raw fields stay errors in an imported map, while standing on water becomes a warning
    // there. A kind combined with `ext.kam` ends the checks of that object, so the trees at (60,
    // 1) get no outside finding; a raw object with a bad class goes on and gets both. Class 256 is
    // one past the range. Lava is accepted under stones, coastal water is not.
    run({
        {"trees with ext, outside: the ext error only",
         {.body = object("kind = \"trees\"\n" + cell(60, 1) + "[object.ext.kam]\nclass = 9\n"),
          .imported = true},
         {"E " + FILE +
          ":9: object.ext.kam is only for a raw object | drop the ext.kam table "
          "(or write the object raw)"}},
        {"an unknown kind on water",
         {.body = object("kind = \"rocks\"\n" + cell(10, 10)), .ground = {{10, 10, COAST}}},
         {"E " + FILE +
          ":9: object kind `rocks` is unknown | use one of: hills, mountains, "
          "stones, trees, dead_trees, thicket"}},
        {"raw without ext or sprite, then water",
         {.body = object(cell(10, 10)), .ground = {{10, 10, COAST}}, .imported = true},
         {raw_errors[0], raw_errors[1],
          "W " + FILE +
              ":9: an object on water at (10, 10) | trees and hills stand on land: move "
              "it"}},
        {"raw with a class out of range, outside",
         {.body = object(cell(1, 50) + "sprite = 3\n[object.ext.kam]\nclass = 256\n"),
          .imported = true},
         {raw_errors[0], "E " + FILE +
                             ":9: an object at (1, 50) is outside the map (50\u00d750) "
                             "| cells count from 0 at the top left"}},
        {"raw and whole",
         {.body = object(cell(1, 2) + "sprite = 3\n[object.ext.kam]\nclass = 7\n"),
          .imported = true},
         {}},
        {"stones on lava",
         {.body = object("kind = \"stones\"\n" + cell(10, 10)), .ground = {{10, 10, LAVA}}},
         {}},
        {"stones on coastal water",
         {.body = object("kind = \"stones\"\n" + cell(10, 10)), .ground = {{10, 10, COAST}}},
         {"E " + FILE +
          ":9: an object on water at (10, 10) | trees and hills stand on land: "
          "move it"}},
    });
}

TEST(PackPlacement, FootprintCells) {
    const auto cells = [](const Map& m) {
        std::vector<SignedCell> out;
        // The range binds to a member of the temporary Placement, which keeps the whole record
        // alive for the loop.
        for (const auto& [c, id] : placed(m).footprints) out.push_back(c);
        return out;
    };
    // Runs x in the outer loop and y in the inner one to match the sorted order of the footprint
    // cells, because the two lists are compared element by element.
    const auto box = [](int left, int top, int right, int bottom) {
        std::vector<SignedCell> out;
        for (int x = left; x <= right; ++x)
            for (int y = top; y <= bottom; ++y) out.push_back({x, y});
        return out;
    };
    // A building's cell is the bottom right corner of its footprint: a town of 9 by 9 at (8, 8)
    // reaches back to 8 - 8 = 0 on both axes and just fits.
    EXPECT_EQ(cells({.body = building("t", "town", 8, 8)}), box(0, 0, 8, 8));
    // One row higher, the top would be 7 - 8 = -1. That row is cut off, leaving 9 columns and 8
    // rows, and the finding checked next reports it.
    EXPECT_EQ(cells({.body = building("t", "town", 8, 7)}), box(0, 0, 8, 7));
    // The town also covers the hero's cell (1, 1). The building's own finding comes first, since
    // the footprints must be laid out before the hero can be compared with them.
    EXPECT_EQ(findings({.body = building("t", "town", 8, 7)}),
              (std::vector<std::string>{
                  "E " + FILE +
                      ":9: building `t`: its footprint goes past the top or left edge | "
                      "move the building's cell down or right, or make it smaller",
                  "E " + FILE +
                      ":5: the hero starts inside building `t`'s footprint | start him "
                      "on a cell no building covers"}));
    EXPECT_EQ(cells({.body = building("b", "fort", 5, 5, "size = [3, 2]\n")}), box(3, 3, 5, 5));
    EXPECT_EQ(cells({.body = building("b", "fort", 5, 5, "size = [2, 3]\n")}), box(4, 3, 5, 5));
    // The later building keeps a shared cell.
    const auto two = placed({.body = building("a", "fort", 5, 5) + building("b", "fort", 6, 5)});
    // The first fort covers (4, 4) to (5, 5) and the second (5, 4) to (6, 5), so column 5 is
    // shared while (4, 5) belongs to the first alone.
    EXPECT_EQ(two.footprints.at({5, 5}), "b");
    EXPECT_EQ(two.footprints.at({4, 5}), "a");
}

TEST(PackPlacement, Buildings) {
    // Must list the types in the order the message prints them, as the hint is compared word for
    // word.
    const std::string types =
        "palace, town, village, castle, fort, tavern, market, church, smithy, shipyard, altar, "
        "dungeon_entrance, ruins, stone_bridge, wooden_bridge, obelisk";
    const std::string line = "E " + FILE + ":9: ";
    // Overlap is judged by id, so two buildings sharing an id give the duplicate finding and no
    // overlap. A building whose cell is outside the map gets that finding alone: its bad size and
    // unknown units go unreported. In the imported castle case the two bad cells are folded into
    // one line that counts them and names the first one met, (9, 9), the nearer to the building's
    // own cell. A fort on deep water gets two findings, one for the footprint and one for its own
    // cell.
    run({
        {"one id twice overlapping: no overlap",
         {.body = building("a", "fort", 5, 5) + building("a", "fort", 6, 5)},
         {"E " + FILE + ":15: building id `a` is listed twice | give each building its own id"}},
        {"two ids overlapping",
         {.body = building("a", "smithy", 5, 5) + building("b", "smithy", 5, 5)},
         {"E " + FILE +
          ":15: building `b` overlaps building `a` at (5, 5) | one building per "
          "cell: move one of them or make it smaller"}},
        {"unknown type and faction, then still placed",
         {.body = building("a", "hut", 5, 5, "")
                      .replace(building("a", "hut", 5, 5, "").find("ally"), 4, "foe")},
         {line + "building type `hut` is unknown | use one of: " + types,
          line + "building `a`: faction `foe` is unknown | use player, ally, neighbour or "
                 "enemy"}},
        {"a stone bridge on coastal water",
         {.body = building("s", "stone_bridge", 10, 10), .ground = {{10, 10, COAST}}},
         {}},
        {"a stone bridge on lava",
         {.body = building("s", "stone_bridge", 10, 10), .ground = {{10, 10, LAVA}}},
         {line + "building `s` stands on blocked ground | a building needs ground a walker can "
                 "stand on"}},
        {"a fort on water",
         {.body = building("f", "fort", 10, 10, "size = [1, 1]\n"), .ground = {{10, 10, DEEP}}},
         {"W " + FILE +
              ":9: building `f`: its footprint covers water or blocked ground at (10, 10) | the "
              "cell would be paved into a road: make the footprint smaller or move the "
              "building",
          line + "building `f` stands on water | only bridges stand on water: move the building "
                 "onto land"}},
        {"a castle with a marsh cell",
         {.body = building("c", "castle", 10, 10), .ground = {{8, 9, MARSH}}},
         {}},
        {"a castle with a deep water cell",
         {.body = building("c", "castle", 10, 10), .ground = {{8, 9, DEEP}}},
         {"W " + FILE +
          ":9: building `c`: its footprint covers water or blocked ground at (8, 9) "
          "| the cell would be paved into a road: make the footprint smaller or "
          "move the building"}},
        {"the same, imported",
         {.body = building("c", "castle", 10, 10),
          .ground = {{8, 9, DEEP}, {9, 9, DEEP}},
          .imported = true},
         {"W " + FILE +
          ":9: map `m`: 2 buildings' footprints cover water or blocked ground, as "
          "in the original map (first at (9, 9)) | the cell would be paved into a "
          "road: make the footprint smaller or move the building"}},
        {"at x = width: the outside finding only",
         {.body = building("w", "fort", 50, 5,
                           "size = [0, 12]\ngarrison = [{ unit = \"x\", count = 1 }]\nrecruit = [{ "
                           "unit = \"y\", start = 1, max = 1 }]\n")},
         {line + "building `w` at (50, 5) is outside the map (50\u00d750) | cells count from 0 "
                 "at the top left"}},
        {"a bad size",
         {.body = building("z", "fort", 5, 5, "size = [10, 1]\n")},
         {line + "building `z`: size 10\u00d71 is outside 1 to 9 | a footprint is 1 to 9 cells a "
                 "side: size = [width, height]"}},
        {"seven recruits, one unknown, one over its maximum",
         {.body = building("r", "fort", 5, 5,
                           "recruit = [{ unit = \"ka:swordsman\", start = 3, max = 2 }, { unit = "
                           "\"x\", start = 1, max = 1 }, { unit = \"ka:swordsman\", start = 1, max "
                           "= 1 }, { unit "
                           "= \"ka:swordsman\", start = 1, max = 1 }, { unit = \"ka:swordsman\", "
                           "start = 1, max = 1 }, { unit = \"ka:swordsman\", start = 1, max = 1 }, "
                           "{ unit = \"ka:swordsman\", start = 1, max = 1 }]\n"),
          .imported = true},
         {line + "building `r` recruits 7 kinds: six at most | keep six recruit slots",
          "W " + FILE +
              ":9: building `r`: recruit `ka:swordsman` starts with 3 and holds 2 at "
              "most | the stock at the start is at most the maximum",
          line + "building `r`: recruit: no unit `x` in the package | name a ka: unit or a unit "
                 "of this package"}},
    });
}

TEST(PackPlacement, AgainstTheFootprints) {
    // Covers (1, 1) to (9, 9), which takes in the hero's default cell and the positions of the
    // object, the army and the lantern below.
    const std::string town = building("t", "town", 9, 9);
    run({
        {"hero, object, army and lantern inside a town",
         {.body = town + "[[object]]\nkind = \"trees\"\n" + cell(2, 2) + army("a", 3, 3) +
                  "[[point]]\n" + cell(4, 4)},
         {"E " + FILE +
              ":5: the hero starts inside building `t`'s footprint | start him on a "
              "cell no building covers",
          "W " + FILE +
              ":15: an object at (2, 2) is inside building `t`'s footprint | it is "
              "drawn over the building: move it off the footprint",
          "E " + FILE +
              ":18: army `a` stands inside building `t`'s footprint | move it onto a "
              "cell no building covers",
          "E " + FILE +
              ":25: a lantern stands inside building `t`'s footprint | move it onto a "
              "cell no building covers"}},
    });
    // `near` at (11, 11) touches the smithy's cell (10, 10) by a corner, and that is enough to
    // count as at the building; `far` is two cells away and doesn't count. `out` lies outside the
    // map, so it is left out of the record.
    const auto greeters = placed({.body = building("s", "smithy", 10, 10) + army("near", 11, 11) +
                                          army("far", 12, 10) + army("out", 60, 60)})
                              .placed;
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(greeters.size(), 2u);
    EXPECT_EQ(greeters[0].army, "near");
    EXPECT_EQ(greeters[0].line, 15u);
    EXPECT_TRUE(greeters[0].at_building);
    EXPECT_EQ(greeters[1].army, "far");
    EXPECT_FALSE(greeters[1].at_building);
}

TEST(PackPlacement, Armies) {
    const std::string line = "E " + FILE + ":9: ";
    // A ship is judged against water alone, so lava counts as land for it; without a ship, lava is
    // blocked ground. Unlike a building, an army outside the map still has its faction, model,
    // ship, troops and leader checked, and the outside finding comes last. No finding about the
    // ground follows it, as there is no cell to look up.
    run({
        {"a pirate on a road",
         {.body = army("p", 10, 10, TROOPS + "ship = \"pirate\"\n"), .ground = {{10, 10, ROAD}}},
         {line + "army `p` has a ship but stands on land | a ship sails water: move it or drop "
                 "the ship"}},
        {"no ship on water",
         {.body = army("p", 10, 10, TROOPS + "ship = \"none\"\n"), .ground = {{10, 10, SHALLOWS}}},
         {line + "army `p` stands on water without a ship | set ship = \"pirate\" (or hero, "
                 "merchant), or move it onto land"}},
        {"a ship on lava",
         {.body = army("p", 10, 10, TROOPS + "ship = \"hero\"\n"), .ground = {{10, 10, LAVA}}},
         {line + "army `p` has a ship but stands on land | a ship sails water: move it or drop "
                 "the ship"}},
        {"a merchant at sea",
         {.body = army("p", 10, 10, TROOPS + "ship = \"merchant\"\n"), .ground = {{10, 10, DEEP}}},
         {}},
        {"on lava, imported",
         {.body = army("p", 10, 10), .ground = {{10, 10, LAVA}}, .imported = true},
         {"W " + FILE +
          ":9: army `p` stands on blocked ground | move it onto ground a walker "
          "can stand on"}},
        {"every word wrong, no troops, a bad leader, outside",
         {.body = "[[army]]\nid = \"b\"\nname = \"n\"\n" + cell(50, 1) +
                  "faction = \"player\"\nmodel = \"orcs\"\nship = \"raft\"\nleader = { unit = "
                  "\"zz\", level = 0, name = \"l\" }\n"},
         {line + "army `b` is the player's | the hero is the player's army: a player army is not "
                 "a map army",
          line + "army `b`: model `orcs` is unknown | use one of: feudal, bandits, peasants, "
                 "inactive, necromancer, ghosts, zombies",
          line + "army `b`: ship `raft` is unknown | use none, hero, pirate or merchant",
          line + "army `b` has no troops | give it one to six troop slots",
          line + "army `b`: leader: no unit `zz` in the package | name a ka: unit or a unit of "
                 "this package",
          line + "army `b`: leader level 0 | levels start at 1",
          line + "army `b` at (50, 1) is outside the map (50\u00d750) | cells count from 0 at "
                 "the top left"}},
        {"an unknown faction",
         {.body = army("f", 5, 5, TROOPS).replace(army("f", 5, 5, TROOPS).find("enemy"), 5, "foe")},
         {line + "army `f`: faction `foe` is unknown | use player, ally, neighbour or enemy"}},
    });
}

TEST(PackPlacement, Counts) {
    // Lays the armies out in rows of 40 from row 10 down, so each has its own cell inside the map:
    // number 0 is at (0, 10), number 40 at (0, 11) and number 255 at (15, 16). No cell in those
    // rows is the hero's.
    const auto armies = [](int n, bool leaders) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += army(
                "a" + std::to_string(i), i % 40, 10 + i / 40,
                TROOPS + (leaders ? "leader = { unit = \"ka:swordsman\", name = \"l\" }\n" : ""));
        return out;
    };
    // Tests both sides of the limit: 32 named leaders pass and the 33rd brings a finding. It
    // concerns the whole map, so it carries no line.
    EXPECT_EQ(findings({.body = armies(32, true)}), std::vector<std::string>{});
    EXPECT_EQ(findings({.body = armies(33, true)}),
              std::vector<std::string>{"E " + FILE +
                                       ": 33 named leaders: a scenario holds 32 at most | keep up "
                                       "to 32 named characters"});
    EXPECT_EQ(findings({.body = armies(255, false)}), std::vector<std::string>{});
    // The armies past the 255th are still checked.
    const auto many = findings({.body = armies(256, false) + army("late", 60, 0)});
    EXPECT_EQ(many, (std::vector<std::string>{
                        "E " + FILE +
                            ": 257 armies: a map holds 255 at most | an army is one byte "
                            "in the file",
                        "E " + FILE + ":" + std::to_string(9 + 256 * 7) +
                            ": army `late` at (60, 0) is outside the map (50\u00d750) | cells "
                            "count from 0 at the top left"}));
}

// The hero's gold and mana and an army's gold the reader takes in 32 bits
// and the world reads as signed 16-bit numbers: past 32767 they would play
// as other numbers.
TEST(PackPlacement, NumbersTheGamePlaysAsOthers) {
    const auto hero = [](const std::string& more) {
        return "[hero]\ncell = [1, 1]\nclasses = [\"knight\"]\n" + more;
    };
    const std::string hint = " | the game reads it in 16 bits: give ";
    // The limit is exact: 32767 passes and 32768 doesn't. Read as a signed 16-bit number, 40000
    // would become 40000 - 65536 = -25536. 4294967295 is the largest value 32 bits hold, so the
    // message must print it without wrapping. An imported map gets the same findings as warnings.
    run({
        {"32767 each",
         {.body = army("p", 10, 10, TROOPS + "gold = 32767\n"),
          .hero = hero("gold = 32767\nmana = 32767\n")},
         {}},
        {"the hero's gold and mana",
         {.hero = hero("gold = 40000\nmana = 4294967295\n")},
         {"E " + FILE + ":5: the hero's gold is 40000: the game plays 0 to 32767" + hint +
              "gold from 0 to 32767",
          "E " + FILE + ":5: the hero's mana is 4294967295: the game plays 0 to 32767" + hint +
              "mana from 0 to 32767"}},
        {"an army's gold",
         {.body = army("p", 10, 10, TROOPS + "gold = 32768\n")},
         {"E " + FILE + ":9: the gold of army `p` is 32768: the game plays 0 to 32767" + hint +
          "gold from 0 to 32767"}},
        {"imported",
         {.body = army("p", 10, 10, TROOPS + "gold = 40000\n"),
          .imported = true,
          .hero = hero("gold = 40000\n")},
         {"W " + FILE + ":5: the hero's gold is 40000: the game plays 0 to 32767" + hint +
              "gold from 0 to 32767",
          "W " + FILE + ":9: the gold of army `p` is 40000: the game plays 0 to 32767" + hint +
              "gold from 0 to 32767"}},
    });
}

TEST(PackPlacement, Lanterns) {
    const auto lantern = [](int radius) {
        return "[[point]]\n" + cell(5, 5) + "radius = " + std::to_string(radius) + "\n";
    };
    // The limit is inclusive: 24 passes, 25 is an error, or a warning in an imported map. The last
    // case gives no radius, and the position alone is reported.
    run({
        {"radius 24", {.body = lantern(24)}, {}},
        {"radius 25",
         {.body = lantern(25)},
         {"E " + FILE +
          ":9: a lantern's radius is 25 cells: 24 at most | use a radius from 0 to "
          "24"}},
        {"radius 25, imported",
         {.body = lantern(25), .imported = true},
         {"W " + FILE +
          ":9: a lantern's radius is 25 cells: 24 at most | use a radius from 0 to "
          "24"}},
        {"outside",
         {.body = "[[point]]\n" + cell(5, 99)},
         {"E " + FILE +
          ":9: a lantern at (5, 99) is outside the map (50\u00d750) | cells count "
          "from 0 at the top left"}},
    });
}

}  // namespace placement_test
namespace placement_report_test {

using placement_test::DEEP;
using placement_test::FILE;
using placement_test::LAVA;
using placement_test::Map;

// One finding of every class, hand-made and imported.
const std::string EVERY_CLASS =
    "[[object]]\nkind = \"trees\"\ncell = [20, 20]\n"                             // 9: on water
    "[[object]]\nkind = \"trees\"\ncell = [21, 21]\n"                             // 12: in a fort
    "[[building]]\nid = \"f\"\ntype = \"fort\"\nname = \"n\"\ncell = [21, 21]\n"  // 15
    "faction = \"ally\"\nrecruit = [{ unit = \"ka:swordsman\", start = 2, max = 1 }]\n"
    "[[army]]\nid = \"a\"\nname = \"n\"\ncell = [30, 30]\nfaction = \"player\"\n"  // 22
    "model = \"feudal\"\nship = \"pirate\"\n"
    "[[point]]\ncell = [60, 1]\nradius = 30\n";  // 29

const std::string HAND_MADE =
    "E maps/m/map.toml:9: an object on water at (20, 20) | trees and hills stand on land: move it\n"
    "W maps/m/map.toml:15: building `f`: its footprint covers water or blocked ground at (20, 21) "
    "| the cell would be paved into a road: make the footprint smaller or move the building\n"
    "W maps/m/map.toml:15: building `f`: its footprint covers water or blocked ground at (20, 20) "
    "| the cell would be paved into a road: make the footprint smaller or move the building\n"
    "E maps/m/map.toml:15: building `f`: recruit `ka:swordsman` starts with 2 and holds 1 at "
    "most | the stock at the start is at most the maximum\n"
    "W maps/m/map.toml:9: an object at (20, 20) is inside building `f`'s footprint | it is "
    "drawn over the building: move it off the footprint\n"
    "W maps/m/map.toml:12: an object at (21, 21) is inside building `f`'s footprint | it is "
    "drawn over the building: move it off the footprint\n"
    "E maps/m/map.toml:22: army `a` is the player's | the hero is the player's army: a player "
    "army is not a map army\n"
    "E maps/m/map.toml:22: army `a` has no troops | give it one to six troop slots\n"
    "E maps/m/map.toml:22: army `a` has a ship but stands on land | a ship sails water: move it "
    "or drop the ship\n"
    "E maps/m/map.toml:29: a lantern's radius is 30 cells: 24 at most | use a radius from 0 to "
    "24\n"
    "E maps/m/map.toml:29: a lantern at (60, 1) is outside the map (50\u00d750) | cells count "
    "from 0 at the top left\n";

// A separate constant from the manifest of the same name in placement_test, which this namespace
// doesn't bring in. Some kinds of finding are held back and listed after the rest, from the object
// on water onwards. A held kind met twice becomes one line with a count and the first cell; one
// met once keeps its usual wording. Everything is a warning here except the lantern outside the
// map, which stays an error.
const std::string IMPORTED =
    "W maps/m/map.toml:15: building `f`: recruit `ka:swordsman` starts with 2 and holds 1 at "
    "most | the stock at the start is at most the maximum\n"
    "W maps/m/map.toml:22: army `a` has a ship but stands on land | a ship sails water: move it "
    "or drop the ship\n"
    "W maps/m/map.toml:29: a lantern's radius is 30 cells: 24 at most | use a radius from 0 to "
    "24\n"
    "E maps/m/map.toml:29: a lantern at (60, 1) is outside the map (50\u00d750) | cells count "
    "from 0 at the top left\n"
    "W maps/m/map.toml:9: an object on water at (20, 20) | trees and hills stand on land: move it\n"
    "W maps/m/map.toml:15: map `m`: 2 buildings' footprints cover water or blocked ground, as in "
    "the original map (first at (20, 21)) | the cell would be paved into a road: make the "
    "footprint smaller or move the building\n"
    "W maps/m/map.toml:9: map `m`: 2 objects stand inside buildings' footprints, as in the "
    "original map (first at (20, 20)) | it is drawn over the building: move it off the "
    "footprint\n"
    "W maps/m/map.toml:22: army `a` is the player's | the hero is the player's army: a player "
    "army is not a map army\n"
    "W maps/m/map.toml:22: army `a` has no troops | give it one to six troop slots\n";

// Both runs use the same body and ground, so the differences between the two reports come from the
// import mark alone. The deep cell holds the first object and the lava lies just below it, both
// under the fort.
std::string report_of(bool imported) {
    std::string out;
    for (const auto& line : placement_test::findings({.body = EVERY_CLASS,
                            .ground = {{20, 20, DEEP}, {20, 21, LAVA}},
                            .imported = imported}))
        out += line + "\n";
    return out;
}

TEST(PackPlacement, EveryClassInItsStoredOrder) {
    // Comparing the joined text fixes the order and severity of the findings as well as their
    // wording.
    EXPECT_EQ(report_of(false), HAND_MADE);
    EXPECT_EQ(report_of(true), IMPORTED);
}

}  // namespace placement_report_test

}  // namespace
