/*
 * Loads GlobalOptions from ini text and applies a BattleEffect to pixels. Loading picks a section
 * for a group of keys, falls back to another if it is absent, and turns the keys into numbers,
 * arrays, effects and unit lists; leftover keys go to extra, and messages travel beside the value.
 * Two starting points matter: a plain GlobalOptions holds built-in defaults, while a loaded one
 * has zero or nothing where a key is missing. The last two tests take such an effect and run its
 * deltas over raw RGBA bytes, first one pixel at a time and then over a buffer.
 */
#include "ka/data/global.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ka::data::BattleEffect;
using ka::data::GlobalOptions;
using ka::ini::Ini;

// Loading an Ini without sections still yields a value, with the keys read from the file at 0 or
// empty. Tests use it as the baseline for a loaded object, since a plain GlobalOptions would bring
// its defaults along.
GlobalOptions zeroed() {
    GlobalOptions g = GlobalOptions::from_ini(Ini{}).value;
    return g;
}

TEST(GlobalOptions, Defaults) {
    const GlobalOptions g;
    EXPECT_EQ(g.wizard_main_spell, 7);
    EXPECT_EQ(g.dec_spellelemental, 5);
    EXPECT_EQ(g.min_spell_death, 0);
    EXPECT_EQ(g.max_time_resurection, 10080);
    EXPECT_EQ(g.min_victory_gold, 25);
    EXPECT_EQ(g.ai_distance, (std::array<std::int32_t, 3>{100, 50, 25}));
    EXPECT_EQ(g.hero_expirience_modificator, 50);
    EXPECT_EQ(g.item_sale_cost, 25);
    EXPECT_EQ(g.ship_cost, 250);
    EXPECT_EQ(g.price_percent, 120);
    EXPECT_FALSE(g.drain_rule_a);
    EXPECT_FALSE(g.drain_rule_b);
    // The first four deltas are added to red, green, blue and alpha, as the Pixel test shows. This
    // one keeps red, lowers green by 70 and blue by 150, and takes 200 off alpha.
    EXPECT_EQ(g.effects[0], (BattleEffect{"--KUSKI", {0, -70, -150, -200, 20}}));
    EXPECT_EQ(g.effects[3], (BattleEffect{"--RAYS", {-70, -200, 0, -200, 0}}));
    EXPECT_EQ(g.effects[6], (BattleEffect{"--UPGRADE", {-100, 0, -100, -100, 0}}));
    EXPECT_EQ(g.min_atack_army_target, std::nullopt);
    EXPECT_TRUE(g.ai_army_generation.empty());
    EXPECT_TRUE(g.extra.empty());
}

TEST(GlobalOptions, MissingKeysReadAsZeroNotDefault) {
    const auto loaded = GlobalOptions::from_ini(Ini::parse("[GlobalOptions]\nHealingConst=70\n"));
    EXPECT_TRUE(loaded.warnings.empty());
    // Comparing the whole object against the zeroed baseline proves that a single key touches a
    // single field. Starting from the defaults would expect 7 for wizard_main_spell, where the
    // loader gives 0.
    GlobalOptions want = zeroed();
    want.healing_const = 70;
    EXPECT_EQ(loaded.value, want);
    EXPECT_EQ(want.wizard_main_spell, 0);
    EXPECT_EQ(want.ai_distance, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(want.ship_cost, 0);
    EXPECT_EQ(want.item_sale_cost, 0);
    EXPECT_EQ(want.effects[2], BattleEffect{});
    // Not read from the file.
    EXPECT_EQ(want.price_percent, 120);
}

TEST(GlobalOptions, EveryKeyLandsInItsField) {
    // Scalar keys carry 1 to 37 in the order of the list got, and array keys 1 to 14 in the order
    // of arrays, so two swapped fields show up as two mismatches. DecSpellElemental=999 comes
    // right after DecSpellelemental=8: if case were ignored, the later 999 would hide the 8. A new
    // scalar key needs the next number and the matching place in got.
    const auto loaded = GlobalOptions::from_ini(Ini::parse(
        "[GlobalOptions]\n"
        "WizardMainSpell=1\nBlessMainSpell=2\nBlessNextSpell=3\nCurseMainSpell=4\n"
        "CurseNextSpell=5\nDecSpellLife=6\nDecSpellDeath=7\nDecSpellelemental=8\n"
        "DecSpellElemental=999\nMinSpellLife=9\nMinSpellDeath=10\nMinSpellElemental=11\n"
        "CrazyAI=12\nRow2Def=13\nBattleEndTurn=14\nZeroDensity=15\nHealingConst=16\n"
        "HealingTime=17\nResurectConst=18\nMaxTimeResurection=19\nNeedUpkeepDay=20\n"
        "MaxTimeNotUpkeep=21\nVictoryGoldDiv=22\nMinVictoryGold=23\nCostRecrutDiv=24\n"
        "CostMercenaryDiv=25\nMaxDayCountForNewUnit=26\nGarrisonAutoHeal=27\n"
        "ShotWeaponRange=28\nAIDistance0=29\nAIDistance1=30\nAIDistance2=31\n"
        "AIGetPathDistance=32\nMainExpCorrection=33\nExpCorrection=34\n"
        "AIExpiriencePercent=35\nHeroExpirienceModificator=36\nItemSaleCost=37\n"
        "MinAtackArmyTarget=1\nMinAtackCastleTarget=2\nMinRandomTarget=3\nMinTalkingTarget=4\n"
        "MinHealingTarget=5\nMaxHealingTarget=6\nMinGarrisonTarget=7\nMaxGarrisonTarget=8\n"
        "MinPurchaseTarget=9\nMaxPurchaseTarget=10\nGoldPurchaseTarget=11\n"
        "MinVillageTarget=12\nMaxVillageTarget=13\nGoldVillageTarget=14\n"));
    const GlobalOptions& g = loaded.value;
    const std::vector<std::int32_t> got = {g.wizard_main_spell,
                                           g.bless_main_spell,
                                           g.bless_next_spell,
                                           g.curse_main_spell,
                                           g.curse_next_spell,
                                           g.dec_spell_life,
                                           g.dec_spell_death,
                                           g.dec_spellelemental,
                                           g.min_spell_life,
                                           g.min_spell_death,
                                           g.min_spell_elemental,
                                           g.crazy_ai,
                                           g.row2_def,
                                           g.battle_end_turn,
                                           g.zero_density,
                                           g.healing_const,
                                           g.healing_time,
                                           g.resurect_const,
                                           g.max_time_resurection,
                                           g.need_upkeep_day,
                                           g.max_time_not_upkeep,
                                           g.victory_gold_div,
                                           g.min_victory_gold,
                                           g.cost_recrut_div,
                                           g.cost_mercenary_div,
                                           g.max_day_count_for_new_unit,
                                           g.garrison_auto_heal,
                                           g.shot_weapon_range,
                                           g.ai_distance[0],
                                           g.ai_distance[1],
                                           g.ai_distance[2],
                                           g.ai_get_path_distance,
                                           g.main_exp_correction,
                                           g.exp_correction,
                                           g.ai_expirience_percent,
                                           g.hero_expirience_modificator,
                                           g.item_sale_cost};
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], static_cast<int>(i + 1)) << i;
    // A single number such as 3 is read as 3, 0, 0, 0, 0, so the first element is enough to
    // identify the key.
    const std::vector<ka::data::IntArray5> arrays = {
        g.min_atack_army_target, g.min_atack_castle_target, g.min_random_target,
        g.min_talking_target,    g.min_healing_target,      g.max_healing_target,
        g.min_garrison_target,   g.max_garrison_target,     g.min_purchase_target,
        g.max_purchase_target,   g.gold_purchase_target,    g.min_village_target,
        g.max_village_target,    g.gold_village_target};
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        ASSERT_TRUE(arrays[i].has_value()) << i;
        EXPECT_EQ((*arrays[i])[0], static_cast<int>(i + 1)) << i;
    }
    // The capital-E spelling is no key of the record.
    EXPECT_EQ(g.extra, (ka::data::Extra{{"DecSpellElemental", "999"}}));
}

TEST(GlobalOptions, SectionFallbacks) {
    // The only section stands in for all of them.
    const auto rules = GlobalOptions::from_ini(
        Ini::parse("[Rules]\nHealingConst=70\nShipCost=300\nEffect0=--A,1,2,3,4,5\n"));
    EXPECT_EQ(rules.value.healing_const, 70);
    EXPECT_EQ(rules.value.ship_cost, 300);
    EXPECT_EQ(rules.value.effects[0], (BattleEffect{"--A", {1, 2, 3, 4, 5}}));
    // Effect and cost keys are not marked, so they travel as extra keys.
    EXPECT_EQ(rules.value.extra,
              (ka::data::Extra{{"Effect0", "--A,1,2,3,4,5"}, {"ShipCost", "300"}}));

    // "GlobalOptions" anywhere beats the first section; "Costs" falls back to
    // "BattleEffects"; the last section of a name counts.
    const auto chain =
        GlobalOptions::from_ini(Ini::parse("[First]\nHealingConst=1\nShipCost=1\n"
                                           "[GlobalOptions]\nHealingConst=2\nShipCost=2\n"
                                           "[BattleEffects]\nEffect1=--B\nShipCost=3\n"
                                           "[GlobalOptions]\nHealingConst=4\n"));
    // The last GlobalOptions section supplies 4, so the earlier 2 and the 1 in First are not used.
    EXPECT_EQ(chain.value.healing_const, 4);
    // There is no Costs section here, so ShipCost comes from BattleEffects as 3, although First
    // and a GlobalOptions section have the key too.
    EXPECT_EQ(chain.value.ship_cost, 3);
    EXPECT_EQ(chain.value.effects[1].name, "--B");
    // Effect0 is missing from the section, which gives an empty effect and not the default one
    // with its name and deltas.
    EXPECT_EQ(chain.value.effects[0], BattleEffect{});

    // The fallback works per section, not per key. Costs exists, so its empty ShipCost reads as 0,
    // and neither the 9 in GlobalOptions nor the default 250 is used.
    const auto costs =
        GlobalOptions::from_ini(Ini::parse("[GlobalOptions]\nShipCost=9\n[Costs]\nShipCost=\n"));
    EXPECT_EQ(costs.value.ship_cost, 0);
}

TEST(GlobalOptions, Effects) {
    struct Case {
        std::string value;
        BattleEffect want;
    };
    // Parsing is lenient: the name is trimmed, missing or unreadable numbers become 0, and parts
    // after the fifth number are dropped. 2147483648 is one past the 32-bit range and reads as 0
    // instead of wrapping. "1 2" is 0 here, whereas Fields::integer() would join the digits. An
    // empty name does not stop the numbers from being read, as ",1" shows.
    const std::vector<Case> cases = {
        {"--PAR, 0, -100 ,abc", {"--PAR", {0, -100, 0, 0, 0}}},
        {"  --SPACED  ,+5,-5,,7,8,9,10", {"--SPACED", {5, -5, 0, 7, 8}}},
        {"--BIG,2147483647,2147483648,-2147483648,1 2,+-1",
         {"--BIG", {2147483647, 0, INT32_MIN, 0, 0}}},
        {"", {"", {0, 0, 0, 0, 0}}},
        {",1", {"", {1, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        const auto g =
            GlobalOptions::from_ini(Ini::parse("[BattleEffects]\nEffect2=" + c.value + "\n"));
        EXPECT_EQ(g.value.effects[2], c.want) << c.value;
    }
}

TEST(GlobalOptions, AiArmyLists) {
    const auto g =
        GlobalOptions::from_ini(Ini::parse("[GlobalOptions]\n"
                                           "[AIArmyGeneration]\n"
                                           "Group=12, 7,,x,-3\n"
                                           "Empty=\n"
                                           "Big=4294967295,4294967296,+8\n"
                                           "Group=1\n"));
    using List = std::vector<std::pair<std::string, std::vector<std::uint32_t>>>;
    // Lists keep file order and repeated names, so Group appears twice and is not merged, and a
    // key without a value still gives an empty list. Ids are unsigned 32-bit: 4294967295 fits,
    // 4294967296 does not, and +8 is accepted as 8.
    EXPECT_EQ(g.value.ai_army_generation,
              (List{{"Group", {12, 7}}, {"Empty", {}}, {"Big", {4294967295u, 8}}, {"Group", {1}}}));
    // Each rejected part gets its own message quoting the full line, so the first Group yields
    // two. The empty part between its commas is skipped without one.
    EXPECT_EQ(g.warnings, (std::vector<std::string>{
                              "[AIArmyGeneration] Group=12, 7,,x,-3: x is not a unit id, ignored",
                              "[AIArmyGeneration] Group=12, 7,,x,-3: -3 is not a unit id, ignored",
                              "[AIArmyGeneration] Big=4294967295,4294967296,+8: 4294967296 is not "
                              "a unit id, ignored",
                          }));
}

TEST(GlobalOptions, Arrays) {
    const auto g = GlobalOptions::from_ini(
        Ini::parse("[GlobalOptions]\nMinAtackArmyTarget=\nMinRandomTarget=5\n"));
    // An empty value means no array, which differs from five zeros; a lone 5 fills the first slot
    // and leaves the rest 0.
    EXPECT_EQ(g.value.min_atack_army_target, std::nullopt);
    EXPECT_EQ(g.value.min_random_target, (std::array<std::int32_t, 5>{5, 0, 0, 0, 0}));
}

TEST(BattleEffect, Pixel) {
    struct Case {
        const char* what;
        std::array<std::int32_t, 5> deltas;
        std::array<std::uint8_t, 4> in;
        std::array<std::uint8_t, 3> rgb;
        std::uint32_t alpha5;
    };
    // The cases pin down the order of steps. Deltas are added and clamped to 0..255; then, if an
    // incoming colour byte is above 16, alpha is raised to at least 8; last, alpha is cut to five
    // bits. With red 90 and alpha 255 under -100 and -255, both drop to 0, but the incoming 90
    // lifts alpha to 8, and 8 >> 3 is 1. Raising before the tint would give 0. The extreme deltas
    // need a sum wider than 32 bits or a saturating one, as 1 + INT32_MAX must clamp to 255.
    const std::vector<Case> cases = {
        {"potion", {-100, 0, 0, 0, 0}, {10, 10, 10, 255}, {0, 10, 10}, 31},
        {"bright pixel gets alpha 8", {0, 0, 0, 0, 0}, {200, 100, 50, 0}, {200, 100, 50}, 1},
        {"dark pixel keeps alpha", {0, 0, 0, 0, 0}, {16, 16, 16, 0}, {16, 16, 16}, 0},
        {"one byte of 17 raises", {0, 0, 0, 0, 0}, {0, 17, 0, 3}, {0, 17, 0}, 1},
        {"incoming bytes decide, not tinted",
         {-100, -100, -100, -255},
         {90, 0, 0, 255},
         {0, 0, 0},
         1},
        {"clamped high", {200, 200, 200, 200}, {100, 100, 100, 100}, {255, 255, 255}, 31},
        {"extreme deltas", {INT32_MAX, INT32_MIN, 0, INT32_MIN, 7}, {1, 2, 3, 4}, {255, 0, 3}, 0},
        {"alpha five bits round down", {0, 0, 0, 0, 0}, {0, 0, 0, 15}, {0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        const BattleEffect e{"", c.deltas};
        const std::uint32_t p = e.pixel(c.in);
        // Red sits in the lowest byte, then green and blue; the top byte holds the five-bit alpha,
        // so it ranges from 0 to 31.
        EXPECT_EQ(p & 0xFF, c.rgb[0]) << c.what;
        EXPECT_EQ((p >> 8) & 0xFF, c.rgb[1]) << c.what;
        EXPECT_EQ((p >> 16) & 0xFF, c.rgb[2]) << c.what;
        EXPECT_EQ(p >> 24, c.alpha5) << c.what;
    }
}

TEST(BattleEffect, TintPicture) {
    const BattleEffect potion = GlobalOptions{}.effects[5];
    // Two whole pixels and a stray byte that stays.
    std::vector<std::uint8_t> rgba = {10, 10, 10, 255, 200, 100, 50, 8, 77};
    // Red loses 100 in both pixels: 10 clamps to 0 and 200 becomes 100. The second pixel is
    // bright, but its alpha is already 8 and stays.
    EXPECT_TRUE(ka::data::tint_picture(rgba, 2, 1, potion));
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{0, 10, 10, 255, 100, 100, 50, 8, 77}));

    // With zero deltas and black pixels nothing raises alpha, so the bytes must come back as they
    // were. That includes 255, which a plain shift down and up by three bits would turn into 248.
    const BattleEffect none{"", {}};
    std::vector<std::uint8_t> alphas = {0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 16, 0, 0, 0, 255};
    EXPECT_TRUE(ka::data::tint_picture(alphas, 4, 1, none));
    EXPECT_EQ(alphas,
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 16, 0, 0, 0, 255}));

    std::vector<std::uint8_t> wide = {10, 10, 10, 255};
    // The size check concerns the dimensions alone: 65535 passes and 65536 does not. It does not
    // require the buffer to match, since one pixel with a claimed size of 65535 by 65535 still
    // returns true.
    EXPECT_FALSE(ka::data::tint_picture(wide, 65536, 1, potion));
    EXPECT_TRUE(ka::data::tint_picture(wide, 65535, 65535, potion));
    EXPECT_FALSE(ka::data::tint_picture(wide, 1, 70000, potion));
}

}  // namespace
