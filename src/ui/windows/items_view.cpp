#include "ui/windows/items_view.h"

namespace ui::items_view {

void reset_pack_view() {
    GROUP.slot() = rules::pack_order::ItemGroup{};
    SORT.slot() = rules::pack_order::AS_FOUND;
}

void clear_pack_filter() {
    FILTER.slot().clear();
}

}  // namespace ui::items_view
