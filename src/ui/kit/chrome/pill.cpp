/*
 * Draws a labelled pill button and a square close button and answers whether each was clicked.
 * Both ask widgets::button_state before drawing, because its down and hovered flags choose the art
 * or the fallback colours. The close button keeps the square it draws apart from the rectangle
 * that takes the press; close_hit works out the second one, which on touch displays is larger than
 * most drawn squares.
 */
#include "ui/kit/chrome/pill.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/kit/chrome/pieces.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/text/ka_font.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

namespace {

constexpr gfx::Color HOVER_EDGE{1.0f, 0.82f, 0.42f, 1.0f};

}  // namespace

bool pill_button(gfx::Rect r, std::string_view label, bool enabled, bool selected, Here where) {
    const widgets::ButtonFlags flags = widgets::button_state(r, enabled, where);
    text_probe::widget(r.x, r.y, r.w, r.h, text_probe::Kind::Button);
    // Selection counts only on an enabled button; a disabled one gets the disabled art whatever
    // its other flags say, and the fallback colours below follow the same order.
    const std::optional<gfx::Texture> art = enabled && selected
                                                ? win_fx(flags.down ? "smb-down" : "smb-up", 5)
                                                : win_fx(!enabled     ? "smb-disable"
                                                         : flags.down ? "smb-down"
                                                                      : "smb-up",
                                                         1);
    if (art) {
        slice(*art, r, 12.0f, gfx::WHITE);
    } else {
        paint::fill(r, !enabled   ? gfx::Color{0.35f, 0.35f, 0.35f, 1.0f}
                       : selected ? gfx::Color{0.15f, 0.55f, 0.15f, 1.0f}
                                  : gfx::Color{0.12f, 0.25f, 0.65f, 1.0f});
        paint::outline(r, 1.5f, flags.hovered ? HOVER_EDGE : STEEL_GREY);
    }
    ka_font::with_face(ka_font::Face::Sans, [&] { pill_label(label, r, enabled); });
    if (flags.clicked) audio::cue(audio::Cue::Kind::ItemGold);
    return flags.clicked;
}

bool close_button_at(gfx::Rect square, gfx::Rect hit, bool red, std::uint64_t id, Here where) {
    (void)id;  // one identity per call site; the press is keyed by the hit rectangle
    // The press is tested against hit while everything below is drawn in square, so the two may
    // differ in size and place.
    const widgets::ButtonFlags flags = widgets::button_state(hit, true, where);
    text_probe::widget(square.x, square.y, square.w, square.h, text_probe::Kind::Button);
    const std::string_view name =
        red ? (flags.down ? "CloseButtonRed-Down2" : "CloseButtonRed-Up")
            : (flags.down ? "CloseButtonGreen-Down2" : "CloseButtonGreen-Up");
    if (const std::optional<gfx::Texture> art = win(name)) {
        paint::image(*art, square, gfx::WHITE);
    } else {
        paint::fill(square, {0.05f, 0.08f, 0.06f, 1.0f});
        paint::outline(square, 1.5f, flags.hovered ? HOVER_EDGE : STEEL_GREY);
        // The cross is inset by a quarter of the side: in a square of 20 its strokes run from 5 to
        // 15.
        const float q = square.w / 4.0f;
        const gfx::Color cross =
            red ? gfx::Color{1.0f, 0.33f, 0.25f, 1.0f} : gfx::Color{0.4f, 0.9f, 0.5f, 1.0f};
        const float x0 = square.x + q;
        const float y0 = square.y + q;
        const float x1 = square.x + square.w - q;
        const float y1 = square.y + square.w - q;
        paint::line(x0, y0, x1, y1, 2.0f, cross);
        paint::line(x1, y0, x0, y1, 2.0f, cross);
    }
    return flags.clicked;
}

gfx::Rect close_hit(float x, float y, float side) {
    const float dp = display::DP.load();
    // The negated test treats zero, negative and NaN alike as a display without touch.
    if (!(dp > 0.0f)) return {x, y, side, side};
    const float o = std::round(44.0f * dp);
    const float bottom = y + side + 3.0f * k();
    // The finger square grows upwards from its bottom edge and loses height at the top of the
    // screen instead of starting above it. With dp 1, k 1 and a button of side 20 at (100, 10),
    // bottom is 33, so the result is 33 high and starts at y 0.
    const float height = std::min(o, std::max(bottom, 0.0f));
    // Centred on the button, then held inside the screen: the button above gives 110 - 22 = 88. On
    // a screen narrower than the finger square, left is 0.
    const float left = std::min(std::max(x + side / 2.0f - o / 2.0f, 0.0f),
                                std::max(frame_state::screen_w() - o, 0.0f));
    return {left, bottom - height, o, height};
}

bool close_button(float x, float y, float side, bool red, std::uint64_t id, Here where) {
    return close_button_at({x, y, side, side}, close_hit(x, y, side), red, id, where);
}

}  // namespace ui::chrome
