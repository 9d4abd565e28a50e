/*
 * Measures how far a cached ground picture is from one drawn afresh. The fresh target is filled
 * first, then both textures are read back, turned top row first and handed to the comparison,
 * whose counts end up in one log line. The comparison and the text depend on their arguments
 * alone, so they work without a window.
 */
#include "ui/map/scene/scroll_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/diag.h"
#include "ui/core/frame_state.h"
#include "ui/draw/render_cache.h"
#include "ui/map/scene/ground_draw.h"

namespace ui::world_view {

namespace {

// The recorded screen counts only once it has a size; until then the window's own scale is used.
float display_scale() {
    const frame_state::Screen& s = frame_state::SCREEN.slot();
    if (s.width > 0 && s.height > 0) return s.dpi;
    return gfx::dpi_scale();
}

// The range [floor(s × from), min(limit, ceil((from + length) × s))), not
// below 0.
std::pair<std::uint32_t, std::uint32_t> span_of(float from, float length, float s,
                                                std::uint32_t limit) {
    // Rounds outward, so a pixel the view covers in part is compared too: from 10, length 5 at
    // scale 1.5 gives 15 to 23.
    const double lo = std::max(0.0, std::floor(static_cast<double>(s) * from));
    const double hi =
        std::min(static_cast<double>(limit), std::ceil((static_cast<double>(from) + length) * s));
    // A view beside the picture ends here, before a negative end is cast to unsigned: from -20,
    // length 10 gives 0 and -10.
    if (!(lo < hi)) return {0, 0};
    return {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi)};
}

}  // namespace

ScrollDiff compare_view(const gfx::Image& a, const gfx::Image& b, gfx::Rect view, float scale) {
    ScrollDiff out;
    const std::uint32_t w = std::min(a.width, b.width);
    const std::uint32_t h = std::min(a.height, b.height);
    if (a.bytes.size() < std::size_t{a.width} * a.height * 4 ||
        b.bytes.size() < std::size_t{b.width} * b.height * 4)
        return out;
    const auto [x0, x1] = span_of(view.x, view.w, scale, w);
    const auto [y0, y1] = span_of(view.y, view.h, scale, h);
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            // Each picture is indexed with its own width, as only the common part of the two sizes
            // is walked.
            const std::uint8_t* p = &a.bytes[(std::size_t{y} * a.width + x) * 4];
            const std::uint8_t* q = &b.bytes[(std::size_t{y} * b.width + x) * 4];
            if (std::equal(p, p + 4, q)) continue;
            ++out.differ;
            int level = 0;
            // Alpha is left out of the level, so a pixel that differs in alpha alone counts in
            // `differ` with level 0. Colours (10, 20, 30) and (10, 23, 29) give level 3.
            for (int c = 0; c < 3; ++c) level = std::max(level, std::abs(int(p[c]) - int(q[c])));
            out.worst = std::max(out.worst, level);
            if (level > 1) ++out.many;
        }
    }
    return out;
}

std::string scroll_check_line(std::optional<terrain::Scroll> origin, const ScrollDiff& diff) {
    const std::string at =
        origin ? fmt::format("Some(({}, {}))", (*origin)[0], (*origin)[1]) : std::string("None");
    return fmt::format(
        "scroll check: origin {} {} px differ in the view (worst level {}, {} by more than 1)", at,
        diff.differ, diff.worst, diff.many);
}

void scroll_check(const rules::game::Game& game, terrain::TerrainLayer& layer, const Camera& camera,
                  const gfx::Texture& cache, bool overlay, std::span<const rules::flow::Dir> flow) {
    if (cache.width() == 0 || cache.height() == 0) return;
    // The size must equal the cache's, or the same index would mean different places in the two
    // pictures.
    const gfx::RenderTarget fresh =
        gfx::RenderTarget::make(cache.width(), cache.height(), gfx::Filter::Nearest);
    render_cache::fill(fresh, [&] {
        render_cache::back_to_2d();
        gfx::clear_background(gfx::BLANK);
        const auto pass = [&](terrain::TerrainPass p) {
            // The quad is drawn with the camera ground_step passes in, not with the outer one.
            const auto step = [&](const Camera& c) { terrain_quad(game, layer, c, p, flow); };
            ground_step(camera, step);
        };
        // The overlay lies on the ground, so the ground pass has to come first.
        pass(terrain::TerrainPass::Ground);
        if (overlay) pass(terrain::TerrainPass::Overlay);
    });
    render_cache::back_to_2d();
    gfx::Image was = cache.read();
    gfx::Image now = fresh.texture().read();
    // Both are flipped because the view's y counts from the top row; flipping one alone would
    // compare mirrored rows.
    was.flip_rows();
    now.flip_rows();
    const gfx::Rect view{camera.origin.x, camera.origin.y, camera.size.x, camera.size.y};
    diag::log(
        scroll_check_line(pixel_scroll(camera), compare_view(was, now, view, display_scale())));
}

}  // namespace ui::world_view
