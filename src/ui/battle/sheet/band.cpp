/*
 * Lays the unit sheet out sideways and draws it, with 40% of the width for the figure and the worn
 * cells. band_scale picks how far the text may grow, band_room then shares out the rows left under
 * the stats, and the drawing goes from the parchment up to the text. The stats hang from the top
 * while the list stands on the bottom edge. Widths are measured in the current face, so draw_band
 * sets the face and metrics before anything is measured. The scroll offset outlives the frame,
 * stored under a key made from the area and the sheet.
 */
#include "ui/battle/sheet/band.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "ui/art/assets.h"
#include "ui/battle/sheet/blocks.h"
#include "ui/core/scale.h"
#include "ui/draw/sharp.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::unit_sheet {

namespace {

using ka_font::Face;

constexpr std::string_view INDENT = "      ";
constexpr gfx::Color SHADE{0.5f, 0.35f, 0.0f, 1.0f};

// How far a row with an icon moves right: 32 u less the width of the six spaces at this text size.
// Large text can make the spaces wider than 32 u, and the gap is then 0, never negative.
float indent_gap(float u, float body) {
    return std::max(0.0f, 32.0f * u - widgets::measure(INDENT, body).width);
}

// The traits' rows at the width, blank rows between traits.
std::vector<ListRow> trait_rows(const std::vector<Trait>& traits, float width, float body) {
    // Only a trait's first row carries the icon's key; its further rows have none. Two traits of 2
    // and 1 rows give 2 + 1 + 1 = 4 rows with the blank one.
    std::vector<ListRow> rows;
    for (const Trait& trait : traits) {
        if (!rows.empty()) rows.push_back({"", std::nullopt, trait.color});
        bool first = true;
        for (std::string& text : list_rows(trait.text, width, body)) {
            rows.push_back(
                {std::move(text), first ? std::optional(trait.title) : std::nullopt, trait.color});
            first = false;
        }
    }
    return rows;
}

}  // namespace

// The description is kept whole or dropped whole; only traits scroll. With 3 description and 4
// trait rows, 8 free rows hold all (3 + 4 + 1 blank). With 7 the description goes and 4 rows show.
// With 3, three traits show and the list scrolls by (4 - 3) h. With no free row nothing shows and
// nothing scrolls.
BandRoom band_room(std::size_t desc, std::size_t traits, std::size_t avail, float h) {
    BandRoom room;
    const std::size_t both = desc > 0 && traits > 0 ? 1 : 0;
    room.described = desc + traits + both <= avail;
    const std::size_t rows = room.described ? desc + traits + both : traits;
    if (!room.described && traits > avail && avail > 0) {
        room.shown = avail;
        room.most = static_cast<float>(traits - avail) * h;
    } else {
        room.shown = std::min(avail, rows);
    }
    return room;
}

// Tries 21 scales in steps of 0.05 and keeps the largest that passes both tests. The description
// is not counted in the height, so a long one never shrinks the text; it only loses its place in
// band_room.
float band_scale(const rules::content::Content& content, gfx::Rect area, const Sheet& sheet) {
    const float k = chrome::k();
    const float w = area.w - std::round(0.4f * area.w);
    const float u = w / 262.0f;
    const std::vector<StatLine> lines = stat_lines(content, sheet);
    const std::vector<Trait> traits = traits_of(sheet);
    const auto stats = static_cast<float>(sheet.lines.size() + lines.size());
    float best = 1.0f;
    for (int i = 0; i <= 20; ++i) {
        const float m = 1.0f + 0.05f * static_cast<float>(i);
        const float su = m * u;
        const float body = base_size(Face::Sans) * text_scale(su) / 0.72f;
        const bool wide = band_fits(lines, w, k, su, sheet.name);
        // The wrap width follows u and not su: the column stays as wide while the text grows, so a
        // larger trial can need more rows and they are counted again each time.
        const auto rows =
            static_cast<float>(trait_rows(traits, 238.0f * u - indent_gap(u, body), body).size());
        // With su = 1, 10 stats and 5 trait rows this needs 14 * 6 + 14 * 10 + 46 = 270 pixels of
        // height.
        const bool high = 14.0f * su * (rows + 1.0f) + 14.0f * su * stats + 46.0f * su <= area.h;
        if (wide && high) best = m;
    }
    return best;
}

std::optional<CellHit> draw_band_in_face(const assets::Assets& assets,
                                         const rules::content::Content& content, gfx::Rect area,
                                         const Sheet& sheet, bool interactive,
                                         std::optional<std::uint32_t>& hovered) {
    const float k = chrome::k();
    // 1, 2: the columns, the parchment and the figure.
    const float fw = std::round(0.4f * area.w);
    const float x2 = area.x + fw;
    const float w2 = area.w - fw;
    const gfx::Rect column{area.x, area.y, fw, area.h};
    chrome::unit_parchment_framed(area, column);
    // The figure's scale follows the height alone. figure_at draws nothing when it returns false,
    // and a silhouette centred in the same column takes its place.
    const float fs = area.h * 0.9375f / 571.0f;
    if (!figure_at(assets, sheet.unit, fs, column.x + column.w / 2.0f,
                   column.y + column.h / 2.0f)) {
        const float bw = 0.6f * fw;
        const float bh = 414.2f * fs;
        silhouette({area.x + (fw - bw) / 2.0f, area.y + (area.h - bh) / 2.0f, bw, bh});
    }
    // 3: the worn cells.
    const std::array<gfx::Rect, 6> cells = worn_cells(area, fw, 8.0f * fs, 55.0f * fs);
    const std::optional<CellHit> hit =
        worn_slots(assets, content.rules().six_cells, cells, sheet, interactive, hovered);

    // 4, 5: the text scale and sizes.
    const float u = w2 / 262.0f;
    // Row positions use s, letter sizes use f, which text_scale may snap to a whole number. At s =
    // 1.1 the rows are 15.4 apart while the letters stay at scale 1.
    const float s = band_scale(content, area, sheet) * u;
    const float f = text_scale(s);
    const float body = base_size(Face::Sans) * f / 0.72f;
    const float bold = base_size(Face::SansBold) * f / 0.72f;
    const float title = base_size(Face::Body) * f / 0.72f;

    // 6: the tint of the text part.
    const gfx::Rect text_part{x2, area.y, w2, area.h};
    // Must come before the name and the rows, or it would tint them along with the parchment.
    chrome::multiply([&] { paint::fill(text_part, SHADE); });

    // 7: the title.
    ka_font::with_face(Face::Body, [&] {
        name_line(sheet.name, x2, w2, area.y + 12.0f * s, k, title, sheet.named ? GOLD : PARCHMENT);
    });

    // 8: the rows.
    const float d = indent_gap(u, body);
    // A hero's sheet lists no unit description. Descriptions wrap at the full 238 u, traits at d
    // less, so that a first row moved right by d still ends inside the column.
    std::vector<ListRow> desc;
    if (!sheet.hero_class) {
        const auto& def = content.unit(rules::content::UnitId(sheet.unit));
        for (std::string& text : list_rows(def.descript, 238.0f * u, body)) {
            desc.push_back({std::move(text), std::nullopt, PARCHMENT});
        }
    }
    std::vector<ListRow> traits = trait_rows(traits_of(sheet), 238.0f * u - d, body);

    // 9: the room.
    const std::vector<StatLine> lines = stat_lines(content, sheet);
    const std::size_t stats = sheet.lines.size() + lines.size();
    const float bottom = area.y + area.h;
    const float y_level = area.y + 33.0f * s;
    const float y_lines = area.y + 46.0f * s;
    const float h = 14.0f * s;
    // With s = 1, a height of 300 and 10 stats: (300 - 16 - 46 - 140) / 14 = 7 free rows.
    const float free_rows =
        std::floor((bottom - 16.0f * s - y_lines - static_cast<float>(stats) * h) / h);
    // Clamped before the cast, since converting a negative float to an unsigned type is undefined.
    const auto avail = static_cast<std::size_t>(std::max(0.0f, free_rows));
    const BandRoom room = band_room(desc.size(), traits.size(), avail, h);
    std::vector<ListRow> rows;
    if (room.described) {
        rows = std::move(desc);
        if (!rows.empty() && !traits.empty()) rows.push_back({"", std::nullopt, PARCHMENT});
    }
    rows.insert(rows.end(), std::make_move_iterator(traits.begin()),
                std::make_move_iterator(traits.end()));
    // A scrolling list keeps all its rows, as the offset and the clip choose the visible ones;
    // otherwise the rows are cut to those shown.
    if (room.most <= 0.0f) rows.resize(std::min(rows.size(), room.shown));
    const float list_top = bottom - 8.0f * s - static_cast<float>(room.shown) * h;
    float step = h;
    // Spreads the stats over the space above the list, never closer than h. In the example above
    // with 5 rows listed, list_top is 222 and the step (222 - 8 - 46) / 10 = 16.8.
    if (stats > 1) step = std::max(h, (list_top - 8.0f * s - y_lines) / static_cast<float>(stats));

    // 10: the stats.
    stat_block(sheet, lines, x2 + 28.0f * u, x2 + 234.0f * u, y_level, y_lines, body, bold, step,
               true);

    // 11: the scroll offset.
    const std::string key = "band:" + sheet_key(area, sheet);
    // The exchange empties the slot, so a staged offset is applied once; it is stored before the
    // map is read below.
    if (const std::optional<float> staged =
            std::exchange(SCENE_TRAIT_SCROLL.slot(), std::nullopt)) {
        store_scroll(key, *staged);
    }
    float o = 0.0f;
    const gfx::Rect box{x2, list_top, w2, static_cast<float>(room.shown) * h};
    if (room.most > 0.0f) {
        {
            auto map = TRAIT_SCROLL.slot().borrow();
            if (const auto at = map->find(key); at != map->end()) o = at->second;
        }
        // Here the description is already dropped and rows holds more than room.shown, so the
        // subtraction cannot wrap.
        o = scroll_list(key, o, box, {x2 + w2 - 12.0f * u, list_top, 12.0f * u, box.h}, s,
                        rows.size() - room.shown);
    }

    // 12: the rows, clipped.
    const widgets::Clip clip(room.most > 0.0f ? box : text_part);
    const float row_base = baseline_offset(body);
    // Icons go in a pass of their own because they can be taller than a row; texts drawn
    // afterwards stay on top of them.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float top = list_top + static_cast<float>(i) * h - o;
        if (rows[i].icon)
            chrome::trait_icon(*rows[i].icon, x2 + 16.0f * u, top - 11.0f * s, 25.0f * u);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListRow& row = rows[i];
        if (base::unicode::trim(row.text).empty()) continue;
        const float top = list_top + static_cast<float>(i) * h - o;
        chrome::shadow_text(row.text, x2 + 12.0f * u + (row.icon ? d : 0.0f), top + row_base, body,
                            sheet_color(row.color));
    }
    return hit;
}

std::optional<CellHit> draw_band(const assets::Assets& assets,
                                 const rules::content::Content& content, gfx::Rect area,
                                 const Sheet& sheet, bool interactive,
                                 std::optional<std::uint32_t>& hovered) {
    return ka_font::with_face(Face::Sans, [&] {
        return ka_font::with_legacy_metrics(
            [&] { return draw_band_in_face(assets, content, area, sheet, interactive, hovered); });
    });
}

}  // namespace ui::unit_sheet
