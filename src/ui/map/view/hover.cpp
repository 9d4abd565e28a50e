#include "ui/map/view/hover.h"

#include <algorithm>

#include "rules/game/game.h"
#include "ui/input/cursor.h"
#include "ui/map/view/picking.h"

namespace ui::world_view {

namespace {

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
    if (view.hover.tag == 1 && pointed && *pointed == view.hover.tile) {
        hold = {true, view.hover.location, now};
        return;
    }
    if (!hold.on) return;
    const auto& places = game.world.locations;
    if (view.hover.tag != 1 && pointed && hold.location < places.size() &&
        near_footprint(places[hold.location], *pointed)) {
        hold.at = now;
        return;
    }
    if (now - hold.at >= HOVER_HOLD) hold.on = false;
}

HoverMark shown_hover(const MapView& view, bool hidden) {
    if (hidden || !view.hover.sprite) return HoverMark{};
    HoverMark m = view.hover;
    m.tag = view.hover_hold.on ? 1 : 0;
    return m;
}

void update_cursor(MapView& view, const rules::game::Game& game, const CursorState& s) {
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
    if (view.hover_tile && *view.hover_tile == *s.pointed) return;
    view.hover_tile = s.pointed;
    const cursor::Hover h = map_hover(game, *s.pointed, s.over_interface);
    view.cursor = cursor::map_pointer(view.cursor, h);
    view.hover = mark_of(hover_look(game, *s.pointed, h));
}

}  // namespace ui::world_view
