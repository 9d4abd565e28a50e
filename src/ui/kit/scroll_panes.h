// The scrolled panes of the mod hub's screen that other screens share: the
// press, drag and tap tracking of a pane, pixel scrolling with the wheel, a
// drag, a swipe and a page scrollbar, wrapping that never leaves a line wider
// than its width, and an entry's picture box with its title. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"

namespace ui::hub_view {

// The drag of one scrolled pane, kept by its caller between frames.
struct PaneDrag {
    enum class Phase : std::uint8_t { Pressed = 0, Dragging = 1, Idle = 2 };
    float start_x = 0.0f;
    float start_y = 0.0f;
    float start_value = 0.0f;
    Phase phase = Phase::Idle;
    bool operator==(const PaneDrag&) const = default;
};

struct Drag {
    float value = 0.0f;
    bool tap = false;
    gfx::Vec2 at;  // the press position
};

// One frame of a pane's press and drag: a drag moves the value by the
// pointer's travel up over `step`, within 0 and `maximum`; a release that
// never moved past `threshold` pixels is a tap.
Drag drag_frame(PaneDrag& state, gfx::Rect rect, float value, float step, float maximum,
                float threshold);

// Scrolls `scroll` (pixels) over the pane by the wheel, a drag and its
// scrollbar; the width kept for the bar (0 when `maximum` is not above 0).
float pane_scroll(float& scroll, PaneDrag& state, gfx::Rect rect, float maximum, float u,
                  bool mobile);

// The cached wrap with every line still too wide broken at characters.
std::vector<std::string> wrap_long(std::string_view text, float width, float size);
// wrap_long's lines, broken once for a text wrapped every frame: the last
// few texts are kept on this thread with their width, size, faces and text
// seam.
std::shared_ptr<const std::vector<std::string>> wrap_long_kept(std::string_view text, float width,
                                                               float size);
// The longest pieces of the line that fit `width`, each at least one
// character; an empty line gives none.
std::vector<std::string> break_long(std::string_view line, float size, float width);

// A picture cropped into the box (left, top, width) no higher than
// `max_height`, shaded below, framed, with the title fitted over it; the
// height used.
float hero(gfx::Vec2 left_top, float width, const std::optional<gfx::Texture>& texture,
           float max_height, std::string_view title, float line_unit, float k);

}  // namespace ui::hub_view
