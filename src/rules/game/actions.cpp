/*
 * Carries out the player's orders on the squad, the pack and the formation. The functions open an
 * ActionScope before checking their arguments, then test the 64-bit indexes against the current
 * sizes and only afterwards narrow them to index a vector. Item changes go through the unit first
 * and reach the pack last, so a refusal returns with the pack as it was.
 */
#include "rules/game/actions.h"

#include "base/num.h"
#include "rules/game/action.h"
#include "rules/game/settings.h"

#include <cmath>
#include <memory>

namespace rules::game {
namespace {

namespace act = recording::actions;

// Narrows only the recorded copy of an index; the checks use the full value. An index too large
// for 32 bits is held at the limit, so 4294967296 is not recorded as 0, the hero.
std::uint32_t arg32(std::uint64_t v) {
    return base::sat_narrow<std::uint32_t>(v);
}

// The clock's whole minutes: truncated, 0 when negative or not a number.
std::uint64_t now_minute(const Game& game) {
    return base::sat_cast<std::uint64_t>(std::trunc(game.clock.minutes));
}

// The item in a pack cell, if the cell exists and holds one.
std::optional<content::ItemId> cell_item(const Game& game, std::uint64_t cell) {
    if (cell >= game.pack.cells.size()) return std::nullopt;
    return game.pack.cells[static_cast<std::size_t>(cell)];
}

// Built afresh from the content at each call, so it follows a layout that set_formation has just
// installed.
formation::Formation current_formation(const Game& game) {
    return formation::Formation{game.content->three_rows(), game.content->columns()};
}

}  // namespace

base::Result<void, EquipError> drink(Game& game, std::uint64_t squad, std::uint64_t cell) {
    ActionScope scope(game, act::Drink{arg32(squad), arg32(cell)});
    const auto item = cell_item(game, cell);
    if (!item || squad >= game.squad.size()) return base::err(EquipError::NoSuchItem);
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    const auto done = items::drink(*game.content, unit, *item, now_minute(game));
    if (!done) return base::err(done.error());
    game.pack.set(static_cast<std::size_t>(cell), std::nullopt);
    return {};
}

base::Result<void, EquipError> equip(Game& game, std::uint64_t squad, std::uint64_t cell) {
    ActionScope scope(game, act::Equip{arg32(squad), arg32(cell)});
    const auto item = cell_item(game, cell);
    if (!item || squad >= game.squad.size()) return base::err(EquipError::NoSuchItem);
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    const auto worn = items::slot_for(*game.content, unit, *item);
    if (!worn) return base::err(worn.error());
    // Read before the item goes on, because follow_max needs the maximum from before the change to
    // adjust the hit points.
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
    // `slot` refers into the unit, so the id is copied before the reset empties it; the pack
    // receives the copy.
    const content::ItemId item = *slot;
    const std::int32_t old_max = unit.max_hp(*game.content);
    slot.reset();
    unit.follow_max(*game.content, old_max);
    game.pack.add(item);
    return {};
}

bool promote(Game& game, std::uint64_t squad, content::UnitId kind) {
    ActionScope scope(game, act::Promote{arg32(squad), kind.value});
    if (squad == 0 || squad >= game.squad.size()) return true;
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    return !unit.promote(*game.content, kind, game.experimental.keep_xp, false);
}

bool move_unit(Game& game, std::uint64_t squad, formation::Row row, std::uint8_t col) {
    ActionScope scope(game, act::MoveUnit{arg32(squad), static_cast<std::uint8_t>(row), col});
    if (squad >= game.squad.size()) return false;
    const formation::Slot target{row, col};
    if (!current_formation(game).contains(target)) return false;
    auto& unit = game.squad[static_cast<std::size_t>(squad)];
    // Whoever stands on the target takes the mover's old slot, so no two units end up sharing one.
    // A move onto the unit's own slot finds the unit itself and changes nothing.
    const formation::Slot old = unit.slot;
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
    if (game.foe) return;
    if (game.content->three_rows() == three_rows && game.content->columns() == cols) return;
    game.content =
        std::make_shared<const content::Content>(game.content->with_formation(three_rows, cols));
    game.wide_row = cols == 6 && three_rows;
    // Must follow the content swap: reseat_all takes its layout from game.content and would
    // otherwise seat the squad by the old rows and columns.
    reseat_all(game);
}

void reseat_all(Game& game) {
    const formation::Formation f = current_formation(game);
    f.reseat(game.squad, &units::Unit::slot);
}

}  // namespace rules::game
