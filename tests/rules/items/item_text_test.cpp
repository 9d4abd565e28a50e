/*
 * Checks the texts that describe an item's effects, its bonus line and the title cut from a bonus
 * text. Labels come from a lookup passed in by the caller, and the tests pass one that returns the
 * key in angle brackets, so the expected strings show which key was used and where. The effect
 * test also logs the keys, to compare the calls made with the labels that ended up in the text.
 */
#include "rules/items/item_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rules::item_text {
namespace {

using ka::data::ArtefactType;
using ka::data::Stat;
using ka::data::StatMap;

TEST(ItemText, EffectTexts) {
    std::vector<std::string> asked;
    const Lookup echo = [&](std::string_view key) {
        // The key is copied into a string, because a string_view may refer to storage that is gone
        // once the call returns.
        asked.emplace_back(key);
        return "<" + std::string(key) + ">";
    };
    // f, d and p are the fixed, flat and percent maps, written as =5, +3 and +10%, with a space
    // after every piece, the last included. Values of 0 leave no piece. A potion's fixed hits are
    // written as a change of current hits up to 999, while 1000 gives the Resurrect label without
    // a number. For defences, a flat change takes its own percentage along: shot 4 with 20%
    // becomes "+4 +20%", and the blow percentage, having no flat change, follows as a separate
    // piece.
    const struct {
        ArtefactType type;
        StatMap f, d, p;
        std::string want;
    } cases[] = {
        {ArtefactType::Ring, {}, {}, {}, ""},
        {ArtefactType::Ring, {{Stat::Hits, 0}}, {{Stat::AttackBlow, 0}}, {}, ""},
        {ArtefactType::BlowWeapon, {{Stat::AttackBlow, 5}}, {}, {}, "<SAttackBlow> =5 "},
        {ArtefactType::BlowWeapon, {{Stat::AttackBlow, -5}}, {}, {}, "<SAttackBlow> =-5 "},
        {ArtefactType::Ring, {{Stat::Hits, 7}}, {}, {}, "<SHit> =7 "},
        {ArtefactType::BlowWeapon,
         {},
         {{Stat::AttackBlow, 3}},
         {{Stat::AttackBlow, 10}},
         "<SAttackBlow> +3 <SAttackBlow> +10% "},
        {ArtefactType::Potion, {{Stat::Hits, 30}}, {}, {}, "<SCurrentHit> +30 "},
        {ArtefactType::Potion, {{Stat::Hits, 999}}, {}, {}, "<SCurrentHit> +999 "},
        {ArtefactType::Potion,
         {{Stat::Hits, 1000}, {Stat::Initiative, 1}},
         {},
         {},
         "<Resurrect> <SInitiative> =1 "},
        {ArtefactType::Potion, {{Stat::Hits, -4}}, {}, {}, "<SCurrentHit> -4 "},
        // Protections: one piece when all three are equal and not 0.
        {ArtefactType::Amulet,
         {},
         {},
         {{Stat::ProtectLife, 20}, {Stat::ProtectDeath, 20}, {Stat::ProtectElemental, 20}},
         "<SProtectAllMagic> +20% "},
        {ArtefactType::Amulet,
         {},
         {},
         {{Stat::ProtectLife, 20}, {Stat::ProtectDeath, 20}},
         "<SProtectLife> +20% <SProtectDeath> +20% "},
        {ArtefactType::Amulet,
         {{Stat::ProtectLife, 5}, {Stat::ProtectDeath, 5}, {Stat::ProtectElemental, 5}},
         {},
         {},
         "<SProtectAllMagic> =5% "},
        {ArtefactType::Amulet,
         {{Stat::ProtectLife, 1}, {Stat::ProtectDeath, 3}, {Stat::ProtectElemental, 2}},
         {},
         {},
         "<SProtectLife> =1% <SProtectElemental> =2% <SProtectDeath> =3% "},
        // Defences and their percentages.
        {ArtefactType::Shield,
         {},
         {{Stat::DefenceBlow, 2}, {Stat::DefenceShot, 2}},
         {{Stat::DefenceBlow, 10}, {Stat::DefenceShot, 10}},
         "<SPhysicalDefence> +2 +10% "},
        {ArtefactType::Shield,
         {},
         {},
         {{Stat::DefenceBlow, 10}, {Stat::DefenceShot, 10}},
         "<SPhysicalDefence> +10% "},
        {ArtefactType::Shield,
         {},
         {{Stat::DefenceBlow, 2}, {Stat::DefenceShot, 2}},
         {{Stat::DefenceBlow, 10}, {Stat::DefenceShot, 20}},
         "<SPhysicalDefence> +2 "},
        {ArtefactType::Shield,
         {},
         {{Stat::DefenceBlow, 2}, {Stat::DefenceShot, -1}},
         {{Stat::DefenceBlow, 10}, {Stat::DefenceShot, 20}},
         "<SDefenceBlow> +2 +10% <SDefenceShot> -1 +20% "},
        {ArtefactType::Shield,
         {},
         {{Stat::DefenceShot, 4}},
         {{Stat::DefenceBlow, 10}, {Stat::DefenceShot, 20}},
         "<SDefenceShot> +4 +20% <SDefenceBlow> +10% "},
        // Regeneration below zero is poison.
        {ArtefactType::Ring, {{Stat::Regen, -3}}, {}, {}, "<SPoison> =-3% "},
        {ArtefactType::Ring, {}, {}, {{Stat::Regen, -3}}, "<SPoison> -3% "},
        {ArtefactType::Ring, {}, {}, {{Stat::Regen, 3}}, "<SRegen> +3% "},
        // The fixed order of the three groups, whatever the maps hold.
        {ArtefactType::Armor,
         {{Stat::Manevres, 1}, {Stat::Vampirizm, 2}, {Stat::MagicPower, 3}},
         {{Stat::Manevres, 4}, {Stat::Hits, 5}, {Stat::Initiative, 6}},
         {{Stat::Vampirizm, 7}, {Stat::Hits, 8}, {Stat::MagicPower, 9}},
         "<SMagicPower> =3 <SVampirizm> =2% <SManevres> =1 "
         "<SHit> +5 <SInitiative> +6 <SManevres> +4 "
         "<SHit> +8% <SMagicPower> +9% <SVampirizm> +7% "},
    };
    for (const auto& c : cases) {
        ka::data::ArtefactDef item;
        item.artefact_type = c.type;
        item.fixed_values = c.f;
        item.flat_changes = c.d;
        item.percent_changes = c.p;
        // echo appends to the same vector in every case, so keys from the previous case would
        // otherwise be counted again.
        asked.clear();
        EXPECT_EQ(effect_text(item, echo), c.want);
        // The lookup is asked once for each label written.
        std::string labels;
        for (const std::string& key : asked) labels += "<" + key + ">";
        std::string written;
        // Collects each <...> part of the expected text. In "<SHit> =7 " the brackets are at 0 and
        // 5, so six characters are taken, and the search resumes one past the opening bracket.
        for (std::size_t at = c.want.find('<'); at != std::string::npos;
             at = c.want.find('<', at + 1))
            written += c.want.substr(at, c.want.find('>', at) - at + 1);
        // Order and repeats count: a weapon with a flat and a percent attack change asks for
        // SAttackBlow twice. An empty text must come with no lookups at all.
        EXPECT_EQ(labels, written) << c.want;
    }
}

TEST(ItemText, BonusLinesAndTitles) {
    const Lookup echo = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    EXPECT_EQ(bonus_line("Flying", echo), "<GetBonus> \"Flying\"");
    // An empty name still gives the label and a pair of quotes; the line is not left out.
    EXPECT_EQ(bonus_line("", echo), "<GetBonus> \"\"");
    // The title ends at the first " - ", spaces included, so "A-B -C" stays whole and " - the
    // rest" gives an empty title. Surrounding spaces are trimmed, but tabs are kept.
    const struct {
        std::string_view text, title;
    } cases[] = {
        {"  Flying  ", "Flying"}, {"Flying - moves over walls - fast", "Flying"},
        {" - the rest", ""},      {"\tFlying\t - x", "\tFlying\t"},
        {"A-B -C", "A-B -C"},     {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(bonus_title(c.text), c.title) << c.text;
}

}  // namespace
}  // namespace rules::item_text
