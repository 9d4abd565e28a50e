// How the world AI tries items on troops and rates them.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

#include "rules/content/content.h"

namespace rules::world {
struct Troop;
}

namespace rules::ai {

// Something the world AI can try items on: a squad unit or a troop.
// gain_of works on a copy; wear_item puts the item on.
template <class W>
concept Wearer = requires(W& w, const W& cw, const content::Content& c, content::ItemId item,
                          std::int32_t defence) {
    { cw.gain_of(c, item, defence) } -> std::same_as<std::optional<std::int32_t>>;
    w.wear_item(c, item);
};

// Puts the item on the troop in the cell it fits, its hit points following
// the new maximum; false, and the troop unchanged, when it cannot be worn.
bool wear(const content::Content& content, world::Troop& troop, content::ItemId item);

// The troop's tactical value now: with what it wears, rated with the given
// defence; at least 1.
std::int32_t tactical_now(const content::Content& content, const world::Troop& troop,
                          std::int32_t defence);
// (bare, now): the value of the troop's kind at its level with nothing
// worn, and tactical_now.
std::pair<std::int32_t, std::int32_t> tactical_modes(const content::Content& content,
                                                     const world::Troop& troop,
                                                     std::int32_t defence);

}  // namespace rules::ai
