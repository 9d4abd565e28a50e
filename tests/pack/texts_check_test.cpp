// The text-key and glyph steps: used keys, stanzas, missing texts per
// language, uncovered characters and the line of a text's key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pack/check/check.h"
#include "pack/load/package.h"

namespace {
namespace texts_check_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

pack::load::Package package_of(const Entries& entries) {
    pack::files::Files f;
    for (const auto& [path, text] : entries)
        f.insert(path, pack::files::Bytes(text.begin(), text.end()));
    return pack::load::Package::parse(std::move(f)).first;
}

// One line per item in report order, as `E file:line: message | hint`, with line and hint left out
// when unset; a severity other than Error is shown as W.
std::vector<std::string> shown(const pack::diag::Report& r) {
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

const std::string UNITS =
    "[[unit]]\nid = \"scout\"\nbase = \"ka:swordsman\"\nname = \"units.scout.name\"\n";
// The name reuses the unit's key, which gives the tests a second use of one key; items.ring occurs
// here alone.
const std::string ITEMS =
    "[[item]]\nid = \"ring\"\nbase = \"ka:ring\"\nname = \"units.scout.name\"\n"
    "description = \"items.ring\"\n";

TEST(PackTexts, Stanzas) {
    // The last dot parts the table from the key; a key without a dot needs no table header.
    EXPECT_EQ(pack::check::stanza("units.knight.name"), "[units.knight] name = \"\u2026\"");
    EXPECT_EQ(pack::check::stanza("title"), "title = \"\u2026\"");
}

TEST(PackTexts, EachKeyJudgedAtItsFirstUse) {
    const auto p = package_of({{"units/a.toml", UNITS},
                               {"items/a.toml", ITEMS},
                               {"texts/en.toml", "[units.scout]\nname = \"Scout\"\n"},
                               {"texts/ru.toml", "other = \"\"\n"}});
    pack::diag::Report r;
    pack::check::check_text_keys(p, r);
    // A key that some language has is a warning, a key that none has is an error. The item's
    // second use of units.scout.name adds nothing, and the line given is that of the entry's
    // header, not of the key.
    EXPECT_EQ(shown(r),
              (std::vector<std::string>{
                  "W units/a.toml:1: text key `units.scout.name` has no text in ru | add it to "
                  "texts/ru.toml: [units.scout] name = \"\u2026\"",
                  "E items/a.toml:1: text key `items.ring` has no text in any language | add it "
                  "to texts/en.toml: [items] ring = \"\u2026\""}));
}

// With no text files there is no language to name as lacking, so the hint falls back to English.
TEST(PackTexts, WithoutTextsEveryKeyPointsAtEnglish) {
    const auto p = package_of({{"units/a.toml", UNITS}});
    pack::diag::Report r;
    pack::check::check_text_keys(p, r);
    EXPECT_EQ(shown(r), std::vector<std::string>{
                            "E units/a.toml:1: text key `units.scout.name` has no text in any "
                            "language | add it to texts/en.toml: [units.scout] name = \"\u2026\""});
}

TEST(PackTexts, UsedKeysInTheirOrder) {
    const auto p = package_of(
        {{"package.toml",
          "id = \"elves\"\nversion = \"0.1.0\"\nformat = 1\ntitle = \"p.t\"\n"
          "author = \"Ann\"\nlicense = \"MIT\"\ndescription = \"p.d\"\n"},
         {"units/a.toml", UNITS},
         {"items/a.toml", ITEMS},
         {"dialogs/d.toml",
          "[[dialog]]\nid = \"d\"\ntitle = \"d.title\"\ntext = \"d.text\"\n"
          "choice = [{ id = \"a\", text = \"d.a\" }, { id = \"b\", text = \"d.b\" }]\n"},
         {"triggers/t.toml",
          "[[trigger]]\nid = \"q\"\nwhen = { event = \"game_start\" }\n"
          "then = [{ quest = \"ford\", title = \"q.title\", text = \"q.text\" }]\n"},
         {"maps/m/map.toml",
          "title = \"m.t\"\nstart_date = \"1300-04-01\"\nrelations = [[3, 3, 0, -3], [3, 3, 0, "
          "-3], [0, 0, 3, -3], [-3, -3, -3, 3]]\nvictory = { kind = \"reach\", cell = "
          "[3, 3] }\n[hero]\ncell = [1, 1]\nclasses = [\"knight\"]\ngold = 5\n"}});
    std::vector<std::string> keys;
    // Repeats stay in: units.scout.name is listed for the unit and again for the item, so passing
    // over later uses is left to check_text_keys.
    for (const auto& k : pack::check::used_keys(p)) keys.push_back(k.key + " " + k.file);
    // The package's own texts come first, then units, items, dialogs, triggers and maps; within a
    // dialog the title and text precede those of its choices.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "p.t package.toml", "p.d package.toml", "units.scout.name units/a.toml",
                        "units.scout.name items/a.toml", "items.ring items/a.toml",
                        "d.title dialogs/d.toml", "d.text dialogs/d.toml", "d.a dialogs/d.toml",
                        "d.b dialogs/d.toml", "q.title triggers/t.toml", "q.text triggers/t.toml",
                        "m.t maps/m/map.toml"}));
    EXPECT_EQ(pack::check::used_keys(p)[1].line, 7u);
}

TEST(PackTexts, EveryLackingLanguageIsNamedAndAnEmptyTextCounts) {
    // An empty string counts as a text, so en is not lacking. ru is inserted ahead of de, yet the
    // message names de first, and the hint points at that first name.
    const auto p = package_of({{"units/a.toml", UNITS},
                               {"texts/ru.toml", "x = \"\"\n"},
                               {"texts/en.toml", "[units.scout]\nname = \"\"\n"},
                               {"texts/de.toml", "x = \"\"\n"}});
    pack::diag::Report r;
    pack::check::check_text_keys(p, r);
    EXPECT_EQ(shown(r), std::vector<std::string>{
                            "W units/a.toml:1: text key `units.scout.name` has no text in de, ru | "
                            "add it to texts/de.toml: [units.scout] name = \"\u2026\""});
}

// Draws every character below U+0400.
struct Latin final : pack::check::Glyphs {
    // The bound is exclusive, so the Cyrillic letters used below, from U+0410 on, count as
    // lacking.
    bool draws(char32_t c) const override { return c < 0x400; }
};

TEST(PackTexts, Glyphs) {
    // blank and ctl hold U+3000, U+200B, U+FEFF and U+2060, which Latin does not draw, yet no
    // warning is expected for them: spaces and invisible characters are passed over.
    const auto p = package_of({{"texts/en.toml",
                                "blank = \" \\t\\n\\u3000\\u200b\"\n"
                                "seven = \"\u0410\u0411\u0412\u0413\u0414\u0415\u0416\"\n"
                                "[a]\nagain = \"\u0416x\u0416\u0416\"\n"
                                "ctl = \"\\u0085\\u009f\\u00ad\\ufeff\\u2060ok\"\n"},
                               {"texts/ru.toml", "[a]\nagain = \"\u0416\"\nmine = \"\u0419\"\n"}});
    pack::diag::Report r;
    pack::check::check_glyphs(p, Latin{}, r);
    const std::string tail = ": they need a system font and may not show on every device";
    EXPECT_EQ(shown(r),
              (std::vector<std::string>{
                  "W texts/en.toml:4: text \"a.again\" uses characters Morvek's own fonts lack "
                  "(\u0416)" +
                      tail,
                  "W texts/en.toml:2: text \"seven\" uses characters Morvek's own fonts lack "
                  "(\u0410\u0411\u0412\u0413\u0414)" +
                      tail,
                  "W texts/ru.toml:3: text \"a.mine\" uses characters Morvek's own fonts lack "
                  "(\u0419)" +
                      tail}));
}

TEST(PackTexts, TheCheckRunsTheKeysThenTheGlyphsWhenGivenFaces) {
    const auto p = package_of({{"units/a.toml", UNITS}, {"texts/en.toml", "x = \"\u0416\"\n"}});
    // Keeps only the findings of the two text steps and cuts each to severity and file. The search
    // for the colon starts at 2, past the letter and the space: `E units/a.toml:1: …` becomes `E
    // units/a.toml`.
    const auto keys = [](const std::vector<std::string>& all) {
        std::vector<std::string> out;
        for (const auto& s : all)
            if (s.find("text key") != std::string::npos || s.find("text \"") != std::string::npos)
                out.push_back(s.substr(0, s.find(':', 2)));
        return out;
    };
    // Without glyphs the font step does not run, so the Cyrillic character goes unmentioned.
    EXPECT_EQ(keys(shown(pack::check::check(p))), std::vector<std::string>{"E units/a.toml"});
    const Latin latin;
    EXPECT_EQ(keys(shown(pack::check::check(p, &latin))),
              (std::vector<std::string>{"E units/a.toml", "W texts/en.toml"}));
}

TEST(PackTexts, TheLineOfAKey) {
    using pack::check::text_line;
    // Mixes both kinds of line end, spaces around names and a header with one bracket too many,
    // which is not valid TOML; the lines asked for must still be found.
    const std::string text =
        "title = \"t\"\r\n[units.knight]\r\n  name   = \"n\"\r\n[ units ]\nknight = 1\n"
        "[units.knight]]\nname = \"again\"\n";
    EXPECT_EQ(text_line(text, "title"), 1u);
    EXPECT_EQ(text_line(text, "units.knight.name"), 3u);
    EXPECT_EQ(text_line(text, "units.knight"), 5u);
    EXPECT_EQ(text_line(text, "knight"), std::nullopt);  // only in a table
    EXPECT_EQ(text_line("[]\nx = 1\n", "x"), 2u);        // the empty table's header
    // A key must match whole: namex is no match for name.
    EXPECT_EQ(text_line("namex = 1\nname = 2\n", "name"), 2u);
    EXPECT_EQ(text_line("", "title"), std::nullopt);
    EXPECT_EQ(text_line("units.knight = 1\n", "units.knight"), std::nullopt);  // a dotted key
}

}  // namespace texts_check_test
}  // namespace
