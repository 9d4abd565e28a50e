/*
 * Draws titled windows: shadow, surface, title band, corner ornaments, title, close button and
 * steel outlines, and returns the content rectangle with the close answer. band_of runs first,
 * since on touch displays it makes the band taller and may lift the window, and the later steps of
 * window_styled work from its rectangle and not the caller's. Drawn windows are also recorded in
 * shared slots, for the largest window and for the list of windows. The title growth factors are
 * ratios to k(), because band_of multiplies by k() itself. The battle exit frame is drawn
 * separately, at a scale its caller passes.
 */
#include "ui/kit/chrome/styled_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/draw.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/kept_surface.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/pill.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

using ka_font::Face;

namespace {

constexpr gfx::Color SHADOW{0.0f, 0.0f, 0.0f, 0.35f};
constexpr gfx::Color BAND_SHADE{0.0f, 0.0f, 0.0f, 0.15f};
constexpr gfx::Color TITLE_RED{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color TITLE{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color ORNAMENT_RED{1.0f, 0.3f, 0.0f, 1.0f};
constexpr gfx::Color ORNAMENT{0.55f, 0.8f, 0.7f, 0.8f};
constexpr gfx::Color EXIT_TITLE{1.0f, 1.0f, 155.0f / 255.0f, 1.0f};

float safe_top() {
    // A value set in the slot overrides the display's own inset.
    if (const std::optional<float>& set = detail::SAFE_TOP.slot()) return *set;
    return display::safe_insets().top;
}

bool touch() {
    return display::DP.load() > 0.0f;
}

// extra is either 0 or the whole of g - e, never a part of it.
struct Band {
    float e = 0.0f;      // the title band at grow 1 (desktop height)
    float g = 0.0f;      // the band drawn
    float extra = 0.0f;  // the lift
    gfx::Rect rect;      // the window after the lift
};

// Steps 1 and 2: the band height and the touch lift under the safe-area top.
Band band_of(gfx::Rect r, float grow) {
    Band b;
    b.e = std::round(26.0f * k() * grow);
    // A touch band is half as high again: with k 1 and grow 1, e is 26 and g is 39.
    b.g = touch() ? std::round(1.5f * b.e) : b.e;
    b.rect = r;
    const float extra = b.g - b.e;
    // The window is lifted by the full 13 of that example or not at all. When lifted, its height
    // grows by the same amount, so the bottom edge and the content stay where the caller put them.
    // When that would cross the safe top, the rectangle is left alone and the taller band takes
    // its room from the content.
    if (extra > 0.0f && !(r.y - extra < safe_top())) {
        b.extra = extra;
        b.rect.y = r.y - extra;
        b.rect.h = r.h + extra;
    }
    return b;
}

}  // namespace

float band_below(gfx::Rect rect, float grow) {
    const Band b = band_of(rect, grow);
    // What the band takes from the caller's content: 0 on desktop or after a lift, and g - e when
    // there was no room to lift.
    return b.g - b.e - b.extra;
}

namespace {

// A window's rectangle replaces BIGGEST when it is strictly larger; both
// sides of the comparison include the shadow margin.
void offer_biggest(gfx::Rect candidate) {
    std::optional<gfx::Rect>& biggest = BIGGEST.slot();
    if (!biggest || biggest->w * biggest->h < candidate.w * candidate.h) biggest = candidate;
}

// The picture's width at height `h`, keeping its aspect.
float width_at(const gfx::Texture& t, float h) {
    return t.height() == 0 ? 0.0f
                           : static_cast<float>(t.width()) * h / static_cast<float>(t.height());
}

// The drop shadow `d` behind window `r`. Under an opaque surface only the
// part past the window's right and bottom edges shows: that is drawn, less
// a pixel's margin, as two quads with the whole shadow's outer edges.
void shadow(gfx::Rect r, gfx::Rect d, SurfaceKind kind) {
    // The shortcut holds only if the window really covers the middle of the shadow. A see-through
    // surface or an active blend would let the gap show, so those draw the whole shadow.
    const bool hidden = !detail::WHOLE_SHADOW.slot() && sharp::BLEND.slot().borrow()->empty() &&
                        surface_opaque(kind);
    if (!hidden || !paint::drawing()) return paint::fill(d, SHADOW);
    // The log gets the full shadow rectangle although only two strips are drawn.
    paint::note({.kind = paint::Kind::Fill, .rect = d, .color = SHADOW});
    const float x0 = d.x;
    const float y0 = d.y;
    const float x1 = d.x + d.w;
    const float y1 = d.y + d.h;
    // For a window 100 by 50 at the origin and a shadow offset by 6, cx is 99 and cy is 49. The
    // right strip spans x 99 to 106 over the shadow's full height, and the bottom strip x 6 to 99.
    // They meet at cx without overlapping, which would darken the translucent colour twice. The
    // clamp keeps both inside the shadow.
    const float cx = std::clamp(r.x + r.w - 1.0f, x0, x1);
    const float cy = std::clamp(r.y + r.h - 1.0f, y0, y1);
    const auto c = gfx::color_bytes(SHADOW);
    const auto at = [&c](float x, float y) {
        gfx::Vertex v;
        v.position = {x, y, 0.0f};
        v.color = c;
        return v;
    };
    const gfx::Vertex v[8] = {at(cx, y0), at(x1, y0), at(x1, y1), at(cx, y1),
                              at(x0, cy), at(cx, cy), at(cx, y1), at(x0, y1)};
    const std::uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    gfx::draw_mesh(v, indices, nullptr);
}

}  // namespace

void note_window(gfx::Rect r) {
    gfx::Rect at = r;
    // The recorded rectangle includes the pan offset, while the caller goes on drawing with the
    // unshifted one.
    if (pan::ON.slot()) {
        const gfx::Vec2 p = pan::offset();
        at.x += p.x;
        at.y += p.y;
    }
    DRAWN_WINDOWS.slot().push_back(at);
    if (touch()) widgets::FINGER_WINDOWS_NOW.slot().push_back(at);
}

Styled window_styled(gfx::Rect rect, std::string_view title, std::uint8_t style, bool closable,
                     std::optional<gfx::Color> title_colour, float grow) {
    const float u = k();
    const float op = opx();
    const Band band = band_of(rect, grow);
    const gfx::Rect r = band.rect;
    const float g = band.g;
    const auto kind = static_cast<SurfaceKind>(style);

    note_window(r);
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Window);
    offer_biggest({r.x, r.y, r.w + 6.0f * u, r.h + 6.0f * u});
    shadow(r, {r.x + 6.0f * u, r.y + 6.0f * u, r.w, r.h}, kind);
    const auto layer = [&] {
        surface(r, kind, 1.0f);
        surface({r.x, r.y, r.w, g}, kind, 1.0f);
        paint::fill({r.x, r.y, r.w, g}, BAND_SHADE);
    };
    // The layer is drawn here only if no kept surface is set or the kept one declines. The title,
    // ornaments and outlines are outside the layer and are drawn on every call.
    if (const KeptSurface& kept = KEPT_SURFACE.slot(); !kept || !kept(r, layer)) layer();
    pan::window_area(r);

    const bool closed = ka_font::with_face(Face::Caption, [&] {
        const float s = ka_font::native_size(Face::Caption, std::round(16.0f * u)) * grow;
        const float t = widgets::measure(title, s).width;

        bool ornaments = false;
        // Ornaments need styles 0 or 1, a window wider than 400 and a title that leaves 300 units
        // free: at u 1 and a width of 500, the title must be narrower than 200.
        if (style <= 1 && r.w > 400.0f && t < r.w - 300.0f * u) {
            if (const std::optional<gfx::Texture> left = win_fx("Corner-Left", 1)) {
                // The left picture alone decides this flag, and so the title space below, even if
                // the right one is absent.
                ornaments = true;
                const gfx::Color tint = style == 1 ? ORNAMENT_RED : ORNAMENT;
                const float oh = 0.8f * g;
                const float oy = r.y + 0.1f * g;
                paint::image(*left, {r.x + u, oy, width_at(*left, oh), oh}, tint);
                if (const std::optional<gfx::Texture> right = win_fx("Corner-Right", 1)) {
                    const float ow = width_at(*right, oh);
                    paint::image(*right, {r.x + r.w - ow - u, oy, ow, oh}, tint);
                }
            }
        }

        // The button is the band's height less 6 units, which leaves 3 above and 3 below it.
        const float c = g - 6.0f * u;
        const float cx = r.x + r.w - c - 4.0f * u;
        const float cy = r.y + 3.0f * u;
        // With ornaments the title keeps the same 300-unit reserve that was tested above.
        // Otherwise it gives up a band height on each side and 8 units more: 300 wide with g 26
        // and u 1 leaves 240.
        float space = ornaments ? r.w - 300.0f * u : r.w - 2.0f * g - 8.0f * u;
        if (touch() && closable && r.x <= cx && cx + c <= r.x + r.w) {
            space = std::min(space, r.w - 2.0f * (r.x + r.w - cx) - 8.0f * u);
        }
        const gfx::Color colour = title_colour ? *title_colour : style == 1 ? TITLE_RED : TITLE;
        ka_font::legacy_metrics_if(grow != 1.0f, [&] {
            title_label(title, {r.x, r.y, r.w, g}, space, s, colour);
        });

        bool clicked = false;
        if (closable) {
            gfx::Rect hit{cx, cy, c, c};
            if (touch()) {
                const float o = std::round(44.0f * display::DP.load());
                const float height = std::min(o, std::max(r.y + g, 0.0f));
                const float left = std::min(std::max(cx + c / 2.0f - o / 2.0f, 0.0f),
                                            std::max(frame_state::screen_w() - o, 0.0f));
                // The finger square ends at the band's lower edge and grows upwards, so it does
                // not take presses meant for the content. If the band ends at y 30, a square of 44
                // is cut to 30.
                hit = {left, r.y + g - height, o, height};
            }
            clicked = close_button_at({cx, cy, c, c}, hit, style == 1, WINDOW_CLOSE_ID);
        }
        return clicked;
    });

    steel_outline(r, op, 2, op);
    // The second outline is the line under the title band. It sits 27 pixels down for a plain band
    // and moves by what the band has gained over 26 units: with u and op at 1 and g 39, it is at
    // 40.
    steel_outline({r.x + 2.0f * op, r.y + 27.0f * op + (g - std::round(26.0f * u)), r.w - 4.0f * op,
                   2.0f * op},
                  op, 2, op);
    // The content starts a unit below the band and 2 u in from the sides. A window of 300 by 200
    // at the origin with g 26 and u 1 gives x 2, y 27, width 296 and height 171.
    return {{r.x + 2.0f * u, r.y + g + 1.0f, r.w - 4.0f * u, r.h - g - 3.0f * u}, closed};
}

float grown_title_factor() {
    return grown_title_factor_at(display::TEXT_SIZE.load());
}

float grown_title_factor_at(float ts) {
    const float kk = k();
    float s = kk;
    const float dp = display::DP.load();
    if (dp > 0.0f) {
        const float m = (frame_state::screen_w() - 12.0f) / 480.0f;
        const float n = (frame_state::screen_h() - bar_height() - 4.0f) / 211.0f;
        float o = std::max(std::min({m, n, dp}), kk);
        const float q = std::round(o);
        // A whole factor is preferred when it is close: at most 12% up or 15% down. So 2.7 becomes
        // 3 and 2.3 becomes 2, but 2.4 stays, because 2 is below 2.04.
        if (q <= 1.12f * o && q >= 1.0f && q >= 0.85f * o) o = q;
        // Rounding up may have passed the width limit m, so that is applied again, with k() as the
        // floor.
        s = std::max(kk, std::min(m, o));
    }
    if (ts != 1.0f) {
        s *= ts;
        // The text size can spoil a whole factor, so the product is rounded by the same rule.
        const float q = std::round(s);
        if (q <= 1.12f * s && q >= 1.0f && q >= 0.85f * s) s = q;
    }
    return s / kk;
}

Lifted lifted_title(gfx::Rect rect, float grow) {
    const float u = k();
    const float base = std::round(26.0f * u);
    // Touch layouts keep their own lift and growth.
    if (touch() || !(grow > 1.0f) || !(base > 0.0f)) return {rect, grow};
    const float room = std::max(std::floor(rect.y - safe_top()), 0.0f);
    float extra = std::round(26.0f * u * grow) - base;
    // The title may grow only as far as the window can rise. With u 1 and grow 1.5 it wants 13
    // more; if just 8 are free under the safe top, extra is 8 and grow falls to 34 / 26, about
    // 1.31. The bottom edge stays in place either way.
    if (extra > room) {
        extra = room;
        grow = std::max((base + room) / (26.0f * u), 1.0f);
    }
    return {{rect.x, rect.y - extra, rect.w, rect.h + extra}, grow};
}

Styled window_grown(gfx::Rect rect, std::string_view title, std::uint8_t style, bool closable) {
    return window_styled(rect, title, style, closable, std::nullopt, grown_title_factor());
}

Styled window_with_title_color_grown(gfx::Rect rect, std::string_view title, std::uint8_t style,
                                     bool closable, gfx::Color title_colour) {
    return window_styled(rect, title, style, closable, title_colour, grown_title_factor());
}

void window_frames_titled(gfx::Rect rect, float p) {
    // Running band_of again puts the outlines on the same lifted rectangle that window_styled uses
    // at grow 1.
    const Band band = band_of(rect, 1.0f);
    const gfx::Rect r = band.rect;
    steel_outline(r, p, 2, p);
    steel_outline({r.x + 2.0f * p, r.y + 27.0f * p + band.extra, r.w - 4.0f * p, 2.0f * p}, p, 2,
                  p);
}

bool battle_exit_frame(gfx::Rect r, std::string_view title, float s, std::uint64_t id) {
    offer_biggest(r);
    if (const std::optional<gfx::Texture> red =
            win_scaled("Win-red", {1024, 1024, 1024}, {-20, -40, -100})) {
        tiled(*red, r, s, gfx::WHITE);
    } else {
        surface(r, SurfaceKind::Red, 1.0f);
    }
    if (const std::optional<gfx::Texture> left = win_fx("Corner-Left", 1)) {
        // The ornaments keep their own size times s here, while window_styled fits them to the
        // band height.
        paint::image(*left,
                     {r.x + s, r.y + 2.0f * s, static_cast<float>(left->width()) * s,
                      static_cast<float>(left->height()) * s},
                     ORNAMENT_RED);
    }
    if (const std::optional<gfx::Texture> right = win_fx("Corner-Right", 1)) {
        const float w = static_cast<float>(right->width()) * s;
        paint::image(
            *right, {r.x + r.w - w - s, r.y + 2.0f * s, w, static_cast<float>(right->height()) * s},
            ORNAMENT_RED);
    }
    ka_font::with_face(Face::Body, [&] {
        const float size = ka_font::with_current() ? 0.0f : 11.0f * s / 0.72f;
        exit_frame_label(title, r, size, s, EXIT_TITLE);
    });
    // Twenty units wide and 23 in from the right edge, the button has a margin of 3 there, the
    // same as at the top.
    return close_button(r.x + r.w - 23.0f * s, r.y + 3.0f * s, 20.0f * s, true, id);
}

}  // namespace ui::chrome
