// The Map workspace's model: map ids of paths, the map chosen after a
// build, picks and their entries, footprints, problem marks and the
// compiled view's installs.
#include "studio/map.h"

#include <gtest/gtest.h>

#include "pack/load/package.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace map_test {

using namespace studio;
using namespace studio::map;
using geometry::CellRect;
using pack::diag::Diagnostic;

TEST(StudioMap, MapOfFile) {
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"maps/a/map.toml", "a"},  {"maps/a/b/c", "a"},         {"maps/a", std::nullopt},
        {"maps/a/", std::nullopt}, {"mapsx/a/b", std::nullopt}, {"maps//b", std::nullopt},
        {"maps", std::nullopt},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(map_of_file(path), id) << path;
}

TEST(StudioMap, ChooseMap) {
    pack::load::Package p;
    EXPECT_FALSE(choose_map(p, "maps/a/map.toml"));
    for (const std::string id : {"b", "a", "A"}) p.maps[id] = pack::map::MapEntry{id, "", {}, {}};
    EXPECT_EQ(choose_map(p, "maps/b/terrain.png"), "b");
    EXPECT_EQ(choose_map(p, "maps/zz/map.toml"), "A") << "upper case sorts first";
    EXPECT_EQ(choose_map(p, "texts/en.toml"), "A");
    EXPECT_EQ(map_ids(p), (std::vector<std::string>{"A", "a", "b"}));
}

const char* const TEXT =
    "[hero]\n"             // 1
    "cell = [1, 1]\n"      // 2
    "\n"                   // 3
    "[[building]]\n"       // 4
    "id = \"fort\"\n"      // 5
    "type = \"castle\"\n"  // 6
    "cell = [4, 4]\n"      // 7
    "[[point]]\n"          // 8
    "cell = [2, 3]\n"      // 9
    "[[object]]\n"         // 10
    "cell = [7, 8]\n";     // 11

TEST(StudioMap, PicksAndEntries) {
    pack::map::MapFile m;
    m.hero.cell = {1, 1};
    m.building.push_back({pack::map::BuildingSpec{}, {}});
    m.building[0].value.id = "fort";
    m.building[0].value.cell = {4, 4};
    m.point.push_back({pack::map::PointSpec{"gate", {2, 3}}, {}});
    m.object.push_back({pack::map::ObjectSpec{std::nullopt, {7, 8}}, {}});
    const std::string f = "maps/m/map.toml";
    EXPECT_EQ(locator_of(f, m, Point{0})->id, "gate");
    EXPECT_FALSE(locator_of(f, m, Point{1}));
    EXPECT_EQ(locator_of(f, m, Object{5})->index, 5u) << "no bound test for objects";
    for (const Selection& pick : {Selection(Hero{}), Selection(Building{"fort"}),
                                  Selection(Army{"x"}), Selection(Point{0}), Selection(Object{0})})
        EXPECT_EQ(selection_of(*locator_of(f, m, pick)), pick);
    EXPECT_FALSE(selection_of(edit::Locator{f, edit::Kind::Army, std::nullopt, 0}));
    EXPECT_EQ(centre_of(m, Building{"fort"}), (std::pair{4.5f, 4.5f}));
    EXPECT_EQ(centre_of(m, Object{0}), (std::pair{7.5f, 8.5f}));
    EXPECT_FALSE(centre_of(m, Army{"x"}));
    EXPECT_FALSE(centre_of(m, Point{3}));
}

TEST(StudioMap, LocatorNowChecksTheCurrentText) {
    testing_support::TempDir tmp;
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    std::filesystem::create_directories(tmp / "maps/m");
    testing_support::write_file(tmp / "maps/m/map.toml", TEXT);
    Workspace ws = std::move(*Workspace::open(tmp.path()));
    const std::string f = "maps/m/map.toml";
    pack::map::MapFile m;
    m.point.push_back({pack::map::PointSpec{std::nullopt, {2, 3}}, {}});
    m.object.push_back({pack::map::ObjectSpec{std::nullopt, {7, 8}}, {}});
    EXPECT_TRUE(locator_now(ws, f, m, Point{0}));
    EXPECT_TRUE(locator_now(ws, f, m, Object{0}));
    m.object.push_back(m.object[0]);
    EXPECT_FALSE(locator_now(ws, f, m, Object{0})) << "the file's objects are not these";
    EXPECT_TRUE(locator_now(ws, f, m, Hero{}));
    EXPECT_FALSE(locator_now(ws, "maps/none/map.toml", m, Point{0}));
}

TEST(StudioMap, Footprints) {
    EXPECT_EQ(footprint_rects(10, 10, 3, 1),
              (std::vector<CellRect>{{8, 9, 10, 9}, {8, 10, 10, 10}}));
    EXPECT_EQ(footprint_rects(10, 10, 2, 2),
              (std::vector<CellRect>{{9, 9, 10, 9}, {9, 10, 10, 10}}));
    EXPECT_EQ(footprint_rects(10, 10, 0, 0), (std::vector<CellRect>{{10, 10, 10, 10}}));
}

TEST(StudioMap, MarksAndTargets) {
    const std::string f = "maps/m/map.toml";
    const auto spans = *edit::spans(f, TEXT);
    ASSERT_EQ(spans.size(), 4u);
    const auto at = [&](std::uint32_t line) {
        Diagnostic d{f, "bad"};
        d.line = line;
        return targets(d, f, TEXT, spans);
    };
    EXPECT_EQ(at(5), std::vector<Selection>{Building{"fort"}});
    EXPECT_EQ(at(1), std::vector<Selection>{Hero{}});
    // The building's span ends where line 8 starts: line 8 is the point's.
    EXPECT_EQ(at(8), std::vector<Selection>{Point{0}});
    EXPECT_EQ(at(11), std::vector<Selection>{Object{0}});

    struct Case {
        Diagnostic d;
        std::vector<Selection> want;
    };
    const Case cases[] = {
        {{"texts/en.toml", "the hall overlaps building `fort` here"}, {Building{"fort"}}},
        {{"texts/en.toml", "the hall overlaps building fort here"}, {}},
        {{"texts/en.toml", "the hall overlaps building `fort"}, {Building{"fort"}}},
        {{"texts/en.toml", "overlaps building ``"}, {}},
        {{f, "building `keep` has no owner"}, {Building{"keep"}}},
        {{f, "army `raiders` is lost"}, {Army{"raiders"}}},
        {{"texts/en.toml", "army `raiders` is lost"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(targets(c.d, f, TEXT, spans), c.want) << c.d.message;

    Diagnostic warn{f, "careful"};
    warn.line = 9;
    warn.severity = pack::diag::Severity::Warning;
    const std::vector<Diagnostic> all = {warn, {"x", "b overlaps building `fort`"}};
    EXPECT_EQ(marks(f, TEXT, spans, all),
              (std::vector<Mark>{{Point{0}, "careful", true},
                                 {Building{"fort"}, "b overlaps building `fort`", false}}));
}

TEST(StudioMap, TheViewInstallsCompilesOfTheShownMap) {
    MapView v;
    EXPECT_TRUE(v.install("a", build::Compiled{}).empty());
    EXPECT_FALSE(v.current()) << "no map shown: dropped";
    EXPECT_TRUE(v.show("a"));
    EXPECT_FALSE(v.show("a"));
    EXPECT_TRUE(v.install("b", build::Compiled{}).empty());
    EXPECT_FALSE(v.current()) << "another map's compile";
    EXPECT_TRUE(v.install("a", build::Compiled{}).empty());
    ASSERT_TRUE(v.current());
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    const std::vector<Diagnostic> refused = {{"maps/a/map.toml", "no"}};
    EXPECT_EQ(v.install("a", refused), refused);
    ASSERT_TRUE(v.current()) << "a failed compile keeps the old view";
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    EXPECT_TRUE(v.show("b"));
    EXPECT_FALSE(v.current());
}

TEST(StudioMap, TerrainPatchesStayInsideTheCompiledMap) {
    MapView v;
    EXPECT_FALSE(v.patch_terrain(std::vector<TerrainCell>{{0, 0, 4}})) << "no view";
    v.show("a");
    build::Compiled c;
    c.scenario.header.width = 3;
    c.scenario.header.height = 2;
    c.scenario.terrain = std::vector<std::uint8_t>(6, 6);
    v.install("a", std::move(c));
    // The picture grew by a column since the build: (3, 0) is no cell of
    // the view and must not land on (0, 1).
    const struct {
        std::vector<TerrainCell> cells;
        bool patched;
        std::vector<std::uint8_t> terrain;
    } cases[] = {
        {{{3, 0, 9}, {-1, 0, 9}, {0, 2, 9}}, false, {6, 6, 6, 6, 6, 6}},
        {{{2, 1, 9}, {3, 0, 9}, {0, 0, 13}}, true, {13, 6, 6, 6, 6, 9}},
    };
    for (const auto& k : cases) {
        const auto before = v.current()->revision;
        EXPECT_EQ(v.patch_terrain(k.cells), k.patched);
        EXPECT_EQ(v.current()->compiled.scenario.terrain, k.terrain);
        const auto after = v.current()->revision;
        EXPECT_EQ(after.first, before.first + (k.patched ? 1 : 0));
        EXPECT_EQ(after.second, before.second) << "only the first counter";
    }
    // A short terrain list takes no write past its end.
    build::Compiled short_one;
    short_one.scenario.header.width = 3;
    short_one.scenario.header.height = 2;
    short_one.scenario.terrain = {6, 6};
    v.install("a", std::move(short_one));
    EXPECT_FALSE(v.patch_terrain(std::vector<TerrainCell>{{0, 1, 9}}));
}

}  // namespace map_test
}  // namespace
