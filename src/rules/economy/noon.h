// The noon's pay: income gathered by the player's places, the squad's gold
// and mana wages, who goes unpaid and who deserts; the daily forecasts; the
// Ranger's healing.
#pragma once

#include <cstdint>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::economy {

struct NoonPay {
    std::vector<std::uint32_t> deserted;  // unit kinds, in the order removed
    std::uint64_t unpaid = 0;             // squad units left unpaid
    std::int32_t mana_wages = 0;
    bool operator==(const NoonPay&) const = default;
};

// Pays one noon.
NoonPay pay_noon(game::Game& game);

// The gold a day brings by the places' income rate, for display.
std::int32_t daily_income(const game::Game& game);
// The gold and mana wages the next noon will charge.
std::int32_t daily_wages(const game::Game& game);
std::int32_t daily_mana_wages(const game::Game& game);
// The gold wages before a Quartermaster's cut, in 64 bits and narrowed.
std::int64_t gold_wage_sum(const game::Game& game);
std::int32_t daily_wages_uncut(const game::Game& game);
// One squad unit's daily wage; 0 past the squad, for a fallen unit or with
// free units.
std::int32_t wage(const game::Game& game, std::uint64_t squad);

// The Ranger's healing: each hurt living unit gains the share of its maximum.
void ranger_heal(game::Game& game, std::int32_t percent);

}  // namespace rules::economy
