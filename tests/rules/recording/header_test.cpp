// The replay header: its record as built from a game and read back, and its
// two fingerprints.
#include <gtest/gtest.h>

#include <string>

#include "record/record.h"
#include "rules/helpers.h"
#include "rules/recording/header.h"
#include "rules/save/load_helpers.h"

namespace header_test {
namespace {

using namespace rules::recording::header;
namespace save = rules::save;

TEST(ReplayHeader, OfAGame) {
    auto g = load_test::demo_game();
    // The override lasts to the end of the test and is what makes the header's language "ru".
    const rules_test::LangOverride ru(i18n::Lang::Ru);
    const ReplayHeader h = ReplayHeader::of(g, 99);
    EXPECT_EQ(h.format, 1u);
    EXPECT_EQ(h.morvek, "1.7.1");
    EXPECT_EQ(h.install, 99u);
    EXPECT_EQ(h.platform, "linux x86_64 64-bit");
    EXPECT_EQ(h.language, "ru");
    EXPECT_EQ(h.rules, rules_fingerprint(g.experimental));
    const std::string text = record::to_text(h);
    // The keys are listed in the order they are written, which isn't alphabetical, so moving a
    // field in the header fails here.
    EXPECT_EQ(world_test::top_keys(text),
              (std::vector<std::string>{"format", "morvek", "rules", "install", "map", "map_hash",
                                        "platform", "settings", "experimental", "language"}));
    // The demo game has no map file. Both keys are still written, as null.
    EXPECT_NE(text.find("\"map\":null,\"map_hash\":null"), std::string::npos) << text;

    // A package map writes no map either; a map file does.
    g.origin = save::PackRef{"pk", "1", 2, "p", "m"};
    EXPECT_FALSE(ReplayHeader::of(g, 0).map);
    // This hash is 2^64 - 16: too large for a signed 64-bit number and not exact as a double. The
    // read back at the end therefore shows that it stays an unsigned integer all the way.
    g.origin = save::MapRef{"Isles", 0xFFFF'FFFF'FFFF'FFF0ull};
    const ReplayHeader on_map = ReplayHeader::of(g, 0);
    EXPECT_EQ(on_map.map, "Isles");
    EXPECT_EQ(on_map.map_hash, 0xFFFF'FFFF'FFFF'FFF0ull);
    EXPECT_EQ(world_test::read_back(on_map), on_map);
}

TEST(ReplayHeader, RulesChangeTheFingerprintTheLanguageDoesNot) {
    auto g = load_test::demo_game();
    // The override lives inside the lambda, so it has ended before the next header is made in the
    // other language.
    const auto en = [&] {
        const rules_test::LangOverride l(i18n::Lang::En);
        return ReplayHeader::of(g, 0);
    }();
    const auto ru = [&] {
        const rules_test::LangOverride l(i18n::Lang::Ru);
        return ReplayHeader::of(g, 0);
    }();
    EXPECT_EQ(en.language, "en");
    EXPECT_EQ(ru.language, "ru");
    EXPECT_EQ(en.rules, ru.rules);
    // Flipping the flag changes the rules whatever its starting value is.
    g.experimental.fast_ai = !g.experimental.fast_ai;
    EXPECT_NE(ReplayHeader::of(g, 0).rules, en.rules);
    // The fingerprint hashes a prefix with the version followed by the rules' record text, so a
    // new version changes it even when the rules stay the same.
    EXPECT_EQ(rules_fingerprint(g.experimental),
              record::fnv1a64("morvek 1.7.1 rules " + record::to_text(g.experimental)));
}

TEST(ReplayHeader, Reading) {
    const ReplayHeader h = ReplayHeader::of(load_test::demo_game(), 7);
    auto v = *record::parse(record::to_text(h));
    // Captures `v` by reference and rebuilds it without one key. The calls come before "later" is
    // added to `v`, so they see the plain header.
    const auto without = [&](std::string_view key) {
        record::Value out = record::Value::Object{};
        for (const auto& m : *v.as_object()) {
            if (m.key != key) out.set(m.key, m.value);
        }
        return record::to_text(out);
    };
    // A missing language reads as an empty string, and a missing map_hash further down as no
    // value. install has no such default and fails.
    const auto lang = record::from_text<ReplayHeader>(without("language"));
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->language, "");
    const auto no_hash = record::from_text<ReplayHeader>(without("map_hash"));
    ASSERT_TRUE(no_hash);
    EXPECT_FALSE(no_hash->map_hash);
    const auto no_install = record::from_text<ReplayHeader>(without("install"));
    ASSERT_FALSE(no_install);
    EXPECT_NE(record::message(no_install.error()).find("`install`"), std::string::npos);
    // An unknown key is passed over, and the header read back equals the one without it.
    v.set("later", "kept away");
    const auto extra = record::from_text<ReplayHeader>(record::to_text(v));
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, h);
    std::string twice = record::to_text(h);
    // Position 1 is just after the opening brace, so `format` now stands twice. A known key given
    // twice is refused even though both values are the same.
    twice.insert(1, "\"format\":1,");
    const auto repeated = record::from_text<ReplayHeader>(twice);
    ASSERT_FALSE(repeated);
    EXPECT_NE(record::message(repeated.error()).find("duplicate field `format`"),
              std::string::npos);
}

TEST(InstallHash, NamesAndSizesOfTheMaps) {
    const testing_support::TempDir a;
    std::filesystem::create_directories(a / "Maps_Rus");
    const auto empty = install_hash(a.path());
    ASSERT_TRUE(empty) << empty.error();
    // This is the FNV-1a starting value, the hash of no bytes at all. An existing folder without
    // maps is thus a valid result and not an error.
    EXPECT_EQ(*empty, 14695981039346656037ull);

    testing_support::write_file(a / "Maps_Rus/One.KAm", "12345");
    testing_support::write_file(a / "Maps_Rus/Two.KAm", "ab");
    const auto one = install_hash(a.path());
    ASSERT_TRUE(one);
    // Each map adds its name without the extension and its size in bytes, each followed by a line
    // break: "12345" gives 5 and "ab" gives 2.
    EXPECT_EQ(*one, record::fnv1a64(std::string_view("One\n5\nTwo\n2\n")));

    const testing_support::TempDir b;  // the same names and sizes
    testing_support::write_file(b / "Maps_Rus/One.KAm", "54321");
    testing_support::write_file(b / "Maps_Rus/Two.KAm", "xy");
    // The bytes differ from those in `a` but the sizes match, so the hash is the same: file
    // contents play no part in it.
    EXPECT_EQ(install_hash(b.path()), one);
    // Two.KAm grows from 2 to 3 bytes, which is enough to change the hash.
    testing_support::write_file(b / "Maps_Rus/Two.KAm", "xyz");
    EXPECT_NE(install_hash(b.path()), one);

    // Here the folder itself is absent. Unlike the empty folder above, that is an error, and the
    // message has to name the folder.
    const testing_support::TempDir none;
    const auto missing = install_hash(none.path());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("Maps_Rus"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace header_test
