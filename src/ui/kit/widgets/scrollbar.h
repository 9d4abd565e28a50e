// Vertical scrollbars in the older game's window art over a list counted in
// rows: arrows step a row, the track a page, the thumb drags. The bar
// registers itself as a swipe area; the wheel is the caller's. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "gfx/types.h"
#include "runtime/local.h"

namespace ui::widgets {

// The bar whose thumb is being dragged and the pointer's distance below the
// thumb's top at the press.
struct ScrollDrag {
    gfx::Rect bar;
    float grab = 0.0f;
    bool operator==(const ScrollDrag&) const = default;
};
inline constinit local::Local<std::optional<ScrollDrag>> SCROLL_DRAG{
    [] { return std::optional<ScrollDrag>{}; }};

// Draws the bar (x, y, t, h) and applies this frame's input to `first`;
// true when it changed. Nothing is drawn while all rows fit.
bool scrollbar(gfx::Rect rect, std::uint64_t& first, std::uint64_t page, std::uint64_t total);
// As scrollbar, but a bar at rest (first = 0) while all rows fit.
bool scrollbar_always(gfx::Rect rect, std::uint64_t& first, std::uint64_t page,
                      std::uint64_t total);
// Scrolls a pixel offset over content of the given height seen through a
// view, in rows of the given height.
bool scrollbar_px(gfx::Rect rect, float& offset, float content, float view, float row);

// The row a thumb dragged to `py` shows: grab and track as at the press,
// D the thumb's travel; saturating, a NaN position counting as 0.
std::uint64_t dragged_first(float py, float grab, float track_top, float travel,
                            std::uint64_t largest);

}  // namespace ui::widgets
