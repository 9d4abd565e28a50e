#include "ui/dialogs/item_cards.h"

#include "ui/windows/item_text.h"

namespace ui::dialog {

gfx::Vec2 ItemCards::size(const Tip& tip, const rules::game::Game& game, float s) {
    if (tip.kind != 0) return Cards::size(tip, game, s);
    return item_text::tooltip_size(game, rules::content::ItemId(tip.id), s);
}

void ItemCards::draw(const Tip& tip, const rules::game::Game& game, gfx::Rect rect, float s,
                     float margin) {
    if (tip.kind != 0) return Cards::draw(tip, game, rect, s, margin);
    item_text::draw(game, none_, rules::content::ItemId(tip.id), rect,
                    item_text::TooltipStyle::Floating, s);
}

void use_item_cards() {
    static thread_local ItemCards cards;
    CARDS.slot() = &cards;
}

}  // namespace ui::dialog
