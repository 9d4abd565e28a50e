// Photo mode's frame over the world map: the scene from the free camera,
// the shot, the strip and the toasts.
#pragma once

#include <functional>
#include <optional>

#include "runtime/local.h"
#include "ui/map/pan_world.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}
namespace ui::world_view {
struct MapView;
}

namespace ui::photo {

// Turns photo mode on with the start values, keeping the view's free centre.
void open(world_view::MapView& view, const pan::PhotoStart& start);
// Turns photo mode off and puts the view's free centre back.
void leave(world_view::MapView& view);

namespace detail {
// Run on a shot's writing thread before it writes (tests hold the writer).
inline constinit local::Local<std::function<void()>> BEFORE_WRITE{
    [] { return std::function<void()>{}; }};
}  // namespace detail

// The toasts of the shots written since the last call ("Shot saved: …" or
// "The shot was not saved: …"); the map frame calls it too, so that a shot
// still being written when photo mode ends is reported on the map.
void collect_shots(world_view::MapView& view, double now);
// A shot is still being written.
bool shots_pending();

// One frame of photo mode; `opened_now` in the frame it opened. True when
// photo mode is off after this frame.
bool photo_frame(rules::game::Game& game, const assets::Assets* assets, world_view::MapView& view,
                 bool opened_now);

}  // namespace ui::photo
