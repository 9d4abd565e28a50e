/*
 * Lays a squad out on the formation's cells, paints each unit's card and reports which card or
 * cell the pointer is over. The pane and the formation give the card size, a layout turns slots
 * into screen corners, and the grid pass draws empty cells before units. Army and garrison share
 * this path, with the garrison's rows turned upside down. A unit's list index also travels as
 * bytes inside the one shared drag: a click starts it, the grid dims its card, and the release is
 * read back after the grids.
 */
#include "ui/windows/town/card_grid.h"

#include <algorithm>
#include <cmath>

#include "rules/ai/sim.h"
#include "rules/day/buildings.h"
#include "rules/economy/town.h"
#include "settings/choices.h"
#include "ui/art/assets.h"
#include "ui/battle/badges/badges.h"
#include "ui/battle/sheet/strip.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/pan.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/paint.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

namespace {

using rules::formation::Formation;
using rules::formation::Row;
using rules::formation::Slot;

constexpr gfx::Color OUTLINE{0.85f, 0.85f, 0.85f, 0.8f};
constexpr gfx::Color PAYMENT{0.9f, 0.16f, 0.22f, 1.0f};
constexpr gfx::Color DRAGGED{0.0f, 0.0f, 0.0f, 0.55f};
constexpr gfx::Color SELECTED{1.0f, 0.85f, 0.3f, 0.95f};
constexpr gfx::Color HOVERED{0.35f, 0.55f, 1.0f, 0.9f};

// Three full rows of four make twelve slots, and so does the tapering six-column shape (6 + 4 +
// 2), so both are shown as two display rows of six.
bool six_wide(bool three_rows, std::uint32_t cols) {
    return three_rows && (cols == 4 || cols == 6);
}

bool inside(gfx::Vec2 p, const gfx::Rect& r) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace

// The scale is the smallest of the height fit, the width fit and the fixed caps, so the whole grid
// fits the pane and a card never exceeds its design size. For two rows of six in the fixed band
// the height decides: (270.65 - 16) / (133 + 128) is about 0.976, while the width would allow 570
// / 568.
CardSize card_grid_size(const gfx::Rect& area, bool three_rows, std::uint32_t cols, float top) {
    const float k = chrome::k();
    const float d = three_rows && !six_wide(three_rows, cols) ? 3.0f : 2.0f;
    const float c = six_wide(three_rows, cols) ? 6.0f : static_cast<float>(cols);
    float w = 586 * k;
    float h = 270.65f * k;
    // A grid that starts above 300 is measured against the upper pane of the current window
    // layout; a lower one keeps the fixed 586 by 270.65 band.
    if (top < 300) {
        const gfx::Rect up = window_layout::upper(window_layout::Frame::now(), 0, area);
        w = up.w;
        h = up.h;
    }
    float s = std::min({(h - 16 * k) / (((d - 1) * 133 + 128) * k), 2.0f / d, 1.0f});
    // Without columns the width fit would divide by a meaningless span, so only the height
    // decides.
    if (c > 0) s = std::min({s, (w - 16 * k) / ((c * 96 - 8) * k), 6.0f / c});
    CardSize out;
    out.s = s;
    out.w = std::round(88 * s * k);
    out.h = std::round(128 * s * k);
    // The steps stay unrounded and only the final corner is rounded in at(), so rounding errors do
    // not add up along a row. A step of 96 against a card of 88 leaves a gap of 8, and 133 against
    // 128 a gap of 5, before scaling.
    out.col_step = 96 * s * k;
    out.row_step = 133 * s * k;
    return out;
}

// Three linear pieces that meet at their joins: 300 gives 298.65 from both sides and 326 gives
// 327.35. The garrison pane's 35 becomes about 34.97 and its 334 about 335.31. Changing one factor
// alone would open a jump between the pieces.
float grid_top(float top) {
    if (top >= 326) return (top - 326) * 0.9950367f + 327.35f;
    if (top >= 300) return (top - 300) * 1.1038462f + 298.65f;
    if (top >= 28) return (top - 28) * 0.9950367f + 28;
    return top;
}

gfx::Vec2 GridLayout::at(Slot slot) const {
    auto [dr, dc] = shape.display(slot.row, slot.col);
    // The row is capped before the subtraction because these are unsigned numbers and a larger row
    // would wrap round. With two display rows, row 0 goes to 1 and row 1 to 0.
    if (mirrored) dr = display_rows - 1 - std::min(dr, display_rows - 1);
    return {std::round(left + static_cast<float>(dc) * size.col_step),
            std::round(band.y + static_cast<float>(dr) * size.row_step)};
}

unsigned GridLayout::cell(Slot slot) const {
    const auto [dr, dc] = shape.display(slot.row, slot.col);
    // Six cells are counted per display row whatever the column count, so display row 1, column 2
    // is cell 8.
    return dr * 6 + dc;
}

GridLayout grid_layout(const Formation& shape, const gfx::Rect& area, float top, bool is_army) {
    const float k = chrome::k();
    GridLayout g;
    g.shape = shape;
    g.size = card_grid_size(area, shape.three_rows, shape.cols, top);
    g.display_rows = shape.three_rows && !six_wide(shape.three_rows, shape.cols) ? 3 : 2;
    g.mirrored = !is_army;
    float t = grid_top(top);
    float l = 248;
    if (tall_layout()) {
        // The tall layout shifts the band down by how the panes are stacked. The garrison's
        // divider and question box add the same 420 and 278.65 to their own tops, so these numbers
        // have to change together.
        const float offsets[3] = {0, 420, 278.65f};
        t += offsets[std::min<std::uint8_t>(window_layout::STACK.slot(), 2)];
        l = 2;
    }
    g.band = {area.x + l * k, area.y + t * k};
    const float c = six_wide(shape.three_rows, shape.cols) ? 6.0f : static_cast<float>(shape.cols);
    // Centres the grid in the 586 wide band. Its width is one step per column less the gap after
    // the last card.
    g.left = std::round(g.band.x + (586 * k - (c * g.size.col_step - 8 * g.size.s * k)) / 2);
    return g;
}

std::vector<Slot> grid_slots(const Formation& shape) {
    std::vector<Slot> out;
    const bool narrow = shape.three_rows && shape.cols == 6;
    for (const Row row : {Row::Front, Row::Back, Row::Reserve}) {
        if (!shape.has_row(row)) continue;
        const unsigned n = static_cast<unsigned>(row);
        // In the six-column shape row n loses n cells at each end: row 1 keeps columns 1 to 4 and
        // row 2 only 2 and 3.
        const unsigned first = narrow ? n : 0;
        const unsigned end = narrow ? 6 - n : shape.cols;
        for (unsigned c = first; c < end; ++c)
            out.push_back(Slot{row, static_cast<std::uint8_t>(c)});
    }
    return out;
}

void card_sign(const char* name, float x, float y, float d) {
    if (auto tex = chrome::win(name)) {
        paint::image(*tex, {x, y, d, d}, {1, 1, 1, 1});
        return;
    }
    paint::circle(x + d / 2, y + d / 2, 0.42f * d, {0, 0, 0, 0.6f});
    paint::circle(x + d / 2, y + d / 2, 0.34f * d, {0, 0.89f, 0.19f, 1});
}

void card_portrait(const rules::game::Game& game, const assets::Assets& assets,
                   const CardFace& face) {
    const rules::units::Unit& unit = *face.unit;
    const gfx::Rect card{face.at.x, face.at.y, face.size.w, face.size.h};
    const gfx::Rect sq{face.at.x, face.at.y, face.size.w, face.size.w};
    // The shadow goes down before the portrait, and the wounds and outline go over it. The
    // portrait is a square as wide as the card; card_strip fills the height left below it.
    chrome::unit_shadow(card);
    assets.draw_portrait(unit.def.value, false, sq);
    chrome::wounds(sq, unit.hp, unit.max_hp(*game.content));
    paint::outline(sq, 1, OUTLINE);
}

void card_strip(const rules::game::Game& game, const CardFace& face) {
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = *face.unit;
    const rules::units::Stats now = unit.stats(content);
    const bool magic = rules::ai::attack_kind(content, unit.def) == 17;
    // The row bonus goes to the strip only for a unit in the back row; front and reserve units get
    // 0.
    const std::int32_t back = unit.slot.row == Row::Back ? content.globals().row2_def : 0;
    std::uint8_t role = 0;
    // Role 1 is the first unit of the hero's army, 2 a named companion and 0 everyone else,
    // including any garrison unit.
    if (face.army) role = face.index == 0 ? 1 : (unit.named != 0 ? 2 : 0);
    unit_sheet::stat_strip_impl(
        {face.at.x, face.at.y + face.size.w, face.size.w, face.size.h - face.size.w}, now, now,
        now[ka::data::Stat::MagicPower], magic, face.cell, unit.hp, back, face.defence, false,
        role);
}

void card_marks(const rules::game::Game& game, const CardFace& face) {
    const rules::content::Content& content = *game.content;
    const rules::units::Unit& unit = *face.unit;
    const float k = chrome::k();
    const float x = face.at.x;
    const float y = face.at.y;
    const gfx::Rect sq{x, y, face.size.w, face.size.w};
    // The veil takes precedence, so a fallen unit that is also unpaid shows no payment badge.
    if (unit.hp < 1)
        chrome::death_veil(sq);
    else if (unit.unpaid)
        chrome::badge("sign-payment", x + face.size.w - 12 * k, y + 12 * k, 20 * k, PAYMENT);
    // Signs scale with the card, in units of 1/92 of its width: each is 22 units wide and the
    // second starts 23 units along. Without an upgrade sign the potion sign moves into the first
    // place.
    const float u = face.size.w / 92;
    const float d = 22 * u;
    float left = x;
    if (!(face.army && face.index == 0) && unit.promotion_sign(content, false)) {
        card_sign("Sign-Upgrade", left, y + u, d);
        left += 23 * u;
    }
    if (!unit.potions.empty()) card_sign("sign-potion", left, y + u, d);
    spell_badges::draw(sq, unit.spells, unit.drain, game.clock.whole(), content);
}

GridPick card_grid(const rules::game::Game& game, const assets::Assets& assets,
                   const gfx::Rect& area, float top,
                   std::span<const rules::units::Unit* const> units, bool is_army,
                   bool selected_here, std::uint64_t selected_index) {
    GridPick pick;
    if (!game.content) return pick;
    const Formation shape = game.content->formation();
    const GridLayout g = grid_layout(shape, area, top, is_army);
    const gfx::Vec2 p = widgets::pointer();
    const std::vector<Slot> slots = grid_slots(shape);

    // Empty cells first.
    for (const Slot slot : slots) {
        // Null entries are skipped here and in the unit loop, yet they still count as positions,
        // so a pick's index matches the caller's list.
        const bool taken = std::any_of(units.begin(), units.end(),
                                       [&](const auto* u) { return u && u->slot == slot; });
        if (taken) continue;
        const gfx::Vec2 at = g.at(slot);
        chrome::empty_cell(at.x, at.y, g.size.w, static_cast<std::uint8_t>(slot.row), true);
        if (inside(p, {at.x, at.y, g.size.w, g.size.h}) &&
            widgets::pointer_in_rect({at.x, at.y, g.size.w, g.size.h}))
            pick = GridPick::empty(slot);
    }

    const std::int32_t defence = is_army ? rules::game::hero_building_defence(game)
                                         : rules::town::garrison_defence_here(game);
    const unit_drag::Drag& drag = unit_drag::drag();
    const std::uint8_t side = is_army ? 0 : 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!units[i]) continue;
        CardFace face;
        face.unit = units[i];
        face.at = g.at(units[i]->slot);
        face.size = g.size;
        face.cell = g.cell(units[i]->slot);
        face.army = is_army;
        face.index = i;
        face.defence = defence;
        card_portrait(game, assets, face);
        card_strip(game, face);
        card_marks(game, face);
        const gfx::Rect card{face.at.x, face.at.y, g.size.w, g.size.h};
        const gfx::Rect sq{face.at.x, face.at.y, g.size.w, g.size.w};
        // A drag that has not moved is still a plain click and leaves the card undimmed. The side
        // must match too, since both grids number their units from 0.
        if (drag.moved == 1 && drag.kind == side && drag_index(drag.source) == i)
            paint::fill(card, DRAGGED);
        if (selected_here && selected_index == i) chrome::glow_frame(sq, SELECTED, false);
        if (widgets::pointer_in_rect(card)) {
            chrome::glow_frame(sq, HOVERED, false);
            // Units are tested after the empty cells, so a card under the pointer overrides an
            // empty pick.
            pick = GridPick::unit(i);
        }
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    for (const Slot slot : slots) places.push_back(shape.display(slot.row, slot.col));
    pan::Grid grid;
    grid.origin = {g.left, g.band.y};
    grid.step = {g.size.col_step, g.size.row_step};
    grid.card = {g.size.w, g.size.h};
    grid.front_first = !g.mirrored;
    grid.last_row = g.display_rows - 1;
    grid.places = places;
    pan::drag_grid(grid);
    return pick;
}

unit_drag::Source drag_source_of(std::uint64_t index) {
    unit_drag::Source s{};
    // Lowest byte first: index 258 becomes 2, 1 and then zeros, and drag_index shifts the same
    // bytes back into 258.
    for (std::size_t b = 0; b < s.size(); ++b) s[b] = static_cast<std::uint8_t>(index >> (8 * b));
    return s;
}

std::uint64_t drag_index(const unit_drag::Source& source) {
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < source.size(); ++b)
        v |= static_cast<std::uint64_t>(source[b]) << (8 * b);
    return v;
}

void start_drag(const rules::units::Unit& unit, std::uint64_t index, std::uint8_t side,
                const rules::content::Content& content) {
    unit_drag::Drag& d = unit_drag::drag();
    if (unit_drag::CONTROLS.slot() == unit_drag::Controls::Clicks) {
        d = unit_drag::Drag{};
        return;
    }
    d = unit_drag::Drag{};
    d.source = drag_source_of(index);
    d.start = widgets::pointer();
    d.unit = unit.def.value;
    // Hit points below zero are raised to 0 before the unsigned cast, which would otherwise turn
    // them into a huge number; the dead flag is taken from the raw value.
    d.wounds = static_cast<std::uint32_t>(std::max(unit.hp, 0));
    d.wound_cap = static_cast<std::uint32_t>(std::max(unit.max_hp(content), 0));
    d.kind = side;
    d.dead = unit.hp < 1;
    d.moved = 0;
}

unit_drag::PortraitDraw drag_art(const assets::Assets& assets) {
    unit_drag::PortraitDraw art;
    // The callback keeps a reference to the assets, so they must outlive the returned art.
    art.portrait = [&assets](std::uint32_t unit, gfx::Rect square) {
        assets.draw_portrait(unit, false, square);
    };
    art.wound_bar = [](gfx::Rect square, std::uint32_t hp, std::uint32_t cap) {
        chrome::wounds(square, static_cast<std::int32_t>(hp), static_cast<std::int32_t>(cap));
    };
    art.death_veil = [](gfx::Rect square) { chrome::death_veil(square); };
    return art;
}

std::pair<std::uint8_t, std::uint64_t> follow(const assets::Assets& assets, float size) {
    const auto dropped = unit_drag::follow(drag_art(assets), size);
    // Side 2 stands for no drop, since real sides are 0 for the army and 1 for the garrison;
    // callers test for at most 1.
    if (!dropped) return {2, 0};
    return {dropped->first, drag_index(dropped->second)};
}

}  // namespace ui::building_view
