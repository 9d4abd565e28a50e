/*
 * Implements the rules' random generator, a 32-bit linear congruential one, with an optional log
 * of its draws. A log entry holds the state before the step, so the draw can be recomputed from
 * it. The loading helpers run a generator of their own from 0 over a plant layer, where the order
 * of cells and draws decides the result.
 */
#include "rules/world/rng.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/num.h"
#include "ka/kam.h"

namespace rules::rng {

namespace trace {

void start() {
    // Opens an empty log, discarding one already open.
    DRAWS.slot().emplace();
}

std::vector<Draw> take() {
    auto& log = DRAWS.slot();
    if (!log) return {};
    // Empties the log but leaves it open, so tracing goes on until `stop`.
    return std::exchange(*log, {});
}

void stop() {
    DRAWS.slot().reset();
}

}  // namespace trace

namespace {

void record(const std::source_location& at, std::uint32_t state, std::int32_t n) {
    auto& log = trace::DRAWS.slot();
    if (log) log->push_back(trace::Draw{at, state, n});
}

bool is_plant(std::uint16_t code) {
    // The high byte is the object class, as plant_layer packs it: 0x0A05 is class 10, picture 5.
    const unsigned kind = code >> 8;
    return kind >= 9 && kind <= 11;
}

}  // namespace

std::int32_t Rng::next() {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 0 the first
    // draw is 38.
    state = state * 214013u + 2531011u;
    return static_cast<std::int32_t>((state >> 16) & 0x7fff);
}

std::int32_t Rng::random(std::int32_t n, std::source_location at) {
    record(at, state, n);
    const std::int32_t v = next();
    // A bound of 0 still costs a step, so later draws do not shift.
    return n == 0 ? 0 : v % n;
}

std::int32_t Rng::range(std::int32_t lo, std::int32_t hi, std::source_location at) {
    // Widened because the distance between two 32-bit ends can overflow. From 3 to 5 the span is
    // 3; a reversed range gives 0 and returns `lo`, after its step.
    const std::int64_t wide = std::int64_t{hi} - lo + 1;
    const std::int64_t span =
        hi < lo ? 0 : std::min<std::int64_t>(wide, std::numeric_limits<std::int32_t>::max());
    record(at, state, static_cast<std::int32_t>(span));
    const std::int32_t v = next();
    if (span == 0) return lo;
    return base::sat_narrow<std::int32_t>(std::int64_t{lo} + v % span);
}

bool Rng::jitter(std::int32_t width, std::span<const std::uint16_t> layer, bool recorded) {
    // Must match the row length in plant_layer; the lower limit of 1 prevents a division by zero.
    const std::int64_t stride = std::max<std::int64_t>(std::int64_t{width} + 8, 1);
    const std::source_location site = std::source_location::current();
    bool any = false;
    for (std::size_t i = 0; i < layer.size(); ++i) {
        const std::uint16_t code = layer[i];
        if (!is_plant(code)) continue;
        any = true;
        const auto index = static_cast<std::int64_t>(i);
        const double row = static_cast<double>(index / stride);
        const double column = static_cast<double>(index % stride);
        double x = std::cos(column * 600.0 + row) * 10000.0;
        x = x + std::sin(row * 800.0 + column) * 1000000.0;
        x = x + code;
        // Overwrites the state instead of advancing it, so the final state depends on the last
        // plant alone. The signed step in between is needed because x may be negative.
        state = static_cast<std::uint32_t>(base::sat_cast<std::int64_t>(x));
        if (recorded) {
            random(16, site);
            random(11, site);
            random(1000, site);
        } else {
            // Three steps as in the recorded branch, so both end in the same state.
            next();
            next();
            next();
        }
    }
    return any;
}

std::vector<std::int32_t> Rng::map_load_idle_offsets(std::int32_t width,
                                                     std::span<const std::uint16_t> layer,
                                                     std::size_t count) {
    Rng g{0};
    g.jitter(width, layer, false);
    std::vector<std::int32_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(g.next() % 3000);
    return out;
}

// Gives the same offsets as map_load_idle_offsets for equal input, but logs the draws, adds one
// for the music and hands back the generator's final state.
SaveLoad Rng::save_load_draws(std::int32_t width, std::span<const std::uint16_t> layer,
                              std::size_t count) {
    SaveLoad out;
    Rng g{0};
    g.jitter(width, layer, true);
    const std::source_location offsets = std::source_location::current();
    out.offsets.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.offsets.push_back(g.random(3000, offsets));
    out.music = g.random(90000);
    out.rng = g;
    return out;
}

// A triangle wave between -2.5 and 2.5 that repeats every 51 steps of 70 ms.
float tree_sway(std::int64_t time_ms, std::int32_t phase) {
    std::int64_t step = time_ms / 70;
    // Rounds down for negative times, so -1 ms falls in step -1, not 0.
    if (time_ms % 70 != 0 && time_ms < 0) --step;
    std::int64_t a = (step % 51 + phase % 51) % 51;
    if (a < 0) a += 51;
    const float f = static_cast<float>(a);
    return a < 25 ? (f - 12.5f) * 0.2f : (37.5f - f) * 0.2f;
}

std::vector<std::uint16_t> plant_layer(std::int32_t width, std::int32_t height,
                                       std::span<const ka::kam::Object> objects) {
    // Only a map with cells gets a layer, so that its size follows the map's
    // (at most some eleven times its cells) and a header cannot ask for more.
    if (width < 1 || height < 1) return {};
    const std::int64_t cells = std::int64_t{width} * height;
    if (static_cast<std::uint64_t>(cells) > ka::kam::MAX_CELLS) return {};
    const std::int64_t stride = std::int64_t{width} + 8;
    const std::int64_t rows = std::int64_t{height} + 2;
    const auto size = static_cast<std::size_t>(stride * rows);
    std::vector<std::uint16_t> layer(size, 0);
    for (const ka::kam::Object& o : objects) {
        if (o.object_class >= 1 && o.object_class <= 8) continue;
        // Row by row: at width 10 the stride is 18, so the object at (3, 2) lands at 39. A later
        // object on the same cell wins.
        const std::int64_t index = std::int64_t{o.y} * stride + o.x;
        // A negative index turns huge when unsigned, so one test covers both ends.
        if (static_cast<std::uint64_t>(index) >= size) continue;
        layer[static_cast<std::size_t>(index)] =
            static_cast<std::uint16_t>(o.object_class * 256 + o.picture);
    }
    return layer;
}

}  // namespace rules::rng
