/*
 * Moves one item at a time between the pack, the worn cells and game.held_item, the single hand
 * these actions share. Each action opens an ActionScope before its checks, then validates, moves
 * the item and updates the hand last, so a refusal leaves the item held. held_refusal asks the
 * questions of give_held without a scope, and tries a potion on a copy of the unit.
 */
#include "rules/game/hero_pack.h"

#include <cstddef>

#include "base/num.h"
#include "rules/game/action.h"

namespace rules::items {
namespace {

using ka::data::ArtefactType;

bool is_potion(const content::Content& content, ItemId item) {
    const ka::data::ArtefactDef* d = content.try_item(item);
    return d != nullptr && d->artefact_type == ArtefactType::Potion;
}

// Empties a worn cell, letting the hit points follow; the item it held.
ItemId take_off(const content::Content& content, units::Unit& unit, std::size_t cell) {
    const ItemId item = *unit.items[cell];
    // The old maximum is read while the item is still worn, because follow_max needs it once the
    // cell is empty.
    const std::int32_t old_max = unit.max_hp(content);
    unit.items[cell].reset();
    unit.follow_max(content, old_max);
    return item;
}

}  // namespace

PressOutcome press_pack(game::Game& game, std::uint32_t cell) {
    game::ActionScope scope(game, recording::actions::PressPack{cell});
    pack::Pack& pack = game.pack;
    const std::size_t i = cell;
    if (i < pack.cells.size()) {
        // A copy, because pack.set below overwrites the cell while its old item still has to go
        // into the hand.
        const pack::Cell here = pack.cells[i];
        if (!game.held_item) {
            if (!here) return Nothing{};
            pack.set(i, std::nullopt);
            game.held_item = here->value;
            return PickedUp{*here};
        }
        const ItemId held(*game.held_item);
        pack.set(i, held);
        if (here) {
            game.held_item = here->value;
            return Swapped{held, *here};
        }
        game.held_item.reset();
        return PutDown{held};
    }
    // Cells past the end are taken as empty: with an item held, cell 65535 is the last one
    // accepted, and an empty hand finds nothing to pick up.
    if (!game.held_item || cell >= PACK_CELL_LIMIT) return Nothing{};
    const ItemId held(*game.held_item);
    pack.set(i, held);
    game.held_item.reset();
    return PutDown{held};
}

PressOutcome press_worn(game::Game& game, std::uint32_t squad, std::uint32_t cell) {
    game::ActionScope scope(game, recording::actions::PressWorn{squad, cell});
    if (cell > 5 || squad >= game.squad.size()) return Nothing{};
    const content::Content& content = *game.content;
    units::Unit& unit = game.squad[squad];
    std::optional<ItemId>& slot = unit.items[cell];
    // With `personal` at 2, cells 0 and 1 of a living unit stay as they are once filled; an empty
    // one passes this test, and so does any cell of a unit without hit points.
    if (slot && unit.hp > 0 && cell < unit.personal) return Nothing{};
    if (!game.held_item) {
        if (!slot) return Nothing{};
        const ItemId taken = take_off(content, unit, cell);
        game.held_item = taken.value;
        return PickedUp{taken};
    }
    const ItemId held(*game.held_item);
    const auto cell8 = static_cast<std::uint8_t>(cell);
    if (slot) {
        // take_off changes both the cell and the hit points, so the whole unit is kept and put
        // back if the held item does not fit.
        const units::Unit before = unit;
        const ItemId taken = take_off(content, unit, cell);
        const auto fits = slot_for(content, unit, held);
        if (!fits) {
            unit = before;
            return Refused{fits.error()};
        }
        // Into the pressed cell, whichever cell slot_for would pick.
        put_on(content, unit, cell8, held);
        game.held_item = taken.value;
        return Swapped{held, taken};
    }
    const auto fits = slot_for(content, unit, held);
    if (!fits) return Refused{fits.error()};
    put_on(content, unit, cell8, held);
    game.held_item.reset();
    return PutDown{held};
}

GiveOutcome give_held(game::Game& game, std::uint32_t squad) {
    game::ActionScope scope(game, recording::actions::GiveHeld{squad});
    if (!game.held_item || squad >= game.squad.size()) return Refused{EquipError::NoSuchItem};
    const content::Content& content = *game.content;
    const ItemId held(*game.held_item);
    // Without this test an unknown item given to squad 0 would reach the pack, since is_potion
    // answers false for it.
    if (content.try_item(held) == nullptr) return Refused{EquipError::NoSuchItem};
    units::Unit& unit = game.squad[squad];
    // Tested before the squad 0 case, so the hero drinks a potion instead of packing it.
    if (is_potion(content, held)) {
        const auto change = drink(content, unit, held, game.clock.whole());
        if (!change) return Refused{change.error()};
        game.held_item.reset();
        return Drunk{*change};
    }
    if (squad == 0) {
        game.pack.add(held);
        game.held_item.reset();
        return Packed{};
    }
    const auto fits = slot_for(content, unit, held);
    if (!fits) return Refused{fits.error()};
    put_on(content, unit, *fits, held);
    game.held_item.reset();
    return Worn{};
}

void drop_held(game::Game& game) {
    game::ActionScope scope(game, recording::actions::DropHeld{});
    if (!game.held_item) return;
    game.pack.add(ItemId(*game.held_item));
    game.held_item.reset();
}

std::optional<EquipError> held_refusal(const game::Game& game, std::uint32_t squad) {
    if (!game.held_item) return std::nullopt;
    const content::Content& content = *game.content;
    const ItemId held(*game.held_item);
    if (squad >= game.squad.size() || content.try_item(held) == nullptr) {
        return EquipError::NoSuchItem;
    }
    const units::Unit& unit = game.squad[squad];
    if (is_potion(content, held)) {
        // drink works on the unit it is given, so the trial copy takes the effect and the squad's
        // unit stays unchanged.
        units::Unit trial = unit;
        const auto change = drink(content, trial, held, game.clock.whole());
        if (!change) return change.error();
        return std::nullopt;
    }
    if (squad == 0) return std::nullopt;
    const auto fits = slot_for(content, unit, held);
    if (!fits) return fits.error();
    return std::nullopt;
}

}  // namespace rules::items
