/*
 * Resolves the single pending offer in game.offer, either by granting its gift or by collecting
 * the tribute. Accepting and declining both go through village_offer, which ties the offer to the
 * hero's present location, and both clear it before anything is given. The witch's gift takes two
 * steps: accept_offer notes the mana in offer_mana_due and finish_offer later pays it.
 */
#include "rules/economy/offers.h"

#include "base/num.h"
#include "rules/economy/tribute.h"
#include "rules/game/action.h"
#include "rules/magic/effects.h"

#include <algorithm>

namespace rules::economy {
namespace {

namespace act = recording::actions;

// The spell cast on the hero's army at power 1, when the content has it.
std::optional<magic::Done> bless(game::Game& game, std::uint32_t spell) {
    const ka::data::SpellDef* def = game.content->spell(spell);
    if (!def) return std::nullopt;
    const magic::CastOutcome out = magic::spell_on_player(game, *def, false);
    if (const auto* done = std::get_if<magic::Done>(&out)) return *done;
    // A cast with another outcome yields an empty result, so nullopt means just one thing to the
    // caller: the content lacks the spell.
    return magic::Done{};
}

}  // namespace

std::optional<VillageOffer> village_offer(const game::Game& game) {
    // An offer made at another location stays stored but is not reported here.
    if (!game.offer || !game.location || game.offer->first != *game.location) return std::nullopt;
    return game.offer->second;
}

std::optional<AcceptedOffer> accept_offer(game::Game& game) {
    game::ActionScope scope(game, act::AcceptOffer{});
    const auto kind = village_offer(game);
    if (!kind) return std::nullopt;
    const game::LocationIndex at = game.offer->first;
    game.offer.reset();
    // Checked while the tribute is still in place, since the lines below set it to 0 and
    // collect_tribute would then find nothing.
    if (*kind == VillageOffer::Blessing) {
        const std::uint32_t spell = blessing_spell(game.offer_roll);
        const ka::data::SpellDef* def = game.content->spell(spell);
        if (!def || def->target != ka::data::SpellTarget::Hero) {
            // Nothing to cast: the tribute is not forfeited for nothing.
            return AcceptedOffer{*kind, spell, true, collect_tribute(game)};
        }
    }
    if (at < game.world.locations.size()) {
        world::Location& l = game.world.locations[static_cast<std::size_t>(at)];
        l.tribute_gold = 0;
        l.tribute_mana = 0;
    }
    switch (*kind) {
        case VillageOffer::Blessing: {
            const std::uint32_t spell = blessing_spell(game.offer_roll);
            bless(game, spell);
            return AcceptedOffer{*kind, spell};
        }
        case VillageOffer::Priest: {
            const auto done = bless(game, PRIEST_SPELL);
            if (!done) return std::nullopt;
            return AcceptedOffer{*kind, static_cast<std::uint32_t>(done->hits)};
        }
        case VillageOffer::Furs:
            game.pack.add(content::ItemId(FURS_ITEM));
            return AcceptedOffer{*kind, FURS_ITEM};
        case VillageOffer::Witch:
            // A roll of 2 promises 300 + 2 * 50 = 400 mana. The purse itself is left alone here.
            game.offer_mana_due = base::sat_narrow<std::int32_t>(
                std::int64_t{WITCH_MANA} + std::int64_t{WITCH_MANA_PER_ROLL} * game.offer_roll);
            return AcceptedOffer{*kind, static_cast<std::uint32_t>(game.offer_mana_due)};
        case VillageOffer::Innkeeper: {
            const std::uint64_t now = game.clock.whole();
            // Everyone counts as paid from this minute, which restarts the time pay_noon measures
            // before a unit deserts.
            for (units::Unit& u : game.squad) {
                u.unpaid = false;
                u.last_paid = now;
            }
            return AcceptedOffer{*kind, base::sat_narrow<std::uint32_t>(game.squad.size())};
        }
    }
    return std::nullopt;
}

std::optional<game::Tribute> decline_offer(game::Game& game) {
    game::ActionScope scope(game, act::DeclineOffer{});
    if (!village_offer(game)) return std::nullopt;
    game.offer.reset();
    return collect_tribute(game);
}

void finish_offer(game::Game& game) {
    game::ActionScope scope(game, act::FinishOffer{});
    // Added in 64 bits and floored at 0. The due amount is then cleared, so calling this again
    // adds nothing.
    const std::int64_t sum = std::int64_t{game.mana} + game.offer_mana_due;
    game.mana = sum < 1 ? 0 : base::sat_narrow<std::int32_t>(sum);
    game.offer_mana_due = 0;
}

}  // namespace rules::economy
