/*
 * Turns a spell's numbers into the text lines of its hint. The effect lines go through one
 * formatter that drops zeros and marks each line as gain or loss, except the life line, which is
 * built by hand. Wording comes from the caller's lookup, so only numbers, signs and punctuation
 * are fixed here.
 */
#include "rules/magic/spell_hint.h"

namespace rules::spell_hint {
namespace {

using ka::data::Stat;
using ka::data::StatMap;

// In minutes. From this value on the remaining time is worded as the whole time; 39999 is still
// spelled out, as 27 days and 18 hours.
constexpr std::uint64_t ALL_TIME = 40000;

// A stat missing from the map counts as no change.
std::int32_t of(const StatMap& m, Stat s) {
    const auto it = m.find(s);
    return it == m.end() ? 0 : it->second;
}

void line(std::vector<EffectEntry>& out, const Lookup& text, std::string_view key, std::int64_t v,
          std::string_view suffix) {
    // Callers rely on this to pass stats unchecked; a zero change yields no line.
    if (v == 0) return;
    std::string s = text(key);
    s += ' ';
    // Only the plus is added by hand, as to_string already writes the minus: 5 gives " +5%" and -3
    // gives " -3%" with a percent suffix.
    if (v > 0) s += '+';
    s += std::to_string(v);
    s += suffix;
    out.push_back(EffectEntry{std::move(s), v > 0});
}

void stat_pass(std::vector<EffectEntry>& out, const Lookup& text, const StatMap& m, bool percent) {
    const std::string_view sfx = percent ? "%" : "";
    line(out, text, "SHit", of(m, Stat::Hits), sfx);
    const std::int32_t blow = of(m, Stat::AttackBlow);
    const std::int32_t shot = of(m, Stat::AttackShot);
    // Equal values share one line: blow 10 and shot 10 give a single physical line, 10 and 0 give
    // the blow line alone.
    if (blow == shot) {
        line(out, text, "SPhysicalAttack", blow, sfx);
    } else {
        line(out, text, "SAttackBlow", blow, sfx);
        line(out, text, "SAttackShot", shot, sfx);
    }
    const std::int32_t dblow = of(m, Stat::DefenceBlow);
    const std::int32_t dshot = of(m, Stat::DefenceShot);
    if (dblow == dshot) {
        line(out, text, "SPhysicalDefence", dblow, sfx);
    } else {
        line(out, text, "SDefenceBlow", dblow, sfx);
        line(out, text, "SDefenceShot", dshot, sfx);
    }
    line(out, text, "SMagicPower", of(m, Stat::MagicPower), sfx);
    // Protections, regeneration and vampirism are listed from the percent map only; entries for
    // them in the flat map produce no line.
    if (percent) {
        const std::int32_t life = of(m, Stat::ProtectLife);
        const std::int32_t death = of(m, Stat::ProtectDeath);
        const std::int32_t elemental = of(m, Stat::ProtectElemental);
        // The three merge only when all are equal; 10, 10 and 0 are listed separately, and the
        // zero is dropped.
        if (elemental != 0 && life == death && death == elemental) {
            line(out, text, "SProtectAllMagic", elemental, sfx);
        } else {
            line(out, text, "SProtectLife", life, sfx);
            line(out, text, "SProtectElemental", elemental, sfx);
            line(out, text, "SProtectDeath", death, sfx);
        }
        const std::int32_t regen = of(m, Stat::Regen);
        line(out, text, regen >= 0 ? "SRegen" : "SPoison", regen, sfx);
        line(out, text, "SVampirizm", of(m, Stat::Vampirizm), sfx);
    }
    line(out, text, "SInitiative", of(m, Stat::Initiative), sfx);
    line(out, text, "SManevres", of(m, Stat::Manevres), sfx);
}

}  // namespace

std::vector<EffectEntry> effect_entries(const ka::data::SpellDef& spell, const Lookup& text) {
    std::vector<EffectEntry> out;
    const std::int32_t fixed = spell.delta_fixed_hits.value_or(0);
    line(out, text, fixed >= 0 ? "CureHit" : "CurseHit", fixed, "");
    const std::int32_t percent = spell.delta_percent_hits.value_or(0);
    line(out, text, percent >= 0 ? "CureHit" : "CurseHit", percent, "%");
    stat_pass(out, text, spell.flat_changes, false);
    stat_pass(out, text, spell.percent_changes, true);
    const std::int64_t life = spell.p_life_lose.value_or(0);
    if (life != 0) {
        std::string s = text("LeaderMaxLife");
        // The sign is written here, so the number below is made positive to avoid a second minus.
        // Widening to 64 bits keeps that negation from overflowing.
        s += life > 0 ? " +" : " \u2212";
        s += std::to_string(life > 0 ? life : -life);
        s += '%';
        out.push_back(EffectEntry{std::move(s), life > 0});
    }
    return out;
}

std::optional<std::string> life_lost_line(const ka::data::SpellDef& spell, std::int32_t percent,
                                          const Lookup& text) {
    // Needs both a positive loss and a spell that touches life; otherwise there is no line.
    if (percent <= 0 || spell.p_life_lose.value_or(0) == 0) return std::nullopt;
    return text("LifeLost") + ": " + std::to_string(percent) + " %";
}

std::string time_left_line(std::uint64_t minutes, const Lookup& text) {
    std::string s = text("RemainedTimeOfEffect");
    s += ' ';
    s += minutes >= ALL_TIME ? text("RemainedTimeOfEffectAll") : duration_words(minutes, text);
    return s;
}

std::string duration_words(std::uint64_t minutes, const Lookup& text) {
    // Past this point there is at least one full hour, so the text below cannot end up empty.
    if (minutes < 60) return text("cLessAtHour");
    const std::uint64_t days = minutes / 1440;
    // Whole hours beyond the full days; leftover minutes are dropped. 1570 minutes give 1 day and
    // 2 hours, and 1499 give just 1 day.
    const std::uint64_t hours = (minutes / 60) % 24;
    std::string s;
    if (days >= 1) s = std::to_string(days) + " " + text("cDay");
    if (hours >= 1) {
        if (!s.empty()) s += ", ";
        s += std::to_string(hours) + " " + text("cHour");
    }
    return s;
}

}  // namespace rules::spell_hint
