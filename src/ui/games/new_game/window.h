// The new-game window frame, shared by the scenario list and the tutorial
// offer, and the scenario list's drop-down choice. UI thread only.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "gfx/types.h"

namespace ui::new_game {

// The window's height in window units for text size t (at least 1), with
// one more text line when asked, filling a touch portrait screen when asked.
float window_video_h(float t, bool extra_line, bool fill_portrait);

struct Win {
    gfx::Rect rect;       // on the screen, in pixels
    float k = 1.0f;       // the UI scale used
    float buttons_y = 0;  // window units from the top to the button row
    bool closed = false;  // the close control was clicked this frame

    // Places and draws the window for this frame.
    static Win open(std::string_view title, bool extra_line, bool fill_portrait);
};

struct ViewChoice {
    bool changed = false;
    std::size_t index = 0;
};

// A marble drop-down showing labels[current]; a click opens the list of all
// labels, whose pick comes back in a later frame. Changed only when a pick
// arrived and differs from `current`.
ViewChoice view_choice_at(float s, gfx::Rect rect, std::string_view id, std::size_t current,
                          std::span<const std::string> labels);

}  // namespace ui::new_game
