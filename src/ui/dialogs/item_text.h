// An item's description box: its name, restriction, description, effects
// and bonus as wrapped lines, measured for a floating tooltip and drawn in
// one of four presentations. Sizes are design units times the scale the
// caller passes (pixels per unit). UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"
#include "ka/data/items.h"
#include "rules/content/content.h"

namespace rules::game {
struct Game;
}
namespace ui::assets {
class Assets;
}

namespace ui::item_text {

using rules::content::ItemId;

// One wrapped line of the box.
struct Line {
    std::string text;
    bool last = false;  // the last row of its text, as the word wrap gives it
    gfx::Color colour;
    float size = 0.0f;      // pixels
    std::uint8_t face = 0;  // 2 the display face, 0 the body face
    bool operator==(const Line&) const = default;
};

enum class TooltipStyle : std::uint8_t {
    PictureAbove = 0,  // the market's item card: a 55-unit picture above
    Boxed = 1,         // the hero window's framed text box
    Floating = 2,      // the army window's and dialogs' tooltip
    PictureLeft = 3,   // the market's card in the phone layout: a 72-unit picture left
};

// The key of the restriction line for an item of `type` and `school`; none
// where the item has no such line.
std::optional<std::string_view> restriction_key(ka::data::ArtefactType type,
                                                std::optional<ka::data::MagicSchool> school);

// The scale after the touch floor and the text-size factor (tooltip mode:
// 1.2 above a setting of 1.001).
float effective_scale(float s, bool tooltip);

// The item's lines wrapped to `wrap` pixels at scale `s`, with the line
// factor, tooltip mode and size multiplier of the presentation.
std::vector<Line> lines_at(const rules::game::Game& game, ItemId item, float wrap, float s,
                           float line_factor, bool tooltip, float multiplier);

// The pixel size of a Floating box for the item at scale `s`, within the
// screen less 12 by 8 pixels.
gfx::Vec2 tooltip_size(const rules::game::Game& game, ItemId item, float s);

// The box in `rect`: frame, picture (PictureAbove and PictureLeft) and
// lines, shrunk by 0.9 at a time while they overflow, down to 0.6 of `s`.
void draw(const rules::game::Game& game, const assets::Assets& assets, ItemId item, gfx::Rect rect,
          TooltipStyle style, float s);

// What `draw` lays out in `rect`: the lines after shrinking, the scale h
// and line factor l they were laid out with, their total height, the
// text's top, left edge and width in pixels.
struct Layout {
    std::vector<Line> lines;
    float h = 0.0f;
    float l = 1.0f;
    float total = 0.0f;
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
};
Layout layout(const rules::game::Game& game, ItemId item, gfx::Rect rect, TooltipStyle style,
              float s);

}  // namespace ui::item_text
