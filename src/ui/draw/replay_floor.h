// The replay-floor sprite pass (the lab switch replay-floor): when the world
// map's sprites would be drawn exactly as in the last frame, that frame's
// recorded draw calls are replayed instead of being built again.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "gfx/batch.h"
#include "runtime/local.h"
#include "ui/draw/sharp.h"

namespace ui::replay_floor {

// The key of the last recorded sprite pass and its draw calls.
struct Last {
    std::uint64_t key = 0;
    std::optional<gfx::BatchSave> batch;
};
inline constinit local::Local<Last> LAST{[] { return Last{}; }};

namespace detail {
// Replays the kept batch when the switch is on, nothing changed and the key
// is the kept one (counted as a replayed frame); false otherwise.
bool replay(std::uint64_t key, bool unchanged);
// The batch's end before the pass, when the switch is on.
std::optional<gfx::BatchMark> start();
// Keeps the draw calls made since `from` under the key.
void keep(std::uint64_t key, const gfx::BatchMark& from);
}  // namespace detail

// One sprite pass of the world map (`sharp::session_pass` with its
// arguments), or the replay of the last one.
template <class F>
void sprites(std::uint64_t key, bool unchanged, bool retainable, std::optional<float> shadow,
             F&& pass) {
    if (detail::replay(key, unchanged)) return;
    const std::optional<gfx::BatchMark> from = detail::start();
    sharp::session_pass(retainable, shadow, std::forward<F>(pass));
    if (from) detail::keep(key, *from);
}

}  // namespace ui::replay_floor
