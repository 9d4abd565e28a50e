// Restocking a location's market from the content's items, by price bands
// from dear to cheap, with every draw from the game's generator.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace rules::game {
struct Game;
}

namespace rules::economy {

// A pool of item ids to draw from; removing an entry moves the last live
// entry into its place.
struct Candidates {
    std::vector<std::uint32_t> ids;
    std::size_t live = 0;

    static Candidates of(std::vector<std::uint32_t> ids);
    void remove(std::size_t entry);
    bool operator==(const Candidates&) const = default;
};

// The price band (upper, lower) of good i (from 1) of n between lo and hi:
// each band starts where the previous one (lower bound g) ended, unless the
// previous band was widened.
std::pair<std::int32_t, std::int32_t> price_band(std::int32_t i, std::int32_t n, std::int32_t lo,
                                                 std::int32_t hi, bool church, bool widened,
                                                 std::int32_t g);

// Refills the location's shop when its timer is due; on every call, empties
// the places holding items the content does not know. A location without a
// shop is left alone.
void restock_market(game::Game& game, std::uint64_t location);

}  // namespace rules::economy
