/*
 * Logs a touch target together with its call site, and does nothing unless ON is set or a probe
 * file is named.
 */
#include "ui/input/touch_probe.h"

#include "ui/core/switches.h"

namespace ui::touch_probe {

void record(std::string_view name, gfx::Rect rect, std::int32_t state, std::source_location where) {
    if (!ON.slot() && !path::PATH.get()) return;
    std::string_view file = where.file_name();
    // Either kind of slash ends a folder; a path with none is kept whole.
    if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    LOG.slot().push_back({std::string(file) + ":" + std::to_string(where.line()), std::string(name),
                          rect.x, rect.y, rect.w, rect.h, state});
}

}  // namespace ui::touch_probe
