/*
 * Computes prices in whole numbers from content costs, global constants and the state of the game,
 * without changing any of them. Item prices start from the content's cost: buying applies the
 * attitude factor and then the trade discount, while selling applies the global percentages and
 * then the trade bonus. Healing and raising share round_div and return, next to the price, the
 * currency it is due in. Intermediate values are widened and results saturate, so odd content
 * values do not wrap.
 */
#include "rules/economy/prices.h"

#include "base/num.h"
#include "rules/game/game.h"
#include "rules/items/items.h"
#include "rules/world/world.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <variant>

namespace rules::economy {

namespace {

using ka::data::Bonus;
using u128 = unsigned __int128;

// The factors of attitudes -3 to +3; row 4 (+1) holds none.
constexpr std::array<double, 7> FACTORS = {1.7, 1.45, 1.25, 1.1, 0.0, 0.9, 0.75};

// Rounds q / 2^shift to the nearest whole number, ties to even.
u128 round_shift(u128 q, int shift) {
    if (shift <= 0) return q;
    // Shifting a 128-bit value by its full width or more is undefined in C++, so those shifts
    // return early.
    if (shift >= 128) return 0;
    const u128 whole = q >> shift;
    const u128 rest = q - (whole << shift);
    const u128 half = u128{1} << (shift - 1);
    // An exact half goes to the even neighbour: 10 shifted by 2 is 2.5 and gives 2, while 14 is
    // 3.5 and gives 4.
    return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

// Gives 0 for 0, so scale skips its first rounding for a magnitude of 0.
int bit_length(u128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// magnitude × factor with the factor's double significand widened to 64
// bits: the exact product rounded to 64 significant bits, then to a whole
// number.
std::uint64_t scale(std::uint64_t magnitude, double factor) {
    int exp = 0;
    const double frac = std::frexp(factor, &exp);  // factor = frac · 2^exp, frac in [0.5, 1)
    // The fraction lies in [0.5, 1), so the result has its top bit set and fits 64 bits. A double
    // carries 53 significant bits, so nothing is lost.
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    u128 p = static_cast<u128>(magnitude) * m;  // the value p · 2^(exp - 64)
    int shift = exp - 64;
    const int bits = bit_length(p);
    if (bits > 64) {
        p = round_shift(p, bits - 64);
        shift += bits - 64;
        // The carry leaves exactly 2^64, a single set bit, so halving it and raising the shift
        // keeps the value unchanged.
        if (bit_length(p) > 64) {  // rounded up to 2^64
            p >>= 1;
            ++shift;
        }
    }
    if (shift >= 0) return static_cast<std::uint64_t>(p << shift);
    return static_cast<std::uint64_t>(round_shift(p, -shift));
}

std::int32_t item_cost(const content::Content& content, content::ItemId item) {
    const auto* def = content.try_item(item);
    // An item the content does not know costs 0, which also makes can_sell and the price functions
    // agree that it is worth nothing.
    return def ? def->cost : 0;
}

std::optional<std::pair<std::int32_t, bool>> no_price() {
    return std::nullopt;
}

// Rounds n / d (d above 0) to the nearest whole number, ties to even.
std::int64_t round_div(std::int64_t n, std::int64_t d) {
    // Division truncates toward zero, so a negative remainder is first moved into 0 to d - 1. For
    // -7 / 2 that turns -3 and -1 into -4 and 1; the tie then stays on the even -4.
    std::int64_t q = n / d;
    std::int64_t r = n % d;
    if (r < 0) {
        --q;
        r += d;
    }
    const std::int64_t twice = 2 * r;
    if (twice > d || (twice == d && (q & 1) != 0)) ++q;
    return q;
}

}  // namespace

std::int32_t relation_price(std::int32_t price, std::int8_t attitude, bool owned) {
    // The cast folds low attitudes into the range check: -5 becomes -2, then 254, which is above 6
    // and leaves the price alone. Row 4 must return early, since its table entry of 0.0 would wipe
    // out the price.
    const std::size_t row = owned ? 6 : static_cast<std::uint8_t>(attitude + 3);
    if (row > 6 || row == 4) return price;
    // The magnitude is scaled and the sign put back afterwards, so prices of 100 and -100 round
    // alike. Widening first gives the lowest 32-bit value a magnitude too.
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(std::int64_t{price}));
    const auto scaled = static_cast<std::int64_t>(scale(magnitude, FACTORS[row]));
    return base::sat_narrow<std::int32_t>(price < 0 ? -scaled : scaled);
}

bool squad_has_any(const game::Game& game, const Bonus& bonus) {
    for (const units::Unit& u : game.squad) {
        if (u.stats(*game.content).has(bonus)) return true;
    }
    return false;
}

bool army_has(const content::Content& content, const world::Army& army, const Bonus& bonus) {
    for (const world::Troop& t : army.troops) {
        units::Unit u;
        u.def = t.unit;
        // A troop level below 1 is treated as level 1 when its stats are built.
        u.level = std::max(t.level, 1);
        if (items::rebuild_stats(content, u, {}).has(bonus)) return true;
    }
    return false;
}

bool trade_bonus(const game::Game& game) {
    // The squad is asked first; the pack matters only when no unit is a Merchant and the rule is
    // on.
    if (squad_has_any(game, Bonus::Merchant)) return true;
    const content::Content& content = *game.content;
    if (!content.rules().merchant_item) return false;
    for (const pack::Cell& cell : game.pack.cells) {
        if (!cell) continue;
        const auto* def = content.try_item(*cell);
        if (def && def->bonus == Bonus(Bonus::Merchant)) return true;
    }
    return false;
}

std::int32_t buy_price(const game::Game& game, content::ItemId item) {
    // These defaults remain when there is no location or its index is out of range, giving the
    // 0.75 factor.
    std::int8_t attitude = 3;
    bool owned = true;
    if (game.location && *game.location < game.world.locations.size()) {
        const world::Location& l = game.world.locations[static_cast<std::size_t>(*game.location)];
        attitude = l.attitude;
        owned = std::holds_alternative<world::PlayerOwner>(l.owner);
    }
    const std::int64_t base = relation_price(item_cost(*game.content, item), attitude, owned);
    if (!trade_bonus(game)) return static_cast<std::int32_t>(base);
    // The discount is rounded down before it is taken off: at 99 it is 29, so the hero pays 70.
    return static_cast<std::int32_t>(base - base * 30 / 100);
}

std::int32_t sell_price(const game::Game& game, content::ItemId item) {
    const auto& g = game.content->globals();
    // Both globals act as percentages, hence the 10000: 100 and 50 percent of a cost of 200 give
    // 100, or 150 with the trade bonus.
    const std::int64_t base = std::int64_t{std::max(1, g.price_percent)} * g.item_sale_cost *
                              std::max(0, item_cost(*game.content, item)) / 10000;
    const std::int64_t paid = trade_bonus(game) ? base + base / 2 : base;
    return base::sat_narrow<std::int32_t>(paid);
}

bool can_sell(const game::Game& game, content::ItemId item) {
    const auto* def = game.content->try_item(item);
    return def && def->cost > 1;
}

std::optional<std::pair<std::int32_t, bool>> heal_price(const game::Game& game,
                                                        std::uint64_t squad) {
    if (squad >= game.squad.size()) return no_price();
    const content::Content& content = *game.content;
    const units::Unit& u = game.squad[static_cast<std::size_t>(squad)];
    if (u.hp <= 0) return no_price();
    const std::int32_t max = u.max_hp(content);
    if (u.hp >= max) return no_price();
    const auto& g = content.globals();
    const std::int64_t missing = std::int64_t{max} - u.hp;
    const std::int64_t cost = std::max(0, content.unit(u.def).cost);
    // Three 32-bit factors can exceed 64 bits, so the product saturates.
    const std::int64_t num = base::saturating_mul(
        base::saturating_mul(missing, std::int64_t{std::max(0, g.healing_const)}), cost);
    const std::int64_t den =
        std::max<std::int64_t>(1, std::int64_t{std::max(1, g.price_percent)} * max);
    // Even a scratch costs 1. With 40 of 100 points missing, a cost of 200, a healing constant of
    // 50 and 100 percent, the price is 400000 / 10000 = 40.
    const std::int64_t price = std::max<std::int64_t>(1, round_div(num, den));
    return std::pair{base::sat_narrow<std::int32_t>(price), content.paid_in_mana(u.def)};
}

std::optional<std::pair<std::int32_t, bool>> resurrect_price(const game::Game& game,
                                                             std::uint64_t squad) {
    if (squad >= game.squad.size()) return no_price();
    const content::Content& content = *game.content;
    const units::Unit& u = game.squad[static_cast<std::size_t>(squad)];
    if (u.hp > 0) return no_price();
    const auto& g = content.globals();
    const std::int64_t num =
        std::int64_t{std::max(0, content.unit(u.def).cost)} * std::max(0, g.resurect_const);
    // Unlike healing there is no minimum here, so a unit whose cost is 0 or below is raised for
    // nothing.
    const std::int64_t price = round_div(num, std::max(1, g.price_percent));
    return std::pair{base::sat_narrow<std::int32_t>(price), content.paid_in_mana(u.def)};
}

}  // namespace rules::economy
