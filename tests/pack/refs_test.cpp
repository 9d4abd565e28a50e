/*
 * Pins how pack references are parsed and printed, and how the built-in alias table is read,
 * shared and searched. The reference tests run rows through parse and compare either the value and
 * its printed form or the exact refusal text. The alias tests check the loaded table, feed small
 * TOML strings to the reader, then cover the edit distance and the suggestions ranked by it.
 * Refusal texts are compared word for word, so rewording one in the library means changing it here
 * too.
 */
#include "pack/aliases/refs.h"

#include <gtest/gtest.h>

#include <thread>

#include "pack/aliases/aliases.h"

namespace {

using pack::refs::Alias;
using pack::refs::Foreign;
using pack::refs::Own;
using pack::refs::Ref;
using Kind = Alias::Kind;

TEST(PackRefs, ParsesEveryForm) {
    const std::vector<std::tuple<std::string, Ref, std::string>> cases = {
        {"ka:knight", Alias{Kind::Unit, "knight"}, "ka:knight"},
        {"ka:unit/knight", Alias{Kind::Unit, "knight"}, "ka:knight"},
        {"ka:item/ruby", Alias{Kind::Item, "ruby"}, "ka:item/ruby"},
        {"ka:spell/healing", Alias{Kind::Spell, "healing"}, "ka:spell/healing"},
        {"ka", Own{"ka"}, "ka"},
        {"archer_2", Own{"archer_2"}, "archer_2"},
        {"elves-pack:archer", Foreign{"elves-pack", "archer"}, "elves-pack:archer"},
        {"a:b:c", Foreign{"a", "b:c"}, ""},
    };
    // An empty third column marks text that parse must refuse, as with `a:b:c`; its second column
    // is then never compared. For the other rows the printed form may differ from the input:
    // `ka:unit/knight` and `ka:knight` both print as `ka:knight`, because a unit is written
    // without its kind.
    for (const auto& [text, want, written] : cases) {
        const auto r = pack::refs::parse(text);
        if (written.empty()) {
            EXPECT_FALSE(r) << text;
            continue;
        }
        ASSERT_TRUE(r) << text << ": " << r.error();
        EXPECT_EQ(*r, want) << text;
        EXPECT_EQ(pack::refs::to_string(*r), written);
    }
}

TEST(PackRefs, RefusalsNameWhatIsWrong) {
    // The refusal depends on which part fails. `ka:item/a/b` has a known kind, so the complaint is
    // about the slash left in the alias, while `ka:weapon/x` fails at the kind and the message
    // quotes no further.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty reference"},
        {"ka:Knight", "`ka:Knight`: the alias must be lowercase letters, digits and _"},
        {"ka:", "`ka:`: the alias must be lowercase letters, digits and _"},
        {"ka:unit/", "`ka:unit/`: the alias must be lowercase letters, digits and _"},
        {"ka:weapon/x", "`ka:weapon/\u2026` is not a kind: use ka:unit/, ka:item/ or ka:spell/"},
        {"ka:item/a/b", "`ka:item/a/b`: the alias must be lowercase letters, digits and _"},
        {"foo-bar", "`foo-bar` is not an id: use lowercase letters, digits and _ only"},
        {"Archer", "`Archer` is not an id: use lowercase letters, digits and _ only"},
        {":archer", "`` is not a package id: use lowercase letters, digits and - only"},
        {"Elves:archer", "`Elves` is not a package id: use lowercase letters, digits and - only"},
        {"elves-pack:", "`elves-pack:`: the id must be lowercase letters, digits and _"},
        {"elves:arch-er", "`elves:arch-er`: the id must be lowercase letters, digits and _"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(pack::refs::parse(text).error(), want) << text;
}

TEST(PackAliases, TheBuiltInTable) {
    const auto& t = pack::aliases::table();
    EXPECT_EQ(t.unit.size(), 102u);
    EXPECT_EQ(t.item.size(), 167u);
    EXPECT_EQ(t.spell.size(), 33u);
    EXPECT_EQ(t.unit.at("knight"), 1u);
    EXPECT_EQ(t.unit.at("archmage"), 2u);
    EXPECT_EQ(t.unit.at("plague_doctor"), 102u);
    EXPECT_EQ(t.item.at("sword_winner"), 1u);
    EXPECT_EQ(t.item.at("family_relic"), 167u);
    EXPECT_EQ(t.spell.at("healing"), 1u);
    EXPECT_EQ(t.spell.at("ritual_of_transfer"), 33u);
    // Numbers run from 1 in each section, every alias a reference's alias.
    for (const auto* section : {&t.unit, &t.item, &t.spell}) {
        std::vector<std::uint32_t> numbers;
        for (const auto& [alias, n] : *section) {
            numbers.push_back(n);
            EXPECT_TRUE(pack::refs::is_id(alias)) << alias;
        }
        // After sorting, place i must hold i + 1, which catches gaps and duplicates alike: 1, 2, 2
        // fails at the third place, where 3 is due.
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
    }
    EXPECT_TRUE(pack::aliases::text().starts_with("# "));
}

TEST(PackAliases, OneTableForEveryThread) {
    std::vector<const pack::aliases::Table*> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector sized beforehand, and the joins come before
    // the slots are read, so the test itself has no data race.
    for (auto& s : seen) threads.emplace_back([&s] { s = &pack::aliases::table(); });
    for (auto& th : threads) th.join();
    for (const auto* s : seen) EXPECT_EQ(s, &pack::aliases::table());
}

TEST(PackAliases, ReadsOnlyItsThreeSections) {
    const auto t = pack::aliases::read("[spell]\nb = 2\na = 4294967295\n");
    ASSERT_TRUE(t) << t.error().message;
    // A section that is absent reads as empty instead of failing, and the largest u32 must still
    // fit.
    EXPECT_TRUE(t->unit.empty());
    EXPECT_EQ(t->spell.at("a"), 4294967295u);
    EXPECT_EQ(pack::aliases::read("[units]\nknight = 1\n").error().message,
              "unknown field `units`, expected one of `unit`, `item`, `spell`");
    EXPECT_EQ(pack::aliases::read("[unit]\nknight = -1\n").error().message,
              "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(pack::aliases::read("unit = 3\n").error().message,
              "invalid type: integer `3`, expected a map");
    // read_or_stop ends the process, so it runs in the child process of a death test, and the
    // message is matched as a regular expression against what that child writes to stderr.
    EXPECT_DEATH(pack::aliases::read_or_stop("[unit]\nknight = \"one\"\n"),
                 "data/pack/ka-aliases.toml parses: invalid type: string \"one\", expected u32");
}

TEST(PackAliases, DistanceInBytes) {
    EXPECT_EQ(pack::aliases::distance("abc", "abd"), 1u);
    EXPECT_EQ(pack::aliases::distance("abc", ""), 3u);
    EXPECT_EQ(pack::aliases::distance("", "abc"), 3u);
    EXPECT_EQ(pack::aliases::distance("Knight", "knight"), 1u);
    // In UTF-8 the accented letter takes two bytes, so reaching `e` costs one replacement and one
    // removal.
    EXPECT_EQ(pack::aliases::distance("\u00e9", "e"), 2u);
    EXPECT_EQ(pack::aliases::distance("kitten", "sitting"), 3u);
}

TEST(PackAliases, SuggestsTheNearestAsReferences) {
    using V = std::vector<std::string>;
    // Two swapped letters cost two edits: `knigth` is 2 away from `knight` and 3 away from
    // `knight_2`.
    EXPECT_EQ(pack::aliases::suggest(Kind::Unit, "knigth"), (V{"ka:knight", "ka:knight_2"}));
    EXPECT_EQ(pack::aliases::suggest(Kind::Unit, "archer"),
              (V{"ka:archer", "ka:archer_2", "ka:poacher"}));
    // Equal distances in byte order, at most three.
    EXPECT_EQ(pack::aliases::suggest(Kind::Unit, "knigt"),
              (V{"ka:knight", "ka:king", "ka:knight_2"}));
    // The kind picks both the section searched and the form written: items come back as
    // `ka:item/…`, units as plain `ka:…`.
    EXPECT_EQ(pack::aliases::suggest(Kind::Item, "rubi"), (V{"ka:item/ruby", "ka:item/fur"}));
    EXPECT_EQ(pack::aliases::suggest(Kind::Spell, "helaing"), (V{"ka:spell/healing"}));
    EXPECT_EQ(pack::aliases::suggest(Kind::Unit, "zzzzzzzzzzzz"), V{});
}

}  // namespace
