/*
 * Builds the spell table from the sections that is_spell accepts. parse_spells numbers them and
 * SpellDef::from_section fills one definition, using Fields for plain values and direct section
 * reads for icons, colours, effects, type and target. Direct reads must mark their keys
 * themselves, or finish would list them as unread.
 */
#include "ka/data/spells.h"

#include "ka/data/fields.h"
#include "ka/data/strict.h"

namespace ka::data {
namespace {

// Wants a name and exactly seven values, where an empty one counts as 0: "Glow,1,,3,,,,9" gives 1,
// 0, 3, 0, 0, 0, 9. Pieces are not trimmed, so a space beside a number rejects the whole effect.
std::optional<SpellEffect> parse_effect(std::string_view value) {
    SpellEffect e;
    auto comma = value.find(',');
    e.name = std::string(value.substr(0, comma));
    std::size_t count = 0;
    while (comma != std::string_view::npos) {
        value.remove_prefix(comma + 1);
        comma = value.find(',');
        const std::string_view piece = value.substr(0, comma);
        // Checked before the write, so an eighth value cannot land outside the array.
        if (count == e.values.size()) return std::nullopt;
        if (!piece.empty()) {
            auto v = parse_strict<std::int32_t>(piece);
            if (!v) return std::nullopt;
            e.values[count] = *v;
        }
        ++count;
    }
    if (count != e.values.size()) return std::nullopt;
    return e;
}

}  // namespace

std::optional<SpellTarget> parse_spell_target(std::string_view text) {
    if (text == "Hero") return SpellTarget::Hero;
    if (text == "Enemy") return SpellTarget::Enemy;
    if (text == "OneEnemy") return SpellTarget::OneEnemy;
    return std::nullopt;
}

std::string_view to_string(SpellTarget t) {
    switch (t) {
        case SpellTarget::Hero:
            return "Hero";
        case SpellTarget::Enemy:
            return "Enemy";
        case SpellTarget::OneEnemy:
            return "OneEnemy";
    }
    return "";
}

bool is_spell(const ini::Section& s) {
    return s.get_nonempty("Name") && s.get_nonempty("Type") && s.get_nonempty("CostGold");
}

SpellDef SpellDef::from_section(const ini::Section& section, std::uint32_t id,
                                std::vector<std::string>& warnings) {
    const Fields f(section);
    SpellDef d;
    // Keys are numbered from 1 and the arrays from 0: "Icon1" fills icons[0].
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string icon_key = "Icon" + n;
        const std::string color_key = "ColorC" + n;
        const std::string effect_key = "Effect" + n;
        f.mark(icon_key);
        if (auto v = section.get_nonempty(icon_key)) d.icons[i].icon = std::string(*v);
        f.mark(color_key);
        if (section.get_nonempty(color_key)) {
            std::array<std::int32_t, 3> c{};
            for (std::size_t k = 0; k < 3; ++k)
                c[k] = ini::loose_int(section.field(color_key, k + 1));
            d.icons[i].color = c;
        }
        f.mark(effect_key);
        if (auto v = section.get_nonempty(effect_key)) {
            d.effects[i] = parse_effect(*v);
            // A rejected effect stays none. Its key is already marked, so the raw text survives
            // only in this warning.
            if (!d.effects[i]) f.warn(effect_key, *v, "not an effect, ignored");
        }
    }
    d.name = f.text("Name");
    d.cost_gold = f.integer("CostGold");
    d.cost_mana = f.integer("CostMana");
    f.mark("Type");
    if (auto type = section.get_nonempty("Type")) {
        // Any non-empty type other than "Life" or "Death" means Elemental, without a warning.
        d.school = *type == "Life"    ? MagicSchool::Life
                   : *type == "Death" ? MagicSchool::Death
                                      : MagicSchool::Elemental;
    }
    d.time_work = f.opt_int("TimeWork");
    d.time_cast = f.opt_int("TimeCast");
    f.mark("Target");
    // An absent or unknown target reads as Hero, also without a warning.
    d.target = parse_spell_target(section.get("Target").value_or(std::string_view()))
                   .value_or(SpellTarget::Hero);
    d.delta_fixed_hits = f.opt_int("DeltaFixedHits");
    d.delta_percent_hits = f.opt_int("DeltaPercentHits");
    d.flat_changes = f.mods("d-");
    d.percent_changes = f.mods("p-");
    // LifeLose is not a Stat, so mods("p-") does not cover this key and it needs its own read
    // before finish.
    d.p_life_lose = f.opt_int("p-LifeLose");
    d.extra = f.finish(warnings);
    d.id = id;
    return d;
}

Loaded<std::vector<SpellDef>> parse_spells(const ini::Ini& ini) {
    Loaded<std::vector<SpellDef>> out;
    for (std::size_t i = 0; i < ini.sections.size(); ++i) {
        const auto& s = ini.sections[i];
        if (!is_spell(s)) continue;
        // The id counts skipped sections too: a spell, another section and a spell get ids 1 and
        // 3.
        out.value.push_back(
            SpellDef::from_section(s, static_cast<std::uint32_t>(i + 1), out.warnings));
    }
    return out;
}

}  // namespace ka::data
