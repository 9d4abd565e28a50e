// The unit sheet's stat lines and traits: values, colours and which lines
// appear, in English and Russian, with and without the older game's texts.
#include "ui/battle/sheet/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "rules/items/item_texts.h"
#include "sheet_fixture.h"

namespace sheet_lines_test {

namespace us = ui::unit_sheet;
using sheet_test::Stat;
using sheet_test::Unit;

// Tests set up a unit from the shared fixture, change its shown block (the numbers on display),
// its own block (the level's plain stats) or the sheet's fields, and ask stat_lines or traits_of
// for the result. Colours come from comparing shown with own, so a case usually changes one side
// and leaves the other as its yardstick. This lookup returns the first line with the label, or
// null. The pointer leads into the given vector: with a temporary it is good until the end of the
// full expression, and it dangles once a stored vector is reassigned.
const us::StatLine* find(const std::vector<us::StatLine>& lines, std::string_view label) {
    for (const auto& l : lines)
        if (l.label == label) return &l;
    return nullptr;
}

// Copies the labels in display order, so one comparison checks which lines are present, which are
// missing and how they are sorted.
std::vector<std::string> labels(const std::vector<us::StatLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.label);
    return out;
}

// The titles are text keys such as "Bonus1", not translated words, so comparisons on them hold in
// either language.
std::vector<std::string> titles(const std::vector<us::Trait>& traits) {
    std::vector<std::string> out;
    for (const auto& t : traits) out.push_back(t.title);
    return out;
}

// GoogleTest builds a new fixture object for each test, so units changed in one test can't affect
// the next; the content itself is const.
class Lines : public sheet_test::Texts {
  protected:
    std::shared_ptr<const rules::content::Content> content = sheet_test::content();
};

// Own and shown are equal here, so nothing is raised or lowered. Stats that the kind leaves at
// zero, such as ranged attack, get no line, and the wage set on the sheet adds the last one.
TEST_F(Lines, PlainUnitInTableOrder) {
    Unit u(*content, sheet_test::SWORDSMAN);
    u.sheet.wage = 3;
    const auto lines = us::stat_lines(*content, u.sheet);
    EXPECT_EQ(labels(lines),
              (std::vector<std::string>{"Hits", "Melee attack", "Melee defence", "Ranged defence",
                                        "Initiative", "Actions", "Daily wage"}));
    // Stops one short of the end because the wage line has its own colour. Writing i + 1 < size()
    // rather than i < size() - 1 keeps an empty vector from wrapping round to a huge bound.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].color, us::PARCHMENT);
    EXPECT_EQ(lines.back().value, "3");
    EXPECT_EQ(lines.back().color, us::WAGE);
}

// Two comparisons meet in one colour: current hits against the shown maximum, and that maximum
// against the 20 the level gives.
TEST_F(Lines, Hits) {
    struct Case {
        std::int32_t hp;
        std::int32_t max;  // of the shown block
        std::string value;
        gfx::Color colour;
    };
    // 12 of 20 is wounded, so lower. 25 of 25 is unhurt and above the own 20, so higher. 15 of 15
    // is unhurt too, but 15 is below 20, so it still counts as lower. A negative count is
    // displayed as 0.
    const Case cases[] = {
        {12, 20, "12", us::LOWER},      // wounded
        {20, 20, "20", us::PARCHMENT},  // full
        {-3, 20, "0", us::LOWER},       // below zero
        {25, 25, "25", us::HIGHER},     // more than the level gives
        {15, 15, "15", us::LOWER},      // full, but less than the level gives
    };
    for (const Case& c : cases) {
        Unit u(*content, sheet_test::SWORDSMAN);
        // Only the shown maximum changes; the own block keeps 20 for the comparison. The hits are
        // set separately because the constructor has already filled them from the own block.
        u.shown[Stat::Hits] = c.max;
        u.sheet.hp = c.hp;
        // Taken by value, since the vector is a temporary that is gone after this statement.
        // front() also pins Hits as the first line.
        const us::StatLine hits = us::stat_lines(*content, u.sheet).front();
        EXPECT_EQ(hits.label, "Hits");
        EXPECT_EQ(hits.value, c.value) << c.hp << "/" << c.max;
        EXPECT_EQ(hits.color, c.colour) << c.hp << "/" << c.max;
    }
}

// The shown defence already contains the building bonus but not the second row's. The line
// therefore takes the building's part out of the base and adds the row's bonus to the part after
// the plus sign.
TEST_F(Lines, DefencesWithBuildingAndSecondRow) {
    struct Case {
        std::int32_t building;
        bool second_row;
        std::int32_t melee;   // shown, building bonus in
        std::int32_t ranged;  // shown, building bonus in
        std::string melee_value;
        std::string ranged_value;
        gfx::Color melee_colour;
    };
    // Third case, ranged: shown 5 less building 2 gives the base 3, and 2 from the building plus 5
    // from the row gives "3 + 7". The melee line gets no row bonus. Colour follows the base, not
    // the total: 9 - 2 = 7 is above the own 5 and so higher, while 4 - 2 = 2 is lower.
    const Case cases[] = {
        {2, false, 7, 5, "5 + 2", "3 + 2", us::PARCHMENT},
        {0, true, 5, 3, "5", "3 + 5", us::PARCHMENT},  // Row2Def is 5
        {2, true, 7, 5, "5 + 2", "3 + 7", us::PARCHMENT},
        {2, false, 9, 5, "7 + 2", "3 + 2", us::HIGHER},
        {2, false, 4, 5, "2 + 2", "3 + 2", us::LOWER},
        {0, false, 0, 0, "", "", us::PARCHMENT},  // no line for either
    };
    for (const Case& c : cases) {
        Unit u(*content, sheet_test::SWORDSMAN);
        u.sheet.building_defence = c.building;
        u.sheet.second_row = c.second_row;
        u.shown[Stat::DefenceBlow] = c.melee;
        u.shown[Stat::DefenceShot] = c.ranged;
        // The own values go to 0 as well, so this is a unit without defence and not one whose
        // defence was lowered to 0.
        if (c.melee == 0) u.stats[Stat::DefenceBlow] = u.stats[Stat::DefenceShot] = 0;
        const auto lines = us::stat_lines(*content, u.sheet);
        const us::StatLine* melee = find(lines, "Melee defence");
        const us::StatLine* ranged = find(lines, "Ranged defence");
        // An empty expected value stands for "no line"; the continue keeps the dereferences below
        // away from null pointers.
        if (c.melee_value.empty()) {
            EXPECT_FALSE(melee);
            EXPECT_FALSE(ranged);
            continue;
        }
        // ASSERT rather than EXPECT: it leaves the test at once, before a missing line is
        // dereferenced.
        ASSERT_TRUE(melee && ranged);
        EXPECT_EQ(melee->value, c.melee_value);
        EXPECT_EQ(ranged->value, c.ranged_value);
        EXPECT_EQ(melee->color, c.melee_colour) << c.melee_value;
    }
}

// Three equal protections are merged into one immunity line; as soon as one differs, the three
// separate lines come back.
TEST_F(Lines, ImmunityOrThreeProtections) {
    Unit u(*content, sheet_test::SWORDSMAN);
    u.shown[Stat::ProtectLife] = u.shown[Stat::ProtectElemental] = u.shown[Stat::ProtectDeath] = 20;
    auto lines = us::stat_lines(*content, u.sheet);
    // This pointer belongs to the current contents of lines and must not be used after the
    // reassignment further down.
    const us::StatLine* immune = find(lines, "Immunity to magic");
    ASSERT_TRUE(immune);
    EXPECT_EQ(immune->value, "20%");
    EXPECT_EQ(immune->color, us::HIGHER);
    EXPECT_FALSE(find(lines, "Life magic protection"));
    EXPECT_FALSE(find(lines, "Elemental magic protection"));
    EXPECT_FALSE(find(lines, "Death magic protection"));

    // Life first: below the unit's own, lower.
    u.stats[Stat::ProtectLife] = 30;
    EXPECT_EQ(find(us::stat_lines(*content, u.sheet), "Immunity to magic")->color, us::LOWER);

    // 20, 20 and 10 are no longer equal, so the merged line has to give way.
    u.shown[Stat::ProtectDeath] = 10;
    lines = us::stat_lines(*content, u.sheet);
    EXPECT_FALSE(find(lines, "Immunity to magic"));
    const auto all = labels(lines);
    const std::vector<std::string> three{"Life magic protection", "Elemental magic protection",
                                         "Death magic protection"};
    // std::search finds the three labels only as an unbroken run in this order. Three separate
    // lookups would miss a wrong order or a line slipped in between.
    EXPECT_NE(std::search(all.begin(), all.end(), three.begin(), three.end()), all.end());
    EXPECT_EQ(find(lines, "Death magic protection")->value, "10%");
}

// One stat serves two labels, chosen by its sign. Regen -10 reads "Poison -10%", but Vampirizm -15
// reads "Blood loss 15%", because that label already says it is a loss.
TEST_F(Lines, PoisonKeepsItsSignBloodLossLosesIt) {
    Unit u(*content, sheet_test::SWORDSMAN);
    u.shown[Stat::Regen] = -10;
    u.shown[Stat::Vampirizm] = -15;
    // Bleeding is a field of the sheet, not a stat, so it has its own line beside blood loss.
    u.sheet.bleeding = 4;
    auto lines = us::stat_lines(*content, u.sheet);
    ASSERT_TRUE(find(lines, "Poison"));
    EXPECT_EQ(find(lines, "Poison")->value, "-10%");
    EXPECT_EQ(find(lines, "Poison")->color, us::LOWER);
    ASSERT_TRUE(find(lines, "Blood loss"));
    EXPECT_EQ(find(lines, "Blood loss")->value, "15%");
    EXPECT_EQ(find(lines, "Blood loss")->color, us::LOWER);
    EXPECT_EQ(find(lines, "Bleeding")->value, "4%");

    // The same two stats with the sign turned: both labels change, and the values are printed
    // without a plus.
    u.shown[Stat::Regen] = 10;
    u.shown[Stat::Vampirizm] = 15;
    lines = us::stat_lines(*content, u.sheet);
    EXPECT_EQ(find(lines, "Regeneration")->value, "10%");
    EXPECT_EQ(find(lines, "Vampirism")->value, "15%");
    EXPECT_EQ(find(lines, "Vampirism")->color, us::HIGHER);
}

// School decides between strike and heal, direction decides between curses and blessings, and the
// sheet's power is compared with the kind's own for the colour.
TEST_F(Lines, CasterLinesBySchoolAndDirection) {
    struct Case {
        std::uint32_t unit;
        std::int32_t power;
        std::optional<std::string> strike;  // value
        std::optional<std::string> heal;    // value
        bool curse;
        bool bless;
        gfx::Color colour;
    };
    // Own powers are 5, 7 and 6. The Elemental caster heals for half its power rounded down: 7
    // gives 3 and 9 gives 4. The Life caster heals for the full amount and has no strike; the
    // Death caster has no heal. A direction to all brings both curse and bless lines, one to
    // allies brings blessings alone. Priest at 4 is below 6, so lower; Shaman at 9 is above 7, so
    // higher.
    const Case cases[] = {
        {sheet_test::NECROMANT, 5, "-5", std::nullopt, true, true, us::PARCHMENT},
        {sheet_test::SHAMAN, 7, "-7", "+3", true, true, us::PARCHMENT},
        {sheet_test::PRIEST, 6, std::nullopt, "+6", false, true, us::PARCHMENT},
        {sheet_test::PRIEST, 4, std::nullopt, "+4", false, true, us::LOWER},
        {sheet_test::SHAMAN, 9, "-9", "+4", true, true, us::HIGHER},
    };
    for (const Case& c : cases) {
        Unit u(*content, c.unit);
        u.sheet.power = c.power;
        const auto lines = us::stat_lines(*content, u.sheet);
        // Searched by prefix because the label ends with the school in brackets, which differs
        // between the casters.
        const us::StatLine* strike = nullptr;
        for (const auto& l : lines)
            if (l.label.starts_with("Magic strike")) strike = &l;
        const us::StatLine* heal = find(lines, "Heals (+ hits)");
        EXPECT_EQ(strike != nullptr, c.strike.has_value()) << c.unit;
        if (strike) {
            EXPECT_EQ(strike->value, *c.strike);
            EXPECT_EQ(strike->color, c.colour);
        }
        EXPECT_EQ(heal != nullptr, c.heal.has_value()) << c.unit;
        if (heal) {
            EXPECT_EQ(heal->value, *c.heal);
            EXPECT_EQ(heal->color, c.colour);
        }
        // The buff labels are grouped by their first word: "Lowers" and "Slows" come from curses,
        // "Adds" and "Hastens" from blessings. One hit per group is enough, since the exact lines
        // are checked in BuffLinesSigned.
        bool cursed = false, blessed = false;
        for (const auto& l : lines) {
            cursed |= l.label.starts_with("Lowers") || l.label.starts_with("Slows");
            blessed |= l.label.starts_with("Adds") || l.label.starts_with("Hastens");
        }
        EXPECT_EQ(cursed, c.curse) << c.unit;
        EXPECT_EQ(blessed, c.bless) << c.unit;
    }
    Unit necromant(*content, sheet_test::NECROMANT);
    const auto lines = us::stat_lines(*content, necromant.sheet);
    EXPECT_TRUE(find(lines, "Magic strike (Death)"));
    Unit shaman(*content, sheet_test::SHAMAN);
    EXPECT_TRUE(find(us::stat_lines(*content, shaman.sheet), "Magic strike (Elemental)"));
    // No school counts as Elemental, no direction as to all.
    shaman.shown.magic.reset();
    shaman.shown.magic_direction.reset();
    // The copy carries both resets into the own block, and the school is then set there alone. So
    // the shown block has no school while the own one is Elemental. Power is still 7, hence the
    // heal of 3.
    shaman.stats = shaman.shown;
    shaman.stats.magic = ka::data::MagicSchool::Elemental;
    const auto plain = us::stat_lines(*content, shaman.sheet);
    EXPECT_TRUE(find(plain, "Magic strike (Elemental)"));
    EXPECT_EQ(find(plain, "Heals (+ hits)")->value, "+3");
}

// Attack and defence share a line, initiative and actions have one each, and a line is left out
// when its numbers are zero.
TEST_F(Lines, BuffLinesSigned) {
    struct Case {
        rules::battle::Buff buff;
        bool bless;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    // The four numbers are attack, defence, initiative and actions. {2, 0, 0, 0} gives the single
    // line "+2/0": a positive number gets a plus, zero gets no sign, and the pair stays whole
    // though one half is zero. The flag selects the wording, so a buff of zeros yields nothing
    // even as a blessing.
    const Case cases[] = {
        {{2, 0, 0, 0}, true, {{"Adds to attack/defence", "+2/0"}}},
        {{0, 0, 1, 1}, true, {{"Adds to initiative", "+1"}, {"Hastens (+ actions)", "+1"}}},
        {{-1, -2, 0, -1}, false, {{"Lowers attack/defence", "-1/-2"}, {"Slows (- actions)", "-1"}}},
        {{0, 0, -3, 0}, false, {{"Lowers initiative", "-3"}}},
        {{0, 0, 0, 0}, true, {}},
    };
    for (const Case& c : cases) {
        // Starts with a line already in place because buff_lines appends to what it is given; the
        // results therefore begin at index 1.
        std::vector<us::StatLine> out{{"Hits", "1", us::LOWER}};
        us::buff_lines(out, c.buff, c.bless);
        // Must stop the test on a mismatch, as the loop below indexes out by the expected count.
        ASSERT_EQ(out.size(), c.lines.size() + 1);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(out[i + 1].label, c.lines[i].first);
            EXPECT_EQ(out[i + 1].value, c.lines[i].second);
            EXPECT_EQ(out[i + 1].color, us::PARCHMENT);
        }
    }
}

// Shown -2 is printed as 0 but still coloured lower than the own 4, and the line stays. It
// disappears once both blocks hold 0.
TEST_F(Lines, InitiativeAndActions) {
    Unit u(*content, sheet_test::SWORDSMAN);
    u.shown[Stat::Initiative] = -2;
    auto lines = us::stat_lines(*content, u.sheet);
    EXPECT_EQ(find(lines, "Initiative")->value, "0");
    EXPECT_EQ(find(lines, "Initiative")->color, us::LOWER);
    u.shown[Stat::Initiative] = 6;
    u.shown[Stat::Manevres] = 2;
    lines = us::stat_lines(*content, u.sheet);
    EXPECT_EQ(find(lines, "Initiative")->color, us::HIGHER);
    EXPECT_EQ(find(lines, "Actions")->value, "2");
    EXPECT_EQ(find(lines, "Actions")->color, us::HIGHER);
    u.shown[Stat::Initiative] = u.stats[Stat::Initiative] = 0;
    EXPECT_FALSE(find(us::stat_lines(*content, u.sheet), "Initiative"));
}

// The order is hero bonus, abilities, then states. The unit is dead, unpaid, in the second row and
// in a building at once, yet one state appears: death hides the others.
TEST_F(Lines, TraitOrderOfADeadUnpaidHeroInTheSecondRow) {
    Unit u(*content, 1);
    u.stats.abilities = {ka::data::Bonus::SpearDefense, ka::data::Bonus::ArmyMedic};
    u.sheet.hero_class = rules::content::HeroClass::Knight;
    u.sheet.hp = 0;
    u.sheet.unpaid = true;
    u.sheet.second_row = true;
    u.sheet.building_defence = 2;
    const auto traits = us::traits_of(u.sheet);
    EXPECT_EQ(titles(traits),
              (std::vector<std::string>{"HeroBonus1", "Bonus1", "Bonus4", "Bonus-Ressurrect"}));
    EXPECT_EQ(traits[0].color, us::HERO);
    EXPECT_EQ(traits[0].text,
              "The army of this hero takes 10% less damage from enemy attacks (magic excepted).");
    EXPECT_EQ(traits[1].text, "Long weapon: triple melee defence on the first turn of a battle");
    EXPECT_EQ(traits[1].color, us::ABILITY);
    EXPECT_EQ(traits[3].color, us::LOWER);

    struct Case {
        std::int32_t hp;
        bool unpaid;
        bool second_row;
        std::int32_t building;
        std::vector<std::string> states;
    };
    // The states by rank: hits of 0 or less count as dead and hide the rest, unpaid hides row and
    // building, and those two may appear together, row first. With neither, the list is empty.
    const Case cases[] = {
        {5, true, true, 2, {"Bonus-NoPayment"}},
        {5, false, true, 2, {"Bonus-2Row", "Bonus-InCastle"}},
        {5, false, false, 2, {"Bonus-InCastle"}},
        {5, false, false, 0, {}},
        {-4, false, false, 0, {"Bonus-Ressurrect"}},
    };
    // Hero class and abilities are cleared so that the titles below consist of states alone.
    u.sheet.hero_class.reset();
    u.stats.abilities = {};
    for (const Case& c : cases) {
        u.sheet.hp = c.hp;
        u.sheet.unpaid = c.unpaid;
        u.sheet.second_row = c.second_row;
        u.sheet.building_defence = c.building;
        EXPECT_EQ(titles(us::traits_of(u.sheet)), c.states);
    }
    EXPECT_EQ(us::state_trait(us::State::Unpaid).text, "");
    EXPECT_EQ(us::state_trait(us::State::SecondRow).color, us::HIGHER);
}

// An ability has a number for its text key and a name, and the two can disagree for abilities
// outside the known set.
TEST_F(Lines, AbilityNumbersAndNames) {
    const ka::data::Bonus other = ka::data::Bonus::other("Moonlight");
    // An unknown ability shares "Bonus1" with SpearDefense. Its text must still be the rules'
    // name, so the key alone doesn't identify an ability.
    EXPECT_EQ(us::trait_line(other).first, "Bonus1");
    EXPECT_EQ(us::trait_line(other).second, rules::items::bonus_name(other));
    EXPECT_EQ(us::trait_line(ka::data::Bonus::FlankStrike).first, "Bonus21");
    EXPECT_EQ(us::trait_line(ka::data::Bonus::FateGift).first, "Bonus52");
    EXPECT_EQ(us::bonus_english(ka::data::Bonus::FlankStrike),
              "Flank strike: double attack through an empty cell");
    // Past the 21 described ones the rules' name stands.
    EXPECT_EQ(us::bonus_english(ka::data::Bonus::Hunger),
              rules::items::bonus_name(ka::data::Bonus::Hunger));
    // The title is the part of the description before the colon: "Long weapon: triple melee
    // defence..." gives "Long weapon". An ability without such a description keeps its whole name.
    EXPECT_EQ(us::bonus_title(ka::data::Bonus::SpearDefense), "Long weapon");
    EXPECT_EQ(us::bonus_title(other), rules::items::bonus_name(other));
}

// The older game's texts: [Skills] for labels in Russian, [Army] and
// [NewHero] for traits in every language.
const std::string OLDER =
    "[Skills]\r\nSHit=Жизни\r\nStrikeHit=Удар магией (-жизни)\r\n"
    "[Army]\r\nBonus1=Пика - тройная защита в первый ход\r\n"
    "Hint3=Мёртвых воскрешают в церкви!\r\n"
    "[NewHero]\r\nBonus1=Рыцарь бережёт армию.\r\n";

// Follows one dead hero through both languages, with and without the older texts, to show which
// source wins for labels, traits and titles.
TEST_F(Lines, LanguagesWithAndWithoutTheOlderTexts) {
    struct Case {
        i18n::Lang lang;
        bool older;
        std::string hits;
        std::string strike;
        std::string hero;
        std::string ability;
        std::string dead;
        std::string title;
    };
    // In the third case the older label "Удар магией (-жизни)" keeps its words, but the bracket is
    // replaced by the school. The older ability text is cut at its dash for the title, leaving
    // "Пика". The fourth case shows the split: labels follow the language, while trait texts
    // follow the older file even in English.
    const Case cases[] = {
        {i18n::Lang::En, false, "Hits", "Magic strike (Death)",
         "The army of this hero takes 10% less damage from enemy attacks (magic excepted).",
         "Long weapon: triple melee defence on the first turn of a battle",
         "A dead unit can be raised only in a church or a town!", "Long weapon"},
        {i18n::Lang::Ru, false, "Здоровье", "Магический удар (Смерть)",
         "Армия этого героя получает на 10% меньше урона от вражеских атак (кроме магии).",
         "Длинное оружие: тройная защита в ближнем бою в первый ход битвы",
         "Павшего воина можно воскресить только в церкви или в городе!", "Длинное оружие"},
        {i18n::Lang::Ru, true, "Жизни", "Удар магией (Смерть)", "Рыцарь бережёт армию.",
         "Пика - тройная защита в первый ход", "Мёртвых воскрешают в церкви!", "Пика"},
        // Labels stay English; trait texts come from the older game's.
        {i18n::Lang::En, true, "Hits", "Magic strike (Death)", "Рыцарь бережёт армию.",
         "Пика - тройная защита в первый ход", "Мёртвых воскрешают в церкви!", "Пика"},
    };
    for (const Case& c : cases) {
        // Called by hand so that each case starts without the previous one's loaded texts.
        // GoogleTest also runs SetUp before the body and TearDown after it, so both must bear
        // being called repeatedly.
        SetUp();
        // Has to come after SetUp, which puts the language back to English.
        i18n::OVERRIDE.slot() = c.lang;
        if (c.older) older_texts(OLDER);
        Unit u(*content, sheet_test::NECROMANT);
        u.stats.abilities = {ka::data::Bonus::SpearDefense};
        u.sheet.hero_class = rules::content::HeroClass::Knight;
        // Death supplies the third trait; with the hero bonus and the one ability that makes the
        // three asserted below.
        u.sheet.hp = 0;
        const auto lines = us::stat_lines(*content, u.sheet);
        EXPECT_EQ(lines[0].label, c.hits);
        EXPECT_TRUE(find(lines, c.strike)) << c.strike;
        const auto traits = us::traits_of(u.sheet);
        ASSERT_EQ(traits.size(), 3u);
        EXPECT_EQ(traits[0].text, c.hero);
        EXPECT_EQ(traits[1].text, c.ability);
        EXPECT_EQ(traits[2].text, c.dead);
        EXPECT_EQ(us::bonus_title(ka::data::Bonus::SpearDefense), c.title);
        // An ability without an older-game text gets the rules' name.
        EXPECT_EQ(us::bonus_title(ka::data::Bonus::HorseAtack),
                  rules::items::bonus_name(ka::data::Bonus::HorseAtack));
        TearDown();
    }
}

// The item filter takes the naming function as a parameter, so a search can find the words the
// sheet displays.
TEST_F(Lines, BonusTitleNamesItemBonusesForTheFilter) {
    older_texts(OLDER);
    ka::data::ArtefactDef ring;
    ring.global_index = 1;
    ring.artefact_type = ka::data::ArtefactType::Ring;
    // The item's name has nothing in common with the search word, so a match can come only from
    // the name of its bonus.
    ring.name = "Plain ring";
    ring.cost = 5;
    ring.bonus = ka::data::Bonus::SpearDefense;
    const rules::content::Content c({}, {ring}, {}, {}, true, 6);
    const rules::items::BonusNamer namer = us::bonus_title;
    // The lower-case "пика" finds the title "Пика", so the match ignores case in Cyrillic too.
    // With bonus_name the same search finds nothing, which shows that the namer makes the
    // difference.
    EXPECT_TRUE(rules::items::filter_match("пика", c, rules::content::ItemId(1), namer));
    EXPECT_FALSE(
        rules::items::filter_match("пика", c, rules::content::ItemId(1), rules::items::bonus_name));
}

}  // namespace sheet_lines_test
