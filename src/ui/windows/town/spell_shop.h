// The sanctuary tab: the spells the building teaches in a short sortable
// list (icon, name, price), the chosen spell's card, why it cannot be
// bought, the hero's gold and "Buy", which is the rules' recorded
// learn_spell. The list is built again every frame; the view keeps only the
// chosen row (a position in the sorted list) and the order.
#pragma once

#include <optional>

#include "gfx/types.h"
#include "ui/core/building_view.h"
#include "ui/core/screen.h"
#include "ui/windows/town/building_view.h"

namespace ui::building_view {

// Where the pane's boxes lie for the window: the list, the description,
// the message box, the bottom frame and the gold box.
struct SpellShopBoxes {
    gfx::Rect list;
    gfx::Rect description;
    gfx::Rect message;
    gfx::Rect bottom;
    gfx::Rect gold;
};
SpellShopBoxes spell_shop_boxes(const gfx::Rect& window);

// The sanctuary tab for one frame; the screen its hall offers ask for.
std::optional<Screen> spell_shop(Frame& in, const gfx::Rect& window, BuildingView& view);

}  // namespace ui::building_view
