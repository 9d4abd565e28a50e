/*
 * Turns the tile under the pointer into a mark, a cursor and hint lines. update_cursor writes the
 * raw hover into the view, hold_hover keeps a timer on it, and shown_hover joins the two for the
 * scene. In a frame the hold runs before the cursor update, so it works on the hover left by the
 * frame before. While a spell is aimed, aim_mark, aim_cursor and spell_hint answer for the pointed
 * tile without touching the view.
 */
#include "ui/map/view/hover.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "rules/day/casting.h"
#include "rules/game/game.h"
#include "rules/game/routes.h"
#include "ui/kit/cursor.h"
#include "ui/map/view/picking.h"

namespace ui::world_view {

namespace {

// The tag is 1 for a place and 0 otherwise. Location 0 is also a real index, so the location means
// something only with tag 1. The sprite's name is copied, so the mark does not depend on `look`
// afterwards.
HoverMark mark_of(const HoverLook& look) {
    HoverMark m;
    m.tag = look.location ? 1 : 0;
    m.location = look.location.value_or(0);
    m.tile = look.tile;
    if (look.sprite) m.sprite = std::string(*look.sprite);
    m.color = look.color;
    return m;
}

}  // namespace

// Sizes below 1 count as 1. A place of size (3, 2) anchored at (10, 10) is raised to 3 rows and
// covers 8 to 10 both ways, so tiles from 7 to 11 on each axis are near.
bool near_footprint(const rules::world::Location& place, rules::map::Tile t) {
    const std::int32_t w = std::max(place.size.first, 1);
    std::int32_t h = std::max(place.size.second, 1);
    if (h < w) ++h;
    const std::int32_t right = place.anchor.first;
    const std::int32_t bottom = place.anchor.second;
    const std::int32_t left = right - w + 1;
    const std::int32_t top = bottom - h + 1;
    return t.x >= left - 1 && t.x <= right + 1 && t.y >= top - 1 && t.y <= bottom + 1;
}

void hold_hover(MapView& view, const rules::game::Game& game,
                std::optional<rules::map::Tile> pointed, double now, bool open) {
    HoverHold& hold = view.hover_hold;
    if (!open) {
        hold.on = false;
        return;
    }
    // Resting on the place itself renews the hold and can move it to a different place.
    if (view.hover.tag == 1 && pointed && *pointed == view.hover.tile) {
        hold = {true, view.hover.location, now};
        return;
    }
    if (!hold.on) return;
    const auto& places = game.world.locations;
    // Near the held place the timer is pushed on, but not while another place is hovered. The
    // index was stored in an earlier frame, so it is checked against the current list first.
    if (view.hover.tag != 1 && pointed && hold.location < places.size() &&
        near_footprint(places[hold.location], *pointed)) {
        hold.at = now;
        return;
    }
    // `at` is the last moment the pointer was on or near the place, so the 0.3 seconds count from
    // leaving its surroundings.
    if (now - hold.at >= HOVER_HOLD) hold.on = false;
}

HoverMark shown_hover(const MapView& view, bool hidden) {
    if (hidden || !view.hover.sprite) return HoverMark{};
    HoverMark m = view.hover;
    // The tag comes from the hold, not the hover, so the place's highlight can outlast the
    // pointer.
    m.tag = view.hover_hold.on ? 1 : 0;
    return m;
}

void update_cursor(MapView& view, const rules::game::Game& game, const CursorState& s) {
    // A wait forgets the hover tile, so the hover is worked out again afterwards even on the same
    // tile; the busy case below keeps it.
    if (s.waiting) {
        view.was_busy = 1;
        view.cursor = cursor::CLOCK;
        view.hover_tile.reset();
        return;
    }
    if (s.busy) {
        view.was_busy = 1;
        view.cursor = cursor::CLOCK;
        return;
    }
    // The clock is taken off here because the unchanged-tile return further down would otherwise
    // leave it showing after a busy spell.
    if (view.was_busy != 0) {
        view.was_busy = 0;
        view.cursor = cursor::NORMAL;
    }
    if (s.walking) {
        view.cursor = cursor::NORMAL;
        view.hover_tile.reset();
        view.hover = HoverMark{};
        return;
    }
    if (!s.pointed) {
        view.cursor = cursor::NORMAL;
        return;
    }
    // The hover is worked out only on a change of tile. Whoever needs it refreshed on the same
    // tile must reset hover_tile, as world_frame does during an aim.
    if (view.hover_tile && *view.hover_tile == *s.pointed) return;
    view.hover_tile = s.pointed;
    const cursor::Hover h = map_hover(game, *s.pointed, s.over_interface);
    view.cursor = cursor::map_pointer(view.cursor, h);
    view.hover = mark_of(hover_look(game, *s.pointed, h));
}

rules::map::Tile click_target(const rules::game::Game& game, bool tilted, float dp,
                              rules::map::Tile clicked, gfx::Vec2 p,
                              std::span<const ArmyTapTarget> armies) {
    if (tilted || dp <= 0.0f) return clicked;
    const auto& map = game.world.map;
    // An army standing on the clicked tile settles it before any figure box is looked at.
    for (const rules::world::Army& a : game.world.armies)
        if (a.tile(map) == clicked) return clicked;
    const ArmyTapTarget* best = nullptr;
    float best_d = 0.0f;
    for (const ArmyTapTarget& a : armies) {
        const gfx::Rect& r = a.rect;
        // A box at x 100 and 50 wide accepts 110 to 140, so its outer fifths fall through to the
        // tile beneath.
        const float left = r.x + 0.2f * r.w;
        const float right = r.x + 0.8f * r.w;
        const float top = r.y + 0.15f * r.h;
        if (p.x < left || p.x > right || p.y < top || p.y > r.y + r.h) continue;
        const float dx = p.x - a.foot.x;
        const float dy = p.y - a.foot.y;
        const float d = dx * dx + dy * dy;
        // Distances stay squared, as they are only compared; at equal distance the earlier army is
        // kept.
        if (best == nullptr || d < best_d) {
            best = &a;
            best_d = d;
        }
    }
    return best != nullptr ? best->cell : clicked;
}

HoverMark aim_mark(const rules::game::Game& game, std::optional<rules::map::Tile> pointed,
                   bool hero_free, bool over_interface) {
    HoverMark m;
    if (!pointed) return m;
    // Tag and tile are filled in even when no sprite follows; without a sprite nothing is drawn
    // for the mark.
    m.tag = 0;
    m.tile = *pointed;
    if (!hero_free || over_interface) return m;
    const rules::magic::CurseAim aim = rules::magic::curse_aim(game, *pointed);
    if (std::holds_alternative<std::uint32_t>(aim)) {
        m.sprite = "Selection-2";
        m.color = AIM_VALID;
    } else if (rules::game::spell_can_reach(game, *pointed) &&
               *pointed != rules::game::tile(game)) {
        // Reached when the spell can get to the tile but finds no target there; the hero's own
        // tile is left unmarked.
        m.sprite = "Selection-2";
        m.color = AIM_REFUSED;
    }
    return m;
}

std::uint8_t aim_cursor(const rules::game::Game& game, std::optional<rules::map::Tile> pointed,
                        bool over_interface) {
    // The result depends only on this frame: map_pointer is started from the normal cursor, not
    // from the last one shown.
    if (!pointed || over_interface) return cursor::NORMAL;
    const cursor::Hover h = map_hover(game, *pointed, false);
    // Only who stands there counts while aiming, not the place.
    cursor::Hover aim;
    aim.standing = h.standing;
    aim.army_attitude = h.army_attitude;
    aim.unexplored = h.unexplored;
    aim.targetable = h.targetable;
    return cursor::map_pointer(cursor::NORMAL, aim);
}

std::optional<widgets::TipLines> spell_hint(const rules::game::Game& game, std::uint32_t spell,
                                            std::optional<rules::map::Tile> pointed) {
    const ka::data::SpellDef* def = rules::magic::spell(game, spell);
    if (def == nullptr) return std::nullopt;
    widgets::TipLines lines;
    lines.push_back({def->name, gfx::WHITE});
    const rules::magic::CurseAim aim =
        pointed ? rules::magic::curse_aim(game, *pointed) : rules::magic::CurseAim{};
    if (const std::uint32_t* uid = std::get_if<std::uint32_t>(&aim)) {
        const gfx::Color blue{0.45f, 0.7f, 1.0f, 1.0f};
        lines.push_back({hint_text(SPELL_HINT), blue});
        // Stays empty when no army carries the uid, and the line is added all the same.
        std::string name;
        for (const rules::world::Army& a : game.world.armies)
            if (a.uid == *uid) name = std::string(a.shown_name());
        lines.push_back({std::move(name), blue});
    } else if (std::holds_alternative<rules::magic::CurseRefused>(aim)) {
        const std::string text = hint_text(SPELL_FRIEND_HINT);
        std::string_view rest = text;
        const auto trim = [](std::string_view v) {
            const auto b = v.find_first_not_of(" \t\r\n");
            if (b == std::string_view::npos) return std::string_view{};
            return v.substr(b, v.find_last_not_of(" \t\r\n") - b + 1);
        };
        for (;;) {
            const std::size_t cut = rest.find("#\\");
            lines.push_back({std::string(trim(rest.substr(0, cut))), {1.0f, 0.33f, 0.25f, 1.0f}});
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 2);
        }
    } else {
        lines.push_back({hint_text(SPELL_TARGET_HINT), {1.0f, 0.82f, 0.42f, 1.0f}});
    }
    lines.push_back({hint_text(SPELL_CANCEL_HINT), {1.0f, 0.92f, 0.6f, 1.0f}});
    return lines;
}

}  // namespace ui::world_view
