/*
 * Checks how battle events turn into sound names, echo values and logged audio-visual events. The
 * battle tests start from a one-against-one duel built on the builtin content, then adjust a
 * unit's numbers or abilities and ask again. The log test pushes events and compares their text
 * form.
 */
#include "rules/battle/av.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "record/record.h"
#include "rules/battle/battle.h"
#include "rules/content/content.h"

namespace av_test {

using rules::battle::Battle;

// Built once on the first call and shared by the tests; it is const, so a test that needs other
// numbers copies it first.
std::shared_ptr<const rules::content::Content> builtin() {
    static const auto c =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return c;
}

// A battle of one unit of the kind on each side.
Battle duel(std::shared_ptr<const rules::content::Content> content, std::uint32_t kind) {
    // The unit is made before content is moved into create() below; afterwards the pointer could
    // no longer be dereferenced.
    const rules::units::Unit u = rules::units::Unit::make(*content, rules::content::UnitId(kind),
                                                          rules::formation::Row::Front, 0);
    const std::vector<std::pair<std::uint32_t, rules::units::Unit>> player{{0, u}};
    const std::vector<rules::units::Unit> enemy{u};
    return Battle::create(std::move(content), player, enemy, false);
}

TEST(BattleSound, ShotThresholdAndKinds) {
    auto base = *builtin();
    const std::uint32_t kind = base.units().front().global_index;
    // The shot range is set to 10 in the loop, so the cases sit on both sides of it: 9 is below
    // and shoots, while 10 already counts as a strike.
    for (const auto& [attack, expected] :
         std::vector<std::pair<std::int32_t, av::BattleSound::Value>>{
             {9, av::BattleSound::Shoot},
             {10, av::BattleSound::Strike},
             {11, av::BattleSound::Strike}}) {
        auto units = base.units();
        // A Content is not edited in place. The unit list and globals are copied, changed and
        // passed to a new one together with the untouched parts.
        for (auto& u : units) {
            if (u.global_index == kind) u.attack_shot = attack;
        }
        auto globals = base.globals();
        globals.shot_weapon_range = 10;
        const auto content = std::make_shared<const rules::content::Content>(
            units, base.items(), base.spells(), globals, base.three_rows(), base.columns());
        const Battle b = duel(content, kind);
        EXPECT_EQ(av::BattleSound::of(b, 0, 2), expected) << attack;
    }
    const Battle b = duel(builtin(), kind);
    // Kinds outside 2 to 6 fall back to the fight sound, including a value as far off as 200.
    for (const std::uint8_t k : {0, 1, 7, 200}) {
        EXPECT_EQ(av::BattleSound::of(b, 0, k), av::BattleSound::Fight) << int(k);
    }
    EXPECT_EQ(av::BattleSound::of(b, 0, 3), av::BattleSound::Sorcery);
    EXPECT_EQ(av::BattleSound::of(b, 0, 4), av::BattleSound::Sorcery);
    EXPECT_EQ(av::BattleSound::of(b, 0, 5), av::BattleSound::Cure);
    EXPECT_EQ(av::BattleSound::of(b, 0, 6), av::BattleSound::Bless);
    EXPECT_EQ(av::BattleSound(av::BattleSound::Shoot).name(), "Battle-Shoot");
    EXPECT_EQ(av::BattleSound(av::BattleSound::Sorcery).name(), "Battle-Sorcery");
}

TEST(BattleEcho, EffectFallAndCurse) {
    Battle b = duel(builtin(), builtin()->units().front().global_index);
    av::ActionRecord blow{false, 1, 1, 0};
    EXPECT_EQ(av::echo(b, 0, blow), 2);  // the actor stands
    // With the actor standing the answer is 2 whatever the target is, so it has to fall before the
    // ghost and curse cases can show.
    b.fighters[0].hp = 0;
    EXPECT_EQ(av::echo(b, 0, blow), 2);  // a plain target
    EXPECT_EQ(av::echo(b, 0, av::ActionRecord{true, 1, 1, 0}), 0);
    // A ghost hides from an actor whose death protection is below 30 times
    // its manoeuvres.
    using ka::data::Stat;
    b.fighters[1].base.abilities.push_back(ka::data::Bonus(ka::data::Bonus::Ghost));
    // The manoeuvres are set on the target's base values, the protection on the actor's current
    // stats. Two manoeuvres make the limit 60: protection of 60 is not below it, 59 is.
    b.fighters[1].base[Stat::Manevres] = 2;
    b.fighters[0].stats[Stat::ProtectDeath] = 60;
    EXPECT_EQ(av::echo(b, 0, blow), 2);
    b.fighters[0].stats[Stat::ProtectDeath] = 59;
    EXPECT_EQ(av::echo(b, 0, blow), 1);
    // Back at the limit, where the ghost alone gave 2, so the 1 below comes from the curse.
    b.fighters[0].stats[Stat::ProtectDeath] = 60;
    b.fighters[1].base.abilities.push_back(ka::data::Bonus(ka::data::Bonus::DeathCurse));
    EXPECT_EQ(av::echo(b, 0, blow), 1);
    EXPECT_EQ(av::echo(b, 0, av::ActionRecord{false, 1, 0, 2}), 2);  // not a blow
}

TEST(AvEvent, JsonFormKeepsKeyOrderAndDropsMissingText) {
    av::AvLog log;
    // Pushed without a text, so the "t" key is left out altogether instead of being written empty.
    log.push(av::AvKind::Sfx, "Battle-Shoot");
    log.push(av::AvKind::Anim, "walk", "3,4");
    log.push(av::AvKind::Music, "BkgMap2");
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(record::to_text(log.events[0]), R"({"k":"sfx","n":"Battle-Shoot"})");
    EXPECT_EQ(record::to_text(log.events[1]), R"({"k":"anim","n":"walk","t":"3,4"})");
    EXPECT_EQ(record::to_text(log.events[2]), R"({"k":"music","n":"BkgMap2"})");
}

}  // namespace av_test
