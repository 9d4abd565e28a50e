// The update window's notes panel and its row of buttons.
#include <algorithm>
#include <cmath>

#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/update/update_view.h"

namespace ui::update_view {

namespace {

constexpr gfx::Color TITLE{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color HEADING{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color TEXT{1.0f, 1.0f, 1.0f, 1.0f};
constexpr gfx::Color LABEL{1.0f, 0.98f, 0.94f, 1.0f};
constexpr gfx::Color PANEL{0.0f, 0.0f, 0.0f, 0.35f};

// The height a line takes, with its gap above the text because the drawing works up from the
// bottom of this slot. Both the scroll range and the drawing use it, so they agree on where the
// content ends.
float advance(const NoteLine& line, const NoteStyle& style) {
    return std::max(style.row, line.size) + line.gap;
}

}  // namespace

NoteStyle NoteStyle::of(bool phone, float k) {
    NoteStyle s;
    s.body = (phone ? 14 : 13) * k;
    s.row = (phone ? 20 : 18) * k;
    s.title = (phone ? 17 : 16) * k;
    s.heading = (phone ? 15 : 14) * k;
    s.margin = 12 * k;
    s.indent = 16 * k;
    // Text ends at margin plus bar room from the panel's right edge and the bar starts at this
    // offset: 12 + 6 against 15 on the desktop, 12 + 24 against 23 on a phone, so the two never
    // overlap.
    s.bar_offset = (phone ? 23 : 15) * k;
    s.bar_width = (phone ? 20 : 12) * k;
    s.bar_room = (phone ? 24 : 6) * k;
    return s;
}

// Flattens the notes into drawable lines, wrapping bullets and paragraphs through the caller's
// function; versions and headings stay one line whatever their length. A gap is left out for the
// very first line, so the content starts right at the margin.
std::vector<NoteLine> note_lines(const std::vector<update::Note>& notes, const NoteStyle& style,
                                 float width, float k, const Wrap& wrap) {
    std::vector<NoteLine> lines;
    for (const update::Note& note : notes) {
        switch (note.kind) {
            case update::Note::Kind::Version:
                lines.push_back({i18n::fill(i18n::tr("Morvek {v}"), {{"v", note.version.text()}}),
                                 TITLE, 0, style.title, lines.empty() ? 0 : 10 * k});
                break;
            case update::Note::Kind::Heading:
                lines.push_back({note.text, HEADING, 0, style.heading, lines.empty() ? 0 : 4 * k});
                break;
            case update::Note::Kind::Bullet: {
                // Continuation lines start at the indent, so they are wrapped that much narrower
                // to end at the same right edge as paragraphs.
                const std::vector<std::string> parts =
                    wrap(note.text, width - style.indent, style.body);
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    if (i == 0) {
                        lines.push_back(
                            {"•  " + parts[i], TEXT, 0, style.body, lines.empty() ? 0 : 2 * k});
                    } else {
                        lines.push_back({parts[i], TEXT, style.indent, style.body, 0});
                    }
                }
                break;
            }
            case update::Note::Kind::Paragraph:
                for (const std::string& part : wrap(note.text, width, style.body))
                    lines.push_back({part, TEXT, 0, style.body, 0});
                break;
        }
    }
    return lines;
}

float content_height(const std::vector<NoteLine>& lines, const NoteStyle& style) {
    float h = 0;
    for (const NoteLine& line : lines) h += advance(line, style);
    return h;
}

// With a margin of 12, content of 400 and a panel of 300 this is 24 + 400 - 300 = 124; content
// that fits gives 0, never a negative limit, which the clamp in scrolled relies on.
float largest_offset(const std::vector<NoteLine>& lines, const NoteStyle& style, float panel_h) {
    return std::max(0.0f, 2 * style.margin + content_height(lines, style) - panel_h);
}

// A positive wheel step moves towards the top by three rows, a positive key row towards the end.
// At offset 36 with rows of 18, one step up gives 36 - 54 = -18, held at 0.
float scrolled(float offset, float wheel_steps, float key_rows, float row, float largest) {
    const float moved = offset - wheel_steps * 3 * row + key_rows * row;
    // A NaN would pass through the clamp and stay in the kept offset for good, so anything not
    // finite goes back to the top.
    return std::clamp(std::isfinite(moved) ? moved : 0.0f, 0.0f, largest);
}

void notes(gfx::Rect panel, const std::vector<update::Note>& notes, const NoteStyle& style) {
    paint::fill(panel, PANEL);
    chrome::silver_frame(panel, 1.5f);
    const float k = chrome::k();
    // Room for the bar is taken off even when no bar is shown, so the text does not rewrap when
    // one appears.
    const float width = panel.w - 2 * style.margin - style.bar_room;
    const std::vector<NoteLine> lines = note_lines(
        notes, style, width, k,
        [](std::string_view text, float w, float size) { return widgets::wrap(text, w, size); });
    const float largest = largest_offset(lines, style, panel.h);
    // A reference into the kept slot: what is assigned below is where the next frame starts.
    float& offset = SCROLL.slot();
    // The wheel in steps of 120 units is one notch here.
    float wheel = 0;
    // The wheel counts only with the pointer over the panel, while the keys below work wherever it
    // is.
    if (!widgets::BLOCKED.slot() && !input::HELD.slot() && widgets::pointer_in_rect(panel))
        wheel = input::mouse_wheel().y;
    float rows = 0;
    if (!widgets::BLOCKED.slot() && !widgets::SWALLOWED.slot()) {
        if (input::is_key_pressed(widgets::keys::DOWN)) rows += 3;
        if (input::is_key_pressed(widgets::keys::UP)) rows -= 3;
    }
    input::swipe_area(panel, {3, 3 * style.row});
    // Runs every frame, even without input, so the offset is pulled back into range when the
    // content shrinks or the panel grows.
    offset = scrolled(offset, wheel, rows, style.row, largest);
    const float content = content_height(lines, style);
    if (2 * style.margin + content > panel.h && style.row > 0) {
        // The bar works in whole rows, rounded up so that its last position reaches the end. With
        // largest 100, rows of 18 and a panel of 300, total is 6, page is 16 and the bar gets 22
        // rows; row 6 would be 108, so the offset is cut to 100.
        const auto total = static_cast<std::uint64_t>(std::ceil(largest / style.row));
        const auto page =
            std::max<std::uint64_t>(static_cast<std::uint64_t>(std::floor(panel.h / style.row)), 1);
        std::uint64_t first = std::min(
            total, static_cast<std::uint64_t>(std::max(std::round(offset / style.row), 0.0f)));
        const gfx::Rect bar{panel.x + panel.w - style.bar_offset, panel.y + 3 * k, style.bar_width,
                            panel.h - 6 * k};
        // The offset snaps to a whole row only when the bar returns true; otherwise finer
        // positions are kept.
        if (widgets::scrollbar(bar, first, page, total + page))
            offset = std::min(largest, float(first) * style.row);
    }
    const widgets::Clip clip(panel);
    float bottom = panel.y + style.margin - offset;
    for (const NoteLine& line : lines) {
        const float top = bottom;
        bottom += advance(line, style);
        // Lines wholly outside are skipped, but the running bottom has already moved past them;
        // those partly inside are drawn and left to the clip.
        if (bottom < panel.y || top > panel.y + panel.h) continue;
        chrome::shadow_text(line.text, panel.x + style.margin + line.indent, bottom - 4 * k,
                            line.size, line.colour);
    }
}

// Lays the row out against the bottom right corner, first button leftmost. With k and text size 1,
// content 600 wide and three desktop buttons, left is 600 - 24 - 3 * 162 + 12 = 102 and the last
// button ends at 576.
std::vector<gfx::Rect> button_rects(gfx::Rect content, std::size_t count, bool phone, float k,
                                    float text_size) {
    const float t = std::max(text_size, 1.0f);
    const float gap = (phone ? 10 : 12) * k;
    const float h = (phone ? 40 : 28) * k * t;
    float w = 150 * k * t;
    const float n = static_cast<float>(count);
    // Phone buttons narrow to share the width between two side margins of 24: three in 400 get
    // (400 - 48 - 20) / 3, about 110 each. The count check avoids dividing by zero.
    if (phone && count > 0) w = std::min(w, (content.w - 48 * k - gap * (n - 1)) / n);
    std::vector<gfx::Rect> rects;
    const float left = content.x + content.w - 24 * k - n * (gap + w) + gap;
    const float top = content.y + content.h - 16 * k - h;
    for (std::size_t i = 0; i < count; ++i)
        rects.push_back({left + float(i) * (gap + w), top, w, h});
    return rects;
}

// Draws the row and handles its clicks in one pass, giving the index of the clicked label, or
// none; if more than one reports a click, the last wins.
std::optional<std::size_t> buttons(gfx::Rect content, const std::vector<std::string>& labels,
                                   bool phone) {
    const float k = chrome::k();
    // Loaded once, so the rects and the label sizes of this pass use the same value.
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    const std::vector<gfx::Rect> rects = button_rects(content, labels.size(), phone, k, t);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const gfx::Rect& r = rects[i];
        const widgets::ButtonFlags flags = widgets::button_state(r, true);
        chrome::marble_frame(r, true, flags.down, flags.hovered);
        ka_font::with_face(ka_font::Face::Body, [&] {
            // Shrinks the label in half steps until it leaves 10 units of the button's width free,
            // or its size is 6 or less. Measuring happens inside the face's scope, so the widths
            // are those of the face it is drawn in.
            float size = chrome::label_size(r.h, t);
            while (size > 6 && widgets::measure(labels[i], size).width > r.w - 10) size -= 0.5f;
            const widgets::TextSize m = widgets::measure(labels[i], size);
            chrome::shadow_text(labels[i], r.x + (r.w - m.width) / 2,
                                r.y + (r.h + m.ascent) / 2 - 1, size, LABEL);
        });
        if (flags.clicked) {
            audio::cue(audio::Cue::Kind::ButtonDown, 0);
            clicked = i;
        }
    }
    return clicked;
}

}  // namespace ui::update_view
