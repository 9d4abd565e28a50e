/*
 * Draws two scrolling grids of items, one to take from and one only to look at, and carries out a
 * take. store lays out both panes and passes each to store_grid, which sizes its cells with
 * cell_grid and grid_rows, scrolls, draws, and answers with the pressed entry and the hovered
 * item. The scroll positions belong to the BuildingView and are changed through a reference, so
 * they last between frames. store then acts on the answers: a press goes to the rules and ends in
 * a sound or a notice, and a hovered item queues a hint with its name.
 */
#include "ui/windows/town/store.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "rules/economy/town.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/panels.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/windows/town/refusals.h"

namespace ui::building_view {

namespace {

// A press of this frame: the left button going down, or with a faked touch
// screen the tap the input layer turned into a click.
bool pressed() {
    if (fake_touch::on()) return widgets::clicked();
    return input::is_mouse_button_pressed(input::Button::Left);
}

// Gives a top in design units: `normal` in the wide layout, else the stack mode's entry, with
// modes above 3 read as 3 to stay within the table.
float tall_top(float normal, const float (&by_mode)[4]) {
    if (!tall_layout()) return normal;
    return by_mode[std::min<std::uint8_t>(window_layout::STACK.slot(), 3)];
}

}  // namespace

GridAnswer store_grid(const gfx::Rect& pane, std::span<const Cell> entries, std::uint64_t& top,
                      const assets::Assets* assets, bool takes) {
    GridAnswer out;
    const float k = chrome::k();
    const CellGrid g = cell_grid(pane, k);
    // Columns and rows are 0 as well in this case; nothing is drawn and the caller's `top` stays
    // as it was.
    if (g.cell <= 0) return out;
    const gfx::Rect& I = g.inner;
    const float u = g.cell;
    const std::uint64_t m = g.columns;
    const std::uint64_t o = g.rows;
    const std::uint64_t rows = grid_rows(g, entries.size());
    // grid_rows gives at least the visible rows, so this unsigned difference cannot wrap; 0 means
    // there is nothing to scroll.
    const std::uint64_t last = rows - o;

    input::swipe_area(I, {static_cast<std::uint32_t>(gestures::SwipeKind::Rows), u});
    // A wheel movement shifts the grid by one row whatever its size, and the `top > 0` test keeps
    // the unsigned position from wrapping.
    if (widgets::mouse_in(I) && !widgets::BLOCKED.slot() && !input::HELD.slot()) {
        const float step = widgets::wheel();
        if (step < 0)
            top = std::min(top + 1, last);
        else if (step > 0 && top > 0)
            --top;
    }
    // The entries may have become fewer since the last frame, so a kept position can lie past the
    // new end. The clamp is repeated after the scroll bar, which is handed `top` too.
    top = std::min(top, last);
    widgets::scrollbar_always(
        gfx::Rect{I.x + static_cast<float>(m) * u + 4 * k, I.y, 12 * k, static_cast<float>(o) * u},
        top, o, rows);
    top = std::min(top, last);

    const std::optional<gfx::Texture> paper = chrome::win("Inventory");
    const float tile = paper ? static_cast<float>(paper->width()) / 5 : 0;
    const bool press = takes && pressed() && !widgets::BLOCKED.slot() &&
                       !widgets::SWALLOWED.slot() && !input::HELD.slot();
    for (std::uint64_t j = 0; j < o; ++j) {
        for (std::uint64_t i = 0; i < m; ++i) {
            const gfx::Rect cell{I.x + static_cast<float>(i) * u, I.y + static_cast<float>(j) * u,
                                 u, u};
            if (paper && tile > 0) {
                gfx::DrawTextureParams params;
                params.dest_size = gfx::Vec2{u, u};
                // The tile row follows j + top, so the paper moves with the items: with top 3,
                // screen row 4 uses tile row 7 % 5 = 2.
                params.source = gfx::Rect{static_cast<float>(i % 5) * tile,
                                          static_cast<float>((j + top) % 5) * tile, tile, tile};
                sharp::draw(*paper, cell.x, cell.y, gfx::WHITE, params);
            } else {
                chrome::surface_alpha(cell, chrome::SurfaceKind::LightPaper, 1.0f);
                paint::outline(cell, 1, gfx::Color{0.5f, 0.35f, 0.2f, 0.8f});
            }
            // Entries run row by row: with 9 columns and top 2, column 3 of screen row 1 is entry
            // 3 + 9 * 3 = 30. Cells past the last entry keep their paper but react to nothing.
            const std::uint64_t index = i + m * (j + top);
            if (index >= entries.size()) continue;
            const Cell& entry = entries[static_cast<std::size_t>(index)];
            if (entry) {
                if (assets) assets->draw_item(entry->value, cell.x + 2, cell.y + 2, u - 4);
                if (widgets::mouse_in(cell)) {
                    paint::outline(cell, 2, gfx::Color{1.0f, 0.82f, 0.42f, 1.0f});
                    out.hovered = entry;
                }
            }
            // A press counts for an entry whether or not it holds an item; store, which asks for
            // presses on the upper grid, fills each entry there with one.
            if (press && widgets::pointer_in_rect(cell))
                out.pressed = static_cast<std::size_t>(index);
        }
    }
    return out;
}

// Starts from cells of at least 56 units, in five columns or more, after setting 18 units aside
// for the scroll bar, then fits whole rows to the height. A pane of 586 by 270.65 at k = 1 leaves
// 552 by 254.65: 9 columns, c0 = 61, 4 rows, cell 61.
CellGrid cell_grid(const gfx::Rect& pane, float k) {
    CellGrid out;
    out.inner = gfx::Rect{pane.x + 8 * k, pane.y + 8 * k, pane.w - 16 * k, pane.h - 16 * k};
    const float g = out.inner.w - 18 * k;
    // The negated comparisons also catch NaN, which would pass a plain `<= 0` test.
    if (!(g > 0) || !(k > 0) || !(out.inner.h > 0)) return out;
    const float a = std::max(std::floor(g / (56 * k)), 5.0f);
    const float c0 = std::floor(g / a);
    if (!(c0 > 0)) return out;
    const float o = std::max(std::round(out.inner.h / c0), 1.0f);
    // Rounding the row count up can ask for more than fits at c0, so the cell shrinks and the
    // columns are counted again: a height of 100 with c0 = 61 gives 2 rows of 50, and a width of
    // 552 then holds 11 columns.
    const float u = std::floor(std::min(c0, out.inner.h / o));
    if (!(u > 0)) return out;
    out.cell = u;
    out.rows = static_cast<std::uint32_t>(o);
    out.columns = static_cast<std::uint32_t>(std::max(std::floor(g / u), 5.0f));
    return out;
}

// With 9 columns, 35 entries give 4 rows and 36 give 5, so a free cell follows the last entry. The
// first test avoids a division by zero for a grid without cells.
std::uint64_t grid_rows(const CellGrid& grid, std::size_t count) {
    if (grid.columns == 0) return grid.rows;
    return std::max<std::uint64_t>(count / grid.columns + 1, grid.rows);
}

void store(Frame& in, const gfx::Rect& window, BuildingView& view) {
    rules::game::Game& game = in.game;
    const float k = chrome::k();
    const bool is_tall = tall_layout();
    const float left = is_tall ? window.x + 2 * k : window.x + 248 * k;

    // The pack below: shown, never taken from.
    const float pack_tops[4] = {327.35f, 747.35f, 606.0f, 327.35f};
    const gfx::Rect pack_pane{left, window.y + tall_top(327.35f, pack_tops) * k, 586 * k,
                              270.65f * k};
    const GridAnswer pack = store_grid(pack_pane, game.pack.cells, view.pack_top, in.assets, false);

    // The store above.
    const std::uint8_t mode = is_tall ? window_layout::STACK.slot() : std::uint8_t{0};
    const gfx::Rect store_pane = window_layout::upper(window_layout::Frame::now(), mode, window);
    const std::span<const rules::content::ItemId> items = rules::town::store_here(game);
    // Copied one for one in the store's order, so a pressed index can go to take_from_store
    // unchanged.
    const std::vector<Cell> entries(items.begin(), items.end());
    const GridAnswer taken = store_grid(store_pane, entries, view.store_top, in.assets, true);
    if (taken.pressed) {
        if (auto t = rules::town::take_from_store(game, *taken.pressed)) {
            const auto type = game.content->item(*t).artefact_type;
            audio::cue(audio::Cue::Kind::Item, static_cast<std::uint8_t>(type));
            in.notice.reset();
        } else {
            in.notice = service_error(t.error());
        }
    }

    // The divider with its hint.
    const float band_tops[4] = {298.65f, 718.65f, 577.3f, 298.65f};
    const gfx::Rect band{left, window.y + tall_top(298.65f, band_tops) * k, 586 * k, 28.7f * k};
    chrome::army_divider_fill(band);
    ka_font::with_face(ka_font::Face::Sans, [&] {
        chrome::hint_text_in_face(band, i18n::tr("Click an item to take it into your pack."),
                                  gfx::Color{0.4f, 1.0f, 0.8f, 1.0f});
    });

    // The name of the item under the pointer, the store's first.
    const Cell hovered = taken.hovered ? taken.hovered : pack.hovered;
    if (hovered && widgets::HINTS.slot() && input::hint_hover()) {
        // An id without a definition gets no hint.
        if (const auto* def = game.content->try_item(*hovered)) {
            const widgets::TipLines lines{
                widgets::TipLine{def->name, gfx::Color{0.95f, 0.78f, 0.3f, 1.0f}}};
            const float opacity = widgets::hint_fade(lines, 0.627451f);
            widgets::LATER.slot().push_back(widgets::LaterTip{lines, opacity});
        }
    }
}

}  // namespace ui::building_view
