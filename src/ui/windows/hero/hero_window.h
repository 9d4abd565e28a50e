// The hero window: the hero's sheet with the worn items, the pack, the item
// description, the treasury and the diary, over the world map with its game
// bar. Item clicks are the rules' recorded item inputs; the diary only reads
// the journal and the chronicle. On touch screens the screen is the diary
// page instead. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "gfx/types.h"
#include "ui/core/screen.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::items_view {

// What the window asks of the screens around it.
struct HeroSide {
    virtual ~HeroSide() = default;
    // The world map and the game bar behind the window, at the window scale
    // 0; the screen a bar button asks for.
    virtual std::optional<Screen> backdrop() = 0;
    // The game summary that comes back to the hero screen `back`.
    virtual std::optional<Screen> summary(const screens::Hero& back) = 0;
    // The watch screen of the game's record that comes back to the hero
    // screen `back`, or the reason it cannot open.
    virtual base::Result<Screen, std::string> watch(const screens::Hero& back) = 0;
};

// One frame's inputs: the game (changed by item clicks), the art, the app's
// notice line and the screens around the window.
struct HeroFrame {
    rules::game::Game& game;
    const assets::Assets& assets;
    std::optional<std::string>& notice;
    HeroSide& side;
};

// The geometry every pane of the window is laid out by: k, s = k × 586/632,
// the diary list's text scale t, the window rectangle and the origin (x′,
// y′) of the two right-hand columns.
struct HeroLayout {
    float k = 1.0f;
    float s = 0.0f;
    float t = 0.0f;
    gfx::Rect window;
    gfx::Vec2 right;
};
inline constexpr float S_PER_K = 0.9272152f;
// The text scale of the diary list for s: s × TEXT_SIZE, snapped to its
// rounded value within 0.85 to 1.12 of it when that is at least 1.
float text_scale(float s, float text_size);
// The layout for the screen and the current chrome scale.
HeroLayout hero_layout();
// The size of a text in face `face` at scale `x`: the face's bitmap font
// size (11 without one) × x ÷ 0.72.
float face_size(std::size_t face, float x);

// One frame of the hero screen; none keeps it, the world map closes it,
// another screen replaces it.
std::optional<Screen> hero_window(HeroFrame in, screens::Hero& page);

}  // namespace ui::items_view
