/*
 * Draws frames by treating the steel picture as one long strip of pixels, read row after row, and
 * laying it clockwise around a rectangle. steel_runs cuts a side into pieces that fit the
 * picture's rows, steel_outline places them, and the silver frame, the straight lines and the text
 * boxes build on that outline. Horizontal sides read the picture itself and upright sides its
 * transposed copy, so both must load or a plain grey outline replaces them. The text boxes paint
 * from back to front: fill or paper, side bars, silver frame, then corners.
 */
#include "ui/kit/chrome/frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ui/core/scale.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

namespace {

// The order carries the placement: an even index is a left corner and the first two are the top
// ones, which the corner loops below work out from i.
constexpr std::array<std::string_view, 4> CORNERS{"Corner_Frame-LU", "Corner_Frame-RU",
                                                  "Corner_Frame-LD", "Corner_Frame-RD"};

std::uint32_t art_pixels(float length, float px) {
    // Rounds to the nearest count, halves upward: 101 pixels at px 2 gives 50.5 and so 51.
    const float n = std::round(length / px);
    // Written as a negated test so that NaN also gives 0.
    if (!(n > 0.0f)) return 0;
    // Capped before the cast, because converting a float beyond the integer's range is undefined.
    return n >= 4294967295.0f ? 4294967295u : static_cast<std::uint32_t>(n);
}

void nearest(gfx::Texture& t) {
    if (t.filter() != gfx::Filter::Nearest) t.set_filter(gfx::Filter::Nearest);
}

// The texture tiled downward from the rectangle's top at x, at scale k.
void bar_down(const gfx::Texture& t, float x, const gfx::Rect& r, float k) {
    const float pw = static_cast<float>(t.width());
    const float ph = static_cast<float>(t.height());
    // A zero step would keep the loop below from ever reaching the bottom.
    if (!(ph * k > 0.0f) || !(pw * k > 0.0f)) return;
    const float bottom = r.y + r.h;
    for (float y = r.y; y < bottom; y += ph * k) {
        const float h = std::min(ph * k, bottom - y);
        // The last tile is cut in the source too, so it isn't squashed: a 64 pixel picture at k 2
        // in a box 300 high draws 128, 128 and 44, the last from 22 source rows.
        paint::image(t, {0.0f, 0.0f, pw, h / k}, {x, y, pw * k, h}, gfx::WHITE);
    }
}

}  // namespace

std::vector<SteelRun> steel_runs(std::uint64_t start, std::uint32_t n, std::uint32_t w,
                                 std::uint32_t h) {
    std::vector<SteelRun> runs;
    if (w == 0) return runs;
    // The product is taken in 64 bits, and the minimum of 1 keeps the modulo below defined when h
    // is 0.
    const std::uint64_t ring = std::max<std::uint64_t>(std::uint64_t{w} * h, 1);
    for (std::uint32_t i = 0; i < n;) {
        const std::uint64_t q = (start + i) % ring;
        // A run stops at the end of its picture row. With w 100, start 90 and n 30 the runs are 10
        // pixels from position 90, then 20 from position 100.
        const std::uint32_t len =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(n - i, w - q % w));
        runs.push_back({i, len, q});
        i += len;
    }
    return runs;
}

std::optional<gfx::Texture> steel_line_transposed() {
    // The suffix keeps the swapped picture apart from the untouched one in the cache.
    return cached_art("Windows/SteelLine.lit#transposed", []() -> std::optional<gfx::Texture> {
        const std::optional<ka::gfx::Image> picture = image("Windows/SteelLine.lit");
        if (!picture) return std::nullopt;
        ka::gfx::Image swapped = ka::gfx::Image::blank(picture->height, picture->width);
        for (std::uint32_t row = 0; row < picture->height; ++row) {
            for (std::uint32_t col = 0; col < picture->width; ++col) {
                // Four bytes per pixel. In a picture 100 wide and 4 high, the pixel at row 2,
                // column 30 moves from byte 920 to byte 488.
                const std::size_t from = (std::size_t{row} * picture->width + col) * 4;
                const std::size_t to = (std::size_t{col} * picture->height + row) * 4;
                std::copy_n(picture->rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                            swapped.rgba.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        return linear_texture(swapped);
    });
}

void steel_outline(gfx::Rect r, float px, std::uint8_t weight, float thickness) {
    // Reported before the early returns, so the probe hears of the frame even when nothing is
    // drawn.
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Frame);
    const float c = thickness * (weight >= 2 ? 2.0f : 1.0f);
    // No art pixel size (0, negative or not a number): no ring to walk.
    if (!(px > 0.0f) || !std::isfinite(px)) return;
    // Less than half an art pixel across: no outline at all.
    const std::uint32_t e = art_pixels(r.w, px);
    const std::uint32_t f = art_pixels(r.h, px);
    if (e == 0 || f == 0) return;
    std::optional<gfx::Texture> line = win("SteelLine");
    if (!line) {
        paint::outline(r, c, STEEL_GREY);
        return;
    }
    std::optional<gfx::Texture> down = steel_line_transposed();
    if (!down) {
        paint::outline(r, c, STEEL_GREY);
        return;
    }
    // The sides stretch single picture rows to the thickness c; linear filtering would blend in
    // the neighbouring rows.
    nearest(*line);
    nearest(*down);
    const std::uint32_t w = line->width();
    const std::uint32_t h = line->height();
    const auto col = [w](std::uint64_t q) { return static_cast<float>(q % w); };
    const auto row = [w](std::uint64_t q) { return static_cast<float>(q / w); };
    const auto across = [&](std::uint64_t start, float y, bool mirrored) {
        for (const SteelRun& run : steel_runs(start, e, w, h)) {
            // A mirrored side is walked from its far end, which keeps the ring continuous along
            // the bottom and up the left. With e 30, a first run of 10 lands at 20 and the next
            // run of 20 at 0.
            const float o = static_cast<float>(mirrored ? e - run.offset - run.length : run.offset);
            const float len = static_cast<float>(run.length);
            paint::image_plain(*line, {col(run.position), row(run.position), len, 1.0f},
                               {r.x + o * px, y, len * px, c}, gfx::WHITE, mirrored, false);
        }
    };
    const auto upright = [&](std::uint64_t start, float x, bool mirrored) {
        for (const SteelRun& run : steel_runs(start, f, w, h)) {
            const float o = static_cast<float>(mirrored ? f - run.offset - run.length : run.offset);
            const float len = static_cast<float>(run.length);
            // In the transposed picture a ring row is a column, so row and col change places in
            // the source rectangle.
            paint::image_plain(*down, {row(run.position), col(run.position), 1.0f, len},
                               {x, r.y + o * px, c, len * px}, gfx::WHITE, false, mirrored);
        }
    };
    const float ef = static_cast<float>(e);
    const float ff = static_cast<float>(f);
    // Each side starts at the ring position where the one before it ended: 0, e, e + f, 2e + f.
    // The far sides are placed from e * px and f * px instead of r.w and r.h, so that they meet
    // the ends of the runs: width 101 at px 2 has its right side end at 102. The sums are 64 bit
    // so that large counts can't wrap.
    across(0, r.y, false);
    upright(e, r.x + ef * px - c, false);
    across(std::uint64_t{e} + f, r.y + ff * px - c, true);
    upright(2 * std::uint64_t{e} + f, r.x, true);
}

void silver_frame(gfx::Rect rect, float thickness) {
    const float t = std::max(thickness, 1.0f);
    const std::uint8_t weight = t >= 1.5f * opx() ? 2 : 1;
    // Dividing by the weight cancels the doubling in steel_outline: thickness 3 at an art pixel of
    // 1 is passed as weight 2 and 1.5, and is drawn 3 thick.
    steel_outline(rect, opx(), weight, t / static_cast<float>(weight));
}

void silver_line(float x1, float y1, float x2, float y2, float thickness) {
    const float t = std::max(thickness, 1.0f);
    const std::uint8_t weight = t >= 1.5f * opx() ? 2 : 1;
    const float each = t / static_cast<float>(weight);
    // A straight line is an outline whose rectangle is as thick as the line, centred on it. Two
    // equal points come here as well, with width 0, and draw nothing.
    if (y1 == y2) {
        steel_outline({std::min(x1, x2), y1 - t / 2.0f, std::fabs(x2 - x1), t}, opx(), weight,
                      each);
    } else if (x1 == x2) {
        steel_outline({x1 - t / 2.0f, std::min(y1, y2), t, std::fabs(y2 - y1)}, opx(), weight,
                      each);
    } else {
        paint::line(x1, y1, x2, y2, t, STEEL_GREY);
    }
}

void glow_frame(gfx::Rect r, gfx::Color colour, bool strong) {
    const float m = (strong ? 3.0f : 2.0f) * k();
    constexpr std::array<float, 3> FADE{0.95f, 0.45f, 0.2f};
    for (int i = 0; i < 3; ++i) {
        // The step is 0.7 of the line width, so neighbouring outlines overlap and leave no gap:
        // with k 1 and strong, 3 pixel lines sit 0, 2.1 and 4.2 pixels out.
        const float d = static_cast<float>(i) * 0.7f * m;
        paint::outline(
            {r.x - d, r.y - d, r.w + 2.0f * d, r.h + 2.0f * d}, m,
            {colour.r, colour.g, colour.b, colour.a * FADE[static_cast<std::size_t>(i)]});
    }
}

void text_box_frame(gfx::Rect r) {
    const float s = k();
    silver_frame(r, std::max(s, 1.0f));
    for (std::size_t i = 0; i < CORNERS.size(); ++i) {
        const std::optional<gfx::Texture> t = win(CORNERS[i]);
        if (!t) continue;
        const float cw = static_cast<float>(t->width()) * s;
        const float ch = static_cast<float>(t->height()) * s;
        const float x = (i % 2 == 0) ? r.x : r.x + r.w - cw;
        const float y = (i < 2) ? r.y : r.y + r.h - ch;
        paint::image(*t, {x, y, cw, ch}, gfx::WHITE);
    }
}

void text_box_sides(gfx::Rect r) {
    constexpr std::array<std::int32_t, 3> MUL{1024, 1024, 1024};
    constexpr std::array<std::int32_t, 3> ADD{-223, -215, 0};
    std::optional<gfx::Texture> left = win_scaled("Big_Frame_1a", MUL, ADD);
    std::optional<gfx::Texture> right = win_scaled("Big_Frame_2a", MUL, ADD);
    if (!left || !right) return;
    const float s = k();
    // Measured in art pixels: two bars and a 4 pixel margin on both sides must leave room between
    // them. Bars 20 wide need 48, so at scale 2 the box must be wider than 96 pixels.
    if (2.0f * static_cast<float>(right->width()) + 8.0f >= r.w / s) return;
    nearest(*left);
    nearest(*right);
    subtractive([&] {
        bar_down(*left, r.x + 4.0f * s, r, s);
        bar_down(*right, r.x + r.w - (static_cast<float>(right->width()) + 4.0f) * s, r, s);
    });
}

void text_box_no_corners(gfx::Rect r) {
    // The paper has to be down first, since the bars are subtracted from what is already there.
    surface(r, SurfaceKind::BoxPaper, 1.0f);
    text_box_sides(r);
    silver_frame(r, std::max(k(), 1.0f));
}

void shaded_text_box(gfx::Rect r, float opacity) {
    paint::fill(r, {0.02f, 0.015f, 0.01f, std::clamp(opacity, 0.0f, 1.0f)});
    silver_frame(r, std::max(opx(), 1.0f));
    // Half the box at most, so opposite corners can't overlap: a box 40 high at k 1 gets 20 pixel
    // corners instead of 26.
    const float s = std::min({26.0f * k(), r.h / 2.0f, r.w / 2.0f});
    if (!(s > 0.0f)) return;
    for (std::size_t i = 0; i < CORNERS.size(); ++i) {
        const std::optional<gfx::Texture> t = win(CORNERS[i]);
        if (!t) continue;
        const float x = (i % 2 == 0) ? r.x : r.x + r.w - s;
        const float y = (i < 2) ? r.y : r.y + r.h - s;
        paint::image(*t, {x, y, s, s}, gfx::WHITE);
    }
}

}  // namespace ui::chrome
