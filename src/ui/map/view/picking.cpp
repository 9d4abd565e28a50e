/*
 * Turns the pointer's place over the world map into game answers. In the tilted view
 * `pointed_tile` tests the stored pick quads from front to back, by bounding box, quad and sprite
 * mask in turn, and translates the winner into a tile; otherwise the camera names the tile.
 * `map_hover` gathers the facts about a tile into a `cursor::Hover`, and `hover_look` picks the
 * selection mark from it, so both must agree on the `standing` codes and on when `based` is set.
 * The other functions serve route planning, keys that break the walk, the minimap area and hints.
 * The game is only read here.
 */
#include "ui/map/view/picking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rules/game/contacts.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "rules/game/ships.h"
#include "runtime/i18n.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/core/trailer.h"
#include "ui/draw/sprite_alpha.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/map/camera/camera.h"
#include "ui/map/minimap_window/window.h"

namespace ui::world_view {

namespace {

using rules::map::Tile;
using rules::world::LocationKind;

int sign(float v) {
    return v > 0.0f ? 1 : v < 0.0f ? -1 : 0;
}

// The point lies inside the quad or on its edges; a quad of one point holds
// nothing.
bool inside(const std::array<gfx::Vec2, 4>& c, gfx::Vec2 p) {
    // The corners may run either way round, so the first non-zero side sets the sign the other
    // edges must share. In the square (0,0) (1,0) (1,1) (0,1) the point (2, 0.5) gives + for the
    // first edge and - for the second, so it is outside.
    int first = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const gfx::Vec2 a = c[i];
        const gfx::Vec2 b = c[(i + 1) % 4];
        const int s = sign((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y));
        // Zero means the point is on the edge's line or the edge has no length; neither settles
        // anything, so the other edges decide.
        if (s == 0) continue;
        if (first == 0)
            first = s;
        else if (s != first)
            return false;
    }
    return first != 0;
}

// (a, b) with P(a, b) = p on the quad's bilinear map; none when the inversion
// fails.
std::optional<gfx::Vec2> unmap(const std::array<gfx::Vec2, 4>& c, gfx::Vec2 p) {
    const double ex = double(c[1].x) - c[0].x, ey = double(c[1].y) - c[0].y;  // P1 - P0
    const double fx = double(c[3].x) - c[0].x, fy = double(c[3].y) - c[0].y;  // P3 - P0
    // g is how far the quad departs from a parallelogram. When it is zero the map is linear and
    // the first step already lands on the answer.
    const double gx = double(c[0].x) - c[1].x + c[2].x - c[3].x;
    const double gy = double(c[0].y) - c[1].y + c[2].y - c[3].y;
    const double hx = double(p.x) - c[0].x, hy = double(p.y) - c[0].y;
    // F(a, b) = a e + b f + a b g - h; J = [e + b g, f + a g]. The first
    // step from (0.5, 0.5) solves the system linearised there; seven Newton
    // steps follow, ending early once a step no longer moves (a, b) by a
    // billionth of the sprite.
    double a = 0.5, b = 0.5;
    for (int i = 0; i < 8; ++i) {
        const double rx = a * ex + b * fx + a * b * gx - hx;
        const double ry = a * ey + b * fy + a * b * gy - hy;
        const double j00 = ex + b * gx, j01 = fx + a * gx;
        const double j10 = ey + b * gy, j11 = fy + a * gy;
        const double det = j00 * j11 - j01 * j10;
        // A vanishing determinant means the quad is folded flat at this guess; dividing by it
        // would throw (a, b) far away.
        if (!std::isfinite(det) || std::abs(det) < 1e-9) return std::nullopt;
        const double da = (rx * j11 - j01 * ry) / det;
        const double db = (j00 * ry - rx * j10) / det;
        a -= da;
        b -= db;
        if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
        if (std::abs(da) < 1e-9 && std::abs(db) < 1e-9) break;
    }
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    // The small slack keeps points on the sprite's rim that rounding pushed just outside 0 .. 1;
    // `texel` clamps them back.
    if (a < -0.001 || a > 1.001 || b < -0.001 || b > 1.001) return std::nullopt;
    return gfx::Vec2{float(a), float(b)};
}

// Maps a fraction of the source rectangle to a mask column or row: t 0.5, size 64 and from 128
// give 160. `limit` must not be zero, since `limit - 1` would wrap; `hit` rules that out first.
std::uint32_t texel(float t, float size, float from, std::uint32_t limit) {
    const double v = std::floor(double(std::clamp(t, 0.0f, 1.0f)) * size + from);
    if (!(v > 0.0)) return 0;  // also NaN
    return v >= double(limit - 1) ? limit - 1 : std::uint32_t(v);
}

// The newest mask stored under the key, or null.
const sprite_alpha::AlphaMask* mask_of(const sprite_alpha::Masks& masks, std::uint64_t key) {
    for (auto it = masks.rbegin(); it != masks.rend(); ++it)
        if (it->first == key) return it->second.get();
    return nullptr;
}

// The point lies outside the corners' bounding box, where it cannot be inside
// the quad: the common case, tested on all four corners at once.
bool outside_bounds(const std::array<gfx::Vec2, 4>& c, gfx::Vec2 p) {
    using V4 = float __attribute__((vector_size(16)));
    using M4 = std::int32_t __attribute__((vector_size(16)));
    // The copies below read the four corners as eight packed floats, so the array must be exactly
    // two vectors long.
    static_assert(sizeof(c) == 2 * sizeof(V4));
    V4 a, b;
    std::memcpy(&a, &c[0], sizeof a);  // x0 y0 x1 y1
    std::memcpy(&b, &c[2], sizeof b);  // x2 y2 x3 y3
    // Vector comparisons choose lane by lane: this pairs corner 0 with 2 and corner 1 with 3.
    // Swapping the halves and comparing again then folds the two pairs into one box.
    V4 lo = a < b ? a : b;
    V4 hi = a < b ? b : a;
#if defined(__clang__)
    const V4 lo_swapped = __builtin_shufflevector(lo, lo, 2, 3, 0, 1);
    const V4 hi_swapped = __builtin_shufflevector(hi, hi, 2, 3, 0, 1);
#else
    const V4 lo_swapped = __builtin_shuffle(lo, M4{2, 3, 0, 1});
    const V4 hi_swapped = __builtin_shuffle(hi, M4{2, 3, 0, 1});
#endif
    lo = lo < lo_swapped ? lo : lo_swapped;  // min x, min y, twice
    hi = hi < hi_swapped ? hi_swapped : hi;
    const V4 q{p.x, p.y, p.x, p.y};
    // Each lane is all ones where the test holds. Lanes 0 and 1 carry x and y and the other two
    // repeat them, so two lanes are enough. A NaN pointer passes this test but is refused by
    // `inside`, where every side comes out as 0.
    const M4 out = (q < lo) | (q > hi);
    return (out[0] | out[1]) != 0;
}

// Runs the cheap tests first and the mask last. Once the point is inside the quad, doubt counts as
// a hit: no source, no usable mask or a failed `unmap` leaves the whole quad solid.
bool hit(const PickQuad& q, gfx::Vec2 p, const sprite_alpha::Masks& masks) {
    const auto& c = q.corners;
    if (outside_bounds(c, p)) return false;
    if (!inside(c, p)) return false;
    if (!q.source) return true;
    const sprite_alpha::AlphaMask* mask = mask_of(masks, q.source->mask);
    if (!mask || mask->width == 0 || mask->height == 0) return true;
    const auto ab = unmap(c, p);
    if (!ab) return true;
    const gfx::Rect& r = q.source->rect;
    return mask->opaque(texel(ab->x, r.w, r.x, mask->width), texel(ab->y, r.h, r.y, mask->height));
}

cursor::Place place_of(LocationKind kind) {
    switch (kind) {
        case LocationKind::Village:
            return cursor::Place::Village;
        case LocationKind::Castle:
            return cursor::Place::Castle;
        case LocationKind::Fort:
        case LocationKind::Camp:
            return cursor::Place::Fort;
        case LocationKind::Ruins:
            return cursor::Place::Ruins;
        case LocationKind::StoneBridge:
            return cursor::Place::StoneBridge;
        case LocationKind::WoodenBridge:
            return cursor::Place::WoodenBridge;
        case LocationKind::Obelisk:
            return cursor::Place::Obelisk;
        default:
            return cursor::Place::Other;
    }
}

// Lets `map_hover` ignore the fallen, so a garrison of dead troops alone does not guard its place.
bool alive(const rules::world::Troop& t) {
    return !t.died_at;
}

}  // namespace

std::optional<Tile> footprint_tile(const rules::game::Game& game, const rules::world::Location& l) {
    const auto [w, h] = l.size;
    // The anchor is the footprint's last column and row, and the place extends to lower x and y
    // from it. A 3 x 3 place anchored at (10, 10) has its middle at (9, 9).
    const Tile middle{l.anchor.first - w + w / 2 + 1, l.anchor.second - h + h / 2 + 1};
    if (rules::game::can_target(game, middle)) return middle;
    // A place wider than it is high also offers the row just beyond its footprint: 3 x 2 at (10,
    // 10) tries rows 10, 9 and 8.
    const std::int32_t rows = w > h ? h + 1 : h;
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < w; ++c) {
            const Tile t{l.anchor.first - c, l.anchor.second - r};
            if (rules::game::can_target(game, t)) return t;
        }
    }
    return std::nullopt;
}

PickTarget front_pick(std::span<const PickQuad> picks, gfx::Vec2 point) {
    const sprite_alpha::Masks& masks = sprite_alpha::MASKS.slot();
    for (auto it = picks.rbegin(); it != picks.rend(); ++it)
        if (hit(*it, point, masks)) return it->target;
    return PickTarget{NO_PICK, 0};
}

std::optional<Tile> pointed_tile(const rules::game::Game& game, const Camera& camera,
                                 bool no_figures) {
    // A pointer position set in `POINTER` takes precedence over the real mouse.
    const auto& over = widgets::POINTER.slot();
    const gfx::Vec2 pointer = over ? *over : input::mouse_position();
    if (!no_figures && camera.tilt && camera.over_map(pointer.x, pointer.y)) {
        PickTarget got;
        {
            // The borrow of the shared list ends with this block; only the copied target is used
            // afterwards.
            auto picks = PICKS.slot().borrow();
            got = front_pick(*picks, pointer);
        }
        const auto& w = game.world;
        if (got.kind == PICK_HERO) return rules::game::tile(game);
        // Pick ids are indices into the world's lists, so they are checked against the present
        // sizes. A stale id, or a location without a targetable tile, falls through to the tile
        // under the mouse.
        if (got.kind == PICK_ARMY && got.id < w.armies.size()) return w.armies[got.id].tile(w.map);
        if (got.kind == PICK_LOCATION && got.id < w.locations.size())
            if (auto t = footprint_tile(game, w.locations[got.id])) return t;
    }
    return camera.tile_under_mouse();
}

// Fills the answer in stages and returns early: over the interface only `unexplored` and `blocked`
// are set, and an unexplored tile adds just `targetable`, so nothing hidden by the fog is
// reported.
cursor::Hover map_hover(const rules::game::Game& game, Tile tile, bool over_interface) {
    cursor::Hover h;
    const auto& w = game.world;
    h.unexplored = !w.map.inside(tile.x, tile.y) || !game.fog.explored(tile.x, tile.y);
    if (over_interface) {
        h.blocked = true;
        return h;
    }
    h.targetable = rules::game::can_target(game, tile);
    if (h.unexplored) return h;
    // The hero's tile wins over an army on it, the first listed army wins over later ones, and the
    // parked ship counts only where no army stands.
    if (tile == rules::game::tile(game)) {
        h.standing = 3;
    } else {
        bool found = false;
        for (const auto& a : w.armies) {
            if (a.tile(w.map) != tile) continue;
            h.standing = rules::game::meeting_marked(game, a.id) ? 1 : 0;
            h.army_attitude = a.attitude;
            found = true;
            break;
        }
        if (!found && rules::ships::parked_ship(game) == tile) h.standing = 4;
    }
    const auto at = w.location_covering(tile);
    // Leaving `based` unset is how `hover_look` learns that no location covers the tile; an empty
    // list means a location without armies.
    if (!at) return h;
    const auto& l = w.locations[*at];
    // Aboard the ship a bridge yields a blank answer, dropping even the standing and targetable
    // values gathered above.
    if (game.ship && game.ship->aboard &&
        (l.kind == LocationKind::StoneBridge || l.kind == LocationKind::WoodenBridge))
        return cursor::Hover{};
    std::vector<cursor::BasedArmy> based;
    // An army belongs to the location by its `mind.standing` index, whatever tile it is on.
    for (const auto& a : w.armies)
        if (a.mind.standing == *at)
            based.push_back({a.attitude, rules::game::meeting_marked(game, a.id)});
    h.based = std::move(based);
    h.guarded = !l.cleared && std::any_of(l.garrison.begin(), l.garrison.end(), alive);
    h.neutral = std::holds_alternative<rules::world::NeutralOwner>(l.owner);
    h.place = place_of(l.kind);
    h.place_attitude = l.attitude;
    return h;
}

HoverLook hover_look(const rules::game::Game& game, Tile tile, const cursor::Hover& h) {
    HoverLook look;
    look.tile = tile;
    const auto free = [&] {
        look.sprite = "Selection-0";
        look.color = SELECTION_FREE;
    };
    // Off any location, the hero's own tile (3) stays unmarked, standing 2 is marked only when
    // targetable, and other values get the free mark.
    if (!h.based) {
        if (h.standing == 2) {
            if (h.targetable) free();
        } else if (h.standing != 3) {
            free();
        }
        return look;
    }
    look.location = game.world.location_at(tile);
    // The location is still reported under the hero, but without a sprite.
    if (h.standing == 3) return look;
    using cursor::Place;
    const Place place = h.place == Place::Camp ? Place::Fort : h.place;
    bool guarded = false;
    if (place == Place::Village || place == Place::Castle || place == Place::Fort ||
        place == Place::Ruins) {
        // One based army with an attitude of 0 or less is enough to mark the place as guarded.
        for (auto it = h.based->rbegin(); it != h.based->rend(); ++it)
            if (it->attitude <= 0) guarded = true;
    }
    // On a bridge any based army guards, whatever its attitude.
    if ((place == Place::StoneBridge || place == Place::WoodenBridge) && !h.based->empty())
        guarded = true;
    bool occupied = h.guarded;
    // A living garrison guards a castle or fort only when the place's attitude is 0 or less, but
    // guards ruins regardless. A village's garrison does not count here.
    if ((place == Place::Castle || place == Place::Fort || place == Place::Ruins) && h.guarded) {
        if (h.place_attitude <= 0 || place == Place::Ruins) guarded = true;
    }
    // Ruins need a living garrison to show as guarded: with a hostile army based there and no
    // garrison, `guarded` is true but `occupied` false, so the free mark appears.
    if (guarded && (place != Place::Ruins || occupied)) {
        look.sprite = "Selection-1";
        look.color = SELECTION_GUARDED;
    } else {
        free();
    }
    return look;
}

std::uint8_t plan_click(std::optional<RoutePlan>& plan, Tile clicked, Tile hero,
                        const rules::game::Game& game, Tile to) {
    // The plan is keyed by the clicked tile, not by `to`, which may differ; a second click on the
    // same spot therefore confirms even when the route ends elsewhere.
    if (plan && plan->target == clicked && !plan->path.empty()) return CLICK_CONFIRMS;
    rules::map::Route path = rules::game::route_to(game, to);
    if (!path.empty()) {
        plan = RoutePlan{std::move(path), clicked, hero};
        return CLICK_PLANNED;
    }
    // Only the path is emptied; the old target stays. A later click on that target thus plans
    // again instead of confirming a lost route.
    if (plan) plan->path.clear();
    return CLICK_NO_ROUTE;
}

// Keys that only change the view or serve the listed actions let the hero walk on; any other key
// stops him. E and Q are spared only in the tilted view.
bool cuts_walk(keymap::KeyCode key) {
    namespace keys = widgets::keys;
    if (input::zoom_of(key) != 0) return false;
    if ((key == keys::E || key == keys::Q) && tilt_view()) return false;
    using keymap::Action;
    const auto bindings = keymap::BINDINGS.slot().borrow();
    for (const Action a : {Action::Minimap, Action::CentreHero, Action::Music, Action::Help,
                           Action::Language, Action::QuickSave}) {
        const auto at = bindings->find(a);
        // An action missing from the bindings still answers to its default key.
        const keymap::KeyCode bound = at != bindings->end() ? at->second : keymap::default_key(a);
        if (bound == key) return false;
    }
    return true;
}

bool on_minimap_pointer(const rules::game::Game& game, bool minimap_shown, const Camera& camera) {
    if (!minimap_shown) return false;
    const gfx::Rect area{camera.origin.x, camera.origin.y, camera.size.x, camera.size.y};
    if (minimap::under_pointer(game.world.map, area)) return true;
    if (!game.army_list) return false;
    // The army list is placed relative to the minimap's outer frame, so the frame is worked out
    // before the list is tested.
    const gfx::Rect outer =
        minimap::outer_at(game.world.map.width, game.world.map.height, area, chrome::k());
    return minimap::list_under_pointer(game, outer, army_list_bottom());
}

float army_list_bottom() {
    const bool bar_hidden = PHOTO_MODE.slot().has_value() ||
                            (ui::trailer::working() && ui::trailer::RUNTIME.slot().bar_hidden);
    // The bar is 80 units high at its own scale, rounded to whole pixels: at scale 1.5 on a
    // 1080-pixel screen the list may reach y = 960.
    return frame_state::screen_h() - (bar_hidden ? 0.0f : std::round(chrome::bar_k() * 80.0f));
}

std::string hint_text(const SpellHint& hint) {
    // A Russian text that is not found falls through to the translation below.
    if (i18n::lang() == i18n::Lang::Ru)
        if (std::optional<std::string> t = chrome::window_text("Info", hint.key)) return *t;
    return std::string(i18n::tr(hint.english));
}

}  // namespace ui::world_view
