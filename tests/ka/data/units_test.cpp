/*
 * Builds small ini texts in memory, runs them through `parse_units`, `unit_picture_frames` and
 * `apply_build`, and compares the definitions and the warning texts word for word. `unit` writes
 * the sections and `find` picks a parsed unit by its id. The order in which sections are joined
 * matters: upgrade keys are looked up by section position, and a later section wins over an
 * earlier one with the same GlobalIndex. Some texts therefore put a header section first to shift
 * the positions.
 */
#include "ka/data/units.h"

#include <gtest/gtest.h>

#include "ka/data/printers.h"

#include <string>
#include <vector>

#include "ka/data/items.h"

namespace {

using ka::data::Bonus;
using ka::data::MagicDirection;
using ka::data::MagicSchool;
using ka::data::Nature;
using ka::data::parse_units;
using ka::data::Stat;
using ka::data::StatMap;
using ka::data::UnitDef;
using ka::data::Upgrade;
using ka::ini::Ini;

// A complete unit section; `more` adds lines.
std::string unit(const std::string& section, int gi, const std::string& name,
                 const std::string& more = "") {
    // StartExpirience has to be here, since a section without it is not taken as a unit. `more`
    // must consist of whole lines ending in a newline, because callers join several results and
    // the next section header has to start on a line of its own. `gi` is signed so that a test can
    // write an invalid id such as -4.
    return "[" + section + "]\nGlobalIndex=" + std::to_string(gi) + "\nName=" + name +
           "\nCost=10\nStartExpirience=5\n" + more;
}

// Returns a pointer into the given vector, so it holds only while that vector lives and is not
// changed. Null means that no unit carries the id.
const UnitDef* find(const std::vector<UnitDef>& units, std::uint32_t gi) {
    for (const auto& u : units) {
        if (u.global_index == gi) return &u;
    }
    return nullptr;
}

TEST(UnitTable, ReadsEveryField) {
    // Besides the keys that fill fields, the text holds two that the parser does not read (Key and
    // d-Speed) and an empty NextUnit1Level, which must cause neither a warning nor an entry among
    // the unread keys.
    const auto loaded = parse_units(Ini::parse(
        "[Spearman]\n"
        "GlobalIndex=1\nName=Spearman\nDescript=Levy\nIconIndex=3\nCost=40\nCostMultipler=100\n"
        "CostGoldDiv=2\nStartExpirience=25\nLevelMultipler=140\nHits=40\nAttackBlow=16\n"
        "AttackShot=1\nMagicPower=2\nDefenceBlow=6\nDefenceShot=3\nProtectLife=4\n"
        "ProtectDeath=5\nProtectElemental=6\nInitiative=7\nManevres=1\nRegen=8\nVampirizm=9\n"
        "Magic=LifeMagic\nMagicDirection=ToAlly\nNature=Undead\nBonus=SpearDefense\n"
        "Surrender=11\nd-Hits=4\nd-AttackBlow=2\nd-Speed=3\nEvasion=12\nMinMagicPower=13\n"
        "ManaDrain=14\nKey=spearman\nNextUnit1Level=\nClass=1\n"));
    EXPECT_TRUE(loaded.warnings.empty());
    ASSERT_EQ(loaded.value.size(), 1u);
    const UnitDef& u = loaded.value[0];
    // Starts from a default UnitDef and is compared as a whole, so a field not assigned below,
    // such as `upgrades`, is expected to keep its default.
    UnitDef want;
    want.global_index = 1;
    want.name = "Spearman";
    want.descript = "Levy";
    want.icon_index = 3;
    want.cost = 40;
    want.cost_multipler = 100;
    want.cost_gold_div = 2;
    want.start_expirience = 25;
    want.level_multipler = 140;
    want.hits = 40;
    want.attack_blow = 16;
    want.attack_shot = 1;
    want.magic_power = 2;
    want.defence_blow = 6;
    want.defence_shot = 3;
    want.protect_life = 4;
    want.protect_death = 5;
    want.protect_elemental = 6;
    want.initiative = 7;
    want.manevres = 1;
    want.regen = 8;
    want.vampirizm = 9;
    want.unit_class = 1;
    want.magic = MagicSchool::Life;
    want.magic_direction = MagicDirection::ToAlly;
    want.nature = Nature::Undead;
    want.bonus = Bonus::SpearDefense;
    want.surrender = 11;
    // A d- key becomes a gain when the rest of its name is a known stat: d-Hits=4 gives {Hits, 4}.
    // Speed is no such stat, so d-Speed ends up in `extra`.
    want.level_gains = {{Stat::Hits, 4}, {Stat::AttackBlow, 2}};
    want.evasion = 12;
    want.min_magic_power = 13;
    want.mana_drain = 14;
    // Unread keys keep their value as text, hence "3" and not a number.
    want.extra = {{"Key", "spearman"}, {"d-Speed", "3"}};
    EXPECT_EQ(u, want);
}

// Enumeration words match exactly, letter case included. An unknown word leaves the default and
// adds one warning, while an empty value leaves the default silently. The word in the ini can
// differ from the enumerator: Nature::Normal is written People, so Nature=Normal is itself
// unknown, and MagicSchool::Death is written DeathMagic.
TEST(UnitTable, Enumerations) {
    struct Case {
        std::string line;
        Nature nature;
        std::optional<MagicDirection> direction;
        std::optional<MagicSchool> magic;
        std::vector<std::string> warnings;
    };
    // Ending shared by the expected warnings; the parser puts section, key and value before it, as
    // in "[u] Nature=undead: unknown value, read as none". For Nature, "none" comes out as Normal,
    // for the other two as an empty optional.
    const std::string W = ": unknown value, read as none";
    const std::vector<Case> cases = {
        {"Nature=People", Nature::Normal, {}, {}, {}},
        {"Nature=Normal", Nature::Normal, {}, {}, {"[u] Nature=Normal" + W}},
        {"Nature=undead", Nature::Normal, {}, {}, {"[u] Nature=undead" + W}},
        {"Nature=Hero", Nature::Hero, {}, {}, {}},
        {"Nature=Rogue", Nature::Rogue, {}, {}, {}},
        {"Nature=Animal", Nature::Animal, {}, {}, {}},
        {"Nature=Elemental", Nature::Elemental, {}, {}, {}},
        {"Nature=", Nature::Normal, {}, {}, {}},
        {"MagicDirection=", Nature::Normal, {}, {}, {}},
        {"MagicDirection=ToAll", Nature::Normal, MagicDirection::ToAll, {}, {}},
        {"MagicDirection=ToEnemy", Nature::Normal, MagicDirection::ToEnemy, {}, {}},
        {"MagicDirection=toAll", Nature::Normal, {}, {}, {"[u] MagicDirection=toAll" + W}},
        {"Magic=Life", Nature::Normal, {}, {}, {"[u] Magic=Life" + W}},
        {"Magic=DeathMagic", Nature::Normal, {}, MagicSchool::Death, {}},
    };
    for (const auto& c : cases) {
        // The case lines carry no line end, so it is added here. Each case parses a text with a
        // single unit, so the warnings can come from that line alone.
        const auto loaded = parse_units(Ini::parse(unit("u", 1, "U", c.line + "\n")));
        ASSERT_EQ(loaded.value.size(), 1u) << c.line;
        const UnitDef& u = loaded.value[0];
        EXPECT_EQ(u.nature, c.nature) << c.line;
        EXPECT_EQ(u.magic_direction, c.direction) << c.line;
        EXPECT_EQ(u.magic, c.magic) << c.line;
        EXPECT_EQ(loaded.warnings, c.warnings) << c.line;
    }
}

TEST(UnitTable, OptionalNumbersAndGains) {
    // Tells an empty value from a zero. "Evasion=" gives no value but "Evasion=0" gives 0, and
    // "d-Hits=0" still makes an entry with gain 0, while a unit without d- keys has an empty map.
    // The empty "Hits=" is a known key, so it does not land in `extra`.
    const auto loaded = parse_units(Ini::parse(unit("a", 1, "A", "Evasion=\nd-Hits=0\nHits=\n") +
                                               unit("b", 2, "B", "Evasion=0\n")));
    ASSERT_EQ(loaded.value.size(), 2u);
    EXPECT_EQ(loaded.value[0].evasion, std::nullopt);
    EXPECT_EQ(loaded.value[0].level_gains, (StatMap{{Stat::Hits, 0}}));
    EXPECT_TRUE(loaded.value[0].extra.empty());
    EXPECT_EQ(loaded.value[1].evasion, 0);
    EXPECT_TRUE(loaded.value[1].level_gains.empty());
}

TEST(UnitTable, WhichSectionsAreUnits) {
    // Two different ways out. A section whose StartExpirience is absent or empty is no unit and is
    // passed over silently. One that has it but whose GlobalIndex is zero, negative or missing is
    // skipped with a warning that quotes the value, which is blank for the missing key.
    const auto loaded = parse_units(
        Ini::parse("[header]\nVersion=1\n"
                   "[no exp]\nGlobalIndex=5\nName=X\nCost=1\n"
                   "[empty exp]\nGlobalIndex=6\nName=X\nCost=1\nStartExpirience=\n" +
                   unit("zero", 0, "Zero") + unit("neg", -4, "Neg") + unit("ok", 3, "Ok") +
                   "[missing]\nName=M\nCost=1\nStartExpirience=1\n"));
    ASSERT_EQ(loaded.value.size(), 1u);
    EXPECT_EQ(loaded.value[0].name, "Ok");
    EXPECT_EQ(loaded.warnings, (std::vector<std::string>{
                                   "[zero] GlobalIndex=0: not an id, entry skipped",
                                   "[neg] GlobalIndex=-4: not an id, entry skipped",
                                   "[missing] GlobalIndex=: not an id, entry skipped",
                               }));
}

TEST(UnitTable, DuplicateGlobalIndexKeepsTheLast) {
    // The survivor keeps its own place in the file instead of taking that of the entry it
    // replaces. GlobalIndex 1 occurs first and third, so the result is Two, Second, Four and not
    // Second, Two, Four.
    const auto loaded = parse_units(Ini::parse(unit("1", 1, "First") + unit("2", 2, "Two") +
                                               unit("3", 1, "Second") + unit("4", 4, "Four")));
    EXPECT_TRUE(loaded.warnings.empty());
    std::vector<std::string> names;
    for (const auto& u : loaded.value) names.push_back(u.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Two", "Second", "Four"}));
}

TEST(UnitTable, UpgradesResolveByName) {
    // Sections at positions 1 to 6; each unit's GlobalIndex is its position.
    const auto loaded = parse_units(
        Ini::parse(unit("1", 1, "Guard") + unit("2", 2, "Pike", "NextUnit3=Guard\n") +
                   unit("3", 3, "Militia", "NextUnit1=Guard\nNextUnit2=Pike\nNextUnit3=Pike\n") +
                   unit("4", 4, "Spearman",
                        "NextUnit1=Swordsman\nNextUnit1Level=2\nNextUnit2=Ghost\nNextUnit3=\n") +
                   unit("5", 5, "Guard") + unit("6", 6, "Swordsman", "NextUnit1Level=4\n")));
    const auto& units = loaded.value;
    // Spearman names Swordsman, whose section comes two places later, so names can be resolved
    // only after all units are read. Ghost matches no unit and is dropped with a warning; the
    // empty NextUnit3 is no upgrade and draws none.
    EXPECT_EQ(loaded.warnings,
              (std::vector<std::string>{
                  "Spearman (GlobalIndex 4): upgrade to Ghost: no unit of that name, no option"}));
    // A lone upgrade goes to the middle slot; the name 'Guard' stands for the
    // highest GlobalIndex of that name.
    EXPECT_EQ(find(units, 4)->upgrades, (std::vector<Upgrade>{{"Swordsman", 6, 2, 2}}));
    // The values are name, GlobalIndex, level and slot. Guard is the name of units 1 and 5, so the
    // id is 5; without a NextUnit3Level the level is 0.
    EXPECT_EQ(find(units, 2)->upgrades, (std::vector<Upgrade>{{"Guard", 5, 0, 2}}));
    // Three upgrades fill slots 1 to 3 as written, and naming Pike twice keeps two separate
    // entries.
    EXPECT_EQ(find(units, 3)->upgrades,
              (std::vector<Upgrade>{{"Guard", 5, 0, 1}, {"Pike", 2, 0, 2}, {"Pike", 2, 0, 3}}));
    // A NextUnit1Level without a NextUnit1 makes no upgrade.
    EXPECT_TRUE(find(units, 6)->upgrades.empty());
    // The upgrade keys never land in the unread keys.
    EXPECT_TRUE(find(units, 4)->extra.empty());
    EXPECT_TRUE(find(units, 6)->extra.empty());
}

// The slots depend on how many upgrades survive, not on which keys held them: one goes to slot 2,
// two go to 1 and 3, three fill 1, 2 and 3.
TEST(UnitTable, SlotNormalisation) {
    struct Case {
        std::string keys;
        std::vector<std::uint8_t> slots;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"NextUnit1=T\n", {2}},
        {"NextUnit2=T\n", {2}},
        {"NextUnit3=T\n", {2}},
        {"NextUnit1=T\nNextUnit2=T\n", {1, 3}},
        {"NextUnit2=T\nNextUnit3=T\n", {1, 3}},
        {"NextUnit1=T\nNextUnit3=T\n", {1, 3}},
        {"NextUnit1=T\nNextUnit2=T\nNextUnit3=T\n", {1, 2, 3}},
        // A dropped upgrade leaves the others to be normalised.
        {"NextUnit1=Nobody\nNextUnit2=T\n", {2}},
        {"NextUnit1=T\nNextUnit2=Nobody\nNextUnit3=T\n", {1, 3}},
    };
    for (const auto& c : cases) {
        // U stands first with GlobalIndex 1, so its id points at its own section and the case's
        // keys are the ones it gets.
        const auto loaded = parse_units(Ini::parse(unit("1", 1, "U", c.keys) + unit("2", 2, "T")));
        std::vector<std::uint8_t> slots;
        for (const auto& up : find(loaded.value, 1)->upgrades) slots.push_back(up.slot);
        EXPECT_EQ(slots, c.slots) << c.keys;
    }
}

TEST(UnitTable, UpgradeKeysComeFromTheSectionAtTheGlobalIndexPosition) {
    // A header first: units carrying their own positions find their own keys.
    const auto own =
        parse_units(Ini::parse("[header]\nText=x\n" + unit("a", 2, "A", "NextUnit1=B\n") +
                               unit("b", 3, "B", "NextUnit1=A\n")));
    // The header takes position 1, so A with id 2 and B with id 3 each sit at the position that
    // their id names.
    ASSERT_EQ(own.value.size(), 2u);
    EXPECT_EQ(own.value[0].upgrades, (std::vector<Upgrade>{{"B", 3, 0, 2}}));
    EXPECT_EQ(own.value[1].upgrades, (std::vector<Upgrade>{{"A", 2, 0, 2}}));

    // Shifted ids: each unit takes the keys of the section its id names; an id
    // naming the header or no section gives no upgrades.
    const auto shifted = parse_units(
        Ini::parse("[header]\nText=x\n" + unit("a", 3, "A", "NextUnit1=A\n") +
                   unit("b", 1, "B", "NextUnit1=B\n") + unit("c", 9, "C", "NextUnit1=A\n")));
    // Positions are header 1, a 2, b 3, c 4. Unit A has id 3 and so reads section b, whose
    // NextUnit1=B leads to id 1. Unit B has id 1, which is the header, and unit C has id 9, beyond
    // the last section.
    ASSERT_EQ(shifted.value.size(), 3u);
    EXPECT_EQ(find(shifted.value, 3)->upgrades, (std::vector<Upgrade>{{"B", 1, 0, 2}}));
    EXPECT_TRUE(find(shifted.value, 1)->upgrades.empty());
    EXPECT_TRUE(find(shifted.value, 9)->upgrades.empty());
}

TEST(UnitTable, PictureFrames) {
    using Frames = std::vector<std::pair<std::uint32_t, std::size_t>>;
    const Ini ini = Ini::parse(unit("a", 7, "A") + "[note]\nText=x\n" + unit("skipped", 0, "S") +
                               "[no exp]\nGlobalIndex=2\nName=N\nCost=1\n" + unit("b", 2, "B") +
                               unit("c", 7, "C") + unit("d", 5, "D"));
    // Pairs of GlobalIndex and frame number, ordered by id and not by place in the file. Sections
    // b, c and d follow each other as frames 2, 3 and 4, and id 7, used by both a and c, takes the
    // frame of the later one.
    EXPECT_EQ(ka::data::unit_picture_frames(ini), (Frames{{2, 2}, {5, 4}, {7, 3}}));
    EXPECT_TRUE(ka::data::unit_picture_frames(Ini{}).empty());
}

TEST(ApplyBuild, RemovesWhatTheBuildLacks) {
    auto units = parse_units(Ini::parse(unit("1", 1, "A", "ManaDrain=5\nBonus=NoHeal\nHits=9\n") +
                                        unit("2", 2, "B", "Bonus=ArmorIgnore\nEvasion=3\n")))
                     .value;
    auto items = ka::data::parse_artefacts(
                     Ini::parse("[i]\nGlobalIndex=1\nName=I\nIcon=i\nType=Ring\nCost=1\n"
                                "Bonus=ArmorIgnore\n[j]\nGlobalIndex=2\nName=J\nIcon=j\n"
                                "Type=Ring\nCost=1\nBonus=Flying\n"))
                     .value;
    units.push_back(units[1]);
    // An ability held as free text is not the known kind of the same name. This one must survive
    // the build, whereas Bonus::FateGift is removed in the loop below.
    units[2].bonus = Bonus::other("FateGift");
    // `apply_build` changes both vectors in place, so copies are needed to compare against.
    const auto units_before = units;
    const auto items_before = items;

    ka::data::apply_build(units, items, false);
    EXPECT_EQ(units, units_before);
    EXPECT_EQ(items, items_before);

    ka::data::apply_build(units, items, true);
    // Comparing the whole unit shows that nothing but mana drain and bonus was cleared; Hits=9,
    // for one, stays.
    auto want_a = units_before[0];
    want_a.mana_drain.reset();
    want_a.bonus.reset();
    EXPECT_EQ(units[0], want_a);
    EXPECT_EQ(units[1].bonus, Bonus::ArmorIgnore);
    EXPECT_EQ(units[1].evasion, std::nullopt);
    EXPECT_EQ(units[2].bonus, Bonus::other("FateGift"));
    EXPECT_EQ(items[0].bonus, Bonus::ArmorIgnore);
    EXPECT_EQ(items[1].bonus, std::nullopt);

    // Every ability the build lacks goes; the others stay.
    for (Bonus::Kind k : Bonus::known()) {
        std::vector<ka::data::UnitDef> one = {units_before[0]};
        one[0].bonus = k;
        std::vector<ka::data::ArtefactDef> none;
        ka::data::apply_build(one, none, true);
        // A kind that `known()` returns and that is not listed here is expected to stay, so a
        // change to the set of removed abilities has to be repeated in this condition.
        const bool lacking = k == Bonus::Flying || k == Bonus::PreventiveStrike ||
                             k == Bonus::NoHeal || k == Bonus::Assault || k == Bonus::EternalGift ||
                             k == Bonus::FateGift;
        EXPECT_EQ(one[0].bonus.has_value(), !lacking) << Bonus(k).token();
    }
}

}  // namespace
