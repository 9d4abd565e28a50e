// Measuring the event window: scales, picture, caption, body rows, list
// sections and the text box. Pure: reads the dialog, display and fonts.
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "ka/markup.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/dialogs/event_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::dialog {

namespace {

float width_of(std::string_view text, float size) {
    return widgets::measure(text, size).width;
}

bool upright_screen() {
    // A square screen does not count as upright, because the height has to exceed the width.
    return frame_state::screen_h() > frame_state::screen_w();
}

// Whether the upright touch enlargement applies.
bool enlarged(const Dialog& d, bool upright) {
    // DP of zero or less means no touch layout. The upright argument is the mode the caller asked
    // for, while upright_screen() looks at the real screen, and both must agree.
    if (!upright || display::DP.load() <= 0 || !upright_screen() || d.defeat) return false;
    if (d.question || d.report || spells_only(d)) return false;
    // Pictures and list sections are what the factors pf and g in event_layout enlarge, so a
    // dialog of plain text, or of text and a note, does not qualify.
    return d.picture || !d.resources.empty() || !d.items.empty() || !d.units.empty() ||
           !d.units_lost.empty() || !d.spells.empty() || !d.items_lost.empty();
}

// Asks the current bitmap font of the Body face for its tallest glyph. With no font, or a height
// of zero, it returns 11, so the font size derived from it stays positive.
float face_height() {
    const std::optional<float> tall = ka_font::with_original_face(ka_font::Face::Body, [] {
        return ka_font::with_current(
            [](const ka_font::BitmapFont& f) { return static_cast<float>(f.tallest()); });
    });
    return tall && *tall > 0 ? *tall : 11.0f;
}

}  // namespace

// Looks at spells and body text alone: items, units or a picture may still be present when this is
// true.
bool spells_only(const Dialog& d) {
    return !d.spells.empty() && !d.text && d.lines.empty();
}

bool spell_cards_on_top(const Dialog& d) {
    return display::LARGE_WINDOWS.load() && display::DP.load() > 0 && upright_screen() &&
           spells_only(d);
}

bool big_marble(const Dialog& d) {
    return display::LARGE_WINDOWS.load() && display::DP.load() > 0 && upright_screen() &&
           !d.defeat && !d.question && !d.report && !spells_only(d);
}

// Rounds a scale to a whole number when that changes it little, and otherwise returns it as it
// came. 1.8 becomes 2, since 2 is below 1.8 * 1.12 = 2.016, but 1.4 stays, since 1 is below 1.4 *
// 0.85 = 1.19. Results under 1 are not rounded to 0.
float snap(float x) {
    const float n = std::round(x);
    if (n >= 1.0f && n >= 0.85f * x && n <= 1.12f * x) return n;
    return x;
}

std::optional<gfx::Vec2> picture_size(const Picture& picture) {
    return std::visit(
        [](const auto& p) -> std::optional<gfx::Vec2> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Picture::Unit>) {
                return gfx::Vec2{92.0f, 92.0f};
            } else if constexpr (std::is_same_v<P, Picture::Custom>) {
                const gfx::Vec2 size = p.texture.size();
                // An empty texture gives a zero size here, which also keeps the divisions below
                // from dividing by zero.
                if (size.x <= 0 || size.y <= 0) return gfx::Vec2{0.0f, 0.0f};
                // The smaller factor fits the picture into 220 x 128 with its proportions kept. A
                // 400 x 200 texture gets 0.55 and becomes 220 x 110; a 64 x 64 one is enlarged to
                // 128 x 128.
                const float f = std::min(128.0f / size.y, 220.0f / size.x);
                return gfx::Vec2{size.x * f, size.y * f};
            } else {
                return p.texture.size();
            }
        },
        picture.value);
}

// Extra height of the button band in pixels; callers divide by s to get window units. It adds the
// growth from a text size above 1 to what a touch button of 44 dp needs beyond its drawn height.
// With s, dp and text size all 1, a plain upright dialog gets 0 and other touch dialogs get 44 -
// 36 = 8.
float button_growth(const Dialog& d, float s, bool upright) {
    const float ts = std::max(display::TEXT_SIZE.load(), 1.0f);
    float growth = 58.0f * s * (ts - 1.0f);
    const float dp = display::DP.load();
    const bool plain_upright =
        upright && upright_screen() && !d.defeat && !d.question && !d.report && !spells_only(d);
    if (dp > 0 && !plain_upright) growth += std::max(0.0f, 44.0f * dp - 36.0f * s * ts);
    // The 120 x 44 button keeps 7 units above and below it in the band.
    if (dp > 0 && plain_upright) growth += std::max(0.0f, 44.0f * dp - 44.0f * s * ts);
    return growth;
}

// In Russian the window's own text for the key comes first; if there is none, or in another
// language, the fallback string is translated.
std::string caption_text(std::string_view key, std::string_view fallback) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Event", key)) return *t;
    }
    return std::string(i18n::tr(fallback));
}

std::string ellipsize_to(std::string_view text, float width, float size) {
    if (width_of(text, size) <= width) return std::string(text);
    // Code point starts, so a cut never splits a character.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        base::unicode::next_lossy(text, pos);
    }
    // Tries ever shorter heads, starting with the last character dropped and ending with one
    // character kept: "abc…", "ab…", "a…" for "abcd". The first that fits wins.
    for (std::size_t n = starts.size(); n-- > 1;) {
        std::string_view head = text.substr(0, starts[n]);
        // Trailing blanks go before the ellipsis is added, so it sits right against the last word.
        while (!head.empty() && (head.back() == ' ' || head.back() == '\t' || head.back() == '\n' ||
                                 head.back() == '\r'))
            head.remove_suffix(1);
        std::string candidate = std::string(head) + "…";
        if (width_of(candidate, size) <= width) return candidate;
    }
    // Last resort when not even one character fits; the ellipsis is returned without a width
    // check.
    return "…";
}

std::vector<std::string> caption_lines(std::string_view text, float width, float size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view word : widgets::words(text)) {
        // The first word of a row is taken without measuring it, so a word wider than the row gets
        // a row to itself and is shortened by the last loop.
        if (line.empty()) {
            line = std::string(word);
            continue;
        }
        std::string joined = line + " " + std::string(word);
        if (width_of(joined, size) <= width) {
            line = std::move(joined);
        } else {
            lines.push_back(std::move(line));
            line = std::string(word);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // At most three rows remain. The surplus is joined to the third row rather than dropped, which
    // makes that row too wide, so ellipsize_to marks the cut.
    if (lines.size() > 3) {
        for (std::size_t i = 3; i < lines.size(); ++i) lines[2] += " " + lines[i];
        lines.resize(3);
    }
    for (std::string& l : lines) l = ellipsize_to(l, width, size);
    return lines;
}

// Lays the dialog out for one given scale and width. Widths, picture sizes and box_h are in window
// units, while wrap_width, font sizes, line_height and the section heights are in pixels; s
// converts units to pixels, so watch each "/ s" and "* s".
EventLayout event_layout(const Dialog& d, float s, float t, float width, bool upright) {
    return ka_font::with_original_face(ka_font::Face::Body, [&] {
        const float sw = frame_state::screen_w();
        const float sh = frame_state::screen_h();
        const float dp = display::DP.load();
        const float bar = chrome::bar_height();
        EventLayout out;
        out.scale = s;
        out.text_scale = t;
        out.width = width;
        // Step 1: font.
        const float F = face_height() * t / 0.72f;
        const float L = 19.0f * t;
        out.font_size = F;
        out.line_height = L;
        // Step 2: upright enlargement.
        const bool big = enlarged(d, upright);
        const float pf = big ? 1.25f : 1.0f;
        const float g = big ? 1.3f : 1.0f;
        out.grow = g;
        // Step 3: picture.
        if (d.picture) {
            if (std::optional<gfx::Vec2> size = picture_size(*d.picture)) {
                out.has_picture = true;
                out.picture_w = size->x * pf;
                out.picture_h = size->y * pf;
            }
        }
        // Step 4: arrangement.
        out.stacked = upright && dp > 0 && out.has_picture && sh > sw;
        // A stacked picture takes no column beside the text box, but picture_column keeps its
        // width plus the gap of 14 for rows that wrap around it.
        out.side_column = (out.stacked || !out.has_picture) ? 0.0f : out.picture_w + 14.0f;
        out.picture_column = out.has_picture ? out.picture_w + 14.0f : 0.0f;
        const float inner = width - 38.0f;
        // Without a picture, a 634 wide window leaves 634 - 38 - 40 = 556 units for text; a 92
        // wide picture at the side takes 106 of them.
        out.wrap_width = (inner - out.side_column - 40.0f) * s;
        // Step 5: caption.
        if (out.has_picture && d.caption) {
            out.caption_rows = caption_lines(*d.caption, s * out.picture_w, F);
            if (!out.caption_rows.empty())
                out.caption_h = (static_cast<float>(out.caption_rows.size()) * L + 7.0f * s) / s;
        }
        out.picture_block_h = out.has_picture ? out.picture_h + 1.0f + out.caption_h : 0.0f;
        // Step 6: body.
        const auto measure = [F](char32_t c) { return widgets::glyph_width(c, F); };
        if (d.text) {
            ka::markup::WidthFn row_width;
            if (out.stacked) {
                out.wraps_picture = true;
                const float narrow = out.wrap_width - s * out.picture_column;
                const float full = out.wrap_width;
                const float reach = (out.picture_block_h + 8.0f) * s;
                row_width = [=](std::size_t i) {
                    // A row is narrow while its top lies above the lower edge of the picture block
                    // plus 8 units. With s and t at 1 and a 92 high picture without caption, reach
                    // is 101, so rows 0 to 5 are narrow and row 6, at 114, is full.
                    return static_cast<float>(i) * L < reach ? narrow : full;
                };
            } else {
                const float full = out.wrap_width;
                row_width = [full](std::size_t) { return full; };
            }
            ka::markup::RowStream stream = ka::markup::markup_rows_by(*d.text, row_width, measure);
            while (std::optional<ka::markup::MarkupRow> row = stream.next()) {
                widgets::MarkupRow r;
                r.text = std::move(row->text);
                r.left = row->paragraph;
                r.ragged = row->last;
                out.rows.push_back(std::move(r));
                // row_styles runs parallel to rows, so both must grow together.
                out.row_styles.push_back(row->style);
            }
        } else {
            for (const std::string& line : d.lines) {
                std::vector<std::string> wrapped = widgets::wrap_cached(line, out.wrap_width, F);
                out.lines.insert(out.lines.end(), std::make_move_iterator(wrapped.begin()),
                                 std::make_move_iterator(wrapped.end()));
            }
        }
        out.total_lines = out.lines.size() + out.rows.size();
        // Step 7: body height.
        float body = L * static_cast<float>(out.lines.size());
        // Blank rows in a defeat dialog take 12 instead of 19 units of text scale: three text rows
        // and one blank make 69, not 76, at t = 1.
        for (const widgets::MarkupRow& row : out.rows)
            body += (d.defeat && row.text.empty()) ? 12.0f * t : L;
        const float T = body / s;
        // Step 8: sections.
        if (!d.resources.empty()) {
            const std::size_t count = d.resources.size();
            const std::size_t columns =
                (d.report && dp > 0 && sh > sw) ? std::min<std::size_t>(count, 2) : count;
            // Rounds up, so five resources in two columns need three rows. The enclosing check
            // keeps columns above zero.
            const std::size_t rows = (count + columns - 1) / columns;
            out.resources_h =
                static_cast<float>(rows) * (d.report ? 104.0f : 70.0f * g + 34.0f) * s;
        }
        if (!d.items.empty()) out.items_h = (55.0f * g + 32.0f) * s;
        if (!d.items_lost.empty()) out.items_lost_h = (55.0f * g + 32.0f) * s;
        if (!d.spells.empty()) out.spells_h = (50.0f * g + 32.0f) * s;
        float units_h = 0;
        if (!d.units_lost.empty()) units_h += (46.0f * g + 33.0f) * s;
        if (!d.units.empty()) units_h += (46.0f * g + 33.0f) * s;
        const float note_h = d.note ? 30.0f * s : 0.0f;
        out.lists_h =
            out.resources_h + out.items_h + out.items_lost_h + out.spells_h + units_h + note_h;
        const float growth = button_growth(d, s, upright);
        // Step 9: room for the body.
        const float above = (out.stacked && !d.text) ? out.picture_h + 11.0f + out.caption_h : 0.0f;
        // H is the height in units left for the text box once everything else is placed; it can be
        // negative on a small screen.
        const float H = (sh - bar - 4.0f) / s - out.lists_h / s - 119.0f - above -
                        (chrome::title_grow() + growth) / s;
        float cap = 0;
        if (!upright) {
            cap = std::min(H, 499.0f);
        } else if (H >= std::min(T + 32.0f, 499.0f)) {
            cap = std::min(T + 32.0f, 499.0f);
        } else {
            // Too little room: the box still keeps five rows, or the whole body if shorter, and
            // the lists give way. With s and t at 1, H = 60, T = 400 and lists of 300, cap is 127
            // and lists_h drops to 233. The separate section heights keep their full values.
            cap = std::min({T + 32.0f, 499.0f, std::max(std::min(T, 5.0f * L / s) + 32.0f, H)});
            out.lists_h = std::min(out.lists_h, std::max(0.0f, H + out.lists_h / s - cap) * s);
        }
        // Step 10: text box.
        float min_h = 92.0f;
        if (out.wraps_picture) {
            min_h = out.picture_block_h + 32.0f;
        } else if (out.has_picture && !out.stacked) {
            min_h = std::max(92.0f,
                             d.caption && out.caption_h > 0 ? out.picture_block_h : out.picture_h);
        }
        // The box is no taller than its text plus 32 unless min_h asks for more, and min_h wins
        // over cap even when the screen is short.
        out.box_h = std::min(std::max(min_h, cap), std::max(min_h, T + 32.0f));
        out.text_x = out.stacked ? 19.0f : 19.0f + out.side_column;
        out.text_w = inner - out.side_column;
        out.stacked_h = above;
        if (out.box_h >= T + 32.0f) {
            out.visible_lines = out.total_lines;
        } else {
            // Whole rows that fit, at least one. A box of 499 with 19 unit rows shows floor(467 /
            // 19) = 24.
            const float fit = std::floor((out.box_h - 32.0f) * s / L);
            out.visible_lines =
                std::min(out.total_lines, static_cast<std::size_t>(std::max(1.0f, fit)));
        }
        // Step 11: height.
        out.height = 119.0f + out.lists_h / s + out.box_h + out.stacked_h;
        return out;
    });
}

Scales base_scales() {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float dp = display::DP.load();
    const float bar = chrome::bar_height();
    Scales out;
    out.opx = chrome::k() * 0.9375f;
    // The width limit comes after snapping, since rounding up could push a 634 unit window past
    // the screen edge.
    out.s = std::min(snap(out.opx), (sw - 12.0f) / 634.0f);
    float t0 = out.s;
    if (dp > 0) {
        const float d =
            std::max(std::min({(sw - 12.0f) / 480.0f, (sh - bar - 4.0f) / 211.0f, dp}), out.s);
        // Snapping may round d above the width limit, so the limit is applied again; text is not
        // set smaller than the window scale s.
        t0 = std::max(out.s, std::min((sw - 12.0f) / 480.0f, snap(d)));
    }
    const float size = display::TEXT_SIZE.load();
    // At size 1 the fitted t0 is kept as it is; snapping again could turn a width-limited 1.8 into
    // 2.
    out.t = size == 1.0f ? t0 : snap(t0 * size);
    return out;
}

namespace {

// The headings the dialog's sections show, for narrowing the window.
std::vector<std::string> headings(const Dialog& d) {
    std::vector<std::string> out;
    if (!d.spells.empty()) out.push_back(caption_text("NewSpell", "New spells learnt:"));
    if (!d.units_lost.empty()) out.push_back(caption_text("DelUnit", "Characters departed:"));
    if (!d.units.empty()) out.push_back(caption_text("AddUnit", "Characters joined:"));
    if (!d.items_lost.empty()) out.push_back(caption_text("DelItem", "Items lost:"));
    if (!d.items.empty()) out.push_back(caption_text("AddItem", "Items received:"));
    if (d.note) out.push_back(*d.note);
    return out;
}

}  // namespace

// With large windows on, this takes three passes: a trial at the base scale to learn the heights,
// a second at the chosen scale S to learn the widths, and a last one at the narrowed width, whose
// layout is returned.
EventLayout measure(const Dialog& d) {
    Scales sc = base_scales();
    if (!display::LARGE_WINDOWS.load()) return event_layout(d, sc.s, sc.t, 634.0f, false);
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float dp = display::DP.load();
    const bool touch = dp > 0;
    if (touch && sh > sw && enlarged(d, true)) sc.t *= 1.05f;
    const EventLayout trial = event_layout(d, sc.s, sc.t, 634.0f, touch);
    const float L = trial.line_height;
    float min_h = 92.0f;
    if (!touch && trial.has_picture && !trial.stacked)
        min_h = std::max(92.0f, trial.caption_h > 0 ? trial.picture_block_h : trial.picture_h);
    // On touch the least body is five rows plus 32, capped at 499.
    if (touch) min_h = std::min(5.0f * L / sc.s + 32.0f, std::max(min_h, 499.0f));
    float fixed = 0;
    if (!touch) {
        // Lists count as fixed height here, but not on touch, where event_layout can shrink
        // lists_h to make room.
        fixed = trial.lists_h / sc.s;
    } else if (trial.stacked) {
        fixed = trial.picture_h + 11.0f + trial.caption_h;
    }
    fixed += 119.0f + button_growth(d, sc.s, touch) / sc.s;
    // The total height: the fixed part and the least body height.
    const float total = fixed + min_h;
    const float reference = touch ? 480.0f : 634.0f;
    const float bar = chrome::bar_height();
    const float s_fit = std::min((sw - 12.0f) / reference, (sh - bar - 4.0f) / total);
    // The scale does not go below opx before snapping, even if the window then fits badly, and its
    // upper limit is dp on touch or twice opx otherwise. On a roomy desktop screen with opx =
    // 0.9375 that gives 1.875, which snaps to 2.
    const float S = snap(std::max(sc.opx, std::min(s_fit, touch ? dp : 2.0f * sc.opx)));
    const float w1 = std::min((sw - 12.0f) / S, touch ? 860.0f : 634.0f);
    const EventLayout second = event_layout(d, S, sc.t, w1, touch);
    // The picture column adds to the window width just when text runs beside the picture.
    const float pc = (second.side_column > 0 || second.wraps_picture) ? second.picture_column : 0;
    const float F = second.font_size;
    float widest_body = 0;
    float widest_heading = 0;
    ka_font::with_original_face(ka_font::Face::Body, [&] {
        for (const std::string& line : second.lines)
            widest_body = std::max(widest_body, width_of(line, F));
        for (const widgets::MarkupRow& row : second.rows)
            widest_body = std::max(widest_body, width_of(row.text, F));
        for (const std::string& h : headings(d))
            widest_heading = std::max(widest_heading, width_of(h, F));
    });
    // The 78 is the 38 + 40 that event_layout takes off again, and the extra 1 keeps the widest
    // row from breaking anew. A widest row of 300 pixels at S = 1 without a picture gives 379,
    // which leaves 301 for wrapping.
    const float w2 = std::min(w1, std::max({338.0f + pc, widest_body / S + 78.0f + pc + 1.0f,
                                            widest_heading / S + 78.0f}));
    return event_layout(d, S, sc.t, w2, touch);
}

}  // namespace ui::dialog
