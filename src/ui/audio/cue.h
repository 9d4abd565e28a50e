// Sound cues: screens queue what should sound; the engine plays each
// frame's cues once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/local.h"

namespace ui::audio {

struct Cue {
    enum class Kind : std::uint8_t {
        ButtonDown,
        PanelDown,
        MenuPress,
        MenuSelect,
        CastSpell,
        SpellGood,
        SpellEvil,
        GlobalBattle,
        GlobalEvent,  // value: the chord number
        CardMove,
        UnitUpgrade,
        BattleFight,
        BattleShoot,
        BattleStrike,
        BattleCure,
        BattleBless,
        BattleSorcery,
        Item,  // value: the item type's position
        ItemGold,
        Triumph,
    };
    Kind kind = Kind::ButtonDown;
    std::uint8_t value = 0;

    // The name of the sound table's effect entry.
    std::string key() const;
    // The same kind and, for GlobalEvent and Item, the same value.
    bool same(const Cue& other) const;
};

// The calling thread's queued cues, in order.
inline constinit local::Local<std::vector<Cue>> CUES{[] { return std::vector<Cue>{}; }};
// The cue that sounds when the current press ends; a later store wins.
inline constinit local::Local<std::optional<Cue>> ON_RELEASE{[] { return std::optional<Cue>{}; }};

// Queues a cue on the calling thread.
void cue(Cue::Kind kind, std::uint8_t value = 0);

// The whole list, emptied, with repeats after the first of each left out.
std::vector<Cue> take_cues();

}  // namespace ui::audio
