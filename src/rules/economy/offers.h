// Answering a village's offer: taking it forfeits the gathered tribute,
// declining collects the tribute. The three answers are recorded player
// inputs.
#pragma once

#include "rules/game/events.h"
#include "rules/game/game.h"
#include "rules/records/offer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace rules::economy {

// The spell ids of the blessing by its roll 0 to 4; the priest's spell; the
// furs item; the witch's mana before the roll's share.
inline constexpr std::uint32_t BLESSING_SPELLS[5] = {3, 5, 7, 9, 11};
inline constexpr std::uint32_t PRIEST_SPELL = 1;
inline constexpr std::uint32_t FURS_ITEM = 135;
inline constexpr std::int32_t WITCH_MANA = 300;
inline constexpr std::int32_t WITCH_MANA_PER_ROLL = 50;

// The blessing's spell by its roll (below 0 counts as 0, above 4 as 4).
constexpr std::uint32_t blessing_spell(std::int32_t roll) {
    return BLESSING_SPELLS[std::clamp(roll, 0, 4)];
}

// What accepting gave: the offer and the one value its window shows (the
// blessing's spell, the priest's hits, the furs' item, the witch's mana,
// the innkeeper's squad size). A blessing whose spell the content does not
// have for the hero's side is not taken: the tribute is collected instead,
// as on declining, and `tribute` is what that gave.
struct AcceptedOffer {
    VillageOffer offer = VillageOffer::Blessing;
    std::uint32_t value = 0;
    bool collected = false;
    std::optional<game::Tribute> tribute;
    bool operator==(const AcceptedOffer&) const = default;
};

// The offer waiting at the location the hero is in.
std::optional<VillageOffer> village_offer(const game::Game& game);

// Takes the offer; none when there was none here (or the priest's spell is
// missing from the content, which still uses the offer up).
std::optional<AcceptedOffer> accept_offer(game::Game& game);
// Clears the offer and collects the tribute within the same input.
std::optional<game::Tribute> decline_offer(game::Game& game);
// Pays the mana an accepted witch's offer promised.
void finish_offer(game::Game& game);

}  // namespace rules::economy
