/*
 * Finds the small dark panes in a sprite picture and turns them into a glow mask with one byte per
 * pixel. Known window and door boxes come from a document parsed on first use and looked up by
 * sprite key; a caller hands them to the mask builder, which accepts regions centred in a box on
 * easier terms. The builder takes brightness statistics, guesses a roof hue, grows connected dark
 * regions, tests each by shape and surrounding rim, then paints and blurs the survivors. Bad input
 * yields an empty result or a zero mask, not an error.
 */
#include "ka/windows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>

#include "ka/cards.h"
#include "ka/gfx.h"
#include "record/record.h"

namespace ka::windows {
namespace {

// A key as the lenient reader takes it: an optional "+", then hexadecimal
// digits of either case that fit 64 bits.
std::optional<std::uint64_t> lenient_key(std::string_view text) {
    // std::from_chars takes no plus sign itself, so one is removed here; a second one, a minus or
    // a "0x" prefix still makes the key invalid.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return key;
}

// The comparison is strict, so an alpha of 204 is the lowest that counts as opaque.
constexpr std::uint8_t OPAQUE_ABOVE = 203;

// Greys keep hue 0, the same as pure red, so a hue means something only together with a saturation
// test.
struct Hsv {
    float hue = 0.0f;  // degrees, 0 … 360
    float saturation = 0.0f;
    float max = 0.0f;
};

// Takes channels in 0 … 1. For (1, 0, 0.5) the red branch gets -0.5, wraps it to 5.5 and returns
// hue 330.
Hsv hsv(float r, float g, float b) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    Hsv out;
    out.max = max;
    out.saturation = max > 0.0f ? d / max : 0.0f;
    if (d == 0.0f) return out;
    if (max == r) {
        float turn = std::fmod((g - b) / d, 6.0f);
        if (turn < 0.0f) turn += 6.0f;
        out.hue = 60.0f * turn;
    } else if (max == g) {
        out.hue = 60.0f * ((b - r) / d + 2.0f);
    } else {
        out.hue = 60.0f * ((r - g) / d + 4.0f);
    }
    return out;
}

// The weights add up to 1, so the result lies in 0 … 1; alpha plays no part.
float luminance(const std::uint8_t* p) {
    return (0.299f * static_cast<float>(p[0]) + 0.587f * static_cast<float>(p[1]) +
            0.114f * static_cast<float>(p[2])) /
           255.0f;
}

// Signed, so that a step left or up from the edge gives -1, which the bounds check can reject,
// instead of wrapping round.
struct Pos {
    std::int64_t x = 0;
    std::int64_t y = 0;

    bool operator==(const Pos&) const = default;
};

// Only side neighbours: dark pixels touching at a corner form separate regions, and corners are
// not part of a rim.
constexpr std::array<Pos, 4> STEPS = {Pos{-1, 0}, Pos{1, 0}, Pos{0, -1}, Pos{0, 1}};

}  // namespace

// Skips whatever does not fit, one sprite or point at a time, so a bad entry does not cost the
// others.
BoxMap parse_boxes(std::string_view text) {
    BoxMap out;
    const auto doc = record::parse(text);
    if (!doc) return out;
    const record::Value* sprites = doc->find("sprites");
    if (sprites == nullptr || sprites->as_object() == nullptr) return out;
    for (const auto& member : *sprites->as_object()) {
        const auto key = lenient_key(member.key);
        if (!key) continue;
        const record::Value* points = member.value.find("points");
        if (points == nullptr || points->as_array() == nullptr) continue;
        std::vector<Box> boxes;
        for (const record::Value& point : *points->as_array()) {
            const record::Value* kind = point.find("kind");
            const std::string* name = kind != nullptr ? kind->as_string() : nullptr;
            if (name == nullptr || (*name != "window" && *name != "door")) continue;
            const record::Value* box = point.find("box");
            if (box == nullptr || box->as_array() == nullptr) continue;
            std::vector<std::int32_t> values;
            for (const record::Value& v : *box->as_array()) {
                // Values that are not integers are dropped before the count, so four entries with
                // one unusable leave three and the box is skipped.
                if (const auto i = v.as_i64()) values.push_back(static_cast<std::int32_t>(*i));
            }
            if (values.size() != 4) continue;
            boxes.push_back({values[0], values[1], values[2], values[3]});
        }
        // Spellings such as "1f" and "+1F" share a key, and the later one with usable boxes
        // replaces the earlier.
        if (!boxes.empty()) out[*key] = std::move(boxes);
    }
    return out;
}

// Both statics live until the program ends, so the returned reference stays valid; an unknown key
// gets the shared empty list.
const std::vector<Box>& boxes_of(std::uint64_t key) {
    static const BoxMap BOXES = parse_boxes(cards::points_document());
    static const std::vector<Box> NONE;
    const auto it = BOXES.find(key);
    return it != BOXES.end() ? it->second : NONE;
}

// The mask is row by row, width times height bytes. A picture with fewer pixels than its size
// claims returns all zeros before any pixel is read.
std::vector<std::uint8_t> emissive(const gfx::Image& picture, std::span<const Box> boxes) {
    const std::int64_t w = picture.width;
    const std::int64_t h = picture.height;
    const std::size_t count = static_cast<std::size_t>(w * h);
    std::vector<std::uint8_t> mask(count, 0);
    if (w == 0 || h == 0 || picture.rgba.size() / 4 < count) return mask;
    const std::uint8_t* px = picture.rgba.data();
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(y * w + x);
    };
    const auto inside = [&](Pos p) { return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; };

    std::vector<bool> opaque(count);
    std::vector<float> lum(count);
    std::vector<float> lums;
    std::int64_t top = h;
    std::int64_t bottom = -1;
    for (std::size_t i = 0; i < count; ++i) {
        opaque[i] = px[4 * i + 3] > OPAQUE_ABOVE;
        lum[i] = luminance(px + 4 * i);
        if (!opaque[i]) continue;
        lums.push_back(lum[i]);
        const auto row = static_cast<std::int64_t>(i) / w;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    if (lums.empty()) return mask;
    std::sort(lums.begin(), lums.end());
    // With an even count this is the upper of the two middle values. Only opaque pixels take part,
    // so the empty surroundings do not shift it.
    const float median = lums[lums.size() / 2];

    // The roof: the most common saturated hue of the top 30 % of the rows.
    std::optional<float> roof;
    {
        // Rows are counted from the first opaque one, not the picture's edge. With opaque rows 10
        // to 34, 30 % of 25 is 7.5, floored to 7, so rows 10 to 16 are sampled.
        const std::int64_t cut = top + static_cast<std::int64_t>(
                                           std::floor(0.3 * static_cast<double>(bottom - top + 1)));
        std::array<std::uint32_t, 12> bins{};
        std::uint32_t counted = 0;
        for (std::int64_t y = top; y < cut; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                if (!opaque[at(x, y)]) continue;
                const std::uint8_t* p = px + 4 * at(x, y);
                const Hsv c =
                    hsv(static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f,
                        static_cast<float>(p[2]) / 255.0f);
                if (!(c.max > 0.0f && c.saturation >= 0.3f)) continue;
                // Rounding can bring a hue just below a full turn to exactly 360, which would
                // index bin 12; the minimum keeps it in the last one.
                const auto bin =
                    std::min<std::size_t>(static_cast<std::size_t>(std::floor(c.hue / 30.0f)), 11);
                ++bins[bin];
                ++counted;
            }
        }
        // With fewer than 20 coloured pixels no roof is set, and the rim colour test below is
        // skipped entirely.
        if (counted >= 20) {
            std::size_t best = 0;
            for (std::size_t b = 0; b < bins.size(); ++b) {
                // A tie goes to the higher bin. The roof hue is the bin's middle: bin 6 gives 195.
                if (bins[b] >= bins[best]) best = b;
            }
            roof = 30.0f * static_cast<float>(best) + 15.0f;
        }
    }

    std::vector<bool> dark(count);
    // Requires opacity, so regions never contain transparent pixels.
    for (std::size_t i = 0; i < count; ++i) dark[i] = opaque[i] && lum[i] < median - 0.1f;

    // The rim may hold positions outside the picture, so each use must check bounds before
    // indexing.
    struct Pane {
        std::vector<Pos> pixels;
        std::vector<Pos> rim;
    };
    std::vector<Pane> panes;
    std::vector<bool> seen(count);
    std::vector<Pos> pixels;
    for (std::int64_t sy = 0; sy < h; ++sy) {
        for (std::int64_t sx = 0; sx < w; ++sx) {
            if (!dark[at(sx, sy)] || seen[at(sx, sy)]) continue;
            pixels.clear();
            std::deque<Pos> queue{{sx, sy}};
            // Marked when queued, not when taken out; otherwise a pixel reached from two sides
            // would be counted twice.
            seen[at(sx, sy)] = true;
            while (!queue.empty()) {
                const Pos p = queue.front();
                queue.pop_front();
                pixels.push_back(p);
                for (const Pos step : STEPS) {
                    const Pos q{p.x + step.x, p.y + step.y};
                    if (!inside(q) || !dark[at(q.x, q.y)] || seen[at(q.x, q.y)]) continue;
                    seen[at(q.x, q.y)] = true;
                    queue.push_back(q);
                }
            }

            const std::size_t n = pixels.size();
            std::int64_t minx = w, miny = h, maxx = -1, maxy = -1;
            for (const Pos p : pixels) {
                minx = std::min(minx, p.x);
                maxx = std::max(maxx, p.x);
                miny = std::min(miny, p.y);
                maxy = std::max(maxy, p.y);
            }
            const std::int64_t bw = maxx - minx + 1;
            const std::int64_t bh = maxy - miny + 1;
            const float aspect = static_cast<float>(bw) / static_cast<float>(bh);
            const float fill = static_cast<float>(n) / static_cast<float>(bw * bh);
            // Drops slivers and ragged shapes: a 1 by 5 column has aspect 0.2 and fails, while 12
            // pixels in a 4 by 5 frame give 0.8 and 0.6 and pass.
            if (!(aspect >= 0.25f && aspect <= 4.0f && fill >= 0.45f)) continue;

            const std::int64_t cx = (minx + maxx) / 2;
            const std::int64_t cy = (miny + maxy) / 2;
            const bool tall = bh > bw;
            bool boxed = false;
            // Only the region's centre must lie in a box, whose right and lower edges are
            // exclusive.
            const auto holder = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) {
                return b.x0 <= cx && cx < b.x1 && b.y0 <= cy && cy < b.y1;
            });
            if (holder != boxes.end()) {
                if (n < 2 || n > 200) continue;
                boxed = true;
            } else if (n < 3 || n > (tall ? 200u : 80u)) {
                continue;
            }

            float sum = 0.0f;
            for (const Pos p : pixels) sum += lum[at(p.x, p.y)];
            const float m = sum / static_cast<float>(n);

            std::vector<Pos> rim;
            // The searches are linear and grow with the square of the region, so this must stay
            // after the limit of 200 pixels.
            for (const Pos p : pixels) {
                for (const Pos step : STEPS) {
                    const Pos q{p.x + step.x, p.y + step.y};
                    if (std::find(pixels.begin(), pixels.end(), q) != pixels.end()) continue;
                    if (std::find(rim.begin(), rim.end(), q) != rim.end()) continue;
                    rim.push_back(q);
                }
            }
            const auto solid = [&](Pos q) { return inside(q) && opaque[at(q.x, q.y)]; };

            if (roof) {
                float r = 0.0f, g = 0.0f, b = 0.0f, l = 0.0f;
                std::uint32_t k = 0;
                for (const Pos q : rim) {
                    if (!solid(q)) continue;
                    const std::uint8_t* c = px + 4 * at(q.x, q.y);
                    r += static_cast<float>(c[0]) / 255.0f;
                    g += static_cast<float>(c[1]) / 255.0f;
                    b += static_cast<float>(c[2]) / 255.0f;
                    l += lum[at(q.x, q.y)];
                    ++k;
                }
                if (k > 0) {
                    const float kf = static_cast<float>(k);
                    const Hsv c = hsv(r / kf, g / kf, b / kf);
                    const float lr = l / kf;
                    // Warm hues span the wrap at 0. With a roof known, a saturated warm rim rules
                    // the region out whatever the roof's hue; other hues do so only within 25
                    // degrees of it.
                    const bool warm = c.hue <= 75.0f || c.hue >= 285.0f;
                    const float apart = std::abs(c.hue - *roof);
                    const float distance = std::min(apart, 360.0f - apart);
                    if ((warm && c.saturation >= 0.3f) ||
                        (warm && c.saturation >= 0.2f && c.saturation < 0.3f && lr <= 0.32f) ||
                        (!warm && c.saturation >= 0.3f && distance <= 25.0f)) {
                        continue;
                    }
                }
            }

            std::uint32_t considered = 0, bright = 0, open = 0;
            float rim_sum = 0.0f;
            for (const Pos q : rim) {
                if (inside(q)) rim_sum += lum[at(q.x, q.y)];
                if (solid(q)) {
                    ++considered;
                    if (lum[at(q.x, q.y)] >= m + 0.08f) ++bright;
                } else if (!(tall && q.y == maxy + 1)) {
                    ++open;
                    ++considered;
                }
            }
            // Divides by the whole rim, so positions outside the picture count as black and lower
            // the average.
            const float k = rim.empty() ? 1.0f : static_cast<float>(rim.size());
            // In a box, half the rim being bright is enough, even with open sides; elsewhere one
            // open position rejects the region.
            const bool pane =
                boxed ? static_cast<float>(bright) / k >= 0.5f
                      : open == 0 && considered > 0 &&
                            static_cast<float>(bright) / static_cast<float>(considered) >= 0.7f &&
                            rim_sum / k - m >= 0.12f;
            // The pixel list is copied because the next region reuses it; the rim is not needed
            // again.
            if (pane) panes.push_back({pixels, std::move(rim)});
        }
    }

    for (const Pane& pane : panes) {
        for (const Pos q : pane.rim) {
            if (inside(q) && opaque[at(q.x, q.y)] && mask[at(q.x, q.y)] == 0)
                mask[at(q.x, q.y)] = 90;
        }
        for (const Pos p : pane.pixels) mask[at(p.x, p.y)] = 255;
    }

    // 1-2-1 along rows, then along columns, zero outside the picture.
    std::vector<float> rows(count);
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            const float left = x > 0 ? mask[at(x - 1, y)] : 0.0f;
            const float right = x + 1 < w ? mask[at(x + 1, y)] : 0.0f;
            rows[at(x, y)] = (left + 2.0f * mask[at(x, y)] + right) / 4.0f;
        }
    }
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            const std::size_t i = at(x, y);
            // Clearing these last keeps the blur from spilling glow past the sprite's outline.
            if (!opaque[i]) {
                mask[i] = 0;
                continue;
            }
            const float up = y > 0 ? rows[at(x, y - 1)] : 0.0f;
            const float down = y + 1 < h ? rows[at(x, y + 1)] : 0.0f;
            // The gain makes up for part of the blur. Midway down a one-pixel-wide pane with rim
            // on both sides, (90 + 510 + 90) / 4 is 172.5, which ends as 216; wide panes reach
            // 318.75 and are clamped.
            const float v = (up + 2.0f * rows[i] + down) / 4.0f * 1.25f;
            mask[i] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
        }
    }
    return mask;
}

}  // namespace ka::windows
