/*
 * Steps the shared random state to pick a track other than the current one and then, except for
 * track 5, steps it once more for the playing time.
 */
#include "rules/world/music.h"

namespace rules::music {

namespace {

// One step of the generator, traced first with the given bound; the new
// state's bits 16 and up.
std::uint32_t step(rng::Rng& rng, std::int32_t bound, const std::source_location& at) {
    auto& log = rng::trace::DRAWS.slot();
    if (log) log->push_back(rng::trace::Draw{at, rng.state, bound});
    rng.state = rng.state * 214013u + 2531011u;
    return rng.state >> 16;
}

}  // namespace

std::pair<std::uint64_t, std::uint32_t> rotate(std::uint64_t current, rng::Rng& rng,
                                               std::source_location at) {
    std::uint64_t track = 0;
    do {
        track = step(rng, 8, at) & 7u;
    } while (track == current);
    std::uint32_t base = 0;
    std::int32_t bound = 0;
    switch (track) {
        case 1:
        case 3:
        case 4:
            base = 90000;
            bound = 90000;
            break;
        case 5:
            return {track, 80000};
        case 6:
            base = 60000;
            bound = 60000;
            break;
        default:  // 0, 2 and 7
            base = 40000;
            bound = 50000;
            break;
    }
    // Every bound above exceeds 32767, the largest masked draw, so a remainder by it would change
    // nothing. Track 1 plays 90000 to 122767 ms, track 0 40000 to 72767.
    return {track, base + (step(rng, bound, at) & 0x7fffu)};
}

}  // namespace rules::music
