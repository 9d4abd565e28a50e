/*
 * Converts stats and magic schools to their names, and stat names back to stats by an exact
 * search. Fields::mods builds its ini keys from these stat names, so changing one changes which
 * keys are read.
 */
#include "ka/data/types.h"

namespace ka::data {
namespace {

// Indexed by the Stat value, so the order must match the enum.
constexpr std::array<std::string_view, 13> STAT_NAMES = {
    "Hits",       "AttackBlow", "DefenceBlow", "AttackShot",   "DefenceShot",      "MagicPower",
    "Initiative", "Manevres",   "ProtectLife", "ProtectDeath", "ProtectElemental", "Regen",
    "Vampirizm",
};

}  // namespace

std::string_view to_string(Stat s) {
    return STAT_NAMES[static_cast<std::size_t>(s)];
}

std::optional<Stat> stat_from_string(std::string_view name) {
    for (Stat s : STATS) {
        if (to_string(s) == name) return s;
    }
    return std::nullopt;
}

std::string_view to_string(MagicSchool m) {
    switch (m) {
        case MagicSchool::Life:
            return "Life";
        case MagicSchool::Elemental:
            return "Elemental";
        case MagicSchool::Death:
            return "Death";
    }
    return "";
}

}  // namespace ka::data
