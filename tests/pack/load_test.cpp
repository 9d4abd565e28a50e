/*
 * Checks the package loader's helpers on in-memory files: turning offsets and keys into line
 * numbers, telling game files by extension, reading UTF-8 text, suggesting a near key for an
 * unknown one, and choosing the files of map folders. The helpers that can complain add to a
 * Report passed in by the caller, so the tests look at the returned value and at the report,
 * including that it stays empty where silence is due.
 */
#include "pack/load/load.h"

#include <gtest/gtest.h>

#include "pack/toml/toml.h"
#include "pack/vocab/closest.h"

namespace {

using pack::diag::Severity;
using pack::files::Files;

// Copies byte for byte, so a byte order mark or invalid UTF-8 reaches the loader unchanged.
pack::files::Bytes text_bytes(std::string_view s) {
    return pack::files::Bytes(s.begin(), s.end());
}

TEST(PackLoadLines, LineOfCountsLineFeedsBeforeTheOffset) {
    const std::string_view text = "a\nb";
    EXPECT_EQ(pack::load::line_of(text, 0), 1u);
    EXPECT_EQ(pack::load::line_of(text, 1), 1u);
    EXPECT_EQ(pack::load::line_of(text, 2), 2u);
    EXPECT_EQ(pack::load::line_of(text, 99), 2u);
    EXPECT_EQ(pack::load::line_of("", 0), 1u);
    EXPECT_EQ(pack::load::line_of("a\r\nb\r\n", 6), 3u);
    // The reader's line index gives the same answers.
    for (const std::string_view t : {std::string_view("a\nb"), std::string_view("\n\nx\n"),
                                     std::string_view(""), std::string_view("a\r\nb\r\n")}) {
        const pack::toml::Lines lines(t);
        // Runs two past the end, so that both ways are compared on offsets outside the text.
        for (std::size_t at = 0; at <= t.size() + 2; ++at)
            EXPECT_EQ(lines.line_of(at), pack::load::line_of(t, at)) << t << " @" << at;
    }
}

// A key matches only as a whole word before an `=`, with leading white space skipped, even a
// no-break space. A table header is no assignment, `hitsx` is not `hits`, and of two assignments
// the first one wins.
TEST(PackLoadLines, KeyLineFindsTheFirstAssignment) {
    struct Case {
        std::string_view text, key;
        std::optional<std::uint32_t> line;
    };
    const Case cases[] = {
        {"x = 1\r\n  y = 2\n", "y", 2},
        {"[vars]\ndread = 1\n", "vars", std::nullopt},
        {"[[unit]]\n\thits   = 40\n", "hits", 2},
        {"hitsx = 1\nhits=2\n", "hits", 2},
        {"x = 1\n= 2\n", "y", std::nullopt},
        {"a = 1\na = 2\n", "a", 1},
        {"\u00a0id = 'x'\n", "id", 1},
        {"", "x", std::nullopt},
        {"vars = { a = 1 }", "vars", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pack::load::key_line(c.text, c.key), c.line) << c.text << " / " << c.key;
}

// Only the last extension of the file name counts, in either case. A folder called dir.kam does
// not make its files game files.
TEST(PackLoadLines, GameFilesByTheirThreeLetterKind) {
    for (const char* yes :
         {"units/Castle.UGS", "maps/old/land.KAm", "a.Dll", "x.exe", "b.ini", "c.lit", "d.spi"})
        EXPECT_TRUE(pack::load::is_game_file(yes)) << yes;
    for (const char* no : {"units/knights.toml", "notes.kam.bak", "a.toml", "kam", "a.ini.txt",
                           "a.ka", "a.kamm", "dir.kam/file"})
        EXPECT_FALSE(pack::load::is_game_file(no)) << no;
}

TEST(PackLoadText, GivesUtf8TextOrReportsIt) {
    Files f;
    f.insert("a.toml", text_bytes("\xef\xbb\xbfid = 1"));
    // The byte 0xFF occurs nowhere in valid UTF-8.
    f.insert("b.toml", text_bytes("id = \"\xff\""));
    pack::diag::Report r;
    EXPECT_EQ(pack::load::text_of(f, "a.toml", r), "\xef\xbb\xbfid = 1");
    EXPECT_EQ(pack::load::text_of(f, "missing.toml", r), std::nullopt);
    // A missing file gives no text but also no diagnostic; only a file that is there and cannot be
    // decoded is reported.
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(pack::load::text_of(f, "b.toml", r), std::nullopt);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].file, "b.toml");
    EXPECT_EQ(r.items[0].message, "not UTF-8 text");
    EXPECT_EQ(r.items[0].hint, "save the file as UTF-8");
    EXPECT_EQ(r.items[0].line, std::nullopt);
}

// The hint is worked out from the message alone, by comparing the unknown key with the keys listed
// after `one of`.
TEST(PackLoadHint, NamesTheNearestListedKey) {
    const std::string units =
        "unknown field `{}`, expected one of `id`, `base`, `name`, `description`, `cost`, "
        "`hits`, `attack_blow`, `attack_shot`, `magic_power`, `defence_blow`, `defence_shot`";
    const auto hint = [&](std::string_view key) {
        std::string m = units;
        m.replace(m.find("{}"), 2, key);
        return pack::load::unknown_key_hint(m);
    };
    EXPECT_EQ(hint("hit"), "did you mean `hits`?");
    EXPECT_EQ(hint("defense_blow"), "did you mean `defence_blow`?");
    EXPECT_EQ(hint("hp"), std::nullopt);
    // `attack` has six letters and so allows two edits, but `attack_blow` is five away.
    EXPECT_EQ(hint("attack"), std::nullopt);
    // Equally near: the one listed first.
    EXPECT_EQ(pack::load::unknown_key_hint("unknown field `ab`, expected one of `aa`, `bb`, `cc`"),
              "did you mean `aa`?");
    // Without a complete `one of` list there is no hint, even though `unitz` is one edit from
    // `unit`.
    for (const char* none :
         {"unknown field `unitz`, expected `unit`", "unknown field `a`, expected `b` or `c`",
          "missing field `id`", "unknown field `x", "unknown field `ab` expected nothing"})
        EXPECT_EQ(pack::load::unknown_key_hint(none), std::nullopt) << none;
}

// The limit grows with the word: `opp` allows one edit, an empty word none, and the eleven letters
// of `atack_shoot` four.
TEST(PackClosest, WithinAThirdOfTheWordRoundedUp) {
    EXPECT_EQ(pack::triggers::edit_distance("abc", "abd"), 1u);
    EXPECT_EQ(pack::triggers::edit_distance("", "abc"), 3u);
    // Counted in bytes this would be 4, since each accented letter takes two.
    EXPECT_EQ(pack::triggers::edit_distance("\u00e9t\u00e9", "ete"), 2u);  // characters
    // A swap of neighbours is no single step; it costs two edits.
    EXPECT_EQ(pack::triggers::edit_distance("ab", "ba"), 2u);
    const std::string_view keys[] = {"op", "value", "var"};
    EXPECT_EQ(pack::triggers::closest("opp", keys), "op");
    EXPECT_EQ(pack::triggers::closest("xyz", keys), std::nullopt);
    EXPECT_EQ(pack::triggers::closest("", keys), std::nullopt);
    const std::string_view long_keys[] = {"attack_blow", "attack_shot"};
    EXPECT_EQ(pack::triggers::closest("atack_shoot", long_keys), "attack_shot");  // 2 of 4
}

TEST(PackLoadMaps, KeepsEachMapFolderDirectFiles) {
    Files f;
    // Covers each outcome: files directly in a map folder are kept, even old.KAm. Game files
    // elsewhere under maps/ are passed over in silence, other misplaced files get a warning, and
    // mapsx/ is not looked at.
    for (const char* p : {"maps/forest/map.toml", "maps/forest/terrain.png", "maps/readme.md",
                          "maps//map.toml", "maps/forest/old/map.toml", "maps/old.KAm",
                          "maps/forest/old.KAm", "maps/forest/deep/x.ugs", "mapsx/a.toml"})
        f.insert(p, {});
    pack::diag::Report r;
    EXPECT_EQ(pack::load::map_paths(f, r),
              (std::vector<std::string>{"maps/forest/map.toml", "maps/forest/old.KAm",
                                        "maps/forest/terrain.png"}));
    std::vector<std::string> got;
    for (const auto& d : r.items) {
        EXPECT_EQ(d.severity, Severity::Warning);
        got.push_back(d.file + ": " + d.message);
    }
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "maps//map.toml: not read: a map is maps/<id>/map.toml with "
                  "maps/<id>/terrain.png",
                  "maps/forest/old/map.toml: not read: a map's files sit directly in its folder",
                  "maps/readme.md: not read: a map is maps/<id>/map.toml with "
                  "maps/<id>/terrain.png"}));
}

}  // namespace
