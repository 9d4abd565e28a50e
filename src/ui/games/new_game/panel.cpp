/*
 * Draws the scenario list and handles its input in one call per frame. list_panel first adds up
 * the heights of all rows, then settles the scroll against that total, and then walks the rows
 * once, drawing each and testing the press against the same rectangles. Scroll, picked row, picked
 * chapter and the fold of the base section live in slots and so last between calls. A favourite
 * change or card opening found on the way is carried out only after the walk.
 */
#include "ui/games/new_game/panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/utf8.h"
#include "ka/kam.h"
#include "rules/save/folders.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/games/new_game/run_marks.h"
#include "ui/games/new_game/state.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::new_game {

namespace {

constexpr gfx::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr gfx::Color TUTORIAL{155.0f / 255.0f, 1.0f, 155.0f / 255.0f, 1.0f};
constexpr gfx::Color CAMPAIGN{1.0f, 1.0f, 155.0f / 255.0f, 1.0f};
constexpr gfx::Color PLAIN{90.0f / 255.0f, 231.0f / 255.0f, 1.0f, 1.0f};
constexpr gfx::Color PANEL_GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr gfx::Color HEADER{1.0f, 1.0f, 155.0f / 255.0f, 1.0f};
constexpr gfx::Color HIGHLIGHT{0.16f, 0.14f, 0.09f, 1.0f};

// The amber depends on the font face in use: the two sans faces get a slightly darker tone than
// the others.
gfx::Color panel_amber() {
    const auto face = ka_font::FACE.slot();
    if (face == ka_font::Face::Sans || face == ka_font::Face::SansBold)
        return {235.0f / 255.0f, 165.0f / 255.0f, 75.0f / 255.0f, 1.0f};
    return {1.0f, 175.0f / 255.0f, 85.0f / 255.0f, 1.0f};
}

// The right and bottom edges are outside, so a point on the border of two adjoining rows belongs
// to the lower one only.
bool inside(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// The icon art of an entry's kind; the list knows no kind yet, so none.
std::uint8_t icon_kind(const ScenarioEntry&) {
    return 0;
}

std::string_view icon_art(std::uint8_t kind) {
    switch (kind) {
        case 1:
            return "SI_Castle";
        case 2:
            return "SI_Helm";
        case 3:
            return "SI_Swords";
        case 4:
            return "SI_Skull";
        case 5:
            return "SI_Tutorial";
        default:
            return {};
    }
}

void star(gfx::Vec2 c, float r, bool filled, std::optional<float> outline_alpha, float u) {
    std::array<gfx::Vec2, 10> p{};
    for (std::size_t i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up because y grows downwards. Even points
        // are tips and odd ones notches: r = 10 gives radii 10 and 4.5.
        const float angle = (static_cast<float>(i) / 5.0f - 0.5f) * std::numbers::pi_v<float>;
        const float radius = i % 2 == 0 ? r : 0.45f * r;
        p[i] = {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
    }
    // The fill is a fan of ten triangles round the centre; the modulo joins the last point to the
    // first.
    if (filled)
        for (std::size_t i = 0; i < 10; ++i) paint::triangle(c, p[i], p[(i + 1) % 10], PANEL_GOLD);
    if (outline_alpha) {
        // The outline grows with the star but is never thinner than 1: r = 8 gives 1.44, while r =
        // 4 would give 0.72 and is raised to 1.
        const float w = std::max(0.18f * r, 1.0f);
        (void)u;
        for (std::size_t i = 0; i < 10; ++i)
            paint::line(p[i].x, p[i].y, p[(i + 1) % 10].x, p[(i + 1) % 10].y, w,
                        {0.85f, 0.85f, 0.85f, *outline_alpha});
    }
}

std::string caption_of(const ScenarioEntry& e) {
    if (e.scenario && !base::unicode::trim(e.scenario->title).empty()) return e.scenario->title;
    return e.name;
}

}  // namespace

// The window origin is added unscaled, while the offsets are in units of u. The height leaves 31
// units above and 11 between the panel and the buttons: with u = 1, the window at 0, 0 and
// buttons_y = 400 the result is 4, 31, 278, 358.
gfx::Rect panel_rect(gfx::Vec2 window, float u, float buttons_y) {
    return {window.x + 4.0f * u, window.y + 31.0f * u, 278.0f * u, (buttons_y - 11.0f - 31.0f) * u};
}

// Works on its own copy and returns it. Removal takes out every spelling that differs only in
// case, so no variant keeps the star lit; adding keeps the name as it is spelled.
std::vector<std::string> toggled_favourite(std::vector<std::string> favourites,
                                           std::string_view name) {
    if (listed(favourites, name)) {
        const std::string want = rules::save::lower_full(name);
        std::erase_if(favourites,
                      [&](const std::string& n) { return rules::save::lower_full(n) == want; });
    } else {
        favourites.emplace_back(name);
    }
    return favourites;
}

// Fills each line greedily, with one space between words. A word wider than `width` is not split
// but gets a line to itself, and text without words gives no lines.
std::vector<std::string> wrap_lines(std::string_view text, float width, float size) {
    std::vector<std::string> lines;
    for (const std::string_view word : widgets::words(text)) {
        if (word.empty()) continue;
        if (lines.empty()) {
            lines.emplace_back(word);
            continue;
        }
        std::string joined = lines.back() + " " + std::string(word);
        if (widgets::measure(joined, size).width <= width)
            lines.back() = std::move(joined);
        else
            lines.emplace_back(word);
    }
    return lines;
}

PanelOut list_panel(const PanelIn& in) {
    const float u = in.u;
    const float s = in.s;
    const float dp = display::DP.load();
    const bool touch = dp > 0.0f;
    const gfx::Rect& panel = in.rect;
    PanelOut out;

    // A position in the POINTER slot takes precedence over the real mouse.
    const gfx::Vec2 at = widgets::POINTER.slot().value_or(input::mouse_position());
    const bool in_panel = inside(at, panel) && !widgets::BLOCKED.slot();
    // Settled once for the whole call, so setting SWALLOWED further down does not change what
    // later rows see here.
    const bool press = in_panel && !widgets::SWALLOWED.slot() &&
                       input::is_mouse_button_pressed(input::Button::Left);

    float h = 30.0f * u * s;
    // The extra 2u is taken off again for the row's own line, which leaves a touch target of at
    // least 48 dp.
    if (touch) h = std::max(h, 48.0f * dp + 2.0f * u);
    const float c = 18.0f * u * s;

    // Kept for the drawing pass, so both passes work with the same chapters. With u = s = 1 and no
    // touch, a row with three chapters is 30 + 3 * 18 + 4 = 88 high.
    std::vector<std::vector<std::size_t>> chapters;
    chapters.reserve(in.shown.size());
    float total = 0.0f;
    for (const Row& r : in.shown) {
        chapters.push_back(listed_chapters(in.entries, r.first));
        total += h + (chapters.back().empty()
                          ? 0.0f
                          : c * static_cast<float>(chapters.back().size()) + 4.0f * u);
    }
    if (in.has_base) total += h;
    total += 12.0f * u;
    if (in.shown.empty()) total += h;
    // The scroll is kept in units of u, not in pixels, so it keeps its place when the scale
    // changes. A total of 500 in a panel of 300 with u = 2 gives a limit of 100.
    const float limit = std::max(0.0f, total - panel.h) / u;
    const bool bar = total > panel.h;

    float& scroll = SCROLL.slot();
    if (in_panel) {
        const float wheel = widgets::wheel();
        if (wheel > 0.0f) scroll -= 30.0f;
        if (wheel < 0.0f) scroll += 30.0f;
    }
    input::swipe_area(panel, {3, 30.0f * u});
    if (bar) {
        // The scrollbar counts in steps of 15 units, and a very low panel still has a page of one
        // step.
        const auto page =
            static_cast<std::uint64_t>(std::max(std::floor(panel.h / u / 15.0f), 1.0f));
        // Rounded up so that the end can be reached: a limit of 100 gives 7 steps, and the
        // resulting 105 is cut back to 100 by the clamp below.
        const auto last = static_cast<std::uint64_t>(std::ceil(limit / 15.0f));
        // The wheel may just have pushed the scroll out of range, and a negative float must not be
        // converted to an unsigned number, so it is clamped first.
        std::uint64_t first = static_cast<std::uint64_t>(std::clamp(
            std::round(std::clamp(scroll, 0.0f, limit) / 15.0f), 0.0f, static_cast<float>(last)));
        if (widgets::scrollbar(
                {panel.x + panel.w - 16.0f * u, panel.y + 4.0f * u, 12.0f * u, panel.h - 8.0f * u},
                first, page, last + page))
            scroll = static_cast<float>(first) * 15.0f;
    }
    // Also runs without a scrollbar: the limit is then 0, which brings a list that has become
    // short back to its top. NaN is caught separately because clamp would let it through.
    scroll = std::isnan(scroll) ? 0.0f : std::clamp(scroll, 0.0f, limit);

    chrome::surface_alpha(panel, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(panel);

    const float L = panel.x + 4.0f * u;
    // The scrollbar takes 14 more units from the row width, so the stars and ticks stay clear of
    // it.
    const float W = panel.w - (bar ? 22.0f : 8.0f) * u;
    std::size_t& picked = PICKED.slot();
    std::optional<std::size_t>& picked_map = PICKED_MAP.slot();
    // Stands in when no marks are given. It has to outlive the loop because `marks` may refer to
    // it.
    const Marks empty_marks;
    const Marks& marks = in.marks ? *in.marks : empty_marks;
    bool card = false;
    // Held back until the loop has ended, so all rows of this call are drawn from the same marks.
    std::optional<std::vector<std::string>> new_favourites;
    {
        widgets::Clip clip(panel);
        // T is the top of the next block in pixels. Headers and rows move it on, whether or not
        // they can be seen.
        float T = panel.y + 7.0f * u - scroll * u;
        // The header of an empty list stands below the message.
        if (in.shown.empty()) T += h;

        if (in.shown.empty())
            ka_font::with_face(ka_font::FACE.slot(), [&] {
                const float size = 13.0f * u;
                chrome::shadow_text(widgets::ellipsize(i18n::tr("No scenario fits this choice."),
                                                       panel.w - 24.0f * u, size),
                                    panel.x + 12.0f * u, panel.y + 24.0f * u, size, panel_amber());
            });

        // Draws the base section's heading at T and handles its fold. It runs once per call when
        // there is a base section: before the first base row, or after the loop when no base row
        // is shown.
        const auto header = [&] {
            const float cy = T + h / 2.0f;
            const float x = L + 5.0f * u;
            // The triangle points down while the section is open and right while it is folded.
            if (BASE_OPEN.slot())
                paint::triangle({x - u, cy - 3.0f * u}, {x + 9.0f * u, cy - 3.0f * u},
                                {x + 4.0f * u, cy + 4.0f * u}, HEADER);
            else
                paint::triangle({x, cy - 5.0f * u}, {x, cy + 5.0f * u}, {x + 8.0f * u, cy}, HEADER);
            const std::string_view title = i18n::tr("Base game maps");
            const float room = W - 17.0f * u;
            float size = widgets::fit_size(title, room, 15.0f * u * s);
            // The lower bound for touch can make the title too wide again, which is why the width
            // is measured afresh below. Touch then wraps the title, while other screens shorten
            // it.
            if (touch) size = std::max(size, 13.2f * dp);
            if (widgets::measure(title, size).width <= room) {
                chrome::shadow_text(title, L + 16.0f * u, cy + 0.36f * size, size, HEADER);
            } else if (touch) {
                const auto lines = wrap_lines(title, room, size);
                const float step = 1.15f * size;
                // Centres the block of lines on cy: two lines with a step of 20 have their middles
                // at cy - 10 and cy + 10.
                const float top = cy - step * static_cast<float>(lines.size()) / 2.0f;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    chrome::shadow_text(lines[i], L + 16.0f * u,
                                        top + step * (static_cast<float>(i) + 0.5f) + 0.36f * size,
                                        size, HEADER);
            } else {
                chrome::shadow_text(widgets::ellipsize(title, room, size), L + 16.0f * u,
                                    cy + 0.36f * size, size, HEADER);
            }
            if (press && inside(at, {L, T, W, h})) {
                const bool open = !BASE_OPEN.slot();
                BASE_OPEN.slot() = open;
                // Folding takes the base rows away, so a pick among them would point past the
                // list. It falls back to the first row with no chapter picked.
                if (!open && picked >= in.main_rows) {
                    picked_map.reset();
                    picked = 0;
                }
                widgets::SWALLOWED.slot() = true;
            }
            T += h;
        };

        for (std::size_t i = 0; i < in.shown.size(); ++i) {
            if (in.has_base && i == in.main_rows) header();
            const Group& g = in.shown[i].first;
            const Facts& f = in.shown[i].second;
            const auto& ch = chapters[i];
            // Has to stay the same formula as in the height total above, or the scroll limit would
            // no longer match the rows.
            const float block =
                h + (ch.empty() ? 0.0f : c * static_cast<float>(ch.size()) + 4.0f * u);
            const float top = T;
            T += block;
            // A block wholly outside the panel is neither drawn nor tested for input. T has
            // already moved past it, so the rows after it keep their places.
            if (top > panel.y + panel.h || top + block < panel.y) continue;

            // Read before this row's clicks are handled, so a newly picked row is highlighted from
            // the next call on.
            const bool is_picked = i == picked;
            if (is_picked) chrome::additive([&] { paint::fill({L, top, W, block}, HIGHLIGHT); });

            const float line_h = h - 2.0f * u;
            const float mid = top + line_h / 2.0f;
            const gfx::Rect row_line{L, top, W, line_h};
            const ScenarioEntry& head = in.entries[g.head];

            // The star.
            const gfx::Rect star_box{L + W - 22.0f * u, mid - 9.0f * u, 18.0f * u, 18.0f * u};
            const widgets::ButtonFlags star_flags =
                in_panel ? widgets::button_state(star_box, true) : widgets::ButtonFlags{};
            const bool over_star = in_panel && inside(at, star_box);
            const bool over_row = in_panel && inside(at, {L, top, W, block});
            const gfx::Vec2 centre{star_box.x + 9.0f * u, star_box.y + 9.0f * u};
            // The outline is strong over the star and faint over the rest of the block. Away from
            // the pointer only favourites show a star.
            std::optional<float> outline;
            if (over_star)
                outline = 0.9f;
            else if (over_row)
                outline = 0.45f;
            if (f.favourite || outline) star(centre, 8.0f * u, f.favourite, outline, u);
            if (star_flags.clicked && !new_favourites)
                new_favourites = toggled_favourite(marks.favourites, head.name);

            // The icon.
            if (const auto art = icon_art(icon_kind(head)); !art.empty())
                if (const auto tex = chrome::win(art)) {
                    const float iw = static_cast<float>(tex->width()) * u;
                    const float ih = static_cast<float>(tex->height()) * u;
                    paint::image(*tex, {L + 14.0f * u - iw / 2.0f, mid - ih / 2.0f, iw, ih},
                                 gfx::WHITE);
                }

            // The title.
            const bool marked = f.run || f.completed;
            // The units kept free beside the title: 32 for the indent, more for a star, and more
            // again for a tick with its star. With W = 270 and u = 1 the title has 238, 214 or
            // 194.
            const float m = marked ? 76.0f : f.favourite ? 56.0f : 32.0f;
            const float room = W - m * u;
            float size = widgets::fit_size(f.title, room, 15.0f * u);
            // An enlarged text scale starts from the size that already fitted and is fitted once
            // more, so scaling up cannot undo the first fit.
            if (s > 1.0f) size = widgets::fit_size(f.title, room, size * s);
            const gfx::Color colour = is_picked              ? WHITE
                                      : icon_kind(head) == 5 ? TUTORIAL
                                      : !ch.empty()          ? CAMPAIGN
                                                             : PLAIN;
            chrome::shadow_text(widgets::ellipsize(f.title, room, size), L + 32.0f * u,
                                mid + 0.36f * size, size, colour);

            // The tick.
            if (marked) {
                // A map that is completed but has no run mark gets the tick of level 0.
                const std::uint8_t level = f.run ? static_cast<std::uint8_t>(f.run->level) : 0;
                const float a = 14.0f * u;
                const float text_size = std::max(15.0f * u, 1.4f * 14.0f * u);
                float box_w = a;
                // At level 1 a letter stands beside the tick. The box grows by its width so that
                // the hint answers over the letter too.
                if (level == 1)
                    box_w += widgets::measure(FIXES_LETTER,
                                              ka_font::native_size(ka_font::FACE.slot(), text_size))
                                 .width +
                             2.0f;
                // On touch the box ends 4 units left of the star, so a letter widens it to the
                // left. Otherwise its left edge is fixed, and the plain tick ends 6 units before
                // the star.
                const float x = touch ? star_box.x - 4.0f * u - box_w : L + W - 42.0f * u;
                const gfx::Rect box{x, mid - a / 2.0f, box_w, a};
                mark_tick(level, box.x, box.y, a, a, text_size);
                // Only a run mark has lines to show, so a tick for a mere completion has no hint.
                if (f.run && in_panel && inside(at, box)) {
                    widgets::TipLines lines;
                    for (std::string& t : mark_lines(*f.run))
                        lines.push_back({std::move(t), HINT_COLOUR});
                    widgets::info_later(lines);
                }
            }

            // The chapters.
            if (!ch.empty()) {
                ChapterLines lines;
                lines.chapters = ch;
                lines.entries = in.entries;
                lines.completed = &marks.completed;
                lines.records = &marks.records;
                lines.mod = in.mod;
                lines.row = {L, top, W, block};
                lines.s = s;
                lines.portrait = in.portrait;
                lines.caption_size = 13.0f * u;
                lines.text_scale = s;
                // Chapter lines begin one row height below the block's top and are c apart. The
                // click rectangles further down use the same two values and have to follow any
                // change here.
                lines.offset = h;
                lines.line_h = c;
                lines.list_x = L;
                lines.list_w = W;
                lines.hints = in_panel;
                lines.picked = is_picked;
                chapter_lines(lines, [&](std::size_t e, float baseline, float at_size, float width,
                                         bool row_picked) {
                    chrome::shadow_text(
                        widgets::ellipsize(caption_of(in.entries[e]), width, at_size),
                        L + 52.0f * u, baseline, at_size, row_picked ? WHITE : panel_amber());
                });
            }

            // Clicks.
            if (press && !over_star) {
                if (inside(at, row_line)) {
                    if (in.portrait)
                        card = true;
                    else if (is_picked && !picked_map)
                        out.start = g.head;
                    // Changed after the test above, which needs the pick as it was before this
                    // press.
                    picked_map.reset();
                    picked = i;
                } else {
                    for (std::size_t n = 0; n < ch.size(); ++n) {
                        const gfx::Rect line{L + 28.0f * u, top + h + static_cast<float>(n) * c,
                                             W - 28.0f * u, c};
                        if (!inside(at, line)) continue;
                        if (in.portrait)
                            card = true;
                        else if (picked_map == ch[n])
                            out.start = g.head;
                        picked_map = ch[n];
                        picked = i;
                        break;
                    }
                }
            }
        }
        // Covers a folded or empty base section, where the loop never reaches row main_rows.
        if (in.has_base && in.main_rows >= in.shown.size()) header();
    }
    chrome::text_box_frame(panel);

    if (new_favourites) {
        // The whole of the marks is copied and only the favourites are replaced, because
        // keep_marks stores the other choices from the same value.
        Marks copy = marks;
        copy.favourites = std::move(*new_favourites);
        keep_marks(std::move(copy));
    }
    if (card) {
        open_card();
        out.open_card = true;
    }
    // Read at the end so that it includes a pick made, or dropped by folding, during this call.
    out.picked = picked;
    return out;
}

}  // namespace ui::new_game
