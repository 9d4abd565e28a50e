// The package compiler: unit and item rows, the map conversion with its
// header, hero, object, building, army, point and victory bytes, the name
// tables, and the failures with their reports.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ka/install.h"
#include "ka/kam.h"
#include "pack/aliases/aliases.h"
#include "pack/compile/compile.h"
#include "pack/load/package.h"
#include "pack/terrain/terrain.h"
#include "rules/triggers/compile.h"

namespace {
namespace compile_test {

using namespace pack::compile;
using pack::load::Package;
using Bytes = ka::kam::Bytes;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Smallest map text the other tests build on. These are all top-level keys, so tests append
// [[army]], [[building]] and similar tables after it; a top-level key placed after such a table
// would belong to that table. Several tests swap out the hero line, the victory line or the date
// by searching for their exact text, and std::string::replace throws when find returns npos, so a
// change of spacing here must be repeated there. The relations are sixteen distinct values, so a
// swapped row or column shows, and -128 is the lowest value of a signed byte.
const std::string HEAD =
    "title = \"m.title\"\nstart_date = \"1300-04-01\"\n"
    "relations = [[1, 2, 3, 4], [5, 6, 7, 8], [-1, -2, -3, -4], [9, 10, 11, -128]]\n"
    "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
    "victory = { kind = \"defeat_all\" }\n";

// Encodes a w by h terrain picture in which each cell has surface code 6, except those listed:
// surfaces[k] is the flat index of a cell that gets code k. For example {0, 7, 2499} on a 50 by 50
// grid gives code 0 to the first cell, code 1 to cell 7 and code 2 to the last cell. Each index
// must be below w * h.
std::string picture(std::uint32_t w, std::uint32_t h, std::vector<std::uint32_t> surfaces = {}) {
    pack::terrain::TerrainGrid g{w, h, std::vector<std::uint8_t>(std::size_t{w} * h, 6)};
    for (std::size_t k = 0; k < surfaces.size(); ++k)
        g.codes[surfaces[k]] = static_cast<std::uint8_t>(k);
    // The picture is drawn in the default palette, so a map whose terrain_palette recolours a
    // surface no longer recognises that surface here. The palette failure case depends on this.
    auto png = pack::terrain::encode(g, pack::terrain::Palette{});
    EXPECT_TRUE(png);
    return std::string(png->begin(), png->end());
}

// Encoded once, on first use, and shared, because nearly all packages in these tests carry the
// same 50 by 50 picture.
const std::string& small_picture() {
    static const std::string p = picture(50, 50);
    return p;
}

// A package of `entries`; maps/m gets a terrain picture unless it has one.
Package package_of(Entries entries, bool with_picture = true) {
    // The helper does not look for a picture itself: a caller that brings its own
    // maps/m/terrain.png, or wants none, must pass with_picture = false.
    pack::files::Files f;
    bool has_texts = false;
    for (const auto& [path, text] : entries) has_texts |= path == "texts/en.toml";
    // The default English texts are added when the case has no texts/en.toml. The keys n, d and l
    // are what the tests write for names, descriptions and leader names, and they resolve to
    // "Name", "Desc" and "Lead". A case with its own English file must define m.title too if it
    // compiles a map that starts with HEAD.
    if (!has_texts)
        entries.emplace_back("texts/en.toml",
                             "m.title = \"Dale\"\nn = \"Name\"\nd = \"Desc\"\nl = \"Lead\"\n");
    if (with_picture) entries.emplace_back("maps/m/terrain.png", small_picture());
    for (const auto& [path, text] : entries)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return Package::parse(std::move(f)).first;
}

// A row of the install's unit table. The description "old" and the cost 10 are the same in each
// row, so a test can tell a value inherited from the base from one the package set.
ka::data::UnitDef unit_row(std::uint32_t id, std::string name, std::int32_t hits) {
    ka::data::UnitDef u;
    u.global_index = id;
    u.name = std::move(name);
    u.descript = "old";
    u.hits = hits;
    u.cost = 10;
    return u;
}

// A tiny install: units 1, 21 and 60, and item 1. The numbers must agree with what the alias table
// gives for ka:knight, ka:archer, ka:peasant and ka:item/sword_winner, since a base is looked up
// here by that number.
struct Fixture {
    std::vector<ka::data::UnitDef> units{unit_row(1, "Knight", 5), unit_row(21, "Archer", 3),
                                         unit_row(60, "Peasant", 1)};
    std::vector<ka::data::ArtefactDef> items = [] {
        ka::data::ArtefactDef a;
        a.global_index = 1;
        a.name = "Sword";
        a.cost = 50;
        return std::vector{a};
    }();
    // The last member maps a unit number to its picture frame. Unit 1 has one, frame 7; the other
    // rows answer nullopt, which lets a test see what happens to a unit without a frame.
    KaTables tables() const {
        return {units, items, [](std::uint32_t id) -> std::optional<std::size_t> {
                    if (id == 1) return 7;
                    return std::nullopt;
                }};
    }
};

Outcome<Compiled> compiled(const Package& p, std::string_view map = "m") {
    // Static, so the rows outlive the call, whatever the tables or the result keep of them.
    static const Fixture fixture;
    return compile_map(p, fixture.tables(), "en", map);
}

// Compiles a package that is expected to succeed. ASSERT macros need a function returning void, so
// a failure is recorded with its report text and an empty Compiled is returned to the caller.
Compiled ok(const Package& p) {
    auto c = compiled(p);
    EXPECT_TRUE(c) << (c ? "" : c.error().to_text());
    return c ? std::move(*c) : Compiled{};
}

// Compiles `map` as maps/m/map.toml; `more` holds further files of the package, such as
// package.toml or texts.
Compiled ok_map(const std::string& map, Entries more = {}) {
    more.emplace_back("maps/m/map.toml", map);
    return ok(package_of(std::move(more)));
}

// "file:line: message", the file and line left out when absent.
std::vector<std::string> shown(const pack::diag::Report& report) {
    std::vector<std::string> out;
    for (const auto& d : report.items) {
        std::string s = d.file;
        if (d.line) s += ":" + std::to_string(*d.line);
        if (!s.empty()) s += ": ";
        EXPECT_EQ(d.severity, pack::diag::Severity::Error);
        EXPECT_FALSE(d.hint);
        EXPECT_FALSE(d.code);
        out.push_back(s + d.message);
    }
    return out;
}

// The fixed-size record as it is laid out in the map file. The tests compare bytes at offsets,
// which pins the layout itself and not just the fields of the struct.
template <class R>
Bytes bytes(const R& record) {
    return ka::kam::record_bytes(record);
}

// Reads four bytes, lowest first. The last byte is widened to unsigned before the shift by 24,
// because shifting a promoted int that far could reach its sign bit; the other three fit in an
// int.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}
// Two bytes, lowest first: 1, 2 reads as 1 + 2 * 256 = 513.
std::uint32_t u16_at(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

TEST(PackCompile, UnitsAndItemsBecomeRowsOfTheOlderGamesTables) {
    // Five unit records that cover a base in the install, a base in the package, a repeated id, a
    // chain of three levels and the longer ka:unit/ spelling of a reference.
    const Package p = package_of({
        {"units/a.toml",
         "[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\nname = \"n\"\nhits = 9\n"
         "[[unit]]\nid = \"b\"\nbase = \"a\"\nname = \"l\"\nattack_blow = 4\n"
         "[[unit]]\nid = \"a\"\nbase = \"ka:archer\"\nname = \"d\"\n"
         "[[unit]]\nid = \"c\"\nbase = \"b\"\nname = \"d\"\ndescription = \"d\"\nevasion = 3\n"
         "[[unit]]\nid = \"e\"\nbase = \"ka:unit/archer\"\nname = \"n\"\n"},
        {"items/i.toml",
         "[[item]]\nid = \"i\"\nbase = \"ka:item/sword_winner\"\nname = \"n\"\ncost = 7\n"},
        {"maps/m/map.toml", HEAD},
    });
    const Compiled c = ok(p);
    ASSERT_EQ(c.units.size(), 5u);
    std::vector<std::uint32_t> ids;
    for (const auto& u : c.units) ids.push_back(u.global_index);
    // A unit's number is 200 plus its position in the list, and a repeated id takes the number of
    // its first record. The second `a` stands at position 2 but gets 200, so 202 is used by no
    // row, while `c` at position 3 still gets 203.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{200, 201, 200, 203, 204}));
    // Both `a` rows come from the first record.
    EXPECT_EQ(c.units[2], c.units[0]);
    // The values of the first `a`: its own name and hits, with the description inherited from the
    // knight. The second record would have given "Desc" and the archer's 3 hits.
    EXPECT_EQ(c.units[0].name, "Name");
    EXPECT_EQ(c.units[0].hits, 9);
    EXPECT_EQ(c.units[0].descript, "old");
    // Three levels: the knight's row, a's hits, b's attack, c's own keys.
    const auto& chain = c.units[3];
    EXPECT_EQ(chain.name, "Desc");
    EXPECT_EQ(chain.descript, "Desc");
    // Own keys win over the nearer base, and the nearer base over the farther: 9 hits come from
    // `a`, the attack of 4 from `b`, and the cost of 10 from the install's knight.
    EXPECT_EQ(chain.hits, 9);
    EXPECT_EQ(chain.attack_blow, 4);
    EXPECT_EQ(chain.cost, 10);
    EXPECT_EQ(chain.evasion, 3);
    EXPECT_EQ(c.units[4].name, "Name");
    EXPECT_EQ(c.units[4].hits, 3);
    // Only the knight's root has a known frame.
    EXPECT_EQ(c.unit_pictures, (std::vector<std::pair<std::uint32_t, std::size_t>>{
                                   {200, 7}, {201, 7}, {200, 7}, {203, 7}}));
    ASSERT_EQ(c.items.size(), 1u);
    // Items are numbered from 200 on their own, so the first item and the first unit share the
    // number.
    EXPECT_EQ(c.items[0].global_index, 200u);
    EXPECT_EQ(c.items[0].cost, 7);
    EXPECT_EQ(c.items[0].name, "Name");
    // The name table holds one entry for each distinct id, and `a` leads to 200 for both of its
    // rows.
    EXPECT_EQ(c.names.units, (std::map<std::string, std::uint32_t, std::less<>>{
                                 {"a", 200}, {"b", 201}, {"c", 203}, {"e", 204}}));
    EXPECT_EQ(c.names.item("i"), 200u);
    // Lookup is exact in case, so "A" does not find `a`.
    EXPECT_EQ(c.names.unit("A"), std::nullopt);
}

TEST(PackCompile, TextsFallBackToTheOtherLanguagesInCodeOrder) {
    const Package p = package_of({{"texts/ru.toml", "k = \"ru\"\n"},
                                  {"texts/de.toml", "k = \"de\"\nonly = \"x\"\n"},
                                  {"texts/en.toml", "e = \"en\"\n"}});
    // The asked language comes first. `k` is missing from the English file, so the remaining
    // languages are tried by code and "de" comes before "ru". Asked for Russian, the same key
    // gives "ru", although "de" sorts earlier.
    EXPECT_EQ(*Texts(p, "en").get("e"), "en");
    EXPECT_EQ(*Texts(p, "en").get("k"), "de");
    EXPECT_EQ(*Texts(p, "ru").get("k"), "ru");
    EXPECT_EQ(Texts(p, "en").get("none").error(), "text key `none` has no text");
}

TEST(PackCompile, UnitReferencesOfTroops) {
    // The package has one unit, `a`. References that start with ka: are resolved through the
    // aliases and need no entry here.
    const Numbers units{{"a", 200}};
    struct Case {
        std::string text;
        std::string expected;  // the number, or the failure
    };
    // A ka: reference may leave out the kind, as in ka:knight, or spell it, as in ka:unit/knight.
    // An alias of another kind gets a different message from an unknown alias, a bare id is looked
    // up in the package, and any other prefix is refused. The empty expectation for "A" means that
    // it must fail with a text left open.
    const std::vector<Case> cases{
        {"ka:knight", "1"},
        {"ka:unit/knight", "1"},
        {"a", "200"},
        {"ka:item/sword_winner", "`ka:item/sword_winner` is not a unit: a item cannot be a troop"},
        {"ka:spell/x", "`ka:spell/x` is not a unit: a spell cannot be a troop"},
        {"ka:knigt", "unknown unit `ka:knigt`"},
        {"A", ""},
        {"b", "no unit `b` in the package"},
        {"other:a",
         "units of other packages are not loaded yet (slice 1): use a ka: unit or a "
         "unit of this package"},
    };
    for (const auto& c : cases) {
        auto r = unit_of(c.text, units);
        // The number and the failure text go into one string, so a success where a failure was
        // expected shows up as a plain mismatch.
        const std::string got = r ? std::to_string(*r) : r.error();
        if (c.expected.empty())
            EXPECT_FALSE(r) << c.text;
        else
            EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(PackCompile, TheHeaderHoldsSizeClockCarryOverAndHeroBlocks) {
    const std::string map =
        "title = \"m.title\"\nstart_date = \"0001-01-01\"\n"
        "relations = [[1, 2, 3, 4], [5, 6, 7, 8], [-1, -2, -3, -4], [9, 10, 11, -128]]\n"
        "hero = { cell = [70000, 5], classes = [\"ranger\", \"knight\"], gold = 300, mana = 20, "
        "troops = [{ unit = \"ka:knight\", level = 3, count = 4 }, { unit = \"ka:peasant\", level "
        "= 0, count = 1 }, { unit = \"ka:peasant\", level = 1, count = 1 }, { unit = "
        "\"ka:peasant\", count = 1 }, { unit = \"ka:peasant\", count = 1 }, { unit = "
        "\"ka:peasant\", count = 1 }, { unit = \"ka:archer\", count = 9 }] }\n"
        "victory = { kind = \"defeat_all\" }\n";
    // The width and height differ, so swapping them would show. This package brings its own
    // picture, hence the false below.
    Entries entries{{"maps/m/map.toml", map}, {"maps/m/terrain.png", picture(100, 50)}};
    const Compiled c = ok(package_of(entries, false));
    // Read back through the map file's own codec.
    auto payload = c.scenario.to_payload();
    ASSERT_TRUE(payload);
    auto back = ka::kam::Scenario::parse_payload(*payload);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "Dale");
    EXPECT_EQ(back->description, "");
    const Bytes h = bytes(back->header);
    // The size comes from the picture, since the map text does not state it: 100 wide and 50 high,
    // which also gives the 5000 terrain cells checked at the end.
    EXPECT_EQ(u32_at(h, 12), 100u);
    EXPECT_EQ(u32_at(h, 16), 50u);
    // 518400 is 360 * 1440. It fits a clock that counts minutes from year 0 in years of 360 days,
    // so the first day of year 1 lies one whole year in. The last accepted day, tested further
    // down, follows from the same sum: 8285 * 518400 + 16 * 1440 = 4294967040, just under 2^32.
    EXPECT_EQ(u32_at(h, 56), 518400u);
    EXPECT_EQ(Bytes(h.begin() + 272, h.begin() + 279), Bytes(7, 1));
    // The relations are sixteen signed bytes from offset 222, row by row. Index 15 is the last
    // value of the last row, and index 4 below is the first value of the second row.
    EXPECT_EQ(static_cast<std::int8_t>(h[222 + 15]), -128);
    EXPECT_EQ(h[222 + 4], 5);
    // The expected block of one hero class, 50 bytes long. What is not set here must be zero.
    Bytes block(50, 0);
    // Gold is stored lowest byte first: 300 = 1 * 256 + 44.
    for (std::size_t at : {8}) block[at] = 44, block[at + 1] = 1;  // 300
    block[12] = 20;
    // Six slots of unit, level and count. The stored level is one below the written one and never
    // under zero: level 3 gives 2, while levels 0 and 1 and a missing level give 0. The hero lists
    // seven troops; the seventh, nine archers, has no slot and is dropped without an error.
    const Bytes troops{1, 2, 4, 60, 0, 1, 60, 0, 1, 60, 0, 1, 60, 0, 1, 60, 0, 1};
    std::copy(troops.begin(), troops.end(), block.begin() + 19);
    // The cell's x keeps its low 16 bits: 70000 - 65536 = 4464. The y of 5 follows it.
    block[37] = 4464 & 0xff, block[38] = 4464 >> 8, block[39] = 5;
    // The header has three class blocks, at 60, 110 and 160. Two classes are offered, so the first
    // and third hold the same block and the middle one stays zero, which is also what
    // offered_classes reads back.
    EXPECT_EQ(Bytes(h.begin() + 60, h.begin() + 110), block);
    EXPECT_EQ(Bytes(h.begin() + 110, h.begin() + 160), Bytes(50, 0));
    EXPECT_EQ(Bytes(h.begin() + 160, h.begin() + 210), block);
    EXPECT_EQ(back->header.offered_classes(), (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(back->terrain.size(), 5000u);
}

TEST(PackCompile, ObjectsAreSortedByCellUnlessThePackageWasImported) {
    const std::string map = HEAD +
                            "[[object]]\nkind = \"trees\"\ncell = [5, 2]\n"
                            "[[object]]\nkind = \"trees\"\ncell = [1, 3]\n"
                            "[[object]]\nkind = \"stones\"\ncell = [9, 1]\n"
                            "[[object]]\nkind = \"hills\"\ncell = [4, 2]\n";
    // The objects are sorted by y and then by x, so (4, 2) comes before (5, 2) although the file
    // lists it later.
    const Compiled sorted = ok_map(map);
    std::vector<std::pair<int, int>> cells;
    for (const auto& o : sorted.scenario.objects) cells.emplace_back(o.x, o.y);
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{9, 1}, {4, 2}, {5, 2}, {1, 3}}));
    // This order reads the same in both directions: the first object of the file lands at place 2,
    // and place 2 holds the first object. The order_objects checks below tell the two directions
    // apart.
    EXPECT_EQ(sorted.object_order.order, (std::vector<std::uint32_t>{2, 3, 0, 1}));
    EXPECT_TRUE(sorted.object_order.sorted);
    // compile_map leaves the text empty; keep_object_text is the call that fills it.
    EXPECT_EQ(sorted.object_order.text, "");

    // The imported_from key in package.toml turns the sort off, so the objects of a package made
    // from an existing map keep their file order and their numbers.
    const Compiled kept = ok_map(map, {{"package.toml",
                                        "id = \"p\"\nversion = \"1.0.0\"\nformat = 1\ntitle = "
                                        "\"P\"\nauthor = \"A\"\nlicense = \"MIT\"\nimported_from = "
                                        "\"x.KAm\"\n"}});
    EXPECT_EQ(kept.object_order.order, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(kept.object_order.sorted);
    EXPECT_EQ(kept.scenario.objects.at(0).x, 5);

    // Same cell: file order; nothing: nothing.
    const auto same = order_objects({{3, 3, 1, 1}, {3, 3, 2, 2}, {0, 0, 3, 3}}, true);
    // Here positions[i] is the new place of object i. The object at (0, 0) moves to the front, so
    // entry 2 is 0, and the two objects sharing a cell keep their order at places 1 and 2.
    EXPECT_EQ(same.positions, (std::vector<std::uint32_t>{1, 2, 0}));
    EXPECT_EQ(same.objects[1].picture, 1);
    EXPECT_TRUE(order_objects({}, true).objects.empty());
    // y and x compared as 16 bits.
    const auto wide = order_objects({{0, 1, 0, 0}, {65535, 0, 0, 0}}, true);
    // Row 0 comes before row 1 even when its x is 65535, so x must not spill over into the
    // comparison of y.
    EXPECT_EQ(wide.positions, (std::vector<std::uint32_t>{1, 0}));
    const auto tall = order_objects({{0, 256, 0, 0}, {0, 1, 0, 0}, {5, 256, 0, 0}}, true);
    // With y cut to 8 bits, 256 would become 0 and sort before 1. The object in row 1 comes first,
    // and the two in row 256 are then ordered by x.
    EXPECT_EQ(tall.positions, (std::vector<std::uint32_t>{1, 0, 2}));
}

TEST(PackCompile, NamesResolveExactlyAndTheLaterArmyOrBuildingWins) {
    const std::string army =
        "name = \"n\"\ncell = [1, 1]\nfaction = \"enemy\"\nmodel = "
        "\"feudal\"\n";
    const std::string building =
        "type = \"fort\"\nname = \"n\"\ncell = [3, 3]\nfaction = \"ally\"\n";
    const Compiled c =
        ok_map(HEAD + "[[army]]\nid = \"a\"\nbattle = \"x\"\n" + army + "[[army]]\nid = \"b\"\n" +
               army + "[[army]]\nid = \"a\"\nbattle = \"x\"\n" + army +
               "[[building]]\nid = \"k\"\n" + building + "[[building]]\nid = \"k\"\n" + building);
    // Armies are numbered from 1 by their place in the file. For a repeated id the later one wins,
    // so `a` is 3, unlike units, where the first record counts. The battle `x` follows the same
    // rule, and so does building `k`, which is 2.
    EXPECT_EQ(c.names.armies,
              (std::map<std::string, std::uint8_t, std::less<>>{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(c.names.battles, (std::map<std::string, std::uint8_t, std::less<>>{{"x", 3}}));
    // The lookups go through a reference to the base class, as the trigger compiler makes them, so
    // this tests the overriding functions and not just the maps. A copy into a base object would
    // lose them.
    const pack::resolve::Resolve& r = c.names;
    EXPECT_EQ(r.army("b"), 2);
    EXPECT_EQ(r.army("B"), std::nullopt);
    EXPECT_EQ(r.building("k"), 2);
    // Each kind has its own table: an army named `a` is not found as a unit.
    EXPECT_EQ(r.unit("a"), std::nullopt);
}

TEST(PackCompile, NamesSharingTheirFirstBytesKeepTheirOwnNumbers) {
    // The ids are prefixes of one another or differ in a late byte, so a lookup that compares just
    // the leading bytes or a fixed length would mix them up. The repeated north_gate_2 takes 4,
    // the number of its later army.
    std::string map = HEAD;
    for (const char* id :
         {"north_gate_2", "north_gate_10", "north_gate", "north_gate_2", "nort", "north_gatd"})
        map += "[[army]]\nid = \"" + std::string(id) +
               "\"\nname = \"n\"\ncell = [1, 1]\nfaction = \"enemy\"\nmodel = \"feudal\"\n";
    const Compiled c = ok_map(map);
    EXPECT_EQ(c.names.armies, (std::map<std::string, std::uint8_t, std::less<>>{
                                  {"nort", 5},
                                  {"north_gatd", 6},
                                  {"north_gate", 3},
                                  {"north_gate_10", 2},
                                  {"north_gate_2", 4},
                              }));
}

TEST(PackCompile, FailuresGiveTheirReports) {
    const std::string tail = HEAD.substr(HEAD.find("relations"));
    // Must match the hero line in HEAD character for character, because with_hero searches for it.
    const std::string good_hero = "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n";
    const auto with_hero = [&](const std::string& hero) {
        std::string m = HEAD;
        m.replace(m.find(good_hero), good_hero.size(), hero);
        return m;
    };
    // Replaces the ten characters of the date. The new text may have another length.
    const auto with_date = [&](const std::string& date) {
        std::string m = HEAD;
        m.replace(m.find("1300-04-01"), 10, date);
        return m;
    };
    // Units u0 to u56. Numbers start at 200, so u55 is 255, the last that fits in a byte, and u56
    // is 256, the first that does not.
    std::string many_units;
    for (int i = 0; i < 57; ++i)
        many_units +=
            "[[unit]]\nid = \"u" + std::to_string(i) + "\"\nbase = \"ka:knight\"\nname = \"n\"\n";
    // Units u0 to u100, where u100 gets number 300. The hero case uses it to reach a number well
    // past a byte.
    std::string hundred_units;
    for (int i = 0; i < 101; ++i)
        hundred_units +=
            "[[unit]]\nid = \"u" + std::to_string(i) + "\"\nbase = \"ka:knight\"\nname = \"n\"\n";
    // Ends inside the [[army]] table, so the leader line appended by the last case belongs to this
    // army.
    const std::string army56 =
        "[[army]]\nid = \"w\"\nname = \"n\"\ncell = [1, 1]\nfaction = "
        "\"enemy\"\nmodel = \"feudal\"\n";
    // An empty report means that the map must compile, apart from the two palette cases, which the
    // loop below picks out by the text in `what`. Renaming those two breaks that match.
    struct Case {
        std::string what;
        Entries entries;
        std::vector<std::string> report;
        bool picture = true;
        std::string map = "m";
    };
    const std::vector<Case> cases{
        {"units then items, each at its file and line",
         {{"items/x.toml", "[[item]]\nid = \"i\"\nbase = \"ka:knight\"\nname = \"n\"\n"},
          {"units/a.toml",
           "[[unit]]\nid = \"a\"\nbase = \"ka:item/sword_winner\"\nname = \"n\"\n\n"
           "[[unit]]\nid = \"b\"\nbase = \"ka:nobody\"\nname = \"n\"\n"
           "[[unit]]\nid = \"s\"\nbase = \"s\"\nname = \"n\"\n"
           "[[unit]]\nid = \"t\"\nbase = \"ka:knight\"\nname = \"gone\"\n"
           "[[unit]]\nid = \"q\"\nbase = \"ka:archer_2\"\nname = \"n\"\n"}},
         {"units/a.toml:1: base `ka:item/sword_winner` is not a unit",
          "units/a.toml:6: unknown base `ka:nobody`", "units/a.toml:10: base cycle through `s`",
          "units/a.toml:14: text key `gone` has no text",
          "units/a.toml:18: the install has no unit " +
              std::to_string(pack::aliases::table().unit.at("archer_2")) + " (`ka:archer_2`)",
          "items/x.toml:1: base `ka:knight` is not an item"}},
        {"no maps", {}, {"no map `x` in the package: its maps are none"}, true, "x"},
        {"two maps",
         {{"maps/b/map.toml", HEAD}, {"maps/a/map.toml", HEAD}},
         {"no map `x` in the package: its maps are a, b"},
         true,
         "x"},
        {"unparsed map", {{"maps/m/map.toml", "title = 1\n"}}, {"maps/m/map.toml does not parse"}},
        {"missing picture before the date",
         {{"maps/m/map.toml", with_date("x")}},
         {"maps/m/terrain.png is missing"},
         false},
        {"three palette misses",
         {{"maps/m/map.toml",
           HEAD + "terrain_palette = { shallows_fords = \"#010101\", coastal_water = "
                  "\"#020202\", deep_sea = \"#030303\" }\n"},
          {"maps/m/terrain.png", picture(50, 50, {0, 7, 2499})}},
         {},
         false},
        {"palette", {{"maps/m/map.toml", HEAD + "terrain_palette = { lava = \"#000000\" }\n"}}, {}},
        {"a class in capitals",
         {{"maps/m/map.toml",
           with_hero("hero = { cell = [1, 2], classes = [\"Knight\"], gold = 5 }\n")}},
         {"maps/m/map.toml: hero class `Knight` is unknown"}},
        {"a hero troop past a byte",
         {{"maps/m/map.toml", with_hero("hero = { cell = [1, 2], classes = [], gold = 5, troops = "
                                        "[{ unit = \"u100\", count = 1 }] }\n")},
          {"units/u.toml", hundred_units}},
         {"maps/m/map.toml: hero: unit 300 does not fit a troop slot"}},
        {"an unknown hero troop",
         {{"maps/m/map.toml", with_hero("hero = { cell = [1, 2], classes = [], gold = 5, troops = "
                                        "[{ unit = \"zz\", count = 1 }] }\n")}},
         {"maps/m/map.toml: hero: no unit `zz` in the package"}},
        {"the clock's last day", {{"maps/m/map.toml", with_date("8285-01-17")}}, {}},
        {"past the clock",
         {{"maps/m/map.toml", with_date("8285-01-18")}},
         {"maps/m/map.toml: start_date `8285-01-18` is past the scenario clock's end "
          "(8285-01-17)"}},
        {"no description text",
         {{"maps/m/map.toml", "description = \"nope\"\n" + HEAD}},
         {"maps/m/map.toml: text key `nope` has no text"}},
        {"a 57th unit as a recruit",
         {{"units/u.toml", many_units},
          {"maps/m/map.toml",
           HEAD + "[[building]]\nid = \"k\"\ntype = \"fort\"\nname = \"n\"\ncell = [3, 3]\n"
                  "faction = \"ally\"\nrecruit = [{ unit = \"u56\", start = 1, max = 2 }]\n"}},
         {"maps/m/map.toml: building `k`: unit 256 does not fit a troop slot"}},
        {"a 57th unit as a leader",
         {{"units/u.toml", many_units},
          {"maps/m/map.toml", HEAD + army56 + "leader = { unit = \"u56\", name = \"l\" }\n"}},
         {"maps/m/map.toml: army `w`: leader: unit 256 does not fit a troop slot"}},
    };
    for (const auto& c : cases) {
        auto r = compiled(package_of(c.entries, c.picture), c.map);
        // The map recolours three surfaces, and the picture has one cell of each in the default
        // colours, so three diagnostics are due, all against the picture. This branch must come
        // before the test for an empty report, which would expect success.
        if (c.what == "three palette misses") {
            ASSERT_FALSE(r);
            ASSERT_EQ(r.error().items.size(), 3u);
            for (const auto& d : r.error().items) EXPECT_EQ(d.file, "maps/m/terrain.png");
            continue;
        }
        // An unknown surface name in the palette. rfind from position 0 asks whether the message
        // starts with the path, which here is part of the message itself.
        if (c.what == "palette") {
            ASSERT_FALSE(r);
            ASSERT_EQ(r.error().items.size(), 1u);
            EXPECT_EQ(r.error().items[0].message.rfind("maps/m/map.toml: ", 0), 0u);
            continue;
        }
        if (c.report.empty()) {
            EXPECT_TRUE(r) << c.what << (r ? "" : r.error().to_text());
            continue;
        }
        // Fatal, because r.error() on the next line needs a failed result.
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(shown(r.error()), c.report) << c.what;
    }
}

TEST(PackCompile, TroopSlotsTakeSixEntriesAndLowerTheLevel) {
    const Numbers units{{"big", 300}};
    // Seven troops for six slots. The last is unit 300, which does not fit in a byte, yet the call
    // succeeds because entries after the sixth are not converted.
    std::vector<pack::map::TroopSpec> troops{
        {"ka:knight", 0, 1},  {"ka:knight", 1, 2},  {"ka:knight", 3, 3}, {"ka:peasant", 2, 4},
        {"ka:peasant", 2, 5}, {"ka:peasant", 2, 6}, {"big", 1, 7}};
    auto slots = troop_slots(troops, units);
    ASSERT_TRUE(slots);
    // Each slot is unit, level, count, with the level lowered by one and kept at zero or above:
    // levels 0 and 1 both give 0, 2 gives 1 and 3 gives 2.
    EXPECT_EQ(*slots, (std::array<std::uint8_t, 18>{1, 0, 1, 1, 0, 2, 1, 2, 3, 60, 1, 4, 60, 1, 5,
                                                    60, 1, 6}));
    // Moved into the first slot, the same unit makes the whole call fail.
    troops[0].unit = "big";
    EXPECT_EQ(troop_slots(troops, units).error(), "unit 300 does not fit a troop slot");
}

TEST(PackCompile, TheStudiosCompileTestsFootprints) {
    // Compiles one building at (9, 9) through compile_drawn, which takes a whole install instead
    // of the prepared tables and checks footprints as well.
    const auto drawn = [](const std::string& building) {
        Entries e{{"maps/m/map.toml", HEAD +
                                          "[[building]]\nid = \"k\"\nname = \"n\"\ncell = [9, "
                                          "9]\nfaction = \"ally\"\n" +
                                          building}};
        ka::install::KaInstall install;
        // Only the unit rows are filled in; the items stay as a fresh KaInstall has them, which is
        // enough for a package without items.
        install.units = Fixture{}.units;
        return compile_drawn(package_of(e), install, "en", "m");
    };
    // The given size replaces the fort's default footprint. This refusal names no file, unlike
    // those of the conversion itself.
    auto wide = drawn("type = \"fort\"\nsize = [10, 1]\n");
    ASSERT_FALSE(wide);
    EXPECT_EQ(
        shown(wide.error()),
        (std::vector<std::string>{"building `k`: its footprint 10\u00d71 cannot be laid out"}));
    // No size is written, so the shipyard's default footprint of 3 by 4 is used and can be laid
    // out.
    EXPECT_TRUE(drawn("type = \"shipyard\"\n"));
    // No code and no size: passed over here, refused by the conversion.
    auto unknown = drawn("type = \"hut\"\n");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(shown(unknown.error()),
              (std::vector<std::string>{"maps/m/map.toml: building `k`: type `hut`"}));
}

TEST(PackCompile, BuildingCodesAndFootprints) {
    // Codes are matched exactly: a capital letter or a trailing space gives none.
    EXPECT_EQ(building_code("town"), 1);
    EXPECT_EQ(building_code("Town"), std::nullopt);
    EXPECT_EQ(building_code("town "), std::nullopt);
    EXPECT_EQ(default_footprint("shipyard"), (std::pair<std::uint32_t, std::uint32_t>{3, 4}));
    EXPECT_EQ(default_footprint("palace"), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
    EXPECT_EQ(default_footprint("altar"), (std::pair<std::uint32_t, std::uint32_t>{3, 3}));
    // A type that is not known has no default footprint, so callers must handle nullopt; it does
    // not fall back to 1 by 1.
    EXPECT_EQ(default_footprint("hut"), std::nullopt);
}

TEST(PackCompile, FragmentsAndTheKeptText) {
    auto two = objects_of_fragment("f",
                                   "[[object]]\nkind = \"trees\"\ncell = [4, 1]\n"
                                   "[[object]]\nkind = \"hills\"\ncell = [1, 0]\n");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    // A fragment keeps the order of its text: (4, 1) stays ahead of (1, 0), which the sort by cell
    // would have reversed.
    EXPECT_EQ((*two)[0].x, 4);
    EXPECT_EQ((*two)[1].object_class, 1);
    // An empty text is valid and gives an empty list, not a failure.
    EXPECT_TRUE(objects_of_fragment("f", "")->empty());
    auto wrong = objects_of_fragment("f", "[[objects]]\ncell = [1, 1]\n");
    ASSERT_FALSE(wrong);
    // A misspelt table name is refused rather than skipped, and the message names both the field
    // found and the one expected.
    EXPECT_NE(wrong.error().find("unknown field `objects`"), std::string::npos) << wrong.error();
    EXPECT_NE(wrong.error().find("`object`"), std::string::npos);
    // This text parses but names an unknown kind of object. Such a failure gets one fixed message
    // without details.
    EXPECT_EQ(objects_of_fragment("f", "[[object]]\nkind = \"tree\"\ncell = [1, 1]\n").error(),
              "an object the compile refuses");

    // A lone 0xff byte is not valid UTF-8. It sits in a comment at the end of the map text.
    const std::string map = HEAD + "# \xff\n";
    Package p = package_of({{"maps/m/map.toml", map}});
    Compiled c;
    // A marker that shows whether the call wrote anything: with a map name that is not in the
    // package, the text stays as it was.
    c.object_order.text = "before";
    keep_object_text(p, c, "x");
    EXPECT_EQ(c.object_order.text, "before");
    keep_object_text(p, c, "m");
    // The text kept is the whole map file, with the invalid byte replaced by U+FFFD so that the
    // result is valid UTF-8.
    EXPECT_EQ(c.object_order.text, HEAD + "# \ufffd\n");
}

// A building without a faction, which each case appends along with its other keys, since the text
// ends inside the [[building]] table. The x of 70001 is stored as 70001 - 65536 = 4465, the bytes
// 0x71, 0x11.
const std::string BUILDING =
    "[[building]]\nid = \"k\"\ntype = \"shipyard\"\nname = \"n\"\ncell = [70001, 4]\n";

TEST(PackCompile, BuildingsAreWrittenOverTheBlankRecord) {
    // A case lists just the offsets it is about; other bytes of the record are not compared.
    struct Case {
        std::string keys;
        std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> bytes;  // offset, values
    };
    // Without gold_max, the limit at 284 is four times the income, capped at 65535: 100 gives 400
    // (0x90, 1), 16383 gives 65532 (0xfc, 0xff), and 16384 would give 65536 and is capped. A size
    // keeps its low byte, so 261 becomes 5. From 337 come the faction code and that faction's row
    // of the relations. Recruits fill six slots of unit, start and max from 264: the seventh is
    // dropped, and the eighth may name an unknown unit because it is not looked up. The zero at
    // 282 shows that nothing ran past the slots.
    const std::vector<Case> cases{
        {"faction = \"player\"\nincome = 100\n",
         {{0, {0x71, 0x11, 4, 0}},
          {5, {9, 9}},
          {282, {100, 0, 0x90, 1}},
          {289, {3, 4}},
          {292, {0}},
          {294, {0}},
          {337, {1, 1, 2, 3, 4}}}},
        {"faction = \"enemy\"\nincome = 16383\n",
         {{284, {0xfc, 0xff}}, {292, {255}}, {337, {4, 9, 10, 11, 0x80}}}},
        {"faction = \"ally\"\nincome = 16384\n", {{284, {0xff, 0xff}}, {292, {255}}}},
        {"faction = \"ally\"\nincome = 16384\ngold_max = 7\n", {{284, {7, 0}}}},
        {"faction = \"ally\"\nsize = [2, 261]\n", {{289, {2, 5}}}},
        {"faction = \"ally\"\ngarrison = [{ unit = \"ka:knight\", level = 1, count = 3 }]\n",
         {{314, {1, 0, 3, 0}}}},
        {"faction = \"ally\"\nrecruit = [" +
             std::string("{ unit = \"ka:knight\", start = 1, max = 2 }, ") +
             "{ unit = \"ka:archer\", start = 3, max = 4 }, { unit = \"ka:knight\", start = 0, max "
             "= 5 }, "
             "{ unit = \"ka:knight\", start = 0, max = 0 }, { unit = \"ka:knight\", start = 0, "
             "max = 0 }, { unit = \"ka:peasant\", start = 0, max = 6 }, "
             "{ unit = \"ka:archer\", start = 0, max = 9 }, { unit = \"nobody\", start = 0, max = "
             "0 }]\n",
         {{264, {1, 1, 2, 21, 3, 4, 1, 0, 5, 1, 0, 0, 1, 0, 0, 60, 0, 6}}, {282, {0}}, {294, {1}}}},
    };
    for (const auto& c : cases) {
        const Compiled out = ok_map(HEAD + BUILDING + c.keys);
        ASSERT_EQ(out.scenario.buildings.size(), 1u) << c.keys;
        const auto& b = out.scenario.buildings[0];
        const Bytes r = bytes(b);
        for (const auto& [at, values] : c.bytes)
            EXPECT_EQ(Bytes(r.begin() + at, r.begin() + at + values.size()), values)
                << c.keys << " at " << at;
        EXPECT_EQ(b.name, "Name");
        EXPECT_EQ(b.owner_name, "");
        EXPECT_EQ(b.description, "");
    }
    // Its raw facts apply to the finished record.
    const Compiled ext = ok_map(HEAD + BUILDING +
                                "faction = \"ally\"\ndescription = \"d\"\next = { kam = { "
                                "picture_type = 3, owner_name = \"Old\" } }\n");
    const auto& b = ext.scenario.buildings[0];
    // The raw picture_type changes byte 5 alone; byte 6 keeps the 9 that the cases above also find
    // there.
    EXPECT_EQ(bytes(b)[5], 3);
    EXPECT_EQ(bytes(b)[6], 9);
    EXPECT_EQ(b.owner_name, "Old");
    EXPECT_EQ(b.description, "Desc");

    // An empty message stands for a text that is checked only in part: it must name building[0],
    // the building's index in the file counted from 0, where the other messages use its id.
    struct Failure {
        std::string keys;
        std::string message;
    };
    for (const Failure& f : std::vector<Failure>{
             {"faction = \"Enemy\"\n", "maps/m/map.toml: building `k`: faction `Enemy`"},
             {"faction = \"ally\"\ngarrison = [{ unit = \"x\", count = 1 }]\n",
              "maps/m/map.toml: building `k`: no unit `x` in the package"},
             {"faction = \"ally\"\nrecruit = [{ unit = \"ka:item/sword_winner\", start = 0, max = "
              "0 }]\n",
              "maps/m/map.toml: building `k`: `ka:item/sword_winner` is not a unit: a item "
              "cannot be a troop"},
             {"faction = \"ally\"\ndescription = \"gone\"\n",
              "maps/m/map.toml: text key `gone` has no text"},
             {"faction = \"ally\"\next = { kam = { owner_army = 256 } }\n", ""},
         }) {
        Entries e{{"maps/m/map.toml", HEAD + BUILDING + f.keys}};
        auto r = compiled(package_of(e));
        ASSERT_FALSE(r) << f.keys;
        // Each of these maps gives a single diagnostic, so looking at the first is enough.
        ASSERT_EQ(r.error().items.size(), 1u);
        if (!f.message.empty())
            EXPECT_EQ(shown(r.error())[0], f.message);
        else
            EXPECT_NE(r.error().items[0].message.find("building[0]"), std::string::npos)
                << r.error().items[0].message;
    }
}

// An [[army]] table whose end is left open for `keys`. The y of 70003 is stored as 70003 - 65536 =
// 4467, the bytes 0x73, 0x11.
std::string army(const std::string& id, const std::string& keys) {
    return "[[army]]\nid = \"" + id + "\"\nname = \"n\"\ncell = [2, 70003]\n" + keys;
}

TEST(PackCompile, ArmiesWithTheirModelsShipsAndLeaders) {
    // Four armies, one for each faction, that vary the leader, the ship and the troops: no leader
    // but troops, a leader at level 0, neither, and a leader at level 4.
    const Compiled c = ok_map(
        HEAD +
        army("a",
             "faction = \"enemy\"\nmodel = \"inactive\"\ngold = 65537\ntroops = [{ unit = "
             "\"ka:archer\", level = 3, count = 2 }]\n") +
        army("b",
             "faction = \"ally\"\nmodel = \"peasants\"\nship = \"merchant\"\nleader = { unit "
             "= \"ka:knight\", name = \"l\", level = 0 }\n") +
        army("c", "faction = \"player\"\nmodel = \"zombies\"\n") +
        army("d",
             "faction = \"neighbour\"\nmodel = \"bandits\"\nship = \"none\"\nleader = { unit "
             "= \"ka:peasant\", name = \"n\", level = 4 }\n"));
    ASSERT_EQ(c.scenario.armies.size(), 4u);
    struct Expect {
        std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> bytes;
        std::string leader_name;
    };
    // Gold keeps its low 16 bits, so 65537 becomes 1. Bytes 26 and 27 hold the leading unit and
    // its lowered level: from the leader if there is one, otherwise from the first troop, as army
    // 1 shows with 21 and 2 ahead of the same troop at 28. Byte 58 numbers the leaders from 1,
    // counting just the armies that have one, so the fourth army gets 2. Byte 59 tells a missing
    // ship (0) from ship = "none" (1). Byte 64 is the faction code, followed in the first two
    // cases by its row of the relations.
    const std::vector<Expect> expected{
        {{{0, {2, 0, 0x73, 0x11, 1, 7}},
          {17, {1, 0}},
          {26, {21, 2, 21, 2, 2}},
          {58, {0, 0}},
          {63, {1, 4, 9, 10, 11, 0x80}},
          {71, {100, 0}},
          {82, {50}}},
         ""},
        {{{4, {2, 6}}, {26, {1, 0}}, {58, {1, 2}}, {63, {0, 2, 5, 6, 7, 8}}, {72, {3}}}, "Lead"},
        {{{4, {3, 12}}, {26, {0, 0}}, {58, {0, 0}}, {64, {1}}, {72, {0}}}, ""},
        {{{4, {4, 5}}, {26, {60, 3}}, {58, {2, 1}}, {64, {3}}}, "Name"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Bytes r = bytes(c.scenario.armies[i]);
        for (const auto& [at, values] : expected[i].bytes)
            EXPECT_EQ(Bytes(r.begin() + at, r.begin() + at + values.size()), values)
                << "army " << i << " at " << at;
        EXPECT_EQ(c.scenario.armies[i].name, "Name");
        EXPECT_EQ(c.scenario.armies[i].leader_name, expected[i].leader_name);
    }
    // Leaders are collected in the order of the armies, with their text resolved and their unit
    // number. The header repeats the units from offset 239, and an unused slot is 0.
    EXPECT_EQ(c.scenario.named_characters,
              (std::vector<ka::kam::NamedCharacter>{{"Lead", 1}, {"Name", 60}}));
    const Bytes h = bytes(c.scenario.header);
    EXPECT_EQ(Bytes(h.begin() + 239, h.begin() + 242), (Bytes{1, 60, 0}));

    struct Failure {
        std::string keys;
        std::string message;
    };
    // Models, like factions, are matched exactly, so "Feudal" is refused. A unit that fails inside
    // the leader is marked "leader:", while a missing text is reported by its key without naming
    // the army.
    for (const Failure& f : std::vector<Failure>{
             {"faction = \"foe\"\nmodel = \"feudal\"\n", "army `x`: faction `foe`"},
             {"faction = \"enemy\"\nmodel = \"Feudal\"\n", "army `x`: model `Feudal`"},
             {"faction = \"enemy\"\nmodel = \"feudal\"\nship = \"raft\"\n", "army `x`: ship"},
             {"faction = \"enemy\"\nmodel = \"feudal\"\ntroops = [{ unit = \"q\", count = 1 }]\n",
              "army `x`: no unit `q` in the package"},
             {"faction = \"enemy\"\nmodel = \"feudal\"\nleader = { unit = \"q\", name = \"l\" }\n",
              "army `x`: leader: no unit `q` in the package"},
             {"faction = \"enemy\"\nmodel = \"feudal\"\nleader = { unit = \"ka:knight\", name = "
              "\"gone\" }\n",
              "text key `gone` has no text"},
         }) {
        Entries e{{"maps/m/map.toml", HEAD + army("x", f.keys)}};
        auto r = compiled(package_of(e));
        ASSERT_FALSE(r) << f.keys;
        EXPECT_EQ(shown(r.error()), (std::vector<std::string>{"maps/m/map.toml: " + f.message}));
    }
}

TEST(PackCompile, NamedCharactersFromLeadersOrTheRawList) {
    std::string leaders;
    // All 33 leaders have the same unit and name, and each still takes an entry of its own, so
    // equal leaders are not merged and the limit of 32 is passed by one.
    for (int i = 0; i < 33; ++i)
        leaders += army("a" + std::to_string(i),
                        "faction = \"enemy\"\nmodel = \"feudal\"\nleader "
                        "= { unit = \"ka:knight\", name = \"l\" }\n");
    Entries e{{"maps/m/map.toml", HEAD + leaders}};
    auto r = compiled(package_of(e));
    ASSERT_FALSE(r);
    EXPECT_EQ(
        shown(r.error()),
        (std::vector<std::string>{"maps/m/map.toml: 33 named characters: a scenario holds 32"}));

    // With a raw list, the map gives the named characters itself. The list is not sorted or
    // rebuilt from the leaders, and `ext` has to stand before the first [[army]] table to stay a
    // top-level key.
    const std::string raw = HEAD +
                            "ext = { kam = { named_characters = [{ unit = 60, name = \"n\" }, { "
                            "unit = 1, name = \"d\" }, { unit = 1, name = \"l\" }] } }\n";
    const std::string first = army("f",
                                   "faction = \"enemy\"\nmodel = \"feudal\"\nleader = { unit "
                                   "= \"ka:knight\", name = \"l\" }\n");
    const std::string plain = army("p", "faction = \"enemy\"\nmodel = \"feudal\"\n");
    const Compiled c = ok_map(raw + plain + first);
    EXPECT_EQ(c.scenario.armies[0].named, 0);
    // The leader is found in the raw list by unit and name together. Entry 2 has the same unit but
    // the name "Desc", so the match is entry 3, counted from 1. The army without a leader keeps 0.
    EXPECT_EQ(c.scenario.armies[1].named, 3);
    EXPECT_EQ(c.scenario.named_characters,
              (std::vector<ka::kam::NamedCharacter>{{"Name", 60}, {"Desc", 1}, {"Lead", 1}}));
    EXPECT_EQ(c.scenario.header.named_slots[2], 1);

    // The name matches entry 3, but the unit is the archer and not the knight, so no entry fits.
    // The leader is refused rather than added to the list, and the message counts armies from 0.
    const std::string unmatched = army("u",
                                       "faction = \"enemy\"\nmodel = \"feudal\"\nleader = { "
                                       "unit = \"ka:archer\", name = \"l\" }\n");
    Entries bad{{"maps/m/map.toml", raw + plain + unmatched}};
    auto miss = compiled(package_of(bad));
    ASSERT_FALSE(miss);
    EXPECT_EQ(shown(miss.error()),
              (std::vector<std::string>{
                  "maps/m/map.toml: army[1] leader is not in the raw named_characters list"}));
}

// The y of 70000 is stored as 4464, the bytes 0x70, 0x11.
std::string point(const std::string& keys) {
    return "[[point]]\ncell = [3, 70000]\n" + keys;
}

TEST(PackCompile, PointsAndTheVictoryEvent) {
    // Four points: one active with a radius, two plain ones, and one whose raw serial number
    // replaces the usual value.
    const std::string points = point("active = true\nradius = 7\n") + point("") + point("") +
                               point("ext = { kam = { serial = 513 } }\n");
    // Enemies stand at places 2 and 4 between allies, so the targets of defeat_all must be picked
    // by faction. The last army is an ally whose raw record is given faction code 4, the code of
    // an enemy.
    const std::string enemies = army("e1", "faction = \"ally\"\nmodel = \"feudal\"\n") +
                                army("e2", "faction = \"enemy\"\nmodel = \"feudal\"\n") +
                                army("e3", "faction = \"ally\"\nmodel = \"feudal\"\n") +
                                army("e4", "faction = \"enemy\"\nmodel = \"feudal\"\n") +
                                army("e5",
                                     "faction = \"ally\"\nmodel = \"feudal\"\next = { kam = "
                                     "{ faction = 4 } }\n");
    const std::string buildings =
        "[[building]]\nid = \"b1\"\ntype = \"fort\"\nname = \"n\"\ncell = [3, 3]\nfaction = "
        "\"ally\"\n[[building]]\nid = \"b2\"\ntype = \"fort\"\nname = \"n\"\ncell = [3, 3]\n"
        "faction = \"ally\"\n";
    // The searched line must match HEAD exactly, as in the other helpers of this kind.
    const auto with_victory = [&](const std::string& victory) {
        std::string m = HEAD;
        const std::string v = "victory = { kind = \"defeat_all\" }\n";
        m.replace(m.find(v), v.size(), victory);
        return m;
    };
    // `points` is the number of points expected in the scenario; zero leaves the points unchecked.
    struct Case {
        std::string victory;
        std::string body;
        std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> event;
        std::size_t points = 0;
    };
    // For armies, byte 66 is 1 and the targets follow by number: 2 and 4 for defeat_all, 3 for
    // `e3`. With no enemy the event is still written, without targets. A capture puts the
    // building's number at offset 30, so `b2` gives 2. A reach goal adds a point of its own after
    // the four of the map, which makes five.
    const std::vector<Case> cases{
        {"victory = { kind = \"defeat_all\", message = \"d\" }\n",
         enemies,
         {{1, {1}}, {29, {0, 0, 0, 0, 0, 0, 0}}, {66, {1, 2, 4}}}},
        {"victory = { kind = \"defeat_all\" }\n",
         army("one", "faction = \"ally\"\nmodel = \"feudal\"\n") +
             army("e", "faction = \"enemy\"\nmodel = \"feudal\"\n"),
         {{66, {1, 2, 0}}}},
        {"victory = { kind = \"defeat_all\" }\n", "", {{66, {1, 0, 0}}}},
        {"victory = { kind = \"defeat_army\", army = \"e3\" }\n", enemies, {{66, {1, 3, 0}}}},
        {"victory = { kind = \"capture\", building = \"b2\" }\n",
         buildings,
         {{1, {1}}, {29, {1, 2, 0, 0, 1, 0, 0}}, {66, {0, 0, 0}}}},
        {"victory = { kind = \"reach\", cell = [6, 7] }\n",
         points,
         {{1, {2}}, {29, {0, 0, 0, 0, 0, 0, 0}}, {66, {0, 0, 0}}},
         5},
    };
    for (const auto& c : cases) {
        const Compiled out = ok_map(with_victory(c.victory) + c.body);
        ASSERT_EQ(out.scenario.events.size(), 1u);
        const auto& e = out.scenario.events[0];
        // The event's title is the map's title with a fixed suffix, so it does not come from a
        // text key of its own.
        EXPECT_EQ(e.title, "Dale#VICTORY");
        EXPECT_EQ(e.question, "");
        // The message is optional: a case without one must give an empty string, not an error.
        EXPECT_EQ(e.message, c.victory.find("message") != std::string::npos ? "Desc" : "");
        const Bytes r = bytes(e);
        for (const auto& [at, values] : c.event)
            EXPECT_EQ(Bytes(r.begin() + at, r.begin() + at + values.size()), values)
                << c.victory << " at " << at;
        // The event's time is the start of the scenario clock, whatever date the map has.
        EXPECT_EQ(u32_at(r, 2), out.scenario.header.clock_start);
        EXPECT_EQ(r[82], 201);
        EXPECT_EQ(r[141], 1);
        // The header refers to events by number from 1, and the victory event is the first.
        EXPECT_EQ(out.scenario.header.victory_event, 1);
        if (c.points) {
            ASSERT_EQ(out.scenario.points.size(), c.points);
            const Bytes p = bytes(out.scenario.points[0]);
            // Byte 4 is the point's number from 1. Byte 5 is 8 for an active point and 9 for an
            // inactive one, and byte 40 is 1 or 0 to match. The radius is at 38.
            EXPECT_EQ(Bytes(p.begin(), p.begin() + 10),
                      (Bytes{3, 0, 0x70, 0x11, 1, 8, 0, 0, 0, 0}));
            EXPECT_EQ(Bytes(p.begin() + 38, p.begin() + 41), (Bytes{7, 0, 1}));
            const Bytes inactive = bytes(out.scenario.points[1]);
            EXPECT_EQ(inactive[4], 2);
            EXPECT_EQ(inactive[5], 9);
            EXPECT_EQ(inactive[40], 0);
            // The raw serial of 513 spans two bytes, 1 and 2, so storing just the low byte would
            // show.
            EXPECT_EQ(u16_at(bytes(out.scenario.points[3]), 6), 513u);
            const Bytes reach = bytes(out.scenario.points[4]);
            // The added point has the goal's cell (6, 7) and the next free number, 5. It is
            // inactive, and it differs from the map's own points at bytes 8 and 39, which are 1
            // here.
            EXPECT_EQ(Bytes(reach.begin(), reach.begin() + 10),
                      (Bytes{6, 0, 7, 0, 5, 9, 0, 0, 1, 0}));
            EXPECT_EQ(Bytes(reach.begin() + 38, reach.begin() + 41), (Bytes{0, 1, 0}));
        }
    }
    struct Failure {
        std::string victory;
        std::string report;
    };
    // References in the victory goal are exact in case, so "E3" does not find `e3`. The kind "kam"
    // takes its events from a separate file and cannot do without it.
    for (const Failure& f : std::vector<Failure>{
             {"victory = { kind = \"defeat_army\", army = \"E3\" }\n",
              "maps/m/map.toml: victory: no army `E3`"},
             {"victory = { kind = \"capture\", building = \"b3\" }\n",
              "maps/m/map.toml: victory: no building `b3`"},
             {"victory = { kind = \"kam\" }\n",
              "maps/m/map.toml: victory: kind = \"kam\" needs `events.kam.toml` in the map folder"},
             {"victory = { kind = \"defeat_all\", message = \"gone\" }\n",
              "maps/m/map.toml: text key `gone` has no text"},
         }) {
        Entries e{{"maps/m/map.toml", with_victory(f.victory) + enemies + buildings}};
        auto r = compiled(package_of(e));
        ASSERT_FALSE(r) << f.victory;
        EXPECT_EQ(shown(r.error()), (std::vector<std::string>{f.report}));
    }
}

TEST(PackCompile, RawEventsAndTheirNumbersInTheHeader) {
    // Writes n events with the kinds 1 to n, so an event's kind shows its place in the file.
    const auto events = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "[[event]]\nkind = " + std::to_string(i + 1) + "\n";
        return s;
    };
    // Event texts are found by key and by index from 0: event.0.title belongs to the first event.
    // Events without such a key get empty strings, as the checks on the question of event 0 show.
    const std::string texts =
        "m.title = \"Dale\"\nevent.0.title = \"T0\"\nevent.0.message = "
        "\"M0\"\nevent.1.question = \"Q1\"\n";
    // `ext` is added at the end of HEAD while the text is still at top level; the callers append
    // their tables after it.
    const auto map_with = [](const std::string& ext, const std::string& kind) {
        std::string m = HEAD + "ext = { kam = { " + ext + " } }\n";
        const std::string v = "victory = { kind = \"defeat_all\" }\n";
        m.replace(m.find(v), v.size(), "victory = { kind = \"" + kind + "\" }\n");
        return m;
    };
    const Compiled c = ok_map(map_with("victory_event = 3, defeat_event = 2", "kam") + point(""),
                              {{"maps/m/events.kam.toml", events(3)}, {"texts/en.toml", texts}});
    ASSERT_EQ(c.scenario.events.size(), 3u);
    EXPECT_EQ(c.scenario.events[0].title, "T0");
    EXPECT_EQ(c.scenario.events[0].question, "");
    EXPECT_EQ(c.scenario.events[0].message, "M0");
    EXPECT_EQ(c.scenario.events[1].question, "Q1");
    EXPECT_EQ(c.scenario.events[2].kind, 3);
    // These two numbers count from 1, unlike the text keys, so 3 means the last of the three
    // events and is still in range.
    EXPECT_EQ(c.scenario.header.victory_event, 3);
    EXPECT_EQ(c.scenario.header.defeat_event, 2);
    // The map's own point is the only one: raw events add no point of their own.
    EXPECT_EQ(c.scenario.points.size(), 1u);
    // Any kind: no targets, no point.
    const Compiled reach =
        ok_map(map_with("", "defeat_all").replace(0, 0, ""),
               {{"maps/m/events.kam.toml", events(1)}, {"texts/en.toml", texts}});
    // When the raw file exists it supplies the events even for defeat_all, so there is one event
    // and not an extra one for the goal. The map set no victory_event, and the header therefore
    // holds 0.
    EXPECT_EQ(reach.scenario.events.size(), 1u);
    EXPECT_EQ(reach.scenario.header.victory_event, 0);

    struct Failure {
        int events;
        std::string ext;
        std::string message;
    };
    // Both numbers lie one past the end of the list. In the second case the victory event is
    // valid, so the report is about the defeat event alone.
    for (const Failure& f : std::vector<Failure>{
             {1, "victory_event = 2",
              "[ext.kam] victory_event is 2, but the events file holds 1 event"},
             {3, "victory_event = 3, defeat_event = 4",
              "[ext.kam] defeat_event is 4, but the events file holds 3 events"},
         }) {
        Entries e{{"maps/m/map.toml", map_with(f.ext, "kam")},
                  {"maps/m/events.kam.toml", events(f.events)},
                  {"texts/en.toml", texts}};
        auto r = compiled(package_of(e));
        ASSERT_FALSE(r) << f.ext;
        EXPECT_EQ(shown(r.error()), (std::vector<std::string>{"maps/m/map.toml: " + f.message}));
    }
}

TEST(PackCompile, TheStoryResolvesThroughTheMapsNames) {
    const std::string army_a = army("a", "faction = \"enemy\"\nmodel = \"feudal\"\n");
    const std::string army_b = army("b", "faction = \"enemy\"\nmodel = \"feudal\"\n");
    const Package p =
        package_of({{"maps/m/map.toml", HEAD + army_a + army_b},
                    {"triggers/t.toml",
                     "[[trigger]]\nid = 'go'\nwhen = { event = 'army_defeated', army = "
                     "'b' }\nthen = [{ give_gold = 5 }]\n"}});
    // The package must load without diagnostics first; otherwise a trigger file that failed to
    // parse could be taken for a failure to resolve names.
    ASSERT_TRUE(p.report.items.empty()) << p.report.to_text();
    const Compiled c = ok(p);
    // The story is compiled with the names of the map compiled from the same package, so the
    // numbers in it refer to that map's armies.
    auto story =
        rules::triggers::compile::compile(p.story(), "en", "m", c.names, 1, pack::aliases::table());
    ASSERT_TRUE(story);
    ASSERT_EQ(story->triggers.size(), 1u);
    // get_if gives null when the trigger holds another kind of condition, which the assert below
    // catches before the value is read.
    const auto* defeated = std::get_if<rules::triggers::ArmyDefeated>(&story->triggers[0].when);
    ASSERT_NE(defeated, nullptr);
    // Army `b` is the second in the map, so the trigger must hold 2.
    EXPECT_EQ(defeated->army, 2);
    // The base resolver answers nothing: the same story does not compile.
    EXPECT_FALSE(rules::triggers::compile::compile(p.story(), "en", "m", pack::resolve::Resolve{},
                                                   1, pack::aliases::table()));
}

}  // namespace compile_test
}  // namespace
