/*
 * Checks the item texts that are built in the current language: names of bonuses, stats and kinds,
 * the one-line description, and the filter that searches them. The language is global state, set
 * by LangOverride guards, so each expectation depends on the guard most recently opened in its
 * scope. Descriptions and searches also take a function that names the bonus, which lets the tests
 * swap real names for tokens.
 */
#include "rules/items/item_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers.h"

namespace {

using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::Stat;
using ka::data::StatMap;
using rules::content::ItemId;
using rules_test::LangOverride;

// Names a bonus by its token, so tests see which bonus was named.
std::string token_of(const Bonus& b) {
    return "<" + std::string(b.token()) + ">";
}

ArtefactDef def(std::uint32_t id, ArtefactType type, StatMap fixed, StatMap flat, StatMap percent,
                std::optional<Bonus> bonus = std::nullopt) {
    // Starts from the shared test item, so fields not set here keep that helper's values; the id
    // also goes into the name, as in "Item 3".
    ArtefactDef d = rules_test::item(id, "Item " + std::to_string(id));
    d.artefact_type = type;
    d.fixed_values = std::move(fixed);
    d.flat_changes = std::move(flat);
    d.percent_changes = std::move(percent);
    d.bonus = std::move(bonus);
    return d;
}

TEST(ItemTexts, BonusNames) {
    const LangOverride en(i18n::Lang::En);
    EXPECT_EQ(rules::items::bonus_name(Bonus::SpearDefense), "Long weapon");
    EXPECT_EQ(rules::items::bonus_name(Bonus::GodStrike), "Anger of God");
    EXPECT_EQ(rules::items::bonus_name(Bonus::FateGift), "Gift of fate");
    // A bonus outside the known list has no translation, so its own text comes back, here under
    // English and below under Russian.
    EXPECT_EQ(rules::items::bonus_name(Bonus::other("Nimble")), "Nimble");
    // Opened while the English guard is still alive; the later guard wins until both end in
    // reverse order.
    const LangOverride ru(i18n::Lang::Ru);
    EXPECT_EQ(rules::items::bonus_name(Bonus::other("Nimble")), "Nimble");
    EXPECT_EQ(rules::items::bonus_name(Bonus::SpearDefense), "Длинное оружие");
}

TEST(ItemTexts, EveryLabelHasRussian) {
    std::vector<std::string> english;
    {
        // The inner block ends the English override before the Russian pass begins. Both passes
        // must visit the same lists in the same order, because labels are paired by position.
        const LangOverride en(i18n::Lang::En);
        for (Bonus::Kind k : Bonus::known()) english.push_back(rules::items::bonus_name(k));
        for (Stat s : ka::data::STATS) english.emplace_back(rules::items::stat_label(s));
        // Relies on the kinds being numbered from 0 without gaps and on Item being the last one. A
        // kind added after Item would go unchecked.
        for (auto t = 0; t <= static_cast<int>(ArtefactType::Item); ++t)
            english.emplace_back(rules::items::kind_name(static_cast<ArtefactType>(t)));
    }
    std::vector<std::string> russian;
    const LangOverride ru(i18n::Lang::Ru);
    for (Bonus::Kind k : Bonus::known()) russian.push_back(rules::items::bonus_name(k));
    for (Stat s : ka::data::STATS) russian.emplace_back(rules::items::stat_label(s));
    for (auto t = 0; t <= static_cast<int>(ArtefactType::Item); ++t)
        russian.emplace_back(rules::items::kind_name(static_cast<ArtefactType>(t)));
    ASSERT_EQ(english.size(), russian.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_FALSE(english[i].empty());
        // Equality is taken as a missing translation, so a label spelled the same in both
        // languages would fail too.
        EXPECT_NE(english[i], russian[i]) << english[i] << " has no Russian text";
    }
}

TEST(ItemTexts, DescriptionLines) {
    struct Case {
        ArtefactDef item;
        const char* en;
    };
    // The kind comes first, then fixed, flat and percent values, and the bonus last. The same
    // fixed hits of 20 read "heals 20" on a potion and "hits = 20" on an amulet. Item 5 lists
    // initiative before shot defence, but the text has them the other way round, so the order
    // given here does not matter; its change of 0 is still written, as +0. Item 4 has no values
    // and gives the kind alone.
    const Case cases[] = {
        {def(1, ArtefactType::BlowWeapon, {}, {{Stat::AttackBlow, 3}}, {}),
         "melee weapon, attack +3"},
        {def(2, ArtefactType::Potion, {{Stat::Hits, 20}}, {}, {}), "potion, heals 20"},
        {def(3, ArtefactType::Amulet, {{Stat::Hits, 20}}, {}, {}), "amulet, hits = 20"},
        {def(4, ArtefactType::Item, {}, {}, {}), "trade goods"},
        {def(5, ArtefactType::Ring, {}, {{Stat::Initiative, -1}, {Stat::DefenceShot, 0}}, {}),
         "ring, shot defence +0, initiative -1"},
        {def(6, ArtefactType::Staff, {{Stat::MagicPower, 4}, {Stat::Hits, 2}},
             {{Stat::Vampirizm, 5}}, {{Stat::AttackBlow, 15}, {Stat::Regen, -10}}, Bonus::Caster),
         "staff, hits = 2, magic = 4, vampirism % +5, attack +15%, regen % -10%, <Caster>"},
        {def(7, ArtefactType::Shield, {}, {}, {}, Bonus::other("Nimble")), "shield, <Nimble>"},
    };
    std::vector<ArtefactDef> items;
    for (const Case& c : cases) items.push_back(c.item);
    const auto content = rules_test::content_of({rules_test::unit(1)}, items);
    const LangOverride en(i18n::Lang::En);
    for (const Case& c : cases) {
        EXPECT_EQ(rules::items::describe_with(content, ItemId(c.item.global_index), token_of),
                  c.en);
    }
    const LangOverride ru(i18n::Lang::Ru);
    // The content was built before the language changed, yet the text is Russian: the language is
    // read when the description is made.
    EXPECT_EQ(rules::items::describe_with(content, ItemId(2), token_of), "зелье, лечит 20");
    EXPECT_EQ(rules::items::describe_with(content, ItemId(1), rules::items::bonus_name),
              "оружие ближнего боя, атака +3");
}

TEST(ItemTexts, FilterMatchesNameLineAndDescription) {
    ArtefactDef sword =
        def(1, ArtefactType::BlowWeapon, {}, {{Stat::AttackBlow, 3}}, {}, Bonus::Poison);
    sword.name = "Viper fang";
    // "marshes" occurs only in this text, so a query that finds it proves that the description is
    // searched.
    sword.descript = "Forged in the southern marshes";
    const auto content = rules_test::content_of({rules_test::unit(1)}, {sword});
    const LangOverride en(i18n::Lang::En);
    struct Case {
        const char* query;
        bool matches;
        // The matched part of the name, end excluded: in "Viper fang", "fang" is {6, 10}. It is
        // empty when the match came from elsewhere or the query is empty.
        std::optional<search::Range> name_hit;
    };
    // Case is ignored, and every word must be found, though not in the same text: "marshes viper"
    // takes one word from the description and one from the name, while "viper shield" fails on its
    // second word.
    const Case cases[] = {
        {"", true, std::nullopt},         {"FANG", true, search::Range{6, 10}},
        {"melee", true, std::nullopt},    {"attack +3", true, std::nullopt},
        {"poisoned", true, std::nullopt}, {"marshes viper", true, search::Range{0, 5}},
        {"shield", false, std::nullopt},  {"viper shield", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m =
            rules::items::filter_match(c.query, content, ItemId(1), rules::items::bonus_name);
        // Stops the test on a mismatch, and the check below keeps an empty match from being
        // dereferenced.
        ASSERT_EQ(m.has_value(), c.matches) << c.query;
        if (m) {
            EXPECT_EQ(m->range, c.name_hit) << c.query;
        }
    }
    // The bonus is searched as the caller names it.
    const auto by_token = [](const Bonus& b) { return std::string(b.token()); };
    // "poisoned" matched under bonus_name above, so that hit came from the bonus name alone and
    // goes away once the token is used instead.
    EXPECT_FALSE(rules::items::filter_match("poisoned", content, ItemId(1), by_token));
    EXPECT_TRUE(rules::items::filter_match("poison", content, ItemId(1), by_token));
}

}  // namespace
