// A kind's growth per level in words: signs, percentages, what is left out.
#include "ui/windows/level_gains.h"

#include <gtest/gtest.h>

namespace {

using ka::data::Stat;
using Texts = std::vector<std::string>;

// Passes the full STATS list as the keys, so a text missing from the result was dropped by
// level_gains itself and not by the choice of keys.
Texts gains(ka::data::StatMap map, bool magic_direction = false) {
    ka::data::UnitDef kind;
    kind.level_gains = std::move(map);
    if (magic_direction) kind.magic_direction = ka::data::MagicDirection::ToEnemy;
    return ui::items_view::level_gains(kind, ka::data::STATS);
}

TEST(LevelGains, SignsAndPercentagesInKeyOrder) {
    // The entries are written out of the expected order, with initiative ahead of melee, so the
    // texts cannot simply follow the way the map was typed. The zero for Hits yields no text at
    // all.
    EXPECT_EQ(gains({{Stat::Initiative, -1},
                     {Stat::AttackBlow, 2},
                     {Stat::ProtectLife, 10},
                     {Stat::Hits, 0},
                     {Stat::Vampirizm, 3}}),
              (Texts{"+2 melee", "-1 initiative", "+10% life prot.", "+3% vampirism"}));
    EXPECT_EQ(gains({{Stat::ProtectLife, -5}, {Stat::Regen, -1}}),
              (Texts{"-5% life prot.", "-1% regen"}))
        << "a negative percentage carries its own sign";
    EXPECT_EQ(gains({}), Texts{});
}

TEST(LevelGains, MagicOnlyWithAMagicDirection) {
    EXPECT_EQ(gains({{Stat::MagicPower, 4}}), Texts{});
    EXPECT_EQ(gains({{Stat::MagicPower, 4}}, true), Texts{"+4 magic"});
}

TEST(LevelGains, OnlyTheKeysAskedFor) {
    ka::data::UnitDef kind;
    kind.level_gains = {{Stat::Hits, 3}, {Stat::AttackShot, 1}};
    // Hits grows by 3 in the map but is not among the keys, so only the ranged text may come back.
    const Stat keys[] = {Stat::AttackShot};
    EXPECT_EQ(ui::items_view::level_gains(kind, keys), Texts{"+1 ranged"});
}

}  // namespace
