/*
 * Carries out the player's actions on the game: hiring, trading, drinking, equipping, promoting,
 * moving units and changing the formation. Each of them opens an ActionScope with its arguments
 * before checking them, so refused calls pass through it too. The checks come before the changes,
 * and the usual refusal returns with squad, pack and purse untouched. Indexes arrive as 64-bit
 * numbers and are compared with the list's size before they are narrowed. Changes to worn items go
 * through Unit::follow_max, and a new formation through reseat_all.
 */
#include "rules/day/actions.h"

#include "base/num.h"
#include "rules/day/buildings.h"
#include "rules/economy/prices.h"
#include "rules/game/action.h"
#include "rules/game/settings.h"

#include <algorithm>
#include <memory>

namespace rules::game {
namespace {

namespace act = recording::actions;

// Saturates instead of wrapping, so an index of 4294967297 is recorded as 4294967295 and not as a
// plausible 1.
std::uint32_t arg32(std::uint64_t v) {
    return base::sat_narrow<std::uint32_t>(v);
}

// The item in a pack cell, if the cell exists and holds one.
std::optional<content::ItemId> cell_item(const Game& game, std::uint64_t cell) {
    if (cell >= game.pack.cells.size()) return std::nullopt;
    return game.pack.cells[static_cast<std::size_t>(cell)];
}

}  // namespace

// Gives the price and whether it is paid in mana; a cost below 1 counts as free, so hiring never
// adds to the purse.
std::pair<std::int32_t, bool> hire_price(const Game& game, content::UnitId kind) {
    const std::int32_t cost = game.content->unit(kind).cost;
    return {cost < 1 ? 0 : cost, game.content->paid_in_mana(kind)};
}

// Refuses in a fixed order: not offered here, no room, too poor. Payment, stock and the new unit
// follow only after all three have passed.
base::Result<void, HireError> hire(Game& game, content::UnitId kind) {
    ActionScope scope(game, act::Hire{kind.value});
    if (!game.location || *game.location >= game.world.locations.size()) {
        return base::err(HireError::NotOffered);
    }
    world::Location& place = game.world.locations[static_cast<std::size_t>(*game.location)];
    bool offered = false;
    if (place.hires(*game.content)) {
        // An entry without a stock number is unlimited. A kind may be listed more than once, and
        // one entry with stock left is enough.
        for (const auto& r : place.recruits) {
            offered = offered || (r.unit == kind && (!r.stock || *r.stock > 0));
        }
    }
    // A place that hires all types lists kinds unchecked: one the content
    // lacks has no price or hit points and is not offered.
    if (!offered || !game.content->try_unit(kind)) return base::err(HireError::NotOffered);
    std::vector<formation::Slot> taken;
    for (const auto& u : game.squad) taken.push_back(u.slot);
    const formation::Formation f = game.content->formation();
    const auto cols = f.col_order();
    const auto slot = f.first_free(taken, cols);
    // Both limits are needed: the formation may have a free slot when the squad is at its maximum
    // size, and the other way round.
    if (!slot || game.squad.size() >= max_squad(game)) return base::err(HireError::SquadFull);
    const auto [price, in_mana] = hire_price(game, kind);
    // A reference, so that the test and the payment below work on the same purse; a lack of mana
    // is also reported as NotEnoughGold.
    std::int32_t& purse = in_mana ? game.mana : game.gold;
    if (purse < price) return base::err(HireError::NotEnoughGold);
    purse -= price;
    // The first entry of the kind with stock left gives one up, so that no
    // stock goes below zero.
    for (auto& r : place.recruits) {
        if (r.unit != kind || (r.stock && *r.stock <= 0)) continue;
        if (r.stock) --*r.stock;
        break;
    }
    units::Unit unit;
    unit.def = kind;
    unit.level = 1;
    unit.xp = 0;
    // Base hits below 1 still give 1 hit point, as in Unit::make, so that a recruit does not join
    // dead.
    unit.hp = std::max(game.content->unit(kind).hits, 1);
    unit.slot = *slot;
    unit.last_paid = game.clock.whole();
    unit.wage_kind = content::WageKind::Recruit;
    game.squad.push_back(std::move(unit));
    game.chronicle.record(game.clock.whole(), chronicle::Hired{kind.value, 1});
    return {};
}

// `good` is a position in the list market_here returns, not an item id.
base::Result<content::ItemId, TradeError> buy(Game& game, std::uint64_t good) {
    ActionScope scope(game, act::Buy{arg32(good)});
    const auto goods = market_here(game);
    if (!goods) return base::err(TradeError::NoMarket);
    if (good >= goods->size()) return base::err(TradeError::NoSuchItem);
    // The id is copied out before shop.take changes the stock that the position refers to.
    const content::ItemId item((*goods)[static_cast<std::size_t>(good)]);
    const std::int32_t price = economy::buy_price(game, item);
    if (game.gold < price) return base::err(TradeError::NotEnoughGold);
    // The location and shop are dereferenced unchecked, relying on market_here having found a
    // market at the current place.
    auto& shop = *game.world.locations[static_cast<std::size_t>(*game.location)].shop;
    shop.take(static_cast<std::size_t>(good));
    // A negative price would add gold: the purse only ever goes down to 0.
    game.gold = std::max(0, game.gold - std::max(price, 0));
    game.pack.add(item);
    game.chronicle.record(game.clock.whole(), chronicle::ArtefactBought{item.value});
    game.scan_on_close = true;
    return item;
}

base::Result<std::int32_t, TradeError> sell(Game& game, std::uint64_t cell) {
    ActionScope scope(game, act::Sell{arg32(cell)});
    if (!market_here(game)) return base::err(TradeError::NoMarket);
    const auto item = cell_item(game, cell);
    if (!item) return base::err(TradeError::NoSuchItem);
    if (!economy::can_sell(game, *item)) return base::err(TradeError::NotForSale);
    const std::int32_t amount = economy::sell_price(game, *item);
    // Empties the first cell holding an equal item, which need not be the one asked for: with the
    // same item in cells 2 and 7, selling cell 7 clears cell 2.
    for (std::size_t i = 0; i < game.pack.cells.size(); ++i) {
        if (game.pack.cells[i] == item) {
            game.pack.set(i, std::nullopt);
            break;
        }
    }
    game.gold = base::saturating_add(game.gold, amount);
    game.scan_on_close = true;
    return amount;
}

base::Result<void, EquipError> drink(Game& game, std::uint64_t squad, std::uint64_t cell) {
    ActionScope scope(game, act::Drink{arg32(squad), arg32(cell)});
    // Who was alive is noted before the potion takes effect, so that chronicle_fallen can tell who
    // died of it. The result is kept in `answer` instead of returned early, so that this call is
    // reached on every path.
    std::vector<bool> alive;
    for (const auto& u : game.squad) alive.push_back(u.hp > 0);
    base::Result<void, EquipError> answer{};
    const auto item = cell_item(game, cell);
    if (!item || squad >= game.squad.size()) {
        answer = base::err(EquipError::NoSuchItem);
    } else {
        auto& unit = game.squad[static_cast<std::size_t>(squad)];
        const auto done = items::drink(*game.content, unit, *item, game.clock.whole());
        if (done) {
            // The potion leaves the pack only when it was drunk; a refused one stays in its cell.
            game.pack.set(static_cast<std::size_t>(cell), std::nullopt);
        } else {
            answer = base::err(done.error());
        }
    }
    chronicle_fallen(game, alive);
    return answer;
}

base::Result<void, EquipError> equip(Game& game, std::uint64_t squad, std::uint64_t cell) {
    ActionScope scope(game, act::Equip{arg32(squad), arg32(cell)});
    const auto item = cell_item(game, cell);
    if (!item || squad >= game.squad.size()) return base::err(EquipError::NoSuchItem);
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    const auto worn = items::slot_for(*game.content, unit, *item);
    if (!worn) return base::err(worn.error());
    // Must be read before the item goes on, since follow_max needs the maximum the present hit
    // points belong to. A unit at 20 of 20 with an item giving 10 more ends at 30 of 30.
    const std::int32_t old_max = unit.max_hp(*game.content);
    unit.items[*worn] = *item;
    unit.follow_max(*game.content, old_max);
    game.pack.set(static_cast<std::size_t>(cell), std::nullopt);
    return {};
}

base::Result<void, EquipError> unequip(Game& game, std::uint64_t squad, std::uint64_t worn) {
    ActionScope scope(game, act::Unequip{arg32(squad), arg32(worn)});
    if (squad >= game.squad.size() || worn > 5) return base::err(EquipError::NoSuchItem);
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    auto& slot = unit.items[static_cast<std::size_t>(worn)];
    if (!slot) return base::err(EquipError::NoSuchItem);
    // Copied because `slot` refers to the cell itself, which is emptied before the item goes into
    // the pack.
    const content::ItemId item = *slot;
    const std::int32_t old_max = unit.max_hp(*game.content);
    slot.reset();
    unit.follow_max(*game.content, old_max);
    game.pack.add(item);
    return {};
}

bool promote(Game& game, std::uint64_t squad, content::UnitId kind) {
    ActionScope scope(game, act::Promote{arg32(squad), kind.value});
    // Entry 0 is the hero, who is not promoted; this is why is_hero can be passed as false below.
    if (squad == 0 || squad >= game.squad.size()) return false;
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    return unit.promote(*game.content, kind, game.experimental.keep_xp, false);
}

bool move_unit(Game& game, std::uint64_t squad, formation::Row row, std::uint8_t col) {
    ActionScope scope(game, act::MoveUnit{arg32(squad), formation::Slot{row, col}});
    if (squad >= game.squad.size()) return false;
    const formation::Slot target{row, col};
    if (!game.content->formation().contains(target)) return false;
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    const formation::Slot old = unit.slot;
    // A unit already standing on the target takes the mover's old slot, so the two swap and no
    // slot is held twice. Moving to one's own slot changes nothing.
    for (auto& other : game.squad) {
        if (other.slot == target) {
            other.slot = old;
            break;
        }
    }
    unit.slot = target;
    return true;
}

void set_formation(Game& game, bool three_rows, std::uint8_t cols) {
    ActionScope scope(game, act::SetFormation{three_rows, cols});
    // The formation stays fixed while a foe is set.
    if (game.foe) return;
    if (game.content->three_rows() == three_rows && game.content->columns() == cols) return;
    // The content is shared and const, so a changed copy takes its place instead of an edit. This
    // must come before reseat_all, which reads the formation from game.content.
    game.content =
        std::make_shared<const content::Content>(game.content->with_formation(three_rows, cols));
    game.wide_row = cols == 6 && three_rows;
    reseat_all(game);
}

// Fits the slots of all these lists to the formation in force, including inactive armies and those
// waiting to respawn. A new list of units with slots has to be added here, or it would keep
// positions of the old formation.
void reseat_all(Game& game) {
    const formation::Formation f = game.content->formation();
    world::World& w = game.world;
    f.reseat(game.squad, &units::Unit::slot);
    for (auto& l : w.locations) {
        // A stationed entry holds its slot inside its unit, so a function stands in for the member
        // pointer; it returns a reference so that reseat can change the slot itself.
        f.reseat(l.stationed, [](world::Stationed& s) -> formation::Slot& { return s.unit.slot; });
        f.reseat(l.garrison, &world::Troop::slot);
    }
    f.reseat(w.gang, &world::Troop::slot);
    for (auto& a : w.armies) f.reseat(a.troops, &world::Troop::slot);
    for (auto& a : w.inactive) f.reseat(a.troops, &world::Troop::slot);
    for (auto& r : w.respawns) f.reseat(r.army.troops, &world::Troop::slot);
}

}  // namespace rules::game
