// The text drawn right of a label on its row: a field's text, a pick's
// choice, or the number between its field's "-" and "+" buttons.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "ui/text/text_probe.h"

namespace ui_test {

inline std::optional<ui::text_probe::Drawn> drawn_beside(std::string_view label) {
    const auto& log = ui::text_probe::LOG.slot();
    for (const auto& l : log) {
        if (l.text != label) continue;
        for (const auto& d : log)
            if (std::fabs(d.y - l.y) < 1.0f && d.x > l.x + l.width && d.text != "-" &&
                d.text != "+")
                return d;
    }
    return std::nullopt;
}

}  // namespace ui_test
