/*
 * Carries out the entry into a building and the player actions that repeat or resume it. On
 * arrival the map events run first, and one that stops the hero parks the location in
 * game.waiting_entry; enter_waiting_building later completes that entry without running them
 * again. The entry itself keeps a fixed order: visit note, village offer, the armies' clean
 * entries, building defence, tribute, story events. The offer has to be settled before the
 * tribute, because an offer standing where the hero is holds the tribute back.
 */
#include "rules/day/buildings.h"

#include "base/num.h"
#include "base/panic.h"
#include "rules/economy/noon.h"
#include "rules/economy/offers.h"
#include "rules/economy/tribute.h"
#include "rules/game/action.h"
#include "rules/game/routes.h"
#include "rules/game/scripts.h"
#include "rules/game/start.h"
#include "rules/triggers/runner.h"

#include <algorithm>
#include <variant>

namespace rules::game {

namespace {

using economy::VillageOffer;
using world::LocationKind;

// The item a Furs offer gives, and the spell a Priest casts.
constexpr std::uint32_t FURS_ITEM = 135;
constexpr std::uint32_t PRIEST_SPELL = 1;

bool alive(const units::Unit& u) {
    return u.hp > 0;
}

// Running spell effects on the living units whose spell targets the hero's
// own side.
std::uint64_t own_side_effects(const Game& game) {
    const std::uint64_t now = game.clock.whole();
    std::uint64_t n = 0;
    for (const units::Unit& u : game.squad) {
        if (!alive(u)) continue;
        for (const auto& s : u.spells) {
            // A spell whose end equals the current time has already ended. Slots are counted
            // rather than units, so one unit under two such spells adds 2.
            if (!s || s->until <= now) continue;
            const auto* def = game.content->spell(s->spell);
            if (def != nullptr && def->target == ka::data::SpellTarget::Hero) ++n;
        }
    }
    return n;
}

bool innkeeper_fits(const Game& game) {
    const auto unpaid = static_cast<std::size_t>(std::count_if(
        game.squad.begin(), game.squad.end(), [](const auto& u) { return u.unpaid; }));
    // The half rounds down: a squad of five needs two unpaid units, a squad of one needs none.
    if (unpaid < game.squad.size() / 2) return false;
    return std::int64_t{game.gold} + game.stored_income < economy::gold_wage_sum(game);
}

bool priest_fits(const Game& game) {
    if (game.content->spell(PRIEST_SPELL) == nullptr) return false;
    std::int64_t missing = 0;
    std::size_t living = 0;
    for (const units::Unit& u : game.squad) {
        if (!alive(u)) continue;
        ++living;
        missing += std::int64_t{u.max_hp(*game.content)} - u.hp;
    }
    // Only the living units' missing points were summed, and the sum must exceed 50: shortfalls of
    // 30 and 20 do not qualify, 30 and 21 do.
    return missing > 50 && living >= game.squad.size() / 2;
}

bool furs_fit(const Game& game) {
    if (game.content->try_item(content::ItemId(FURS_ITEM)) == nullptr) return false;
    const auto& cells = game.pack.cells;
    const auto furs =
        std::count(cells.begin(), cells.end(), pack::Cell(content::ItemId(FURS_ITEM)));
    return cells.size() <= 24 && furs <= 2;
}

bool witch_fits(const Game& game) {
    // Equal mana and gold rule the offer out, and so does a single spell still running on the
    // hero's side.
    return game.mana < game.gold && game.spells.size() >= 3 && own_side_effects(game) == 0;
}

// The blessing of the roll when the content has its spell for the hero's
// own side.
bool blessing_fits(const Game& game, std::int32_t roll) {
    const auto* def = game.content->spell(economy::blessing_spell(roll));
    return def != nullptr && def->target == ka::data::SpellTarget::Hero &&
           own_side_effects(game) <= game.squad.size();
}

// One village offer, or none: each candidate costs one draw, in order; a
// blessing that passes its chance draws its roll before its condition, and
// keeps it when it is offered.
void make_offer(Game& game, LocationIndex at) {
    // Only a draw of 0 lets a candidate through, so the bound passed to random sets how rare it
    // is. The kind offered last is refused even on a 0, and the chain moves on to the next
    // candidate. A success also stores the village in offered_at, which keeps enter_building from
    // asking for another offer there while it still names that village.
    auto pick = [&](VillageOffer kind, std::int32_t chance, bool fits, std::int32_t roll = 0) {
        if (chance != 0 || !fits || game.last_offer == kind) return false;
        game.last_offer = kind;
        game.offer = std::pair{at, kind};
        game.offered_at = at;
        // The Witch's extra roll is drawn only once her offer is certain; drawing it earlier would
        // shift the random results that follow.
        game.offer_roll = kind == VillageOffer::Witch ? game.rng.random(5) : roll;
        return true;
    };
    const auto blessing = [&] {
        if (game.rng.random(6) != 0) return false;
        const std::int32_t roll = game.rng.random(5);
        // The chance is passed as 0 because the blessing's own draw was already made above.
        return pick(VillageOffer::Blessing, 0, blessing_fits(game, roll), roll);
    };
    // The other conditions draw nothing; each chance is its own call site.
    const bool made = pick(VillageOffer::Innkeeper, game.rng.random(2), innkeeper_fits(game)) ||
                      pick(VillageOffer::Priest, game.rng.random(3), priest_fits(game)) ||
                      blessing() || pick(VillageOffer::Furs, game.rng.random(6), furs_fit(game)) ||
                      pick(VillageOffer::Witch, game.rng.random(6), witch_fits(game));
    // The chain stops at the first offer made, so the candidates after it draw nothing, and
    // reordering them changes the random sequence. When none is made the last kind is forgotten:
    // an Innkeeper refused now as a repeat can come up on the next call.
    if (!made) game.last_offer.reset();
}

bool ready_at(const Game& game, LocationIndex at) {
    const auto [ready, where] = economy::village_ready(game);
    return ready && where == at;
}

bool engine_pending(const Game& game) {
    return game.script && (*game.script)->saved.pending.has_value();
}

void join_events(std::vector<Event>& out, std::vector<Event> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

}  // namespace

bool stops_hero(const Event& event) {
    if (std::holds_alternative<EventSpell>(event)) return true;
    const auto* outcome = std::get_if<events::EventOutcome>(&event);
    if (outcome == nullptr) return false;
    // A fired map event stops the hero only if it shows a message.
    if (const auto* fired = std::get_if<events::Fired>(outcome)) return fired->message;
    return std::holds_alternative<events::UnitsLost>(*outcome) ||
           std::holds_alternative<events::Question>(*outcome) ||
           std::holds_alternative<events::Victory>(*outcome) ||
           std::holds_alternative<events::Defeat>(*outcome);
}

void enter_building(Game& game, LocationIndex at, bool arriving, std::vector<Event>& out) {
    base::check(at < game.world.locations.size(), "an entered location is in the world");
    if (arriving) {
        std::vector<Event> raised = scripts().run_script(game);
        const bool stop = std::any_of(raised.begin(), raised.end(), stops_hero);
        join_events(out, std::move(raised));
        if (stop) {
            // None of the steps below has happened yet; they wait for enter_waiting_building,
            // while the raised events are already in `out`.
            game.waiting_entry = at;
            return;
        }
    }
    // The list may have moved under a map event; read the place afresh.
    auto place = [&]() -> world::Location& { return game.world.locations.at(at); };
    const LocationKind kind = place().kind;
    if (kind != LocationKind::StoneBridge && kind != LocationKind::WoodenBridge &&
        kind != LocationKind::Obelisk) {
        game.chronicle.note_first_visit(game.clock.whole(), place().id);
    }
    // An offer left from an earlier entry lapses here, even when no new one can follow.
    game.offer.reset();
    if (kind == LocationKind::Village && place().tribute_gold > 0 && game.offered_at != at &&
        ready_at(game, at)) {
        make_offer(game, at);
    }
    for (world::Army& a : game.world.armies) {
        // The army with uid 0 forgets its whole clean set, the others only their entry for 0.
        if (a.uid == 0) {
            a.mind.clean.clear();
        } else {
            a.mind.clean.erase(0);
        }
    }
    game.hero_strength_bd = own_building_defence(game);
    out.push_back(Arrived{at});
    // Entering the same village again clears its offer, and since offered_at still names it no new
    // one is made, so the tribute can be collected then.
    const bool offered_here = game.offer && game.location && game.offer->first == *game.location;
    if (!offered_here && ready_at(game, at)) {
        // Read before collect_tribute runs, so the event reports the mana figure from before the
        // collection.
        const std::int32_t mana = place().tribute_mana;
        if (auto paid = economy::collect_tribute(game)) out.push_back(Tributed{at, *paid, mana});
    }
    if (game.story)
        join_events(out, triggers::story_events(game, triggers::HeroEntersBuilding{place().id}));
}

std::vector<Event> reenter_building(Game& game) {
    ActionScope scope(game, recording::actions::ReenterBuilding{});
    std::vector<Event> out;
    if (game.held.empty() && game.held_reveals.empty() && game.location && !engine_pending(game))
        enter_building(game, *game.location, false, out);
    return out;
}

std::vector<Event> enter_waiting_building(Game& game) {
    ActionScope scope(game, recording::actions::EnterWaitingBuilding{});
    std::vector<Event> out;
    // Victory or defeat drops the held entry for good; any other ending lets it go ahead.
    if (game.script && (*game.script)->saved.ended) {
        const auto& ended = *(*game.script)->saved.ended;
        if (std::holds_alternative<events::Victory>(ended) ||
            std::holds_alternative<events::Defeat>(ended)) {
            game.waiting_entry.reset();
            return out;
        }
    }
    // These obstacles can pass, so waiting_entry is kept for a later call.
    if (game.foe || !game.held.empty() || !game.held_reveals.empty() || engine_pending(game))
        return out;
    // Taken out before it is used, so one held entry serves at most once. If the hero no longer
    // stands at that location, it is discarded without an entry.
    const auto waiting = std::exchange(game.waiting_entry, std::nullopt);
    if (waiting && waiting == game.location) enter_building(game, *waiting, false, out);
    return out;
}

void army_window_opened(Game& game) {
    ActionScope scope(game, recording::actions::ArmyWindowOpened{});
    game.hero_strength_bd = own_building_defence(game);
}

std::optional<std::vector<std::uint32_t>> market_here(const Game& game) {
    if (!game.location || *game.location >= game.world.locations.size()) return std::nullopt;
    const auto& shop = game.world.locations[*game.location].shop;
    // No shop gives none, whereas a shop whose places are all empty gives an empty list.
    if (!shop) return std::nullopt;
    std::vector<std::uint32_t> out;
    for (const auto& good : shop->places) {
        if (good) out.push_back(good->item.value);
    }
    return out;
}

}  // namespace rules::game
