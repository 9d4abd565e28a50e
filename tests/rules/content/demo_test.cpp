/*
 * Checks that the demo's three built-in texts, for units, items and spells, parse without warnings
 * into exactly the definitions held in the tables below, and that the content built in code serves
 * the same data. The tables are plain rows; the expected_ functions turn a row into the full
 * definition the reader should give, which is then compared as a whole, so a field left at its
 * default is tested too. The later tests go through Content::builtin() and look things up by id,
 * key and language. A change to a demo text therefore needs the matching change in its table here,
 * and sometimes in the figures asserted further down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../helpers.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/units.h"
#include "ka/english.h"
#include "ka/ini.h"
#include "rules/content/content.h"
#include "rules/content/demo.h"

namespace {

using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::MagicDirection;
using ka::data::MagicSchool;
using ka::data::Nature;
using ka::data::SpellDef;
using ka::data::Stat;
using ka::data::UnitDef;
using ka::ini::Ini;
using rules::content::Content;
using rules::content::HeroClass;
using rules::content::ItemId;
using rules::content::ItemSource;
using rules::content::UnitId;
using rules_test::LangOverride;
namespace demo = rules::content::demo;

// The demo's units as the unit reader must give them back.
struct UnitRow {
    // Also picks the case in expected_unit. Rows are compared with the parsed units by position,
    // so the order of the table must be the order of the text's sections, not just the same set of
    // ids.
    std::uint32_t id;
    const char* name;
    const char* name_ru;
    const char* key;
    Nature nature;  // as read: "People" reads as Normal
    std::int32_t cost, start_xp, level_mult;
    // Kept as text because they are compared with the raw strings in extra, not with parsed
    // numbers: "1 4" is a list of two spell ids. An empty optional means that the key must be
    // missing from the section, not that it is zero or blank.
    std::optional<const char*> start_gold, start_spells;
    // Hits, AttackBlow, AttackShot, MagicPower, DefenceBlow, DefenceShot,
    // ProtectLife, ProtectDeath, ProtectElemental, Initiative, Manevres, Regen
    std::array<std::int32_t, 12> values;
    // The English text is what the reader puts in descript; the Russian one stays in extra as
    // DescriptRu until content is built for a Russian thread.
    const char* descript;
    const char* descript_ru;
};

// Ids run from 1 to 10 without a gap. Other tests lean on these rows: the Archmage's spells point
// at rows of SPELLS, and the upgrade of unit 4 points at unit 6.
const std::vector<UnitRow> UNITS = {
    {1,
     "Knight",
     "Витязь",
     "knight",
     Nature::Hero,
     240,
     40,
     150,
     "100",
     {},
     {70, 24, 0, 0, 10, 8, 10, 10, 10, 8, 1, 0},
     "A mounted lord in plate. His men take less damage from blows and arrows.",
     "Конный владетель в латах. Его люди меньше страдают от ударов и стрел."},
    {2,
     "Archmage",
     "Чародей",
     "archmage",
     Nature::Hero,
     240,
     40,
     160,
     "120",
     "1 4",
     {42, 0, 0, 26, 2, 4, 10, 10, 30, 22, 2, 0},
     "A scholar of storms. Slows the enemy or burns it outright.",
     "Знаток бурь. Сковывает врага или сжигает его дотла."},
    {3,
     "Ranger",
     "Лесничий",
     "ranger",
     Nature::Hero,
     240,
     40,
     150,
     "110",
     {},
     {55, 0, 17, 0, 4, 6, 10, 10, 10, 16, 2, 5},
     "A forest warden with a long bow. Regains a little health every turn.",
     "Страж лесов с длинным луком. Каждый ход понемногу восстанавливает силы."},
    {4,
     "Spearman",
     "Копейщик",
     "spearman",
     Nature::Normal,
     40,
     25,
     140,
     {},
     {},
     {40, 16, 0, 0, 6, 3, 0, 0, 0, 7, 1, 0},
     "Village levy with a long spear: hard to charge on the first turn.",
     "Деревенский ратник с длинным копьём: в первый ход его трудно смять."},
    {5,
     "Archer",
     "Стрелец",
     "archer",
     Nature::Normal,
     45,
     25,
     140,
     {},
     {},
     {30, 0, 14, 0, 2, 4, 0, 0, 0, 12, 1, 0},
     "A hunter paid to shoot at men instead of deer.",
     "Охотник, которому платят за стрельбу по людям, а не по оленям."},
    {6,
     "Swordsman",
     "Рубака",
     "swordsman",
     Nature::Normal,
     50,
     35,
     140,
     {},
     {},
     {50, 20, 0, 0, 9, 6, 0, 0, 0, 8, 1, 0},
     "A veteran with sword and shield.",
     "Бывалый боец с мечом и щитом."},
    {7,
     "Healer",
     "Травница",
     "healer",
     Nature::Normal,
     50,
     25,
     140,
     {},
     {},
     {28, 0, 0, 14, 1, 2, 20, 0, 0, 10, 1, 0},
     "A village wise woman. Mends wounds, or steadies the line when nobody bleeds.",
     "Деревенская ведунья. Врачует раны, а когда раненых нет — укрепляет строй."},
    {8,
     "Bandit",
     "Головорез",
     "bandit",
     Nature::Rogue,
     30,
     25,
     140,
     {},
     {},
     {36, 15, 0, 0, 4, 2, 0, 0, 0, 7, 1, 0},
     "A cutthroat with a club.",
     "Душегуб с дубиной."},
    {9,
     "Bandit archer",
     "Лиходей-стрелок",
     "bandit_archer",
     Nature::Rogue,
     35,
     25,
     140,
     {},
     {},
     {26, 0, 12, 0, 1, 3, 0, 0, 0, 11, 1, 0},
     "A poacher who found better prey.",
     "Браконьер, нашедший добычу получше."},
    {10,
     "Bandit chief",
     "Вожак шайки",
     "bandit_chief",
     Nature::Rogue,
     150,
     60,
     140,
     {},
     {},
     {80, 22, 0, 0, 8, 6, 0, 0, 0, 9, 1, 0},
     "Big, scarred and quick to hit back.",
     "Здоровенный, весь в шрамах и скорый на ответный удар."},
};

// Builds the definition a row stands for. What all units share is set here, what varies by number
// or text comes from the row, and what only some units have (magic, bonus, upgrades, gains per
// level) is filled in by the switch. Fields not touched keep the defaults of UnitDef and must be
// defaults in the parsed unit as well.
UnitDef expected_unit(const UnitRow& r) {
    UnitDef u;
    u.global_index = r.id;
    u.name = r.name;
    u.descript = r.descript;
    u.cost = r.cost;
    // The same for all ten units, so it has no column in the table.
    u.cost_multipler = 100;
    u.start_expirience = r.start_xp;
    u.level_multipler = r.level_mult;
    // The indexes follow the order given beside UnitRow::values. That order differs from the one
    // of Stats::values, where DefenceBlow comes before AttackShot, so rows can't be copied from
    // one to the other.
    u.hits = r.values[0];
    u.attack_blow = r.values[1];
    u.attack_shot = r.values[2];
    u.magic_power = r.values[3];
    u.defence_blow = r.values[4];
    u.defence_shot = r.values[5];
    u.protect_life = r.values[6];
    u.protect_death = r.values[7];
    u.protect_elemental = r.values[8];
    u.initiative = r.values[9];
    u.manevres = r.values[10];
    u.regen = r.values[11];
    u.nature = r.nature;
    // Keys that the unit reader has no field for are kept here word for word. The whole map is
    // compared, so one more unknown key in a demo section makes the comparison fail.
    u.extra = {{"Key", r.key}, {"NameRu", r.name_ru}, {"DescriptRu", r.descript_ru}};
    // Guarded because operator[] creates the key: assigning a blank for the Knight's missing
    // StartSpells would leave an entry that the parsed unit lacks, and the two maps would differ.
    if (r.start_gold) u.extra["StartGold"] = *r.start_gold;
    if (r.start_spells) u.extra["StartSpells"] = *r.start_spells;
    using S = Stat;
    // A new unit needs a case here as well as a row. Without one its level_gains stay empty, and
    // the comparison fails as soon as its section has any.
    switch (r.id) {
        case 1:
            u.level_gains = {
                {S::Hits, 8}, {S::AttackBlow, 3}, {S::DefenceBlow, 1}, {S::DefenceShot, 1}};
            break;
        case 2:
            // The Archmage and the Healer are the two units with a school and a direction; for the
            // others both stay unset.
            u.magic = MagicSchool::Elemental;
            u.magic_direction = MagicDirection::ToEnemy;
            u.level_gains = {{S::Hits, 4}, {S::MagicPower, 3}, {S::Initiative, 1}};
            break;
        case 3:
            u.level_gains = {{S::Hits, 6}, {S::AttackShot, 2}, {S::DefenceShot, 1}};
            break;
        case 4:
            u.bonus = Bonus::SpearDefense;
            // The upgrade names its target both by text and by id: 6 is the Swordsman's row in
            // UNITS. Renumbering the units means changing it here and in the tests that check the
            // target.
            u.upgrades = {{"Swordsman", 6, 2, 2}};
            u.level_gains = {{S::Hits, 4}, {S::AttackBlow, 2}, {S::DefenceBlow, 1}};
            break;
        case 5:
            u.level_gains = {{S::Hits, 3}, {S::AttackShot, 2}};
            break;
        case 6:
            u.level_gains = {{S::Hits, 5}, {S::AttackBlow, 2}, {S::DefenceBlow, 1}};
            break;
        case 7:
            u.magic = MagicSchool::Life;
            u.magic_direction = MagicDirection::ToAlly;
            u.level_gains = {{S::Hits, 2}, {S::MagicPower, 2}};
            break;
        case 8:
            u.level_gains = {{S::Hits, 3}, {S::AttackBlow, 2}};
            break;
        case 9:
            u.level_gains = {{S::Hits, 2}, {S::AttackShot, 2}};
            break;
        case 10:
            u.bonus = Bonus::Counterblow;
            u.level_gains = {{S::Hits, 6}, {S::AttackBlow, 2}};
            break;
    }
    return u;
}

struct ItemRow {
    // As with units, the id must equal the row's place counted from 1, because the parsed list is
    // walked in step with the table.
    std::uint32_t id;
    const char* name;
    const char* name_ru;
    const char* key;
    ArtefactType type;
    std::int32_t cost;
    // Three separate ways to change a stat, and an item may use any of them: the short sword has
    // flat AttackBlow 3, the oak staff 20 percent MagicPower, and the tower shield a fixed
    // DefenceShot of 14 with the other two maps empty. A value put in the wrong map fails the
    // comparison even if the number is right.
    ka::data::StatMap flat, percent, fixed;
    std::optional<Bonus> bonus;
    // Words parted by spaces, compared as raw text first and as a list of ItemSource values later,
    // through Content::sources.
    const char* sources;
};

// The rows cover the forms an item can take in the demo: penalties (the war axe takes 1 from
// Initiative), percent and fixed changes, a bonus (the rune blade), and an item with no effect at
// all (the candlestick).
const std::vector<ItemRow> ITEMS = {
    {1,
     "Short sword",
     "Короткий меч",
     "short_sword",
     ArtefactType::BlowWeapon,
     60,
     {{Stat::AttackBlow, 3}},
     {},
     {},
     {},
     "market loot"},
    {2,
     "War axe",
     "Боевой топор",
     "war_axe",
     ArtefactType::BlowWeapon,
     120,
     {{Stat::AttackBlow, 6}, {Stat::Initiative, -1}},
     {},
     {},
     {},
     "market"},
    {3,
     "Hunting bow",
     "Лук ловчего",
     "hunting_bow",
     ArtefactType::ShotWeapon,
     90,
     {{Stat::AttackShot, 4}},
     {},
     {},
     {},
     "market loot"},
    {4,
     "Oak staff",
     "Дубовый посох",
     "oak_staff",
     ArtefactType::Staff,
     100,
     {},
     {{Stat::MagicPower, 20}},
     {},
     {},
     "market loot"},
    {5,
     "Chainmail",
     "Кольчужная рубаха",
     "chainmail",
     ArtefactType::Armor,
     90,
     {{Stat::DefenceBlow, 3}, {Stat::DefenceShot, 2}},
     {},
     {},
     {},
     "market loot"},
    {6,
     "Leather cap",
     "Кожаная шапка",
     "leather_cap",
     ArtefactType::Helm,
     35,
     {{Stat::DefenceShot, 2}},
     {},
     {},
     {},
     "market tribute"},
    {7,
     "Oak shield",
     "Дубовый щит",
     "oak_shield",
     ArtefactType::Shield,
     50,
     {{Stat::DefenceBlow, 2}, {Stat::Hits, 5}},
     {},
     {},
     {},
     "market loot"},
    {8,
     "Tower shield",
     "Башенный щит",
     "tower_shield",
     ArtefactType::Shield,
     180,
     {},
     {},
     {{Stat::DefenceShot, 14}},
     {},
     "loot"},
    {9,
     "Ring of might",
     "Перстень мощи",
     "ring_might",
     ArtefactType::Ring,
     150,
     {},
     {{Stat::AttackBlow, 15}, {Stat::AttackShot, 15}},
     {},
     {},
     "loot"},
    {10,
     "Amulet of life",
     "Оберег жизни",
     "amulet_life",
     ArtefactType::Amulet,
     140,
     {{Stat::Hits, 15}, {Stat::Regen, 5}},
     {},
     {},
     {},
     "loot"},
    {11,
     "Amulet of haste",
     "Оберег проворства",
     "amulet_haste",
     ArtefactType::Amulet,
     200,
     {{Stat::Initiative, 2}, {Stat::Manevres, 1}},
     {},
     {},
     {},
     "loot"},
    {12,
     "Rune blade",
     "Рунный клинок",
     "rune_blade",
     ArtefactType::BlowWeapon,
     250,
     {{Stat::AttackBlow, 2}},
     {},
     {},
     Bonus::ArmorIgnore,
     "loot"},
    {13,
     "Healing potion",
     "Целебный отвар",
     "heal_potion",
     ArtefactType::Potion,
     25,
     {},
     {},
     {{Stat::Hits, 20}},
     {},
     "market loot tribute"},
    {14,
     "Potion of might",
     "Отвар силы",
     "might_potion",
     ArtefactType::Potion,
     40,
     {{Stat::AttackBlow, 4}, {Stat::AttackShot, 4}},
     {},
     {},
     {},
     "market tribute"},
    {15,
     "Silver candlestick",
     "Серебряный подсвечник",
     "candlestick",
     ArtefactType::Item,
     80,
     {},
     {},
     {},
     {},
     "loot"},
};

// Leaves descript unset, since the demo items have no description; the Russian test below relies
// on that too.
ArtefactDef expected_item(const ItemRow& r) {
    ArtefactDef a;
    a.global_index = r.id;
    a.artefact_type = r.type;
    a.name = r.name;
    // The demo uses one word for both the key and the icon, so a row has no column of its own for
    // the icon.
    a.icon = r.key;
    a.cost = r.cost;
    a.bonus = r.bonus;
    a.flat_changes = r.flat;
    a.percent_changes = r.percent;
    a.fixed_values = r.fixed;
    // Sources stays plain text at this level. Turning it into a list is the work of Content, not
    // of the artefact reader.
    a.extra = {{"Key", r.key}, {"NameRu", r.name_ru}, {"Sources", r.sources}};
    return a;
}

struct SpellRow {
    // There is no id column: a spell's id is its place in the table plus one. Inserting a row in
    // the middle renumbers all the spells after it, and the Archmage's "1 4" would then name other
    // spells.
    const char* name;
    const char* name_ru;
    std::int32_t gold, mana;
    MagicSchool school;
    std::int32_t cast;
    // Empty for the spells that change hits once, Mending and Firebrand; the three that change
    // stats carry a number.
    std::optional<std::int32_t> work;
    ka::data::SpellTarget target;
    // Signed: Mending gives 15, Firebrand takes 8. Spells that only change stats leave it empty,
    // which is not the same as 0.
    std::optional<std::int32_t> delta_hits;
    ka::data::StatMap flat, percent;
};

// By position, Mending is 1, Oak skin 2, Quick feet 3, Firebrand 4 and Rust 5. Rust is the one row
// that uses percent changes, and they are negative.
const std::vector<SpellRow> SPELLS = {
    {"Mending",
     "Заживление",
     80,
     20,
     MagicSchool::Life,
     2,
     {},
     ka::data::SpellTarget::Hero,
     15,
     {},
     {}},
    {"Oak skin",
     "Дубовая кожа",
     120,
     30,
     MagicSchool::Life,
     3,
     12,
     ka::data::SpellTarget::Hero,
     {},
     {{Stat::DefenceBlow, 3}, {Stat::DefenceShot, 3}},
     {}},
    {"Quick feet",
     "Лёгкий шаг",
     100,
     25,
     MagicSchool::Elemental,
     1,
     8,
     ka::data::SpellTarget::Hero,
     {},
     {{Stat::Initiative, 3}},
     {}},
    {"Firebrand",
     "Головня",
     150,
     40,
     MagicSchool::Elemental,
     2,
     {},
     ka::data::SpellTarget::Enemy,
     -8,
     {},
     {}},
    {"Rust",
     "Ржавчина",
     110,
     25,
     MagicSchool::Death,
     1,
     10,
     ka::data::SpellTarget::Enemy,
     {},
     {},
     {{Stat::DefenceBlow, -30}, {Stat::DefenceShot, -30}}},
};

// Takes the id from the caller because the row doesn't hold it.
SpellDef expected_spell(std::uint32_t id, const SpellRow& r) {
    SpellDef s;
    s.id = id;
    s.name = r.name;
    s.cost_gold = r.gold;
    s.cost_mana = r.mana;
    s.school = r.school;
    s.time_cast = r.cast;
    s.time_work = r.work;
    s.target = r.target;
    s.delta_fixed_hits = r.delta_hits;
    s.flat_changes = r.flat;
    s.percent_changes = r.percent;
    s.extra = {{"NameRu", r.name_ru}};
    return s;
}

TEST(DemoTexts, ReadBackToTheTablesWithoutWarnings) {
    const auto units = ka::data::parse_units(Ini::parse(demo::units_ini()));
    // Compared with an empty list rather than tested for size, so that a failure prints the
    // warnings themselves.
    EXPECT_EQ(units.warnings, std::vector<std::string>{});
    // Must stop the test on a mismatch: the loop below indexes the parsed list by the size of the
    // table and would run past the end of a shorter one.
    ASSERT_EQ(units.value.size(), UNITS.size());
    for (std::size_t i = 0; i < UNITS.size(); ++i) {
        EXPECT_EQ(units.value[i], expected_unit(UNITS[i])) << "unit " << UNITS[i].id;
    }

    const auto items = ka::data::parse_artefacts(Ini::parse(demo::items_ini()));
    EXPECT_EQ(items.warnings, std::vector<std::string>{});
    ASSERT_EQ(items.value.size(), ITEMS.size());
    for (std::size_t i = 0; i < ITEMS.size(); ++i) {
        EXPECT_EQ(items.value[i], expected_item(ITEMS[i])) << "item " << ITEMS[i].id;
    }

    const auto spells = ka::data::parse_spells(Ini::parse(demo::spells_ini()));
    EXPECT_EQ(spells.warnings, std::vector<std::string>{});
    ASSERT_EQ(spells.value.size(), SPELLS.size());
    for (std::size_t i = 0; i < SPELLS.size(); ++i) {
        // The loop counts from 0 and ids from 1, so the first row, Mending, is expected under id
        // 1.
        const auto id = static_cast<std::uint32_t>(i + 1);
        EXPECT_EQ(spells.value[i], expected_spell(id, SPELLS[i])) << "spell " << id;
    }
}

TEST(DemoTexts, LayoutAndNames) {
    for (std::string_view file : {demo::UNITS_FILE, demo::ITEMS_FILE, demo::SPELLS_FILE}) {
        const auto text = demo::text(file);
        ASSERT_TRUE(text) << file;
        EXPECT_TRUE(text->starts_with("//")) << file;
        // Line ends must be bare \n, so a text saved with Windows line ends fails here.
        EXPECT_EQ(text->find('\r'), std::string_view::npos) << file;
    }
    // An unknown name gives an empty result, not an empty text.
    EXPECT_EQ(demo::text("data/other.ini"), std::nullopt);

    // The built-in English twins pair with the demo tables section by section.
    const std::vector<std::pair<std::string_view, std::string_view>> twins = {
        {demo::units_ini(), "Eng_Units.ini"},
        {demo::items_ini(), "Eng_Artefacts.ini"},
        {demo::spells_ini(), "Eng_Spells.ini"},
    };
    for (const auto& [text, twin] : twins) {
        // The twin is stored as bytes in code page 1251, hence from_cp1251 below, while the demo's
        // own text goes straight to parse.
        const auto bytes = ka::english::builtin_twin(twin);
        ASSERT_TRUE(bytes) << twin;
        const Ini ours = Ini::parse(text);
        const Ini theirs = Ini::from_cp1251(*bytes);
        // Sections are paired by index, so equal counts are needed before the loop and equal names
        // are checked within it.
        ASSERT_EQ(ours.sections.size(), theirs.sections.size()) << twin;
        for (std::size_t i = 0; i < ours.sections.size(); ++i) {
            EXPECT_EQ(ours.sections[i].name, theirs.sections[i].name) << twin;
            // The twin's texts are the English ones of the table.
            for (const auto& f : theirs.sections[i].fields) {
                // Goes one way on purpose: each field of the twin must be in the demo's section
                // with the same value, while the demo has many fields, such as costs and stats,
                // that the twin need not repeat.
                EXPECT_EQ(ours.sections[i].get(f.key), f.value) << twin << " " << f.key;
            }
        }
    }
}

TEST(Builtin, Shape) {
    const Content c = Content::builtin();
    // These three counts are the sizes of UNITS, ITEMS and SPELLS and change along with them.
    EXPECT_EQ(c.units().size(), 10u);
    EXPECT_EQ(c.items().size(), 15u);
    EXPECT_EQ(c.spells().size(), 5u);
    EXPECT_TRUE(c.three_rows());
    EXPECT_EQ(c.columns(), 6);
    // A default set means that no experimental switch is on and no fix is marked as inherited.
    EXPECT_EQ(c.rules(), rules::content::ExperimentalRules{});
    ka::data::GlobalOptions globals;
    // Only these two options are set; the rest must equal the defaults of GlobalOptions. Both are
    // percentages, so 100 leaves the amounts as they are.
    globals.hero_expirience_modificator = 100;
    globals.price_percent = 100;
    EXPECT_EQ(c.globals(), globals);
}

// No language is set in this test, so the English spell names below hold for a thread left at its
// default language.
TEST(Builtin, KeysSourcesAndStarts) {
    const Content c = Content::builtin();
    EXPECT_EQ(c.unit_key(UnitId(10)), "bandit_chief");
    EXPECT_EQ(c.unit_by_key("spearman"), UnitId(4));
    EXPECT_EQ(c.item_key(ItemId(15)), "candlestick");
    EXPECT_EQ(c.sources(ItemId(15)), std::vector<ItemSource>{ItemSource::Loot});
    // The words "market loot tribute" of the healing potion become three entries in that same
    // order.
    EXPECT_EQ(c.sources(ItemId(13)),
              (std::vector<ItemSource>{ItemSource::Market, ItemSource::Loot, ItemSource::Tribute}));
    // spell() gives a pointer that is null for an unknown id, so it is checked before it is
    // followed; id 6 below is the first one past the table.
    ASSERT_NE(c.spell(1), nullptr);
    ASSERT_NE(c.spell(4), nullptr);
    EXPECT_EQ(c.spell(1)->name, "Mending");
    EXPECT_EQ(c.spell(4)->name, "Firebrand");
    EXPECT_EQ(c.spell(6), nullptr);
    // The text "1 4" of the Archmage's row, parsed. The Knight's row has no StartSpells, which
    // gives an empty list and no error.
    EXPECT_EQ(c.start_spells(HeroClass::Archmage), (std::vector<std::uint8_t>{1, 4}));
    EXPECT_EQ(c.start_spells(HeroClass::Knight), std::vector<std::uint8_t>{});
    EXPECT_EQ(c.start_gold(HeroClass::Knight), 100);
    EXPECT_EQ(c.start_gold(HeroClass::Archmage), 120);
    EXPECT_EQ(c.start_gold(HeroClass::Ranger), 110);
    EXPECT_EQ(c.unit(UnitId(4)).upgrades.at(0).target, 6u);
}

TEST(Builtin, FollowsTheLanguageOfTheThread) {
    {
        // The override must be in place before builtin() is called, and the block ends its life
        // before the Russian one starts, so the two never overlap.
        const LangOverride en(i18n::Lang::En);
        const Content c = Content::builtin();
        EXPECT_EQ(c.unit(UnitId(9)).name, "Bandit archer");
        EXPECT_EQ(c.unit(UnitId(9)).descript, "A poacher who found better prey.");
        EXPECT_EQ(c.item(ItemId(1)).name, "Short sword");
        EXPECT_EQ(c.spell(5)->name, "Rust");
    }
    const LangOverride ru(i18n::Lang::Ru);
    const Content c = Content::builtin();
    for (const UnitRow& r : UNITS) {
        EXPECT_EQ(c.unit(UnitId(r.id)).name, r.name_ru);
        EXPECT_EQ(c.unit(UnitId(r.id)).descript, r.descript_ru);
    }
    for (const ItemRow& r : ITEMS) {
        EXPECT_EQ(c.item(ItemId(r.id)).name, r.name_ru);
        // Empty, since the demo items have no description in either language.
        EXPECT_EQ(c.item(ItemId(r.id)).descript, "");
    }
    for (std::size_t i = 0; i < SPELLS.size(); ++i) {
        EXPECT_EQ(c.spell(static_cast<std::uint32_t>(i + 1))->name, SPELLS[i].name_ru);
    }
    // Keys and upgrades do not follow the language.
    EXPECT_EQ(c.unit_by_key("spearman"), UnitId(4));
    EXPECT_EQ(c.unit(UnitId(4)).upgrades.at(0).target, 6u);
}

}  // namespace
