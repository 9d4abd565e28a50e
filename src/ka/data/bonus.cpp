/*
 * Converts between ability kinds and their table tokens. A kind's number is its index in the token
 * list, so lookups in both directions depend on the list and the enum having the same order.
 * `Other` lies past the end of the list and carries its own text.
 */
#include "ka/data/bonus.h"

#include <array>

namespace ka::data {
namespace {

constexpr std::array<std::string_view, 52> TOKENS = {
    "SpearDefense",   "HorseAtack",   "ArmorIgnore",   "ArmyMedic",    "Merchant",
    "DeathCurse",     "GodAnger",     "GodStrike",     "Unvulnerabe",  "VampirsGist",
    "OldVampirsGist", "Evasive",      "Ghost",         "Artillery",    "Garrison",
    "AddPayment",     "Poison",       "Dead",          "FastDead",     "Counterblow",
    "FlankStrike",    "Hunger",       "Berserk",       "Exhaustion",   "Drying",
    "CtrPoison",      "Suicide",      "Caster",        "Splash",       "Fortify",
    "Dominate",       "PoisonS",      "Concentration", "Potent",       "Stun",
    "FirstShot",      "Bastion",      "Flying",        "Bleed",        "PreventiveStrike",
    "Flock",          "ArmorBreaker", "NoHeal",        "FasterAttack", "PoisonArmorIgnore",
    "HoldLine",       "Neutralize",   "KillingStrike", "BloodThrist",  "Assault",
    "EternalGift",    "FateGift",
};

constexpr std::array<Bonus::Kind, 52> KNOWN = [] {
    std::array<Bonus::Kind, 52> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<Bonus::Kind>(i);
    return k;
}();

// Catches a kind added or removed without resizing the arrays, but not two swapped entries, which
// would exchange their tokens unnoticed.
static_assert(Bonus::Other == 52);

}  // namespace

Bonus Bonus::other(std::string text) {
    Bonus b(Other);
    b.text_ = std::move(text);
    return b;
}

std::string_view Bonus::token() const {
    // `Other` must be handled first, as index 52 is outside the list. Its view points into this
    // object and lasts no longer than its text.
    if (kind_ == Other) return text_;
    return TOKENS[kind_];
}

std::string Bonus::debug() const {
    if (kind_ == Other) return "Other(\"" + text_ + "\")";
    return std::string(token());
}

std::span<const Bonus::Kind> Bonus::known() {
    return KNOWN;
}

std::optional<Bonus> Bonus::known_token(std::string_view text) {
    for (Kind k : KNOWN) {
        // Spelling and case must match the list, so "poison" finds nothing, and neither does
        // "Other".
        if (TOKENS[k] == text) return Bonus(k);
    }
    return std::nullopt;
}

}  // namespace ka::data
