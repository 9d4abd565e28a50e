// The event window's cards: items drawn as their floating description box,
// spells as spell cards (paper greyed when the hero's mana is short, icon
// and texts).
#pragma once

#include "ui/art/assets.h"
#include "ui/dialogs/dialog_cards.h"

namespace ui::dialog {

class ItemCards : public Cards {
  public:
    gfx::Vec2 size(const Tip& tip, const rules::game::Game& game, float s) override;
    void draw(const Tip& tip, const rules::game::Game& game, gfx::Rect rect, float s,
              float margin) override;
    float height_within(const Tip& tip, const rules::game::Game& game, float width, float s,
                        float margin) override;

  private:
    // A floating box draws no picture, so no art is needed.
    assets::Assets none_;
};

// The text scale of a spell card at window scale s.
float spell_tip_scale(float s);

// Sets this thread's CARDS to the item cards.
void use_item_cards();

}  // namespace ui::dialog
