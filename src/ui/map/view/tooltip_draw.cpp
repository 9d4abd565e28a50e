// The map tooltip on the screen: the panel with its title, the army grid,
// the wrapped lines and the defenders' heading; and the screen points of an
// army.
#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "rules/ai/sim.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/shown.h"
#include "rules/world/world.h"
#include "ui/art/assets.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/pointer.h"
#include "ui/input/popup_place.h"
#include "ui/kit/chrome/card_overlays.h"
#include "ui/kit/chrome/icons.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/unit_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/map/camera/camera.h"
#include "ui/map/view/picking.h"
#include "ui/map/view/tooltips.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::world_view {
namespace {

using ka_font::Face;
using rules::world::Troop;

constexpr gfx::Color RULE{204.0f / 255, 204.0f / 255, 214.0f / 255, 1.0f};
constexpr gfx::Color TITLE{1.0f, 1.0f, 155.0f / 255, 1.0f};

gfx::Color colour_of(Ink ink, std::uint8_t side) {
    const InkColour c = ink_colour(ink, side);
    return {c.r, c.g, c.b, 1.0f};
}

// Without content a fixed formation stands in, so the layout and grid code always have one to work
// with.
rules::formation::Formation formation_of(const rules::game::Game& game) {
    return game.content ? game.content->formation() : rules::formation::Formation{false, 5};
}

// A text centred on cx at baseline y in the face.
void centred(Face face, std::string_view text, float cx, float y, float size, gfx::Color c) {
    ka_font::with_face(face, [&] { chrome::shadow_centered(text, cx, y, size, c); });
}

}  // namespace

// Gathers the screen size, scales, font sizes and formation into one snapshot, so that the layout
// and the drawing of a tooltip work from the same numbers.
TipScreen tip_screen_now(const rules::game::Game& game) {
    TipScreen s;
    s.width = frame_state::screen_w();
    s.height = frame_state::screen_h();
    const Camera::Inputs in = Camera::Inputs::now();
    const bool bar_gone = in.photo || (in.trailer && in.trailer_bar_hidden);
    // The bar takes 80 pixels at scale 1, rounded to a whole pixel, so 1.25 gives 100. In photo
    // mode, or in a trailer with its bar hidden, it takes none.
    s.bar = bar_gone ? 0.0f : std::round(chrome::bar_k() * 80.0f);
    s.k = chrome::k();
    s.dp = std::max(display::DP.load(), 0.0f);
    s.text_size = display::TEXT_SIZE.load();
    s.face0 = ka_font::native_size(Face::Sans, 11.0f);
    s.face1 = ka_font::native_size(Face::Caption, 11.0f);
    s.face2 = ka_font::native_size(Face::Body, 11.0f);
    s.formation = formation_of(game);
    return s;
}

// A three-row formation of 4 or 6 columns is shown as two rows of six; others keep their own
// shape, so three rows of 5 stay {3, 5}. formation_grid pairs this shape with at_display and
// display, so the three must agree.
GridShape grid_shape(const rules::formation::Formation& f) {
    const bool wide = f.three_rows && (f.cols == 4 || f.cols == 6);
    if (wide) return {2, 6};
    return {f.three_rows ? 3u : 2u, f.cols};
}

// Draws each slot of the formation as a cell with its troop, or with an icon if empty, and returns
// the height used so that the caller can continue below. Cells are 48 units wide at a pitch of 56,
// scaled by c.
float formation_grid(const rules::game::Game& game, const assets::Assets* assets,
                     std::span<const Troop> troops, bool foe, float left, float top, float c) {
    const rules::formation::Formation f = formation_of(game);
    const GridShape shape = grid_shape(f);
    for (std::uint32_t i = 0; i < shape.rows; ++i) {
        for (std::uint32_t j = 0; j < shape.cols; ++j) {
            const std::optional<rules::formation::Slot> slot = f.at_display(i, j);
            // A display position with no slot behind it is left blank.
            if (!slot) continue;
            // Display row 0 is the lowest on the screen: with two rows and c = 1, i = 0 lies at
            // top + 56 and i = 1 at top.
            const gfx::Rect cell{left + static_cast<float>(j) * 56.0f * c,
                                 top + static_cast<float>(shape.rows - 1 - i) * 56.0f * c,
                                 48.0f * c, 48.0f * c};
            // Troops store formation slots, not display positions, so each is converted before
            // comparing. If two troops share a slot, only the first in the span is drawn.
            const auto at = std::find_if(troops.begin(), troops.end(), [&](const Troop& t) {
                return f.display(t.slot.row, t.slot.col) == std::pair{i, j};
            });
            if (at != troops.end()) {
                const gfx::Rect face{cell.x + c, cell.y + c, 46.0f * c, 46.0f * c};
                // Without assets only the portrait is left out; wounds and outline are still
                // drawn.
                if (assets != nullptr) assets->draw_portrait(at->unit.value, foe, face);
                const std::int32_t max =
                    game.content ? rules::ai::troop_max_hp(*game.content, *at) : 0;
                // A dead troop is drawn with no health left whatever its `hurt` says. For a living
                // one `hurt` is the damage taken, so a maximum of 30 with 12 hurt shows 18.
                if (at->died_at) {
                    chrome::wounds(face, 0, max);
                    chrome::death_veil(face);
                } else {
                    chrome::wounds(face, max - at->hurt, max);
                }
            } else {
                // The icon follows the slot's own formation row, which need not be the display row
                // i.
                chrome::cell_icon(static_cast<std::uint8_t>(slot->row), cell);
            }
            paint::outline(cell, 1.0f, RULE);
        }
    }
    // The gap after the last row is not counted: two rows at c = 1 take 104, three take 160.
    return c * (static_cast<float>(shape.rows) * 56.0f - 8.0f);
}

// The layout proposes a place, popup::placed settles the final corner, and the contents are drawn
// relative to that corner. The returned rectangle is the one really covered.
gfx::Rect draw_tooltip_at(const rules::game::Game& game, const assets::Assets* assets,
                          const Tooltip& tip) {
    const TipScreen screen = tip_screen_now(game);
    const gfx::Vec2 pointer = widgets::pointer();
    const TipLayout l = layout_tooltip(tip, screen, pointer);
    const gfx::Rect box =
        popup::placed({l.at.x, l.at.y, l.width, l.height}, pointer, l.width, l.height);
    draw_tooltip_laid(game, assets, tip, l, screen, {box.x, box.y});
    return {box.x, box.y, l.width, l.height};
}

// Draws a finished layout without measuring it again, so `l` must come from the same tip and
// screen. Title, grid and lines run down from the top edge, while the defenders' block is placed
// up from the bottom edge.
void draw_tooltip_laid(const rules::game::Game& game, const assets::Assets* assets,
                       const Tooltip& tip, const TipLayout& l, const TipScreen& screen,
                       gfx::Vec2 corner) {
    const float s = l.s;
    const float k = screen.k;
    const float x0 = corner.x;
    const float y0 = corner.y;
    const float p = l.width;
    chrome::tooltip_panel_styled({x0, y0, p, l.height}, tip.side, s);

    const float title_size = s * screen.face1 / 0.72f;
    ka_font::with_face(Face::Caption, [&] {
        // Shortened inside the callback, so that the text is cut under the same face it is drawn
        // in.
        const std::string title = widgets::ellipsize(tip.title, p * 340.0f / 348.0f, title_size);
        chrome::shadow_centered(title, x0 + p / 2.0f, y0 + 13.5f * s + 0.36f * title_size,
                                title_size, TITLE);
    });

    float y = y0 + 37.0f * s;
    const float grid_x = x0 + (p - l.grid_w * l.grid_scale) / 2.0f;
    if (tip.show_grid) {
        const float h = formation_grid(game, assets, tip.troops, tip.foe, grid_x, y, l.grid_scale);
        y += h + 8.0f * l.grid_scale;
    }
    const float bottom = y0 + l.height - 2.0f * s;
    for (const TipLine& line : l.lines) {
        // The first line that does not fit ends the list, even if a later one is shorter. With s =
        // 1 and a height of 100, a 16-pixel line still fits at offset 79 but not at 80.
        if (y + line.step + 3.0f * s > bottom) break;
        // An empty line draws nothing but still takes its step, so it serves as a vertical gap.
        if (!line.text.empty()) {
            const bool bold = bold_ink(line.ink);
            centred(bold ? Face::Body : Face::Sans, line.text, x0 + p / 2.0f,
                    y + (bold ? 16.0f : 12.0f) * s, line.size, colour_of(line.ink, tip.side));
        }
        y += line.step;
    }

    if (!tip.defenders) return;
    // Worked up from the bottom: with s = k = 1, a height of 300 and grid_h = 104, the grid starts
    // at 186, the heading at 163 and the rule lies at 158, all measured from y0.
    const float grid_top = y0 + l.height - (l.grid_h + 10.0f) * k;
    const float head_top = grid_top - 8.0f * k - 15.0f * s;
    // The rule parts the lines from the heading, so it is left out when there are no lines above
    // it.
    if (!tip.lines.empty())
        paint::line(x0 + 2.0f * s, head_top - 5.0f * k, x0 + p - 2.0f * s, head_top - 5.0f * k,
                    1.0f, RULE);
    centred(Face::Sans, *tip.defenders, x0 + p / 2.0f, head_top + 12.0f * s,
            s * screen.face0 / 0.72f, colour_of(Ink::Label, tip.side));
    formation_grid(game, assets, tip.troops, tip.foe, grid_x, grid_top, k);
}

// Projects an army to the screen through a camera built here, looking at the hero's shown point,
// and returns none when the index is past the end of the army list.
std::optional<gfx::Vec2> army_pointer(const rules::game::Game& game, std::size_t index) {
    if (index >= game.world.armies.size()) return std::nullopt;
    const auto [hx, hy] = rules::game::hero_shown_point(game);
    const Camera camera = Camera::looking_at(game, 1.0f, {hx, hy});
    const auto [ax, ay] = rules::game::army_display_pos(game, game.world.armies[index]);
    gfx::Vec2 at;
    if (!camera.tilt) {
        at = {camera.origin.x + camera.tile_px * ax - camera.scroll.x,
              camera.origin.y + camera.tile_px * ay - camera.scroll.y};
    } else {
        const view25::TiltCamera& tilt = *camera.tilt;
        // The map's y becomes depth z on the ground plane at height 0; with a bend, the curved
        // surface supplies the point instead.
        gfx::Vec3 w{ax, 0.0f, ay};
        if (tilt.bend) w = tilt.bend->point({ax, ay});
        const gfx::Rect vp = camera.viewport();
        const gfx::Mat4 m = tilt.view_proj(vp);
        // The matrix is stored by columns, so each clip coordinate reads every fourth element.
        // Clip z is not needed for a screen position.
        const float cx = m[0] * w.x + m[4] * w.y + m[8] * w.z + m[12];
        const float cy = m[1] * w.x + m[5] * w.y + m[9] * w.z + m[13];
        const float cw = m[3] * w.x + m[7] * w.y + m[11] * w.z + m[15];
        // A w of zero or less means the point is not in front of the eye, where dividing would
        // fail or mirror it. Otherwise -1..1 maps onto the viewport with y flipped: cx / cw = 0.5
        // in a viewport 800 wide lands 600 from its left edge.
        at = cw <= 0.0f ? BEHIND_EYE
                        : gfx::Vec2{vp.x + vp.w * (cx / cw + 1.0f) / 2.0f,
                                    vp.y + vp.h * (1.0f - cy / cw) / 2.0f};
    }
    // The same lift as in raised, 12 pixels for a 32-pixel tile, so the point matches the centre
    // that choose_tooltip tests against.
    at.y -= 12.0f * camera.tile_px / 32.0f;
    return at;
}

namespace {

using rules::world::LocationKind;

bool explored(const rules::game::Game& game, rules::map::Tile t) {
    return game.fog.explored(t.x, t.y);
}

// The anchor is the cell with the largest x and y, and the place extends from it towards smaller
// ones: size 2 by 2 at anchor (5, 7) covers x 4 to 5 and y 6 to 7. A size of zero still tests the
// anchor cell.
bool any_cell_explored(const rules::game::Game& game, const rules::world::Location& place) {
    const std::int32_t w = std::max(place.size.first, 1);
    const std::int32_t h = std::max(place.size.second, 1);
    for (std::int32_t dy = 0; dy < h; ++dy)
        for (std::int32_t dx = 0; dx < w; ++dx)
            if (explored(game, {place.anchor.first - dx, place.anchor.second - dy})) return true;
    return false;
}

// A place's own tooltip, or that of the army stationed in it with the
// largest id for the kinds that house armies.
Tooltip place_tooltip(const rules::game::Game& game, std::size_t index) {
    const rules::world::Location& place = game.world.locations[index];
    const LocationKind k = place.kind;
    if (k == LocationKind::Village || k == LocationKind::Castle || k == LocationKind::Fort ||
        k == LocationKind::Ruins || k == LocationKind::StoneBridge ||
        k == LocationKind::WoodenBridge) {
        // Armies refer to their place by its position in world.locations, so `index` must be that
        // position and not some other id.
        const rules::world::Army* best = nullptr;
        for (const rules::world::Army& a : game.world.armies)
            if (a.mind.standing == index && (best == nullptr || a.id > best->id)) best = &a;
        if (best != nullptr) return army_tooltip(game, *best);
    }
    return location_tooltip(game, place);
}

gfx::Vec2 raised(const Camera& camera, rules::game::Point at) {
    gfx::Vec2 s = camera.screen_at({at.first, at.second});
    s.y -= camera.tile_px * 12.0f / 32.0f;
    return s;
}

// Compares squares, which avoids a root; a point exactly at distance d counts as within.
bool within(gfx::Vec2 a, gfx::Vec2 b, float d) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy <= d * d;
}

}  // namespace

// Tries the hero first, then armies, then places, and returns the first hit. Armies and places
// must be on explored ground, so the tooltip gives away nothing under the fog. With a tilted
// camera the drawn quads are asked first, and a pick that yields nothing falls through to the
// distance and tile tests.
std::optional<Tooltip> choose_tooltip(const rules::game::Game& game, const Camera& camera,
                                      gfx::Vec2 p, std::span<const PickQuad> picks) {
    if (!camera.over_map(p.x, p.y)) return std::nullopt;
    const rules::world::World& world = game.world;
    if (camera.tilt) {
        const PickTarget pick = front_pick(picks, p);
        if (pick.kind == PICK_HERO) return hero_tooltip(game);
        // Pick ids are used as indexes into the world's lists, hence the bounds checks before each
        // access.
        if (pick.kind == PICK_ARMY && pick.id < world.armies.size()) {
            const rules::world::Army& a = world.armies[pick.id];
            if (explored(game, a.tile(world.map))) return army_tooltip(game, a);
        }
        if (pick.kind == PICK_LOCATION && pick.id < world.locations.size() &&
            any_cell_explored(game, world.locations[pick.id]))
            return place_tooltip(game, pick.id);
    }
    // The reach is 22 pixels at a 32-pixel tile and grows with zoom, 44 at 64, but never falls
    // below 13.2, so figures can still be hit when zoomed far out.
    const float d = std::max(camera.tile_px / 32.0f, 0.6f) * 22.0f;
    if (within(p, raised(camera, rules::game::hero_shown_point(game)), d))
        return hero_tooltip(game);
    // With several armies in reach, the first in the list wins, not the nearest.
    for (const rules::world::Army& a : world.armies)
        if (explored(game, a.tile(world.map)) &&
            within(p, raised(camera, rules::game::army_display_pos(game, a)), d))
            return army_tooltip(game, a);
    const std::optional<rules::map::Tile> tile = camera.tile_under_mouse();
    // The bounds test comes before the fog test, so the fog is not asked about a tile off the map.
    if (!tile || !world.map.inside(tile->x, tile->y) || !explored(game, *tile)) return std::nullopt;
    // A place whose area covers the tile takes precedence; location_at is asked only when there is
    // none.
    std::optional<std::size_t> at = world.location_covering(*tile);
    if (!at) at = world.location_at(*tile);
    if (!at) return std::nullopt;
    return place_tooltip(game, *at);
}

}  // namespace ui::world_view
