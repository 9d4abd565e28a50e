/*
 * Turns the options ini into one GlobalOptions record and applies its battle tints to pixels.
 * from_ini first settles which section serves each group of values, then reads the army lists,
 * ship cost and effects straight from their sections. The plain integers and five-number arrays
 * follow, driven by two tables that pair a key with a pointer to member. Only this last part goes
 * through Fields, so only its keys count as read when the leftovers are gathered.
 */
#include "ka/data/global.h"

#include <algorithm>

#include "ka/data/fields.h"
#include "ka/data/strict.h"
#include "ka/text.h"

namespace ka::data {
namespace {

using Int = std::int32_t GlobalOptions::*;
using Array = IntArray5 GlobalOptions::*;

// A pointer to member cannot name one element of an array, so the ai_distance keys leave field
// null and give the element's index in place.
struct IntKey {
    std::string_view key;
    Int field;  // null for the three places of ai_distance
    std::size_t place = 0;
};

// Keep the size equal to the number of rows. A spare row would have a null field and place 0, and
// from_ini would then overwrite ai_distance[0].
const std::array<IntKey, 37> INT_KEYS = {{
    {"WizardMainSpell", &GlobalOptions::wizard_main_spell},
    {"BlessMainSpell", &GlobalOptions::bless_main_spell},
    {"BlessNextSpell", &GlobalOptions::bless_next_spell},
    {"CurseMainSpell", &GlobalOptions::curse_main_spell},
    {"CurseNextSpell", &GlobalOptions::curse_next_spell},
    {"DecSpellLife", &GlobalOptions::dec_spell_life},
    {"DecSpellDeath", &GlobalOptions::dec_spell_death},
    {"DecSpellelemental", &GlobalOptions::dec_spellelemental},
    {"MinSpellLife", &GlobalOptions::min_spell_life},
    {"MinSpellDeath", &GlobalOptions::min_spell_death},
    {"MinSpellElemental", &GlobalOptions::min_spell_elemental},
    {"CrazyAI", &GlobalOptions::crazy_ai},
    {"Row2Def", &GlobalOptions::row2_def},
    {"BattleEndTurn", &GlobalOptions::battle_end_turn},
    {"ZeroDensity", &GlobalOptions::zero_density},
    {"HealingConst", &GlobalOptions::healing_const},
    {"HealingTime", &GlobalOptions::healing_time},
    {"ResurectConst", &GlobalOptions::resurect_const},
    {"MaxTimeResurection", &GlobalOptions::max_time_resurection},
    {"NeedUpkeepDay", &GlobalOptions::need_upkeep_day},
    {"MaxTimeNotUpkeep", &GlobalOptions::max_time_not_upkeep},
    {"VictoryGoldDiv", &GlobalOptions::victory_gold_div},
    {"MinVictoryGold", &GlobalOptions::min_victory_gold},
    {"CostRecrutDiv", &GlobalOptions::cost_recrut_div},
    {"CostMercenaryDiv", &GlobalOptions::cost_mercenary_div},
    {"MaxDayCountForNewUnit", &GlobalOptions::max_day_count_for_new_unit},
    {"GarrisonAutoHeal", &GlobalOptions::garrison_auto_heal},
    {"ShotWeaponRange", &GlobalOptions::shot_weapon_range},
    {"AIDistance0", nullptr, 0},
    {"AIDistance1", nullptr, 1},
    {"AIDistance2", nullptr, 2},
    {"AIGetPathDistance", &GlobalOptions::ai_get_path_distance},
    {"MainExpCorrection", &GlobalOptions::main_exp_correction},
    {"ExpCorrection", &GlobalOptions::exp_correction},
    {"AIExpiriencePercent", &GlobalOptions::ai_expirience_percent},
    {"HeroExpirienceModificator", &GlobalOptions::hero_expirience_modificator},
    {"ItemSaleCost", &GlobalOptions::item_sale_cost},
}};

// The size must match the rows here too: a spare row would hold a null member pointer, which
// from_ini would dereference.
const std::array<std::pair<std::string_view, Array>, 14> ARRAY_KEYS = {{
    {"MinAtackArmyTarget", &GlobalOptions::min_atack_army_target},
    {"MinAtackCastleTarget", &GlobalOptions::min_atack_castle_target},
    {"MinRandomTarget", &GlobalOptions::min_random_target},
    {"MinTalkingTarget", &GlobalOptions::min_talking_target},
    {"MinHealingTarget", &GlobalOptions::min_healing_target},
    {"MaxHealingTarget", &GlobalOptions::max_healing_target},
    {"MinGarrisonTarget", &GlobalOptions::min_garrison_target},
    {"MaxGarrisonTarget", &GlobalOptions::max_garrison_target},
    {"MinPurchaseTarget", &GlobalOptions::min_purchase_target},
    {"MaxPurchaseTarget", &GlobalOptions::max_purchase_target},
    {"GoldPurchaseTarget", &GlobalOptions::gold_purchase_target},
    {"MinVillageTarget", &GlobalOptions::min_village_target},
    {"MaxVillageTarget", &GlobalOptions::max_village_target},
    {"GoldVillageTarget", &GlobalOptions::gold_village_target},
}};

// Keeps empty pieces, so "a,,b" gives three. The result has at least one piece even for empty
// text, which read_effect relies on. The pieces are views into the caller's text and must not
// outlive it.
std::vector<std::string_view> split_commas(std::string_view value) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto comma = value.find(',');
        pieces.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos) return pieces;
        value.remove_prefix(comma + 1);
    }
}

// Takes a name and up to five deltas: "--PAR, 0, -100" gives deltas 0, -100, 0, 0, 0. A delta that
// is missing or not a strict number becomes 0, and pieces after the sixth are ignored.
BattleEffect read_effect(std::string_view value) {
    BattleEffect e;
    const auto pieces = split_commas(value);
    e.name = std::string(text::trim(pieces[0]));
    for (std::size_t k = 0; k < e.deltas.size() && k + 1 < pieces.size(); ++k) {
        e.deltas[k] = parse_strict<std::int32_t>(text::trim(pieces[k + 1])).value_or(0);
    }
    return e;
}

std::uint8_t clamp_byte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

}  // namespace

std::uint32_t BattleEffect::pixel(std::array<std::uint8_t, 4> c) const {
    std::array<std::uint8_t, 3> rgb;
    // The sum is made in 64 bits because a delta may be close to the 32-bit limits.
    for (std::size_t k = 0; k < 3; ++k) rgb[k] = clamp_byte(std::int64_t{c[k]} + deltas[k]);
    std::uint32_t a = clamp_byte(std::int64_t{c[3]} + deltas[3]);
    // Tests the colour before tinting. A pixel with a channel of 17 or more keeps alpha of at
    // least 8, which is 1 after the division, so the tint cannot make it fully transparent.
    // Example: pixel 200, 100, 50, 255 with deltas 0, -70, -150, -200 gives colour 200, 30, 0 and
    // alpha 55, stored as 55 / 8 = 6.
    if (std::max({c[0], c[1], c[2]}) >= 17) a = std::max<std::uint32_t>(a, 8);
    return rgb[0] | (std::uint32_t{rgb[1]} << 8) | (std::uint32_t{rgb[2]} << 16) | ((a / 8) << 24);
}

bool tint_picture(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                  const BattleEffect& effect) {
    // One to three bytes left over at the end stay untouched.
    const std::size_t whole = rgba.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint32_t p = effect.pixel({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
        rgba[i] = static_cast<std::uint8_t>(p);
        rgba[i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(p >> 16);
        // Maps 0 to 31 onto 0 to 255: 31 gives 255, 6 gives 49, 1 gives 8.
        rgba[i + 3] = static_cast<std::uint8_t>((p >> 24) * 255 / 31);
    }
    // The size is checked last, so the pixels are already tinted when this gives false.
    return width <= 65535 && height <= 65535;
}

Loaded<GlobalOptions> GlobalOptions::from_ini(const ini::Ini& ini) {
    // Static, so that the pointer to it stays valid; it stands in when the file has no sections at
    // all.
    static const ini::Section EMPTY;
    const ini::Section* global = ini.section("GlobalOptions");
    if (!global) global = ini.sections.empty() ? &EMPTY : &ini.sections.front();
    const ini::Section* effects = ini.section("BattleEffects");
    if (!effects) effects = global;
    const ini::Section* costs = ini.section("Costs");
    // The fallbacks chain: without "Costs" the ship cost comes from "BattleEffects" if that
    // exists, otherwise from the section chosen as global.
    if (!costs) costs = effects;

    Loaded<GlobalOptions> out;
    GlobalOptions& g = out.value;

    g.ai_army_generation.clear();
    if (const ini::Section* ai = ini.section("AIArmyGeneration")) {
        for (const auto& f : ai->fields) {
            std::vector<std::uint32_t> ids;
            for (std::string_view piece : split_commas(f.value)) {
                piece = text::trim(piece);
                // Doubled or trailing commas are passed over without a warning.
                if (piece.empty()) continue;
                if (auto id = parse_strict<std::uint32_t>(piece)) {
                    ids.push_back(*id);
                } else {
                    out.warnings.push_back("[" + ai->name + "] " + f.key + "=" + f.value + ": " +
                                           std::string(piece) + " is not a unit id, ignored");
                }
            }
            // The key is kept even when no id could be read from its value.
            g.ai_army_generation.emplace_back(f.key, std::move(ids));
        }
    }

    // Read without Fields, so the key is not marked. When costs has fallen back to global, a
    // non-empty "ShipCost" also appears in extra; the same holds for the effect keys below.
    g.ship_cost = ini::loose_int(costs->get_nonempty("ShipCost").value_or(std::string_view()));

    for (std::size_t i = 0; i < g.effects.size(); ++i) {
        const std::string key = "Effect" + std::to_string(i);
        g.effects[i] = read_effect(effects->get(key).value_or(std::string_view()));
    }

    const Fields fields(*global);
    for (const IntKey& k : INT_KEYS) {
        // An absent or empty key gives 0, which replaces the member's initial value.
        const std::int32_t v = fields.integer(k.key);
        if (k.field) {
            g.*k.field = v;
        } else {
            g.ai_distance[k.place] = v;
        }
    }
    for (const auto& [key, field] : ARRAY_KEYS) g.*field = fields.int_array(key);
    g.extra = fields.finish(out.warnings);
    return out;
}

}  // namespace ka::data
