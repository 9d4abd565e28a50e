/*
 * Lays paper, parchment and divider art into rectangles that the caller gives, in whole tiles and
 * cut ones. Where the art is absent, the drawing functions fall back to a surface or to plain
 * fills and lines. Drawn lengths are screen units and source rectangles are texture pixels, so a
 * cut tile divides its drawn size by the scale to find how much of the texture to read. The
 * bottom-bar ornament works differently: its pixels are computed once and kept in the chrome
 * record, which is borrowed before and again after the making, not during it.
 */
#include "ui/kit/chrome/panels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "ui/core/scale.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/kept_surface.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

namespace {

constexpr gfx::Color BORDER_TINT{1.0f, 0.78f, 0.05f, 0.576f};
constexpr gfx::Color EDGE_SHADE{0.25f, 0.12f, 0.02f, 0.4f};
constexpr gfx::Color PARCHMENT_EDGE{0.75f, 0.6f, 0.3f, 1.0f};
constexpr gfx::Color UNIT_FRAME_TINT{1.0f, 1.0f, 1.0f, 0.8f};
constexpr gfx::Color QUEST_DARK{48.0f / 255.0f, 48.0f / 255.0f, 48.0f / 255.0f, 1.0f};
constexpr gfx::Color DIVIDER_FILL{0.06f, 0.04f, 0.03f, 0.75f};

// Four bands of width b around the inside of the rectangle.
void bands(gfx::Rect r, float b, gfx::Color colour) {
    // The side bands are shortened by b at both ends so that no corner is painted twice, which
    // would show with a translucent colour. This needs b to be at most half of each side; the
    // callers clamp it.
    paint::fill({r.x, r.y, r.w, b}, colour);
    paint::fill({r.x, r.y + r.h - b, r.w, b}, colour);
    paint::fill({r.x, r.y + b, b, r.h - 2.0f * b}, colour);
    paint::fill({r.x + r.w - b, r.y + b, b, r.h - 2.0f * b}, colour);
}

// A remainder in 0 .. m.
float wrapped(float v, float m) {
    // fmod keeps the sign of v, so a negative remainder is moved up by m: -10 with m at 256 gives
    // 246, and paper scrolled backwards continues the same pattern.
    const float r = std::fmod(v, m);
    return r < 0.0f ? r + m : r;
}

}  // namespace

void paper_panel(gfx::Rect r) {
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Panel);
    const std::optional<gfx::Texture> paper = paper_texture(false);
    if (!paper) {
        surface(r, SurfaceKind::LightPaper, 1.0f);
        return;
    }
    const float s = std::min(k(), 1.4f);
    const float pw = static_cast<float>(paper->width());
    const float ph = static_cast<float>(paper->height());
    const float tw = pw * s;
    const float th = ph * s;
    // The loops advance by tw and th, so a tile smaller than one unit would cost a huge number of
    // draws, and a zero one would never end.
    if (tw < 1.0f || th < 1.0f) return;
    const float right = r.x + r.w;
    const float bottom = r.y + r.h;
    int row = 0;
    for (float top = r.y; top < bottom; top += th, ++row) {
        const float h = std::min(th, bottom - top);
        const float sh = h / s;
        int col = 0;
        for (float left = r.x; left < right; left += tw, ++col) {
            const float w = std::min(tw, right - left);
            const float sw = w / s;
            const bool mx = col % 2 == 1;
            const bool my = row % 2 == 1;
            // Odd columns and rows are mirrored so that equal texture edges meet at each seam. A
            // cut mirrored tile must therefore read from the far end of the texture: with pw 256,
            // s 1 and a width of 300, column 1 is 44 wide and reads columns 212 to 256, flipped so
            // that 256 touches the tile before it.
            paint::image(*paper, {mx ? pw - sw : 0.0f, my ? ph - sh : 0.0f, sw, sh},
                         {left, top, w, h}, gfx::WHITE, mx, my);
        }
    }
}

void paper_minus(gfx::Rect r, float ox, float oy, const std::array<std::int32_t, 3>& colour) {
    // The colour goes in negated, so a positive component darkens its channel.
    const std::optional<gfx::Texture> paper =
        win_scaled("Win-paper", {1024, 1024, 1024}, {-colour[0], -colour[1], -colour[2]});
    if (!paper) {
        surface(r, SurfaceKind::BoxPaper, 1.0f);
        return;
    }
    const float kk = k();
    const float pw = static_cast<float>(paper->width());
    const float ph = static_cast<float>(paper->height());
    // An empty texture would give wrapped() a zero modulus and loops that do not advance. The
    // negated size tests also turn away NaN.
    if (pw < 1.0f || ph < 1.0f || !(r.w > 0.0f) || !(r.h > 0.0f)) return;
    const float sx = wrapped(ox, pw);
    const float sy = wrapped(oy, ph);
    const float right = r.x + r.w;
    const float bottom = r.y + r.h;
    // Only the first row starts inside the texture; the step expression resets src_y to 0 for the
    // rest. With ph 256, sy 200, scale 1 and a height of 100, the first row is 56 high and the
    // second takes the remaining 44 from the texture's top. Columns work the same way, and src_x
    // starts again at sx in each row.
    for (float top = r.y, src_y = sy; top < bottom; src_y = 0.0f) {
        const float h = std::min((ph - src_y) * kk, bottom - top);
        for (float left = r.x, src_x = sx; left < right; src_x = 0.0f) {
            const float w = std::min((pw - src_x) * kk, right - left);
            paint::image(*paper, {src_x, src_y, w / kk, h / kk}, {left, top, w, h}, gfx::WHITE);
            // The step is the width just drawn, not a full tile, because the first tile may be
            // partial.
            left += w;
        }
        top += h;
    }
}

void parchment(gfx::Rect r, bool border) {
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Panel);
    const float kk = k();
    surface(r, SurfaceKind::LightPaper, 1.0f);
    if (border) {
        if (std::optional<gfx::Texture> frame = win_fx("Big_Frame_2", 1)) {
            frame->set_filter(gfx::Filter::Linear);
            const float pw = static_cast<float>(frame->width());
            const float ph = static_cast<float>(frame->height());
            // The strip takes at most 22% of the panel's width. The source is narrowed to g / kk
            // along with it, so a narrow panel cuts the art and does not squeeze it: at scale 1,
            // 40-pixel art on a panel 100 wide shows 22 of its pixels.
            const float g = std::min(pw * kk, 0.22f * r.w);
            if (g > 0.0f && r.h > 0.0f && ph * kk > 0.0f) {
                const float bottom = r.y + r.h;
                for (float y = r.y; y < bottom; y += ph * kk) {
                    const float h = std::min(ph * kk, bottom - y);
                    const gfx::Rect source{0.0f, 0.0f, g / kk, h / kk};
                    // One picture serves both sides; the left copy is flipped horizontally so the
                    // two face each other.
                    paint::image(*frame, source, {r.x, y, g, h}, BORDER_TINT, true, false);
                    paint::image(*frame, source, {r.x + r.w - g, y, g, h}, BORDER_TINT);
                }
            }
        }
    }
    // Half of each side is the upper limit, which keeps the side bands in bands() from getting a
    // negative height on a very flat panel.
    const float b = std::min({3.724f * kk, r.w / 2.0f, r.h / 2.0f});
    bands(r, b, EDGE_SHADE);
    paint::outline(r, 1.5f, PARCHMENT_EDGE);
}

void quest_list_parchment(gfx::Rect r) {
    const float kk = k();
    if (const std::optional<gfx::Texture> paper = win("Win-paper")) {
        tiled(*paper, r, kk, gfx::WHITE);
    } else {
        surface(r, SurfaceKind::LightPaper, 1.0f);
    }
    text_box_sides(r);
    // The two passes overlap: the outer 2 units are covered by both and the next 2 only by the
    // second, so the edge darkens in two steps.
    subtractive([&] {
        bands(r, std::min({2.0f * kk, r.w / 2.0f, r.h / 2.0f}), QUEST_DARK);
        bands(r, std::min({4.0f * kk, r.w / 2.0f, r.h / 2.0f}), QUEST_DARK);
    });
}

void unit_parchment_framed(gfx::Rect panel, gfx::Rect frame) {
    const auto layer = [&] {
        paper_panel(panel);
        if (const std::optional<gfx::Texture> art = win_fx("UnitFrame", 4)) {
            paint::image(*art, frame, UNIT_FRAME_TINT);
        }
        paint::outline(panel, 1.5f, PARCHMENT_EDGE);
    };
    const KeptSurface& kept = KEPT_PARCHMENT.slot();
    // The kept copy is asked for by the panel rectangle alone, which could not tell two different
    // frame rectangles apart, so it is used only when the two are equal. If it is unset or answers
    // false, the layer is drawn directly.
    if (!kept || frame != panel || !kept(panel, layer)) layer();
}

void divider(gfx::Rect r) {
    if (const std::optional<gfx::Texture> art = win("HintFrame")) {
        slice(*art, r, 40.0f, gfx::WHITE);
        return;
    }
    paint::fill(r, DIVIDER_FILL);
    paint::line(r.x, r.y + 2.0f, r.x + r.w, r.y + 2.0f, 1.0f, STEEL_GREY);
    paint::line(r.x, r.y + r.h - 2.0f, r.x + r.w, r.y + r.h - 2.0f, 1.0f, STEEL_GREY);
}

void army_divider_fill(gfx::Rect r) {
    const float kk = k();
    if (const std::optional<gfx::Texture> paper =
            win_scaled("Win-paper", {1024, 1024, 1024}, {-148, -132, -148})) {
        const float pw = static_cast<float>(paper->width());
        // The band reads the paper from row 200 down and must not run past its last row. When
        // fewer rows are left than the band needs, they are stretched: a paper 256 high gives 56
        // rows, even to a band that is 80 units high.
        const float n = std::min(static_cast<float>(paper->height()) - 200.0f, r.h / kk);
        if (n > 0.0f && pw * kk > 0.0f) {
            const float right = r.x + r.w;
            for (float left = r.x; left < right; left += pw * kk) {
                const float w = std::min(pw * kk, right - left);
                paint::image(*paper, {0.0f, 200.0f, w / kk, n}, {left, r.y, w, r.h}, gfx::WHITE);
            }
        }
    } else {
        surface(r, SurfaceKind::BoxPaper, 1.0f);
    }
    std::optional<gfx::Texture> left = win("Corner-Left");
    std::optional<gfx::Texture> right = win("Corner-Right");
    const float hh = std::min(23.0f * kk, r.h);
    const float top = r.y + (r.h - hh) / 2.0f;
    const auto source_width = [&](const gfx::Texture& t) {
        // Each corner picture gets at most half the band, in texture pixels, and at most its own
        // width less 51. For a band 400 wide at scale 2 and a picture 131 wide that is min(100,
        // 80) = 80. The inner limits keep a narrow picture or band from giving a negative width.
        return std::min(std::max(r.w / kk / 2.0f, 0.0f),
                        std::max(static_cast<float>(t.width()) - 51.0f, 0.0f));
    };
    subtractive([&] {
        if (left) {
            left->set_filter(gfx::Filter::Nearest);
            const float u = source_width(*left);
            // The left picture keeps its rightmost u columns and the right one its leftmost, so
            // what is cut off is always the outer part, while both stay flush with the band's
            // ends.
            paint::image(*left, {static_cast<float>(left->width()) - u, 0.0f, u, hh / kk},
                         {r.x, top, u * kk, hh}, gfx::WHITE);
        }
        if (right) {
            right->set_filter(gfx::Filter::Nearest);
            const float u = source_width(*right);
            paint::image(*right, {0.0f, 0.0f, u, hh / kk},
                         {r.x + (r.w / kk - u) * kk, top, u * kk, hh}, gfx::WHITE);
        }
    });
}

void army_divider(gfx::Rect r) {
    army_divider_fill(r);
    silver_frame(r, std::max(k(), 1.0f));
}

void ornament_pixels(ka::gfx::Image& image) {
    const std::array<std::uint8_t, 256> curve = tone_curve(2.0f, 1.0f / 0.904f);
    // The bound i + 4 skips an incomplete last pixel, so p[3] is always inside the buffer.
    for (std::size_t i = 0; i + 4 <= image.rgba.size(); i += 4) {
        std::uint8_t* p = image.rgba.data() + i;
        p[0] = curve[p[0]];
        p[1] = curve[p[1]];
        p[2] = curve[p[2]];
        // The brightness is taken after the curve has changed the colours. It sets a ceiling for
        // alpha that climbs by 16 per step above 10: m 15 allows at most 80, and from m 26 on the
        // old alpha stays whole. Alpha is never raised.
        const int m = std::max({p[0], p[1], p[2]});
        p[3] = m <= 10
                   ? 0
                   : static_cast<std::uint8_t>(std::min<int>(p[3], std::min(255, 16 * (m - 10))));
    }
}

std::optional<gfx::Texture> bottom_bar_ornament() {
    constexpr std::array<float, 4> PARAMS{2.0f, 0.904f, 0.0f, 0.0f};
    constexpr std::string_view KEY = "bottom-bar-ornament";
    follow_window();
    {
        auto chrome = CHROME.slot().borrow();
        if (!chrome->has_value()) return std::nullopt;
        const auto& surfaces = (*chrome)->surfaces;
        // An entry whose texture is absent counts as a hit too, so a missing picture is not read
        // again on every call.
        if (auto it = surfaces.find(KEY); it != surfaces.end() && it->second.params == PARAMS) {
            return it->second.texture;
        }
    }
    std::optional<gfx::Texture> made;
    if (std::optional<ka::gfx::Image> picture = image("Windows/DownCorner.lit")) {
        ornament_pixels(*picture);
        made = linear_texture(*picture);
    }
    auto chrome = CHROME.slot().borrow();
    // The record was free while the picture was made, so it is checked again; without it the
    // texture is still returned, just not kept.
    if (chrome->has_value()) {
        (*chrome)->surfaces.insert_or_assign(std::string(KEY), SurfaceEntry{PARAMS, made});
    }
    return made;
}

}  // namespace ui::chrome
