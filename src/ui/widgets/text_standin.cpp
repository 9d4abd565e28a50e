/*
 * Measures, shortens and draws single lines of text and the plain button shapes around them.
 * Everything rests on measure(): the fitting loops, the ellipsis and the centring ask it for
 * widths, and it gives an estimate when there is no font or no open window, so layout also works
 * without a screen. The two label functions first choose a size, then hand over to centred(),
 * which cuts what still does not fit.
 */
#include "ui/widgets/text_standin.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/window.h"
#include "ui/display.h"
#include "ui/ka_font.h"
#include "ui/paint.h"
#include "ui/widgets/fonts.h"

namespace standin::text_drawing {

namespace {

// Counts decoded characters, not bytes, so a two-byte letter counts once. The loop ends because
// next_lossy moves pos forward.
std::size_t chars(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        base::unicode::next_lossy(text, pos);
        ++n;
    }
    return n;
}

}  // namespace

TextSize measure(std::string_view text, float size) {
    if (const std::optional<gfx::Font>& font = ui::widgets::FONT.slot();
        font && gfx::window_open()) {
        return gfx::measure_text(*font, text, size);
    }
    // The estimate takes half the size for each character: four characters at size 10 are 20 wide.
    return {0.5f * size * static_cast<float>(chars(text)), size, 0.8f * size};
}

void text_exact(std::string_view text, float x, float y, float size, gfx::Color colour) {
    // Noted before the font check, so the text is recorded even when nothing can be drawn.
    ui::paint::note({.kind = ui::paint::Kind::Text,
                     .rect = {x, y, measure(text, size).width, size},
                     .color = colour,
                     .text = std::string(text)});
    if (const std::optional<gfx::Font>& font = ui::widgets::FONT.slot();
        font && gfx::window_open()) {
        gfx::TextParams p;
        p.size = size;
        p.color = colour;
        gfx::draw_text(*font, text, x, y, p);
    }
}

// Steps down by 1 to a floor of 70 percent, but not below 9: size 20 stops at 14 and size 10 at 9.
// A size already under 9 is returned unchanged. The result may still be too wide, so callers
// shorten the text afterwards.
float fit_size(std::string_view text, float width, float size) {
    const float floor_size = std::max(std::floor(size * 0.7f), 9.0f);
    float s = size;
    while (s > floor_size && measure(text, s).width > width) s -= 1.0f;
    return std::max(s, std::min(size, floor_size));
}

std::string ellipsize(std::string_view text, float width, float size) {
    if (measure(text, size).width <= width) return std::string(text);
    std::string prefix;
    std::string best = "…";
    // Adds whole characters, so a multi-byte letter is never split. The lone "…" is returned when
    // not even one character fits beside it, even if it is wider than the room.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        base::unicode::next_lossy(text, pos);
        prefix.append(text.substr(start, pos - start));
        std::string candidate = prefix + "…";
        if (measure(candidate, size).width > width) break;
        best = std::move(candidate);
    }
    return best;
}

void shadow_text(std::string_view text, float x, float y, float size, gfx::Color colour) {
    // The offset is a fourteenth of the size, held between 1 and 2: size 21 gives 1.5. The shadow
    // is drawn first so that the text lies over it.
    const float d = std::min(std::max(size / 14.0f, 1.0f), 2.0f);
    text_exact(text, x + d, y + d, size, {0.0f, 0.0f, 0.0f, 0.75f * colour.a});
    text_exact(text, x, y, size, colour);
}

// A row 30 high with factor 1 gives 16.8, rounded to 17; a row of 40 is held at 22. The result is
// never below 12.
float label_size(float row_height, float factor) {
    const float s = std::max(22.0f * factor, 12.0f);
    return std::round(std::min(s, std::max(12.0f, 0.56f * row_height)));
}

void marble_frame(const gfx::Rect& rect, bool enabled, bool pressed, bool hovered) {
    const gfx::Color body = !enabled  ? gfx::Color{0.3f, 0.3f, 0.3f, 1.0f}
                            : pressed ? gfx::Color{0.42f, 0.4f, 0.36f, 1.0f}
                                      : gfx::Color{0.55f, 0.53f, 0.48f, 1.0f};
    ui::paint::fill(rect, body);
    ui::paint::outline(
        rect, 1.0f,
        hovered ? gfx::Color{0.93f, 0.9f, 0.82f, 1.0f} : gfx::Color{0.65f, 0.62f, 0.55f, 1.0f});
}

void defeat_button(const gfx::Rect& rect, std::string_view label, bool enabled, bool pressed) {
    ui::paint::fill(
        rect, enabled ? gfx::Color{0.5f, 0.08f, 0.05f, 1.0f} : gfx::Color{0.3f, 0.2f, 0.2f, 1.0f});
    ui::paint::outline(
        rect, 1.0f,
        pressed ? gfx::Color{1.0f, 0.82f, 0.42f, 1.0f} : gfx::Color{0.8f, 0.8f, 0.84f, 1.0f});
    button_label(rect, label, gfx::WHITE);
}

namespace {

void centred(const gfx::Rect& box, std::string_view label, float room, float size,
             gfx::Color colour) {
    const std::string shown = ellipsize(label, room, size);
    const TextSize m = measure(shown, size);
    text_exact(shown, box.x + (box.w - m.width) / 2.0f, box.y + (box.h + m.ascent) / 2.0f - 1.0f,
               size, colour);
}

}  // namespace

void button_label(const gfx::Rect& rect, std::string_view label, gfx::Color colour) {
    ui::ka_font::with_face(ui::ka_font::Face::Body, [&] {
        const float f = std::max(ui::display::TEXT_SIZE.load(), 1.0f);
        // Dividing the height by f finds the size for normal text. With height 48 and f = 1.5 that
        // is a row of 32 and size 18; the growth below then starts at 27 and steps down while the
        // label is too wide, but not under 18.
        const float g = fit_size(label, rect.w - 10.0f, label_size(rect.h / f, 1.0f));
        float s = g;
        if (f > 1.0f) {
            s = f * g;
            while (s - 1.0f >= g && measure(label, s).width > rect.w - 10.0f) s -= 1.0f;
        }
        centred(rect, label, rect.w - 10.0f, s, colour);
    });
}

void compact_label(std::string_view label, const gfx::Rect& box, std::uint8_t face,
                   gfx::Color colour) {
    ui::ka_font::with_face(static_cast<ui::ka_font::Face>(face), [&] {
        float s = fit_size(label, box.w - 6.0f, 17.0f);
        const float f = ui::display::TEXT_SIZE.load();
        if (f > 1.0f) {
            // The growth stops at three quarters of the box: size 17 with f = 1.5 asks for 25.5,
            // but a box 24 high allows 18.
            const float top = std::min(f * s, std::floor(0.75f * box.h));
            while (s + 1.0f <= top && measure(label, s + 1.0f).width <= box.w - 6.0f) s += 1.0f;
        }
        centred(box, label, box.w - 6.0f, s, colour);
    });
}

gfx::Rect placed(const gfx::Rect& rect, gfx::Vec2 anchor, float w, float h) {
    (void)anchor;
    (void)w;
    (void)h;
    return rect;
}

}  // namespace standin::text_drawing
