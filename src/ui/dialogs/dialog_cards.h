// The item tooltips and spell cards the event window shows: the program's
// cards (item_cards.h) draw items as their floating description box and
// spells as spell cards; tests may put others in.
#pragma once

#include "gfx/types.h"
#include "runtime/local.h"
#include "ui/core/dialog.h"

namespace rules::game {
struct Game;
}

namespace ui::dialog {

struct Cards {
    virtual ~Cards() = default;
    // The card's size in pixels at window scale s.
    virtual gfx::Vec2 size(const Tip& tip, const rules::game::Game& game, float s) = 0;
    // Draws the card in the rectangle, the text within `margin`.
    virtual void draw(const Tip& tip, const rules::game::Game& game, gfx::Rect rect, float s,
                      float margin) = 0;
    // The height a card `width` wide needs to show all its text within
    // `margin`; 0 when its size says enough.
    virtual float height_within(const Tip& tip, const rules::game::Game& game, float width, float s,
                                float margin) = 0;
};

// The cards in use; none: the program's item and spell cards.
inline constinit local::Local<Cards*> CARDS{[] { return static_cast<Cards*>(nullptr); }};
Cards& cards();

}  // namespace ui::dialog
