/*
 * Decides whether a unit may wear or drink an item, applies it, and works out the stats that
 * result. slot_for only picks a cell or gives the reason for a refusal; put_on then fills that
 * cell without checking again. drink checks and applies in one call and keeps the potion on the
 * unit only when it has a lasting effect. rebuild_stats starts from the base stats of the level
 * each time and adds cells, kept potions and spells anew, so nothing piles up between calls.
 * put_on and drink both read the old maximum hits before the change and pass it to follow_max
 * after it.
 */
#include "rules/items/items.h"

#include <algorithm>

#include "base/num.h"
#include "record/record.h"
#include "runtime/i18n.h"

namespace rules::items {
namespace {

using content::UnitId;
using ka::data::ArtefactDef;
using ka::data::ArtefactType;
using ka::data::Bonus;
using ka::data::Stat;
using ka::data::StatMap;
using units::Stats;
using units::Unit;

constexpr std::size_t index(Stat s) {
    return static_cast<std::size_t>(s);
}

// Stats Hits to Manevres; the ones after them are percents.
constexpr bool is_plain(Stat s) {
    // Depends on the order of Stat: a new value placed before Manevres counts as plain, one placed
    // after it as a percent.
    return index(s) <= index(Stat::Manevres);
}

// The item only the hero and a few noble kinds may wear, and those kinds.
constexpr std::uint32_t NOBLE_ITEM = 154;
constexpr std::uint32_t NOBLE_KINDS[] = {1,  2,  3,  11, 13, 15, 36, 42, 45, 46, 48, 49,
                                         53, 56, 58, 69, 70, 72, 73, 77, 89, 97, 99};
// Holy items the undead cannot wear.
constexpr std::uint32_t HOLY_ITEMS[] = {12, 46, 59, 72, 73, 74, 75, 76, 77, 85, 94, 120, 131};

template <std::size_t N>
bool among(const std::uint32_t (&list)[N], std::uint32_t id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

// A staff counts as a weapon, so slot_for refuses a staff next to a sword as well as a second
// sword.
bool is_weapon(ArtefactType t) {
    return t == ArtefactType::BlowWeapon || t == ArtefactType::ShotWeapon ||
           t == ArtefactType::Staff;
}

// Keeps a missing entry apart from a stored 0, unlike a plain lookup with a default.
std::optional<std::int32_t> entry(const StatMap& m, Stat s) {
    const auto it = m.find(s);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

// The cells an item may go into: 0 to 3, and 4 and 5 with six cells.
std::size_t cell_count(const content::Content& content) {
    return content.rules().six_cells ? 6 : 4;
}

// Gives the lowest free cell, or nothing when the first `cells` cells are all taken.
std::optional<std::uint8_t> first_empty(const Unit& unit, std::size_t cells) {
    for (std::size_t c = 0; c < cells; ++c) {
        if (!unit.items[c]) return static_cast<std::uint8_t>(c);
    }
    return std::nullopt;
}

// Tells whether drink must keep the potion on the unit. The tests match what PotionBlock::of
// counts, so a potion that only has fixed hits heals once and is not stored.
bool lasting(const ArtefactDef& d) {
    for (const auto& [k, v] : d.flat_changes) {
        if (is_plain(k) && v != 0) return true;
    }
    for (const auto& [k, v] : d.percent_changes) {
        if (v != 0) return true;
    }
    for (const auto& [k, v] : d.fixed_values) {
        if (!is_plain(k) && v != 0) return true;
    }
    return false;
}

// Keeps the abilities the filter does not drop.
template <class Drop>
units::Abilities without(const units::Abilities& list, Drop drop) {
    units::Abilities out;
    for (const Bonus& b : list) {
        if (!drop(b)) out.push_back(b);
    }
    return out;
}

}  // namespace

// NoSuchItem leaves the switch and shares the last text with any value that has no case.
std::string_view message(EquipError e) {
    switch (e) {
        case EquipError::NoFreeSlot:
            return i18n::tr("No free slot.");
        case EquipError::SameType:
            return i18n::tr("Already wears an item of that type.");
        case EquipError::SecondWeapon:
            return i18n::tr("Only one weapon or staff at a time.");
        case EquipError::WrongClass:
            return i18n::tr("This unit cannot use that (warrior, shooter or mage only).");
        case EquipError::Unholy:
            return i18n::tr("The undead cannot hold holy things.");
        case EquipError::WrongSchool:
            return i18n::tr("Only a unit of that school of magic can use it.");
        case EquipError::NotAllowed:
            return i18n::tr("Only the hero and a few noble units may wear it.");
        case EquipError::NotWearable:
            return i18n::tr("That cannot be worn.");
        case EquipError::Dead:
            return i18n::tr("The dead hold nothing.");
        case EquipError::NotAPotion:
            return i18n::tr("That is not a potion.");
        case EquipError::PotionLimit:
            return i18n::tr(
                "This character has already drunk two potions. The limit resets after a battle.");
        case EquipError::PackFull:
            return i18n::tr("The pack is full.");
        case EquipError::NoSuchItem:
            break;
    }
    return i18n::tr("Nothing there.");
}

// Adds up the drunk potions in the order given, so that rebuild_stats can apply them as one block.
// Ids the content doesn't know are skipped.
PotionBlock PotionBlock::of(const content::Content& content, std::span<const ItemId> potions) {
    PotionBlock out;
    for (ItemId id : potions) {
        const ArtefactDef* d = content.try_item(id);
        if (d == nullptr) continue;
        for (const auto& [k, v] : d->flat_changes) {
            if (is_plain(k) && v != 0) out.flat[k] = base::wrapping_add(out.flat[k], v);
        }
        for (Stat k : ka::data::STATS) {
            const auto pct = entry(d->percent_changes, k);
            if (is_plain(k)) {
                // Percentages of a plain stat are summed first: two potions of 10 give 20, which
                // turns 100 into 120. Worn items are applied one by one instead, and two of 10
                // give 121.
                if (pct && *pct != 0) out.percent[k] = base::wrapping_add(out.percent[k], *pct);
                continue;
            }
            // A fixed value replaces what earlier potions gave, and the potion's own percentage is
            // added after it. So the order matters: 5 percent, then a potion with fixed 10 and 3
            // percent, gives 13; the other way round it gives 18.
            if (const auto fixed = entry(d->fixed_values, k); fixed && *fixed != 0) {
                out.percent[k] = *fixed;
            }
            if (pct && *pct != 0) out.percent[k] = base::wrapping_add(out.percent[k], *pct);
        }
    }
    return out;
}

// The order of the steps decides the result: fixed values, flat changes, percentages, drain,
// rounding, limits, then abilities. Within the flat and percent steps potions come first, then
// items by cell, then spells. Sums and products wrap on overflow.
units::Stats rebuild_stats(const content::Content& content, const Unit& unit,
                           std::span<const ka::data::SpellDef* const> spells) {
    const Stats base = Stats::of_level(content, unit.def, static_cast<std::uint32_t>(unit.level));
    Stats s = base;

    std::array<const ArtefactDef*, 6> worn{};
    std::size_t n = 0;
    for (const auto& cell : unit.items) {
        // Empty cells and unknown ids are left out, and the rest keep their cell order, which the
        // fixed values and the single ability below rely on.
        if (!cell) continue;
        if (const ArtefactDef* d = content.try_item(*cell)) worn[n++] = d;
    }
    const std::span<const ArtefactDef* const> items(worn.data(), n);
    const bool magic = base.magic.has_value();
    // A unit whose base stats have no school of magic ignores every change to magic power.
    const auto allowed = [magic](Stat k) { return k != Stat::MagicPower || magic; };

    for (const ArtefactDef* d : items) {
        for (const auto& [k, v] : d->fixed_values) {
            // Fixed values don't add up: the item in the later cell wins, so 5 and then 3 leaves
            // 3. Values of 0 or less are ignored.
            if (v > 0 && allowed(k)) s[k] = v;
        }
    }

    const auto add_flat = [&](const auto& changes) {
        for (const auto& [k, v] : changes) {
            if (is_plain(k) && allowed(k)) s[k] = base::wrapping_add(s[k], v);
        }
    };
    const PotionBlock potions = PotionBlock::of(content, unit.potions);
    add_flat(potions.flat);
    for (const ArtefactDef* d : items) add_flat(d->flat_changes);
    for (const auto* spell : spells) add_flat(spell->flat_changes);

    // These two stats are small, so they are held in hundredths while percentages apply.
    // Initiative 15 with two items of 10 percent goes 1500, 1650, 1815 and ends as 18; in whole
    // numbers it would go 15, 16, 17.
    s[Stat::Initiative] = base::wrapping_mul(s[Stat::Initiative], 100);
    s[Stat::Manevres] = base::wrapping_mul(s[Stat::Manevres], 100);

    const auto add_percent = [&](const auto& changes) {
        for (const auto& [k, v] : changes) {
            // A percent stat gains the points directly. A plain stat gains a share of its present
            // value, cut toward zero, so each source builds on the one before: 100 becomes 110 and
            // then 121.
            if (!is_plain(k)) {
                s[k] = base::wrapping_add(s[k], v);
            } else if (allowed(k)) {
                s[k] = base::wrapping_add(s[k], base::wrapping_mul(s[k], v) / 100);
            }
        }
    };
    add_percent(potions.percent);
    for (const ArtefactDef* d : items) add_percent(d->percent_changes);
    for (const auto* spell : spells) add_percent(spell->percent_changes);

    // Drain takes its share of the hits after all bonuses: 200 hits with a drain of 25 leave 150.
    // Flat and percent hits are thus drained too.
    if (unit.drain > 0) {
        s[Stat::Hits] =
            base::wrapping_sub(s[Stat::Hits], base::wrapping_mul(s[Stat::Hits], unit.drain) / 100);
    }

    // Back from hundredths, rounding down; a negative result becomes 0.
    s[Stat::Initiative] /= 100;
    if (s[Stat::Initiative] < 1) s[Stat::Initiative] = 0;

    // A loss of actions rounds to the nearest whole action, a gain down.
    std::int32_t& actions = s[Stat::Manevres];
    // The comparison is with the base actions, not with those after flat changes. From a base of
    // 3, 330 is a gain and gives 3, 270 is a loss and gives 320 / 100 = 3, and 240 gives 290 / 100
    // = 2.
    if (actions > base::wrapping_mul(base[Stat::Manevres], 100)) {
        actions /= 100;
    } else {
        actions = base::wrapping_add(actions, 50) / 100;
    }
    if (actions < 1) actions = 0;

    // Items, potions and spells can't give a unit an attack its base lacks: 10 shot attack on a
    // base of 0 is put back to 0.
    for (Stat k : {Stat::AttackBlow, Stat::AttackShot, Stat::MagicPower}) {
        if (base[k] == 0) s[k] = 0;
    }
    for (Stat k : {Stat::ProtectLife, Stat::ProtectDeath, Stat::ProtectElemental}) {
        s[k] = std::clamp(s[k], 0, 99);
    }
    // Only the top is limited here. Both may stay below 0, where effect_text labels a negative
    // regen as poison.
    for (Stat k : {Stat::Regen, Stat::Vampirizm}) s[k] = std::min(s[k], 99);

    // Set after the rounding and limits, so for these three kinds at exactly 1 hit it overrides
    // whatever initiative was worked out above.
    if (unit.def.value >= 1 && unit.def.value <= 3 && unit.hp == 1) s[Stat::Initiative] = 1;

    // Under this rule the unit holds its base abilities and those of all worn items, without
    // duplicates; otherwise it holds one at most.
    if (content.rules().simultaneous_bonuses) {
        units::Abilities list = base.abilities;
        for (const ArtefactDef* d : items) {
            if (!d->bonus) continue;
            bool present = false;
            for (const Bonus& b : list) present = present || b == *d->bonus;
            if (!present) list.push_back(*d->bonus);
        }
        // Where both of a pair are held, the stronger ability stays.
        const auto drop_weaker = [&list](Bonus::Kind strong, Bonus::Kind weak) {
            bool has_strong = false;
            for (const Bonus& b : list) has_strong = has_strong || b.kind() == strong;
            if (has_strong) {
                list = without(list, [weak](const Bonus& b) { return b.kind() == weak; });
            }
        };
        // Runs after the whole list is built, so a stronger ability from an item also removes a
        // weaker one from the base, and the reverse.
        drop_weaker(Bonus::PoisonS, Bonus::Poison);
        drop_weaker(Bonus::GodStrike, Bonus::GodAnger);
        drop_weaker(Bonus::OldVampirsGist, Bonus::VampirsGist);
        s.abilities = std::move(list);
    } else {
        std::optional<Bonus> one;
        // Walks from the last worn item to the first, so the highest cell with a bonus wins. The
        // test comes before the decrement, so with no items the loop ends without a read. The
        // first base ability counts only when no item gives one.
        for (std::size_t i = n; i-- > 0;) {
            if (items[i]->bonus) {
                one = items[i]->bonus;
                break;
            }
        }
        if (!one && !base.abilities.empty()) one = base.abilities[0];
        s.abilities.clear();
        if (one) s.abilities.push_back(std::move(*one));
    }
    return s;
}

// Changes nothing on the unit. The order of the checks decides which error is shown when several
// apply, and the cell is looked for last.
base::Result<std::uint8_t, EquipError> slot_for(const content::Content& content, const Unit& unit,
                                                ItemId item) {
    const ArtefactDef* d = content.try_item(item);
    if (d == nullptr) return base::err(EquipError::NoSuchItem);
    const bool unlimited = content.rules().unlimited_items;
    if (item.value == NOBLE_ITEM && !unlimited && unit.wage_kind != content::WageKind::Leader &&
        !among(NOBLE_KINDS, unit.def.value)) {
        return base::err(EquipError::NotAllowed);
    }
    const ArtefactType type = d->artefact_type;
    if (unit.hp <= 0) {
        // A dead unit can't wear anything, but a potion healing 1000 or more is answered with
        // NotWearable, since drink accepts it for the dead.
        const bool revives = type == ArtefactType::Potion && heal_amount(*d) >= 1000;
        return base::err(revives ? EquipError::NotWearable : EquipError::Dead);
    }
    if (type == ArtefactType::Potion || type == ArtefactType::Item) {
        return base::err(EquipError::NotWearable);
    }
    const std::size_t cells = cell_count(content);
    // This rule skips the class, holy, school and type checks below; just a free cell is needed.
    if (unlimited) {
        if (const auto c = first_empty(unit, cells)) return *c;
        return base::err(EquipError::NoFreeSlot);
    }

    // The tests use the base stats of the level, so a worn item that raises an attack doesn't make
    // a further weapon fit.
    const Stats base = Stats::of_level(content, unit.def, static_cast<std::uint32_t>(unit.level));
    if (type == ArtefactType::Shield && base[Stat::AttackBlow] <= 0) {
        return base::err(EquipError::WrongClass);
    }
    if (base.nature == ka::data::Nature::Undead && among(HOLY_ITEMS, item.value)) {
        return base::err(EquipError::Unholy);
    }
    const bool fits_class = [&] {
        switch (type) {
            case ArtefactType::Staff:
                return base[Stat::MagicPower] > 0;
            case ArtefactType::ShotWeapon:
                // Besides a shot attack at this level, the unit kind's own attack_shot must not
                // exceed the limit in the globals.
                return base[Stat::AttackShot] > 0 &&
                       content.unit(unit.def).attack_shot <= content.globals().shot_weapon_range;
            case ArtefactType::BlowWeapon:
                return base[Stat::AttackBlow] > 0;
            default:
                return true;
        }
    }();
    if (!fits_class) return base::err(EquipError::WrongClass);
    // An item without a school fits any unit. One with a school also refuses units that have none,
    // as an empty optional never equals a filled one.
    if (d->magic && base.magic != d->magic) return base::err(EquipError::WrongSchool);

    bool weapon_worn = false;
    bool same_worn = false;
    // Only the cells in use under the present rules count. An unknown id is skipped for the type
    // checks, though first_empty still sees its cell as taken.
    for (std::size_t c = 0; c < cells; ++c) {
        if (!unit.items[c]) continue;
        const ArtefactDef* w = content.try_item(*unit.items[c]);
        if (w == nullptr) continue;
        weapon_worn = weapon_worn || is_weapon(w->artefact_type);
        same_worn = same_worn || w->artefact_type == type;
    }
    // Tested before the same type, so a second sword is reported as a second weapon and the other
    // message is left to armour, rings and the like.
    if (is_weapon(type) && weapon_worn) return base::err(EquipError::SecondWeapon);
    if (same_worn) return base::err(EquipError::SameType);
    if (const auto c = first_empty(unit, cells)) return *c;
    return base::err(EquipError::NoFreeSlot);
}

// Expects a cell from slot_for and replaces whatever it holds. A cell outside the array makes at()
// throw before anything has changed.
void put_on(const content::Content& content, Unit& unit, std::uint8_t cell, ItemId item) {
    const std::int32_t old_max = unit.max_hp(content);
    unit.items.at(cell) = item;
    unit.follow_max(content, old_max);
}

// All refusals come before the first change, so a failed call leaves the unit as it was. The
// result is the change in hits, negative when the potion harms.
base::Result<std::int32_t, EquipError> drink(const content::Content& content, Unit& unit,
                                             ItemId item, std::uint64_t now) {
    const ArtefactDef* d = content.try_item(item);
    if (d == nullptr) return base::err(EquipError::NoSuchItem);
    if (d->artefact_type != ArtefactType::Potion) return base::err(EquipError::NotAPotion);
    const std::int32_t heal = heal_amount(*d);
    if (unit.hp <= 0 && heal < 1000) return base::err(EquipError::Dead);
    if (content.rules().two_potions && unit.potions_drunk >= 2) {
        return base::err(EquipError::PotionLimit);
    }

    const std::int32_t old_max = unit.max_hp(content);
    const std::int32_t old_hp = unit.hp;
    bool down = true;
    // A unit at 0 hits skips ordinary healing and stays down for the revival step. The sum is made
    // in 64 bits so that a large heal can't overflow.
    if (old_hp != 0) {
        const std::int64_t hp = std::int64_t{old_hp} + heal;
        // A harmful potion can kill: 10 hits and a heal of -10 give 0, and the time of death is
        // recorded.
        if (hp <= 0) {
            unit.hp = 0;
            unit.died_at = now;
        } else if (hp < old_max) {
            unit.hp = static_cast<std::int32_t>(hp);
            down = false;
        } else {
            unit.hp = old_max;
            down = old_max == 0;
        }
    }
    // For a unit that is down, the amount is a share of the maximum in ten-thousandths: 1000 with
    // a maximum of 200 gives 20 hits. With a maximum of 5 the result is 0, so the time of death
    // stays. A living unit was already filled up above.
    if (heal >= 1000 && down) {
        const std::int64_t scaled = std::int64_t{old_max} * heal;
        unit.hp = base::sat_narrow<std::int32_t>(scaled / 10000);
        if (scaled >= 10000) unit.died_at.reset();
    }
    // Stored before follow_max, so that the new maximum already includes this potion, while
    // old_max still leaves it out.
    if (lasting(*d)) unit.potions.push_back(item);
    unit.follow_max(content, old_max);
    // Counted under any rules, though only two_potions reads it here; the count stops at 255.
    if (unit.potions_drunk < 255) ++unit.potions_drunk;
    // Taken after follow_max, so a change of hits made there is part of the result.
    return base::sat_narrow<std::int32_t>(std::int64_t{unit.hp} - old_hp);
}

// Without fixed hits the amount is 0, and it can be negative. From 1000 up, slot_for and drink
// treat the potion as one that revives.
std::int32_t heal_amount(const ArtefactDef& item) {
    return entry(item.fixed_values, Stat::Hits).value_or(0);
}

}  // namespace rules::items
