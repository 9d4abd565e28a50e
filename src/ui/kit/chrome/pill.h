// The chrome's pill button (smb art) and square close button (CloseButton
// art): each asks the button logic itself and answers whether it was
// clicked, with a drawn form for missing art.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "gfx/types.h"

namespace ui::chrome {

using Here = std::source_location;

// A click queues the "Item-Gold" cue.
bool pill_button(gfx::Rect rect, std::string_view label, bool enabled, bool selected,
                 Here where = Here::current());

// The close button drawn in the square (x, y, side), pressed through `hit`.
// `id` is the caller's fixed widget identity.
bool close_button_at(gfx::Rect square, gfx::Rect hit, bool red, std::uint64_t id,
                     Here where = Here::current());
// The hit rectangle of `close_button`: the square, or on touch displays a
// finger square of 44 dp bottom-aligned 3 units below the button.
gfx::Rect close_hit(float x, float y, float side);
bool close_button(float x, float y, float side, bool red, std::uint64_t id,
                  Here where = Here::current());

}  // namespace ui::chrome
