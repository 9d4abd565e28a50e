/*
 * Shared measuring and drawing steps for the unit sheet's layouts. Text is measured first, then
 * cut or shifted, and drawn with its shadow in the colour sheet_color returns. Rows are given by
 * their top, which baseline_offset turns into the baseline that the drawing calls take.
 */
#include "ui/battle/sheet/blocks.h"

#include <cmath>
#include <string>

#include "base/utf8.h"
#include "ui/art/assets.h"
#include "ui/draw/sharp.h"

#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"
#include "ui/text/typography.h"

namespace ui::unit_sheet {

// The trimmed view's place inside the text gives the new length, so leading white space stays: "
// ab " has its view at 2 with size 2 and is cut to 4. An all-blank text is handled apart, without
// using the view's address.
void trim_end(std::string& text) {
    const std::string_view t = base::unicode::trim(text);
    text.resize(t.empty() ? 0 : static_cast<std::size_t>(t.data() - text.data()) + t.size());
}

// Callers compare and pass the plain colours; the palette is applied only here, at drawing time.
gfx::Color sheet_color(gfx::Color colour) {
    if (!ka_font::NATIVE_METRICS.slot() || ka_font::MODE.slot() == ka_font::FontMode::Modern) {
        return colour;
    }
    if (colour == GOLD) return NATIVE_GOLD;
    return typography::color(colour);
}

// 1.15 becomes 1, 1.8 becomes 2, but 1.5 stays, since 2 is above 1.12 * 1.5 = 1.68. Below 0.5 the
// rounding gives 0 and u is kept.
float text_scale(float u) {
    const float o = std::round(u);
    return (o >= 1.0f && 0.85f * u <= o && o <= 1.12f * u) ? o : u;
}

float base_size(ka_font::Face face) {
    auto fonts = ka_font::FONTS.slot().borrow();
    const auto& font = ka_font::look_up(*fonts, face, false);
    return font && font->cap_height > 0.0f ? font->cap_height : 11.0f;
}

float baseline_offset(float size) {
    if (const std::optional<float> b = ka_font::cell_baseline(size)) return *b;
    return widgets::measure("H", size).height;
}

void shadow_right(std::string_view text, float x, float y, float size, gfx::Color colour) {
    const float w = widgets::measure(text, size).width;
    chrome::shadow_text(text, x - w, y, size, sheet_color(colour));
}

void shadow_centered(std::string_view text, float x, float y, float size, gfx::Color colour) {
    const float w = widgets::measure(text, size).width;
    chrome::shadow_text(text, x - w / 2.0f, y, size, sheet_color(colour));
}

void name_line(std::string_view name, float x, float w, float top, float scale, float size,
               gfx::Color colour) {
    const std::string shown = widgets::ellipsize(name, w - 16.0f * scale, size);
    shadow_centered(shown, x + w / 2.0f, top + baseline_offset(size), size, colour);
}

// The value is never cut; the label gives way, first by a smaller size, then by an ellipsis.
// Between 28 and 234 with a value 30 wide and scale 1, the label has 206 - 30 - 6 = 170.
void stat_row(std::string_view label, std::string_view value, float left, float right, float top,
              float scale, float size, gfx::Color colour, bool follows) {
    const float v = widgets::measure(value, size).width;
    const float room = right - left - v - 6.0f * scale;
    const float m = widgets::fit_size(label, room, size);
    const std::string cut = widgets::ellipsize(label, room, m);
    chrome::shadow_text(cut, left, top + baseline_offset(m), m, sheet_color(colour));
    const float vs = follows ? m : size;
    shadow_right(value, right, top + baseline_offset(vs), vs, colour);
}

// One row too wide fails the whole band. At w = 262 a row may take 206 * 0.85 = 175.1, whatever
// the trial scale.
bool band_fits(std::span<const StatLine> rows, float w, float k, float v, std::string_view name) {
    const float t = text_scale(v) * base_size(ka_font::Face::Body) / 0.72f;
    const float room = 206.0f * (w / 262.0f) * 0.85f;
    for (const StatLine& row : rows) {
        const float need =
            widgets::measure(row.label, t).width + widgets::measure(row.value, t).width + 6.0f * k;
        if (need > room) return false;
    }
    return widgets::measure(name, t).width <= w - 16.0f * k;
}

bool figure_at(const assets::Assets& assets, std::uint32_t unit, float scale, float cx, float cy) {
    if (!assets.art) return false;
    const std::optional<std::uint32_t> id = assets.ka_id(unit);
    if (!id) return false;
    const std::optional<gfx::Texture> tex = assets.art->unit_figure(*id);
    if (!tex) return false;
    const float w = static_cast<float>(tex->width()) * scale;
    const float h = static_cast<float>(tex->height()) * scale;
    gfx::DrawTextureParams params;
    params.dest_size = gfx::Vec2{w, h};
    sharp::draw(*tex, cx - w / 2.0f, cy - h / 2.0f, gfx::WHITE, params);
    return true;
}

}  // namespace ui::unit_sheet
