/*
 * Sizes, places and draws the chrome's text. Most label functions share one path: fit the size to
 * the room, cut the text at that size, measure it, and draw it centred over its shadow. Engraved
 * titles go their own way, with the title face measured and drawn directly. The size rules start
 * from the interface scale and take in the row height or screen, the text-size setting and the
 * limits of the bitmap faces. Text must be measured in the font state it is drawn in, or it ends
 * up off centre.
 */
#include "ui/kit/chrome/text_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "gfx/ascii.h"
#include "gfx/text.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::chrome {

namespace {

using widgets::TextSize;

float effect_native(float size) {
    return ka_font::native_size(ka_font::FACE.slot(), size);
}

// Snaps m to the whole number close by, as the bitmap faces scale.
float scale_snapped(float m) {
    // 1.8 becomes 2, since 2 lies between 1.53 and 2.016; 1.5 stays as it is, because 2 is above
    // 1.68. Factors that round to 0 are also left alone.
    const float o = std::round(m);
    return (o >= 1.0f && 0.85f * m <= o && o <= 1.12f * m) ? o : m;
}

// The title face (slot 2) whatever the mode; none: the built-in font.
std::optional<widgets::Font> title_font() {
    if (const auto& own = widgets::OWN_FONTS.slot()[2]) return *own;
    return widgets::FACE_FONTS.slot()[2];
}

TextSize title_measure(const std::optional<widgets::Font>& font, std::string_view text,
                       float size) {
    // The seam, the face and the built-in font are tried in the same order as in title_draw; if
    // the two orders differed, titles would be centred by the width of another font.
    if (const widgets::TextSeam* seam = widgets::SEAM.slot(); seam && seam->measure) {
        return seam->measure(text, size);
    }
    if (font) return gfx::measure_text(*font, text, size, 1.0f);
    return gfx::ascii::measure(text, size);
}

void title_draw(const std::optional<widgets::Font>& font, std::string_view text, float x, float y,
                float size, gfx::Color colour) {
    if (const widgets::TextSeam* seam = widgets::SEAM.slot(); seam && seam->draw) {
        seam->draw(text, x, y, size, colour);
        return;
    }
    if (text.empty()) return;
    if (font) {
        gfx::TextParams params;
        params.size = size;
        params.color = colour;
        gfx::draw_text(*font, text, x, y, params);
    } else {
        gfx::ascii::draw(text, x, y, size, colour);
    }
}

}  // namespace

void shadow_text(std::string_view text, float x, float y, float size, gfx::Color colour) {
    const float s = effect_native(size);
    if (!ka_font::draw_shadow(text, x, y, s, colour.a)) {
        // Runs when no shadow was drawn from the bitmap face. A size of 21 gives an offset of 1.5
        // and a size of 42 is held at 2. The shadow comes before the text so that the face covers
        // it.
        const float d = std::min(std::max(s / 14.0f, 1.0f), 2.0f);
        widgets::text_exact(text, x + d, y + d, effect_native(s),
                            gfx::Color{0.0f, 0.0f, 0.0f, 0.75f * colour.a});
    }
    widgets::text_exact(text, x, y, effect_native(s), colour);
}

void shadow_centered(std::string_view text, float cx, float y, float size, gfx::Color colour) {
    const float w = widgets::measure(text, effect_native(size)).width;
    shadow_text(text, cx - w / 2.0f, y, size, colour);
}

// Measures once at size 100 and scales from there. If an H is 70 high at 100, a cap of 20 asks for
// 28.6; a text 1000 wide at 100 with 199 pixels of room allows 19.9, so the size becomes 20.
void engraved_centered(std::string_view text, float cx, float cy, float cap, float max_w,
                       float spread, float bold, gfx::Color face_colour,
                       gfx::Color engrave_colour) {
    const std::optional<widgets::Font> font = title_font();
    const float w100 = title_measure(font, text, 100.0f).width;
    const float h100 = title_measure(font, "H", 100.0f).height;
    const float cap_h = std::max(h100 / 100.0f, 0.001f);
    float size = cap / cap_h;
    // `bold` is taken off the room because each copy is drawn a second time that far to the right.
    // Text without width skips the division and keeps the size set by its height.
    if (w100 > 0.0f) size = std::min(size, (max_w - bold) / (w100 / 100.0f));
    float px = std::round(size);
    // Written as a negation so that a NaN size also becomes 1.
    if (!(px >= 1.0f)) px = 1.0f;
    px = std::min(px, 65535.0f);
    const float w = title_measure(font, text, px).width;
    const float x = std::round(cx - (bold + w) / 2.0f);
    // y is the baseline, half a capital's height below the centre; x is rounded as well, so the
    // face starts on a whole pixel.
    const float y = std::round(cy + cap_h * px / 2.0f);
    if (text_probe::on())
        text_probe::record(text, x, y, w, px,
                           std::min(cap_h * px, title_measure(font, text, px).ascent));
    sharp::plain_draw();
    const std::array<std::array<float, 2>, 5> offsets{
        {{-spread, 0.0f}, {spread, 0.0f}, {0.0f, -spread}, {0.0f, spread}, {spread, spread}}};
    // All engraving copies are drawn before the face, or they would cover parts of it.
    for (const auto& [dx, dy] : offsets) {
        title_draw(font, text, x + dx, y + dy, px, engrave_colour);
        title_draw(font, text, x + dx + bold, y + dy, px, engrave_colour);
    }
    title_draw(font, text, x, y, px, face_colour);
    title_draw(font, text, x + bold, y, px, face_colour);
}

// The baseline lies 0.36 of the size below the middle of the box, 7.2 pixels at size 20. That is
// half the 0.72 by which label_size turns a capital's height into a text size, so capitals sit
// centred.
void subtractive_text(std::string_view text, const gfx::Rect& box, float size, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue) {
    const gfx::Color colour{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    subtract_with(SubtractCell::Text, false, [&] {
        widgets::text_centered(text, box.x + box.w / 2.0f, box.y + box.h / 2.0f + 0.36f * size,
                               size, colour);
    });
}

void hint_text_in_face(const gfx::Rect& row, std::string_view text, gfx::Color colour) {
    // Three row heights of the width stay free: a row of 300 x 20 leaves 240 for the text. Its
    // starting size is 12.4 rounded to 12, and never under 11 before the conversion for the face.
    const float avail = row.w - 3.0f * row.h;
    const float base =
        ka_font::native_size(ka_font::Face::Sans, std::max(std::round(row.h * 0.62f), 11.0f));
    const float s = widgets::fit_size(text, avail, base);
    const std::string t = widgets::ellipsize(text, avail, s);
    const float w = widgets::measure(t, s).width;
    shadow_text(t, row.x + row.w / 2.0f - w / 2.0f, row.y + row.h / 2.0f + 0.36f * s, s, colour);
}

float label_size(float row_height, float factor) {
    const float k = chrome::k();
    const float s = std::max(k * 22.0f * factor, 12.0f);
    // With k and factor at 1, a row of 36 gives the smaller of 22 and 20.16, rounded to 20; a row
    // of 20 would give 11.2 and is held at 12.
    float size = std::round(std::min(s, std::max(12.0f, 0.56f * row_height)));
    if (ka_font::MODE.slot() == ka_font::FontMode::Original) {
        const float q = row_height / 36.0f;
        const float step = scale_snapped(q);
        float n = 11.0f;
        {
            auto cache = ka_font::FONTS.slot().borrow();
            const auto& font = ka_font::look_up(*cache, ka_font::Face::Body, false);
            if (font) n = font->cap_height;
        }
        // In the original font mode the size may not pass the bitmap capitals at the row's step: a
        // row of 36 gives step 1, and with a capital height of 11 the limit is 11 / 0.72 = 15.3.
        size = std::min(size, n * step / 0.72f);
    }
    return size;
}

// The growth is the difference of two rounded band heights, so it is a whole number of pixels: g =
// 1.5 over k = 1 gives 39 - 26 = 13. Without a touch scale and at text size 1 it is 0.
float title_grow() {
    const float k = chrome::k();
    float g = k;
    const float dp = display::DP.load();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    if (dp > 0.0f) {
        float m = std::min((sw - 12.0f) / 480.0f, (sh - bar_height() - 4.0f) / 211.0f);
        m = std::min(m, dp);
        m = std::max(m, k);
        const float o = scale_snapped(m);
        // Snapping can round up past the width limit, so that limit is applied again; k stays the
        // lower bound even where the screen is too narrow for it.
        g = std::max(k, std::min((sw - 12.0f) / 480.0f, o));
    }
    const float text_size = display::TEXT_SIZE.load();
    if (text_size != 1.0f) g = scale_snapped(g * text_size);
    return std::round(26.0f * g) - std::round(26.0f * k);
}

void title_label(std::string_view title, const gfx::Rect& box, float max_w, float size,
                 gfx::Color colour) {
    const text_probe::frame frame(box.x, box.y, box.w, box.h);
    const float s = widgets::fit_size(title, max_w, size);
    const std::string t = widgets::ellipsize(title, max_w, s);
    shadow_centered(t, box.x + box.w / 2.0f, box.y + box.h / 2.0f + 0.36f * s, s, colour);
}

std::pair<float, bool> pill_label_size(std::string_view label, const gfx::Rect& rect) {
    const float g = std::max(display::TEXT_SIZE.load(), 1.0f);
    const float avail = rect.w - 8.0f;
    // Never below 11, which keeps the clamp's upper bound from falling under its lower one.
    const float top = std::max(18.0f * chrome::k(), 11.0f);
    const float base = std::clamp(std::round(rect.h / g * 0.62f), 11.0f, top);
    const float fitted = widgets::fit_size(label, avail, base);
    if (!(g > 1.0f)) return {fitted, false};
    float s = fitted;
    ka_font::with_legacy_metrics([&] {
        // Grows in steps of one pixel while the label still fits: a fitted 12 at text size 1.5 can
        // reach 18. The test s + 1 > s ends the loop for sizes so large that adding 1 changes
        // nothing.
        while (s + 1.0f <= g * fitted && s + 1.0f > s &&
               widgets::measure(label, s + 1.0f).width <= avail) {
            s += 1.0f;
        }
    });
    return {s, s > fitted};
}

void pill_label(std::string_view label, const gfx::Rect& rect, bool enabled) {
    const auto [s, grew] = pill_label_size(label, rect);
    const text_probe::frame frame(rect.x, rect.y, rect.w, rect.h);
    // A grown size was found with the legacy metrics, so cutting, measuring and drawing must use
    // them too; otherwise the label could be cut although it fits.
    ka_font::legacy_metrics_if(grew, [&] {
        const std::string t = widgets::ellipsize(label, rect.w - 8.0f, s);
        const TextSize m = widgets::measure(t, s);
        shadow_text(t, rect.x + (rect.w - m.width) / 2.0f,
                    rect.y + (rect.h + m.ascent) / 2.0f - 1.0f, s,
                    enabled ? gfx::WHITE : gfx::Color{0.8f, 0.8f, 0.8f, 1.0f});
    });
}

void exit_frame_label(std::string_view text, const gfx::Rect& box, float size, float u,
                      gfx::Color colour) {
    shadow_centered(text, box.x + box.w / 2.0f, box.y + 19.0f * u, size, colour);
}

// The words are joined again with single spaces before wrapping, so the spacing between them in
// the given text does not reach the wrapper.
std::vector<std::string> wrap_words(std::string_view text, float width, float size) {
    std::string one;
    bool first = true;
    for (std::string_view word : widgets::words(text)) {
        if (!first) one.push_back(' ');
        one.append(word);
        first = false;
    }
    return widgets::wrap(one, width, size);
}

}  // namespace ui::chrome
