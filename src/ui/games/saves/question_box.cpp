/*
 * Draws a modal-style yes/no question for one frame and reports the answer given in that frame, if
 * any. The window is sized and centred first, then the text goes in as plain or markup lines, and
 * the two buttons are placed up from the bottom edge. No state is kept here, so the caller repeats
 * the call each frame until it gets an answer.
 */
#include "ui/games/saves/question_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ka/markup.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::saves {

namespace {

constexpr gfx::Color PLAIN_INK{0.96f, 0.91f, 0.76f, 1.0f};
// Lines past the third are dropped without an ellipsis, in both text modes.
constexpr std::size_t SHOWN_LINES = 3;

// Never below 1, so the window and its buttons can grow with the text setting but not shrink.
float question_text_size() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

// In Russian the older game's "Buttons" text, else the catalogue's.
std::string answer_label(std::string_view key) {
    if (i18n::lang() == i18n::Lang::Ru) {
        // A missing or empty text falls through to the catalogue, so a button is not left blank by
        // it.
        if (auto own = chrome::window_text("Buttons", key); own && !own->empty()) return *own;
    }
    return std::string(i18n::tr(key));
}

std::string markup_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += "#\\";
        } else {
            out += c;
        }
    }
    return out;
}

void question_plain_lines(std::string_view text, const gfx::Rect& c, float k) {
    const std::vector<std::string> lines = widgets::wrap(text, c.w - 20 * k, 13 * k);
    for (std::size_t i = 0; i < lines.size() && i < SHOWN_LINES; ++i) {
        chrome::shadow_centered(lines[i], c.x + c.w / 2, c.y + 24 * k + float(i) * 17 * k, 13 * k,
                                PLAIN_INK);
    }
}

// Measuring and drawing both run under the Body face, so rows break by the widths of the glyphs
// that are drawn.
void question_markup_lines(std::string_view text, const gfx::Rect& c, float k) {
    ka_font::with_face(ka_font::Face::Body, [&] {
        const float width = c.w - 20 * k;
        const float size = 13 * k;
        auto stream = ka::markup::markup_rows_by(
            markup_breaks(text), [width](std::size_t) { return width; },
            [size](char32_t ch) { return widgets::glyph_width(ch, size); });
        // Rows are pulled one at a time, so text beyond the shown lines is never requested.
        for (std::size_t i = 0; i < SHOWN_LINES; ++i) {
            const auto row = stream.next();
            if (!row) break;
            widgets::MarkupRow shown;
            shown.text = row->text;
            shown.left = row->paragraph;
            shown.ragged = row->last;
            widgets::draw_markup_row_face(std::uint8_t(ka_font::Face::Body), shown, c.x + 10 * k,
                                          c.y + 24 * k + float(i) * 17 * k, width, size,
                                          markup_colour(row->style));
        }
    });
}

bool answer_button(const gfx::Rect& r, std::string_view text) {
    const widgets::ButtonFlags flags = widgets::button_state(r, true);
    chrome::marble_frame(r, true, flags.down, flags.hovered);
    chrome::button_label(r, text, chrome::LABEL_ENABLED);
    return flags.clicked;
}

}  // namespace

// Styles other than 1 to 3, 0 included, get the pale yellow.
gfx::Color markup_colour(std::uint8_t style) {
    switch (style) {
        case 1:
            return {254 / 255.0f, 254 / 255.0f, 254 / 255.0f, 1.0f};
        case 2:
            return {55 / 255.0f, 180 / 255.0f, 1.0f, 1.0f};
        case 3:
            return {1.0f, 175 / 255.0f, 85 / 255.0f, 1.0f};
        default:
            return {1.0f, 1.0f, 155 / 255.0f, 1.0f};
    }
}

gfx::Rect question_rect() {
    const float k = chrome::k();
    const float g = question_text_size();
    const float w = 380 * k;
    // The height grows by exactly what the buttons gain: at g = 1.5 it is 164 k instead of 150 k,
    // and the buttons are 42 k high instead of 28 k. The room for text stays the same.
    const float h = ((g - 1) * 28 + 150) * k;
    const display::Insets in = display::safe_insets();
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    // Centred across the safe area but down the whole screen: with a width of 1000, a left inset
    // of 100 and w = 380, x is 360.
    return {(sw - in.left - in.right - w) / 2 + in.left, (sh - h) / 2, w, h};
}

std::optional<Answer> question_box(std::string_view title, std::string_view text, bool markup) {
    widgets::window_drawn();
    const float k = chrome::k();
    const float g = question_text_size();
    const chrome::Styled styled = chrome::window_styled(question_rect(), title, 0, false, {}, 1.0f);
    const gfx::Rect& c = styled.content;
    if (markup) {
        question_markup_lines(text, c, k);
    } else {
        question_plain_lines(text, c, k);
    }
    const float bw = 90 * g * k;
    const float bh = 28 * g * k;
    const float top = c.y + c.h - 10 * k - bh;
    const float mid = c.x + c.w / 2;
    // Both buttons are called before either result is tested, since the call also draws them.
    const bool yes = answer_button({mid - 8 * k - bw, top, bw, bh}, answer_label("Yes"));
    const bool no = answer_button({mid + 8 * k, top, bw, bh}, answer_label("No"));
    const widgets::Answer key = widgets::answer_key();
    // Yes wins if both answers arrive in the same frame.
    if (yes || key == widgets::Answer::Yes) return Answer::Yes;
    if (no || key == widgets::Answer::No) return Answer::No;
    return std::nullopt;
}

}  // namespace ui::saves
