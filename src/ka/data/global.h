// The older game's global options file, "_Global.ini", as one record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ka/data/types.h"
#include "ka/ini.h"

namespace ka::data {

// A tint applied to pictures in battle.
struct BattleEffect {
    std::string name;
    // Added to channels 0, 1, 2 (colour) and 3 (alpha); delta 4 is carried.
    std::array<std::int32_t, 5> deltas{};

    // The tinted pixel: colour bytes in their places (byte 0 lowest), the
    // alpha reduced to five bits (0 to 31) in the top byte.
    std::uint32_t pixel(std::array<std::uint8_t, 4> rgba) const;

    bool operator==(const BattleEffect&) const = default;
};

// Tints every whole 4-byte pixel of a decoded RGBA picture in place, the alpha
// widened back from five bits. Gives false when the picture is too large to
// become a texture (a side above 65535), in which case nothing is drawn.
bool tint_picture(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                  const BattleEffect& effect);

using IntArray5 = std::optional<std::array<std::int32_t, 5>>;

struct GlobalOptions {
    std::array<BattleEffect, 7> effects = {{
        {"--KUSKI", {0, -70, -150, -200, 20}},
        {"--KUSKIBIG", {0, -70, -150, -200, 20}},
        {"--PAR", {0, -100, -200, -200, 0}},
        {"--RAYS", {-70, -200, 0, -200, 0}},
        {"--CURE", {-200, 0, 0, -150, 0}},
        {"--POTION", {-100, 0, 0, 0, 0}},
        {"--UPGRADE", {-100, 0, -100, -100, 0}},
    }};
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> ai_army_generation;

    IntArray5 min_atack_army_target;
    IntArray5 min_atack_castle_target;
    IntArray5 min_random_target;
    IntArray5 min_talking_target;
    IntArray5 min_healing_target;
    IntArray5 max_healing_target;
    IntArray5 min_garrison_target;
    IntArray5 max_garrison_target;
    IntArray5 min_purchase_target;
    IntArray5 max_purchase_target;
    IntArray5 gold_purchase_target;
    IntArray5 min_village_target;
    IntArray5 max_village_target;
    IntArray5 gold_village_target;

    Extra extra;

    std::int32_t wizard_main_spell = 7;
    std::int32_t bless_main_spell = 6;
    std::int32_t bless_next_spell = 12;
    std::int32_t curse_main_spell = 5;
    std::int32_t curse_next_spell = 10;
    std::int32_t dec_spell_life = 2;
    std::int32_t dec_spell_death = 2;
    std::int32_t dec_spellelemental = 5;
    std::int32_t min_spell_life = 15;
    std::int32_t min_spell_death = 0;
    std::int32_t min_spell_elemental = 15;
    std::int32_t crazy_ai = 0;
    std::int32_t row2_def = 5;
    std::int32_t battle_end_turn = 25;
    std::int32_t zero_density = 5;
    std::int32_t healing_const = 50;
    std::int32_t healing_time = 60;
    std::int32_t resurect_const = 300;
    std::int32_t max_time_resurection = 10080;
    std::int32_t need_upkeep_day = 5;
    std::int32_t max_time_not_upkeep = 10080;
    std::int32_t victory_gold_div = 2;
    std::int32_t min_victory_gold = 25;
    std::int32_t cost_recrut_div = 2;
    std::int32_t cost_mercenary_div = 2;
    std::int32_t max_day_count_for_new_unit = 10;
    std::int32_t garrison_auto_heal = 10;
    std::int32_t shot_weapon_range = 60;
    std::array<std::int32_t, 3> ai_distance = {100, 50, 25};
    std::int32_t ai_get_path_distance = 5;
    std::int32_t main_exp_correction = 30;
    std::int32_t exp_correction = 50;
    std::int32_t ai_expirience_percent = 100;
    std::int32_t hero_expirience_modificator = 50;

    // Set by the install loader, not read from the file.
    std::int32_t price_percent = 120;
    std::int32_t item_sale_cost = 25;
    std::int32_t ship_cost = 250;
    // Set by the install loader, not read from the file.
    bool drain_rule_a = false;
    bool drain_rule_b = false;

    static Loaded<GlobalOptions> from_ini(const ini::Ini& ini);

    bool operator==(const GlobalOptions&) const = default;
};

}  // namespace ka::data
