// The walk over the scene's sorted list that draws what stands on the map
// (map objects, decorations, places, armies, the hero), and the small map
// objects (classes 1 to 3, the hills), drawn at once in the flat view and in
// their own pass inside the sharpening scope in the tilted view, with the
// rules each of them decides by.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gfx/types.h"
#include "rules/map/map.h"
#include "ui/core/switches.h"
#include "ui/draw/static_draw.h"
#include "ui/map/scene/layer.h"
#include "ui/map/scene/world_items.h"

namespace rules::world {
struct Location;
}

namespace ui::world_view::object_pass {

// Whether a map object may be replayed from its recorded span: always but
// for trees (class 9) while the map animates.
bool is_static(const rules::map::MapObject& object, float anim_level);

// The fade of a picture by its smaller side in screen pixels at the display
// scale: nothing at 2 pixels or less, whole from 3, smoothed between.
float tiny_fade(gfx::Rect picture, float dpi);

// Whether a place lies flat on the ground (the bridges) rather than stands
// with building cards.
bool lies_flat(const rules::world::Location& place);

// Whether an object is drawn in the small-object pass.
bool is_small(const rules::map::MapObject& object);

// Where a place's building card of `card` art pixels has its top-left on the
// flat screen: hung up and left from the anchor cell's corner by the
// picture's anchor, 11 pixels higher on a footprint wider than tall.
gfx::Vec2 cards_at(const Camera& camera, const rules::world::Location& place,
                   std::array<float, 2> card);

// The pick kinds of the hero, an army and a place.
inline constexpr std::uint64_t PICK_HERO = 0;
inline constexpr std::uint64_t PICK_ARMY = 1;
inline constexpr std::uint64_t PICK_PLACE = 2;

}  // namespace ui::world_view::object_pass

namespace ui::world_view::layers {

// The object pass: the sorted items first to last, map objects through the
// static pass and the fast passes of the modes given (by default the
// environment's).
struct FastModes {
    env::FastMode flat = env::FastMode::On;
    env::FastMode depth = env::FastMode::On;
    static FastModes of_env();
};
void draw_items(const Layer& layer, std::span<const Item> items, static_draw::Pass& pass);
void draw_items(const Layer& layer, std::span<const Item> items, static_draw::Pass& pass,
                FastModes modes);
// A hill (classes 1 to 3) of the flat view, drawn at once at its foot, in
// its fog, at full alpha.
void hill(const Layer& layer, std::uint32_t object);
// The small-object pass of the tilted view over the candidate objects and
// their visibility flags.
void standing_objects(const Layer& layer, std::span<const std::uint32_t> objects,
                      std::span<const std::uint8_t> visible);

}  // namespace ui::world_view::layers
