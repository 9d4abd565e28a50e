/*
 * Lets an unchanged sprite pass reuse recorded draw calls: sprites tries replay first and
 * otherwise wraps the fresh pass in start and keep.
 */
#include "ui/draw/replay_floor.h"

#include "gfx/draw.h"
#include "runtime/frame_probe.h"
#include "runtime/lab.h"

namespace ui::replay_floor::detail {

bool replay(std::uint64_t key, bool unchanged) {
    if (!lab::replay_floor()) return false;
    const Last& last = LAST.slot();
    // Before anything is kept the key reads 0, so the batch is checked too.
    if (!unchanged || !last.batch || last.key != key) return false;
    frame_probe::time(frame_probe::Stage::Replay, [&] { gfx::batch_replay(*last.batch); });
    frame_probe::replayed();
    return true;
}

std::optional<gfx::BatchMark> start() {
    if (!lab::replay_floor()) return std::nullopt;
    return gfx::batch_mark();
}

void keep(std::uint64_t key, const gfx::BatchMark& from) {
    Last& last = LAST.slot();
    last.key = key;
    last.batch = gfx::batch_save(from);
}

}  // namespace ui::replay_floor::detail
