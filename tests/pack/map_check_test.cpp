// The map checks: the folders, raw data, palette and terrain, dates,
// relations, the victory, and the order of an imported map's warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/load/package.h"
#include "pack/map_check/map_check.h"
#include "pack/terrain/terrain.h"

namespace {
namespace map_check_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string MANIFEST =
    "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"Elves\"\n"
    "author = \"Ann\"\nlicense = \"MIT\"\n";
// With imported_from set the package counts as imported, which turns some of the errors below into
// warnings.
const std::string IMPORTED = MANIFEST + "imported_from = \"a.KAm\"\n";

std::string head(const std::string& victory = "{ kind = \"defeat_all\" }") {
    return "title = \"t\"\nstart_date = \"1300-04-01\"\n"
           "relations = [[3, 3, 0, -3], [3, 3, 0, -3], [0, 0, 3, -3], [-3, -3, -3, 3]]\n"
           "hero = { cell = [1, 1], classes = [\"knight\"], gold = 5 }\n"
           "victory = " +
           victory + "\n";
}

// Writes one whole [[army]] table, so calls can be joined freely. The default cell (2, 2) is on
// land.
std::string army(const std::string& id, const std::string& faction, int x = 2, int y = 2) {
    return "[[army]]\nid = \"" + id + "\"\nname = \"t\"\ncell = [" + std::to_string(x) + ", " +
           std::to_string(y) + "]\nfaction = \"" + faction +
           "\"\nmodel = \"feudal\"\ntroops = [{ unit = \"ka:swordsman\", count = 5 }]\n";
}

// 50 × 50 of land with a sea from column 40 on.
std::string picture() {
    pack::terrain::TerrainGrid g{50, 50, std::vector<std::uint8_t>(2500, 6)};
    // The codes lie row after row, so the cell (45, 5) is at 5 * 50 + 45 = 295 and holds the sea
    // code 2.
    for (std::uint32_t y = 0; y < 50; ++y)
        for (std::uint32_t x = 40; x < 50; ++x) g.codes[y * 50 + x] = 2;
    auto png = pack::terrain::encode(g, pack::terrain::Palette{});
    // A std::string built from the byte range may hold zero bytes, so the PNG fits in the same
    // Entries as the texts.
    return std::string(png->begin(), png->end());
}

// Runs check_maps over an in-memory package and gives each finding as one string: E or W, the
// file, the line if there is one, the message, and the hint after a bar. The order of the report
// is kept, so tests can compare whole lists. Entries are taken by value, because the picture is
// added to them.
std::vector<std::string> checked(Entries entries, bool with_picture = true) {
    // The picture goes into maps/m, the map folder that nearly every test uses; any other folder
    // has to bring its own files.
    if (with_picture) entries.emplace_back("maps/m/terrain.png", picture());
    pack::files::Files f;
    for (const auto& [path, text] : entries)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    // Only the package is kept. What parse returns beside it does not enter the result, so the
    // list holds the findings of check_maps alone.
    const auto p = pack::load::Package::parse(std::move(f)).first;
    pack::diag::Report r;
    pack::map_check::check_maps(p, r);
    std::vector<std::string> out;
    for (const auto& d : r.items) {
        std::string s = d.severity == pack::diag::Severity::Error ? "E " : "W ";
        s += d.file;
        if (d.line) s += ":" + std::to_string(*d.line);
        s += ": " + d.message;
        if (d.hint) s += " | " + *d.hint;
        out.push_back(std::move(s));
    }
    return out;
}

// One enemy army is enough for the default victory, defeat_all, so head() with ENEMY makes a map
// without findings.
const std::string ENEMY = army("e", "enemy");

TEST(PackMapCheck, AGoodMapHasNoFindings) {
    EXPECT_EQ(checked({{"maps/m/map.toml", head() + ENEMY}}), std::vector<std::string>{});
}

// Files in m that a map does not use give warnings, worded differently for a file in a subfolder.
// The folder t has a picture but no map.toml, which is an error on the folder itself. Neither
// old.kam nor the readme beside the map folders gives a finding here.
TEST(PackMapCheck, WhatAMapFolderHolds) {
    EXPECT_EQ(checked({{"maps/m/map.toml", head() + ENEMY},
                       {"maps/m/notes.txt", "x"},
                       {"maps/m/pics/a.png", "x"},
                       {"maps/m/old.kam", "x"},
                       {"maps/readme.md", "x"},
                       {"maps/t/terrain.png", "x"}}),
              (std::vector<std::string>{
                  "W maps/m/notes.txt: not read: a map folder holds map.toml and terrain.png and "
                  "events.kam.toml only | move the file or remove it",
                  "W maps/m/pics/a.png: not read: a map folder holds map.toml, terrain.png, "
                  "events.kam.toml only | move the file or remove it",
                  "E maps/t: the map has no map.toml | add maps/t/map.toml and "
                  "maps/t/terrain.png"}));
}

// The same map is checked under both manifests: raw events are a warning in an imported package
// and an error in one made by hand. The events file is empty, so its presence alone brings the
// finding.
TEST(PackMapCheck, RawEventsImportedOrHandMade) {
    const Entries maps{{"maps/m/map.toml", head() + ENEMY}, {"maps/m/events.kam.toml", ""}};
    Entries imported = maps;
    imported.emplace_back("package.toml", IMPORTED);
    EXPECT_EQ(checked(imported), (std::vector<std::string>{
                                     "W maps/m/map.toml: carries raw events from an import: the "
                                     "file `events.kam.toml` is read as-is | keep it, or replace "
                                     "the map with a hand-written one"}));
    Entries hand = maps;
    hand.emplace_back("package.toml", MANIFEST);
    EXPECT_EQ(checked(hand), (std::vector<std::string>{
                                 "E maps/m/map.toml: only imported packages may carry raw .KAm "
                                 "data | add `imported_from = \"<source file name>\"` to "
                                 "package.toml (the importer does), or drop the raw data"}));
}

TEST(PackMapCheck, APaletteFailureSkipsTheTerrainTests) {
    // An army beyond the sea would be unreachable, and a reach cell at
    // (45, 5) is water on the picture: neither is judged without a terrain.
    const std::string map = head("{ kind = \"reach\", cell = [45, 5] }") +
                            "[terrain_palette]\nlava = \"#000000\"\n" + army("far", "enemy", 45, 9);
    const auto r = checked({{"maps/m/map.toml", map}});
    ASSERT_EQ(r.size(), 1u) << testing::PrintToString(r);
    EXPECT_EQ(r[0].rfind("E maps/m/map.toml:6: ", 0), 0u) << r[0];
    EXPECT_NE(r[0].find("| the kinds are the palette's names, the colours #rrggbb"),
              std::string::npos);
    // The same map with its palette decodes, and both are found.
    std::string fine = map;
    // Removes the header together with its one entry, and leaves the victory and the army as they
    // were.
    fine.erase(fine.find("[terrain_palette]"),
               std::string("[terrain_palette]\nlava = \"#000000\"\n").size());
    const auto decoded = checked({{"maps/m/map.toml", fine}});
    // The army afloat without a ship is the placement checks' third finding.
    EXPECT_EQ(decoded.size(), 3u) << testing::PrintToString(decoded);
    // No picture at all.
    const auto missing = checked({{"maps/m/map.toml", head() + ENEMY}}, false);
    // Without a picture the missing file is the only finding, and it has no line, since there is
    // no text to point into.
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "E maps/m/terrain.png: terrain.png is missing | paint the map's "
                           "terrain: one colour per terrain kind "
                           "(docs/reference/mvpack-format.md)"}));
}

TEST(PackMapCheck, DateAndRelations) {
    std::string map = head() + ENEMY;
    // There is no month 13. The text keeps its length and shape, so the value and not the form is
    // at fault.
    map.replace(map.find("1300-04-01"), 10, "1300-13-01");
    // The 20 characters run from the start of the first row to the second number of the second.
    // The new text puts 4 and -9 into the table, both out of range, yet the test expects a single
    // finding for the whole table.
    map.replace(map.find("[3, 3, 0, -3], [3, 3"), 20, "[3, 4, 0, -3], [3, -9");
    const auto r = checked({{"maps/m/map.toml", map}});
    ASSERT_EQ(r.size(), 2u) << testing::PrintToString(r);
    EXPECT_EQ(r[0].rfind("E maps/m/map.toml:2: ", 0), 0u);
    EXPECT_NE(r[0].find("| write the start as YYYY-MM-DD"), std::string::npos);
    // The range in the message has the real minus sign U+2212, while the hint has a plain hyphen
    // that can be typed into the file.
    EXPECT_EQ(r[1],
              "E maps/m/map.toml:3: a relation is outside \u22123..3 | use whole numbers "
              "from -3 to 3");
}

TEST(PackMapCheck, EveryVictoryRow) {
    // A fort that the player already owns, at (9, 9) on land, so that capturing it is won at the
    // start.
    const std::string building =
        "[[building]]\nid = \"k\"\ntype = \"fort\"\nname = \"t\"\ncell = [9, 9]\nfaction = "
        "\"player\"\n";
    struct Case {
        std::string victory;
        std::string body;
        std::string finding;  // empty: none
        // Adds the imported manifest. It stands last with a default, so that most cases can leave
        // it out.
        bool imported = false;
    };
    // For defeat_all, no enemy army is an error, one or two are fine and three are too many. An
    // unknown army brings a list of the known ids, sorted and without repeats: b, a, b is shown as
    // `a, b`. The map is 50 wide and cells count from 0, so x = 50 is the first one outside, while
    // x = 41 is inside but in the sea. The same capture is an error or a warning depending on the
    // manifest.
    const std::vector<Case> cases{
        {"{ kind = \"defeat_all\" }", "",
         "E maps/m/map.toml:5: defeat_all: the map has no enemy "
         "army to beat | add an army with faction = \"enemy\", "
         "or use another victory"},
        {"{ kind = \"defeat_all\" }", ENEMY + army("f", "enemy"), ""},
        {"{ kind = \"defeat_all\" }", ENEMY + army("f", "enemy") + army("g", "enemy"),
         "E maps/m/map.toml:5: defeat_all counts 3 enemy armies: at most 2 in this slice (one "
         "event checks two armies) | use defeat_army for the armies that matter, or keep two "
         "enemy armies"},
        {"{ kind = \"defeat_army\", army = \"x\" }",
         army("b", "ally") + army("a", "ally") + army("b", "ally"),
         "E maps/m/map.toml:5: victory: no army `x` | the armies are: a, b"},
        {"{ kind = \"defeat_army\", army = \"x\" }", "",
         "E maps/m/map.toml:5: victory: no army `x` | the armies are: "},
        {"{ kind = \"capture\", building = \"q\" }", building,
         "E maps/m/map.toml:5: victory: no building `q` | name a building's id from [[building]]"},
        {"{ kind = \"capture\", building = \"k\" }", building,
         "E maps/m/map.toml:5: capture: `k` is the player's from the start | a building the "
         "player holds at the start is already won: choose another or change its faction"},
        {"{ kind = \"capture\", building = \"k\" }", building,
         "W maps/m/map.toml:5: capture: `k` is the player's from the start | a building the "
         "player holds at the start is already won: choose another or change its faction",
         true},
        {"{ kind = \"reach\", cell = [50, 3] }", "",
         "E maps/m/map.toml:5: the reach cell at (50, 3) is outside the map (50\u00d750) | cells "
         "count from 0 at the top left"},
        {"{ kind = \"reach\", cell = [41, 3] }", "",
         "E maps/m/map.toml:5: reach: the cell is not land a walker can stand on | choose a cell "
         "on land"},
        {"{ kind = \"reach\", cell = [3, 3] }", "", ""},
        {"{ kind = \"kam\" }", "",
         "E maps/m/map.toml:5: victory: kind = \"kam\" needs `events.kam.toml` in the map folder "
         "| add the events file, or use a typed victory kind"},
    };
    for (const auto& c : cases) {
        Entries e{{"maps/m/map.toml", head(c.victory) + c.body}};
        if (c.imported) e.emplace_back("package.toml", IMPORTED);
        auto r = checked(e);
        // Reachability and the placement checks' own findings are tested apart.
        std::erase_if(r, [](const std::string& s) {
            // The word is `reached`, with its ending: the findings on the victory say `reach:` or
            // `the reach cell` and so stay in the list.
            return s.find("reached") != std::string::npos ||
                   s.find("army id `b` is listed twice") != std::string::npos;
        });
        // A case without a finding demands an empty list, so a stray extra finding fails it too.
        EXPECT_EQ(
            r, c.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding})
            << c.victory << "\n"
            << c.body;
    }
}

TEST(PackMapCheck, AnImportedMapsGatheredWarningsComeLast) {
    // Two forts in neighbouring cells, (45, 9) and (46, 9), both in the sea. One map thus brings
    // the footprint, water, overlap and walking findings, and the player's ownership of k adds the
    // capture finding.
    const std::string map = head("{ kind = \"capture\", building = \"k\" }") +
                            "[[building]]\nid = \"k\"\ntype = \"fort\"\nname = \"t\"\ncell = [45, "
                            "9]\nfaction = \"player\"\n" +
                            "[[building]]\nid = \"j\"\ntype = \"fort\"\nname = \"t\"\ncell = [46, "
                            "9]\nfaction = \"enemy\"\n";
    const auto r = checked({{"maps/m/map.toml", map}, {"package.toml", IMPORTED}});
    // The placement kinds are gathered in the order first met, the walks' last.
    ASSERT_EQ(r.size(), 5u) << testing::PrintToString(r);
    // The capture finding goes to the report directly, so it stands before the gathered ones
    // although it concerns the same building.
    EXPECT_NE(r[0].find("capture: `k`"), std::string::npos);
    EXPECT_NE(r[1].find("8 buildings' footprints cover water"), std::string::npos) << r[1];
    EXPECT_NE(r[2].find("2 buildings stand on water"), std::string::npos) << r[2];
    EXPECT_NE(r[3].find("2 buildings overlap"), std::string::npos) << r[3];
    EXPECT_NE(r[4].find("buildings cannot be reached on foot"), std::string::npos) << r[4];
}

TEST(PackMapCheck, TableLinesAndTextKeys) {
    using pack::map_check::table_line;
    // White space around the header and a carriage return at the end are allowed.
    EXPECT_EQ(table_line("a = 1\n  [hero]  \r\n", "hero"), 2u);
    // A comment behind the header keeps it from being found, so the caller gets no line for such a
    // table.
    EXPECT_EQ(table_line("[hero] # start\n", "hero"), std::nullopt);
    EXPECT_EQ(table_line("[heroes]\n", "hero"), std::nullopt);
    EXPECT_EQ(table_line("", "hero"), std::nullopt);

    const std::string map = "description = \"d\"\n" +
                            head("{ kind = \"defeat_all\", message = \"v\" }") +
                            "[[building]]\nid = \"k\"\ntype = \"fort\"\nname = \"bn\"\n"
                            "description = \"bd\"\ncell = [9, 9]\nfaction = \"ally\"\n"
                            "[[army]]\nid = \"e\"\nname = \"an\"\ncell = [2, 2]\nfaction = "
                            "\"enemy\"\nmodel = \"feudal\"\nleader = { unit = \"ka:knight\", name "
                            "= \"ln\" }\n";
    pack::files::Files f;
    f.insert("maps/m/map.toml", pack::files::Bytes(map.begin(), map.end()));
    const auto p = pack::load::Package::parse(std::move(f)).first;
    const std::string file = "maps/m/map.toml";
    EXPECT_EQ(pack::map_check::text_keys(p),
              (std::vector<pack::map_check::MapText>{{"t", file, 2},
                                                     {"d", file, 1},
                                                     {"bn", file, 7},
                                                     {"bd", file, 7},
                                                     {"an", file, 14},
                                                     {"ln", file, 14},
                                                     {"v", file, 6}}));
}

TEST(PackMapCheck, ImportedWarnGathersOnlyOnImportedMaps) {
    const pack::map_check::MapFinding f{
        "an object on water at (1, 2)", 7, "objects stand on water", "move it", "(1, 2)", true};
    pack::diag::Report r;
    pack::diag::ImportedWarnings gathered("m");
    // With a gatherer and an imported map the finding is only counted in its group; the report
    // stays empty. The second, equal call raises the count of that group to 2 and opens no new
    // one.
    pack::map_check::imported_warn(&gathered, r, true, "maps/m/map.toml", f);
    pack::map_check::imported_warn(&gathered, r, true, "maps/m/map.toml", f);
    EXPECT_TRUE(r.items.empty());
    ASSERT_EQ(gathered.groups.size(), 1u);
    EXPECT_EQ(gathered.groups[0].count, 2u);
    // On a map that is not imported there is no gatherer to pass, and the finding goes straight
    // into the report with its line.
    pack::map_check::imported_warn(nullptr, r, false, "maps/m/map.toml", f);
    auto err = f;
    // The finding's own flag picks the severity: the same finding is a warning with it and an
    // error without it.
    err.warning = false;
    pack::map_check::imported_warn(nullptr, r, false, "maps/m/map.toml", err);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].severity, pack::diag::Severity::Warning);
    EXPECT_EQ(r.items[0].line, 7u);
    EXPECT_EQ(r.items[1].severity, pack::diag::Severity::Error);
}

}  // namespace map_check_test
}  // namespace
