// The package check: its order, the layout and manifest, units and items,
// the trial compile's story errors, raw-data tables and battle rules, and
// compile_with behind it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pack/check/check.h"
#include "pack/compile/compile.h"
#include "pack/diag/codes.h"
#include "pack/load/package.h"
#include "pack/open/with.h"
#include "pack/terrain/terrain.h"
#include "rules/content/content.h"

namespace {
namespace package_check_test {

using pack::load::Package;
using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string MANIFEST =
    "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"Elves\"\n"
    "author = \"Ann\"\nlicense = \"MIT\"\n";
// The text ends inside the `[[army]]` table. A key appended to it becomes a key of army `e`, which
// the battle test relies on, while a key for the map itself has to be inserted before `[[army]]`.
const std::string MAP =
    "title = \"t\"\nstart_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
    "victory = { kind = \"defeat_all\" }\n"
    "[[army]]\nid = \"e\"\nname = \"t\"\ncell = [5, 5]\nfaction = \"enemy\"\nmodel = "
    "\"feudal\"\ntroops = [{ unit = \"ka:swordsman\", count = 5 }]\n";

// 2500 is 50 × 50, one code per cell. The encoded bytes go into a string because Entries holds
// file contents as strings, and the encoder's result is dereferenced at once, so the grid has to
// be one it accepts.
std::string picture() {
    pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
    auto png = pack::terrain::encode(g, pack::terrain::Palette{});
    return std::string(png->begin(), png->end());
}

// Goes through Package::parse, so the check sees the tables and lines that parsing yields. Just
// the first half of the result is used: what parse hands back beside the package does not reach a
// test.
Package package_of(const Entries& entries) {
    pack::files::Files f;
    for (const auto& [path, text] : entries)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return Package::parse(std::move(f)).first;
}

// A package with a manifest, texts and map m, plus `more`.
Package good_package(Entries more = {}) {
    Entries e{{"package.toml", MANIFEST},
              {"texts/en.toml", "t = \"T\"\nElves = \"Elves\"\n"},
              {"maps/m/map.toml", MAP},
              {"maps/m/terrain.png", picture()}};
    // An entry whose path is already there replaces the text instead of adding a second file,
    // which lets a test swap the manifest or map.toml and keep the rest. Of two entries in `more`
    // with the same path, the later one wins.
    for (auto& m : more) {
        const auto same =
            std::find_if(e.begin(), e.end(), [&](auto& x) { return x.first == m.first; });
        if (same != e.end())
            same->second = m.second;
        else
            e.push_back(m);
    }
    return package_of(e);
}

// "E file:line: message | hint | code", parts left out when absent.
std::vector<std::string> shown(const pack::diag::Report& report) {
    std::vector<std::string> out;
    for (const auto& d : report.items) {
        // A severity other than Error prints as W.
        std::string s = d.severity == pack::diag::Severity::Error ? "E " : "W ";
        s += d.file;
        // With file and line the result starts like `E package.toml:3: `; a finding with an empty
        // file and no line starts with `E : `.
        if (d.line) s += ":" + std::to_string(*d.line);
        s += ": " + d.message;
        if (d.hint) s += " | " + *d.hint;
        if (d.code) s += " | " + *d.code;
        out.push_back(std::move(s));
    }
    return out;
}

// Keeps the order of the report, so a test that compares whole lists also pins the order in which
// the check reports.
std::vector<std::string> checked(const Package& p) {
    return shown(pack::check::check(p));
}

// The lines of `all` that hold `part`.
std::vector<std::string> with(const std::vector<std::string>& all, std::string_view part) {
    // Searches the whole rendered line, so `part` may match the file, the message, the hint or the
    // code.
    std::vector<std::string> out;
    for (const auto& s : all)
        if (s.find(part) != std::string::npos) out.push_back(s);
    return out;
}

// The empty list rules out warnings as well as errors. Tests that start from good_package lean on
// this: were the base not silent, their counts would include findings they did not cause.
TEST(PackCheck, AGoodPackageHasNothingToReport) {
    EXPECT_EQ(checked(good_package()), std::vector<std::string>{});
}

TEST(PackCheck, AnEmptyPackageLacksItsManifestThenItsTexts) {
    const auto r = checked(package_of({}));
    // More findings may follow these two. The size is asserted first because indexing past the end
    // of a vector is undefined.
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0], "E : package.toml is missing | every package has a package.toml at its top");
    EXPECT_EQ(r[1],
              "E : the package has no texts/<lang>.toml | add texts/en.toml (or any one "
              "language) with the texts the package uses");
}

// Case counts in names, so `Maps` is unknown beside `maps/`. The two files under docs/ give one
// warning for the directory, .hidden/x gives nothing, and gaps.md is not called unknown either. An
// unknown entry is a warning, whereas an .ini file inside the known directory art/ is an error.
TEST(PackCheck, TheLayoutNamesEachUnknownEntryOnce) {
    const auto r = checked(good_package({{"Maps/a.toml", "x"},
                                         {"docs/a.md", "x"},
                                         {"docs/b.md", "x"},
                                         {".hidden/x", "x"},
                                         {"art/x.ini", "x"},
                                         {"gaps.md", "x"}}));
    const std::string hint =
        " | the top level holds: package.toml, README.md, LICENSE, texts/ "
        "units/ items/ maps/ dialogs/ triggers/ art/ scripts/";
    // Comparing the full list is what shows that docs is named once and gaps.md not at all.
    EXPECT_EQ(
        with(r, "unknown entry"),
        (std::vector<std::string>{
            "W Maps: unknown entry `Maps`: it is not part of the package and is not read" + hint,
            "W docs: unknown entry `docs`: it is not part of the package and is not read" + hint}));
    EXPECT_EQ(with(r, "E art/"), (std::vector<std::string>{
                                     "E art/x.ini: original game files are not allowed in a "
                                     "package | remove it: a package refers to the base game with "
                                     "ka: ids and never ships its files"}));
    EXPECT_TRUE(with(r, "hidden").empty());
}

TEST(PackCheck, TheManifestFieldsAtTheirLines) {
    const std::string manifest =
        "id = \"Elves\"\nversion = \"0.1\"\nformat = 2\ntitle = \"Elves\"\nauthor = \"Ann\"\n"
        "license = \"mit\"\nbase = \"Rizorudur\"\nrules = \"lua\"\nrequires = [\"x\", \"@1\"]\n";
    const auto r = checked(good_package({{"package.toml", manifest}}));
    const auto at = with(r, "package.toml");
    // Another count ends the test here, since the code below indexes up to 7; the full report is
    // printed to show what came instead.
    ASSERT_EQ(at.size(), 8u) << testing::PrintToString(r);
    EXPECT_EQ(at[0], "E package.toml:3: format is 2; this Morvek reads format 1 | set format = 1");
    EXPECT_EQ(at[1],
              "E package.toml:6: license is \"mit\"; packages are MIT-licensed | set "
              "license = \"MIT\"");
    EXPECT_EQ(at[2],
              "E package.toml:2: version \"0.1\" is not x.y.z | use three numbers, e.g. "
              "\"0.1.0\"");
    EXPECT_EQ(at[3],
              "E package.toml:1: id \"Elves\" is not a package id | use lowercase "
              "letters, digits and -, e.g. \"hello-story\"");
    EXPECT_EQ(at[4],
              "E package.toml:8: rules \"lua\": only the ka ruleset exists yet | set "
              "rules = \"ka\" or leave it out");
    EXPECT_EQ(at[5],
              "W package.toml:7: base \"Rizorudur\" is not one of hearth-update, "
              "rizorudur | check the name of the base package");
    EXPECT_EQ(at[6].rfind("E package.toml:9: requires: ", 0), 0u) << at[6];
    EXPECT_EQ(at[7].rfind("E package.toml:9: requires: ", 0), 0u) << at[7];
}

// The same raw tables are reported in two ways. Without `imported_from`, each `ext.kam` is named
// with its record; with it, the map gets a single line that counts them. The foreign key `old` is
// reported in both cases.
TEST(PackCheck, RawDataTablesByPackageKind) {
    std::string map = MAP;
    // Before `[[army]]` the `ext` belongs to the map; after that header TOML would give it to the
    // army.
    map.insert(map.find("[[army]]"), "ext = { kam = { scenario_kind = 1 }, old = 1 }\n");
    // The building's `kam` table is empty and still counts as used.
    map +=
        "[[building]]\nid = \"b\"\ntype = \"fort\"\nname = \"t\"\ncell = [9, 9]\nfaction = "
        "\"ally\"\next = { kam = {} }\n";
    // No manifest: no trial compile, and every key named with its table.
    const auto hand = checked(package_of({{"texts/en.toml", "t = \"T\"\nElves = \"Elves\"\n"},
                                          {"maps/m/map.toml", map},
                                          {"maps/m/terrain.png", picture()}}));
    const std::string kam_hint =
        " | the importer wrote this table; hand-editing it changes "
        "facts the format cannot hold yet";
    const std::string key_hint = " | remove the key or rename it to kam";
    // The map comes before the building, and `kam` before `old`. The part `ext` would also match a
    // finding on texts/en.toml, so equality shows that there is none.
    EXPECT_EQ(with(hand, "ext"),
              (std::vector<std::string>{
                  "W maps/m/map.toml: map `m`, map: ext.kam is used: the package comes from an "
                  "import and it is not editable yet" +
                      kam_hint,
                  "W maps/m/map.toml: map `m`, map: the ext key `old` is not `kam`: the format "
                  "has only `kam`" +
                      key_hint,
                  "W maps/m/map.toml: map `m`, building: ext.kam is used: the package comes from "
                  "an import and it is not editable yet" +
                      kam_hint}));
    const auto imported = checked(good_package(
        {{"package.toml", MANIFEST + "imported_from = \"a.KAm\"\n"}, {"maps/m/map.toml", map}}));
    EXPECT_EQ(with(imported, "ext key"),
              (std::vector<std::string>{"W maps/m/map.toml: map `m`: the ext key `old` is not "
                                        "`kam`: the format has only `kam`" +
                                        key_hint}));
    // The 2 records are the map's own `ext.kam` and the building's; the key `old` does not add to
    // the count.
    EXPECT_EQ(with(imported, "keeps raw"),
              (std::vector<std::string>{
                  "W maps/m/map.toml: map `m` keeps raw .KAm data in 2 records: they are not "
                  "editable yet | the importer wrote these tables; hand-editing them changes "
                  "facts the format cannot hold yet"}));
}

TEST(PackCheck, StoryErrorPlacesAndTheSeed) {
    struct Case {
        std::string location;
        std::string file;
        std::optional<std::uint32_t> line;
    };
    // `+7` is read as 7. 4294967296 is 2^32, one more than a 32-bit line can hold, and counts as
    // no number instead of wrapping to 0.
    for (const Case& c : std::vector<Case>{{"triggers/a.toml:12", "triggers/a.toml", 12},
                                           {"triggers/a.toml:+7", "triggers/a.toml", 7},
                                           {"a:b:3", "a:b", 3},
                                           {"triggers/a.toml", "triggers/", std::nullopt},
                                           {"triggers/a.toml:x", "triggers/", std::nullopt},
                                           {"triggers/a.toml:", "triggers/", std::nullopt},
                                           {"t:4294967296", "triggers/", std::nullopt}}) {
        const auto [file, line] = pack::check::place_of(c.location);
        EXPECT_EQ(file, c.file) << c.location;
        EXPECT_EQ(line, c.line) << c.location;
    }
    // FNV-1a in 64 bits, its low half made odd.
    const auto fnv = [](const std::string& s) {
        // Calculated apart from story_seed, so a change there to the hash or to the joined text
        // makes the comparison fail.
        std::uint64_t h = 0xcbf29ce484222325ull;
        // The loop variable is unsigned on purpose of the arithmetic: a signed char of 0x80 or
        // more would be sign-extended and would change the upper bits of h too.
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
        // The cast keeps the low 32 bits and `| 1u` sets the lowest one, so the seed cannot be 0.
        return static_cast<std::uint32_t>(h) | 1u;
    };
    // The hashed text is package, map and `1` joined by slashes: `elves/m/1`, or `//1` for two
    // empty names.
    for (const auto& [p, m] : std::vector<std::pair<std::string, std::string>>{
             {"elves", "m"}, {"", ""}, {"hello-story", "north_coast"}})
        EXPECT_EQ(pack::check::story_seed(p, m), fnv(p + "/" + m + "/1"));
}

TEST(PackCheck, StoryErrorsOfTheTrialCompileAreReportedOnce) {
    // The trigger names an army the maps do not have; both maps compile.
    const std::string trigger =
        "[[trigger]]\nid = 'go'\nwhen = { event = 'army_defeated', army "
        "= 'ghost' }\nthen = [{ give_gold = 5 }]\n";
    // Map n has the same text as m, so one faulty trigger is compiled for two maps and would give
    // two equal errors if they were not merged.
    const Package p = good_package({{"maps/n/map.toml", MAP},
                                    {"maps/n/terrain.png", picture()},
                                    {"triggers/a.toml", trigger}});
    const auto r = checked(p);
    // The story compiler's error, met on both maps, is reported once, with
    // its code and the first sentence of the code's explanation, which runs
    // over two lines, as hint.
    const auto coded = with(r, "| T004");
    ASSERT_EQ(coded.size(), 1u) << testing::PrintToString(r);
    EXPECT_EQ(coded[0],
              "E triggers/a.toml:1: no army `ghost`: a spawn_army of this package or a scenario "
              "army | A trigger refers to a unit, item, army, building or text key that the "
              "package or the install does not define. | T004")
        << testing::PrintToString(r);
}

TEST(PackCheck, TheTrialCompileRepeatsNoFindingOfTheTriggerChecks) {
    // The trigger checks name the unknown dialog; the compile meets it again
    // at the same place with the same code.
    const std::string trigger =
        "[[trigger]]\nid = 'go'\nwhen = { event = 'game_start' }\n"
        "then = [{ dialog = 'farewell' }]\n";
    const auto r = checked(good_package({{"triggers/a.toml", trigger}}));
    const auto coded = with(r, "no dialog `farewell`");
    // The filter goes by the message, so a second report of the same dialog under another code
    // would be counted as well.
    ASSERT_EQ(coded.size(), 1u) << testing::PrintToString(r);
    EXPECT_EQ(coded[0].rfind("E triggers/a.toml:1: no dialog `farewell` | ", 0), 0u) << coded[0];
}

TEST(PackCheck, TheTrialCompileLeavesWhatIsNotBuiltYetToTheStoryCheck) {
    const std::string trigger =
        "[[trigger]]\nid = 'look'\nwhen = { event = 'game_start' }\n"
        "then = [{ hero_figure = 'default' }]\n";
    const auto r = checked(good_package({{"triggers/a.toml", trigger}}));
    // The story check names it once, as T005; the trial compile's own T005
    // for it is skipped.
    EXPECT_EQ(with(r, "hero_figure").size(), 1u) << testing::PrintToString(r);
    // Counting by code too catches a second T005 whose text does not mention hero_figure.
    EXPECT_EQ(with(r, "| T005").size(), 1u);
}

TEST(PackCheck, BattleRules) {
    // `lua:duel` is looked up as scripts/duel.lua among these paths. No value means that the rule
    // is good; otherwise the value is the message.
    const pack::check::Scripts scripts{"scripts/duel.lua"};
    EXPECT_EQ(pack::check::rules_problem(scripts, "ka"), std::nullopt);
    EXPECT_EQ(pack::check::rules_problem(scripts, "lua:duel"), std::nullopt);
    // A prefix without a script name is refused as malformed, not as a missing file. `Ka` below
    // fails because case counts.
    EXPECT_EQ(pack::check::rules_problem(scripts, "lua:"),
              "the battle `lua:` is not `ka` or `lua:<script>`");
    EXPECT_EQ(pack::check::rules_problem(scripts, "Ka"),
              "the battle `Ka` is not `ka` or `lua:<script>`");
    EXPECT_EQ(pack::check::rules_problem({}, "lua:duel"), "the package has no scripts/duel.lua");

    // MAP ends inside its army table, so the battle is the army's and the finding names army `e`.
    const std::string map = MAP + "battle = \"lua:duel\"\n";
    const auto missing = checked(good_package({{"maps/m/map.toml", map}}));
    const std::string hint =
        " | a battle is `ka` or `lua:<script>` with scripts/<script>.lua in the package";
    // The hint contains the word `battle`, so a count of one rules out a second complaint about
    // the same key.
    EXPECT_EQ(with(missing, "battle").size(), 1u);
    EXPECT_EQ(with(missing, "duel"),
              (std::vector<std::string>{"E maps/m/map.toml: map `m`, army `e`: the package has "
                                        "no scripts/duel.lua" +
                                        hint}));
    // The byte 0xFF cannot occur in UTF-8 text. The file is in the package, yet the battle check
    // reports the script as absent.
    const auto bad_script =
        checked(good_package({{"maps/m/map.toml", map}, {"scripts/duel.lua", "\xff"}}));
    EXPECT_EQ(with(bad_script, "no scripts/duel.lua").size(), 1u);
    const auto good = checked(good_package({{"maps/m/map.toml", map}, {"scripts/duel.lua", "x"}}));
    EXPECT_TRUE(with(good, "duel").empty());
}

// A table takes four lines here; the numbers at the right give the line of its header, where its
// findings are placed.
TEST(PackCheck, UnitAndItemIdsAndBases) {
    const std::string units =
        "[[unit]]\nid = \"knight\"\nbase = \"ka:knight\"\nname = \"t\"\n"    // 1
        "[[unit]]\nid = \"knight\"\nbase = \"ka:knigt\"\nname = \"t\"\n"     // 5
        "[[unit]]\nid = \"Bad\"\nbase = \"nobody\"\nname = \"t\"\n"          // 9
        "[[unit]]\nid = \"s\"\nbase = \"ka:spell/healing\"\nname = \"t\"\n"  // 13
        "[[unit]]\nid = \"f\"\nbase = \"other-pack:ogre\"\nname = \"t\"\n"   // 17
        "[[unit]]\nid = \"g\"\nbase = \"elves:knight\"\nname = \"t\"\n";     // 21
    const std::string items = "[[item]]\nid = \"i\"\nbase = \"ka:knight\"\nname = \"t\"\n";
    const auto r = checked(good_package({{"units/a.toml", units}, {"items/a.toml", items}}));
    const auto at = [&](std::string_view file) { return with(r, file); };
    // Findings on ids come first, then those on bases, by line within each group. The second table
    // therefore appears twice, as a duplicate id and as an unknown base: a fault in the id does
    // not keep the base from being checked. For `ka:spell/healing` the near aliases are sought
    // with `healing`, without the prefix.
    EXPECT_EQ(at("units/a.toml"),
              (std::vector<std::string>{
                  "E units/a.toml:5: duplicate unit id `knight` | already defined at "
                  "units/a.toml:1",
                  "E units/a.toml:9: unit id \"Bad\" is not valid | use lowercase letters, digits "
                  "and _, e.g. dawn_knight",
                  "E units/a.toml:5: unknown base `ka:knigt`: no unit has the alias `knigt` | " +
                      pack::check::suggestions_hint(pack::refs::Alias::Kind::Unit, "knigt"),
                  "E units/a.toml:9: base `nobody`: no unit with this id in the package | define "
                  "it in units/*.toml, or base on a ka: alias",
                  "E units/a.toml:13: a unit can only be based on a unit, not on "
                  "`ka:spell/healing` | " +
                      pack::check::suggestions_hint(pack::refs::Alias::Kind::Unit, "healing"),
                  "E units/a.toml:17: base `other-pack:ogre`: package `other-pack` is not in "
                  "requires | add \"other-pack@^1.0\" to requires in package.toml",
                  "E units/a.toml:21: base `elves:knight` names this package | write it as "
                  "`knight`"}))
        << testing::PrintToString(r);
    // No alias of the built-in table is both a unit's and an item's, so the
    // hint is the nearest item aliases.
    EXPECT_EQ(at("items/a.toml"),
              (std::vector<std::string>{
                  "E items/a.toml:1: an item can only be based on an item, not on `ka:knight` | " +
                  pack::check::suggestions_hint(pack::refs::Alias::Kind::Item, "knight")}));
    // The lists above take their hints from suggestions_hint itself and could not notice a wrong
    // one; here the text is literal.
    EXPECT_EQ(pack::check::suggestions_hint(pack::refs::Alias::Kind::Unit, "knigt")
                  .rfind("closest: ka:knight", 0),
              0u);
    EXPECT_EQ(pack::check::suggestions_hint(pack::refs::Alias::Kind::Unit, "qqqqqqqqqqqq"),
              "no alias is close; the table is data/pack/ka-aliases.toml (Latin names of the "
              "English titles)");

    // Another package in `requires`, any version, or no manifest: no finding.
    const auto required = checked(good_package(
        {{"package.toml", MANIFEST + "requires = [\"other-pack@~2\"]\n"},
         {"units/a.toml", "[[unit]]\nid = \"f\"\nbase = \"other-pack:ogre\"\nname = \"t\"\n"}}));
    // The required range `~2` differs from the `^1.0` that the hint above proposes, and still
    // nothing is reported: naming the package is enough.
    EXPECT_TRUE(with(required, "other-pack").empty()) << testing::PrintToString(required);
}

TEST(PackCheck, EachBaseCycleOnceAtTheUnitThatClosedIt) {
    const std::string units =
        "[[unit]]\nid = \"a\"\nbase = \"b\"\nname = \"t\"\n"
        "[[unit]]\nid = \"b\"\nbase = \"c\"\nname = \"t\"\n"
        "[[unit]]\nid = \"c\"\nbase = \"a\"\nname = \"t\"\n"
        "[[unit]]\nid = \"d\"\nbase = \"a\"\nname = \"t\"\n"
        "[[unit]]\nid = \"e\"\nbase = \"e\"\nname = \"t\"\n";
    const auto r = checked(good_package({{"units/a.toml", units}}));
    const std::string hint = " | a unit cannot be based on itself, directly or through others";
    // The ring is told once, from a, and not again for b or c. Unit d gets no finding although its
    // chain of bases runs into the ring.
    EXPECT_EQ(with(r, "base cycle"),
              (std::vector<std::string>{"E units/a.toml:1: base cycle: a -> b -> c -> a" + hint,
                                        "E units/a.toml:17: base cycle: e -> e" + hint}));
}

TEST(PackCheck, IdRanges) {
    const auto units = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "[[unit]]\nid = \"u" + std::to_string(i) +
                 "\"\nbase = \"ka:knight\"\nname = "
                 "\"t\"\n";
        return s;
    };
    std::string items;
    for (int i = 0; i < 57; ++i)
        items += "[[item]]\nid = \"i" + std::to_string(i) +
                 "\"\nbase = \"ka:item/sword_winner\"\nname = \"t\"\n";
    // Ids 200 to 254 are 55 values, so 55 units still fit.
    EXPECT_TRUE(with(checked(good_package({{"units/a.toml", units(55)}})), "55 at most").empty());
    EXPECT_EQ(with(checked(good_package({{"units/a.toml", units(56)}})), "at most"),
              (std::vector<std::string>{"E units/a.toml:221: the package has 56 units: 55 at "
                                        "most | a troop slot holds a unit id in one byte, so a "
                                        "package's units are ids 200 to 254"}));
    EXPECT_EQ(with(checked(good_package({{"items/a.toml", items}})), "at most"),
              (std::vector<std::string>{"E items/a.toml:225: the package has 57 items: 56 at "
                                        "most | an event and a hero hold an item id in one byte, "
                                        "so a package's items are ids 200 to 255"}));
}

TEST(PackCheck, CompileWithChecksFirst) {
    const rules::content::Content content = rules::content::Content::builtin();
    const pack::compile::KaTables tables{content.units(), content.items(), nullptr};
    // A warning only: compiled, the warning dropped.
    const Package warned = good_package({{"docs/x.md", "x"}});
    // Without this warning in the report, the successful compile below would say nothing about how
    // warnings are treated.
    ASSERT_FALSE(with(checked(warned), "W docs").empty());
    EXPECT_TRUE(pack::compile::compile_with(warned, tables, "en", "m"));
    // A malformed events file is an error: the whole report comes back.
    const Package broken =
        good_package({{"maps/m/events.kam.toml", "[[event]]\nkind = \"x\"\n"}, {"docs/x.md", "x"}});
    // The package carries an error and a warning, so the result shows both what stops the compile
    // and what is returned with it.
    auto r = pack::compile::compile_with(broken, tables, "en", "m");
    ASSERT_FALSE(r);
    EXPECT_FALSE(with(shown(r.error()), "E maps/m/events.kam.toml").empty()) << r.error().to_text();
    // The warning about docs, which does not survive a successful compile, comes back beside the
    // error.
    EXPECT_FALSE(with(shown(r.error()), "W docs").empty());
}

}  // namespace package_check_test
}  // namespace
