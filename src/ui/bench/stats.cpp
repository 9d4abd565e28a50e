// A cell's frame statistics and the two pictures automated runs take.
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ui/bench/run.h"
#include "ui/core/snapshot.h"

namespace ui::bench {

namespace {

constexpr float SLOW_MS = 33.0f;

// The nearest-rank index of fraction q among n sorted values (n > 0).
std::size_t rank(double q, std::size_t n) {
    // The rank counts from 1 and the index from 0. With n = 5, q = 0.5 gives ceil(2.5) = 3 and
    // index 2; q = 0.99 gives 5 and index 4, the largest.
    const double i = std::ceil(q * double(n));
    const std::size_t k = !(i > 0.0) ? 0 : static_cast<std::size_t>(i);
    return k == 0 ? 0 : std::min(k, n) - 1;
}

}  // namespace

CellStats stats(std::vector<Sample> samples, std::size_t n, double secs, float load_ms,
                std::optional<float> rss_mb) {
    CellStats out;
    out.rss_mb = rss_mb;
    out.secs = secs;
    out.load_ms = load_ms;
    n = std::min(n, samples.size());
    // Without samples only the memory, length and load time are filled in; the rest stays 0.
    if (n == 0) return out;
    std::vector<float> frame(n);
    std::vector<float> cpu(n);
    for (std::size_t i = 0; i < n; ++i) {
        cpu[i] = samples[i][0];
        frame[i] = samples[i][1];
    }
    // The two lists are sorted apart, so the median CPU time and the median frame time may come
    // from different frames.
    std::sort(frame.begin(), frame.end());
    std::sort(cpu.begin(), cpu.end());
    out.frames = n;
    out.frame_ms_med = frame[rank(0.5, n)];
    out.frame_ms_p90 = frame[rank(0.9, n)];
    out.frame_ms_p99 = frame[rank(0.99, n)];
    out.cpu_ms_med = cpu[rank(0.5, n)];
    // 720 frames in 12 s give 60.
    out.fps = secs > 0.0 ? double(n) / secs : 0.0;
    out.slow = static_cast<std::uint64_t>(
        std::count_if(frame.begin(), frame.end(), [](float f) { return f > SLOW_MS; }));
    return out;
}

std::optional<std::uint64_t> mid_cell(std::string_view text) {
    return snapshot::unsigned_decimal(base::unicode::trim(text));
}

bool mid_picture_due(std::uint64_t cell) {
    if (MID_SHOT.slot()) return false;
    const auto p = progress();
    if (!p || !p->measuring || p->cell != cell) return false;
    // Set only once the picture is really due, so asking too early does not use up the single
    // chance.
    MID_SHOT.slot() = true;
    return true;
}

bool end_picture_due() {
    if (END_SHOT.slot() || PHASE.slot() != Phase::Done) return false;
    END_SHOT.slot() = true;
    return true;
}

}  // namespace ui::bench
