/*
 * Turns a unit's sheet into the texts its layouts show. stat_lines compares the shown stats with
 * the unit's own and with those of its level, and gives each line a label, a number and a colour
 * for lower, higher or unchanged. traits_of collects the hero's bonus, the abilities and the
 * states, each with the key of its icon. Many texts come from the install when it has them, with
 * built-in ones as the fallback. attack_line stands apart and sums up a unit's attacks in one
 * phrase.
 */
#include "ui/battle/sheet/lines.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "base/utf8.h"
#include "ka/data/units.h"
#include "rules/items/item_text.h"
#include "rules/items/item_texts.h"
#include "runtime/i18n.h"
#include "ui/battle/sheet/blocks.h"
#include "ui/kit/chrome/window_texts.h"

namespace ui::unit_sheet {

namespace {

using ka::data::Stat;
using rules::units::Stats;

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Zero gets no sign, so a buff of 5 attack and no defence reads "+5/0".
std::string signed_num(std::int32_t v) {
    return v > 0 ? "+" + num(v) : num(v);
}

// The numbers a sheet's lines are judged by.
struct Blocks {
    // References only: the level stats are a local of stat_lines, so a Blocks must not outlive
    // that call.
    const Stats& shown;
    const Stats& stats;
    const Stats& level;
};

// Lower wins over higher: a value of 30 with a level stat of 25 and an own stat of 35 is LOWER
// although it beats the level.
gfx::Color compare(const Blocks& b, std::int32_t v, Stat k) {
    if (v < b.level[k] || v < b.stats[k]) return LOWER;
    if (b.level[k] < v) return HIGHER;
    return PARCHMENT;
}

// Lower when below the level or the unit's own, higher when the level's
// (not below 0) is under the shown stat.
gfx::Color compare_floor(const Blocks& b, std::int32_t v, Stat k) {
    if (v < b.level[k] || v < b.stats[k]) return LOWER;
    // The floor matters for negative level stats: with level -5 and a shown 0 the line stays
    // PARCHMENT, where compare would call it HIGHER.
    if (std::max(b.level[k], 0) < b.shown[k]) return HIGHER;
    return PARCHMENT;
}

// A stat that has dropped to 0 still gets its line as long as the unit's own is not 0.
bool shows(const Blocks& b, Stat k) {
    return b.shown[k] != 0 || b.stats[k] != 0;
}

// Splits the defence into "base + bonus". Only the building's share is taken out of the shown
// stat; the second row's bonus is just added on the right, and for ranged defence alone. A shown
// 25 with 10 from the building and 5 from the row reads "15 + 15".
void defence(std::vector<StatLine>& out, const rules::content::Content& content, const Sheet& sheet,
             const Blocks& b, Stat k, std::string_view key, std::string_view english) {
    const std::int32_t own = sheet.building_defence;
    std::int32_t bonus = own;
    if (k == Stat::DefenceShot && sheet.second_row) bonus += content.globals().row2_def;
    const std::int32_t base = std::max(b.shown[k] - own, 0);
    if (bonus >= 1 && base + bonus >= 1) {
        gfx::Color c = PARCHMENT;
        // The building's share is taken off the unit's own stat too, but not off the level's, so
        // the base is compared with like numbers.
        if (base < std::max(b.level[k], 0) || base < std::max(b.stats[k] - own, 0)) {
            c = LOWER;
        } else if (std::max(b.level[k], 0) < base) {
            c = HIGHER;
        }
        out.push_back({stat_label(key, english), num(base) + " + " + num(bonus), c});
        return;
    }
    // Without a bonus the line is left out when neither stat reaches 1, and a negative shown stat
    // is printed as 0.
    if (b.shown[k] < 1 && b.stats[k] < 1) return;
    const std::int32_t v = std::max(b.shown[k], 0);
    out.push_back({stat_label(key, english), num(v), compare_floor(b, v, k)});
}

std::string_view school_word(ka::data::MagicSchool s) {
    switch (s) {
        case ka::data::MagicSchool::Life:
            return i18n::tr("Life");
        case ka::data::MagicSchool::Death:
            return i18n::tr("Death");
        case ka::data::MagicSchool::Elemental:
            break;
    }
    return i18n::tr("Elemental");
}

std::uint8_t school_code(ka::data::MagicSchool s) {
    switch (s) {
        case ka::data::MagicSchool::Life:
            return rules::battle::LIFE;
        case ka::data::MagicSchool::Death:
            return rules::battle::DEATH;
        case ka::data::MagicSchool::Elemental:
            break;
    }
    return rules::battle::ELEMENTAL;
}

// Adds the strike and its curses when the magic can reach enemies, then the healing and the
// blessings unless it reaches enemies only; ToAll gives both groups.
void magic(std::vector<StatLine>& out, const rules::content::Content& content, const Sheet& sheet,
           const Blocks& b) {
    using ka::data::MagicDirection;
    using ka::data::MagicSchool;
    // A missing school counts as Elemental and a missing direction as ToAll, so a mage's lines are
    // complete without them.
    const MagicSchool s = b.shown.magic.value_or(MagicSchool::Elemental);
    const MagicDirection d = b.shown.magic_direction.value_or(MagicDirection::ToAll);
    const std::int32_t p = sheet.power;
    const std::int32_t at_level = b.level[Stat::MagicPower];
    const gfx::Color c = p < at_level ? LOWER : at_level < p ? HIGHER : PARCHMENT;
    const auto& globals = content.globals();
    if (d == MagicDirection::ToAll || d == MagicDirection::ToEnemy) {
        std::string label = stat_label("StrikeHit", "Magic strike (- hits)");
        // The bracketed hint makes way for the school: "Magic strike (- hits)" is cut to "Magic
        // strike" and, for Life, becomes "Magic strike (Life)". A label without a bracket is kept
        // whole.
        if (const auto cut = label.find('('); cut != std::string::npos) label.resize(cut);
        trim_end(label);
        label += " (" + std::string(school_word(s)) + ")";
        out.push_back({std::move(label), "-" + num(p), c});
        buff_lines(out, rules::battle::curse_effect(globals, school_code(s), p), false);
    }
    if (d != MagicDirection::ToEnemy) {
        // Life heals the full power, Elemental half of it rounded down (25 gives 12), and Death
        // nothing. An Elemental power of 1 gives 0 and no healing line, yet its blessings are
        // still listed.
        std::int32_t heal = 0;
        if (s == MagicSchool::Life) heal = p;
        if (s == MagicSchool::Elemental) heal = p / 2;
        if (heal > 0) out.push_back({stat_label("CureHit", "Heals (+ hits)"), "+" + num(heal), c});
        buff_lines(out, rules::battle::bless_effect(globals, school_code(s), p), true);
    }
}

// The single immunity line stands for three stats with equal shown values but perhaps different
// level or own values; the first that differs, in this order, sets the colour.
gfx::Color immunity(const Blocks& b) {
    for (Stat k : {Stat::ProtectLife, Stat::ProtectElemental, Stat::ProtectDeath}) {
        const gfx::Color c = compare(b, b.shown[k], k);
        if (c != PARCHMENT) return c;
    }
    return PARCHMENT;
}

// The ability's number among the older game's named ones, from 1.
std::optional<std::size_t> number_of(const ka::data::Bonus& bonus) {
    // The place in the known list counted from 1, as the install's keys are: the first ability has
    // "Bonus1". Abilities not on the list have no number.
    const auto known = ka::data::Bonus::known();
    const auto at = std::find(known.begin(), known.end(), bonus.kind());
    if (at == known.end()) return std::nullopt;
    return static_cast<std::size_t>(at - known.begin()) + 1;
}

std::optional<std::string> army_text(std::size_t n) {
    return chrome::window_text("Army", "Bonus" + std::to_string(n));
}

// The built-in texts of the first abilities, in the order of their tokens.
constexpr std::array<std::string_view, 21> ENGLISH = {
    "Long weapon: triple melee defence on the first turn of a battle",
    "Fast attack: +1 action on the first turn of a battle",
    "Piercing blow: ignores the enemy's defence (not a building's)",
    "Healer: the army heals 15% of its wounds every day",
    "Expert trader: +50% when selling, -30% when buying",
    "Death's curse: whoever kills this unit dies too",
    "Wrath of God: +10 damage past any defence",
    "Anger of God: +20 damage past any defence",
    "Invulnerable: loses only 1 hit per blow",
    "Dark gift: ignores armour and absorbs 30% of a blow",
    "Dark art: ignores armour, absorbs 30%, +1 action on the first turn",
    "Evasive: only 70% of physical damage gets through",
    "Ghost: immune to weapons; its killer dies",
    "Barrage: always acts first and ignores defence",
    "Garrison: double strength inside a castle or fort",
    "Quartermaster: the army's wages are 30% lower",
    "Poisoned weapon: the target loses 15% of its life each turn",
    "Undead: arrows do 70% less damage",
    "Fast undead: arrows do 70% less, +1 action on the first turn",
    "Counterblow: strikes back when struck",
    "Flank strike: double attack through an empty cell",
};

}  // namespace

// The install's wording is used only when the interface is Russian and the key is found; otherwise
// the English text goes through the translation.
std::string stat_label(std::string_view key, std::string_view english) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Skills", key)) return *t;
    }
    return std::string(i18n::tr(english));
}

// The order of the pushes is the order on the sheet. The sheet must have both its shown and its
// own stats, as both are dereferenced at once.
std::vector<StatLine> stat_lines(const rules::content::Content& content, const Sheet& sheet) {
    const Stats level = Stats::of_level(content, rules::content::UnitId(sheet.unit), sheet.level);
    const Blocks b{*sheet.shown, *sheet.stats, level};
    std::vector<StatLine> out;

    const std::int32_t max = b.shown.max_hp();
    // A wounded unit shows its present hits, not below 0, in LOWER without any comparison. At full
    // health the maximum is judged instead, lower before higher as in compare.
    if (sheet.hp < max) {
        out.push_back({stat_label("SHit", "Hits"), num(std::max(sheet.hp, 0)), LOWER});
    } else {
        gfx::Color c = PARCHMENT;
        if (max < b.level.max_hp() || max < b.stats.max_hp()) {
            c = LOWER;
        } else if (b.level.max_hp() < max) {
            c = HIGHER;
        }
        out.push_back({stat_label("SHit", "Hits"), num(max), c});
    }
    if (shows(b, Stat::AttackBlow)) {
        out.push_back({stat_label("SAttackBlow", "Melee attack"), num(b.shown[Stat::AttackBlow]),
                       compare(b, b.shown[Stat::AttackBlow], Stat::AttackBlow)});
    }
    defence(out, content, sheet, b, Stat::DefenceBlow, "SDefenceBlow", "Melee defence");
    if (shows(b, Stat::AttackShot)) {
        out.push_back({stat_label("SAttackShot", "Ranged attack"), num(b.shown[Stat::AttackShot]),
                       compare(b, b.shown[Stat::AttackShot], Stat::AttackShot)});
    }
    defence(out, content, sheet, b, Stat::DefenceShot, "SDefenceShot", "Ranged defence");
    // Either block is enough, so a unit keeps its magic lines when only its own stats make it a
    // mage.
    if (b.shown.is_mage() || b.stats.is_mage()) magic(out, content, sheet, b);

    const std::int32_t life = b.shown[Stat::ProtectLife];
    // Three equal protections of at least 1 merge into one line, so 50, 50 and 50 read as one 50%.
    // Three zeros go to the other branch, where a school is listed only if the unit's own
    // protection is not 0.
    const bool immune =
        life >= 1 && b.shown[Stat::ProtectElemental] == life && b.shown[Stat::ProtectDeath] == life;
    if (immune) {
        out.push_back(
            {stat_label("SProtectAllMagic", "Immunity to magic"), num(life) + "%", immunity(b)});
    } else {
        const auto protection = [&](Stat k, std::string_view key, std::string_view english) {
            if (!shows(b, k)) return;
            out.push_back(
                {stat_label(key, english), num(b.shown[k]) + "%", compare(b, b.shown[k], k)});
        };
        protection(Stat::ProtectLife, "SProtectLife", "Life magic protection");
        protection(Stat::ProtectElemental, "SProtectElemental", "Elemental magic protection");
        protection(Stat::ProtectDeath, "SProtectDeath", "Death magic protection");
    }
    if (shows(b, Stat::Regen)) {
        const std::int32_t v = b.shown[Stat::Regen];
        // A negative value changes the label and keeps its sign, so -5 reads "Poison" with "-5%".
        out.push_back(
            {v >= 0 ? stat_label("SRegen", "Regeneration") : stat_label("SPoison", "Poison"),
             num(v) + "%", compare(b, v, Stat::Regen)});
    }
    if (sheet.bleeding != 0) {
        out.push_back({stat_label("SBleed", "Bleeding"), num(sheet.bleeding) + "%", PARCHMENT});
    }
    if (shows(b, Stat::Vampirizm)) {
        const std::int32_t v = b.shown[Stat::Vampirizm];
        // Here a negative value loses its sign, since the label already says it: -20 reads "Blood
        // loss" with "20%". Widening to 64 bits first lets abs take the smallest 32-bit value
        // without overflow.
        out.push_back(
            {v >= 0 ? stat_label("SVampirizm", "Vampirism") : std::string(i18n::tr("Blood loss")),
             num(std::abs(static_cast<std::int64_t>(v))) + "%", compare(b, v, Stat::Vampirizm)});
    }
    // Hidden unless one of the two stats is above 0; a negative shown value is printed as 0, hence
    // the floored comparison.
    if (b.shown[Stat::Initiative] > 0 || b.stats[Stat::Initiative] > 0) {
        const std::int32_t v = std::max(b.shown[Stat::Initiative], 0);
        out.push_back({stat_label("SInitiative", "Initiative"), num(v),
                       compare_floor(b, v, Stat::Initiative)});
    }
    if (shows(b, Stat::Manevres)) {
        out.push_back({stat_label("SManevres", "Actions"), num(b.shown[Stat::Manevres]),
                       compare(b, b.shown[Stat::Manevres], Stat::Manevres)});
    }
    if (sheet.wage > 0)
        out.push_back({stat_label("DailyPayment", "Daily wage"), num(sheet.wage), WAGE});
    return out;
}

// The flag picks only the labels; the signs come from the buff's own numbers. Attack and defence
// share a line as soon as one of them is not 0, while initiative and actions each have their own.
void buff_lines(std::vector<StatLine>& lines, const rules::battle::Buff& buff, bool bless) {
    struct Labels {
        std::string_view key;
        std::string_view english;
    };
    static constexpr std::array<Labels, 3> CURSE = {{{"Curse_Atk_Def", "Lowers attack/defence"},
                                                     {"CurseIni", "Lowers initiative"},
                                                     {"CurseMov", "Slows (- actions)"}}};
    static constexpr std::array<Labels, 3> BLESS = {{{"Bless_Atk_Def", "Adds to attack/defence"},
                                                     {"BlessIni", "Adds to initiative"},
                                                     {"BlessMov", "Hastens (+ actions)"}}};
    const auto& labels = bless ? BLESS : CURSE;
    const auto label = [&](std::size_t i) { return stat_label(labels[i].key, labels[i].english); };
    if (buff.attack != 0 || buff.defence != 0) {
        lines.push_back(
            {label(0), signed_num(buff.attack) + "/" + signed_num(buff.defence), PARCHMENT});
    }
    if (buff.initiative != 0) lines.push_back({label(1), signed_num(buff.initiative), PARCHMENT});
    if (buff.actions != 0) lines.push_back({label(2), signed_num(buff.actions), PARCHMENT});
}

// Dead hides every other state and unpaid hides the two bonuses; only those two can appear
// together.
std::vector<State> states_of(const Sheet& sheet) {
    if (sheet.hp < 1) return {State::Dead};
    if (sheet.unpaid) return {State::Unpaid};
    std::vector<State> out;
    if (sheet.second_row) out.push_back(State::SecondRow);
    if (sheet.building_defence > 0) out.push_back(State::OwnBuilding);
    return out;
}

std::vector<Trait> traits_of(const Sheet& sheet) {
    std::vector<Trait> out;
    if (sheet.hero_class) {
        static constexpr std::array<std::string_view, 3> HERO_TEXT = {
            "The army of this hero takes 10% less damage from enemy attacks (magic excepted).",
            "The Archmage casts spells twice as fast for 50% less mana, but his army gets no "
            "bonuses.",
            "The army of this hero travels 20% faster, and the wounded heal 20% of their hits "
            "every day.",
        };
        // The class's value is the index into the three texts, so it must be 0 to 2, and the keys
        // count from 1: value 1 gives "HeroBonus2" for the icon and "Bonus2" for the install's
        // text.
        const std::size_t i = static_cast<std::size_t>(*sheet.hero_class);
        const std::string n = std::to_string(i + 1);
        std::optional<std::string> text = chrome::window_text("NewHero", "Bonus" + n);
        out.push_back({"HeroBonus" + n, text ? *text : std::string(i18n::tr(HERO_TEXT[i])), HERO});
    }
    // A sheet without its own stats still lists the hero's bonus and the states.
    if (sheet.stats) {
        for (const ka::data::Bonus& b : sheet.stats->abilities) {
            auto [title, text] = trait_line(b);
            out.push_back({std::move(title), std::move(text), ABILITY});
        }
    }
    for (State s : states_of(sheet)) out.push_back(state_trait(s));
    return out;
}

// The first string is the key the band passes on to draw the icon, not a title to read. An ability
// without a number borrows "Bonus1" as its key but keeps its own text.
std::pair<std::string, std::string> trait_line(const ka::data::Bonus& bonus) {
    const std::optional<std::size_t> n = number_of(bonus);
    if (!n) return {"Bonus1", bonus_english(bonus)};
    std::optional<std::string> text = army_text(*n);
    return {"Bonus" + std::to_string(*n), text ? *text : bonus_english(bonus)};
}

// Tries the title inside the install's text, and falls back to the general name when the ability
// has no number, the text is missing or its title is empty.
std::string bonus_title(const ka::data::Bonus& bonus) {
    if (const std::optional<std::size_t> n = number_of(bonus)) {
        if (const std::optional<std::string> text = army_text(*n)) {
            const std::string_view title = rules::item_text::bonus_title(*text);
            if (!title.empty()) return std::string(title);
        }
    }
    return rules::items::bonus_name(bonus);
}

std::string bonus_english(const ka::data::Bonus& bonus) {
    const auto i = static_cast<std::size_t>(bonus.kind());
    // The texts are indexed by the kind's own value and not by number_of, so ENGLISH must keep the
    // order of the enum. Other and kinds past the end of the table get the general name.
    if (bonus.kind() != ka::data::Bonus::Other && i < ENGLISH.size()) {
        return std::string(i18n::tr(ENGLISH[i]));
    }
    return rules::items::bonus_name(bonus);
}

Trait state_trait(State state) {
    // Unlike stat_label, this takes the install's text without asking for the language here.
    const auto text = [](std::string_view key, std::string_view english) {
        std::optional<std::string> t = chrome::window_text("Army", key);
        return t ? *t : std::string(i18n::tr(english));
    };
    switch (state) {
        case State::Dead:
            return {"Bonus-Ressurrect",
                    text("Hint3", "A dead unit can be raised only in a church or a town!"), LOWER};
        case State::Unpaid:
            // The only state with an empty text: its key is all it brings to the list.
            return {"Bonus-NoPayment", "", LOWER};
        case State::SecondRow:
            return {"Bonus-2Row",
                    text("Hint1", "In the second row the unit gets a bonus to its ranged defence!"),
                    HIGHER};
        // Leaves the switch for the return below it, which serves this state alone.
        case State::OwnBuilding:
            break;
    }
    return {"Bonus-InCastle",
            text("Hint2", "In its own building the unit gets a bonus to all defences!"), HIGHER};
}

}  // namespace ui::unit_sheet

namespace ui::screens {

// Joins one part per kind of attack, so a unit that is both warrior and shooter reads "attack 30,
// shot 20". A unit with none of the three gets "no attack", never an empty string.
std::string attack_line(const rules::units::Stats& stats) {
    using ka::data::Stat;
    std::string out;
    const auto part = [&](std::string_view pattern, std::int32_t n) {
        // The comma goes in front of every part but the first, so no part needs to know what
        // follows it.
        if (!out.empty()) out += ", ";
        out += i18n::fill(i18n::tr(pattern), {{"n", n}});
    };
    if (stats.is_warrior()) part("attack {n}", stats[Stat::AttackBlow]);
    if (stats.is_shooter()) part("shot {n}", stats[Stat::AttackShot]);
    if (stats.is_mage()) {
        // This plain wording stays when the switch below matches no school.
        std::string_view pattern = "magic {n}";
        switch (stats.magic.value_or(static_cast<ka::data::MagicSchool>(3))) {
            case ka::data::MagicSchool::Life:
                pattern = "Life magic {n}";
                break;
            case ka::data::MagicSchool::Elemental:
                pattern = "Elemental magic {n}";
                break;
            case ka::data::MagicSchool::Death:
                pattern = "Death magic {n}";
                break;
        }
        part(pattern, stats[Stat::MagicPower]);
    }
    if (out.empty()) return std::string(i18n::tr("no attack"));
    return out;
}

}  // namespace ui::screens
