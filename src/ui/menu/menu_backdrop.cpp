/*
 * Draws the scene behind the menu and the other screens: the castle picture, snow, flames, the
 * title and the version text. The castle is enlarged on the CPU: a crop is widened to 16 bits,
 * resampled with Lanczos weights, sharpened against its own blur and packed back to 8 bits. That
 * work normally runs on a worker thread that answers through a channel; each frame `show` calls
 * `advance`, which collects a finished answer, starts a job when the wanted key has changed and
 * reports whether a matching texture exists. Until it does, `draw_castle` stretches the original
 * picture instead, so a frame need not wait for the worker.
 */
#include "ui/menu/menu_backdrop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <system_error>
#include <thread>

#include "base/thread.h"
#include "gfx/window.h"
#include "runtime/frame_probe.h"
#include "runtime/i18n.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/snapshot.h"
#include "ui/display/display_follow.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/paint.h"
#include "ui/map/sky/weather.h"
#include "ui/menu/main_menu.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::menu_backdrop {

namespace {

constexpr float MAX16 = 65535.0f;

// Rounded (+0.5, down) and clamped; truncation is the floor once clamped at 0.
inline std::uint16_t round16(float v) {
    const float r = std::min(std::max(v + 0.5f, 0.0f), MAX16);
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(r));
}

// The windowed sinc, zero from 3 outwards. The test at t == 0 avoids 0/0 at the centre, where the
// value is 1.
double lanczos3(double x) {
    if (!(std::abs(x) < 3.0)) return 0.0;
    auto sinc = [](double t) {
        if (t == 0.0) return 1.0;
        const double p = std::numbers::pi * t;
        return std::sin(p) / p;
    };
    return sinc(x) * sinc(x / 3.0);
}

// One output index's inputs along the axis and their weights.
struct Contribution {
    std::uint32_t left = 0;
    std::uint32_t count = 0;
    std::uint32_t offset = 0;  // into the weight table
};

// One row for each output index. All weights lie end to end in a single table, and a row finds its
// own through `offset` and `count`.
struct Weights {
    std::vector<Contribution> rows;
    std::vector<float> weights;
};

// Maps each output pixel's centre back to the input and weighs the inputs around it. Enlarging 4
// to 8 gives s = 2 and support 3; output 0 has its centre at 0.25, so it reads inputs 0 to 2 at
// distances 0.25, 1.25 and 2.25. Neither size may be 0.
Weights lanczos_weights(std::uint32_t old_size, std::uint32_t new_size) {
    Weights out;
    out.rows.resize(new_size);
    const double s = static_cast<double>(new_size) / old_size;
    // When shrinking, the kernel widens by the ratio so that no input is skipped: 8 to 4 gives f =
    // 2 and support 6. When enlarging it stays at 1.
    const double f = std::max(1.0 / s + 1e-12, 1.0);
    const double support = 3.0 * f;
    std::vector<double> w;
    for (std::uint32_t i = 0; i < new_size; ++i) {
        const double c = (i + 0.5) / s + 1e-12;
        const double left_d = std::floor(std::max(0.0, c - support + 0.5));
        const auto left = static_cast<std::uint32_t>(std::min<double>(left_d, old_size));
        // At least one input is asked for, even where rounding would leave the range empty; the
        // next line then caps it at the input's end.
        const double right_d = std::max(std::floor(c + support + 0.5), left_d + 1.0);
        const auto right = static_cast<std::uint32_t>(std::min<double>(old_size, right_d));
        w.clear();
        double sum = 0.0;
        for (std::uint32_t j = left; j < right; ++j) {
            const double v = lanczos3((j - c + 0.5) / f);
            w.push_back(v);
            sum += v;
        }
        // Dividing by the sum keeps flat areas at their value. Near the borders part of the kernel
        // falls outside the picture, and without this the edges would change brightness.
        if (sum != 0.0 && sum != 1.0)
            for (double& v : w) v /= sum;
        Contribution& row = out.rows[i];
        row.left = left;
        row.count = right > left ? right - left : 0;
        row.offset = static_cast<std::uint32_t>(out.weights.size());
        for (double v : w) out.weights.push_back(static_cast<float>(v));
    }
    return out;
}

// The passes' element loops are vectorised whatever their length (the
// default -O2 cost model only takes loops of a known multiple of the width);
// each element's sum keeps its order, so results do not change.
#pragma GCC push_options
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")

// Horizontal passes read along rows; vertical ones along columns. Both
// write `out` (already sized).
void resample_into(const Image16& in, Image16& out, Axis axis) {
    const std::uint32_t old_size = axis == Axis::Horizontal ? in.w : in.h;
    const std::uint32_t new_size = axis == Axis::Horizontal ? out.w : out.h;
    const Weights table = lanczos_weights(old_size, new_size);
    if (axis == Axis::Horizontal) {
        for (std::uint32_t y = 0; y < in.h; ++y) {
            const std::uint16_t* src = in.px.data() + static_cast<std::size_t>(y) * in.w * 3;
            std::uint16_t* dst = out.px.data() + static_cast<std::size_t>(y) * out.w * 3;
            for (std::uint32_t x = 0; x < new_size; ++x) {
                const Contribution& c = table.rows[x];
                const float* w = table.weights.data() + c.offset;
                float r = 0, g = 0, b = 0;
                const std::uint16_t* p = src + static_cast<std::size_t>(c.left) * 3;
                for (std::uint32_t t = 0; t < c.count; ++t, p += 3) {
                    r += w[t] * p[0];
                    g += w[t] * p[1];
                    b += w[t] * p[2];
                }
                dst[x * 3] = round16(r);
                dst[x * 3 + 1] = round16(g);
                dst[x * 3 + 2] = round16(b);
            }
        }
        return;
    }
    // Vertical: each output row is a weighted sum of whole input rows.
    const std::size_t row_len = static_cast<std::size_t>(in.w) * 3;
    // Summing whole rows walks memory in order instead of jumping a row for each pixel. The sums
    // stay in float until the end, so negative parts are not cut off early.
    std::vector<float> acc(row_len);
    for (std::uint32_t y = 0; y < new_size; ++y) {
        const Contribution& c = table.rows[y];
        const float* w = table.weights.data() + c.offset;
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (std::uint32_t t = 0; t < c.count; ++t) {
            const std::uint16_t* src = in.px.data() + (c.left + t) * row_len;
            const float wt = w[t];
            for (std::size_t i = 0; i < row_len; ++i) acc[i] += wt * src[i];
        }
        std::uint16_t* dst = out.px.data() + y * row_len;
        for (std::size_t i = 0; i < row_len; ++i) dst[i] = round16(acc[i]);
    }
}

// Pixels beyond a border repeat the border pixel. `out` is resized and zeroed before anything is
// read, so it must not be the same image as `in`. An empty kernel leaves it all zero.
void convolve_into(const Image16& in, Image16& out, std::span<const float> kernel, Axis axis) {
    out.w = in.w;
    out.h = in.h;
    out.px.assign(in.px.size(), 0);
    if (kernel.empty() || in.w == 0 || in.h == 0) return;
    const auto n = static_cast<std::int64_t>(kernel.size());
    const std::int64_t half = (n - 1) / 2;
    const std::size_t row_len = static_cast<std::size_t>(in.w) * 3;
    if (axis == Axis::Horizontal) {
        // Each row padded with its border pixels, then one sweep a tap.
        const auto cells = static_cast<std::int64_t>(in.w) + n - 1;
        // Cell x holds source pixel x - half, clamped. With width 4 and 13 taps, half is 6 and
        // there are 16 cells: 0 to 6 hold pixel 0, 7 and 8 hold pixels 1 and 2, 9 to 15 hold pixel
        // 3. Tap t then reads from cell t on, with no border test in the inner loop.
        std::vector<float> padded(static_cast<std::size_t>(cells) * 3);
        std::vector<float> acc(row_len);
        for (std::uint32_t y = 0; y < in.h; ++y) {
            const std::uint16_t* src = in.px.data() + y * row_len;
            for (std::int64_t x = 0; x < cells; ++x) {
                const std::int64_t at = std::clamp<std::int64_t>(x - half, 0, in.w - 1);
                for (std::int64_t c = 0; c < 3; ++c) padded[x * 3 + c] = src[at * 3 + c];
            }
            std::fill(acc.begin(), acc.end(), 0.0f);
            // The two buffers never overlap; `__restrict` tells the compiler so, which lets it
            // vectorise the loop without checking.
            float* __restrict sum = acc.data();
            for (std::int64_t t = 0; t < n; ++t) {
                const float k = kernel[t];
                const float* __restrict p = padded.data() + t * 3;
                for (std::size_t i = 0; i < row_len; ++i) sum[i] += k * p[i];
            }
            std::uint16_t* dst = out.px.data() + y * row_len;
            for (std::size_t i = 0; i < row_len; ++i) dst[i] = round16(acc[i]);
        }
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(in.h) - 1;
    std::vector<float> acc(row_len);
    for (std::int64_t y = 0; y <= last; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (std::int64_t t = 0; t < n; ++t) {
            // The vertical pass clamps the row index directly, as one clamp serves a whole row.
            const std::int64_t at = std::clamp<std::int64_t>(y + t - half, 0, last);
            const std::uint16_t* src = in.px.data() + at * row_len;
            const float k = kernel[t];
            for (std::size_t i = 0; i < row_len; ++i) acc[i] += k * src[i];
        }
        std::uint16_t* dst = out.px.data() + y * row_len;
        for (std::size_t i = 0; i < row_len; ++i) dst[i] = round16(acc[i]);
    }
}

#pragma GCC pop_options

// A null answer means the enlargement was refused. That differs from no answer yet, which
// `State::collect` reads as still running.
Sent sent(std::optional<Pixels> pixels) {
    if (!pixels) return nullptr;
    return std::make_shared<const Pixels>(std::move(*pixels));
}

gfx::Texture make_linear(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba) {
    return gfx::Texture::make(w, h, rgba, gfx::Filter::Linear);
}

}  // namespace

// Builds 13 taps from 39 finer samples by adding neighbours in threes: j = -19 to -17 go to tap 0,
// -1 to 1 to the middle tap 6, 17 to 19 to tap 12. The grouping is symmetric, so the blur does not
// shift the picture. The final division makes the taps sum to 1.
std::array<double, 13> blur_taps_exact() {
    std::array<double, 13> taps{};
    for (int j = -19; j <= 19; ++j) {
        const double w =
            std::exp(-static_cast<double>(j * j) * 0.02834467120181407) * 0.09498625723843637;
        taps[static_cast<std::size_t>((j + 19) / 3)] += w;
    }
    double sum = 0.0;
    for (double t : taps) sum += t;
    for (double& t : taps) t /= sum;
    return taps;
}

// Built on first use. Initialising a function's static is thread-safe, which matters because
// workers call this too.
const std::array<float, 13>& blur_taps() {
    static const std::array<float, 13> taps = [] {
        std::array<float, 13> out{};
        const std::array<double, 13> exact = blur_taps_exact();
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(exact[i]);
        return out;
    }();
    return taps;
}

// Tries odd counts from 5 up until the outermost tap's share drops below one 16-bit step, about
// 1.5e-5. With 13 taps it is about 2.9e-5, still above; with 15 it is about 1.1e-6, so 15 is
// returned.
std::uint32_t tap_search() {
    for (std::uint32_t n = 5;; n += 2) {
        const double half = (n - 1) / 2.0;
        double sum = 0.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const double x = -half + i;
            sum += std::exp(-x * x * 0.2551020408163266) * 0.2849587717153091;
        }
        const double outer = std::exp(-half * half * 0.2551020408163266) * 0.2849587717153091;
        if (outer / sum < 1.0 / 65535.0 || outer / sum < 1e-12) return n;
    }
}

// The other axis keeps its size. An empty input or a size of 0 gives a zeroed image without
// computing weights, which would divide by zero.
Image16 resample(const Image16& in, std::uint32_t size, Axis axis) {
    Image16 out;
    out.w = axis == Axis::Horizontal ? size : in.w;
    out.h = axis == Axis::Horizontal ? in.h : size;
    out.px.assign(static_cast<std::size_t>(out.w) * out.h * 3, 0);
    if (in.w == 0 || in.h == 0 || size == 0) return out;
    resample_into(in, out, axis);
    return out;
}

Image16 convolve(const Image16& in, std::span<const float> kernel, Axis axis) {
    Image16 out;
    convolve_into(in, out, kernel, axis);
    return out;
}

// `rgba` holds 4 bytes a pixel in rows of `picture_w`. An empty crop or target, a buffer too short
// for the crop's last row, or a crop past the right edge gives none. Picture alpha is ignored and
// the result is opaque.
std::optional<Pixels> enlarge(std::span<const std::uint8_t> rgba, std::uint32_t picture_w,
                              const Key& crop) {
    if (crop.target_w == 0 || crop.target_h == 0 || crop.w == 0 || crop.h == 0) return std::nullopt;
    // Computed in 64 bits so that large crop values cannot wrap round and pass the check.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(picture_w) * (static_cast<std::uint64_t>(crop.y) + crop.h) * 4;
    if (rgba.size() < needed) return std::nullopt;
    if (picture_w < static_cast<std::uint64_t>(crop.x) + crop.w) return std::nullopt;
    Image16 a;
    a.w = crop.w;
    a.h = crop.h;
    a.px.resize(static_cast<std::size_t>(a.w) * a.h * 3);
    for (std::uint32_t y = 0; y < crop.h; ++y) {
        const std::uint8_t* src =
            rgba.data() + (static_cast<std::size_t>(crop.y + y) * picture_w + crop.x) * 4;
        std::uint16_t* dst = a.px.data() + static_cast<std::size_t>(y) * a.w * 3;
        for (std::uint32_t x = 0; x < crop.w; ++x) {
            // 257 maps 255 exactly to 65535, and dividing by 257 at the end restores an untouched
            // value: 200 * 257 = 51400, and 51400 / 257 = 200.
            dst[x * 3] = static_cast<std::uint16_t>(src[x * 4] * 257);
            dst[x * 3 + 1] = static_cast<std::uint16_t>(src[x * 4 + 1] * 257);
            dst[x * 3 + 2] = static_cast<std::uint16_t>(src[x * 4 + 2] * 257);
        }
    }
    const double sx = static_cast<double>(crop.target_w) / crop.w;
    const double sy = static_cast<double>(crop.target_h) / crop.h;
    // The axis with the larger stretch goes first, vertical on a tie. Each pass rounds and clamps
    // to 16 bits, so swapping the order can change the result.
    if (sx > sy) {
        a = resample(a, crop.target_w, Axis::Horizontal);
        a = resample(a, crop.target_h, Axis::Vertical);
    } else {
        a = resample(a, crop.target_h, Axis::Vertical);
        a = resample(a, crop.target_w, Axis::Horizontal);
    }
    // The blur: at most three target-size images live (a, its row blur, the blur).
    Image16 blurred;
    {
        Image16 rows;
        convolve_into(a, rows, blur_taps(), Axis::Horizontal);
        convolve_into(rows, blurred, blur_taps(), Axis::Vertical);
    }
    Pixels out(static_cast<std::size_t>(crop.target_w) * crop.target_h * 4);
    const std::size_t count = static_cast<std::size_t>(crop.target_w) * crop.target_h;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int32_t v = a.px[i * 3 + c];
            const std::int32_t d = v - blurred.px[i * 3 + c];
            std::int32_t r = v;
            // Sharpens where a pixel differs enough from its blur: a difference of 655 gives 1310
            // and is left alone, 656 gives 1312 and is sharpened. This keeps faint noise from
            // being amplified. With v = 30000 and blur 29000, r becomes 30700, which is stored as
            // 119 instead of 116.
            if (!(std::abs(2.0f * static_cast<float>(d)) < 1310.7f))
                r = round16(static_cast<float>(v) + 0.7f * static_cast<float>(d));
            out[i * 4 + c] = static_cast<std::uint8_t>(r / 257);
        }
        out[i * 4 + 3] = 255;
    }
    return out;
}

// A new install generation may bring another picture, so the texture and any job of the old one
// are dropped. A detached worker still holds its own channel and finishes unheard.
void State::for_install(std::uint64_t install_generation) {
    if (install_generation == generation) return;
    made = Made::Empty;
    texture = gfx::Texture{};
    job.reset();
    generation = install_generation;
}

// Takes a finished job's answer and turns it into a texture through `make`; returns at once while
// the job is still running. Tests or other callers can pass their own maker.
void State::collect(const TextureMaker& make) {
    if (!job) return;
    std::optional<Sent> answer = job->receiver->try_recv();
    // The worker may send and close between the first read and the `closed` test. Reading once
    // more after seeing the channel closed keeps that answer from being lost.
    if (!answer && job->receiver->closed()) answer = job->receiver->try_recv();
    if (!answer && !job->receiver->closed()) return;
    // The key is recorded for a failure as well, so `advance` does not start the same failing
    // enlargement again on each frame.
    key = job->key;
    if (answer && *answer && !(*answer)->empty()) {
        texture = make(key.target_w, key.target_h, **answer);
        made = Made::Texture;
    } else {
        texture = gfx::Texture{};
        made = Made::None;
    }
    job.reset();
}

void State::collect() {
    collect(make_linear);
}

// The synchronous form returns a job whose channel already holds the answer and is closed.
// Otherwise the worker captures the channel, key and pixels by value, so it does not depend on the
// caller's state or on the picture cache living on.
Job start_with(const Key& key, std::shared_ptr<const std::vector<std::uint8_t>> rgba,
               std::uint32_t picture_w, bool synchronous) {
    Receiver channel = base::make_channel<Sent>();
    Job job{key, channel};
    if (synchronous) {
        channel->send(sent(enlarge(*rgba, picture_w, key)));
        channel->close();
        return job;
    }
    try {
        std::thread([channel, rgba, picture_w, key] {
            // Closes the channel when the thread's function ends, even if nothing was sent.
            // Without it `collect` would wait for good and no later job could start.
            struct Close {
                Receiver c;
                ~Close() { c->close(); }
            } close{channel};
            (void)base::run_root([&] { channel->send(sent(enlarge(*rgba, picture_w, key))); });
        }).detach();
    } catch (const std::system_error&) {
        // No worker: the job answers nothing and the stretched picture stays.
        channel->close();
    }
    return job;
}

// Keeps the decoded picture for one install generation, so a resize does not load it again. A
// missing picture is remembered too: later calls return none without another load until the
// generation changes.
std::optional<Job> start(const Key& key) {
    static thread_local std::uint64_t cached_generation = ~std::uint64_t{0};
    static thread_local std::shared_ptr<const std::vector<std::uint8_t>> cached;
    static thread_local std::uint32_t cached_w = 0;
    const std::uint64_t generation = chrome::INSTALL_GENERATION.slot();
    if (generation != cached_generation) {
        cached_generation = generation;
        cached.reset();
        if (auto picture = chrome::image("Windows/Castle.lit")) {
            cached_w = picture->width;
            cached = std::make_shared<const std::vector<std::uint8_t>>(std::move(picture->rgba));
        }
    }
    if (!cached) return std::nullopt;
    // When a snapshot size is set, the enlargement runs right here, so the very frame that asks
    // for it can show it.
    return start_with(key, cached, cached_w, snapshot::size().has_value());
}

// The size in physical pixels, so the texture is drawn one to one: a width of 640.3 at dpi 1.5 is
// 960.45 and becomes 960. Empty, NaN and oversized targets give none, and the caller falls back to
// stretching.
std::optional<std::array<std::uint32_t, 2>> target_size(const gfx::Rect& dest, float dpi) {
    const float tw = std::max(0.0f, std::round(dest.w * dpi));
    const float th = std::max(0.0f, std::round(dest.h * dpi));
    if (!(tw > 0.0f) || !(th > 0.0f) || tw > MAX_SIDE || th > MAX_SIDE) return std::nullopt;
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(tw),
                                        static_cast<std::uint32_t>(th)};
}

std::optional<Key> request(const gfx::Rect& crop, const gfx::Rect& dest, float dpi) {
    const auto size = target_size(dest, dpi);
    if (!size) return std::nullopt;
    // Converting an out-of-range float to an integer is undefined, so the value is saturated
    // first. Negative numbers and NaN become 0, and fractions are cut: 12.9 gives 12.
    auto u = [](float v) {
        if (!(v > 0.0f)) return std::uint32_t{0};
        if (v >= 4294967295.0f) return ~std::uint32_t{0};
        return static_cast<std::uint32_t>(v);
    };
    return Key{u(crop.x), u(crop.y), u(crop.w), u(crop.h), (*size)[0], (*size)[1]};
}

// Runs at most one job at a time. If the key changes during a job, the old one is collected first
// and the wanted key starts after that, so dragging a window through many sizes does not pile up
// workers. True means the texture matches this exact key.
bool advance(State& state, const Key& key, std::uint64_t generation,
             const std::function<std::optional<Job>(const Key&)>& starter,
             const TextureMaker& make) {
    state.for_install(generation);
    state.collect(make);
    if (!state.job && (state.made == State::Made::Empty || state.key != key)) {
        state.job = starter(key);
        // Picks up a synchronous answer within the same call; a worker's answer usually waits for
        // a later frame.
        state.collect(make);
    }
    return state.made == State::Made::Texture && state.key == key;
}

namespace {

// The picture goes with the closed window and is made again for the next;
// a running enlargement stays.
void drop_texture() {
    State& state = STATE.slot();
    if (state.made != State::Made::Texture) return;
    // `Empty` makes `advance` start a job again even when the key is unchanged. A state of `None`
    // is left as it is, so a refused size is not retried for the next window.
    state.made = State::Made::Empty;
    state.texture = gfx::Texture{};
}

}  // namespace

// False means nothing was drawn and the caller must paint the picture itself. The texture already
// holds just the crop, so no source rectangle is set.
bool show(const gfx::Rect& crop, const gfx::Rect& dest) {
    // A static initialiser, so the close hook is registered once and not on each frame.
    static const bool hooked = (gfx::on_window_close(drop_texture), true);
    (void)hooked;
    const std::optional<Key> key = request(crop, dest, frame_state::SCREEN.slot().dpi);
    if (!key) return false;
    State& state = STATE.slot();
    if (!advance(state, *key, chrome::INSTALL_GENERATION.slot(), start, make_linear)) return false;
    chrome::filtered(true, [&] {
        gfx::DrawTextureParams p;
        p.dest_size = gfx::Vec2{dest.w, dest.h};
        sharp::draw(state.texture, dest.x, dest.y, gfx::WHITE, p);
    });
    return true;
}

}  // namespace ui::menu_backdrop

namespace ui::main_menu {

namespace {

// Falls from best to plainest: the enlarged texture, then the original stretched from the same
// crop, then a flat brown fill when the picture is missing. Sharing the crop keeps the framing the
// same when the enlarged one takes over.
void draw_castle() {
    pan::unpanned([] {
        const float w = frame_state::screen_w(), h = frame_state::screen_h();
        const std::optional<gfx::Texture> castle = chrome::win("Castle");
        if (!castle) {
            paint::fill(gfx::Rect{0, 0, w, h},
                        gfx::Color{60 / 255.0f, 30 / 255.0f, 12 / 255.0f, 1.0f});
            return;
        }
        const float pw = static_cast<float>(castle->width());
        const float ph = static_cast<float>(castle->height());
        const gfx::Rect crop =
            pan::backdrop_source(pw, ph, w, h, menu_frame() == MenuFrame::Cropped)
                .value_or(gfx::Rect{0, 0, pw, ph});
        const gfx::Rect dest{0, 0, w, h};
        if (menu_backdrop::show(crop, dest)) return;
        chrome::filtered(true, [&] {
            gfx::DrawTextureParams p;
            p.dest_size = gfx::Vec2{w, h};
            p.source = crop;
            sharp::draw(*castle, 0, 0, gfx::WHITE, p);
        });
    });
}

// One flame stands behind all five ovals, centred on the first. It starts 97.5 units above the
// first oval's centre and ends 100 below the last one's, so its height follows the layout on both
// upright and desktop screens.
void draw_ovals_flame() {
    const std::optional<gfx::Texture> flame = chrome::win_fx("MenuFlame", 2);
    if (!flame) return;
    const std::optional<UprightMenu> upright = upright_menu();
    const float s = chrome::k() * (upright ? upright->scale : 1.0f) * 0.9375f;
    const gfx::Rect o0 = oval_rect(0), o4 = oval_rect(4);
    const float x = o0.x + o0.w / 2 - 200 * s;
    const float y = o0.y + o0.h / 2 - 97.5f * s;
    const gfx::Rect dest{x, y, 400 * s, (o4.y + o4.h / 2 + 100 * s) - y};
    const double secs = backdrop_seconds();
    const auto ms = static_cast<std::uint64_t>(std::max(0.0, secs * 1000.0));
    const FlameCells cells = flame_cells(ms);
    chrome::additive_filtered(true, [&] {
        for (auto [cell, alpha] : {std::pair{cells.a, cells.alpha_a}, {cells.b, cells.alpha_b}}) {
            const gfx::Vec2 at = flame_source(cell);
            gfx::DrawTextureParams p;
            p.dest_size = gfx::Vec2{dest.w, dest.h};
            p.source = gfx::Rect{at.x, at.y, 128, 128};
            sharp::draw(*flame, dest.x, dest.y, gfx::Color{1.0f, 0.627f, 0.0f, alpha}, p);
        }
    });
}

void draw_title() {
    const float k = chrome::k();
    const float w = frame_state::screen_w();
    const float W = 840 * k;
    // Keeps the 896 by 128 proportion: at k = 1 the title is 840 wide and 120 high.
    const float T = 128 * W / 896;
    const float x0 = (w - W) / 2 + 25 * k;
    const std::optional<UprightMenu> upright = upright_menu();
    const float y0 = upright ? upright->title_y : chrome::canvas_top() + 50 * k;
    if (const std::optional<gfx::Texture> flames = chrome::win_fx("TitleFlame_RUS", 2)) {
        // The sheet is two columns of nine frames. Each column burns behind one half of the title,
        // and both show the same frame numbers so that the halves stay in step.
        const float cw = flames->width() / 2.0f;
        const float ch = flames->height() / 9.0f;
        const float d = W / 2;
        const float l = ch * d / cw;
        const float top = y0 + 12 * k + (T - l) / 2 - 0.52f * l;
        const TitleCells cells = title_cells(backdrop_seconds());
        const bool profiled = frame_probe::on();
        chrome::additive_filtered(true, [&] {
            for (std::uint32_t column = 0; column < 2; ++column) {
                const auto start = std::chrono::steady_clock::now();
                const float x = x0 + 0.025f * d - 16 * k + column * d;
                draw_flame_frames(*flames, gfx::Color{1.0f, 0.55f, 0.2f, 0.85f}, cw, ch, column,
                                  cells.a, cells.b, cells.mix,
                                  gfx::Rect{x, top, 0.95f * d, 1.52f * l});
                if (profiled)
                    TITLE_FLAME_TIME.slot()[column] += std::chrono::steady_clock::now() - start;
            }
        });
    }
    // Drawn after the flames so the letters cover them. Without the title art, a translated text
    // takes its place.
    if (const std::optional<gfx::Texture> title = chrome::win_ugs("Title_RUS")) {
        chrome::filtered(false, [&] {
            gfx::DrawTextureParams p;
            p.dest_size = gfx::Vec2{W, T};
            sharp::draw(*title, x0, y0, gfx::WHITE, p);
        });
        return;
    }
    widgets::text_centered(i18n::tr("An age of Kovendar"), w / 2, y0 + 0.7f * T, 64 * k,
                           gfx::Color{0.8f, 0.8f, 0.84f, 1.0f});
}

// On desktops the text sits in the bottom left corner at a size tied to the menu scale. With a
// positive `DP` it is sized by that instead and moved clear of the inset and the rounded corner;
// `y` is fixed first because the shift depends on the baseline.
void draw_version_text() {
    const std::optional<std::string> text = chrome::window_text("SpecialTexts", "VerInfo");
    if (!text) return;
    const float k = chrome::k();
    const float h = frame_state::screen_h();
    const std::optional<UprightMenu> upright = upright_menu();
    const float y = upright ? upright->block_bottom : h - 4 * k;
    const gfx::Color colour{0.92f, 0.92f, 0.92f, 1.0f};
    const float dp = display::DP.load();
    if (dp <= 0) {
        chrome::shadow_text(*text, 5 * k, y, 11 * k, colour);
        return;
    }
    const float size = 13 * dp;
    const float x = std::max(5 * k, 4 * k + safe_left() + corner_shift(size, y));
    ka_font::with_legacy_metrics([&] { chrome::shadow_text(*text, x, y, size, colour); });
}

}  // namespace

std::string_view label(MenuFrame frame) {
    return frame == MenuFrame::Cropped ? i18n::tr("Cropped") : i18n::tr("Stretched");
}

MenuFrame menu_frame() {
    return display::map_switches().menu_frame;
}

// In screenshot or fixed-step mode time is counted in frames, so the same frame number shows the
// same flames on every run.
double backdrop_seconds() {
    if (clock::SHOT.load() || clock::fixed::FIXED.load())
        return static_cast<double>(clock::FRAMES.load()) * clock::STEP.load();
    return clock::now();
}

// Cross-fades 16 cells of 100 ms each, a loop of 1.6 s. At t = 250, cells 2 and 3 both have alpha
// 0.44. At 299 the incoming cell has reached about 0.744, and at 300 it becomes the outgoing one
// at 0.752, so the change does not jump.
FlameCells flame_cells(std::uint64_t t) {
    FlameCells c;
    c.a = static_cast<std::uint32_t>((t / 100) % 16);
    c.b = static_cast<std::uint32_t>((t / 100 + 1) % 16);
    const std::uint64_t g = ((t % 100) * 128) / 100;
    const float x = static_cast<float>(128 - g) / 255.0f;
    const float y = static_cast<float>(g) / 255.0f;
    c.alpha_a = 2 * x - x * x;
    c.alpha_b = 2 * y - y * y;
    return c;
}

// Cells run down each column first: cell 6 is column 1, row 2, at (128, 256).
gfx::Vec2 flame_source(std::uint32_t cell) {
    return gfx::Vec2{static_cast<float>((cell / 4) * 128), static_cast<float>((cell % 4) * 128)};
}

// Ten frames a second in a loop of nine: 0.85 s gives 8.5, so frame 8 blends halfway into frame 0.
TitleCells title_cells(double seconds) {
    double o = std::fmod(seconds * 10.0, 9.0);
    if (o < 0) o += 9.0;
    // Catches NaN, and a tiny negative remainder that adding 9 rounds to exactly 9, which would
    // select a tenth frame.
    if (!(o >= 0.0 && o < 9.0)) o = 0.0;
    TitleCells c;
    c.a = static_cast<std::uint32_t>(std::floor(o));
    c.b = (c.a + 1) % 9;
    c.mix = static_cast<float>(o - std::floor(o));
    return c;
}

// The two alphas add up to the colour's own: 0.85 with a mix of 0.25 gives 0.6375 and 0.2125.
// Under additive blending this keeps the brightness steady.
void draw_flame_frames(const gfx::Texture& texture, gfx::Color colour, float cell_w, float cell_h,
                       std::uint32_t column, std::uint32_t a, std::uint32_t b, float mix,
                       const gfx::Rect& dest) {
    const float alpha = colour.a;
    auto cell = [&](std::uint32_t n, float a_mul) {
        gfx::DrawTextureParams p;
        p.dest_size = gfx::Vec2{dest.w, dest.h};
        p.source = gfx::Rect{column * cell_w, n * cell_h, cell_w, cell_h};
        gfx::Color c = colour;
        c.a = a_mul * alpha;
        sharp::draw(texture, dest.x, dest.y, c, p);
    };
    cell(a, 1.0f - mix);
    if (mix > 0) cell(b, mix);
}

namespace {

// Paints back to front: castle, snow, oval flames, title, version. A null `menu` leaves out the
// snow and the oval flames.
void backdrop(Services* menu) {
    if (!can_draw()) return;
    // Lives until the function returns, so it covers everything drawn below.
    display::WindowScale plain(0.0f);
    frame_probe::time(frame_probe::Stage::MenuBackground, draw_castle);
    if (menu && menu->holiday_on() && menu->holiday_mod_running() && menu->snowfall()) {
        weather::draw_menu_snow(frame_state::screen_w(), frame_state::screen_h(),
                                menu->holiday_cheap(), backdrop_seconds());
    }
    if (menu) frame_probe::time(frame_probe::Stage::MenuFlames, draw_ovals_flame);
    frame_probe::time(frame_probe::Stage::MenuLogo, draw_title);
    draw_version_text();
}

}  // namespace

// For screens that show no menu items: castle, title and version text.
void draw_backdrop() {
    backdrop(nullptr);
}

void draw_backdrop(Services& menu) {
    backdrop(&menu);
}

}  // namespace ui::main_menu
