/*
 * Turns water settings into a redraw interval and a picture scale, and works out from a map's
 * codes how fast its rivers run. The speed path goes through three steps: chessboard distance to
 * the nearest bank, then the wide water spread out from deep cells, then a speed for flowing cells
 * outside it. Grids are row by row, and a grid whose size does not equal w x h gives an empty
 * result. The remaining functions resize pixel pictures, make a repeatable noise table and keep a
 * timed trail of points for each ship.
 */
#include "ui/map/ground/water.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "base/utf8.h"
#include "ui/display/display_follow.h"

namespace ui::water {
namespace {

// The cell count of a w x h map, or none when `size` bytes do not fill it.
std::optional<std::size_t> cells(std::size_t size, std::int32_t w, std::int32_t h) {
    // Negative sides must go before the casts, which would turn them into huge values; the 64-bit
    // product cannot overflow.
    if (w < 0 || h < 0) return std::nullopt;
    const std::uint64_t n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (n != size) return std::nullopt;
    return static_cast<std::size_t>(n);
}

bool is_water(std::uint8_t code) {
    return code <= 2;
}

// FAR stays FAR, so a cell whose scanned neighbours are all unreached keeps its mark.
std::uint32_t one_more(std::uint32_t v) {
    return v == FAR ? FAR : v + 1;
}

}  // namespace

bool parse_on(env::Raw raw) {
    return raw && base::unicode::trim(*raw) == "1";
}

std::optional<std::uint32_t> parse_every(env::Raw raw) {
    if (!raw) return std::nullopt;
    const std::string_view text = base::unicode::trim(*raw);
    // Digits only after the sign: from_chars would also take a "-".
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    // A lone "+" leaves no digits and is refused, like an empty text.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto v = env::parse_u32(text);
    if (!v || *v < 1 || *v > 3) return std::nullopt;
    return v;
}

std::optional<float> parse_scale(env::Raw raw) {
    if (!raw) return std::nullopt;
    const auto v = env::parse_f32(base::unicode::trim(*raw));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!v || !(*v >= 0.25f && *v <= 1.0f)) return std::nullopt;
    return v;
}

std::uint32_t frame_interval(FrameRate rate) {
    switch (rate) {
        case FrameRate::EveryOther:
            return 2;
        case FrameRate::EveryThird:
            return 3;
        case FrameRate::EveryFrame:
            break;
    }
    return 1;
}

float picture_scale(Quality quality) {
    switch (quality) {
        case Quality::Medium:
            return 0.75f;
        case Quality::Low:
            return 0.5f;
        case Quality::High:
            break;
    }
    return 1.0f;
}

bool live() {
    return display::map_switches().live_water;
}

// A value from the environment wins over the display switch.
std::uint32_t interval() {
    if (const auto& every = ENV_EVERY.get()) return *every;
    return frame_interval(display::map_switches().water_rate);
}

float scale() {
    if (const auto& size = ENV_SCALE.get()) return *size;
    return picture_scale(display::map_switches().water_quality);
}

// True when either the rate or the size is reduced; interval 1 with scale 1.0 gives false.
bool pictures_used() {
    return interval() > 1 || scale() < 1.0f;
}

// Every step costs one in all eight directions, so the breadth-first
// distance from land (or from outside the map) through water is the
// chessboard distance to the nearest land cell or outside cell: the straight
// king's path to the nearest one crosses only water. Two raster passes give
// it exactly.
std::vector<std::uint32_t> bank_distance(std::span<const std::uint8_t> codes, std::int32_t w,
                                         std::int32_t h) {
    const auto n = cells(codes.size(), w, h);
    if (!n) return {};
    std::vector<std::uint32_t> d(*n);
    const std::size_t W = static_cast<std::size_t>(w);
    for (std::int32_t y = 0; y < h; ++y) {
        const bool edge_row = y == 0 || y == h - 1;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x);
            // Water on the map's border is one step from outside, so it starts at its final 1. In
            // a 5 x 5 map of water the border holds 1, the next ring becomes 2 and the centre 3.
            if (!is_water(codes[i]))
                d[i] = 0;
            else
                d[i] = edge_row || x == 0 || x == w - 1 ? 1 : FAR;
        }
    }
    // The edge cells are final; the inner ones look back, then forward.
    if (w < 3 || h < 3) return d;
    // This pass carries distances from the left and the row above; the one below brings those from
    // the right and the row beneath. Keeping to inner cells means no neighbour needs a bounds
    // check.
    for (std::int32_t y = 1; y + 1 < h; ++y) {
        std::uint32_t* row = d.data() + static_cast<std::size_t>(y) * W;
        const std::uint32_t* up = row - W;
        for (std::size_t x = 1; x + 1 < W; ++x) {
            if (row[x] == 0) continue;
            const std::uint32_t m =
                std::min(std::min(row[x - 1], up[x - 1]), std::min(up[x], up[x + 1]));
            row[x] = std::min(row[x], one_more(m));
        }
    }
    for (std::int32_t y = h - 2; y >= 1; --y) {
        std::uint32_t* row = d.data() + static_cast<std::size_t>(y) * W;
        const std::uint32_t* down = row + W;
        // The unsigned x stops at 1, so it never wraps below zero; W is at least 3 here.
        for (std::size_t x = W - 2; x >= 1; --x) {
            if (row[x] == 0) continue;
            const std::uint32_t m =
                std::min(std::min(row[x + 1], down[x + 1]), std::min(down[x], down[x - 1]));
            row[x] = std::min(row[x], one_more(m));
        }
    }
    return d;
}

// Marks with 1 the water within REACH steps of a deep cell, by a breadth-first search started from
// all deep cells at once. Away from its ends, a straight channel 11 cells across has a middle
// distance of 6 and is wide from bank to bank; one 10 across peaks at 5 and has no deep cell.
std::vector<std::uint8_t> wide_water(std::span<const std::uint32_t> bank, std::int32_t w,
                                     std::int32_t h) {
    const auto n = cells(bank.size(), w, h);
    if (!n) return {};
    constexpr std::uint8_t UNREACHED = 0xff;
    constexpr std::uint32_t DEEP = 5;  // more than this many steps from any bank
    constexpr std::uint8_t REACH = 6;  // steps through water from deep water
    std::vector<std::uint8_t> step(*n, UNREACHED);
    std::vector<std::uint32_t> queue;
    for (std::size_t i = 0; i < *n; ++i) {
        if (bank[i] != 0 && bank[i] > DEEP) {
            step[i] = 0;
            queue.push_back(static_cast<std::uint32_t>(i));
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t i = queue[head];
        const std::uint8_t e = step[i];
        // Cells at the limit count as wide but spread no further.
        if (e >= REACH) continue;
        const std::int32_t x = static_cast<std::int32_t>(i % static_cast<std::uint32_t>(w));
        const std::int32_t y = static_cast<std::int32_t>(i / static_cast<std::uint32_t>(w));
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            const std::int32_t ny = y + dy;
            if (ny < 0 || ny >= h) continue;
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t nx = x + dx;
                if ((dx == 0 && dy == 0) || nx < 0 || nx >= w) continue;
                const std::size_t j = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(nx);
                // Land blocks the spread, so a narrow river beyond it is not reached across dry
                // ground. Steps leave the queue in rising order, so a cell's first value is its
                // smallest and it is queued once.
                if (bank[j] == 0 || step[j] <= e + 1) continue;
                step[j] = static_cast<std::uint8_t>(e + 1);
                queue.push_back(static_cast<std::uint32_t>(j));
            }
        }
    }
    std::vector<std::uint8_t> wide(*n);
    for (std::size_t i = 0; i < *n; ++i) wide[i] = bank[i] != 0 && step[i] <= REACH ? 1 : 0;
    return wide;
}

std::vector<float> river_speed(std::span<const std::uint8_t> codes, std::int32_t w, std::int32_t h,
                               std::span<const rules::flow::Dir> flow) {
    const auto bank = bank_distance(codes, w, h);
    if (bank.size() != codes.size() || bank.empty()) return {};
    const auto wide = wide_water(bank, w, h);
    std::vector<float> speed(bank.size(), 0.0f);
    for (std::size_t i = 0; i < bank.size(); ++i) {
        // Wide water, still cells and cells past the end of a short or empty flow field keep speed
        // 0.
        if (i >= flow.size() || (flow[i].x == 0.0f && flow[i].y == 0.0f) || wide[i]) continue;
        const float d = static_cast<float>(std::min<std::uint32_t>(bank[i], 65536));
        // Distances 1 and 2 clamp to 1.0, 3 gives 0.85, 4 gives 0.6 and 5 gives 0.35. Anything
        // farther from a bank is deep, hence wide and already skipped.
        speed[i] = std::clamp(1.6f - 0.25f * d, 0.35f, 1.0f);
    }
    return speed;
}

// Nearest-pixel stretch without blending: a width of 3 becomes 4, its columns read from 0, 0, 1
// and 2. Sides that are already powers of two are copied unchanged.
Stretched stretched_to_powers_of_two(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                     std::uint32_t h) {
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || rgba.size() != std::size_t{w} * h * 4) {
        return {};
    }
    Stretched out{std::bit_ceil(w), std::bit_ceil(h), {}};
    out.rgba.resize(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint32_t sy = static_cast<std::uint32_t>(std::uint64_t{y} * h / out.height);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint32_t sx = static_cast<std::uint32_t>(std::uint64_t{x} * w / out.width);
            std::copy_n(rgba.data() + (std::size_t{sy} * w + sx) * 4, 4,
                        out.rgba.data() + (std::size_t{y} * out.width + x) * 4);
        }
    }
    return out;
}

// The values depend on x and y alone, so every call gives the same table. NOISE_SIDE squared must
// not exceed the array's 4096 entries.
std::array<std::uint8_t, 4096> noise_texels() {
    std::array<std::uint8_t, 4096> out{};
    for (std::int32_t y = 0; y < NOISE_SIDE; ++y) {
        for (std::int32_t x = 0; x < NOISE_SIDE; ++x) {
            const float v =
                std::sin(static_cast<float>(x) * 127.1f + static_cast<float>(y) * 311.7f) *
                43758.547f;
            // Subtracting the floor keeps the fraction positive for negative values too: -0.25
            // gives 0.75.
            const float f = v - std::floor(v);
            const float byte = std::clamp(std::round(f * 255.0f), 0.0f, 255.0f);
            out[static_cast<std::size_t>(y * NOISE_SIDE + x)] = static_cast<std::uint8_t>(byte);
        }
    }
    return out;
}

void Wakes::record(std::uint64_t ship, float x, float y, double now) {
    std::deque<WakePoint>& trail = trails[ship];
    if (!trail.empty()) {
        // A clock that has gone back empties the trail, so its times never decrease from front to
        // back.
        if (now < trail.back().t) {
            trail.clear();
        } else if (now - trail.back().t < SPACING) {
            return;
        } else if (trail.size() >= MOST) {
            // Dropping the oldest point before the push keeps the trail at MOST points.
            trail.pop_front();
        }
    }
    trail.push_back({x, y, now});
}

}  // namespace ui::water
