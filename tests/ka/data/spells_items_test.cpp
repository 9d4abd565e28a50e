/*
 * Builds spell and item tables from ini text and checks fields, fallbacks, ids and warnings. The
 * helpers spell() and item() write a section that already qualifies as an entry, and a test
 * appends lines to add keys or override them, which works because the last occurrence of a key
 * wins. Single spells go straight through SpellDef::from_section, while parse_spells and
 * parse_artefacts take a whole Ini and also decide which sections become entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ka/data/items.h"
#include "ka/data/printers.h"
#include "ka/data/spells.h"

namespace {

using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::MagicSchool;
using ka::data::SpellDef;
using ka::data::SpellEffect;
using ka::data::SpellTarget;
using ka::data::Stat;
using ka::data::StatMap;
using ka::ini::Ini;

// The extra lines come last so that they can replace the ones above: "Type=Death" overrides Life,
// and "Type=" blanks it, which even stops the section from being a spell in parse_spells.
std::string spell(const std::string& name, const std::string& more = "") {
    return "[" + name + "]\nName=" + name + "\nType=Life\nCostGold=10\n" + more;
}

// The id 1 is supplied here by the caller, as from_section sees one section and not its position.
// Messages go into the caller's vector.
SpellDef one_spell(const std::string& more, std::vector<std::string>& warnings) {
    const Ini ini = Ini::parse(spell("S", more));
    return SpellDef::from_section(ini.sections.at(0), 1, warnings);
}

TEST(SpellTable, ReadsEveryField) {
    std::vector<std::string> w;
    // Key numbers start at 1 and slots at 0, so Effect2 lands in effects[1]. Colours have three
    // parts: 255,128 is padded with 0, and 1,2,3,4 loses its last number. The empty Icon2 leaves
    // its slot unset. p-LifeLose has a field of its own and must not show up in percent_changes.
    const SpellDef d = one_spell(
        "Icon1=fire.bmp\nColorC1=255,128\nIcon2=\nColorC3=1,2,3,4\nEffect2=Burn,1,2,3,4,5,6,7\n"
        "CostMana=20\nTimeWork=0\nTimeCast=2\nTarget=Enemy\nDeltaFixedHits=-8\n"
        "DeltaPercentHits=5\nd-Initiative=3\np-Hits=-10\np-LifeLose=5\nNameRu=Огонь\n",
        w);
    EXPECT_TRUE(w.empty());
    SpellDef want;
    want.icons[0] = {"fire.bmp", std::array<std::int32_t, 3>{255, 128, 0}};
    want.icons[2] = {std::nullopt, std::array<std::int32_t, 3>{1, 2, 3}};
    want.effects[1] = SpellEffect{"Burn", {1, 2, 3, 4, 5, 6, 7}};
    want.name = "S";
    want.cost_gold = 10;
    want.cost_mana = 20;
    want.school = MagicSchool::Life;
    want.time_work = 0;
    want.time_cast = 2;
    want.target = SpellTarget::Enemy;
    want.delta_fixed_hits = -8;
    want.delta_percent_hits = 5;
    want.flat_changes = {{Stat::Initiative, 3}};
    want.percent_changes = {{Stat::Hits, -10}};
    want.p_life_lose = 5;
    want.extra = {{"NameRu", "Огонь"}};
    want.id = 1;
    EXPECT_EQ(d, want);
}

TEST(SpellTable, SchoolAndTargetFallBackSilently) {
    // Any non-empty type other than Life or Death ends up Elemental without a warning, even "life"
    // in lower case; only an empty one gives no school.
    const std::vector<std::pair<std::string, std::optional<MagicSchool>>> types = {
        {"Life", MagicSchool::Life},           {"Death", MagicSchool::Death},
        {"Elemental", MagicSchool::Elemental}, {"Fire", MagicSchool::Elemental},
        {"life", MagicSchool::Elemental},      {"", std::nullopt},
    };
    for (const auto& [type, want] : types) {
        std::vector<std::string> w;
        EXPECT_EQ(one_spell("Type=" + type + "\n", w).school, want) << type;
        EXPECT_TRUE(w.empty());
    }
    // Hero is the fallback for an unknown, empty or missing target. A later empty line hides an
    // earlier Enemy, so that case is Hero as well.
    const std::vector<std::pair<std::string, SpellTarget>> targets = {
        {"Target=Enemy\n", SpellTarget::Enemy},
        {"Target=OneEnemy\n", SpellTarget::OneEnemy},
        {"Target=Hero\n", SpellTarget::Hero},
        {"Target=Ally\n", SpellTarget::Hero},
        {"Target=\n", SpellTarget::Hero},
        {"Target=Enemy\nTarget=\n", SpellTarget::Hero},
        {"", SpellTarget::Hero},
    };
    for (const auto& [line, want] : targets) {
        std::vector<std::string> w;
        EXPECT_EQ(one_spell(line, w).target, want) << line;
        EXPECT_TRUE(w.empty());
    }
}

TEST(SpellTable, Effects) {
    // Unlike a BattleEffect, this format is strict: a name and exactly seven numbers, or the whole
    // effect is dropped. A trailing comma makes a ninth part and fails, as does a space before a
    // number or a value past 32 bits. Empty numbers are allowed and read as 0, and the name keeps
    // its spaces.
    const std::vector<std::pair<std::string, std::optional<SpellEffect>>> cases = {
        {"Burn,1,2,3,4,5,6,7", SpellEffect{"Burn", {1, 2, 3, 4, 5, 6, 7}}},
        {"Burn,,,,,,,", SpellEffect{"Burn", {}}},
        {" Burn ,+1,-2,2147483647,-2147483648,0,0,0",
         SpellEffect{" Burn ", {1, -2, 2147483647, INT32_MIN, 0, 0, 0}}},
        {",1,2,3,4,5,6,7", SpellEffect{"", {1, 2, 3, 4, 5, 6, 7}}},
        {"Burn,1,2,3,4,5,6", std::nullopt},
        {"Burn,1,2,3,4,5,6,7,", std::nullopt},
        {"Burn, 1,2,3,4,5,6,7", std::nullopt},
        {"Burn,x,2,3,4,5,6,7", std::nullopt},
        {"Burn,2147483648,2,3,4,5,6,7", std::nullopt},
        {"Burn,+,2,3,4,5,6,7", std::nullopt},
        {"Burn,+-1,2,3,4,5,6,7", std::nullopt},
        {"Burn", std::nullopt},
    };
    for (const auto& [value, want] : cases) {
        std::vector<std::string> w;
        const SpellDef d = one_spell("Effect1=" + value + "\n", w);
        EXPECT_EQ(d.effects[0], want) << value;
        if (want) {
            EXPECT_TRUE(w.empty()) << value;
        } else {
            EXPECT_EQ(
                w, std::vector<std::string>{"[S] Effect1=" + value + ": not an effect, ignored"});
        }
    }
}

TEST(SpellTable, IdsArePositions) {
    const auto loaded = ka::data::parse_spells(Ini::parse(
        "[Header]\nName=Spells\nType=List\n" + spell("A") + spell("B") + "[gap]\nText=x\n" +
        spell("A") + spell("C", "Effect1=bad\n") + spell("D", "Type=\n")));
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const auto& s : loaded.value) got.emplace_back(s.id, s.name);
    // An id is the 1-based position among all sections, skipped ones included: Header takes 1 and
    // gap takes 4, so the spells get 2, 3, 5 and 6. Inserting a section therefore shifts later
    // ids. Both A entries stay, and C is kept despite its bad effect.
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::string>>{
                       {2, "A"}, {3, "B"}, {5, "A"}, {6, "C"}}));
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{"[C] Effect1=bad: not an effect, ignored"});
    EXPECT_TRUE(ka::data::parse_spells(Ini{}).value.empty());
}

// As in spell(), the extra lines follow the basic keys, so a second Type replaces Ring.
std::string item(const std::string& section, int gi, const std::string& more = "") {
    return "[" + section + "]\nGlobalIndex=" + std::to_string(gi) + "\nName=" + section +
           "\nIcon=" + section + "\nType=Ring\nCost=5\n" + more;
}

TEST(ItemTable, ReadsEveryField) {
    // The prefixes d-, p- and f- fill the flat, percent and fixed maps in turn; the empty
    // p-MagicPower adds no entry.
    const auto loaded = ka::data::parse_artefacts(Ini::parse(item(
        "sword", 1,
        "Type=BlowWeapon\nDescript=Sharp\nBonus=ArmorIgnore\nMagic=DeathMagic\nd-Initiative=-1\n"
        "p-MagicPower=\np-AttackBlow=15\nf-Hits=20\nSources=loot\n")));
    EXPECT_TRUE(loaded.warnings.empty());
    ASSERT_EQ(loaded.value.size(), 1u);
    ArtefactDef want;
    want.global_index = 1;
    want.artefact_type = ArtefactType::BlowWeapon;
    want.name = "sword";
    want.descript = "Sharp";
    want.icon = "sword";
    want.cost = 5;
    want.bonus = Bonus::ArmorIgnore;
    want.magic = MagicSchool::Death;
    want.flat_changes = {{Stat::Initiative, -1}};
    want.percent_changes = {{Stat::AttackBlow, 15}};
    want.fixed_values = {{Stat::Hits, 20}};
    want.extra = {{"Sources", "loot"}};
    EXPECT_EQ(loaded.value[0], want);
}

TEST(ItemTable, Types) {
    // Unknown or differently cased types become Potion without a warning.
    const std::vector<std::pair<std::string, ArtefactType>> cases = {
        {"BlowWeapon", ArtefactType::BlowWeapon},
        {"ShotWeapon", ArtefactType::ShotWeapon},
        {"Staff", ArtefactType::Staff},
        {"Armor", ArtefactType::Armor},
        {"Helm", ArtefactType::Helm},
        {"Shield", ArtefactType::Shield},
        {"Ring", ArtefactType::Ring},
        {"Amulet", ArtefactType::Amulet},
        {"Potion", ArtefactType::Potion},
        {"Item", ArtefactType::Item},
        {"Sword", ArtefactType::Potion},
        {"ring", ArtefactType::Potion},
    };
    for (const auto& [type, want] : cases) {
        const auto loaded =
            ka::data::parse_artefacts(Ini::parse(item("i", 1, "Type=" + type + "\n")));
        ASSERT_EQ(loaded.value.size(), 1u) << type;
        EXPECT_EQ(loaded.value[0].artefact_type, want) << type;
        EXPECT_EQ(ka::data::to_string(want), ka::data::to_string(loaded.value[0].artefact_type));
        EXPECT_TRUE(loaded.warnings.empty()) << type;
    }
}

TEST(ItemTable, WhichSectionsAreItemsAndWhichStay) {
    // A section without an icon is passed over silently, whereas a bad id is skipped with a
    // message. Sections a and c share id 3: the later one wins and keeps its own place after b, so
    // the result is not sorted by id. Unknown Bonus and Magic values cost c a warning each, not
    // its entry.
    const auto loaded = ka::data::parse_artefacts(
        Ini::parse("[no icon]\nGlobalIndex=9\nName=N\nType=Ring\nCost=1\n" + item("a", 3) +
                   item("b", 4) + item("c", 3, "Bonus=Flyer\nMagic=Life\n") + item("d", 0)));
    std::vector<std::string> names;
    for (const auto& a : loaded.value) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(loaded.warnings, (std::vector<std::string>{
                                   "[c] Bonus=Flyer: unknown value, read as none",
                                   "[c] Magic=Life: unknown value, read as none",
                                   "[d] GlobalIndex=0: not an id, entry skipped",
                               }));
}

}  // namespace
