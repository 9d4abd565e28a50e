/*
 * Builds small packages in memory and checks what the parser makes of them: the entries with their
 * file and line, and the findings in the order they are reported. Path and text pairs become a
 * file set, Package::parse reads it, and its report is flattened into strings for comparison. The
 * last two tests call the text flattener and the key line finders directly, with no package around
 * them. Many expected strings hold the full wording of a message, so a change of wording in the
 * parser has to be made here as well.
 */
#include "pack/load/package.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <string>
#include <utility>
#include <vector>

#include "pack/kam_events/kam_events.h"
#include "pack/load/load.h"
#include "pack/texts/texts.h"

namespace {
namespace package_test {

using pack::load::Package;

// Reads without a finding by itself: the tests that expect an empty report, or no more than a
// finding set beforehand, depend on that.
constexpr std::string_view MANIFEST =
    "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"Elves\"\n"
    "author = \"Ann\"\nlicense = \"MIT\"\n";
// Reads cleanly at parse although the packages below that use it hold no terrain.png; parsing
// alone expects no finding about the picture.
constexpr std::string_view MAP =
    "title = \"t\"\nstart_date = \"1300-04-01\"\n"
    "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
    "hero = { cell = [1, 2], classes = [\"knight\"], gold = 5 }\n"
    "victory = { kind = \"defeat_all\" }\n";
constexpr std::string_view UNIT = "[[unit]]\nid = \"a\"\nbase = \"ka:knight\"\nname = \"n\"\n";

pack::files::Files files_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    pack::files::Files f;
    for (const auto& [path, text] : entries)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return f;
}

// "W path:line: message | hint | code", fields left out when absent.
std::vector<std::string> shown(const pack::diag::Report& report) {
    std::vector<std::string> out;
    for (const auto& d : report.items) {
        std::string s = d.severity == pack::diag::Severity::Error ? "E " : "W ";
        s += d.file;
        if (d.line) s += ":" + std::to_string(*d.line);
        s += ": " + d.message;
        if (d.hint) s += " | " + *d.hint;
        if (d.code) s += " | " + *d.code;
        out.push_back(std::move(s));
    }
    return out;
}

Package parsed(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto [p, report] = Package::parse(files_of(entries));
    // Parse hands the report back twice, inside the package and beside it, and the two must agree.
    // Checking it here covers each test that goes through this helper.
    EXPECT_EQ(p.report, report);
    // A structured binding is no local variable of its own, so a plain return would copy the
    // package; the explicit move avoids that.
    return std::move(p);
}

TEST(PackParse, AManifestAloneGivesAnEmptyPackage) {
    pack::files::Files f = files_of({{"package.toml", std::string(MANIFEST)}});
    f.report.push(pack::diag::Severity::Warning, "big.bin", std::nullopt, "set aside");
    // Taken before the move below, since f can't be relied on afterwards and both its files and
    // its report are compared.
    const pack::files::Files copy = f;
    auto [p, report] = Package::parse(std::move(f));
    EXPECT_EQ(p.files, copy);
    ASSERT_TRUE(p.manifest);
    EXPECT_EQ(p.manifest->id, "elves");
    EXPECT_TRUE(p.texts.empty() && p.units.empty() && p.items.empty() && p.vars.empty() &&
                p.triggers.empty() && p.dialogs.empty() && p.maps.empty());
    // Findings already in the file set are carried over, and a good manifest adds none of its own.
    EXPECT_EQ(report, copy.report);
    EXPECT_EQ(p.report, copy.report);
}

TEST(PackParse, EachFileKindReportsItsOwnProblems) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> report;
    };
    const std::string unit_keys =
        "expected one of `id`, `base`, `name`, `description`, `cost`, `hits`, `attack_blow`, "
        "`attack_shot`, `magic_power`, `defence_blow`, `defence_shot`, `protect_life`, "
        "`protect_death`, `protect_elemental`, `initiative`, `manevres`, `regen`, `vampirism`, "
        "`evasion`";
    // Covers an empty language name, a folder below texts and a .md file. texts/old.ini in the
    // same case draws no warning, so not every foreign extension is reported.
    const std::string texts_place = ": not read: texts are texts/<lang>.toml";
    const std::string value_hint = "e.g. `dread = 0` or `ford_held = false`";
    const std::vector<Case> cases = {
        {{{"units/a.toml", std::string(UNIT) + "hit = 3\n"}},
         {"E units/a.toml:5: unknown field `hit`, " + unit_keys + " | did you mean `hits`?"}},
        {{{"texts/en.toml", "title = \"Ash\"\ncount = 3\n"}},
         {"E texts/en.toml: `count` must be a text (a string), not integer"}},
        {{{"texts/.toml", "a = \"b\"\n"},
          {"texts/en/menu.toml", "a = \"b\"\n"},
          {"texts/old.ini", "x"},
          {"texts/readme.md", "x"}},
         {"W texts/.toml" + texts_place, "W texts/en/menu.toml" + texts_place,
          "W texts/readme.md" + texts_place}},
        {{{"units/a.txt", "x"}, {"units/a.UGS", "x"}},
         {"W units/a.txt: not read: units and items are .toml files"}},
        {{{"units/a.toml",
           std::string(UNIT) + "\n" + std::string(UNIT) + "cost = 'x'\n\n" + std::string(UNIT)}},
         {"E units/a.toml:10: invalid type: string \"x\", expected i32"}},
        {{{"triggers/notes.md", "x"}, {"dialogs/notes.md", "x"}}, {}},
        {{{"triggers/a.toml", "[vars]\ndread = 0.5\n"}},
         {"E triggers/a.toml:1: variable `dread` is a whole number or true/false | " + value_hint}},
        {{{"triggers/a.toml", "# story\n\n[[trigger]]\nvars = { dread = 0.5 }\n"}},
         {"E triggers/a.toml:4: unknown field `vars`, expected one of `id`, `when`, `if`, "
          "`then`, `once`, `chance`, `map`"}},
        {{{"triggers/a.toml", "# story\n\n\nvars = { dread = 0.5 }\n"}},
         {"E triggers/a.toml:4: variable `dread` is a whole number or true/false | " + value_hint}},
        {{{"maps/coast/map.toml", std::string(MAP)},
          {"maps/coast/extra/x.png", "x"},
          {"maps/readme.md", "x"},
          {"maps//map.toml", "x"},
          {"maps/coast/old.KAm", "x"}},
         {"W maps//map.toml: not read: a map is maps/<id>/map.toml with maps/<id>/terrain.png",
          "W maps/coast/extra/x.png: not read: a map's files sit directly in its folder",
          "W maps/readme.md: not read: a map is maps/<id>/map.toml with maps/<id>/terrain.png"}},
        {{{"maps/coast/events.kam.toml", "[[event]]\nkind = 1\n"}}, {}},
        {{{"package.toml", "id = 1\n"}, {"texts/en.toml", std::string("a = \"\xff\"\n")}},
         {"E package.toml:1: invalid type: integer `1`, expected a string",
          "E texts/en.toml: not UTF-8 text | save the file as UTF-8"}},
    };
    for (const auto& c : cases) {
        const Package p = parsed(c.files);
        EXPECT_EQ(shown(p.report), c.report) << c.files.front().first;
        // One bad entry drops its whole file: of the three units in one case only the second is
        // wrong, yet none is kept. Maps are left out of this check because a map stays in the
        // package even when its file fails.
        EXPECT_TRUE(p.units.empty() && p.texts.empty() && p.vars.empty() && p.triggers.empty());
    }
}

TEST(PackParse, MapsAreKeptEvenWhenTheyDoNotRead) {
    const Package p = parsed({{"maps/coast/map.toml", std::string(MAP)},
                              {"maps/hills/events.kam.toml", "[[event]]\nkind = 300\n"},
                              {"maps/hills/map.toml", "title = \n"},
                              {"maps/isle/events.kam.toml", "[[event]]\nkind = 2\n"},
                              {"maps/isle/map.toml", std::string(MAP)},
                              {"maps/moor/events.kam.toml", "[[event]]\n"}});
    EXPECT_EQ(shown(p.report).size(), 2u);
    ASSERT_EQ(p.report.items.size(), 2u);
    EXPECT_EQ(p.report.items[0].file, "maps/hills/events.kam.toml");
    EXPECT_EQ(p.report.items[0].line, 2u);
    EXPECT_EQ(p.report.items[1].file, "maps/hills/map.toml");
    // moor has an events file but no map.toml, so it makes no map and no finding.
    ASSERT_EQ(p.maps.size(), 3u);
    const auto& coast = p.maps.at("coast");
    EXPECT_EQ(coast.id, "coast");
    EXPECT_EQ(coast.path, "maps/coast/map.toml");
    EXPECT_TRUE(coast.file);
    EXPECT_FALSE(coast.events);
    const auto& hills = p.maps.at("hills");
    // Both of the map's files failed, yet its entry exists with the two parts empty. Code that
    // walks the maps must test each part before using it.
    EXPECT_FALSE(hills.file);
    EXPECT_FALSE(hills.events);
    const auto& isle = p.maps.at("isle");
    ASSERT_TRUE(isle.events);
    ASSERT_EQ(isle.events->event.size(), 1u);
    EXPECT_EQ(isle.events->event[0].kind, 2);
}

TEST(PackParse, EntriesKeepTheirFilesAndLines) {
    const Package p = parsed({
        {"package.toml", std::string(MANIFEST)},
        {"texts/en.toml", "title = \"Ash\"\n[menu]\nstart = \"Go\"\n"},
        {"texts/ru.toml", "title = \"Пепел\"\n"},
        {"units/b.toml", std::string(UNIT)},
        {"units/a.toml", "\n" + std::string(UNIT)},
        {"items/x.toml", "[[item]]\nid = \"ring\"\nbase = \"ka:item/ring\"\nname = \"n\"\n"},
        {"triggers/a.toml",
         "[vars]\nford_held = false\n  dread = 0\n\n[[trigger]]\nid = 'start'\n"
         "when = { event = 'game_start' }\nthen = [{ dialog = 'gate' }]\n"},
        {"dialogs/a.toml", "\n[[dialog]]\nid = 'gate'\ntitle = 't'\ntext = 'x'\n"},
    });
    // The streamed text is evaluated only when the check fails, and then the report has a first
    // entry to take.
    EXPECT_TRUE(p.report.items.empty()) << shown(p.report).front();
    EXPECT_EQ(p.texts.at("en"),
              (std::map<std::string, std::string>{{"menu.start", "Go"}, {"title", "Ash"}}));
    EXPECT_EQ(p.texts.at("ru").at("title"), "Пепел");
    ASSERT_EQ(p.units.size(), 2u);
    EXPECT_EQ(p.units[0].file, "units/a.toml");
    EXPECT_EQ(p.units[0].line, 2u);
    EXPECT_EQ(p.units[1].file, "units/b.toml");
    EXPECT_EQ(p.units[1].line, 1u);
    ASSERT_EQ(p.items.size(), 1u);
    ASSERT_EQ(p.vars.size(), 2u);
    EXPECT_EQ(p.vars[0].value.name, "dread");
    EXPECT_EQ(p.vars[0].line, 3u);
    EXPECT_EQ(p.vars[1].value.name, "ford_held");
    EXPECT_EQ(p.vars[1].line, 2u);
    ASSERT_EQ(p.triggers.size(), 1u);
    EXPECT_EQ(p.triggers[0].line, 5u);
    ASSERT_EQ(p.dialogs.size(), 1u);
    EXPECT_EQ(p.dialogs[0].line, 2u);
    EXPECT_EQ(p.dialogs[0].file, "dialogs/a.toml");
    const auto story = p.story();
    // Comparing addresses shows that the story refers to the package's own vectors and holds no
    // copies, so it must not outlive the package.
    EXPECT_EQ(&story.triggers, &p.triggers);
    EXPECT_EQ(&story.vars, &p.vars);
}

TEST(PackParse, OneOfEachFaultComesInTheOrderOfTheParse) {
    pack::files::Files f = files_of({
        {"package.toml", "id = \"x\"\n"},
        {"texts/de.toml", "n = 1.5\n"},
        {"units/a.toml", std::string(UNIT) + "hit = 3\n"},
        {"items/a.toml", "[[item]]\nid = 'a'\n"},
        {"triggers/a.toml",
         "vars = { dread = 'x' }\n\n[[trigger]]\nid = 'dusk'\nwhen = { event = 'nightfall' }\n"},
        {"triggers/b.toml",
         "[[trigger]]\nid = 'ok'\nwhen = { event = 'game_start' }\n"
         "then = [{ give_gold = 1.5 }]\n"},
        {"dialogs/a.toml",
         "[[dialog]]\nid = 'gate'\ntitle = 't'\ntext = 'x'\n"
         "choice = [{ id = 'ok', text = 'y', then = [{ heal_army = 'player' }] }]\n"},
        {"maps/deep/a/b.png", "x"},
        {"maps/coast/events.kam.toml", "[[event]]\ntitle = 'x'\n"},
        {"maps/coast/map.toml", "title = 3\n"},
    });
    f.report.push(pack::diag::Severity::Warning, "huge.bin", std::nullopt, "set aside");
    const auto [p, report] = Package::parse(std::move(f));
    const auto lines = shown(report);
    const std::vector<std::string> files = [&] {
        std::vector<std::string> out;
        for (const auto& d : report.items) out.push_back(d.file);
        return out;
    }();
    // The order is that of the parse stages, not of the paths: findings from the file set,
    // manifest, texts, units, items, triggers, dialogs, then maps. The stray file under maps/deep
    // precedes maps/coast because misplaced map files are reported before the maps are read.
    EXPECT_EQ(files,
              (std::vector<std::string>{"huge.bin", "package.toml", "texts/de.toml", "units/a.toml",
                                        "items/a.toml", "triggers/a.toml", "triggers/a.toml",
                                        "triggers/b.toml", "dialogs/a.toml", "maps/deep/a/b.png",
                                        "maps/coast/events.kam.toml", "maps/coast/map.toml"}));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], "E texts/de.toml: `n` must be a text (a string), not float");
    EXPECT_EQ(lines[5].substr(0, 20), "E triggers/a.toml:1:");
    EXPECT_EQ(lines[6].substr(0, 20), "E triggers/a.toml:3:");
    // The code is the last field shown appends, so the end of the line identifies it whatever the
    // wording before it.
    EXPECT_TRUE(lines[6].ends_with(" | T001")) << lines[6];
    EXPECT_EQ(lines[8].substr(0, 19), "E dialogs/a.toml:1:");
    EXPECT_TRUE(lines[8].ends_with(" | T003")) << lines[8];
    EXPECT_EQ(lines[10].substr(0, 32), "E maps/coast/events.kam.toml:2: ");
    EXPECT_EQ(p.maps.size(), 1u);
}

TEST(PackTexts, FlattenInKeyOrderAndNameTheKind) {
    const auto flat = [](std::string_view text) {
        return pack::texts::flatten(::toml::parse(text));
    };
    const auto two = flat("title = \"Ash\"\n[menu]\nstart = \"Go\"\n");
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (pack::texts::Flat{{"menu.start", "Go"}, {"title", "Ash"}}));
    // "a" sorts before "a.b": the quoted key, visited after the table, wins.
    const auto both = flat("\"a.b\" = \"quoted\"\n[a]\nb = \"nested\"\n");
    ASSERT_TRUE(both);
    EXPECT_EQ(*both, (pack::texts::Flat{{"a.b", "quoted"}}));
    // Here nothing collides: `a.b` is a text from the table a, and the quoted table only adds the
    // longer key `a.b.c`.
    const auto later = flat("[a]\nb = \"nested\"\n[\"a.b\"]\nc = \"deep\"\n");
    EXPECT_EQ(*later, (pack::texts::Flat{{"a.b", "nested"}, {"a.b.c", "deep"}}));
    const auto deep = flat("[a.b.c]\nd = \"x\"\n");
    EXPECT_EQ(*deep, (pack::texts::Flat{{"a.b.c.d", "x"}}));
    struct Case {
        std::string text, problem;
    };
    // Nested keys are named by their full dotted path, and dates and times share one kind name. In
    // the last case both b and c are wrong, but only b, the first in key order, is reported.
    const std::vector<Case> cases = {
        {"n = 1", "`n` must be a text (a string), not integer"},
        {"[m]\nn = 1.0", "`m.n` must be a text (a string), not float"},
        {"n = true", "`n` must be a text (a string), not boolean"},
        {"n = 1979-05-27", "`n` must be a text (a string), not datetime"},
        {"n = 07:00:00", "`n` must be a text (a string), not datetime"},
        {"n = [\"a\"]", "`n` must be a text (a string), not array"},
        {"a = \"x\"\nb = 1\nc = [1]", "`b` must be a text (a string), not integer"},
    };
    for (const auto& c : cases) {
        const auto r = flat(c.text);
        // The placeholder keeps error() from being called on a result that flattened without a
        // problem.
        EXPECT_EQ(r ? std::string("(flat)") : r.error(), c.problem) << c.text;
    }
    // flatten_into adds to what the map already holds and joins the prefix with a dot, so `a`
    // under `x` becomes `x.a`. An empty result means no problem was found.
    pack::texts::Flat into{{"x.keep", "k"}};
    EXPECT_EQ(pack::texts::flatten_into(::toml::parse("a = \"b\""), "x", into), std::nullopt);
    EXPECT_EQ(into, (pack::texts::Flat{{"x.a", "b"}, {"x.keep", "k"}}));
}

TEST(PackParse, KeyLinesAgreeWithKeyLine) {
    const std::string text =
        "x = 1\r\n  y = 2\n[vars]\nhitsx = 3\n\thits   = 4\ndread=5\ndreadx = 6\n"
        "\"q\" = 7\nz\xe3\x80\x80= 8\nlast = 9";
    // The list has a repeated key, an empty one, a missing one and keys that begin other keys.
    // Each position needs its own answer, equal to what a single lookup gives.
    const std::vector<std::string_view> keys = {"y",      "vars", "hits", "hitsx", "dread",
                                                "dreadx", "x",    "none", "last",  "z",
                                                "\"q\"",  "",     "dread"};
    const auto lines = pack::load::key_lines(text, keys);
    ASSERT_EQ(lines.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lines[i], pack::load::key_line(text, keys[i])) << keys[i];
    EXPECT_EQ(lines[0], 2u);
    EXPECT_EQ(lines[1], std::nullopt);
    EXPECT_EQ(lines[9], 9u);
}

}  // namespace package_test
}  // namespace
