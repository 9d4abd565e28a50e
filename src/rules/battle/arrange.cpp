// The arranging phase and the player's cell commands.
#include "base/panic.h"
#include "rules/battle/battle.h"
#include "rules/battle/internal.h"
#include "rules/hook/hook.h"

#include <algorithm>

namespace rules::battle {

using namespace detail;
namespace rec = recording::actions;
using recording::hook::EngineScope;

namespace {

// A cell as an act records it; a row past the grid stays as given.
formation::Slot slot_of(std::uint8_t row, std::uint8_t col) {
    return formation::Slot{static_cast<formation::Row>(row), col};
}

}  // namespace

// Both cells are looked up before any position changes, so a move onto an occupied cell becomes a
// swap. Moving a fighter onto its own cell changes nothing and still yields Done.
MoveCode Battle::move_card(std::uint8_t from_row, std::uint8_t from_col, std::uint8_t to_row,
                           std::uint8_t to_col) {
    // The scope is opened ahead of the checks, so refused calls pass through it too.
    const rec::Scope scope =
        rec::battle_scope(rec::MoveCard{slot_of(from_row, from_col), slot_of(to_row, to_col)});
    if (!arranging) return MoveCode::Nothing;
    // The row bound is tested first, so contains is not asked about a row past the grid.
    if (to_row > 2 || !formation.contains(static_cast<formation::Row>(to_row), to_col)) {
        return MoveCode::Refused;
    }
    const Cell to{to_row, to_col};
    // A benched fighter's cell stays held, which keeps it free for that fighter's return.
    if (std::find(held_cells.begin(), held_cells.end(), to) != held_cells.end()) {
        return MoveCode::Refused;
    }
    const auto moving = at(Team::Player, from_row, from_col);
    if (!moving) return MoveCode::Refused;
    if (const auto there = at(Team::Player, to_row, to_col)) {
        fighters[*there].row = from_row;
        fighters[*there].col = from_col;
    }
    fighters[*moving].row = to_row;
    fighters[*moving].col = to_col;
    return MoveCode::Done;
}

// Both directions shift the indexes of later fighters, so an index taken before a successful call
// may name someone else afterwards.
bool Battle::sit_out(std::uint32_t source, bool out) {
    const rec::Scope scope = rec::battle_scope(rec::SitOut{source, out});
    if (source == 0 || !arranging) return false;
    if (out) {
        const auto it = std::find_if(fighters.begin(), fighters.end(), [&](const Fighter& f) {
            return f.team == Team::Player && f.source == source;
        });
        if (it == fighters.end()) return false;
        Fighter f = std::move(*it);
        fighters.erase(it);
        held_cells.push_back({f.row, f.col});
        // Keeps the bench ascending by source: with 2 and 7 benched, 5 goes in between them.
        const auto place = std::find_if(bench.begin(), bench.end(), [&](const Fighter& b) {
            return b.source && *b.source >= source;
        });
        bench.insert(place, std::move(f));
        return true;
    }
    const auto it = std::find_if(bench.begin(), bench.end(),
                                 [&](const Fighter& f) { return f.source == source; });
    if (it == bench.end()) return false;
    Fighter f = std::move(*it);
    bench.erase(it);
    // The fighter still carries the row and column it left with, so the hold is found by that cell
    // and released.
    const auto held = std::find(held_cells.begin(), held_cells.end(), Cell{f.row, f.col});
    if (held != held_cells.end()) held_cells.erase(held);
    // Goes in ahead of the first enemy or the first higher source, so a returning fighter doesn't
    // land behind the enemies.
    const auto place = std::find_if(fighters.begin(), fighters.end(), [&](const Fighter& g) {
        return g.team == Team::Enemy || (g.source && *g.source > source);
    });
    fighters.insert(place, std::move(f));
    return true;
}

MoveCode Battle::move_active(std::uint8_t row, std::uint8_t col) {
    const rec::Scope scope = rec::battle_scope(rec::MoveActive{slot_of(row, col)});
    const auto [may, a] = active_fighter();
    if (!may) return MoveCode::NotNow;
    const std::vector<Cell> open = moves(*a);
    if (std::find(open.begin(), open.end(), Cell{row, col}) == open.end()) return MoveCode::Refused;
    // When the action doesn't start, the fighter stays put, yet the action is still finished and
    // Done returned.
    if (start_action(*a)) {
        Fighter& f = fighters[*a];
        // Must be compared before the row is overwritten. Only crossing into or out of row 2
        // clears ready: 1 to 2 does, 0 to 1 does not.
        if ((f.row == 2) != (row == 2)) f.ready = false;
        f.row = row;
        f.col = col;
        if (log_on) say(line(i18n::tr("{name} moves"), {{"name", f.name}}));
    }
    finish_action(*a);
    return MoveCode::Done;
}

// An empty result has three causes: no fighter may act, no option exists on the own cell and the
// turn was passed, or the act gave no report.
std::optional<ActReport> Battle::own_cell() {
    const rec::Scope scope = rec::battle_scope(rec::OwnCell{});
    const auto [may, a] = active_fighter();
    if (!may) return std::nullopt;
    const Fighter& f = fighters[*a];
    const auto k = option_at(*a, f.row, f.col, *a);
    if (!k) {
        do_pass();
        return std::nullopt;
    }
    auto report = do_act_with(*a, *k);
    if (!report) return std::nullopt;
    return std::move(*report);
}

void Battle::retitle(std::shared_ptr<const content::Content> fresh) {
    base::check(fresh != nullptr, "battle: no content");
    // Names are read through fresh, so this loop has to run before the pointer is moved into
    // content.
    for (Fighter& f : fighters) f.name = fresh->unit(content::UnitId(f.def)).name;
    content = std::move(fresh);
}

}  // namespace rules::battle
