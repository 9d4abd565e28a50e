/*
 * Turns battle actions into sounds, follow-up codes and log entries. A report is first reduced to
 * a small record, which echo then weighs against the current state of the two fighters. Sounds are
 * chosen separately, from the kind byte and, for one kind, the actor's unit data. Logged events
 * keep the order in which they were pushed.
 */
#include "rules/battle/av.h"

#include <utility>

#include "record/record.h"
#include "rules/battle/battle.h"

namespace av {

BattleSound BattleSound::of(const rules::battle::Battle& battle, std::size_t actor,
                            std::uint8_t kind) {
    switch (kind) {
        case 2: {
            const auto& def =
                battle.content->unit(rules::content::UnitId(battle.fighter(actor).def));
            // The comparison is strict: with a threshold of 5, a shot value of 4 gives Shoot and 5
            // gives Strike.
            return def.attack_shot < battle.globals().shot_weapon_range ? Shoot : Strike;
        }
        case 3:
        case 4:
            return Sorcery;
        case 5:
            return Cure;
        case 6:
            return Bless;
        default:
            return Fight;
    }
}

std::string_view BattleSound::name() const {
    // Indexed by the enum value, so the order must match Value: Cure is 3 and picks the fourth
    // name.
    static constexpr std::string_view NAMES[] = {"Battle-Fight", "Battle-Shoot", "Battle-Strike",
                                                 "Battle-Cure",  "Battle-Bless", "Battle-Sorcery"};
    return NAMES[value_];
}

ActionRecord action_record(const rules::battle::ActReport& report) {
    using rules::battle::ActKind;
    const ActKind k = report.primary.kind;
    ActionRecord a;
    a.effect = k == ActKind::Heal || k == ActKind::Bless;
    a.target = report.target;
    a.form = k == ActKind::Strike || k == ActKind::LongStrike ? 1 : 0;
    a.kind = static_cast<std::uint8_t>(k);
    return a;
}

std::uint8_t echo(const rules::battle::Battle& battle, std::size_t actor,
                  const ActionRecord& action) {
    using Kind = ka::data::Bonus::Kind;
    using ka::data::Stat;
    if (action.effect) return 0;
    const rules::battle::Fighter& a = battle.fighter(actor);
    const rules::battle::Fighter& t = battle.fighter(action.target);
    // Widened to 64 bits so the product can't overflow. For a Ghost with base Manevres 3 the limit
    // is 90: an actor's ProtectDeath of 89 leaves it hidden, 90 does not.
    const bool hidden = t.has(Kind::Ghost) && std::int64_t{a.stats[Stat::ProtectDeath]} <
                                                  std::int64_t{30} * t.base[Stat::Manevres];
    if (action.form == 1 && a.hp <= 0) {
        const bool cursed = t.has(Kind::DeathCurse);
        return hidden || cursed ? 1 : 2;
    }
    return 2;
}

void AvLog::push(AvKind kind, std::string_view name, std::optional<std::string> text) {
    events.push_back(AvEvent{std::string(name), std::move(text), kind});
}

void to_json(record::Writer& out, AvKind v) {
    // The null pointer only selects the overload by type. The enum value indexes the names, so
    // both orders must agree.
    out.write_string(
        record_names(static_cast<const AvKind*>(nullptr)).items[static_cast<std::size_t>(v)]);
}

void to_json(record::Writer& out, const AvEvent& v) {
    out.begin_object();
    out.key("k");
    to_json(out, v.kind);
    out.key("n");
    out.write_string(v.name);
    // Tests presence, not content, so an empty text is still written.
    if (v.text) {
        out.key("t");
        out.write_string(*v.text);
    }
    out.end_object();
}

}  // namespace av
