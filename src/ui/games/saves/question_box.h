// The one yes/no question of the game's screens, in the older game's look.
// Immediate mode: the caller keeps its own open flag, calls the box every
// frame while it is set and clears it on the first answer. The box neither
// dims nor blocks what lies beneath it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/types.h"

namespace ui::saves {

enum class Answer : bool { No = false, Yes = true };

// The colour of an older-game markup line by its style (0 plain, 1 '*',
// 2 '|', 3 '@').
gfx::Color markup_colour(std::uint8_t style);

// The window's rectangle at the chrome scale and text size of this frame.
gfx::Rect question_rect();

// Draws the box with `title` and `text` (both translated by the caller):
// plain text wrapped, or the older game's markup with "\n" as a line
// break; at most three lines show. Y, Enter and Space answer yes; N,
// Escape and Back no. None while unanswered.
std::optional<Answer> question_box(std::string_view title, std::string_view text, bool markup);

}  // namespace ui::saves
