// The box that says why a save did not load, and offers to fetch the mod a
// save needs; it also serves the load screen's plain notes. `LackingBox` is
// the record through which the app's missing-mod state and the box talk.
// Immediate mode: drawn every frame while the caller keeps it open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gfx/types.h"

namespace ui::saves {

struct LackingBox {
    std::optional<std::string> action;    // the action button's label
    bool action_ready = false;            // the action can be taken
    std::optional<std::string> detail;    // shown in place of the load error
    std::optional<std::string> note;      // the status line under the text
    std::optional<std::string> question;  // the download question
    bool offer = false;                   // shows the action button and the note
    bool busy = false;                    // work under way: nothing can be closed or clicked
    bool action_clicked = false;          // written by the box each frame
    std::optional<bool> answer;           // written by the load screen
    bool operator==(const LackingBox&) const = default;
};

// The failure box's rectangle for this text and record.
gfx::Rect failed_box_rect(std::string_view title, std::string_view text, const LackingBox& box);

// Draws the box (title and text translated); true when it was closed in
// this frame. Writes `action_clicked`.
bool load_failed_box(std::string_view title, std::string_view text, LackingBox& box);

// The "Download the mod" window's rectangle for the record's question.
gfx::Rect download_rect(const LackingBox& box);
// Draws the window over the record's question; a yes or no goes to `answer`.
void download_window(LackingBox& box);

}  // namespace ui::saves
