// A unit's special ability, named in the tables by a token in "Bonus".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ka::data {

class Bonus {
  public:
    // The 52 named abilities in their fixed order, then Other.
    enum Kind : std::uint8_t {
        SpearDefense,
        HorseAtack,
        ArmorIgnore,
        ArmyMedic,
        Merchant,
        DeathCurse,
        GodAnger,
        GodStrike,
        Unvulnerabe,
        VampirsGist,
        OldVampirsGist,
        Evasive,
        Ghost,
        Artillery,
        Garrison,
        AddPayment,
        Poison,
        Dead,
        FastDead,
        Counterblow,
        FlankStrike,
        Hunger,
        Berserk,
        Exhaustion,
        Drying,
        CtrPoison,
        Suicide,
        Caster,
        Splash,
        Fortify,
        Dominate,
        PoisonS,
        Concentration,
        Potent,
        Stun,
        FirstShot,
        Bastion,
        Flying,
        Bleed,
        PreventiveStrike,
        Flock,
        ArmorBreaker,
        NoHeal,
        FasterAttack,
        PoisonArmorIgnore,
        HoldLine,
        Neutralize,
        KillingStrike,
        BloodThrist,
        Assault,
        EternalGift,
        FateGift,
        Other,
    };

    // A named ability converts implicitly.
    Bonus(Kind kind) : kind_(kind) {}
    // An ability outside the list, carrying its own token. Tables never make one.
    static Bonus other(std::string text);

    Kind kind() const { return kind_; }
    // The token of a named ability, or the carried text of Other.
    std::string_view token() const;
    // The token, and for Other "Other(" text ")".
    std::string debug() const;

    // The 52 named abilities in order; Other is not among them.
    static std::span<const Kind> known();
    // The named ability whose token equals the text byte for byte.
    static std::optional<Bonus> known_token(std::string_view text);

    bool operator==(const Bonus&) const = default;

  private:
    Kind kind_;
    std::string text_;
};

}  // namespace ka::data
