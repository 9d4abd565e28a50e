// The buttons along the bottom of the hero and army windows, and a title
// fitted into two lines for the touch lists. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/types.h"

namespace ui::items_view {

// The bottom row: a middle button only in the portrait layout.
struct BottomRow {
    std::optional<gfx::Rect> middle;
    gfx::Rect first;
    gfx::Rect second;
    bool operator==(const BottomRow&) const = default;
};

// The row of the window `window`; `large` asks for the large touch middle
// button. Reads the chrome scale, TEXT_SIZE, DP and the screen size.
BottomRow bottom_row_rects(gfx::Rect window, bool large);

// The text wrapped to `width` at `size`: as wrapped when it takes one or two
// lines, else its first line and the rest joined and ellipsized to the width.
std::vector<std::string> two_lines(std::string_view text, float width, float size);

}  // namespace ui::items_view
