// The hero's pack as a scrolling grid of square cells, what a click on a
// pack cell or a worn slot does with the item on the pointer, the equip
// refusals' texts, the army window's sheet place, and the pack view's
// chosen group, order and search text, which outlive the window. The grid
// changes nothing itself: it reports the hovered item and the clicked cell.
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"
#include "local.h"
#include "rules/content/content.h"
#include "rules/items/pack_order.h"

namespace ui::items_view {

// The army window's pack search text.
inline constinit local::Local<std::string> FILTER{[] { return std::string(); }};
// The chosen item group (0 All).
inline constinit local::Local<rules::pack_order::ItemGroup> GROUP{
    [] { return rules::pack_order::ItemGroup{}; }};
// The chosen order (0 as found).
inline constinit local::Local<std::uint8_t> SORT{[] { return rules::pack_order::AS_FOUND; }};

// GROUP back to All and SORT to as found.
void reset_pack_view();
// FILTER emptied.
void clear_pack_filter();

}  // namespace ui::items_view
