// The event window's cards with items drawn as their floating description
// box; spells keep the plain framed box with the name.
#pragma once

#include "ui/art/assets.h"
#include "ui/dialogs/dialog_cards.h"

namespace ui::dialog {

class ItemCards : public Cards {
  public:
    gfx::Vec2 size(const Tip& tip, const rules::game::Game& game, float s) override;
    void draw(const Tip& tip, const rules::game::Game& game, gfx::Rect rect, float s,
              float margin) override;

  private:
    // A floating box draws no picture, so no art is needed.
    assets::Assets none_;
};

// Sets this thread's CARDS to the item cards.
void use_item_cards();

}  // namespace ui::dialog
