/*
 * Lays the pack out as square cells, draws the visible rows and turns clicks into item moves.
 * pack_view takes its measures from grid_of and reports a click as a PackClick; the game is const
 * there. pack_click and worn_press make the change through the rules, play the item's sound and
 * return a text when a refusal has one to show. A filtered view carries pack indexes, so a
 * reported index refers to the pack and not to the place on screen. Scroll and hovered item belong
 * to the caller and are updated in place.
 */
#include "ui/windows/items_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "rules/day/actions.h"
#include "rules/game/game.h"
#include "rules/game/hero_pack.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/audio/cue.h"
#include "ui/battle/sheet/band.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/draw/pan.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/input/pointer_trackers.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/text/ka_font.h"

namespace ui::items_view {

namespace {

namespace keys = ui::widgets::keys;
namespace items = rules::items;

constexpr gfx::Color HOVER{1.0f, 0.82f, 0.42f, 1.0f};
constexpr gfx::Color PAPER_EDGE{0.5f, 0.35f, 0.2f, 0.8f};

bool shift_held() {
    return input::is_key_down(keys::LEFT_SHIFT) || input::is_key_down(keys::RIGHT_SHIFT);
}

const ka::data::ArtefactDef* item_of(const rules::game::Game& game, std::uint32_t id) {
    if (!game.content) return nullptr;
    return game.content->try_item(rules::content::ItemId(id));
}

// The item sound of the item's type.
void item_sound(const rules::game::Game& game, std::uint32_t id) {
    if (const ka::data::ArtefactDef* def = item_of(game, id))
        audio::cue(audio::Cue::Kind::Item, static_cast<std::uint8_t>(def->artefact_type));
}

// The sound of a press: the item now held, or the one put down.
void press_sound(const rules::game::Game& game, const items::PressOutcome& outcome) {
    // A swap sounds the item taken up, not the one put down; outcomes other than these three are
    // silent.
    if (const auto* p = std::get_if<items::PickedUp>(&outcome)) item_sound(game, p->item.value);
    if (const auto* p = std::get_if<items::PutDown>(&outcome)) item_sound(game, p->item.value);
    if (const auto* p = std::get_if<items::Swapped>(&outcome)) item_sound(game, p->taken.value);
}

// The cell's picture; without the art, its paper (the caller draws the edge).
void cell_background(std::optional<gfx::Texture>& art, gfx::Rect cell, std::size_t column,
                     std::uint64_t row) {
    if (art) {
        // The art is read as five squares across, and column and row wrap at five: column 7, row
        // 11 takes square 2, 1. The row counts from the top of the list, so the pattern scrolls
        // with the items.
        const float side = static_cast<float>(art->width()) / 5.0f;
        const gfx::Rect source{static_cast<float>(column % 5) * side,
                               static_cast<float>(row % 5) * side, side, side};
        paint::image(*art, source, cell, {1, 1, 1, 1});
    } else {
        chrome::surface_alpha(cell, chrome::SurfaceKind::LightPaper, 1.0f);
    }
}

}  // namespace

Grid grid_of(gfx::Rect rect, std::size_t pack_cells, std::optional<std::size_t> shown) {
    const float k = chrome::k();
    const float inner = rect.w - 18.0f * k;
    // Cells aim at 56 units and grow to fill the width. With k 1 and a width of 578, inner is 560,
    // fit 10 and c0 56; in a narrow rectangle the minimum of five columns makes them smaller
    // instead.
    const float fit = std::floor(inner / (56.0f * k));
    const float c0 = std::floor(inner / std::max(fit, 5.0f));
    // Written as negations so that a NaN is turned away too, not just a small or negative size.
    if (!(c0 >= 1.0f) || !(rect.h > 0.0f)) return {};
    // The row count is rounded and the side then cut so that whole rows fit the height. A height
    // of 420 with c0 56 gives 7.5, so 8 rows of side 52.
    const float v = std::max(1.0f, std::round(rect.h / c0));
    const float c = std::floor(std::min(rect.h / v, c0));
    if (!(c >= 1.0f)) return {};
    Grid g;
    g.cell = c;
    g.columns = std::max<std::size_t>(5, static_cast<std::size_t>(std::floor(inner / c)));
    g.visible = static_cast<std::size_t>(v);
    // Filtered entries round up to whole rows: 23 in 10 columns take 3. The whole pack gets a row
    // beyond its full ones, so 20 cells in 10 columns take 3 rows, the last one empty.
    if (shown)
        g.total = (std::max<std::size_t>(*shown, 1) + g.columns - 1) / g.columns;
    else
        g.total = pack_cells / g.columns + 1;
    // pack_view subtracts visible from total unsigned, so total must not be the smaller.
    g.total = std::max(g.total, g.visible);
    return g;
}

std::optional<PackClick> pack_view(const rules::game::Game& game, const assets::Assets& assets,
                                   gfx::Rect rect, std::uint64_t& scroll,
                                   std::optional<std::uint32_t>& hovered,
                                   std::optional<std::span<const std::size_t>> filtered) {
    const std::vector<rules::pack::Cell>& cells = game.pack.cells;
    // An empty filter result is not the same as no filter: it shows no items, while nullopt shows
    // the whole pack.
    const std::optional<std::size_t> shown =
        filtered ? std::optional<std::size_t>(filtered->size()) : std::nullopt;
    const Grid g = grid_of(rect, cells.size(), shown);
    if (g.columns == 0) return std::nullopt;
    const float k = chrome::k();
    const float c = g.cell;
    const std::uint64_t largest = g.total - g.visible;

    input::swipe_area(
        rect, gestures::SwipeData{static_cast<std::uint32_t>(gestures::SwipeKind::Rows), c});
    const bool blocked = widgets::BLOCKED.slot();
    const bool held_back = input::HELD.slot();
    if (widgets::pointer_in_rect(rect) && !blocked && !held_back) {
        const float turn = input::mouse_wheel().y;
        if (turn < 0.0f && scroll < largest) ++scroll;
        if (turn > 0.0f && scroll > 0) --scroll;
    }
    widgets::scrollbar_always({rect.x + static_cast<float>(g.columns) * c + 4.0f * k, rect.y,
                               12.0f * k, static_cast<float>(g.visible) * c},
                              scroll, g.visible, g.total);
    // The list may have shrunk since the last frame; the row must be back in range before cell
    // positions are computed from it.
    scroll = std::min(scroll, largest);

    std::optional<gfx::Texture> art = chrome::win("Inventory");
    const bool holding = game.held_item.has_value();
    std::optional<PackClick> click;
    // The cells do not overlap, so they are drawn layer by layer (the
    // backgrounds, their edges, the items) with the picture of drawing them
    // one by one, and like draws batch.
    struct Shown {
        gfx::Rect cell;
        std::size_t column = 0;
        std::uint64_t row = 0;
        std::size_t p = 0;
        std::optional<std::uint32_t> item;
    };
    std::vector<Shown> view;
    view.reserve(g.visible * g.columns);
    for (std::size_t j = 0; j < g.visible; ++j) {
        for (std::size_t i = 0; i < g.columns; ++i) {
            Shown s;
            s.cell = {rect.x + static_cast<float>(i) * c, rect.y + static_cast<float>(j) * c, c, c};
            s.column = i;
            s.row = scroll + j;
            // Place in the list, row by row: with 10 columns, scroll 2, j 1 and i 3 it is 33. A
            // filter turns that place into a pack index below; without one they are equal.
            s.p = i + g.columns * static_cast<std::size_t>(scroll + j);
            std::optional<std::size_t> index;
            if (filtered) {
                if (s.p < filtered->size()) index = (*filtered)[s.p];
            } else {
                index = s.p;
            }
            // The spare row lies past the pack's end, so the index is checked before the cell is
            // read; such a cell is drawn empty.
            if (index && *index < cells.size() && cells[*index]) s.item = cells[*index]->value;
            view.push_back(s);
        }
    }
    for (const Shown& s : view) cell_background(art, s.cell, s.column, s.row);
    if (!art)
        for (const Shown& s : view) paint::outline(s.cell, 1.0f, PAPER_EDGE);
    std::vector<assets::Assets::ItemBox> boxes;
    for (const Shown& s : view) {
        if (!s.item) continue;
        boxes.push_back({*s.item, s.cell.x + 2.0f, s.cell.y + 2.0f, c - 4.0f});
        pan::pull_source(s.cell, pan::Kind{0, 0});
    }
    assets.draw_items(boxes);
    for (const Shown& s : view) {
        const gfx::Rect& cell = s.cell;
        const std::optional<std::uint32_t>& item = s.item;
        const std::size_t p = s.p;
        if (widgets::mouse_in(cell)) {
            // An empty cell lights up just while an item is held, as a place to put it. `hovered`
            // is set for items alone and not reset here, so clearing it is up to the caller.
            if (item) {
                paint::outline(cell, 2.0f, HOVER);
                hovered = item;
            } else if (holding) {
                paint::outline(cell, 2.0f, HOVER);
            }
            bool hit = false;
            if (!blocked && !widgets::SWALLOWED.slot() && !held_back &&
                input::is_mouse_button_pressed(input::Button::Left))
                hit = true;
            else if (holding && item_pull::drop() && !blocked && !widgets::SWALLOWED.slot())
                hit = true;
            if (hit) {
                PackClick report;
                report.cell = cell;
                if (filtered) {
                    report.in_pack = p < filtered->size();
                    report.index = report.in_pack ? (*filtered)[p] : 0;
                } else {
                    // Without a filter the index may lie past the pack's end, in the spare row;
                    // the receiver has to allow for that.
                    report.in_pack = true;
                    report.index = p;
                }
                click = report;
            }
        }
    }
    return click;
}

std::optional<std::string> pack_click(rules::game::Game& game, bool in_pack, std::size_t index) {
    const bool holding = game.held_item.has_value();
    if (shift_held() && !holding) {
        const std::vector<rules::pack::Cell>& cells = game.pack.cells;
        if (!in_pack || index >= cells.size() || !cells[index]) return std::nullopt;
        // Copied before the call below, since the cell may no longer hold the item once it is
        // drunk or worn, and the sound needs its id.
        const std::uint32_t item = cells[index]->value;
        const ka::data::ArtefactDef* def = item_of(game, item);
        const bool potion = def && def->artefact_type == ka::data::ArtefactType::Potion;
        const auto done =
            potion ? rules::game::drink(game, 0, index) : rules::game::equip(game, 0, index);
        if (!done) return equip_error(done.error());
        item_sound(game, item);
        return std::nullopt;
    }
    if (in_pack) {
        // The index is capped rather than cut to 32 bits, so a huge one cannot wrap round to a
        // cell near the start.
        const items::PressOutcome outcome =
            items::press_pack(game, static_cast<std::uint32_t>(std::min<std::size_t>(
                                        index, std::numeric_limits<std::uint32_t>::max())));
        press_sound(game, outcome);
        return std::nullopt;
    }
    // A click past the filtered list has no cell to swap with, so the held item just goes back.
    // Its id is read first for the sound; with nothing held the click does nothing.
    if (holding) {
        const std::uint32_t item = *game.held_item;
        items::drop_held(game);
        item_sound(game, item);
    }
    return std::nullopt;
}

std::optional<std::string> worn_press(rules::game::Game& game, std::size_t squad,
                                      std::size_t slot) {
    if (shift_held() && !game.held_item) {
        // squad and items are indexed directly on this path, hence the check; the plain press
        // passes both numbers on to press_worn.
        if (squad >= game.squad.size() || slot >= 6) return std::nullopt;
        const std::optional<rules::content::ItemId> worn = game.squad[squad].items[slot];
        if (!worn) return std::nullopt;
        const auto done = rules::game::unequip(game, squad, slot);
        if (!done) return equip_error(done.error());
        item_sound(game, worn->value);
        return std::nullopt;
    }
    const items::PressOutcome outcome = items::press_worn(
        game, static_cast<std::uint32_t>(std::min<std::size_t>(squad, 0xffffffffu)),
        static_cast<std::uint32_t>(std::min<std::size_t>(slot, 0xffffffffu)));
    if (const auto* refused = std::get_if<items::Refused>(&outcome))
        return equip_error(refused->error);
    press_sound(game, outcome);
    return std::nullopt;
}

std::string equip_error(rules::items::EquipError error) {
    return std::string(i18n::tr(rules::items::message(error)));
}

std::optional<unit_sheet::CellHit> draw_sheet(const assets::Assets& assets,
                                              const rules::content::Content& content,
                                              const unit_sheet::Sheet& sheet, bool interactive,
                                              std::optional<std::uint32_t>& hovered,
                                              gfx::Vec2 origin) {
    const float k = chrome::k();
    // The portrait test asks for a positive DP as well as a tall screen; a tall screen alone keeps
    // the column.
    const bool portrait =
        display::DP.load() > 0.0f && frame_state::screen_h() > frame_state::screen_w();
    return ka_font::with_face(ka_font::Face::Sans, [&] {
        if (portrait) {
            return ka_font::with_legacy_metrics([&] {
                return unit_sheet::draw_band_in_face(
                    assets, content,
                    {origin.x + 2.0f * k, origin.y + 28.0f * k, 586.0f * k, 420.0f * k}, sheet,
                    interactive, hovered);
            });
        }
        const gfx::Rect area{origin.x + 2.0f * k, origin.y + 27.0f * k, 244.0f * k, 571.0f * k};
        return unit_sheet::draw_in_face(assets, content, area, area, sheet, interactive, hovered);
    });
}

void clear_pack_filter() {
    FILTER.slot().clear();
}

}  // namespace ui::items_view
