// The Map workspace's model: map ids of paths, the map chosen after a
// build, picks and their entries, footprints, the hit test and outlines
// over compiled maps, problem marks, and the compiled view's installs and
// object patches.
#include "studio/map.h"

#include <gtest/gtest.h>

#include "ka/install.h"
#include "pack/load/package.h"
#include "studio/newpkg.h"
#include "studio/workspace.h"
#include "support/support.h"

namespace {
namespace map_test {

using namespace studio;
using namespace studio::map;
using geometry::CellRect;
using pack::diag::Diagnostic;

TEST(StudioMap, MapOfFile) {
    // The id is the part between "maps/" and the next slash. It must not be empty and something
    // must follow that slash, so "maps/a/" has no map while "maps/a/b/c" belongs to a.
    const std::pair<const char*, std::optional<std::string_view>> cases[] = {
        {"maps/a/map.toml", "a"},  {"maps/a/b/c", "a"},         {"maps/a", std::nullopt},
        {"maps/a/", std::nullopt}, {"mapsx/a/b", std::nullopt}, {"maps//b", std::nullopt},
        {"maps", std::nullopt},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(map_of_file(path), id) << path;
}

TEST(StudioMap, ChooseMap) {
    pack::load::Package p;
    // An empty package has no map to fall back on, whatever the path says.
    EXPECT_FALSE(choose_map(p, "maps/a/map.toml"));
    // The file's own map wins if the package has it. Otherwise the first id in byte order is
    // chosen, and "A" comes before "a" there.
    for (const std::string id : {"b", "a", "A"}) p.maps[id] = pack::map::MapEntry{id, "", {}, {}};
    EXPECT_EQ(choose_map(p, "maps/b/terrain.png"), "b");
    EXPECT_EQ(choose_map(p, "maps/zz/map.toml"), "A") << "upper case sorts first";
    EXPECT_EQ(choose_map(p, "texts/en.toml"), "A");
    EXPECT_EQ(map_ids(p), (std::vector<std::string>{"A", "a", "b"}));
}

// MarksAndTargets looks entries up by the line numbers noted here, so a line added or removed
// shifts its cases. The point and the object have no id and can be found by index alone.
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

// A workspace over a package in `tmp` whose one map "m" is TEXT.
Workspace with_map(const testing_support::TempDir& tmp) {
    // The caller owns tmp and must keep it alive longer than the returned workspace, so the tests
    // declare it first.
    testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
    std::filesystem::create_directories(tmp / "maps/m");
    testing_support::write_file(tmp / "maps/m/map.toml", TEXT);
    return std::move(*Workspace::open(tmp.path()));
}

TEST(StudioMap, PicksAndEntries) {
    // Built by hand to match TEXT, except that the point has an id here. There is no army, which
    // the lookups below rely on.
    pack::map::MapFile m;
    m.hero.cell = {1, 1};
    m.building.push_back({pack::map::BuildingSpec{}, {}});
    m.building[0].value.id = "fort";
    m.building[0].value.cell = {4, 4};
    m.point.push_back({pack::map::PointSpec{"gate", {2, 3}}, {}});
    m.object.push_back({pack::map::ObjectSpec{std::nullopt, {7, 8}}, {}});
    const std::string f = "maps/m/map.toml";
    // A point is picked by index, yet its locator takes the id if the entry has one. An index past
    // the list has no entry to ask, so it gives nothing.
    EXPECT_EQ(locator_of(f, m, Point{0})->id, "gate");
    EXPECT_FALSE(locator_of(f, m, Point{1}));
    EXPECT_EQ(locator_of(f, m, Object{5})->index, 5u) << "no bound test for objects";
    // Each pick must survive the way to a locator and back. Army "x" is not in m and still gets a
    // locator, because picks by id are not looked up here; the named point comes back by the index
    // that its locator also carries.
    for (const Selection& pick : {Selection(Hero{}), Selection(Building{"fort"}),
                                  Selection(Army{"x"}), Selection(Point{0}), Selection(Object{0})})
        EXPECT_EQ(selection_of(*locator_of(f, m, pick)), pick);
    // An army is picked by its id, so a locator without one cannot become a pick.
    EXPECT_FALSE(selection_of(edit::Locator{f, edit::Kind::Army, std::nullopt, 0}));
    // Half a cell is added on each axis: cell (4, 4) has its centre at (4.5, 4.5). A pick that is
    // not in the map has no centre.
    EXPECT_EQ(centre_of(m, Building{"fort"}), (std::pair{4.5f, 4.5f}));
    EXPECT_EQ(centre_of(m, Object{0}), (std::pair{7.5f, 8.5f}));
    EXPECT_FALSE(centre_of(m, Army{"x"}));
    EXPECT_FALSE(centre_of(m, Point{3}));
}

TEST(StudioMap, LocatorNowChecksTheCurrentText) {
    testing_support::TempDir tmp;
    Workspace ws = with_map(tmp);
    const std::string f = "maps/m/map.toml";
    pack::map::MapFile m;
    // m stands for the map as last built, while the workspace holds the current text. They start
    // with one point and one object each, so an index means the same entry in both.
    m.point.push_back({pack::map::PointSpec{std::nullopt, {2, 3}}, {}});
    m.object.push_back({pack::map::ObjectSpec{std::nullopt, {7, 8}}, {}});
    EXPECT_TRUE(locator_now(ws, f, m, Point{0}));
    EXPECT_TRUE(locator_now(ws, f, m, Object{0}));
    // Now m has two objects and the text has one. An index could point at a different entry, so
    // even index 0 is refused.
    m.object.push_back(m.object[0]);
    EXPECT_FALSE(locator_now(ws, f, m, Object{0})) << "the file's objects are not these";
    EXPECT_TRUE(locator_now(ws, f, m, Hero{}));
    // m lists no building, so the id must have been found in the current text. The kind has to
    // match too: fort is no army.
    EXPECT_EQ(locator_now(ws, f, m, Building{"fort"})->id, "fort");
    EXPECT_FALSE(locator_now(ws, f, m, Building{"gone"})) << "no such id in the file now";
    EXPECT_FALSE(locator_now(ws, f, m, Army{"fort"})) << "the id is a building's";
    EXPECT_FALSE(locator_now(ws, "maps/none/map.toml", m, Point{0}));
}

TEST(StudioMap, PicksInTheFilesSpans) {
    testing_support::TempDir tmp;
    Workspace ws = with_map(tmp);
    const auto spans = ws.spans("maps/m/map.toml");
    ASSERT_TRUE(spans);
    // Picks by id need an entry of the same kind with that id; picks by index need an index below
    // the number of entries of that kind.
    const std::pair<Selection, bool> cases[] = {
        {Hero{}, true},        {Building{"fort"}, true}, {Building{"gone"}, false},
        {Army{"fort"}, false}, {Point{0}, true},         {Point{1}, false},
        {Object{0}, true},     {Object{1}, false},
    };
    for (const auto& [pick, in] : cases) EXPECT_EQ(in_spans(*spans, pick), in) << pick.index();
    EXPECT_TRUE(in_spans({}, Hero{})) << "every map has its hero";
}

TEST(StudioMap, Footprints) {
    // A rectangle holds its first and last cells, both included, one rectangle per row. The
    // building's cell is the bottom right corner: size 3 × 1 at (10, 10) covers x 8 to 10 on rows
    // 9 and 10, two rows although the second size is 1. Size 0 × 0 still covers its own cell.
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
    // Asks for the entry under a line of the map's own file; the message names nothing, so the
    // line alone decides.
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
    // These have no line, so the message decides. "overlaps building" followed by a backquoted id
    // counts from any file, even if the closing backquote is missing; an unquoted or empty id
    // gives nothing. A message that starts with the kind and id counts just for the map's own
    // file, and the id need not be in TEXT: keep and raiders are not.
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
    // An empty list means that there are no problems to report, not that the compile was taken: a
    // dropped one returns the same. current() tells the two apart.
    EXPECT_TRUE(v.install("a", build::Compiled{}).empty());
    EXPECT_FALSE(v.current()) << "no map shown: dropped";
    // True if the shown map changed, so showing the same map again is false.
    EXPECT_TRUE(v.show("a"));
    EXPECT_FALSE(v.show("a"));
    EXPECT_TRUE(v.install("b", build::Compiled{}).empty());
    EXPECT_FALSE(v.current()) << "another map's compile";
    EXPECT_TRUE(v.install("a", build::Compiled{}).empty());
    ASSERT_TRUE(v.current());
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    // A refused build hands its problems back to the caller and leaves the view and its revision
    // as they were.
    const std::vector<Diagnostic> refused = {{"maps/a/map.toml", "no"}};
    EXPECT_EQ(v.install("a", refused), refused);
    ASSERT_TRUE(v.current()) << "a failed compile keeps the old view";
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    // Changing the map drops the view at once, so the old map is not shown under the new id.
    EXPECT_TRUE(v.show("b"));
    EXPECT_FALSE(v.current());
}

ka::kam::Army army_at(std::uint16_t x, std::uint16_t y) {
    ka::kam::Army a;
    a.x = x;
    a.y = y;
    return a;
}

ka::kam::Building building_at(std::uint16_t x, std::uint16_t y, std::uint8_t w, std::uint8_t h) {
    ka::kam::Building b;
    b.x = x;
    b.y = y;
    b.size_x = w;
    b.size_y = h;
    return b;
}

// Armies 1 and 2 on (5, 5), only the second named; army 3 at (7, 7) and
// army 4 at (9, 10), on the hall's footprint; the hall 3 × 1 at (10, 10),
// an unnamed building on (20, 20), and "lost" numbered past the list.
build::Compiled small_compile() {
    build::Compiled c;
    c.scenario.armies = {army_at(5, 5), army_at(5, 5), army_at(7, 7), army_at(9, 10)};
    c.scenario.buildings = {building_at(10, 10, 3, 1), building_at(20, 20, 1, 1)};
    // The numbers count from 1: "second" with 2 is armies[1] and "hall" with 1 is buildings[0].
    // There are four armies and two buildings, so 9 and 3 point past the lists and must be handled
    // as absent.
    c.names.armies = {{"second", 2}, {"third", 3}, {"guard", 4}, {"gone", 9}};
    c.names.buildings = {{"hall", 1}, {"lost", 3}};
    return c;
}

// The hit test and the outlines take the hero, points and objects from the file model, while
// armies and buildings come from the compiled map.
pack::map::MapFile small_file() {
    pack::map::MapFile m;
    m.hero.cell = {1, 1};
    m.point.push_back({pack::map::PointSpec{std::nullopt, {3, 3}}, {}});
    m.object.push_back({pack::map::ObjectSpec{std::nullopt, {4, 4}}, {}});
    return m;
}

TEST(StudioMap, TheHitTest) {
    const build::Compiled c = small_compile();
    pack::map::MapFile m = small_file();
    // The search goes through armies, then buildings, then the hero, and stops at the first record
    // on the cell even if it has no name. That is why (5, 5) gives nothing although the second
    // army there is named. The hall covers x 8 to 10 and y 9 to 10, so (7, 9) and (10, 8) lie just
    // outside it.
    const struct {
        std::int32_t x, y;
        std::optional<Selection> want;
    } cases[] = {
        {5, 5, std::nullopt},                              // the first army on the cell has no id
        {7, 7, Army{"third"}},    {9, 10, Army{"guard"}},  // armies before buildings
        {8, 9, Building{"hall"}}, {10, 10, Building{"hall"}}, {7, 9, std::nullopt},
        {10, 8, std::nullopt},    {20, 20, std::nullopt},  // an unnamed building
        {1, 1, Hero{}},           {3, 3, std::nullopt},    // points and objects are never hit
        {4, 4, std::nullopt},     {-1, 1, std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(hit(c, m, k.x, k.y), k.want) << k.x << ", " << k.y;
    m.hero.cell = {20, 20};
    EXPECT_FALSE(hit(c, m, 20, 20)) << "the unnamed building stops the search before the hero";
    // The same rule for armies: the unnamed one on (5, 5) hides the hero as well.
    m.hero.cell = {5, 5};
    EXPECT_FALSE(hit(c, m, 5, 5));
}

TEST(StudioMap, OutlinesAndFootprintCells) {
    const build::Compiled c = small_compile();
    const pack::map::MapFile m = small_file();
    // A name missing from the table, a number past the list and an index past the file's entries
    // all give an empty outline. Anything but a building is outlined by its one cell.
    const struct {
        Selection pick;
        std::vector<CellRect> want;
    } cases[] = {
        {Building{"hall"}, {{8, 9, 10, 9}, {8, 10, 10, 10}}},
        {Building{"lost"}, {}},
        {Building{"nowhere"}, {}},
        {Army{"third"}, {{7, 7, 7, 7}}},
        {Army{"gone"}, {}},
        {Army{"nowhere"}, {}},
        {Point{0}, {{3, 3, 3, 3}}},
        {Point{1}, {}},
        {Object{0}, {{4, 4, 4, 4}}},
        {Object{1}, {}},
        {Hero{}, {{1, 1, 1, 1}}},
    };
    for (const auto& k : cases) EXPECT_EQ(outline_of(c, m, k.pick), k.want) << k.pick.index();

    ka::kam::Scenario s;
    // Three sizes on the same cell. Cells are listed building by building and row by row, and
    // overlaps are kept: 6 + 4 + 1 gives 11 cells, with (10, 10) in there three times.
    s.buildings = {building_at(10, 10, 3, 1), building_at(10, 10, 2, 2), building_at(10, 10, 0, 0)};
    using C = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(footprint_cells_of(s), (std::vector<C>{{8, 9},
                                                     {9, 9},
                                                     {10, 9},
                                                     {8, 10},
                                                     {9, 10},
                                                     {10, 10},  // 3 × 1
                                                     {9, 9},
                                                     {10, 9},
                                                     {9, 10},
                                                     {10, 10},     // 2 × 2
                                                     {10, 10}}));  // 0 × 0
}

// Objects at (1, 1), (4, 2) and (5, 2) of the file's entries 2, 0 and 1.
build::Compiled with_objects(bool sorted) {
    build::Compiled c;
    c.scenario.objects = {{1, 1, 7, 1}, {4, 2, 8, 2}, {5, 2, 9, 3}};
    // The order maps a file entry to the position of its record: entry 0 is record 1 at (4, 2),
    // entry 1 is record 2 at (5, 2), entry 2 is record 0 at (1, 1). The string stands for the text
    // that was compiled, which a patch must name to be accepted.
    c.object_order = {"before", {1, 2, 0}, sorted};
    return c;
}

using Cells = std::vector<std::pair<int, int>>;
// Keeps just the cells, in record order; what else a record holds is compared separately below.
Cells cells_of(const View& v) {
    Cells out;
    for (const auto& o : v.compiled.scenario.objects) out.emplace_back(o.x, o.y);
    return out;
}

TEST(StudioMap, ObjectPatches) {
    const std::string f = "maps/a/map.toml";
    // k counts the objects in the file, not the records of the compiled list.
    const auto obj = [&](std::size_t k) { return edit::Locator{f, edit::Kind::Object, {}, k}; };
    const std::string tree = "[[object]]\nkind = \"trees\"\ncell = [4, 2]\n";
    // The expected record cells and the order after the edits. An empty cell list marks a patch
    // that must be refused, so no accepted case may end with no objects.
    struct Case {
        const char* what;
        bool sorted;
        std::vector<edit::Edit> edits;
        Cells cells;  // empty: refused
        std::vector<std::uint32_t> order;
    };
    // Sorted records go by y, then x, which is why (0, 9) ends up last. Deleting entry 0 removes
    // record 1 and renumbers the later entries, so {1, 2, 0} becomes {1, 0}. The added tree equals
    // the record at (4, 2) and goes after it: it takes position 2 and (5, 2) moves to 3, giving
    // {1, 3, 0, 2}. Moving onto a taken cell is refused if sorted and allowed if not, where the
    // record stays in its place.
    const std::vector<Case> cases = {
        {"delete", true, {edit::Delete{obj(0)}}, {{1, 1}, {5, 2}}, {1, 0}},
        {"add after the last not greater",
         true,
         {edit::Add{obj(3), tree}},
         {{1, 1}, {4, 2}, {4, 2}, {5, 2}},
         {1, 3, 0, 2}},
        {"add unsorted",
         false,
         {edit::Add{obj(3), tree}},
         {{1, 1}, {4, 2}, {5, 2}, {4, 2}},
         {1, 2, 0, 3}},
        {"move sorted", true, {edit::Move{obj(1), 0, 9}}, {{1, 1}, {4, 2}, {0, 9}}, {1, 2, 0}},
        {"move sorted to the front",
         true,
         {edit::Move{obj(1), 0, 0}},
         {{0, 0}, {1, 1}, {4, 2}},
         {2, 0, 1}},
        {"move unsorted in place",
         false,
         {edit::Move{obj(2), 4, 2}},
         {{4, 2}, {4, 2}, {5, 2}},
         {1, 2, 0}},
        {"move onto an occupied cell", true, {edit::Move{obj(2), 4, 2}}, {}, {}},
        {"move off the scenario's range", true, {edit::Move{obj(2), 65536, 0}}, {}, {}},
        {"delete past the order", true, {edit::Delete{obj(3)}}, {}, {}},
        {"a set", true, {edit::Set{obj(0), "sprite", edit::cell_value(1, 1)}}, {}, {}},
        {"a point", true, {edit::Delete{edit::Locator{f, edit::Kind::Point, {}, 0}}}, {}, {}},
        {"a fragment that does not read",
         true,
         {edit::Add{obj(3), "[[object]]\ncell = 3\n"}},
         {},
         {}},
        {"another file",
         true,
         {edit::Delete{edit::Locator{"maps/b/map.toml", edit::Kind::Object, {}, 0}}},
         {},
         {}},
        {"all or nothing", true, {edit::Delete{obj(0)}, edit::Delete{obj(5)}}, {}, {}},
    };
    for (const Case& k : cases) {
        // A new view for each case, so that every patch starts from the same records and from
        // revision (1, 1).
        MapView v;
        v.show("a");
        ASSERT_TRUE(v.install("a", with_objects(k.sorted)).empty());
        const bool patched = v.patch_objects("before", "after", k.edits);
        EXPECT_EQ(patched, !k.cells.empty()) << k.what;
        const View& now = *v.current();
        // A refusal must leave no trace. In "all or nothing" the first delete is valid and the
        // second is not, so edits applied directly to the view would show up here.
        if (!patched) {
            EXPECT_EQ(now.compiled.scenario.objects, with_objects(k.sorted).scenario.objects)
                << k.what;
            EXPECT_EQ(now.compiled.object_order, with_objects(k.sorted).object_order) << k.what;
            EXPECT_EQ(now.revision, (std::pair<std::uint64_t, std::uint64_t>{1, 1})) << k.what;
            continue;
        }
        EXPECT_EQ(cells_of(now), k.cells) << k.what;
        EXPECT_EQ(now.compiled.object_order.order, k.order) << k.what;
        EXPECT_EQ(now.compiled.object_order.text, "after") << k.what;
        // An object patch raises both counters by one, however many edits it has; a terrain patch
        // raises the first alone.
        EXPECT_EQ(now.revision, (std::pair<std::uint64_t, std::uint64_t>{2, 2})) << k.what;
    }

    // A moved record keeps its code; the view must come from the text the
    // edits started from, and belong to the shown map.
    MapView v;
    v.show("a");
    (void)v.install("a", with_objects(true));
    const std::vector<edit::Edit> move = {edit::Move{obj(1), 0, 0}};
    EXPECT_FALSE(v.patch_objects("other", "after", move));
    // Success replaces the kept text with "after", so the same patch cannot be applied twice: the
    // next call still names "before" and is refused.
    ASSERT_TRUE(v.patch_objects("before", "after", move));
    EXPECT_EQ(v.current()->compiled.scenario.objects[0], (ka::kam::Object{0, 0, 9, 3}));
    EXPECT_FALSE(v.patch_objects("before", "again", move)) << "the text moved on";
    // No edits are still a valid patch. It moves the kept text on to "again" and raises the
    // counters, as for a text change that touches no object.
    EXPECT_TRUE(v.patch_objects("after", "again", std::vector<edit::Edit>{}));
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
    (void)v.install("a", with_objects(true));
    EXPECT_EQ(v.current()->revision, (std::pair<std::uint64_t, std::uint64_t>{4, 4}))
        << "installs and patches raise the same counters";
    // The view of map a is gone after this, so there is nothing to patch even with the right text.
    v.show("b");
    EXPECT_FALSE(v.patch_objects("before", "after", move));
}

// A map compiled from a package written here: its name tables lead the
// hit test and the outlines, and the kept text lets a move patch it.
TEST(StudioMap, AMapCompiledFromAPackage) {
    testing_support::TempDir tmp;
    const auto root = *newpkg::create(tmp.path(), "p");
    Workspace ws = std::move(*Workspace::open(root));
    const std::string f = "maps/main/map.toml";
    // Added to the open document and not saved to disk, so the build has to take its text from the
    // workspace. The objects are in file order (6, 6), then (3, 8).
    ws.docs[*ws.open_doc(f)].text +=
        "\n[[building]]\nid = \"dock\"\nname = \"raiders.name\"\ntype = \"shipyard\"\n"
        "cell = [12, 14]\nfaction = \"ally\"\n"
        "[[object]]\nkind = \"trees\"\ncell = [6, 6]\n"
        "[[object]]\nkind = \"hills\"\ncell = [3, 8]\n";
    auto fast =
        build::run_fast(ws.job("main", "en", std::make_shared<const ka::install::KaInstall>()));
    // Three things can go wrong and each is checked before the next is read: the run itself,
    // whether it compiled at all, and whether the compile gave a map or a list of problems.
    ASSERT_TRUE(fast);
    ASSERT_TRUE(fast->compiled);
    ASSERT_TRUE(std::holds_alternative<build::Compiled>(*fast->compiled))
        << std::get<1>(*fast->compiled).at(0).message;
    // Refers into the package held by fast, which must stay alive to the end. Moving
    // fast->compiled out below does not touch the package.
    const pack::map::MapFile& m = *fast->package->maps.at("main").file;
    // A copy of the text that was compiled; patch_objects compares against it further down.
    const std::string text = ws.docs[*ws.open_doc(f)].text;

    MapView v;
    v.show("main");
    ASSERT_TRUE(v.install("main", std::move(*fast->compiled)).empty());
    const build::Compiled& c = v.current()->compiled;
    EXPECT_EQ(hit(c, m, 40, 40), Selection(Army{"raiders"}));
    // The file gives the cell (12, 14) and no size, so the extent comes from the building's type.
    // It reaches from (10, 11) to (12, 14), four rows and so four outline rectangles, and (9, 11)
    // is one cell too far left.
    EXPECT_EQ(hit(c, m, 10, 11), Selection(Building{"dock"})) << "the shipyard's top-left cell";
    EXPECT_FALSE(hit(c, m, 9, 11));
    EXPECT_EQ(hit(c, m, 25, 25), Selection(Hero{}));
    EXPECT_EQ(outline_of(c, m, Building{"dock"}).size(), 4u);
    EXPECT_EQ(outline_of(c, m, Army{"raiders"}), (std::vector<CellRect>{{40, 40, 40, 40}}));

    // Object 0 moves from (6, 6) to (2, 8). It shares row 8 with the other object at (3, 8) and
    // has the smaller x, so it stays first.
    const std::vector<edit::Edit> move = {
        edit::Move{edit::Locator{f, edit::Kind::Object, {}, 0}, 2, 8}};
    ASSERT_TRUE(v.patch_objects(text, "moved", move));
    EXPECT_EQ(cells_of(*v.current()), (Cells{{2, 8}, {3, 8}}));
}

TEST(StudioMap, TerrainPatchesStayInsideTheCompiledMap) {
    MapView v;
    EXPECT_FALSE(v.patch_terrain(std::vector<TerrainCell>{{0, 0, 4}})) << "no view";
    v.show("a");
    build::Compiled c;
    c.scenario.header.width = 3;
    c.scenario.header.height = 2;
    // Parentheses matter: this is six cells of value 6, one for each cell of the 3 × 2 map. Braces
    // would give two cells, as in the short list below.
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
    // Both cases run on the same view. The first writes nothing, so the second still starts from
    // six cells of value 6.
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
    // Two values although the header promises six. Cell (0, 1) lies inside the map but has index
    // 3, so the list's own size must be checked as well as the map's.
    short_one.scenario.terrain = {6, 6};
    v.install("a", std::move(short_one));
    EXPECT_FALSE(v.patch_terrain(std::vector<TerrainCell>{{0, 1, 9}}));
}

}  // namespace map_test
}  // namespace
