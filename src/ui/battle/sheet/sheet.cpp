/*
 * Builds one unit sheet upwards from the bottom edge of its area: the rows of description and
 * traits are wrapped and counted first, then the stat lines, and their total height decides where
 * the title goes. draw sets the face and calls draw_in_face, which paints in order the parchment,
 * figure, shading, worn cells, title, stats and list, so that later layers lie on earlier ones.
 * Long trait lists scroll by an offset kept in TRAIT_SCROLL under the text from sheet_key; it is
 * read before scroll_list applies this frame's input and stores the result. The worn cell that was
 * hit goes back to the caller.
 */
#include "ui/battle/sheet/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf8.h"
#include "gfx/draw.h"
#include "ka/markup.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/blocks.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::unit_sheet {

namespace {

using ka_font::Face;

// Leaves room for a trait's icon on the trait's first row; draw_in_face measures it and shifts
// that row when the spaces come to less than 32 u.
constexpr std::string_view SHEET_INDENT = "      ";
constexpr gfx::Color SHEET_SHADE{0.5f, 0.35f, 0.0f, 1.0f};
constexpr gfx::Color SILHOUETTE{0.3f, 0.18f, 0.08f, 0.55f};
constexpr gfx::Color EMPTY_CELL{0.0f, 0.0f, 0.0f, 0.4f};
// Trait rows that take room while the list scrolls.
constexpr std::size_t SHOWN_TRAITS = 8;

// to_chars gives the shortest text that reads back as the same float, so two different positions
// never share a key, and the locale has no say in it.
std::string decimal(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

bool inside(gfx::Vec2 p, gfx::Rect r) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

// A unit 7 named Orc at 10, 20 with no abilities and nothing worn gives
// "10:20:7:Orc:[]:[-,-,-,-,-,-]". Moving the sheet or changing an item or ability makes a new key,
// so the list starts from the top again. Without a stats block the first brackets stay empty.
std::string sheet_key(gfx::Rect area, const Sheet& sheet) {
    std::string key = decimal(area.x) + ":" + decimal(area.y) + ":" + std::to_string(sheet.unit) +
                      ":" + std::string(sheet.name) + ":[";
    if (sheet.stats) {
        bool first = true;
        for (const ka::data::Bonus& b : sheet.stats->abilities) {
            if (!first) key += ",";
            key += b.debug();
            first = false;
        }
    }
    key += "]:[";
    for (std::size_t i = 0; i < sheet.worn.size(); ++i) {
        if (i > 0) key += ",";
        key += sheet.worn[i] ? std::to_string(*sheet.worn[i]) : "-";
    }
    return key + "]";
}

// Needs u above zero, since it divides by the row height. The offset is clamped on every call, so
// a stored value that is too large for a shorter list is brought back into range and saved that
// way.
float scroll_list(const std::string& key, float stored, gfx::Rect box, gfx::Rect bar, float u,
                  std::size_t hidden) {
    const float row = 14.0f * u;
    const float most = row * static_cast<float>(hidden);
    float s = stored;
    input::swipe_area(box, {3, 42.0f * u});
    // The wheel counts while the pointer is over the list and input is neither blocked nor held; a
    // positive notch moves towards the top.
    if (inside(widgets::pointer(), box) && !widgets::BLOCKED.slot() && !input::HELD.slot()) {
        s -= input::mouse_wheel().y * 42.0f * u;
    }
    s = std::clamp(s, 0.0f, most);
    const auto rows_hidden = static_cast<std::uint64_t>(std::ceil(most / row));
    // The bar works in whole rows while the offset may lie between two. At the end of the range
    // the last position is taken directly instead of by rounding.
    std::uint64_t position =
        s >= most ? rows_hidden : static_cast<std::uint64_t>(std::max(std::round(s / row), 0.0f));
    const auto page =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(box.h / row)));
    // Only a move of the bar snaps the offset to a row; otherwise a wheel or swipe offset keeps
    // its fraction. The total is the hidden rows plus one page, so the last position leaves
    // exactly a page in view.
    if (widgets::scrollbar(bar, position, page, rows_hidden + page)) {
        s = std::min(static_cast<float>(position) * row, most);
    }
    store_scroll(key, s);
    return s;
}

void store_scroll(const std::string& key, float offset) {
    auto map = TRAIT_SCROLL.slot().borrow();
    // The size is tested before the key is looked up, so a full map is emptied even when this key
    // is already in it, and other sheets then start from the top.
    if (map->size() > TRAIT_SCROLL_KEEP) map->clear();
    (*map)[key] = offset;
}

// The indent is part of the wrapped text, so it narrows the first row alone; later rows start at
// the left edge. The glyphs are measured at the size passed in, which must be the size the rows
// are drawn at.
std::vector<std::string> list_rows(std::string_view text, float width, float size) {
    const auto measure = [size](char32_t c) { return widgets::glyph_width(c, size); };
    const auto widths = [width](std::size_t) { return width; };
    const std::string indented =
        text.empty() ? std::string() : std::string(SHEET_INDENT) + std::string(text);
    std::vector<std::string> out;
    for (ka::markup::Row& row : ka::markup::wrap_by(indented, widths, measure)) {
        out.push_back(std::move(row.text));
    }
    return out;
}

// All offsets are fractions of the box's height, so the width serves just to find the centre and
// the shape spans 0.4 of the height. The parts meet without overlapping, because the colour is
// translucent and an overlap would show darker.
void silhouette(gfx::Rect box) {
    const float h = box.h;
    const float cx = box.x + box.w / 2.0f;
    const float y = box.y;
    const auto at = [&](float dx, float dy) { return gfx::Vec2{cx + dx * h, y + dy * h}; };
    paint::circle(cx, y + 0.12f * h, 0.075f * h, SILHOUETTE);
    paint::triangle(at(-0.09f, 0.22f), at(0.09f, 0.22f), at(0.16f, 0.95f), SILHOUETTE);
    paint::triangle(at(-0.09f, 0.22f), at(0.16f, 0.95f), at(-0.16f, 0.95f), SILHOUETTE);
    paint::triangle(at(-0.09f, 0.22f), at(-0.2f, 0.5f), at(-0.1f, 0.3f), SILHOUETTE);
    paint::triangle(at(0.09f, 0.22f), at(0.2f, 0.5f), at(0.1f, 0.3f), SILHOUETTE);
}

void stat_block(const Sheet& sheet, const std::vector<StatLine>& lines, float x_left, float x_right,
                float y_level, float y_lines, float body, float bold, float step,
                bool values_follow) {
    const float k = chrome::k();
    const std::string level = i18n::fill(i18n::tr("Level {level}"), {{"level", sheet.level}});
    const std::string xp =
        i18n::fill(i18n::tr("XP {xp} / {need}"), {{"xp", sheet.xp}, {"need", sheet.xp_next}});
    const float base = y_level + baseline_offset(body);
    chrome::shadow_text(level, x_left, base, body, sheet_color(PARCHMENT));
    shadow_right(xp, x_right, base, body, PARCHMENT);
    float y = y_lines;
    for (const StatLine& line : lines) {
        // The wage line is recognised by its colour, so another stat line given WAGE would turn
        // bold as well.
        const bool wage = line.color == WAGE;
        ka_font::with_face(wage ? Face::SansBold : Face::Sans, [&] {
            stat_row(line.label, line.value, x_left, x_right, y, k, wage ? bold : body, line.color,
                     values_follow);
        });
        y += step;
    }
    const float width = x_right - x_left;
    for (const auto& [text, colour] : sheet.lines) {
        // The text is shrunk first and cut with an ellipsis at the size that results, and the
        // baseline follows that size too.
        const float size = widgets::fit_size(text, width, body);
        const std::string cut = widgets::ellipsize(text, width, size);
        chrome::shadow_text(cut, x_left, y + baseline_offset(size), size, sheet_color(colour));
        y += step;
    }
}

// With a width of 262, an inset of 8 and cells of 55 at the origin, the columns start at 8 and 199
// and the rows at 8, 63 and 118. The third row comes last so that indices 0 to 3 mean the same
// cells with four or six in use.
std::array<gfx::Rect, 6> worn_cells(gfx::Rect area, float width, float inset, float c) {
    const float left = area.x + inset;
    const float right = area.x + width - inset - c;
    const float y0 = area.y + inset;
    return {{{left, y0, c, c},
             {left, y0 + c, c, c},
             {right, y0, c, c},
             {right, y0 + c, c, c},
             {left, y0 + 2.0f * c, c, c},
             {right, y0 + 2.0f * c, c, c}}};
}

// A worn item reports a click even when the sheet is not interactive; dragging it out and dropping
// onto a cell need `interactive`. An empty cell on a passive sheet is neither drawn nor hit.
std::optional<CellHit> worn_slots(const assets::Assets& assets, bool six_cells,
                                  const std::array<gfx::Rect, 6>& cells, const Sheet& sheet,
                                  bool interactive, std::optional<std::uint32_t>& hovered) {
    std::optional<CellHit> hit;
    const std::size_t used = six_cells ? 6 : 4;
    for (std::size_t i = 0; i < used; ++i) {
        const gfx::Rect r = cells[i];
        const std::optional<std::uint32_t> item = sheet.worn[i];
        if (item) {
            assets.draw_item(*item, r.x, r.y, r.w);
            if (interactive) pan::pull_source(r, pan::Kind{0, 0});
        } else if (interactive) {
            const float e = r.w / 55.0f;
            paint::fill({r.x + e, r.y + e, r.w - 2.0f * e, r.h - 2.0f * e}, EMPTY_CELL);
            chrome::steel_outline(r, e, 1, e);
        } else {
            continue;
        }
        if (!widgets::mouse_in(r)) continue;
        if (item) hovered = item;
        const bool dropped = interactive && item_pull::drop() && !widgets::BLOCKED.slot() &&
                             !widgets::SWALLOWED.slot();
        if (widgets::clicked() || dropped) hit = CellHit{i, r};
    }
    return hit;
}

std::optional<CellHit> draw_in_face(const assets::Assets& assets,
                                    const rules::content::Content& content, gfx::Rect area,
                                    gfx::Rect frame, const Sheet& sheet, bool interactive,
                                    std::optional<std::uint32_t>& hovered) {
    const float k = chrome::k();
    // Two scales are in use: the figure and the worn cells follow the global k, while text, list
    // and spacing follow u, which is 1 when the area is 262 wide.
    const float opx = 0.9375f * k;
    const float u = area.w / 262.0f;
    const float f = text_scale(u);
    const float body = base_size(Face::Sans) * f / 0.72f;
    const float bold = base_size(Face::SansBold) * f / 0.72f;
    const float title = base_size(Face::Body) * f / 0.72f;
    const bool scrolling = content.rules().simultaneous_bonuses;
    const float bottom = area.y + area.h;

    // 1, 2: the parchment and the figure.
    chrome::unit_parchment_framed(frame, frame);
    // The figure centred in the top 436 art pixels.
    if (!figure_at(assets, sheet.unit, opx, area.x + area.w / 2.0f, area.y + 436.0f * opx / 2.0f)) {
        // Stands in when no figure was drawn. It runs from 10.9 to 425.1 art pixels, so its middle
        // is at 218, the same as the figure's.
        silhouette({area.x + 0.2f * area.w, area.y + 10.9f * opx, 0.6f * area.w, 414.2f * opx});
    }

    // 3, 4: the list's rows.
    const float list_w = (scrolling ? 222.0f : 238.0f) * u;
    // The shift that brings the first row's text to at least 32 u past the row's start at 12 u,
    // thus to 44 u, clear of the icon that spans 16 to 41 u.
    const float d = std::max(0.0f, 32.0f * u - widgets::measure(SHEET_INDENT, body).width);
    std::vector<ListRow> rows;
    if (!sheet.hero_class) {
        const auto& def = content.unit(rules::content::UnitId(sheet.unit));
        for (std::string& text : list_rows(def.descript, list_w, body)) {
            rows.push_back({std::move(text), std::nullopt, PARCHMENT});
        }
    }
    const std::size_t described = rows.size();
    for (const Trait& trait : traits_of(sheet)) {
        // The blank row parts the trait from what precedes it and gives its icon, which rises 11 u
        // above the text row, a place to stand. It counts as a trait row and scrolls with them.
        if (!rows.empty()) rows.push_back({"", std::nullopt, trait.color});
        bool first = true;
        for (std::string& text : list_rows(trait.text, list_w - d, body)) {
            rows.push_back(
                {std::move(text), first ? std::optional(trait.title) : std::nullopt, trait.color});
            first = false;
        }
    }
    const std::size_t traits = rows.size() - described;

    // 5: the height fit drops description rows while the block rises above
    // the quarter line.
    const std::vector<StatLine> lines = stat_lines(content, sheet);
    const std::size_t stat_count = sheet.lines.size() + lines.size();
    const std::size_t taking = scrolling ? std::min(SHOWN_TRAITS, traits) : traits;
    // With 3 description rows, 5 trait rows and 6 stat lines the block is 264 u high. In an area
    // 320 u high its top is at 56, above the quarter line at 80, so two description rows go and
    // the top settles at 84. Traits and stats are never dropped here, even if the block stays too
    // high.
    const auto top_with = [&](std::size_t kept) {
        const float h = 12.0f + 14.0f * static_cast<float>(kept + taking) +
                        14.0f * static_cast<float>(stat_count + 1) + 8.0f +
                        (sheet.hero_class ? 8.0f : 0.0f) + 16.0f + 18.0f;
        return bottom - h * u;
    };
    std::size_t kept = described;
    while (kept > 0 && top_with(kept) < area.y + 0.25f * area.h) --kept;
    const float top = top_with(kept);
    // After the erase, index `kept` is the first trait row, which the drawing below relies on to
    // tell fixed rows from scrolling ones.
    if (kept < described) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(kept),
                   rows.begin() + static_cast<std::ptrdiff_t>(described));
        if (kept > 0) {
            trim_end(rows[kept - 1].text);
            rows[kept - 1].text += "…";
        }
    }

    // 6: the shading under the information block.
    chrome::unit_panel_fade({area.x, top - 56.0f * u, area.w, 56.0f * u});
    chrome::multiply([&] {
        paint::fill({area.x, top, area.w, frame.y + frame.h - top}, SHEET_SHADE);
    });

    // 7: the worn cells.
    const std::array<gfx::Rect, 6> cells = worn_cells(area, area.w, 8.0f * opx, 55.0f * opx);
    const std::optional<CellHit> hit =
        worn_slots(assets, content.rules().six_cells, cells, sheet, interactive, hovered);

    // 8, 9: the title and the stats.
    ka_font::with_face(Face::Body, [&] {
        name_line(sheet.name, area.x, area.w, top, k, title, sheet.named ? GOLD : PARCHMENT);
    });
    stat_block(sheet, lines, area.x + 28.0f * u, area.x + 234.0f * u, top + 21.0f * u,
               top + 34.0f * u, body, bold, 14.0f * u, false);

    // 10: the list's scroll.
    const std::size_t hidden = traits - taking;
    const float y_list = bottom - (14.0f * static_cast<float>(kept + taking) + 12.0f) * u;
    const float y_traits = y_list + 14.0f * u * static_cast<float>(kept);
    // Reaches 11 u above the first trait row so that its icon is not clipped, and 8 u below the
    // last row shown.
    const gfx::Rect box{area.x + 8.0f * u, y_traits - 11.0f * u, area.w - 16.0f * u,
                        (14.0f * static_cast<float>(taking) + 19.0f) * u};
    float s = 0.0f;
    if (scrolling && hidden > 0) {
        const std::string key = sheet_key(area, sheet);
        float stored = 0.0f;
        {
            // The borrow ends with this block, before scroll_list reaches store_scroll, which
            // borrows the same map.
            auto map = TRAIT_SCROLL.slot().borrow();
            if (const auto at = map->find(key); at != map->end()) stored = at->second;
        }
        s = scroll_list(key, stored, box,
                        {area.x + area.w - 20.0f * u, y_traits - 11.0f * u, 12.0f * u, box.h}, u,
                        hidden);
    }

    // 11: the rows, the traits clipped to their box under the rule.
    const float row_base = baseline_offset(body);
    // Description rows stay where they are; the scroll offset moves the trait rows alone.
    const auto row_top = [&](std::size_t i) {
        return y_list + 14.0f * u * static_cast<float>(i) - (i >= kept ? s : 0.0f);
    };
    const auto text_of = [&](std::size_t i) {
        const ListRow& row = rows[i];
        if (base::unicode::trim(row.text).empty()) return;
        const float x = area.x + 12.0f * u + (row.icon ? d : 0.0f);
        chrome::shadow_text(row.text, x, row_top(i) + row_base, body, sheet_color(row.color));
    };
    for (std::size_t i = 0; i < kept; ++i) text_of(i);
    const auto trait_rows = [&] {
        // The icons go first in a pass of their own, so no icon covers the text of a neighbouring
        // row.
        for (std::size_t i = kept; i < rows.size(); ++i) {
            if (rows[i].icon) {
                chrome::trait_icon(*rows[i].icon, area.x + 16.0f * u, row_top(i) - 11.0f * u,
                                   25.0f * u);
            }
        }
        for (std::size_t i = kept; i < rows.size(); ++i) text_of(i);
    };
    if (scrolling) {
        const widgets::Clip clip(box);
        trait_rows();
    } else {
        trait_rows();
    }
    return hit;
}

std::optional<CellHit> draw(const assets::Assets& assets, const rules::content::Content& content,
                            gfx::Rect area, const Sheet& sheet, bool interactive,
                            std::optional<std::uint32_t>& hovered) {
    // The face must be set around the whole layout, because the rows are measured and drawn in the
    // current face at a size taken from Sans.
    return ka_font::with_face(Face::Sans, [&] {
        return draw_in_face(assets, content, area, area, sheet, interactive, hovered);
    });
}

}  // namespace ui::unit_sheet
