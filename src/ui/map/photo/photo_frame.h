// Photo mode's frame over the world map: the scene from the free camera,
// the shot, the strip and the toasts.
#pragma once

#include <optional>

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

// One frame of photo mode; `opened_now` in the frame it opened. True when
// photo mode is off after this frame.
bool photo_frame(rules::game::Game& game, const assets::Assets* assets, world_view::MapView& view,
                 bool opened_now);

}  // namespace ui::photo
