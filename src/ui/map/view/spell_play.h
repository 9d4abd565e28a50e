// The spell effects the map plays, one at a time from the front of the map
// view's queue: a glide of the view to the army a spell was cast on, a
// stock picture flashed at the target, or the spell's own layers, which the
// scene draws at the target while they last.
#pragma once

#include <optional>

#include "ui/map/camera/camera.h"
#include "ui/map/scene/map_state.h"

namespace rules::game {
struct Game;
}

namespace ui::world_view {

struct MapView;

// The spell effects of this frame: the new ones joined to the back of the
// queue, then the front one moved on at `now` (seconds of the clock). Not
// while shows play (`shows_play`: a return glide or the front show); the
// new ones wait for them.
void play_spell_fx(MapView& view, const rules::game::Game& game, double now, bool shows_play);

// The front effect as the scene draws it: a started layers effect whose
// target is there, at its shown point, aged in milliseconds at `now`.
std::optional<SpellShown> shown_spell(const MapView& view, const rules::game::Game& game,
                                      double now);

// Draws the front effect's flash at its target, when it is a started flash.
void draw_spell_flash(const MapView& view, const rules::game::Game& game, const Camera& camera,
                      double now);

}  // namespace ui::world_view
