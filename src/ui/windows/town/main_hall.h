// The main hall tab: the building's picture above, and below it the quests
// and rumours the scenario's map events offer here with "Take quest", or
// the building's description when there are none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/texture.h"
#include "gfx/texture_factory.h"
#include "gfx/types.h"
#include "rules/world/world.h"
#include "runtime/local.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

// What the hall list's picture depends on.
struct HallListKey {
    struct Row {
        std::string text;
        std::array<std::uint8_t, 3> ink{};
        std::int32_t offset = 0;
        bool selected = false;
        bool operator==(const Row&) const = default;
    };
    HallPick pick;
    std::uint32_t width = 0;  // bitmap-font pixels
    std::uint32_t height = 0;
    float k = 0;
    std::vector<Row> rows;
    bool operator==(const HallListKey&) const = default;
};
// The latest hall list picture of the thread.
inline constinit local::Local<std::optional<std::pair<HallListKey, gfx::Texture>>> HALL_LIST{
    [] { return std::optional<std::pair<HallListKey, gfx::Texture>>{}; }};
// Where hall list textures come from; none: the window's own (tests record).
inline constinit local::Local<gfx::TextureFactory*> HALL_TEXTURES{
    [] { return static_cast<gfx::TextureFactory*>(nullptr); }};

// The window picture of a place ("S_Town" ...); none for kinds without one.
std::optional<std::string> picture_name(const rules::world::Location& place);
// Draws the place's picture stretched over the rectangle; whether it had one.
bool building_picture(const rules::world::Location& place, const gfx::Rect& rect);

// The hall tab in the window; the screen a taken offer's events ask for.
std::optional<Screen> main_hall(Frame& in, const gfx::Rect& window, BuildingView& view);
// The offers below the picture (or the description), in the current face.
std::optional<Screen> hall_offers_in_face(Frame& in, const gfx::Rect& window, BuildingView& view);
// A framed text box of older-game markup scrolled from `text_top`.
void description_box_in_face(std::string_view text, const gfx::Rect& box, std::uint64_t& text_top);

}  // namespace ui::building_view
