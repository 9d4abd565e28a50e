/*
 * Turns the sections of a parsed ini into unit definitions, plus a separate table of picture
 * frames. parse_units works in passes: read_unit fills one UnitDef per section that is_unit
 * accepts, duplicates of a GlobalIndex are dropped, names are mapped to indices, and only then are
 * upgrades attached. The upgrades come last because one may name a unit that stands later in the
 * file. Problems with single units become warnings in the returned Loaded value, so the rest of
 * the table still loads. unit_picture_frames walks the sections on its own and shares only the
 * is_unit test.
 */
#include "ka/data/units.h"

#include <algorithm>
#include <map>

#include "ka/data/fields.h"

namespace ka::data {
namespace {

// Both arrays are read with the same index n, which becomes slot n + 1, so NextUnit2 and
// NextUnit2Level together describe slot 2.
constexpr std::array<std::string_view, 3> NEXT_UNIT = {"NextUnit1", "NextUnit2", "NextUnit3"};
constexpr std::array<std::string_view, 3> NEXT_LEVEL = {"NextUnit1Level", "NextUnit2Level",
                                                        "NextUnit3Level"};

using UnitInt = std::int32_t UnitDef::*;

// The count must equal the number of rows: spare entries would hold an empty key and a null member
// pointer, which read_unit would then write through.
constexpr std::array<std::pair<std::string_view, UnitInt>, 20> UNIT_INT_KEYS = {{
    {"IconIndex", &UnitDef::icon_index},
    {"Cost", &UnitDef::cost},
    {"CostMultipler", &UnitDef::cost_multipler},
    {"CostGoldDiv", &UnitDef::cost_gold_div},
    {"StartExpirience", &UnitDef::start_expirience},
    {"LevelMultipler", &UnitDef::level_multipler},
    {"Hits", &UnitDef::hits},
    {"AttackBlow", &UnitDef::attack_blow},
    {"AttackShot", &UnitDef::attack_shot},
    {"MagicPower", &UnitDef::magic_power},
    {"DefenceBlow", &UnitDef::defence_blow},
    {"DefenceShot", &UnitDef::defence_shot},
    {"ProtectLife", &UnitDef::protect_life},
    {"ProtectDeath", &UnitDef::protect_death},
    {"ProtectElemental", &UnitDef::protect_elemental},
    {"Initiative", &UnitDef::initiative},
    {"Manevres", &UnitDef::manevres},
    {"Regen", &UnitDef::regen},
    {"Vampirizm", &UnitDef::vampirizm},
    {"Class", &UnitDef::unit_class},
}};

// One unit section; none when it has no usable GlobalIndex.
std::optional<UnitDef> read_unit(const ini::Section& section, std::vector<std::string>& warnings) {
    const Fields f(section);
    auto id = f.global_index();
    if (!id) {
        warnings.push_back(std::move(id.error()));
        return std::nullopt;
    }
    UnitDef u;
    u.global_index = *id;
    // The upgrade keys are only marked here. read_upgrades reads their values later, possibly from
    // a different section than this one.
    for (std::size_t n = 0; n < 3; ++n) {
        f.mark(NEXT_UNIT[n]);
        f.mark(NEXT_LEVEL[n]);
    }
    u.name = f.text("Name");
    u.descript = f.text("Descript");
    for (const auto& [key, field] : UNIT_INT_KEYS) u.*field = f.integer(key);
    u.magic = f.magic();
    u.magic_direction = f.enum_opt("MagicDirection", parse_magic_direction);
    // "People" reads as Normal silently; "Normal" itself is no known value.
    u.nature = f.enum_opt("Nature", [](std::string_view v) -> std::optional<Nature> {
                    if (v == "People") return Nature::Normal;
                    return parse_nature(v);
                }).value_or(Nature::Normal);
    u.bonus = f.bonus();
    u.surrender = f.integer("Surrender");
    u.level_gains = f.mods("d-");
    u.evasion = f.opt_int("Evasion");
    u.min_magic_power = f.opt_int("MinMagicPower");
    u.mana_drain = f.opt_int("ManaDrain");
    u.extra = f.finish(warnings);
    return u;
}

// Empty or absent unit names leave a gap but keep the numbering: with only NextUnit1 and NextUnit3
// set, the result has two entries with slots 1 and 3. A missing level becomes 0, and target stays
// empty until parse_units resolves the name.
std::vector<Upgrade> read_upgrades(const ini::Section& section) {
    std::vector<Upgrade> out;
    for (std::size_t n = 0; n < 3; ++n) {
        auto unit = section.get_nonempty(NEXT_UNIT[n]);
        if (!unit) continue;
        const auto level = section.get_nonempty(NEXT_LEVEL[n]);
        out.push_back(Upgrade{std::string(*unit), std::nullopt, level ? ini::loose_int(*level) : 0,
                              static_cast<std::uint8_t>(n + 1)});
    }
    return out;
}

// A lone upgrade stands in the middle slot, a pair in the two outer slots.
void normalise_slots(std::vector<Upgrade>& upgrades) {
    if (upgrades.size() == 1) {
        upgrades[0].slot = 2;
    } else if (upgrades.size() == 2) {
        const auto a = upgrades[0].slot;
        const auto b = upgrades[1].slot;
        // Only neighbouring slots need moving, so 1 and 2 or 2 and 3 become 1 and 3; a pair
        // already in 1 and 3 stays as it is.
        if ((a == 1 && b == 2) || (a == 2 && b == 3)) {
            upgrades[0].slot = 1;
            upgrades[1].slot = 3;
        }
    }
}

}  // namespace

std::optional<MagicDirection> parse_magic_direction(std::string_view text) {
    if (text == "ToAll") return MagicDirection::ToAll;
    if (text == "ToEnemy") return MagicDirection::ToEnemy;
    if (text == "ToAlly") return MagicDirection::ToAlly;
    return std::nullopt;
}

std::string_view to_string(MagicDirection d) {
    switch (d) {
        case MagicDirection::ToAll:
            return "ToAll";
        case MagicDirection::ToEnemy:
            return "ToEnemy";
        case MagicDirection::ToAlly:
            return "ToAlly";
    }
    return "";
}

std::optional<Nature> parse_nature(std::string_view text) {
    if (text == "Undead") return Nature::Undead;
    if (text == "Elemental") return Nature::Elemental;
    if (text == "Rogue") return Nature::Rogue;
    if (text == "Animal") return Nature::Animal;
    if (text == "Hero") return Nature::Hero;
    return std::nullopt;
}

std::string_view to_string(Nature n) {
    switch (n) {
        case Nature::Normal:
            return "Normal";
        case Nature::Undead:
            return "Undead";
        case Nature::Elemental:
            return "Elemental";
        case Nature::Rogue:
            return "Rogue";
        case Nature::Animal:
            return "Animal";
        case Nature::Hero:
            return "Hero";
        case Nature::People:
            return "People";
    }
    return "";
}

bool is_unit(const ini::Section& s) {
    return s.get_nonempty("Name") && s.get_nonempty("StartExpirience") && s.get_nonempty("Cost");
}

Loaded<std::vector<UnitDef>> parse_units(const ini::Ini& ini) {
    Loaded<std::vector<UnitDef>> out;
    std::vector<UnitDef> read;
    for (const auto& s : ini.sections) {
        if (!is_unit(s)) continue;
        if (auto u = read_unit(s, out.warnings)) read.push_back(std::move(*u));
    }

    // One unit per GlobalIndex: the last one read, survivors in file order.
    std::map<std::uint32_t, std::size_t> last;
    // Later entries overwrite earlier ones, so last holds the final position of each index: for
    // indices 5, 7, 5 it maps 5 to 2 and 7 to 1, and the loop below keeps positions 1 and 2.
    for (std::size_t i = 0; i < read.size(); ++i) last[read[i].global_index] = i;
    auto& units = out.value;
    units.reserve(last.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (last[read[i].global_index] == i) units.push_back(std::move(read[i]));
    }

    // A name stands for the highest GlobalIndex of that name.
    std::map<std::string_view, std::uint32_t> by_name;
    // The keys are views into the names held in units, so that vector must not grow or have its
    // names changed while by_name is in use.
    for (const auto& u : units) {
        auto [it, fresh] = by_name.try_emplace(u.name, u.global_index);
        if (!fresh) it->second = std::max(it->second, u.global_index);
    }

    // Each unit takes the upgrade keys of the section at the position its
    // GlobalIndex names.
    for (auto& u : units) {
        // The position counts all sections from 1, not just unit sections, so GlobalIndex 5 looks
        // at sections[4] whatever index that section itself carries. A unit whose index lies past
        // the end gets no upgrades.
        if (u.global_index > ini.sections.size()) continue;
        const ini::Section& s = ini.sections[u.global_index - 1];
        if (!is_unit(s)) continue;
        for (auto& up : read_upgrades(s)) {
            auto it = by_name.find(up.unit);
            if (it == by_name.end()) {
                out.warnings.push_back(u.name + " (GlobalIndex " + std::to_string(u.global_index) +
                                       "): upgrade to " + up.unit +
                                       ": no unit of that name, no option");
                continue;
            }
            up.target = it->second;
            u.upgrades.push_back(std::move(up));
        }
        // Runs after unresolved upgrades are dropped, since the slots depend on how many remain:
        // if slot 3 of three names no known unit, the others move from 1 and 2 to 1 and 3.
        normalise_slots(u.upgrades);
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::size_t>> unit_picture_frames(const ini::Ini& ini) {
    std::map<std::uint32_t, std::size_t> frames;
    std::size_t frame = 0;
    for (const auto& s : ini.sections) {
        if (!is_unit(s)) continue;
        if (auto gi = s.get_nonempty("GlobalIndex")) {
            const std::int32_t id = ini::loose_int(*gi);
            if (id >= 1) frames[static_cast<std::uint32_t>(id)] = frame;
        }
        // Counts every unit section, even one without a usable GlobalIndex, since otherwise all
        // later frames would shift. If an index repeats, the frame of its last section stands.
        ++frame;
    }
    return {frames.begin(), frames.end()};
}

}  // namespace ka::data
