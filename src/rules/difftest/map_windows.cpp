// The windows over the world map: casting from the spell book and putting
// items on units in the army window.
#include <fmt/format.h>

#include <iterator>

#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "rules/day/actions.h"
#include "rules/day/buildings.h"
#include "rules/day/casting.h"
#include "rules/difftest/names.h"
#include "rules/difftest/runner.h"
#include "rules/items/items.h"

namespace difftest {

namespace {

// The value is the index, so NAMES has to follow the order of EquipError. A value past the end
// falls back to "NoSuchItem".
std::string_view equip_error_name(rules::items::EquipError e) {
    static constexpr std::string_view NAMES[] = {
        "NoFreeSlot",  "SameType",   "SecondWeapon", "WrongClass", "Unholy",
        "WrongSchool", "NotAllowed", "NotWearable",  "Dead",       "NotAPotion",
        "PotionLimit", "PackFull",   "NoSuchItem"};
    const auto i = static_cast<std::size_t>(e);
    return i < std::size(NAMES) ? NAMES[i] : "NoSuchItem";
}

}  // namespace

// Gets the player to the open map before cast() or equip(). The building is closed first, with its
// cues and the script's answer, and only then is the screen tested, since that answer may have put
// up a dialog. True also promises that game is set, which both callers rely on.
bool Runner::map_window(std::string_view op) {
    close_building();
    if (screen.map() && dialogs.empty() && game && !game->foe) {
        sfx("InterfacePanelDown");
        return true;
    }
    note(fmt::format("{}: the map takes no input now", op));
    return false;
}

// Checks the book entry and the target, has the rules begin the cast, then writes the cues for the
// outcome.
void Runner::cast(std::uint64_t slot, std::optional<std::int32_t> army) {
    if (!map_window("cast")) return;
    rules::game::Game& g = *game;
    const ka::data::SpellDef* def =
        slot < g.spells.size() ? g.content->spell(g.spells[slot]) : nullptr;
    if (!def) {
        note(fmt::format("cast {}: no such book entry", slot));
        return;
    }
    const bool on_army = def->target == ka::data::SpellTarget::Enemy ||
                         def->target == ka::data::SpellTarget::OneEnemy;
    rules::magic::CastTarget target = rules::magic::Own{};
    if (on_army) {
        const rules::world::Army* found = nullptr;
        // Only numbers from 0 to 255 are looked for. The first army with that id is taken, and the
        // rules are given its uid, not the id from the action.
        if (army && *army >= 0 && *army <= 255) {
            for (const rules::world::Army& a : g.world.armies) {
                if (a.id == *army) {
                    found = &a;
                    break;
                }
            }
        }
        if (!found) {
            note(fmt::format("cast {}: the spell needs a target army on the map", slot));
            return;
        }
        target = rules::magic::ArmyTarget{found->uid};
    }
    const auto r = rules::magic::begin_cast(g, def->id, target);
    if (!r) {
        note(fmt::format("cast {}: {}", slot, name_of(r.error())));
        return;
    }
    sfx("InterfaceCastSpell");
    // The result has three forms: an error, handled above; a success without a value, when the
    // cast is still being read; and a success with an outcome.
    const bool reading = !r->has_value();
    // The order of the cues differs: a spell on an army waits before the view turns to it, any
    // other spell turns the view first.
    if (on_army) {
        if (reading) anim("wait", "cast");
        anim("look_at_army");
    } else {
        anim("look_at_army");
        if (reading) anim("wait", "cast");
    }
    // The test of reading has to come first, because the double dereference needs the inner value.
    // An outcome other than Done gets no spell effect.
    if (!reading && std::holds_alternative<rules::magic::Done>(**r)) {
        anim("world_spell");
        sfx(on_army ? "Spell-Evil" : "Spell-Good");
    }
}

void Runner::equip(std::uint64_t slot, std::uint64_t unit) {
    if (!map_window("equip")) return;
    rules::game::Game& g = *game;
    std::optional<std::size_t> cell;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < g.pack.cells.size(); ++i) {
        if (!g.pack.cells[i]) continue;
        // Counts filled cells, as the "pack" list does, to turn the slot into a cell index.
        if (seen++ == slot) {
            cell = i;
            break;
        }
    }
    if (!cell) {
        note(fmt::format("equip {} on {}: no such pack item", slot, unit));
        return;
    }
    // Fetched while the cell still holds the item, because the sound after a successful equip is
    // named after the item's type.
    const ka::data::ArtefactDef* def = g.content->try_item(*g.pack.cells[*cell]);
    // Called even when the item turns out to be unknown: the window has been opened by then,
    // whatever follows.
    rules::game::army_window_opened(g);
    if (!def) {
        note(fmt::format("equip {} on {}: {}", slot, unit,
                         equip_error_name(rules::items::EquipError::NoSuchItem)));
        return;
    }
    const auto r = rules::game::equip(g, unit, *cell);
    if (r) {
        const std::string sound = fmt::format("Item-{}", ka::data::to_string(def->artefact_type));
        sfx(sound);
        sfx(sound);
    } else {
        note(fmt::format("equip {} on {}: {}", slot, unit, equip_error_name(r.error())));
    }
}

}  // namespace difftest
