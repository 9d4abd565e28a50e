// Two full armies of twelve for whole-battle checks: blades in front, bows
// and casters behind, healers in the reserve.
#pragma once

#include "rules/battle/support.h"

namespace battle_test {

// The ids set here are the ones army() places, so dropping or renumbering a kind breaks that list.
// Kinds fight with attack_blow or shoot with attack_shot, and the two with magic_power set
// neither.
inline World army_world() {
    using ka::data::MagicSchool;
    World w;
    w.kinds = {
        {.id = 1,
         .name = "Hero",
         .hits = 60,
         .attack_blow = 9,
         .initiative = 30,
         .manevres = 2,
         .defence_blow = 3},
        {.id = 2,
         .name = "Pikeman",
         .hits = 30,
         .attack_blow = 7,
         .initiative = 20,
         .defence_blow = 4,
         .bonus = Bonus(Bonus::SpearDefense)},
        {.id = 3,
         .name = "Archer",
         .hits = 20,
         .attack_shot = 6,
         .initiative = 25,
         .defence_shot = 1},
        {.id = 4,
         .name = "Priest",
         .hits = 20,
         .initiative = 15,
         .magic_power = 18,
         .magic = MagicSchool::Life},
        {.id = 5,
         .name = "Warlock",
         .hits = 20,
         .initiative = 18,
         .magic_power = 20,
         .magic = MagicSchool::Death,
         .direction = ka::data::MagicDirection::ToEnemy},
        {.id = 6,
         .name = "Brute",
         .hits = 45,
         .attack_blow = 10,
         .initiative = 12,
         .defence_blow = 2,
         .bonus = Bonus(Bonus::Counterblow)},
        {.id = 7,
         .name = "Wolf",
         .hits = 25,
         .attack_blow = 6,
         .initiative = 35,
         .manevres = 2,
         .bonus = Bonus(Bonus::Poison)},
        {.id = 8,
         .name = "Sling",
         .hits = 18,
         .attack_shot = 5,
         .initiative = 22,
         .bonus = Bonus(Bonus::Splash)},
    };
    return w;
}

// Gives six fighters in front, four in the back row and two in the reserve. The flag changes the
// first placement alone, kind 1 when true and kind 6 when false, so the two armies differ by one
// fighter.
inline std::vector<Placed> army(bool hero) {
    return {
        {hero ? 1u : 6u, Row::Front, 0},
        {2, Row::Front, 1},
        {6, Row::Front, 2},
        {7, Row::Front, 3},
        {2, Row::Front, 4},
        {7, Row::Front, 5},
        {3, Row::Back, 1},
        {5, Row::Back, 2},
        {8, Row::Back, 3},
        {3, Row::Back, 4},
        {4, Row::Reserve, 2},
        {4, Row::Reserve, 3},
    };
}

// One step of a plain policy: the active fighter's first option, else a pass.
inline bool step(Battle& b) {
    // False means that nothing was done, which is what ends a loop of the form while (step(b)).
    if (!b.running() || !b.active) return false;
    const std::size_t a = *b.active;
    const auto options = b.all_options(a);
    if (options.empty()) {
        b.pass();
    } else {
        // Takes the middle of the list: five options give index 2, a single one gives index 0. The
        // empty check above keeps the index in range.
        const auto& [target, kind] = options[options.size() / 2];
        // A refused action is replaced by a pass, so a step that returns true has given the battle
        // some command.
        if (!b.act_with(target, kind)) b.pass();
    }
    return true;
}

}  // namespace battle_test
