/*
 * Names the sound cues and drains their queue. Screens append through `cue`; `take_cues` empties
 * the calling thread's list and drops repeats by `same`, and `key` then turns what is left into an
 * effect name for lookup. Cues queued on one thread are not seen by another.
 */
#include "ui/audio/cue.h"

#include <fmt/format.h>

#include "ka/data/items.h"

namespace ui::audio {

std::string Cue::key() const {
    switch (kind) {
        case Kind::ButtonDown:
            return "InterfaceButtonDown";
        case Kind::PanelDown:
            return "InterfacePanelDown";
        case Kind::MenuPress:
            return "MainMenuPress";
        case Kind::MenuSelect:
            return "MainMenuSelect-1";
        case Kind::CastSpell:
            return "InterfaceCastSpell";
        case Kind::SpellGood:
            return "Spell-Good";
        case Kind::SpellEvil:
            return "Spell-Evil";
        case Kind::GlobalBattle:
            return "Global-Battle";
        case Kind::GlobalEvent:
            // Any value is folded onto the three chords: 0 gives 1, 2 gives 3, and 3 gives 1
            // again.
            return fmt::format("Global-Event-{}", value % 3 + 1);
        case Kind::CardMove:
            return "Card-Move";
        case Kind::UnitUpgrade:
            return "Unit-Upgrade";
        case Kind::BattleFight:
            return "Battle-Fight";
        case Kind::BattleShoot:
            return "Battle-Shoot";
        case Kind::BattleStrike:
            return "Battle-Strike";
        case Kind::BattleCure:
            return "Battle-Cure";
        case Kind::BattleBless:
            return "Battle-Bless";
        case Kind::BattleSorcery:
            return "Battle-Sorcery";
        case Kind::Item: {
            // Values past the ten item types name the plain item.
            const auto type = static_cast<ka::data::ArtefactType>(value > 9 ? 9 : value);
            return fmt::format("Item-{}", ka::data::to_string(type));
        }
        case Kind::ItemGold:
            return "Item-Gold";
        case Kind::Triumph:
            return "BkgTriumph";
    }
    // Reached only when `kind` holds a number outside the enum; the key is then empty.
    return {};
}

bool Cue::same(const Cue& other) const {
    if (kind != other.kind) return false;
    // Other kinds make no use of `value` in `key`, so a difference there does not make two cues
    // distinct.
    return (kind != Kind::GlobalEvent && kind != Kind::Item) || value == other.value;
}

void cue(Cue::Kind kind, std::uint8_t value) {
    CUES.slot().push_back(Cue{kind, value});
}

std::vector<Cue> take_cues() {
    std::vector<Cue> all;
    // The swap leaves the slot empty at once and moves no cue one by one.
    all.swap(CUES.slot());
    std::vector<Cue> out;
    out.reserve(all.size());
    for (const Cue& c : all) {
        bool seen = false;
        // Compares against what was kept so far, so the first of each stays in its place:
        // CardMove, ItemGold, CardMove becomes CardMove, ItemGold.
        for (const Cue& o : out) seen = seen || o.same(c);
        if (!seen) out.push_back(c);
    }
    all.clear();
    CUES.slot().swap(all);  // keep the storage for the next frame
    return out;
}

}  // namespace ui::audio
