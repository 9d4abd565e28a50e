/*
 * Carries the demo's units, items and spells inside the program as three INI-style texts, so
 * reading these tables opens no file. Nothing is parsed or checked here: callers get a view of the
 * raw text, either through the accessor for one table or through a lookup by file name, and both
 * ways lead to the same constants. The tables are tied together only by values in the text, such
 * as a promotion naming another unit or a hero class listing spell ids, so the compiler cannot
 * notice a broken link. There is no mutable state and no required order of calls.
 */
#include "rules/content/demo.h"

namespace rules::content::demo {
namespace {

// Everything between the raw string's delimiters is data, including the lines that start with
// slashes, so a note for the compiler's eyes only has to stay out here. Ids 1 to 3 must remain the
// hero classes, because HeroClass::hero_unit adds 1 to the class value: Archmage is 1, so its unit
// is 2, and its StartGold of 120 is found there. Promotion goes by the English Name: the
// Spearman's NextUnit1=Swordsman means unit 6, so renaming that unit means changing both lines,
// while NameRu can change freely. A GlobalIndex used twice would hide the earlier unit from
// lookups by id, which reach the last definition.
constexpr std::string_view UNITS =
    R"ini(// Units of the built-in demo, in the older game's unit-table schema.
// One section per unit kind, headed by its id and a name in brackets; only
// the keys inside count.
// GlobalIndex is the unit id; ids 1 to 3 are the hero classes.
// Name, Descript: English texts; NameRu, DescriptRu: the Russian ones.
// Key: the stable key (picture file stem, name used by the demo world).
// Cost: hiring price; CostMultipler: percent of strength in the tactical
// cost; StartExpirience, LevelMultipler: experience to level 2 and the
// percent by which each further step grows.
// Hits, AttackBlow, AttackShot, MagicPower, DefenceBlow, DefenceShot,
// ProtectLife, ProtectDeath, ProtectElemental, Initiative, Manevres, Regen:
// fighting values; "d-" keys add to a value per level.
// Magic: LifeMagic, ElementalMagic or DeathMagic; MagicDirection: ToAll,
// ToEnemy or ToAlly. Nature: Hero, People, Rogue, Undead, Elemental, Animal.
// Bonus: the unit's ability. NextUnit1, NextUnit1Level: the unit it can be
// promoted into (by Name) and the level that takes.
// StartGold, StartSpells: what a hero class starts with (spell ids).

[1 Витязь]
GlobalIndex=1
Key=knight
Name=Knight
NameRu=Витязь
Descript=A mounted lord in plate. His men take less damage from blows and arrows.
DescriptRu=Конный владетель в латах. Его люди меньше страдают от ударов и стрел.
Nature=Hero
Cost=240
CostMultipler=100
StartExpirience=40
LevelMultipler=150
StartGold=100
Hits=70
AttackBlow=24
DefenceBlow=10
DefenceShot=8
ProtectLife=10
ProtectDeath=10
ProtectElemental=10
Initiative=8
Manevres=1
d-Hits=8
d-AttackBlow=3
d-DefenceBlow=1
d-DefenceShot=1

[2 Чародей]
GlobalIndex=2
Key=archmage
Name=Archmage
NameRu=Чародей
Descript=A scholar of storms. Slows the enemy or burns it outright.
DescriptRu=Знаток бурь. Сковывает врага или сжигает его дотла.
Nature=Hero
Cost=240
CostMultipler=100
StartExpirience=40
LevelMultipler=160
StartGold=120
StartSpells=1 4
Hits=42
MagicPower=26
Magic=ElementalMagic
MagicDirection=ToEnemy
DefenceBlow=2
DefenceShot=4
ProtectLife=10
ProtectDeath=10
ProtectElemental=30
Initiative=22
Manevres=2
d-Hits=4
d-MagicPower=3
d-Initiative=1

[3 Лесничий]
GlobalIndex=3
Key=ranger
Name=Ranger
NameRu=Лесничий
Descript=A forest warden with a long bow. Regains a little health every turn.
DescriptRu=Страж лесов с длинным луком. Каждый ход понемногу восстанавливает силы.
Nature=Hero
Cost=240
CostMultipler=100
StartExpirience=40
LevelMultipler=150
StartGold=110
Hits=55
AttackShot=17
DefenceBlow=4
DefenceShot=6
ProtectLife=10
ProtectDeath=10
ProtectElemental=10
Initiative=16
Manevres=2
Regen=5
d-Hits=6
d-AttackShot=2
d-DefenceShot=1

[4 Копейщик]
GlobalIndex=4
Key=spearman
Name=Spearman
NameRu=Копейщик
Descript=Village levy with a long spear: hard to charge on the first turn.
DescriptRu=Деревенский ратник с длинным копьём: в первый ход его трудно смять.
Nature=People
Cost=40
CostMultipler=100
StartExpirience=25
LevelMultipler=140
Hits=40
AttackBlow=16
DefenceBlow=6
DefenceShot=3
Initiative=7
Manevres=1
Bonus=SpearDefense
NextUnit1=Swordsman
NextUnit1Level=2
d-Hits=4
d-AttackBlow=2
d-DefenceBlow=1

[5 Стрелец]
GlobalIndex=5
Key=archer
Name=Archer
NameRu=Стрелец
Descript=A hunter paid to shoot at men instead of deer.
DescriptRu=Охотник, которому платят за стрельбу по людям, а не по оленям.
Nature=People
Cost=45
CostMultipler=100
StartExpirience=25
LevelMultipler=140
Hits=30
AttackShot=14
DefenceBlow=2
DefenceShot=4
Initiative=12
Manevres=1
d-Hits=3
d-AttackShot=2

[6 Рубака]
GlobalIndex=6
Key=swordsman
Name=Swordsman
NameRu=Рубака
Descript=A veteran with sword and shield.
DescriptRu=Бывалый боец с мечом и щитом.
Nature=People
Cost=50
CostMultipler=100
StartExpirience=35
LevelMultipler=140
Hits=50
AttackBlow=20
DefenceBlow=9
DefenceShot=6
Initiative=8
Manevres=1
d-Hits=5
d-AttackBlow=2
d-DefenceBlow=1

[7 Травница]
GlobalIndex=7
Key=healer
Name=Healer
NameRu=Травница
Descript=A village wise woman. Mends wounds, or steadies the line when nobody bleeds.
DescriptRu=Деревенская ведунья. Врачует раны, а когда раненых нет — укрепляет строй.
Nature=People
Cost=50
CostMultipler=100
StartExpirience=25
LevelMultipler=140
Hits=28
MagicPower=14
Magic=LifeMagic
MagicDirection=ToAlly
DefenceBlow=1
DefenceShot=2
ProtectLife=20
Initiative=10
Manevres=1
d-Hits=2
d-MagicPower=2

[8 Головорез]
GlobalIndex=8
Key=bandit
Name=Bandit
NameRu=Головорез
Descript=A cutthroat with a club.
DescriptRu=Душегуб с дубиной.
Nature=Rogue
Cost=30
CostMultipler=100
StartExpirience=25
LevelMultipler=140
Hits=36
AttackBlow=15
DefenceBlow=4
DefenceShot=2
Initiative=7
Manevres=1
d-Hits=3
d-AttackBlow=2

[9 Лиходей-стрелок]
GlobalIndex=9
Key=bandit_archer
Name=Bandit archer
NameRu=Лиходей-стрелок
Descript=A poacher who found better prey.
DescriptRu=Браконьер, нашедший добычу получше.
Nature=Rogue
Cost=35
CostMultipler=100
StartExpirience=25
LevelMultipler=140
Hits=26
AttackShot=12
DefenceBlow=1
DefenceShot=3
Initiative=11
Manevres=1
d-Hits=2
d-AttackShot=2

[10 Вожак шайки]
GlobalIndex=10
Key=bandit_chief
Name=Bandit chief
NameRu=Вожак шайки
Descript=Big, scarred and quick to hit back.
DescriptRu=Здоровенный, весь в шрамах и скорый на ответный удар.
Nature=Rogue
Cost=150
CostMultipler=100
StartExpirience=60
LevelMultipler=140
Hits=80
AttackBlow=22
DefenceBlow=8
DefenceShot=6
Initiative=9
Manevres=1
Bonus=Counterblow
d-Hits=6
d-AttackBlow=2
)ini";

// The "d-" prefix means something different here than in the unit table: there it is growth per
// level, here a single flat change. The War axe's d-AttackBlow=6 and d-Initiative=-1 thus turn a
// Knight's base 24 and 8 into 30 and 7. "f-" depends on the type as well: f-DefenceShot=14 on the
// Tower shield fixes the value at 14, while f-Hits=20 on the Healing potion heals. Each item
// spells out its Sources, so the default by cost and type that Content::sources falls back on is
// not needed for these; a new item without the key would get it.
constexpr std::string_view ITEMS =
    R"ini(// Items of the built-in demo, in the older game's item-table schema.
// One section per item, headed by its id and a name in brackets; only the
// keys inside count.
// GlobalIndex is the item id. Name: English; NameRu: Russian.
// Key: the stable key; Icon: the picture, here always the key.
// Type: BlowWeapon (warriors), ShotWeapon (shooters), Staff (mages), Armor,
// Helm, Shield, Ring, Amulet, Potion, Item (trade goods, cannot be worn).
// Cost: the price. Effects: "d-" a flat change of a stat, "p-" a percent
// change, "f-" a fixed value (on a potion "f-Hits" heals); Bonus: an ability
// granted while worn.
// Sources: where the item turns up, any of market, loot and tribute.

[1 Короткий меч]
GlobalIndex=1
Key=short_sword
Icon=short_sword
Name=Short sword
NameRu=Короткий меч
Type=BlowWeapon
Cost=60
d-AttackBlow=3
Sources=market loot

[2 Боевой топор]
GlobalIndex=2
Key=war_axe
Icon=war_axe
Name=War axe
NameRu=Боевой топор
Type=BlowWeapon
Cost=120
d-AttackBlow=6
d-Initiative=-1
Sources=market

[3 Лук ловчего]
GlobalIndex=3
Key=hunting_bow
Icon=hunting_bow
Name=Hunting bow
NameRu=Лук ловчего
Type=ShotWeapon
Cost=90
d-AttackShot=4
Sources=market loot

[4 Дубовый посох]
GlobalIndex=4
Key=oak_staff
Icon=oak_staff
Name=Oak staff
NameRu=Дубовый посох
Type=Staff
Cost=100
p-MagicPower=20
Sources=market loot

[5 Кольчужная рубаха]
GlobalIndex=5
Key=chainmail
Icon=chainmail
Name=Chainmail
NameRu=Кольчужная рубаха
Type=Armor
Cost=90
d-DefenceBlow=3
d-DefenceShot=2
Sources=market loot

[6 Кожаная шапка]
GlobalIndex=6
Key=leather_cap
Icon=leather_cap
Name=Leather cap
NameRu=Кожаная шапка
Type=Helm
Cost=35
d-DefenceShot=2
Sources=market tribute

[7 Дубовый щит]
GlobalIndex=7
Key=oak_shield
Icon=oak_shield
Name=Oak shield
NameRu=Дубовый щит
Type=Shield
Cost=50
d-DefenceBlow=2
d-Hits=5
Sources=market loot

[8 Башенный щит]
GlobalIndex=8
Key=tower_shield
Icon=tower_shield
Name=Tower shield
NameRu=Башенный щит
Type=Shield
Cost=180
f-DefenceShot=14
Sources=loot

[9 Перстень мощи]
GlobalIndex=9
Key=ring_might
Icon=ring_might
Name=Ring of might
NameRu=Перстень мощи
Type=Ring
Cost=150
p-AttackBlow=15
p-AttackShot=15
Sources=loot

[10 Оберег жизни]
GlobalIndex=10
Key=amulet_life
Icon=amulet_life
Name=Amulet of life
NameRu=Оберег жизни
Type=Amulet
Cost=140
d-Hits=15
d-Regen=5
Sources=loot

[11 Оберег проворства]
GlobalIndex=11
Key=amulet_haste
Icon=amulet_haste
Name=Amulet of haste
NameRu=Оберег проворства
Type=Amulet
Cost=200
d-Initiative=2
d-Manevres=1
Sources=loot

[12 Рунный клинок]
GlobalIndex=12
Key=rune_blade
Icon=rune_blade
Name=Rune blade
NameRu=Рунный клинок
Type=BlowWeapon
Cost=250
d-AttackBlow=2
Bonus=ArmorIgnore
Sources=loot

[13 Целебный отвар]
GlobalIndex=13
Key=heal_potion
Icon=heal_potion
Name=Healing potion
NameRu=Целебный отвар
Type=Potion
Cost=25
f-Hits=20
Sources=market loot tribute

[14 Отвар силы]
GlobalIndex=14
Key=might_potion
Icon=might_potion
Name=Potion of might
NameRu=Отвар силы
Type=Potion
Cost=40
d-AttackBlow=4
d-AttackShot=4
Sources=market tribute

[15 Серебряный подсвечник]
GlobalIndex=15
Key=candlestick
Icon=candlestick
Name=Silver candlestick
NameRu=Серебряный подсвечник
Type=Item
Cost=80
Sources=loot
)ini";

// Position is the id here, as no section has a GlobalIndex and the number in the heading does not
// count. New spells therefore belong at the end: the Archmage's StartSpells=1 4 means Mending and
// Firebrand, and a section inserted before Firebrand would make it 5 and leave 4 pointing at
// another spell. Content::start_spells returns ids as 8-bit values, so an id above 255 could not
// be a starting spell. The empty TimeWork of Mending and Firebrand is meaningful: it marks them as
// instant, with the sign of DeltaFixedHits choosing between healing 15 and wounding 8.
constexpr std::string_view SPELLS =
    R"ini(// Spells of the built-in demo, in the older game's spell-table schema.
// One section per spell, headed by its id and a name in brackets; a spell's
// id is its position in this file, from 1. Name: English; NameRu: Russian.
// CostGold: the price to learn; CostMana: mana per cast.
// Type: Life, Elemental or Death. TimeCast: hours of game time to cast;
// TimeWork: hours it lasts, empty for an instant spell.
// Target: Hero (the player's own army) or Enemy (an army near the player).
// DeltaFixedHits: healing when positive, wounds when negative, on every
// unit; "d-" and "p-" keys: flat and percent changes while it lasts.

[1 Заживление]
Name=Mending
NameRu=Заживление
CostGold=80
CostMana=20
Type=Life
TimeCast=2
TimeWork=
Target=Hero
DeltaFixedHits=15

[2 Дубовая кожа]
Name=Oak skin
NameRu=Дубовая кожа
CostGold=120
CostMana=30
Type=Life
TimeCast=3
TimeWork=12
Target=Hero
d-DefenceBlow=3
d-DefenceShot=3

[3 Лёгкий шаг]
Name=Quick feet
NameRu=Лёгкий шаг
CostGold=100
CostMana=25
Type=Elemental
TimeCast=1
TimeWork=8
Target=Hero
d-Initiative=3

[4 Головня]
Name=Firebrand
NameRu=Головня
CostGold=150
CostMana=40
Type=Elemental
TimeCast=2
TimeWork=
Target=Enemy
DeltaFixedHits=-8

[5 Ржавчина]
Name=Rust
NameRu=Ржавчина
CostGold=110
CostMana=25
Type=Death
TimeCast=1
TimeWork=10
Target=Enemy
p-DefenceBlow=-30
p-DefenceShot=-30
)ini";

}  // namespace

// The view points into a string literal, which lives as long as the program, so callers may keep
// it, and any thread may read it without a lock. Being constexpr, the constant is also ready
// before any dynamic initialisation runs.
std::string_view units_ini() {
    return UNITS;
}

// The text starts straight at its first slash, with no blank line before it, and still holds its
// notes and bracketed headings; whoever parses it has to pass over the notes. Non-ASCII names are
// plain char bytes, so size() counts bytes, not letters.
std::string_view items_ini() {
    return ITEMS;
}

// A reader must keep the sections in the order they come, since that order is the sole source of
// the spell ids.
std::string_view spells_ini() {
    return SPELLS;
}

// Matches the whole name exactly, with case counting, so a path in front of the name or a
// different capital finds nothing.
std::optional<std::string_view> text(std::string_view file) {
    if (file == UNITS_FILE) return UNITS;
    if (file == ITEMS_FILE) return ITEMS;
    if (file == SPELLS_FILE) return SPELLS;
    // An unknown name gives no value instead of an empty text, so a caller can tell a wrong name
    // from a table without sections.
    return std::nullopt;
}

}  // namespace rules::content::demo
