/*
 * Decides which services a place offers and carries them out. tabs derives the list from a
 * location's kind, owner, garrison and stock, and most actions first ask has_here for their tab,
 * so a change in tabs also changes what the actions allow. Actions open an ActionScope, check
 * every ground for refusal, and only then change the purse, squad, garrison or pack, so a refusal
 * leaves those untouched. Units move between the squad and a place's stationed list, each with a
 * formation slot that choose_slot or a swap settles.
 */
#include "rules/economy/town.h"

#include "base/num.h"
#include "rules/economy/prices.h"
#include "rules/game/action.h"
#include "runtime/i18n.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rules::town {
namespace {

namespace act = recording::actions;
using game::Game;
using world::LocationKind;

// Applies to learn_spell unless the unlimited_spells rule is on.
constexpr std::size_t BOOK_LIMIT = 15;
constexpr std::uint64_t DAY_MINUTES = 1440;

// Indices are recorded in 32 bits. Saturating turns an oversized one into the largest value, where
// plain truncation could turn it into a valid squad entry.
std::uint32_t arg32(std::uint64_t v) {
    return base::sat_narrow<std::uint32_t>(v);
}

// The price is passed along for Unpaid; the other refusals leave it at 0.
tl::unexpected<Refusal> refuse(ServiceError e, std::int64_t price = 0) {
    return base::err(Refusal{e, price});
}

// The location the hero is in, when its window is open to him.
const world::Location* here(const Game& game) {
    // A missing location and an index past the list both give null, so callers need one check.
    if (!game.location || *game.location >= game.world.locations.size()) return nullptr;
    const world::Location& l = game.world.locations[static_cast<std::size_t>(*game.location)];
    if (l.kind == LocationKind::Shipyard && game.ship && game.ship->aboard) return nullptr;
    return &l;
}
world::Location* here(Game& game) {
    // The cast drops just the const that as_const added for the call; the game came in mutable.
    return const_cast<world::Location*>(here(std::as_const(game)));
}

// True also means that here() is not null, which resurrects_here, store_here and spells_here rely
// on when they dereference it.
bool has_here(const Game& game, Tab t) {
    const world::Location* l = here(game);
    return l && tabs(*l, *game.content).has(t);
}

// The building with the player's garrison, when the tab is offered here.
world::Location* garrison_place(Game& game) {
    return has_here(game, Tab::Garrison) ? here(game) : nullptr;
}

std::uint64_t since(std::uint64_t now, std::uint64_t then) {
    // A stamp later than now counts as no time passed; the unsigned difference would otherwise
    // wrap to a huge span.
    return now > then ? now - then : 0;
}

// The slot a unit joining a group takes: the wanted one when it lies in the
// shape and is free, else the first free one from the unit's preferred row.
std::optional<formation::Slot> choose_slot(const Game& game, const units::Unit& unit, Target target,
                                           std::span<const formation::Slot> taken) {
    const formation::Formation f = game.content->formation();
    // Without a requested slot, the unit tries to keep the one it already holds.
    const formation::Slot wanted = target.value_or(unit.slot);
    if (f.contains(wanted) && std::find(taken.begin(), taken.end(), wanted) == taken.end()) {
        return wanted;
    }
    // The kind is looked up before its stats are asked for, so a unit the content does not know
    // goes to the back row.
    const bool warrior = game.content->try_unit(unit.def) && unit.stats(*game.content).is_warrior();
    return f.free_slot(taken, warrior ? formation::Row::Front : formation::Row::Back);
}

bool fallen(const units::Unit& u) {
    return u.hp <= 0;
}

}  // namespace

bool Tabs::has(Tab t) const {
    // Entries past count are unused places in the array and must not match.
    return std::find(list.begin(), list.begin() + count, t) != list.begin() + count;
}

bool Tabs::operator==(const Tabs& o) const {
    // Compares the live entries, so two lists are equal whatever lies behind their counts.
    return std::ranges::equal(view(), o.view());
}

// The English text is returned as it stands, with {price} unfilled; message does the translating
// and filling. A changed wording has to be changed in both functions.
std::string_view message_en(ServiceError e) {
    switch (e) {
        case ServiceError::NotHere:
            return "Not offered here.";
        case ServiceError::CannotAfford:
            return "You cannot afford it.";
        case ServiceError::NotWounded:
            return "Not wounded.";
        case ServiceError::NotDead:
            return "Alive and well.";
        case ServiceError::SquadFull:
            return "Your army is full.";
        case ServiceError::GarrisonFull:
            return "The garrison is full.";
        case ServiceError::Hero:
            return "The hero stays with his army.";
        case ServiceError::Named:
            return "A named hero stays with the army.";
        case ServiceError::Dead:
            return "A fallen unit cannot be left in a garrison!";
        case ServiceError::Unpaid:
            return "Unpaid: {price} gold to take back.";
        case ServiceError::AlreadyKnown:
            return "Already in your book.";
        case ServiceError::BookFull:
            return "Your spell book is full.";
        case ServiceError::NoSuchUnit:
            return "Nobody there.";
        case ServiceError::PackFull:
            return "The pack is full.";
        case ServiceError::NoSuchItem:
            return "No such item.";
    }
    return "";
}

std::string message(const Refusal& r) {
    // Each literal stands here once more so that the catalogue check sees it.
    switch (r.error) {
        case ServiceError::NotHere:
            return std::string(i18n::tr("Not offered here."));
        case ServiceError::CannotAfford:
            return std::string(i18n::tr("You cannot afford it."));
        case ServiceError::NotWounded:
            return std::string(i18n::tr("Not wounded."));
        case ServiceError::NotDead:
            return std::string(i18n::tr("Alive and well."));
        case ServiceError::SquadFull:
            return std::string(i18n::tr("Your army is full."));
        case ServiceError::GarrisonFull:
            return std::string(i18n::tr("The garrison is full."));
        case ServiceError::Hero:
            return std::string(i18n::tr("The hero stays with his army."));
        case ServiceError::Named:
            return std::string(i18n::tr("A named hero stays with the army."));
        case ServiceError::Dead:
            return std::string(i18n::tr("A fallen unit cannot be left in a garrison!"));
        case ServiceError::Unpaid:
            // The one text with a placeholder, filled after translation so that a translation may
            // put the price anywhere.
            return i18n::fill(i18n::tr("Unpaid: {price} gold to take back."), {{"price", r.price}});
        case ServiceError::AlreadyKnown:
            return std::string(i18n::tr("Already in your book."));
        case ServiceError::BookFull:
            return std::string(i18n::tr("Your spell book is full."));
        case ServiceError::NoSuchUnit:
            return std::string(i18n::tr("Nobody there."));
        case ServiceError::PackFull:
            return std::string(i18n::tr("The pack is full."));
        case ServiceError::NoSuchItem:
            return std::string(i18n::tr("No such item."));
    }
    return {};
}

// --- Queries ---

Tabs tabs(const world::Location& place, const content::Content& content) {
    Tabs out;
    // There is no bounds check. One place gets six tabs at most, because Garrison needs a castle
    // or fort and Tribute needs a village; a new tab has to fit the array too.
    const auto push = [&out](Tab t) { out.list[out.count++] = t; };
    switch (place.kind) {
        case LocationKind::StoneBridge:
        case LocationKind::WoodenBridge:
        case LocationKind::Obelisk:
        case LocationKind::Camp:
            return out;
        default:
            break;
    }
    const bool fortress = place.kind == LocationKind::Castle || place.kind == LocationKind::Fort;
    // A guarded castle or fort still opens when its attitude is above 0, while guarded ruins stay
    // shut at any attitude.
    const bool guarded = (fortress || place.kind == LocationKind::Ruins) && !place.cleared &&
                         !place.garrison.empty();
    if (guarded && (place.attitude <= 0 || place.kind == LocationKind::Ruins)) return out;
    if (place.kind == LocationKind::Shipyard) {
        push(Tab::Ships);
        return out;
    }
    // The order of these pushes is the order of the list, and first_tab falls back on its first
    // entry.
    push(Tab::Hall);
    // A church heals and raises the dead whether or not it hires.
    if (place.hires(content) || place.kind == LocationKind::Church) push(Tab::Barracks);
    if (std::holds_alternative<world::PlayerOwner>(place.owner)) {
        if (fortress) push(Tab::Garrison);
        // Taking the last item makes this tab disappear, so a further take_from_store is refused
        // as NotHere.
        if (content.rules().building_store && !place.treasure.empty()) push(Tab::Store);
    }
    if (place.shop) push(Tab::Market);
    if (!place.spells.empty()) push(Tab::Sanctuary);
    if (place.kind == LocationKind::Village) push(Tab::Tribute);
    return out;
}

std::optional<Tab> first_tab(const world::Location& place, const content::Content& content) {
    const Tabs t = tabs(place, content);
    // Tribute is pushed last, yet a village opens on it, so the list is searched before its first
    // entry is used.
    for (Tab x : t.view()) {
        if (x == Tab::Tribute || x == Tab::Ships) return x;
    }
    if (t.empty()) return std::nullopt;
    return t.list[0];
}

Tabs tabs_here(const Game& game) {
    const world::Location* l = here(game);
    return l ? tabs(*l, *game.content) : Tabs{};
}

std::optional<Tab> window_at(const Game& game, game::LocationIndex at) {
    // Needs a valid index: unlike here(), this has no quiet answer for one past the end. The
    // location need not be the one the hero is in.
    const world::Location& l = game.world.locations.at(static_cast<std::size_t>(at));
    if (l.kind == LocationKind::Shipyard && game.ship && game.ship->aboard) return std::nullopt;
    return first_tab(l, *game.content);
}

bool heals_here(const Game& game) {
    return has_here(game, Tab::Barracks);
}

bool resurrects_here(const Game& game) {
    if (!heals_here(game)) return false;
    const LocationKind k = here(game)->kind;
    // Other places with Barracks heal the wounded but do not raise the fallen.
    return k == LocationKind::Town || k == LocationKind::Church;
}

std::span<const content::ItemId> store_here(const Game& game) {
    if (!has_here(game, Tab::Store)) return {};
    // The span looks into the place's own list, so it must not be kept across take_from_store,
    // which erases from that list.
    return here(game)->treasure;
}

std::vector<const ka::data::SpellDef*> spells_here(const Game& game) {
    std::vector<const ka::data::SpellDef*> out;
    if (!has_here(game, Tab::Sanctuary)) return out;
    for (std::uint8_t id : here(game)->spells) {
        // Ids unknown to the content are dropped, so positions here need not match those in the
        // place's spell list.
        if (const ka::data::SpellDef* s = game.content->spell(id)) out.push_back(s);
    }
    return out;
}

bool knows_spell(const Game& game, std::uint32_t spell) {
    return std::ranges::any_of(game.spells, [spell](std::uint8_t s) { return s == spell; });
}

std::span<const world::Stationed> garrison_here(const Game& game) {
    // Looks at kind and owner directly instead of going through tabs. The returned span is void
    // once a unit joins or leaves the garrison.
    if (!game.location || *game.location >= game.world.locations.size()) return {};
    const world::Location& l = game.world.locations[static_cast<std::size_t>(*game.location)];
    const bool fortress = l.kind == LocationKind::Castle || l.kind == LocationKind::Fort;
    if (!fortress || !std::holds_alternative<world::PlayerOwner>(l.owner)) return {};
    return l.stationed;
}

std::int32_t garrison_defence_here(const Game& game) {
    if (!game.location || *game.location >= game.world.locations.size()) return 0;
    const world::Location& l = game.world.locations[static_cast<std::size_t>(*game.location)];
    const bool fortress = l.kind == LocationKind::Castle || l.kind == LocationKind::Fort;
    if (!fortress || !std::holds_alternative<world::PlayerOwner>(l.owner)) return 0;
    return l.garrison_defence;
}

// --- Actions ---

base::Result<std::vector<game::Event>, Refusal> heal(Game& game, std::uint64_t squad) {
    game::ActionScope scope(game, act::Heal{arg32(squad)});
    if (!heals_here(game)) return refuse(ServiceError::NotHere);
    if (squad >= game.squad.size()) return refuse(ServiceError::NoSuchUnit);
    units::Unit& u = game.squad[static_cast<std::size_t>(squad)];
    const auto price = economy::heal_price(game, squad);
    if (fallen(u) || !price) return refuse(ServiceError::NotWounded);
    // One reference serves both the check and the payment, so they cannot touch different
    // currencies. A purse equal to the price is enough.
    std::int32_t& purse = price->second ? game.mana : game.gold;
    if (price->first > purse) return refuse(ServiceError::CannotAfford);
    purse -= price->first;
    u.heal_full(*game.content);
    game.scan_on_close = true;
    return std::vector<game::Event>{};
}

base::Result<std::vector<game::Event>, Refusal> resurrect(Game& game, std::uint64_t squad) {
    game::ActionScope scope(game, act::Resurrect{arg32(squad)});
    if (!resurrects_here(game)) return refuse(ServiceError::NotHere);
    if (squad >= game.squad.size()) return refuse(ServiceError::NoSuchUnit);
    units::Unit& u = game.squad[static_cast<std::size_t>(squad)];
    const auto price = economy::resurrect_price(game, squad);
    // resurrect_price gives nothing for a living unit, so after this check the price can be read.
    if (!fallen(u) || !price) return refuse(ServiceError::NotDead);
    std::int32_t& purse = price->second ? game.mana : game.gold;
    if (price->first > purse) return refuse(ServiceError::CannotAfford);
    purse -= price->first;
    // The death stamp and the unpaid mark go together with the healing, so the unit does not come
    // back with marks from before its fall.
    u.died_at.reset();
    u.unpaid = false;
    u.heal_full(*game.content);
    game.scan_on_close = true;
    return std::vector<game::Event>{};
}

base::Result<void, Refusal> learn_spell(Game& game, std::uint32_t spell) {
    game::ActionScope scope(game, act::LearnSpell{spell});
    const world::Location* l = has_here(game, Tab::Sanctuary) ? here(game) : nullptr;
    // Known spells are stored as single bytes. Without this bound, 259 would be cut to 3 when it
    // is added to the book.
    const ka::data::SpellDef* def = spell <= 0xFF ? game.content->spell(spell) : nullptr;
    const bool taught =
        l && def && std::ranges::any_of(l->spells, [spell](std::uint8_t s) { return s == spell; });
    // Past this point def is known to be set, which the price lines below depend on.
    if (!taught) return refuse(ServiceError::NotHere);
    // Comes before the checks on space and gold, so a hero with a full book is still told that he
    // has the spell.
    if (knows_spell(game, spell)) return refuse(ServiceError::AlreadyKnown);
    if (!game.content->rules().unlimited_spells && game.spells.size() == BOOK_LIMIT) {
        return refuse(ServiceError::BookFull);
    }
    if (def->cost_gold > game.gold) return refuse(ServiceError::CannotAfford);
    // A negative price from a modded table would add gold: it costs nothing.
    game.gold -= std::max(def->cost_gold, 0);
    game.spells.push_back(static_cast<std::uint8_t>(spell));
    game.chronicle.record(game.clock.whole(), chronicle::SpellLearned{spell});
    return {};
}

void open_garrison(Game& game) {
    game::ActionScope scope(game, act::OpenGarrison{});
    world::Location* l = garrison_place(game);
    if (!l) return;
    const std::uint64_t now = game.clock.whole();
    // Stamps the squad alone; the guards' own stamps are left as they are and are judged just
    // below.
    for (units::Unit& u : game.squad) u.seen = now;
    for (world::Stationed& s : l->stationed) {
        // A guard owes a wage when last paid more than a day ago but seen less than a day ago. At
        // 5000, paid at 3000 and seen at 4000 means unpaid; seen at 3500 means not. The mark is
        // worked out afresh on each opening, and take_from_garrison charges by it.
        s.unit.unpaid =
            since(now, s.unit.last_paid) > DAY_MINUTES && since(now, s.unit.seen) < DAY_MINUTES;
    }
}

base::Result<void, Refusal> leave_in_garrison(Game& game, std::uint64_t squad, Target slot) {
    game::ActionScope scope(game, act::LeaveInGarrison{arg32(squad), slot});
    world::Location* l = garrison_place(game);
    if (!l) return refuse(ServiceError::NotHere);
    // Squad entry 0 is the hero, who must stay first in the list.
    if (squad == 0) return refuse(ServiceError::Hero);
    if (squad >= game.squad.size()) return refuse(ServiceError::NoSuchUnit);
    const auto at = static_cast<std::ptrdiff_t>(squad);
    const units::Unit& u = game.squad[static_cast<std::size_t>(at)];
    if (u.named != 0) return refuse(ServiceError::Named);
    if (game.content->rules().no_corpse_garrison && fallen(u)) return refuse(ServiceError::Dead);
    if (l->stationed.size() >= game.content->formation().capacity())
        return refuse(ServiceError::GarrisonFull);
    std::vector<formation::Slot> taken;
    taken.reserve(l->stationed.size());
    for (const auto& s : l->stationed) taken.push_back(s.unit.slot);
    // The slot is settled while the unit is still in the squad, so finding none leaves both lists
    // as they were.
    const auto chosen = choose_slot(game, u, slot, taken);
    if (!chosen) return refuse(ServiceError::GarrisonFull);
    // From here on u must not be read: it refers to an entry that is moved from and then erased.
    world::Stationed s{std::move(game.squad[static_cast<std::size_t>(at)])};
    game.squad.erase(game.squad.begin() + at);
    // The old slot belonged to the squad's formation and may be taken in the garrison's.
    s.unit.slot = *chosen;
    l->stationed.push_back(std::move(s));
    return {};
}

base::Result<content::ItemId, Refusal> take_from_store(Game& game, std::uint64_t index) {
    game::ActionScope scope(game, act::TakeFromStore{arg32(index)});
    world::Location* l = has_here(game, Tab::Store) ? here(game) : nullptr;
    if (!l) return refuse(ServiceError::NotHere);
    if (index >= l->treasure.size()) return refuse(ServiceError::NoSuchItem);
    const auto at = l->treasure.begin() + static_cast<std::ptrdiff_t>(index);
    // Copied out first, because erasing invalidates the iterator.
    const content::ItemId item = *at;
    l->treasure.erase(at);
    game.pack.add(item);
    game.chronicle.record(game.clock.whole(), chronicle::ArtefactFound{item.value});
    return item;
}

base::Result<void, Refusal> take_from_garrison(Game& game, std::uint64_t index, Target slot,
                                               bool pay) {
    game::ActionScope scope(game, act::TakeFromGarrison{arg32(index), slot, pay});
    world::Location* l = garrison_place(game);
    if (!l) return refuse(ServiceError::NotHere);
    if (index >= l->stationed.size()) return refuse(ServiceError::NoSuchUnit);
    const auto at = static_cast<std::ptrdiff_t>(index);
    const units::Unit& u = l->stationed[static_cast<std::size_t>(at)].unit;
    std::int64_t price = 0;
    // An unpaid guard costs one wage to take back, however long he has waited; a wage of 0 lets
    // him go without asking.
    if (u.unpaid) price = game.content->wage(u.def);
    if (price > 0) {
        // Calling with pay false reports the price without charging it; the caller can then repeat
        // the call with pay true.
        if (!pay) return refuse(ServiceError::Unpaid, price);
        // The price must leave some gold over: for a price of 30, 30 gold is refused and 31 is
        // enough.
        if (game.gold <= price) return refuse(ServiceError::CannotAfford);
    }
    if (game.squad.size() >= game.content->formation().capacity())
        return refuse(ServiceError::SquadFull);
    std::vector<formation::Slot> taken;
    taken.reserve(game.squad.size());
    for (const auto& s : game.squad) taken.push_back(s.slot);
    const auto chosen = choose_slot(game, u, slot, taken);
    if (!chosen) return refuse(ServiceError::SquadFull);
    // Taken out only after the checks on gold, space and slot, so nobody is lost to a refusal. As
    // u refers to the erased entry, the code below works on this local unit.
    units::Unit unit = std::move(l->stationed[static_cast<std::size_t>(at)].unit);
    l->stationed.erase(l->stationed.begin() + at);
    if (price > 0) {
        game.gold = base::sat_narrow<std::int32_t>(std::int64_t{game.gold} - price);
        unit.unpaid = false;
    }
    // Joining restarts the wage clock, so time spent in the garrison does not count toward
    // desertion at noon.
    unit.last_paid = game.clock.whole();
    unit.slot = *chosen;
    game.squad.push_back(std::move(unit));
    return {};
}

base::Result<void, Refusal> swap_with_garrison(Game& game, std::uint64_t squad, std::uint64_t guard,
                                               bool stamp) {
    game::ActionScope scope(game, act::SwapWithGarrison{arg32(squad), arg32(guard), stamp});
    world::Location* l = garrison_place(game);
    if (!l) return refuse(ServiceError::NotHere);
    if (squad == 0) return refuse(ServiceError::Hero);
    if (squad >= game.squad.size()) return refuse(ServiceError::NoSuchUnit);
    units::Unit& mine = game.squad[static_cast<std::size_t>(squad)];
    if (mine.named != 0) return refuse(ServiceError::Named);
    if (game.content->rules().no_corpse_garrison && fallen(mine)) return refuse(ServiceError::Dead);
    if (guard >= l->stationed.size()) return refuse(ServiceError::NoSuchUnit);
    units::Unit& theirs = l->stationed[static_cast<std::size_t>(guard)].unit;
    std::swap(mine, theirs);
    // The first swap carries the slots along with the units; this one puts them back, so each
    // newcomer stands where the other stood. Neither list changes size, so no capacity check is
    // needed.
    std::swap(mine.slot, theirs.slot);
    // After the swap, mine is the former guard. One marked unpaid keeps his old stamp, so his
    // unpaid time goes on counting.
    if (stamp && !mine.unpaid) mine.last_paid = game.clock.whole();
    return {};
}

bool move_guard(Game& game, std::uint64_t index, formation::Slot slot) {
    game::ActionScope scope(game, act::MoveGuard{arg32(index), slot});
    world::Location* l = garrison_place(game);
    if (!l || index >= l->stationed.size() || !game.content->formation().contains(slot))
        return false;
    units::Unit& moving = l->stationed[static_cast<std::size_t>(index)].unit;
    const formation::Slot old = moving.slot;
    // A guard already standing on the wanted slot gets the mover's old one, so the two trade
    // places instead of sharing one.
    for (std::size_t i = 0; i < l->stationed.size(); ++i) {
        if (i != index && l->stationed[i].unit.slot == slot) {
            l->stationed[i].unit.slot = old;
            break;
        }
    }
    moving.slot = slot;
    return true;
}

base::Result<void, Refusal> dismiss(Game& game, std::uint64_t squad) {
    game::ActionScope scope(game, act::Dismiss{arg32(squad)});
    if (squad == 0) return refuse(ServiceError::Hero);
    if (squad >= game.squad.size()) return refuse(ServiceError::NoSuchUnit);
    const auto at = game.squad.begin() + static_cast<std::ptrdiff_t>(squad);
    // Both values are read before the erase, which invalidates the iterator.
    const bool alive = at->hp > 0;
    const content::UnitId kind = at->def;
    game.squad.erase(at);
    // Removing a fallen unit leaves no entry in the chronicle.
    if (alive) game.chronicle.record(game.clock.whole(), chronicle::Dismissed{kind.value, 1});
    return {};
}

}  // namespace rules::town
