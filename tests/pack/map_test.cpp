/*
 * Checks how map TOML text becomes a MapFile, which problem a refused text reports and on what
 * line, and how building kinds, footprints, gold caps and dates are worked out. Most cases append
 * lines to a short valid head, so the expected line numbers depend on how many lines that head
 * has. Accepted texts go through read_ok and are compared with expected values; refused ones go
 * through map_failure and are compared as one string. The texts and key lists at the top are
 * shared, so changing their lines or wording shifts expectations in several tests.
 */
#include "pack/map/map.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "pack/load/load.h"
#include "pack/map/kinds.h"

namespace {
namespace map_test {

using namespace pack::map;

// The studio's new-package map.
constexpr std::string_view TEMPLATE = R"(title = "main.title"
description = "main.description"
start_date = "1300-04-01"
relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]

[hero]
cell = [25, 25]
classes = ["knight"]
gold = 300
mana = 20

[[army]]
id = "raiders"
name = "raiders.name"
cell = [40, 40]
faction = "enemy"
model = "bandits"
gold = 60
troops = [{ unit = "ka:bandit", level = 1, count = 3 }]

[victory]
kind = "defeat_army"
army = "raiders"
)";

// The required keys alone; `hero` and `victory` inline so that tables can
// follow.
const std::string MIN_MAP =
    "title = \"t\"\nstart_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
    "victory = { kind = \"defeat_all\" }\n";  // lines 1 to 5

// Written out in the order the message prints it, which is not alphabetical. The whole message is
// compared, so a top-level key added to the reader has to be added here at the same place.
const std::string MAP_KEYS =
    "expected one of `title`, `description`, `start_date`, `relations`, `terrain_palette`, "
    "`hero`, `object`, `building`, `army`, `point`, `victory`, `ext`";
// These are the keys of the entry itself; its `troops` and `leader` tables have shorter lists,
// which the cases write out in place.
const std::string ARMY_KEYS =
    "expected one of `id`, `name`, `cell`, `faction`, `model`, `ship`, `gold`, `troops`, "
    "`leader`, `battle`, `ext`";
const std::string BUILDING_KEYS =
    "expected one of `id`, `type`, `name`, `description`, `cell`, `size`, `faction`, `income`, "
    "`gold_max`, `garrison`, `recruit`, `ext`";
const std::string HERO_KEYS = "expected one of `cell`, `classes`, `gold`, `mana`, `troops`, `ext`";

// The one diagnostic of reading `text` as a map.toml: "line: message (hint)".
std::string map_failure(const std::string& text) {
    // Text that reads gives the word "read", which no expected message equals, so a case that
    // stops failing shows up as a plain mismatch.
    const auto m = pack::map::read(text);
    if (m) return "read";
    pack::diag::Report r;
    pack::load::report_unread(r, "maps/a/map.toml", text, m.error());
    // Only the first item is looked at, and `at` throws if the report is empty, so a failure
    // without a diagnostic cannot pass unnoticed. A diagnostic without a line prints "-" in its
    // place.
    const auto& d = r.items.at(0);
    std::string out = (d.line ? std::to_string(*d.line) : "-") + ": " + d.message;
    if (d.hint) out += " (" + *d.hint + ")";
    return out;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
// caller goes on with a default MapFile, which is why callers assert a list's size before they
// index into it.
MapFile read_ok(const std::string& text) {
    auto m = pack::map::read(text);
    // The streamed operands are evaluated only when the check fails, so error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(m) << m.error().message << "\n" << text;
    return m ? std::move(*m) : MapFile{};
}

// Gives the first match, so `what` must not occur earlier in the text. A string that is absent
// gives npos, which the cast turns into 4294967295.
std::uint32_t offset_of(std::string_view text, std::string_view what) {
    return static_cast<std::uint32_t>(text.find(what));
}

TEST(PackMapFile, TheTemplateMapReads) {
    const MapFile m = read_ok(std::string(TEMPLATE));
    EXPECT_EQ(m.title, "main.title");
    EXPECT_EQ(m.description, "main.description");
    EXPECT_EQ(m.start_date, "1300-04-01");
    EXPECT_EQ(m.relations,
              (Relations{{{3, 3, 0, -3}, {3, 3, 0, -3}, {0, 0, 3, -3}, {-3, -3, -3, 3}}}));
    EXPECT_TRUE(m.terrain_palette.empty());
    // Members left out of the designated initializer keep their defaults, so this also checks that
    // the hero has no troops and no ext.
    EXPECT_EQ(m.hero, (HeroSpec{.cell = {25, 25}, .classes = {"knight"}, .gold = 300, .mana = 20}));
    ASSERT_EQ(m.army.size(), 1u);
    EXPECT_EQ(m.army[0].value, (ArmySpec{.id = "raiders",
                                         .name = "raiders.name",
                                         .cell = {40, 40},
                                         .faction = "enemy",
                                         .model = "bandits",
                                         .gold = 60,
                                         .troops = {{"ka:bandit", 1, 3}}}));
    // An entry's span starts at the opening bracket of its header, not at its first key.
    EXPECT_EQ(m.army[0].span.begin, offset_of(TEMPLATE, "[[army]]"));
    EXPECT_EQ(pack::load::line_of(TEMPLATE, m.army[0].span.begin), 12u);
    EXPECT_EQ(m.victory.value, (Victory{DefeatArmy{"raiders", std::nullopt}}));
    EXPECT_EQ(m.victory.span.begin, offset_of(TEMPLATE, "[victory]"));
    EXPECT_TRUE(m.object.empty() && m.building.empty() && m.point.empty());
    EXPECT_FALSE(m.ext.has_value());
}

TEST(PackMapFile, TheRequiredKeysAloneTakeTheDefaults) {
    const MapFile m = read_ok(MIN_MAP);
    // An absent description stays nullopt rather than becoming an empty string; a written
    // `description = ""` is kept as "" (see the second building in the next test).
    EXPECT_EQ(m.description, std::nullopt);
    EXPECT_TRUE(m.terrain_palette.empty());
    EXPECT_TRUE(m.object.empty() && m.building.empty() && m.army.empty() && m.point.empty());
    EXPECT_EQ(m.ext, std::nullopt);
    // MIN_MAP gives no mana, so this equality also pins the default of HeroSpec.
    EXPECT_EQ(m.hero, (HeroSpec{.cell = {1, 2}, .classes = {"knight"}, .gold = 5}));
    EXPECT_EQ(m.victory.value, (Victory{DefeatAll{}}));
}

// The entries carry repeated ids, a shared cell, the type "Palace" and the faction "x", and all of
// them read: the reader checks shape and number ranges here, not whether names are known or
// unique.
TEST(PackMapFile, KeepsEntriesInFileOrderWithTheirSpans) {
    const std::string text =
        MIN_MAP +
        "terrain_palette = { road = \"#000001\", rock = \"x\" }\n"
        "point = [{ cell = [3, 4] }, { cell = [5, 6], id = \"gate\", radius = 255, active = true "
        "}]\n"
        "\n[[object]]\nkind = \"trees\"\ncell = [0, 0]\nsprite = 255\n"
        "[[object]]\ncell = [1, 1]\next = { kam = { class = 3 } }\n"
        "[[building]]\nid = \"b\"\ntype = \"Palace\"\nname = \"b.n\"\ncell = [9, 9]\n"
        "faction = \"ally\"\n"
        "[[building]]\nid = \"b\"\ntype = \"town\"\nname = \"b.n\"\ncell = [9, 9]\n"
        "faction = \"x\"\ndescription = \"\"\n"
        "[[army]]\nid = \"a\"\nname = \"n\"\ncell = [0, 0]\nfaction = \"player\"\nmodel = "
        "\"none\"\n"
        "ship = \"none\"\nleader = { unit = \"ka:knight\", name = \"l.n\" }\nbattle = \"lua:x\"\n";
    const MapFile m = read_ok(text);
    EXPECT_EQ(m.terrain_palette,
              (std::map<std::string, std::string>{{"road", "#000001"}, {"rock", "x"}}));
    ASSERT_EQ(m.point.size(), 2u);
    EXPECT_EQ(m.point[0].value, (PointSpec{.cell = {3, 4}}));
    EXPECT_EQ(m.point[1].value,
              (PointSpec{.id = "gate", .cell = {5, 6}, .radius = 255, .active = true}));
    EXPECT_EQ(pack::load::line_of(text, m.point[1].span.begin), 7u);
    ASSERT_EQ(m.object.size(), 2u);
    EXPECT_EQ(m.object[0].value, (ObjectSpec{.kind = "trees", .cell = {0, 0}, .sprite = 255}));
    EXPECT_EQ(pack::load::line_of(text, m.object[1].span.begin), 13u);
    EXPECT_EQ(m.object[1].value.kind, std::nullopt);
    EXPECT_EQ(m.object[1].value.sprite, std::nullopt);
    ASSERT_TRUE(m.object[1].value.ext);
    // `kind` and `sprite` are absent from this entry, while its ext keeps a nested table that can
    // be walked by path.
    EXPECT_EQ(m.object[1].value.ext->table().at_path("kam.class").value<std::int64_t>(), 3);
    ASSERT_EQ(m.building.size(), 2u);
    EXPECT_EQ(m.building[0].value,
              (BuildingSpec{
                  .id = "b", .type = "Palace", .name = "b.n", .cell = {9, 9}, .faction = "ally"}));
    EXPECT_EQ(m.building[1].value.description, "");
    EXPECT_EQ(pack::load::line_of(text, m.building[1].span.begin), 22u);
    ASSERT_EQ(m.army.size(), 1u);
    EXPECT_EQ(m.army[0].value.ship, "none");
    // The leader gives no level, so the 1 in the middle is the default.
    EXPECT_EQ(m.army[0].value.leader, (LeaderSpec{"ka:knight", 1, "l.n"}));
    EXPECT_EQ(m.army[0].value.battle, "lua:x");
}

// Elements past the needed ones are dropped without a look at their type: a fifth column may be a
// string and a fifth row may hold one. Too few elements are an error, as later cases show.
TEST(PackMapFile, TheRelationMatrixAndCellsReadTheirLeadingElements) {
    const std::string head = "title = \"t\"\nstart_date = \"1300-04-01\"\n";
    const std::string tail =
        "hero = { cell = [1, 2], classes = [], gold = 5 }\nvictory = { kind = \"kam\" }\n";
    const MapFile m = read_ok(head +
                              "relations = [[1, 2, 3, 4, \"x\"], [5, 6, 7, 8], [-128, 0, 0, 127], "
                              "[-3, -3, -3, 3, 9], [\"fifth\"]]\n" +
                              tail);
    // The third row holds -128 and 127, the two ends of i8, so both limits are accepted; 200 is
    // refused further down.
    EXPECT_EQ(m.relations,
              (Relations{{{1, 2, 3, 4}, {5, 6, 7, 8}, {-128, 0, 0, 127}, {-3, -3, -3, 3}}}));
    EXPECT_EQ(m.victory.value, (Victory{Kam{}}));
    const std::string rel =
        "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n";
    // Each written cell gives its first two numbers, and 4294967295 is the largest u32 that fits.
    // The hero table is rebuilt for each text because a key may be given just once.
    for (const auto& [written, want] :
         std::vector<std::pair<std::string, Cell>>{{"[3, 4, 5]", {3, 4}},
                                                   {"[3, 4, \"x\"]", {3, 4}},
                                                   {"[4294967295, 0]", {4294967295u, 0}}}) {
        const MapFile c = read_ok(head + rel + "hero = { cell = " + written +
                                  ", classes = [], gold = 5 }\nvictory = { kind = \"kam\" }\n");
        EXPECT_EQ(c.hero.cell, want) << written;
    }
}

TEST(PackMapFile, ExtStaysWhole) {
    const std::string text = MIN_MAP +
                             "[ext.kam]\nflags = [1, [2, { deep = { deeper = true } }]]\n"
                             "when = 1979-05-27T07:32:00Z\n[ext.other]\nname = \"x\"\n";
    const MapFile m = read_ok(text);
    ASSERT_TRUE(m.ext);
    const auto& t = m.ext->table();
    EXPECT_EQ(t.size(), 2u);
    // Indexes count from 0: flags[1] is the inner array [2, {...}] and its [1] is the table
    // holding `deep`.
    EXPECT_EQ(t.at_path("kam.flags[1][1].deep.deeper").value<bool>(), true);
    // The offset date-time keeps its TOML type instead of being turned into a string.
    EXPECT_TRUE(t.at_path("kam.when").is_date_time());
    EXPECT_EQ(t.at_path("other.name").value<std::string>(), "x");
    // Equal to the same facts read again; not to other facts.
    EXPECT_EQ(m, read_ok(text));
    EXPECT_NE(m.ext, read_ok(MIN_MAP + "[ext.kam]\nflags = 1\n").ext);
    // An empty [ext] table is present and equals a default Ext, which is not the same as nullopt
    // for a text without the key.
    EXPECT_EQ(read_ok(MIN_MAP + "[ext]\n").ext, Ext{});
    EXPECT_EQ(pack::map::depth(t, 256), 6u);  // ext, kam, flags, [2, …], {deep = …}, deep
}

TEST(PackMapFile, ExtDeeperThanTheLimitIsRefused) {
    // Nested by dotted keys, which toml++'s own nesting limit does not count:
    // the text's reader refuses it before the map is read.
    std::string key = "[ext";
    for (int i = 0; i < 300; ++i) key += ".a";
    EXPECT_EQ(map_failure(MIN_MAP + key + "]\nx = 1\n"),
              "6: tables and arrays nest more than 256 deep");
    key = "[ext";
    // Ext itself counts as one level, so 255 more make exactly 256, the deepest nesting that still
    // reads.
    for (int i = 0; i < 255; ++i) key += ".a";
    EXPECT_TRUE(read_ok(MIN_MAP + key + "]\nx = 1\n").ext);
    // A table built deeper than the limit is refused by the copy itself.
    const auto nested = [](std::size_t depth) {
        // The root counts as level 1 and the loop starts at 1, so nested(n) holds n tables in all;
        // nested(1) is the bare root.
        toml::table root;
        // Points at the innermost table so far. Each step moves it into the table just inserted,
        // and the address stays valid because nothing is moved while the chain is built.
        toml::table* at = &root;
        for (std::size_t i = 1; i < depth; ++i)
            at = at->emplace("a", toml::table{}).first->second.as_table();
        return root;
    };
    // The limit is inclusive: a table of exactly MAX_DEPTH levels is copied, one more is refused.
    EXPECT_TRUE(Ext::copy_of(nested(Ext::MAX_DEPTH)));
    EXPECT_FALSE(Ext::copy_of(nested(Ext::MAX_DEPTH + 1)));
}

TEST(PackMapFile, TheFirstProblemInByteOrderIsReported) {
    struct Case {
        std::string text, want;
    };
    const std::string army =
        "[[army]]\nid = \"a\"\nname = \"n\"\ncell = [0, 0]\nfaction = \"enemy\"\n"
        "model = \"bandits\"\n";
    const std::vector<Case> cases = {
        {MIN_MAP + "tittle = \"x\"\n",
         "6: unknown field `tittle`, " + MAP_KEYS + " (did you mean `title`?)"},
        {MIN_MAP + "colour = 1\n" + army + "gold = -1\n",
         "13: invalid value: integer `-1`, expected u32"},
        {"description = \"d\"\n", "1: missing field `title`"},
        {"title = \"t\"\nrelations = 1\n",
         "2: invalid type: integer `1`, expected 4 rows of 4 numbers"},
        {"title = \"t\"\nstart_date = 1300-04-01\n", "2: invalid type: date, expected a string"},
        {"title = \"t\"\nstart_date = \"x\"\nhero = {}\nvictory = {}\n", "3: missing field `cell`"},
        {"title = \"t\"\nstart_date = \"x\"\n\nrelations = [[3, 3, 0, -3], [3, 3, 0], [0, 0, 3, "
         "-3], "
         "[-3, -3, -3, 3]]\n",
         "4: invalid length 3, expected a row of 4 numbers"},
        {"title = \"t\"\nrelations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3]]\n",
         "2: invalid length 3, expected 4 rows of 4 numbers"},
        {"title = \"t\"\nrelations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 200, -3], "
         "[-3, -3, -3, 3]]\n",
         "2: invalid value: integer `200`, expected i8"},
        {"title = \"t\"\nstart_date = \"x\"\nrelations = [[3, 3, 0, -3], [3, 3, 0, -3], "
         "[0, 0, 3, -3], [-3, -3, -3, 3]]\nhero = { cell = [1, 2], classes = [], gold = 5 }\n",
         "1: missing field `victory`"},
        {MIN_MAP + "ext = 5\n", "6: invalid type: integer `5`, expected a table"},
        {MIN_MAP + "terrain_palette = { road = 1 }\n",
         "6: invalid type: integer `1`, expected a string"},
        {MIN_MAP + "[[point]]\ncell = [7]\n", "7: invalid length 1, expected a cell [x, y]"},
        {MIN_MAP + "[[point]]\ncell = [-1, 0]\n", "7: invalid value: integer `-1`, expected u32"},
        {MIN_MAP + "[[point]]\ncell = [4294967296, 0]\n",
         "7: invalid value: integer `4294967296`, expected u32"},
        {MIN_MAP + "title = \"again\"\n",
         "6: Error while parsing key-value pair: cannot redefine existing string 'title'"},
    };
    // The case's text is streamed because every iteration fails at the same source line, and
    // without it the failing case could not be told apart.
    for (const Case& c : cases) EXPECT_EQ(map_failure(c.text), c.want) << c.text;
}

// The second army goes to the limits: gold at the u32 maximum, level and count of 0, count 255,
// and seven troops. None of these is refused while reading.
TEST(PackMapArmy, ReadsItsKeysWithDefaults) {
    const MapFile m = read_ok(MIN_MAP +
                              "[[army]]\nid = \"a\"\nname = \"n\"\ncell = [0, 0]\n"
                              "faction = \"ally\"\nmodel = \"inactive\"\n"
                              "[[army]]\nid = \"a\"\nname = \"n\"\ncell = [1, 1]\nfaction = \"x\"\n"
                              "model = \"feudal\"\ngold = 4294967295\nleader = { unit = \"u\", "
                              "name = \"l\", level = 0 }\next = { kam = { x = 1 } }\n"
                              "troops = [{ unit = \"u\", count = 0, level = 0 }, "
                              "{ unit = \"u\", count = 255 }, { unit = \"u\", count = 1 }, "
                              "{ unit = \"u\", count = 1 }, { unit = \"u\", count = 1 }, "
                              "{ unit = \"u\", count = 1 }, { unit = \"u\", count = 7 }]\n");
    ASSERT_EQ(m.army.size(), 2u);
    // The first army writes just its required keys, so the comparison covers the default of each
    // optional member.
    EXPECT_EQ(
        m.army[0].value,
        (ArmySpec{.id = "a", .name = "n", .cell = {0, 0}, .faction = "ally", .model = "inactive"}));
    const ArmySpec& b = m.army[1].value;
    EXPECT_EQ(b.gold, 4294967295u);
    EXPECT_EQ(b.leader, (LeaderSpec{"u", 0, "l"}));
    ASSERT_EQ(b.troops.size(), 7u);
    // The members are unit, level, count, while the text writes count first; the order of keys
    // makes no difference.
    EXPECT_EQ(b.troops[0], (TroopSpec{"u", 0, 0}));
    // No level is written for this troop, so it takes the default 1.
    EXPECT_EQ(b.troops[1], (TroopSpec{"u", 1, 255}));
    EXPECT_EQ(b.troops[6].count, 7);
    EXPECT_TRUE(b.ext);
}

TEST(PackMapArmy, RefusesAnEntryAtItsFirstFault) {
    const std::string head = MIN_MAP + "\n[[army]]\n";  // the entry starts on line 7
    const std::string req =
        "id = \"a\"\nname = \"n\"\ncell = [0, 0]\nfaction = \"enemy\"\nmodel = \"bandits\"\n";
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {head + "id = \"a\"\ncell = [0, 0]\nfaction = \"enemy\"\n", "7: missing field `name`"},
        {head + "id = \"a\"\nname = \"n\"\ngold = -1\nName = \"n\"\n",
         "11: unknown field `Name`, " + ARMY_KEYS + " (did you mean `name`?)"},
        {head + req + "gold = -1\nspeed = 2\n", "13: invalid value: integer `-1`, expected u32"},
        {head + req + "speed = 2\n", "13: unknown field `speed`, " + ARMY_KEYS},
        {head + req + "gold = 4294967296\n",
         "13: invalid value: integer `4294967296`, expected u32"},
        {head + req + "gold = 1.5\n", "13: invalid type: floating point `1.5`, expected u32"},
        {head + "id = \"a\"\nname = \"n\"\nfaction = \"enemy\"\nmodel = \"bandits\"\ncell = [3]\n",
         "12: invalid length 1, expected a cell [x, y]"},
        {head + req + "troops = [{ unit = \"u\", count = 1 },\n  { unit = \"u\", count = 256 }]\n",
         "14: invalid value: integer `256`, expected u8"},
        {head + req + "troops = [{ unit = \"u\" }]\n", "13: missing field `count`"},
        {head + req + "troops = [{ unit = \"u\", count = 1, size = 2 }]\n",
         "13: unknown field `size`, expected one of `unit`, `level`, `count`"},
        {head + req + "leader = { unit = \"u\", level = 2 }\n", "13: missing field `name`"},
        {head + req + "leader = { unit = \"u\", name = \"l\", rank = 1 }\n",
         "13: unknown field `rank`, expected one of `unit`, `level`, `name`"},
        {head + req + "[army.troops]\nunit = \"u\"\n",
         "13: invalid type: map, expected a sequence"},
        {head + req + "ext = 5\n", "13: invalid type: integer `5`, expected a table"},
        {head + req + "ship = 1\n", "13: invalid type: integer `1`, expected a string"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_failure(c.text), c.want) << c.text;
}

// The reader does not compare values with each other: a recruit may start at 5 with a max of 3,
// and that pair is kept as written.
TEST(PackMapBuilding, ReadsItsKeysWithDefaults) {
    const MapFile m =
        read_ok(MIN_MAP +
                "[[building]]\nid = \"b\"\ntype = \"town\"\nname = \"n\"\ncell = [5, 5]\nfaction = "
                "\"ally\"\n"
                "[[building]]\nid = \"c\"\ntype = \"fort\"\nname = \"n\"\ncell = [5, 5]\n"
                "faction = \"enemy\"\nincome = 65535\ngold_max = 0\nsize = [9, 9, \"x\"]\n"
                "garrison = []\next = {}\nrecruit = [\n"
                "  { unit = \"a\", start = 5, max = 3 }, { unit = \"b\", start = 0, max = 255 },\n"
                "  { unit = \"c\", start = 1, max = 1 }, { unit = \"d\", start = 1, max = 1 },\n"
                "  { unit = \"e\", start = 1, max = 1 }, { unit = \"f\", start = 1, max = 1 },\n"
                "  { unit = \"g\", start = 1, max = 1 }]\n");
    ASSERT_EQ(m.building.size(), 2u);
    const BuildingSpec& town = m.building[0].value;
    EXPECT_EQ(
        town,
        (BuildingSpec{.id = "b", .type = "town", .name = "n", .cell = {5, 5}, .faction = "ally"}));
    EXPECT_EQ(town.gold_max, std::nullopt);
    const BuildingSpec& fort = m.building[1].value;
    EXPECT_EQ(fort.income, 65535);
    EXPECT_EQ(fort.gold_max, 0);
    // A written cap of 0 is a real cap. The income of 65535 would give 65535 if the 0 were taken
    // as absent.
    EXPECT_EQ(gold_cap(fort), 0);
    EXPECT_EQ(fort.size, (Cell{9, 9}));
    EXPECT_TRUE(fort.garrison.empty());
    EXPECT_EQ(fort.ext, Ext{});
    ASSERT_EQ(fort.recruit.size(), 7u);
    EXPECT_EQ(fort.recruit[0], (RecruitSpec{"a", 5, 3}));
    EXPECT_EQ(fort.recruit[6].unit, "g");
    // An absent cap is four times the income, up to 65535.
    for (const auto& [income, cap] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{
             {0, 0}, {100, 400}, {16383, 65532}, {16384, 65535}, {65535, 65535}}) {
        BuildingSpec b;
        b.income = income;
        EXPECT_EQ(gold_cap(b), cap) << income;
    }
}

TEST(PackMapBuilding, RefusesAnEntryAtItsFirstFault) {
    const std::string head = MIN_MAP + "\n[[building]]\n";  // the entry starts on line 7
    const std::string req =
        "id = \"b\"\ntype = \"town\"\nname = \"n\"\ncell = [0, 0]\nfaction = \"ally\"\n";
    const std::string recruit_keys = "expected one of `unit`, `start`, `max`";
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {head + "id = \"b\"\nname = \"n\"\ncell = [0, 0]\n", "7: missing field `type`"},
        {head + "type = \"town\"\nowner = \"x\"\n", "9: unknown field `owner`, " + BUILDING_KEYS},
        {head + "owner = \"x\"\nincome = -1\n", "9: invalid value: integer `-1`, expected u16"},
        {head + req + "income = 65536\n", "13: invalid value: integer `65536`, expected u16"},
        {head + req + "income = 1.5\n", "13: invalid type: floating point `1.5`, expected u16"},
        {head + req + "gold_max = 65536\n", "13: invalid value: integer `65536`, expected u16"},
        {head + req + "size = [3]\n", "13: invalid length 1, expected a size [width, height]"},
        {head + req + "garrison = { unit = \"u\", count = 1 }\n",
         "13: invalid type: map, expected a sequence"},
        {head + req + "garrison = [{ unit = \"u\", count = -1 }]\n",
         "13: invalid value: integer `-1`, expected u8"},
        {head + req + "recruit = [{ unit = \"u\", start = 256, max = 1 }]\n",
         "13: invalid value: integer `256`, expected u8"},
        {head + req + "recruit = [{ unit = \"u\", start = 1 }]\n", "13: missing field `max`"},
        {head + req + "recruit = [{ start = 1, max = 1 }]\n", "13: missing field `unit`"},
        {head + req + "recruit = [{ unit = \"u\", start = 1, max = 1, count = 2 }]\n",
         "13: unknown field `count`, " + recruit_keys},
        {head + req + "recruit = [{ unit = \"u\", Start = 1, max = 1 }]\n",
         "13: unknown field `Start`, " + recruit_keys + " (did you mean `start`?)"},
        {head + req + "ext = 5\n", "13: invalid type: integer `5`, expected a table"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_failure(c.text), c.want) << c.text;
}

TEST(PackMapBuilding, KindsAndFootprints) {
    EXPECT_EQ(BUILDING_KINDS[9].name, "shipyard");
    // A kind's code equals its index, so an entry inserted in the middle of the table would change
    // the codes after it.
    for (std::size_t i = 0; i < BUILDING_KINDS.size(); ++i) EXPECT_EQ(BUILDING_KINDS[i].code, i);
    ASSERT_NE(building_kind("dungeon_entrance"), nullptr);
    EXPECT_EQ(building_kind("dungeon_entrance")->code, 11);
    // Lookup is exact: a capital letter or a hyphen gives a null pointer, not the nearest kind.
    EXPECT_EQ(building_kind("Palace"), nullptr);
    EXPECT_EQ(building_kind("stone-bridge"), nullptr);
    struct Case {
        std::string type;
        std::optional<Cell> size;
        Cell cell;
        Footprint want;
    };
    // A footprint is left, top, right, bottom, with both ends included, and the building's cell is
    // its bottom right corner. Size 3 by 2 at (10, 10) gives left 10 - 3 + 1 = 8 and top 10 - 2 +
    // 1 = 9, then one row more makes the top 8. Without a written size the kind decides. The last
    // case reaches -4294967294, which needs signed 64-bit coordinates.
    const std::vector<Case> cases = {
        {"town", Cell{3, 2}, {10, 10}, {8, 8, 10, 10}},  // wider than tall: one row more
        {"town", Cell{2, 3}, {10, 10}, {9, 8, 10, 10}},
        {"fort", std::nullopt, {0, 0}, {-1, -1, 0, 0}},  // past the top and left edges
        {"shipyard", std::nullopt, {10, 10}, {8, 7, 10, 10}},
        {"town", std::nullopt, {8, 8}, {0, 0, 8, 8}},
        {"palace", std::nullopt, {4, 4}, {4, 4, 4, 4}},
        {"Palace", std::nullopt, {4, 4}, {4, 4, 4, 4}},  // outside the table: 1 × 1
        {"x", Cell{4294967295u, 4294967295u}, {0, 0}, {-4294967294, -4294967294, 0, 0}},
    };
    for (const Case& c : cases) {
        BuildingSpec b{.type = c.type, .cell = c.cell, .size = c.size};
        EXPECT_EQ(footprint(b), c.want) << c.type;
    }
    const Footprint three_by_two = footprint({10, 10}, {3, 2});
    // Row 8 is the extra one, so this corner is covered only because the size is wider than tall;
    // column 7 lies just outside the left edge.
    EXPECT_TRUE(three_by_two.covers(8, 8));
    EXPECT_FALSE(three_by_two.covers(7, 10));
    // A width of 0 leaves no column, so the footprint does not even cover its own cell.
    EXPECT_TRUE(footprint({5, 5}, {0, 4}).empty());
    EXPECT_FALSE(footprint({5, 5}, {0, 4}).covers(5, 5));
}

TEST(PackMapHero, ReadsItsTable) {
    // MIN_MAP cannot be used here: it defines hero inline, and TOML does not let a [hero] header
    // reopen an inline table.
    const std::string head =
        "title = \"t\"\nstart_date = \"1300-04-01\"\nvictory = { kind = \"kam\" }\n"
        "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], "
        "[-3, -3, -3, 3]]\n\n[hero]\n";  // [hero] on line 6
    const MapFile m =
        read_ok(head +
                "cell = [0, 0]\nclasses = [\"Knight\", \"knight\", \"knight\"]\n"
                "gold = 4294967295\ntroops = [{ unit = \"u\", count = 1, level = 0 }]\n"
                "ext = { kam = [] }\n");
    // Classes keep their order, their case and their duplicates.
    EXPECT_EQ(m.hero.classes, (std::vector<std::string>{"Knight", "knight", "knight"}));
    EXPECT_EQ(m.hero.gold, 4294967295u);
    EXPECT_EQ(m.hero.mana, 0u);
    EXPECT_EQ(m.hero.troops, (std::vector<TroopSpec>{{"u", 0, 1}}));
    EXPECT_TRUE(m.hero.ext);
    struct Case {
        std::string body, want;
    };
    const std::vector<Case> cases = {
        {"cell = [0, 0]\n", "6: missing field `classes`"},
        {"mana = 1\n", "6: missing field `cell`"},
        {"cell = [0, 0]\nclasses = \"knight\"\ngold = 1\n",
         "8: invalid type: string \"knight\", expected a sequence"},
        {"cell = [0, 0]\nclasses = [1]\ngold = 1\n",
         "8: invalid type: integer `1`, expected a string"},
        {"cell = [0, 0]\nclasses = []\ngold = 4294967296\n",
         "9: invalid value: integer `4294967296`, expected u32"},
        {"cell = [0, 0]\nclasses = []\ngold = 1\nmana = 1.5\n",
         "10: invalid type: floating point `1.5`, expected u32"},
        {"cell = [3]\nclasses = []\ngold = 1\n", "7: invalid length 1, expected a cell [x, y]"},
        {"cell = [0, 0]\nclasses = []\ngold = 1\nlevel = 1\n",
         "10: unknown field `level`, " + HERO_KEYS},
        {"cell = [0, 0]\nclasses = []\ngold = 1\nGold = 1\n",
         "10: unknown field `Gold`, " + HERO_KEYS + " (did you mean `gold`?)"},
        {"cell = [0, 0]\nclasses = []\ngold = -1\nalpha = 1\n",
         "10: unknown field `alpha`, " + HERO_KEYS},
        {"cell = [0, 0]\nclasses = []\ngold = -1\nzeta = 1\n",
         "9: invalid value: integer `-1`, expected u32"},
        {"cell = [0, 0]\nclasses = []\ngold = 1\next = 5\n",
         "10: invalid type: integer `5`, expected a table"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_failure(head + c.body), c.want) << c.body;
}

TEST(PackMapPointsAndObjects, RefuseAnEntryAtItsFirstFault) {
    const std::string point = MIN_MAP + "[[point]]\n";  // line 6
    const std::string object = MIN_MAP + "[[object]]\n";
    struct Case {
        std::string text, want;
    };
    const std::vector<Case> cases = {
        {point + "radius = 1\n", "6: missing field `cell`"},
        {object + "kind = \"trees\"\n", "6: missing field `cell`"},
        {point + "cell = [0, 0]\nradius = 256\n", "8: invalid value: integer `256`, expected u8"},
        {point + "cell = [0, 0]\nradius = -1\n", "8: invalid value: integer `-1`, expected u8"},
        {point + "cell = [0, 0]\nactive = \"true\"\n",
         "8: invalid type: string \"true\", expected a boolean"},
        {point + "cell = [0, 0]\nactive = 1\n", "8: invalid type: integer `1`, expected a boolean"},
        {point + "cell = [0, 0]\nname = \"x\"\n",
         "8: unknown field `name`, expected one of `id`, `cell`, `radius`, `active`, `ext`"},
        {point + "cell = [0, 0]\next = 5\n", "8: invalid type: integer `5`, expected a table"},
        {object + "cell = [0, 0]\nsprite = 256\n", "8: invalid value: integer `256`, expected u8"},
        {object + "cell = [0, 0]\ntype = \"trees\"\n",
         "8: unknown field `type`, expected one of `kind`, `cell`, `sprite`, `ext`"},
        {object + "cell = [3]\nalpha = 1\n",
         "8: unknown field `alpha`, expected one of `kind`, `cell`, `sprite`, `ext`"},
        {object + "cell = [0, 0]\next = 5\n", "8: invalid type: integer `5`, expected a table"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_failure(c.text), c.want) << c.text;
    // Reading accepts a kind that object_kind does not know; the two are separate steps, and the
    // null pointer below is how a caller finds out.
    EXPECT_EQ(read_ok(object + "cell = [0, 0]\nkind = \"Trees\"\n").object[0].value.kind, "Trees");
    EXPECT_EQ(OBJECT_KINDS.size(), 6u);
    ASSERT_NE(object_kind("dead_trees"), nullptr);
    EXPECT_EQ(object_kind("dead_trees")->object_class, 10);
    EXPECT_EQ(object_kind("dead_trees")->sprite, 108);
    EXPECT_EQ(object_kind("Trees"), nullptr);
}

// Checks run in stages: first the keys and their types, then whether the kind is present and
// known, then keys that do not belong to the kind, and last the key it needs. So `capture` with
// just an army complains about the army, not about the absent building.
TEST(PackMapVictory, EachKindRefusesItsKeysBeforeItNeedsOne) {
    // [victory] on line 6.
    const std::string head =
        "title = \"t\"\nstart_date = \"1300-04-01\"\n"
        "hero = { cell = [1, 2], classes = [], gold = 5 }\n"
        "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], "
        "[-3, -3, -3, 3]]\n\n[victory]\n";
    struct Case {
        std::string body;
        // Holds a Victory when the text should read, or the whole diagnostic when it should be
        // refused.
        std::variant<Victory, std::string> want;
    };
    const std::vector<Case> cases = {
        {"kind = \"defeat_all\"\n", Victory{DefeatAll{}}},
        {"kind = \"defeat_all\"\nmessage = \"m\"\n", Victory{DefeatAll{"m"}}},
        {"kind = \"defeat_all\"\nbuilding = \"b\"\n",
         "6: victory: `army`, `building` and `cell` are not fields of kind `defeat_all`"},
        {"kind = \"defeat_army\"\narmy = \"\"\n", Victory{DefeatArmy{"", std::nullopt}}},
        {"kind = \"defeat_army\"\ncell = [1, 1]\n",
         "6: victory: `building` and `cell` are not fields of kind `defeat_army`"},
        {"kind = \"defeat_army\"\nmessage = \"m\"\n", "6: victory: defeat_army needs an `army`"},
        {"kind = \"capture\"\nbuilding = \"b\"\nmessage = \"m\"\n", Victory{Capture{"b", "m"}}},
        {"kind = \"capture\"\narmy = \"a\"\n",
         "6: victory: `army` and `cell` are not fields of kind `capture`"},
        {"kind = \"capture\"\n", "6: victory: capture needs a `building`"},
        {"kind = \"reach\"\ncell = [3, 4]\n", Victory{Reach{{3, 4}, std::nullopt}}},
        {"kind = \"reach\"\ncell = [3, 4]\narmy = \"a\"\n",
         "6: victory: `army` and `building` are not fields of kind `reach`"},
        {"kind = \"reach\"\n", "6: victory: reach needs a `cell`"},
        {"kind = \"kam\"\n", Victory{Kam{}}},
        {"kind = \"kam\"\nmessage = \"m\"\n",
         "6: victory: `army`, `building`, `cell` and `message` are not fields of kind `kam`"},
        {"kind = \"Reach\"\ncell = [3, 4]\n", "6: victory: unknown kind `Reach`"},
        {"kind = \"Reach\"\nzone = 1\n",
         "8: unknown field `zone`, expected one of `kind`, `army`, `building`, `cell`, "
         "`message`"},
        {"kind = 3\n", "7: invalid type: integer `3`, expected a string"},
        {"army = \"a\"\n", "6: missing field `kind`"},
        {"kind = \"reach\"\ncell = [3]\n", "8: invalid length 1, expected a cell [x, y]"},
    };
    for (const Case& c : cases) {
        const std::string text = head + c.body;
        // Only accepted texts have a span to check, so the kind of expectation selects both the
        // helper and the checks.
        if (const auto* v = std::get_if<Victory>(&c.want)) {
            const MapFile m = read_ok(text);
            EXPECT_EQ(m.victory.value, *v) << c.body;
            EXPECT_EQ(pack::load::line_of(text, m.victory.span.begin), 6u);
        } else {
            EXPECT_EQ(map_failure(text), std::get<std::string>(c.want)) << c.body;
        }
    }
}

// Each part is a run of digits of any length, so leading zeros change nothing. Months have 30 days
// throughout, which makes 1300-02-30 a valid date, and year 0 is accepted as well.
TEST(PackMapDate, ReadsThreeRunsOfDigits) {
    for (const char* same : {"1300-04-01", "1300-4-1", "01300-004-001"})
        EXPECT_EQ(parse_date(same), (Date{1300, 4, 1})) << same;
    EXPECT_EQ(parse_date("0-01-01"), (Date{0, 1, 1}));
    EXPECT_EQ(parse_date("1300-02-30"), (Date{1300, 2, 30}));
    EXPECT_EQ(parse_date("4294967295-12-30"), (Date{4294967295u, 12, 30}));
    // Turns both outcomes into a string, so a text that unexpectedly parses shows as "date" in the
    // mismatch.
    const auto message = [](std::string_view text) {
        const auto d = parse_date(text);
        return d ? std::string("date") : d.error();
    };
    EXPECT_EQ(message("1300-02-31"), "day 31 in `1300-02-31`: days run 1 to 30 (30-day months)");
    EXPECT_EQ(message("1300-02-0"), "day 0 in `1300-02-0`: days run 1 to 30 (30-day months)");
    // The month is checked before the day: in 1300-13-31 both are out of range and the month is
    // named. The message quotes the text as written but prints the parsed number, so 0013 appears
    // as 13.
    EXPECT_EQ(message("1300-00-01"), "month 0 in `1300-00-01`: months run 1 to 12 (30-day months)");
    EXPECT_EQ(message("1300-13-31"),
              "month 13 in `1300-13-31`: months run 1 to 12 (30-day months)");
    EXPECT_EQ(message("1300-0013-01"),
              "month 13 in `1300-0013-01`: months run 1 to 12 (30-day months)");
    // Shape comes before range: 1300-xx-40 is no date at all rather than a bad day. A number too
    // large for u32 counts as bad shape too, so the twenty-digit month gets this message and not
    // the one about months. Signs, spaces and a fourth part are refused, not skipped.
    for (const char* bad : {"1300-04", "1300-04-01-", "-1300-04-01", "1300--01", "+1300-04-01",
                            " 1300-04-01", "1300-04-01 ", "1300-xx-40", "4294967296-01-01",
                            "1300-99999999999999999999-01", "", "1300-04-01-01", "1300-04-1a"})
        EXPECT_EQ(message(bad), "`" + std::string(bad) +
                                    "` is not a date: write it as YYYY-MM-DD, e.g. 1300-04-01")
            << bad;
}

}  // namespace map_test
}  // namespace
