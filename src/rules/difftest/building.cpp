// The building window's actions as a player does them: the tab that offers
// the service is pressed first, then the window's rules operation is called
// and its cues are written.
#include <fmt/format.h>

#include <algorithm>

#include "ka/data/spells.h"
#include "rules/day/actions.h"
#include "rules/difftest/names.h"
#include "rules/difftest/runner.h"
#include "rules/economy/prices.h"
#include "rules/economy/town.h"
#include "rules/script/run.h"

namespace difftest {

namespace {

using rules::town::Tab;
using rules::world::LocationKind;

constexpr std::uint8_t tab_value(Tab t) {
    return static_cast<std::uint8_t>(t);
}

// Unpaid is the one refusal written with its price, so a service refused at 120 reads
// "Unpaid(120)"; the others are the bare variant name.
std::string refusal_name(const rules::town::Refusal& r) {
    if (r.error == rules::town::ServiceError::Unpaid) return fmt::format("Unpaid({})", r.price);
    return std::string(name_of(r.error));
}

// Null when the hero is in no location or the index lies past the world's list, so callers test it
// before use. The pointer leads into the game's own list, not to a copy.
const rules::world::Location* here(const rules::game::Game& g) {
    if (!g.location || *g.location >= g.world.locations.size()) return nullptr;
    return &g.world.locations[*g.location];
}

}  // namespace

// The guard that building actions call first. A queued dialog counts as no open window, because it
// lies over the building and has to be answered before the window takes input.
bool Runner::in_building(std::string_view op) {
    if (screen.building() && dialogs.empty()) return true;
    note(fmt::format("{}: no building window open", op));
    return false;
}

// Reaches the wanted tab by walking the offered tabs from the first one, pressing each on the way,
// so one call can write several cues. With Barracks, Market and Sanctuary offered and none open,
// wanting Market presses Barracks, then Market, and the third turn returns. From Sanctuary the
// walk is the same. If the wanted tab is already open, the first turn returns without a cue. A tab
// the place lacks is passed over silently, and the caller still goes on to its rules call.
void Runner::open_tab(std::uint8_t wanted) {
    const rules::town::Tabs tabs = rules::town::tabs_here(*game);
    if (!tabs.has(static_cast<Tab>(wanted))) return;
    const auto press = [&](Tab t) {
        sfx("InterfaceCastSpell");
        open_tab_now = tab_value(t);
        if (t == Tab::Market) {
            const rules::world::Location* l = here(*game);
            const bool goods = l && l->shop &&
                               std::any_of(l->shop->places.begin(), l->shop->places.end(),
                                           [](const auto& p) { return p.has_value(); });
            // True is the selling side, false the buying side. The market opens on its goods while
            // at least one place holds an item, and on the selling side when the shop is empty or
            // absent. buy() and sell() press the switch only if this choice was not the one they
            // need.
            market_side = !goods;
        }
    };
    for (const Tab t : tabs.view()) {
        if (open_tab_now == NO_TAB) {
            press(t);
        } else if (open_tab_now == wanted) {
            return;
        } else if (open_tab_now != tab_value(t)) {
            press(t);
        }
    }
}

void Runner::buy(std::uint64_t slot) {
    if (!in_building("buy")) return;
    open_tab(tab_value(Tab::Market));
    if (market_side) {
        sfx("InterfaceButtonDown");
        market_side = false;
    }
    const auto r = rules::game::buy(*game, slot);
    if (r) {
        sfx("Item-Gold");
    } else {
        note(fmt::format("buy {}: {}", slot, name_of(r.error())));
    }
}

void Runner::sell(std::uint64_t slot) {
    if (!in_building("sell")) return;
    open_tab(tab_value(Tab::Market));
    if (!market_side) {
        sfx("InterfaceButtonDown");
        market_side = true;
    }
    // The slot counts only the cells that can be sold, as the "sell" list in look() does, so it
    // has to be turned into a cell index. With the cells empty, sellable, unsellable, sellable,
    // slot 1 is cell 3.
    const auto& cells = game->pack.cells;
    std::optional<std::size_t> cell;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i] || !rules::economy::can_sell(*game, *cells[i])) continue;
        if (seen++ == slot) {
            cell = i;
            break;
        }
    }
    if (!cell) {
        note(fmt::format("sell {}: no such row", slot));
        return;
    }
    const auto r = rules::game::sell(*game, *cell);
    if (r) {
        sfx("Item-Gold");
    } else {
        note(fmt::format("sell {}: {}", slot, name_of(r.error())));
    }
}

void Runner::hire(std::uint64_t slot) {
    if (!in_building("hire")) return;
    open_tab(tab_value(Tab::Barracks));
    const rules::world::Location* l = here(*game);
    const rules::world::Recruit* recruit = nullptr;
    if (l) {
        // The slot is matched against the recruit's own number, not its place in the list, since
        // look() leaves out sold-out recruits without renumbering the rest. The rules call then
        // takes the unit kind.
        const auto it =
            std::find_if(l->recruits.begin(), l->recruits.end(),
                         [&](const rules::world::Recruit& r) { return r.slot == slot; });
        if (it != l->recruits.end()) recruit = &*it;
    }
    if (!recruit) {
        note(fmt::format("hire {}: no such barracks slot", slot));
        return;
    }
    const auto r = rules::game::hire(*game, recruit->unit);
    if (r) {
        sfx("Item-Gold");
        sfx("Item-Gold");
        anim("army_slot_slide");
        sfx("Card-Move");
    } else {
        note(fmt::format("hire {}: {}", slot, name_of(r.error())));
    }
}

void Runner::heal(std::uint64_t unit, bool resurrection) {
    const std::string_view name = resurrection ? "resurrect" : "heal";
    if (!in_building(name)) return;
    open_tab(tab_value(Tab::Barracks));
    // Not const, because a successful result is moved into handle() after the cues; the cues
    // therefore come before whatever the result sets off.
    auto r = resurrection ? rules::town::resurrect(*game, unit) : rules::town::heal(*game, unit);
    if (r) {
        sfx("Item-Gold");
        anim("unit_action");
        sfx("Battle-Cure");
        handle(std::move(*r));
    } else {
        note(fmt::format("{} {}: {}", name, unit, refusal_name(r.error())));
    }
}

void Runner::learn(std::uint64_t slot) {
    if (!in_building("learn")) return;
    open_tab(tab_value(Tab::Sanctuary));
    // The slot is an index into this list, which look() numbers the same way under "spells".
    const auto spells = rules::town::spells_here(*game);
    if (slot >= spells.size()) {
        note(fmt::format("learn {}: no such row", slot));
        return;
    }
    const auto r = rules::town::learn_spell(*game, spells[slot]->id);
    if (r) {
        sfx("Item-Gold");
    } else {
        note(fmt::format("learn {}: {}", slot, refusal_name(r.error())));
    }
}

void Runner::take(std::uint64_t slot) {
    if (!in_building("take")) return;
    open_tab(tab_value(Tab::Hall));
    // Without a script the list is empty, so every slot is refused below and take_hall_entry is
    // not reached.
    const std::vector<std::uint16_t> entries =
        game->script ? rules::script::hall_here(*game) : std::vector<std::uint16_t>{};
    if (slot >= entries.size()) {
        note(fmt::format("take {}: no such row", slot));
        return;
    }
    auto r = rules::script::take_hall_entry(*game, entries[slot]);
    if (r) {
        sfx("InterfaceButtonDown");
        handle(std::move(*r));
    } else {
        note(fmt::format("take {}: {}", slot, name_of(r.error())));
    }
}

void Runner::close_building() {
    // Does nothing while a dialog is up, so the window stays open and map_window() then refuses
    // its action.
    if (!screen.building() || !dialogs.empty()) return;
    const rules::world::Location* l = here(*game);
    if (l && (l->kind == LocationKind::Village || l->kind == LocationKind::Shipyard)) {
        sfx("InterfaceButtonDown");
        if (gold_on_leaving) {
            // Cleared as it is used, so the gold cue sounds once for each time the flag is set.
            gold_on_leaving = false;
            sfx("Item-Gold");
        }
    }
    // The screen and the tab state are reset before the script hears of the closing, so whatever
    // handle() brings up starts from the map. NO_TAB makes the next visit press a tab afresh.
    screen.now = Screen::Map{};
    entered_building = false;
    open_tab_now = NO_TAB;
    handle(rules::script::window_closed(*game));
}

}  // namespace difftest
