#include "ui/studio/map_tab/pick.h"

namespace ui::studio::map_tab {

void pick(Viewer&, const InputSnapshot&, std::optional<Cell32>, std::optional<Cell32>) {}

}  // namespace ui::studio::map_tab
