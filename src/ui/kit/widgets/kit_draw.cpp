/*
 * Forwards the kit's shape and text calls to the graphics, text and chrome modules; the three
 * shape calls do nothing while no window is open, a test the text calls do not make here.
 */
#include "ui/kit/widgets/kit_draw.h"

#include <charconv>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::widgets::kit {

std::string decimal(std::int64_t v) {
    // The longest value, the minimum with its sign, takes 20 characters, so to_chars cannot run
    // out of room. It writes no terminator, hence the string is built up to res.ptr.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

void fill(gfx::Rect r, gfx::Color c) {
    if (!gfx::window_open()) return;
    gfx::draw_rectangle(r.x, r.y, r.w, r.h, c);
}

void outline(gfx::Rect r, float width, gfx::Color c) {
    if (!gfx::window_open()) return;
    gfx::draw_rectangle_lines(r.x, r.y, r.w, r.h, width, c);
}

void triangle(gfx::Vec2 a, gfx::Vec2 b, gfx::Vec2 c, gfx::Color colour) {
    if (!gfx::window_open()) return;
    gfx::draw_triangle(a, b, c, colour);
}

void text_exact(std::string_view text, float x, float baseline, float size, gfx::Color c) {
    widgets::text_exact(text, x, baseline, size, c);
}

void shadow_text(std::string_view text, float x, float baseline, float size, gfx::Color c) {
    chrome::shadow_text(text, x, baseline, size, c);
}

float measure(std::string_view text, float size) {
    return widgets::measure(text, size).width;
}

float measure_exact(std::string_view text, float size) {
    // A width from the current face wins; the TTF measurement is only the fallback.
    if (const std::optional<ka_font::Measured> m = ka_font::with_current(text, size)) {
        return m->width;
    }
    return widgets::measure_ttf(text, size).width;
}

void note_window(gfx::Rect r) {
    chrome::note_window(r);
}

}  // namespace ui::widgets::kit
