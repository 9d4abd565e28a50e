/*
 * Turns the optional four-value safe-area setting into named insets, zeros when unset.
 */
#include "ui/core/display.h"

#include "ui/core/switches.h"

namespace ui::display {

Insets safe_insets() {
    const auto& area = env_safe_area::ENV.get();
    if (!area) return {};
    return {(*area)[0], (*area)[1], (*area)[2], (*area)[3]};
}

}  // namespace ui::display
